#include "app/form1.h"
#include "app/messages.h"
#include "editor/ui/editortoolbar.h"
#include "editor/ui/findreplacedialog.h"
#include "temporaryhome.h"
#include "typing.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <optional>

// The Find and Replace dialogs over the main window's editor: opened from the toolbar one at
// a time, their buttons run on the text as it is at each press, and their messages.
class TstFindReplaceWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneDialogAtATime();
    void firstSearchTextIsTheSelection();
    void findNextBothWays();
    void keysAndClosing();
    void replaceAndReplaceAll();

private:
    void trigger(const char *key) { m_form->editorToolbar()->action(key)->trigger(); }
    FindReplaceDialog *openDialog() const;
    QString selection() const;

    std::optional<TemporaryHome> m_home;
    std::unique_ptr<Form1> m_form;
    QStringList m_messages;
};

void TstFindReplaceWindow::init() {
    m_home.emplace();
    m_messages.clear();
    SetMessageHandler([this](QWidget *, QMessageBox::Icon icon, const QString &title,
                             const QString &text, QMessageBox::StandardButtons) {
        m_messages.append(QStringLiteral("%1|%2|%3").arg(int(icon)).arg(title, text));
        return QMessageBox::Ok;
    });
    m_form = std::make_unique<Form1>();
    QVERIFY(m_form->Form_Load());
}

void TstFindReplaceWindow::cleanup() {
    m_form.reset();
    SetMessageHandler({});
    m_home.reset();
}

FindReplaceDialog *TstFindReplaceWindow::openDialog() const {
    FindReplaceDialog *found = nullptr;
    for (FindReplaceDialog *d : m_form->findChildren<FindReplaceDialog *>()) {
        if (d->isVisible()) {
            if (found)
                return nullptr; // more than one
            found = d;
        }
    }
    return found;
}

// The editor's text with its selection in brackets, or its caret as "|".
QString TstFindReplaceWindow::selection() const {
    const QTextCursor c = m_form->TXT()->textCursor();
    QString text = m_form->TXT()->toPlainText();
    if (!c.hasSelection())
        return text.insert(c.position(), u'|');
    text.insert(c.selectionEnd(), u']');
    return text.insert(c.selectionStart(), u'[');
}

void TstFindReplaceWindow::oneDialogAtATime() {
    trigger("tool_mnuReplace");
    FindReplaceDialog *replace = openDialog();
    QVERIFY(replace);
    QCOMPARE(replace->windowTitle(), QStringLiteral("Заменить"));
    QVERIFY(replace->replacementField() && !replace->upButton());

    // The toolbar's button and both menu items do nothing while it is open.
    trigger("tool_Find");
    trigger("tool_mnuFind");
    trigger("tool_mnuReplace");
    QCOMPARE(openDialog(), replace);

    replace->cancelButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return openDialog() == nullptr; }));
    trigger("tool_Find");
    FindReplaceDialog *find = openDialog();
    QVERIFY(find);
    QCOMPARE(find->windowTitle(), QStringLiteral("Найти"));
    QVERIFY(!find->replacementField() && find->upButton());
    QVERIFY(!find->upButton()->isChecked()); // down at first
    QVERIFY(!find->wholeWordBox()->isChecked() && !find->matchCaseBox()->isChecked());
}

void TstFindReplaceWindow::firstSearchTextIsTheSelection() {
    TypeOver(m_form->TXT(), QString(300, u'ж') + QStringLiteral(" tail"));
    QTextCursor c = m_form->TXT()->textCursor();
    c.setPosition(0);
    c.setPosition(300, QTextCursor::KeepAnchor);
    m_form->TXT()->setTextCursor(c);
    trigger("tool_Find");
    QCOMPARE(openDialog()->searchField()->text(), QString(255, u'ж'));
    // Without text there is nothing to press.
    openDialog()->searchField()->clear();
    QVERIFY(!openDialog()->findNextButton()->isEnabled());
}

