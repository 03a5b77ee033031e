#include "app/form1.h"
#include "app/messages.h"
#include "search/ui/searchwindow.h"
#include "store/paths.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <optional>

// The search through the notes' text, driven in the main window: the menu entry opens the
// window, typing searches, and a line found opens its note with the match selected.
class TstSearchWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyControlIsNamed();
    void openingALineSelectsItsMatch();
    void nextAndPreviousGoAcrossNotes();
    void escapeClosesAndStops();

private:
    SearchWindow *openWindow();
    // Types the query and waits until its search ended.
    void search(SearchWindow *window, const QString &query);
    QString selectedText() const { return m_form->TXT()->textCursor().selectedText(); }
    QString openNote() const { return DisplayPath(m_form->currentDocumentPath()); }

    std::optional<TemporaryHome> m_home;
    std::unique_ptr<Form1> m_form;
};

void TstSearchWindow::init() {
    m_home.emplace();
    SetMessageHandler([](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                         QMessageBox::StandardButtons) { return QMessageBox::Ok; });
    writeFile(UserFilesFolder() + "Первая.rtf",
              "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\\f0 "
              "\\'e2\\'f1\\'f2\\'f3\\'ef\\'eb\\'e5\\'ed\\'e8\\'e5\\par "
              "\\'e4\\'e0\\'eb\\'e5\\'e5 {\\b \\'ea\\'ee}\\'f8\\'ea\\'e0 \\'e8 "
              "\\'ea\\'ee\\'f8\\'ea\\'e0\\par}"); // вступление / далее кошка и кошка
    writeFile(UserFilesFolder() + "Папка/Вторая.txt", "Ещё одна КОШКА здесь\n");
    writeFile(UserFilesFolder() + "Третья.txt", "без совпадений\n");
    m_form = std::make_unique<Form1>();
    QVERIFY(m_form->Form_Load());
}

void TstSearchWindow::cleanup() {
    m_form.reset();
    SetMessageHandler({});
    m_home.reset();
}

SearchWindow *TstSearchWindow::openWindow() {
    QAction *entry = m_form->menus().mnuFindText;
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    return m_form->findChild<SearchWindow *>(QStringLiteral("SearchWindow"));
}

// Types text as keys carrying characters (QTest::keyClicks knows only ASCII).
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void TstSearchWindow::search(SearchWindow *window, const QString &query) {
    window->queryField()->selectAll();
    typeText(window->queryField(), query);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isSearching(), 10000);
}

void TstSearchWindow::everyControlIsNamed() {
    QCOMPARE(m_form->menus().mnuFindText->text(), QStringLiteral("Поиск по тексту документов…"));
    QCOMPARE(m_form->menus().mnuFindText->shortcut(),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    SearchWindow *window = openWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QVERIFY(window->sameYoBox()->isChecked());
    QVERIFY(window->wholeTreeButton()->isChecked());
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->focusPolicy() == Qt::NoFocus && !qobject_cast<QLabel *>(control))
            continue;
        if (!control->isVisibleTo(window) || control->parent() != window)
            continue;
        if (qobject_cast<QLabel *>(control) && control->objectName() != "CountLabel")
            continue; // a label names its field; it is not a control of its own
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
}

void TstSearchWindow::openingALineSelectsItsMatch() {
    SearchWindow *window = openWindow();
    QVERIFY(window);
    search(window, QStringLiteral("кошка"));
    QTreeWidget *results = window->results();
    // One row for each line holding a match, in the order of the notes' paths.
    QCOMPARE(results->topLevelItemCount(), 2);
    QCOMPARE(results->topLevelItem(0)->text(0), QStringLiteral("Папка/Вторая.txt:1"));
    QCOMPARE(results->topLevelItem(1)->text(0), QStringLiteral("Первая.rtf:2"));
    QCOMPARE(results->topLevelItem(1)->text(1), QStringLiteral("далее кошка и кошка"));
    QVERIFY(window->countLabel()->text().contains(QStringLiteral("Найдено строк: 2")));

    // A double click opens the note in the editor with the match (split by bold) selected.
    QSignalSpy opened(window, &SearchWindow::openRequested);
    const QRect row = results->visualItemRect(results->topLevelItem(1));
    // A double click: the press of its first click, then the second.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(opened.size(), 1);
    QTRY_COMPARE(openNote(), QStringLiteral("UserFiles/Первая.rtf"));
    QCOMPARE(selectedText(), QStringLiteral("кошка"));
    QCOMPARE(m_form->TXT()->textCursor().selectionStart(), 17); // after "вступление\n" and "далее "

    // Enter on the other line opens the other note.
    results->setCurrentItem(results->topLevelItem(0));
    QTest::keyClick(results, Qt::Key_Return);
    QTRY_COMPARE(openNote(), QStringLiteral("UserFiles/Папка/Вторая.txt"));
    QCOMPARE(selectedText(), QStringLiteral("КОШКА"));
    QCOMPARE(m_form->TXT()->textCursor().selectionStart(), 9);
}

void TstSearchWindow::nextAndPreviousGoAcrossNotes() {
    SearchWindow *window = openWindow();
    QVERIFY(window);
    window->wholeWordBox()->setChecked(true);
    search(window, QStringLiteral("кошка"));
    QCOMPARE(window->results()->topLevelItemCount(), 2);
    QTest::keyClick(window->results(), Qt::Key_F3);
    QTRY_COMPARE(openNote(), QStringLiteral("UserFiles/Папка/Вторая.txt"));
    QTest::keyClick(window->results(), Qt::Key_F3);
    QTRY_COMPARE(openNote(), QStringLiteral("UserFiles/Первая.rtf"));
    QCOMPARE(selectedText(), QStringLiteral("кошка"));
    QTest::keyClick(window->results(), Qt::Key_F3, Qt::ShiftModifier);
    QTRY_COMPARE(openNote(), QStringLiteral("UserFiles/Папка/Вторая.txt"));
}

void TstSearchWindow::escapeClosesAndStops() {
    SearchWindow *window = openWindow();
    QVERIFY(window);
    typeText(window->queryField(), QStringLiteral("кошка"));
    QTest::keyClick(window->queryField(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->isSearching());
    // Opened again, it is the same window.
    QCOMPARE(openWindow(), window);
}

QTEST_MAIN(TstSearchWindow)
#include "tst_searchwindow.moc"