void TstFindReplaceWindow::findNextBothWays() {
    TypeOver(m_form->TXT(), QStringLiteral("cat dog cat"));
    QTextCursor c = m_form->TXT()->textCursor();
    c.setPosition(0);
    m_form->TXT()->setTextCursor(c);
    trigger("tool_Find");
    FindReplaceDialog *dialog = openDialog();
    dialog->searchField()->setText(QStringLiteral("cat"));

    dialog->findNextButton()->click();
    QCOMPARE(selection(), QStringLiteral("[cat] dog cat"));
    dialog->findNextButton()->click();
    QCOMPARE(selection(), QStringLiteral("cat dog [cat]"));
    QVERIFY(m_messages.isEmpty());
    dialog->findNextButton()->click();
    QCOMPARE(m_messages, QStringList{"2|Quillo|No matches found"});
    QCOMPARE(selection(), QStringLiteral("cat dog [cat]"));

    // The text edited while the dialog is open is what the next press searches.
    TypeOver(m_form->TXT(), QStringLiteral("a cat b"));
    dialog->upButton()->click();
    dialog->findNextButton()->click();
    QCOMPARE(selection(), QStringLiteral("a [cat] b"));
    QVERIFY(dialog->isVisible());
}

void TstFindReplaceWindow::keysAndClosing() {
    m_form->show();
    TypeOver(m_form->TXT(), QStringLiteral("x cat"));
    trigger("tool_Find");
    FindReplaceDialog *dialog = openDialog();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->searchField()->setText(QStringLiteral("cat"));
    QTextCursor c = m_form->TXT()->textCursor();
    c.setPosition(0);
    m_form->TXT()->setTextCursor(c);
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    QCOMPARE(selection(), QStringLiteral("x [cat]"));
    QTest::keyClick(dialog->searchField(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([this] { return openDialog() == nullptr; }));
    QCOMPARE(m_form->focusWidget(), m_form->TXT());
}

void TstFindReplaceWindow::replaceAndReplaceAll() {
    TypeOver(m_form->TXT(), QStringLiteral("one two One one"));
    QTextCursor c = m_form->TXT()->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    m_form->TXT()->setTextCursor(c);
    trigger("tool_mnuReplace");
    FindReplaceDialog *dialog = openDialog();
    QCOMPARE(dialog->searchField()->text(), QStringLiteral("one"));
    dialog->replacementField()->setText(QStringLiteral("1"));

    dialog->replaceButton()->click();
    QCOMPARE(selection(), QStringLiteral("1 two [One] one"));
    // "One" differs in case from "one": not replaced, the next one is selected.
    dialog->replaceButton()->click();
    QCOMPARE(selection(), QStringLiteral("1 two One [one]"));
    QVERIFY(m_messages.isEmpty());

    dialog->matchCaseBox()->setChecked(true);
    dialog->replaceAllButton()->click();
    QCOMPARE(selection(), QStringLiteral("1 two One 1|"));
    QCOMPARE(m_messages,
             QStringList{"1|Find/Replace|Text has been searched. 1 replacements were made."});

    dialog->matchCaseBox()->setChecked(false);
    dialog->replacementField()->setText(QStringLiteral("<1>"));
    dialog->searchField()->setText(QStringLiteral("1"));
    dialog->replaceAllButton()->click();
    QCOMPARE(selection(), QStringLiteral("<1> two One <1>|"));
    // One undo gives back the whole Replace All.
    trigger("tool_Undo");
    QCOMPARE(m_form->TXT()->toPlainText(), QStringLiteral("1 two One 1"));

    m_messages.clear();
    dialog->searchField()->setText(QStringLiteral("zzz"));
    dialog->replaceAllButton()->click();
    QCOMPARE(m_messages, QStringList{"2|Find/Replace|No matches found"});
    QCOMPARE(selection(), QStringLiteral("|1 two One 1"));
}

QTEST_MAIN(TstFindReplaceWindow)
#include "tst_findreplacewindow.moc"
