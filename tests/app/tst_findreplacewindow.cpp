/*
 * Each test drives the main window's editor through its toolbar actions and key presses, then
 * inspects the Find or Replace dialog through openDialog, which finds the single visible
 * FindReplaceDialog among the form's children. init builds a fresh temporary home, message
 * recorder and loaded form for every test, and cleanup tears them down in reverse order. Text is
 * written with TypeOver and the caret or selection is placed with a QTextCursor. Results are read
 * back through selection(), which draws the selection as brackets or the caret as a bar, and
 * through the recorder's summaries of the messages shown.
 */
#include "app/form1.h"
#include "editor/ui/editortoolbar.h"
#include "editor/ui/findreplacedialog.h"
#include "messagerecorder.h"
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
    void findNextGoesOnFromTheOtherEnd_data();
    void findNextGoesOnFromTheOtherEnd();
    void findAndReplaceKeys();

private:
    // Looks up the toolbar action by its key string and triggers it, so the dialog opens through
    // the same action the button or menu item uses.
    void trigger(const char *key) { m_form->editorToolbar()->action(key)->trigger(); }
    FindReplaceDialog *openDialog() const;
    QString selection() const;

    std::optional<TemporaryHome> m_home;
    std::unique_ptr<Form1> m_form;
    // Collects the messages the form shows; its answer field sets the reply a question gets, and
    // findNextGoesOnFromTheOtherEnd sets it before pressing.
    std::optional<MessageRecorder> m_messages;
    // Puts the editor's selection over [from, to).
    void select(int from, int to) {
        QTextCursor c = m_form->TXT()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        m_form->TXT()->setTextCursor(c);
    }
    // Sends one key click to the editor widget; findAndReplaceKeys reaches the F3, Shift+F3,
    // Ctrl+F and Ctrl+H shortcuts this way.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_form->TXT(), Qt::Key(key), modifiers);
    }
};

// The home and the recorder are created before the form, so the form is built and loaded while
// both are in place.
void TstFindReplaceWindow::init() {
    m_home.emplace();
    m_messages.emplace();
    m_form = std::make_unique<Form1>();
    QVERIFY(m_form->Form_Load());
}

// The form goes first, in reverse order of creation, so it is gone before the home and recorder it
// was built with.
void TstFindReplaceWindow::cleanup() {
    m_form.reset();
    m_messages.reset();
    m_home.reset();
}

// Returns null both when no dialog is visible and when two are. A check such as
// QCOMPARE(openDialog(), replace) therefore also proves that no second dialog opened. Hidden
// dialogs that remain as children are skipped, which is why closing is awaited with qWaitFor.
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
    // The closing bracket is inserted first so that selectionStart still points at the right
    // character. For example, "cat dog cat" with 8..11 selected becomes "cat dog [cat]".
    text.insert(c.selectionEnd(), u']');
    return text.insert(c.selectionStart(), u'[');
}

void TstFindReplaceWindow::oneDialogAtATime() {
    trigger("tool_mnuReplace");
    FindReplaceDialog *replace = openDialog();
    QVERIFY(replace);
    QCOMPARE(replace->windowTitle(), QStringLiteral("Заменить"));
    // The Replace dialog has a replacement field and no up button; the Find dialog checked below
    // has the opposite.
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
    // 300 characters were selected, but the search field starts with only the first 255 of them.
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

    // The caret is at 0 and the search goes down, so the first press selects the first "cat" and
    // the second press selects the last one.
    dialog->findNextButton()->click();
    QCOMPARE(selection(), QStringLiteral("[cat] dog cat"));
    dialog->findNextButton()->click();
    QCOMPARE(selection(), QStringLiteral("cat dog [cat]"));
    QVERIFY(m_messages->messages.isEmpty());
    // Past the last match the search offers to go on from the start; declined, it stays.
    dialog->findNextButton()->click();
    QCOMPARE(m_messages->summaries(),
             QStringList{"4|Quillo|Достигнут конец документа. Продолжить с начала?"});
    QCOMPARE(selection(), QStringLiteral("cat dog [cat]"));

    // The text edited while the dialog is open is what the next press searches.
    TypeOver(m_form->TXT(), QStringLiteral("a cat b"));
    // The dialog stays open across edits and direction changes; each press searches the text as it
    // is at that moment.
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
    // The test waits for the dialog to become active so that the key clicks below reach its search
    // field.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->searchField()->setText(QStringLiteral("cat"));
    QTextCursor c = m_form->TXT()->textCursor();
    c.setPosition(0);
    m_form->TXT()->setTextCursor(c);
    // Return in the search field acts as Find Next from the caret at 0, selecting the "cat" at
    // 2..5.
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    QCOMPARE(selection(), QStringLiteral("x [cat]"));
    QTest::keyClick(dialog->searchField(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([this] { return openDialog() == nullptr; }));
    // Escape closes the dialog and gives keyboard focus back to the editor.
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

    // The selected "one" becomes "1". With match case off, the next match found is "One", which
    // becomes the new selection.
    dialog->replaceButton()->click();
    QCOMPARE(selection(), QStringLiteral("1 two [One] one"));
    // "One" differs in case from "one": not replaced, the next one is selected.
    dialog->replaceButton()->click();
    QCOMPARE(selection(), QStringLiteral("1 two One [one]"));
    QVERIFY(m_messages->messages.isEmpty());

    // With match case on, only the lowercase "one" at the end still matches. The count reports 1,
    // and the caret ends after the inserted text.
    dialog->matchCaseBox()->setChecked(true);
    dialog->replaceAllButton()->click();
    QCOMPARE(selection(), QStringLiteral("1 two One 1|"));
    QCOMPARE(m_messages->summaries(),
             QStringList{"1|Find/Replace|Text has been searched. 1 replacements were made."});

    dialog->matchCaseBox()->setChecked(false);
    dialog->replacementField()->setText(QStringLiteral("<1>"));
    dialog->searchField()->setText(QStringLiteral("1"));
    // Both "1"s become "<1>" and the caret ends after the last replacement.
    dialog->replaceAllButton()->click();
    QCOMPARE(selection(), QStringLiteral("<1> two One <1>|"));
    // One undo gives back the whole Replace All.
    trigger("tool_Undo");
    QCOMPARE(m_form->TXT()->toPlainText(), QStringLiteral("1 two One 1"));

    // The recorder is cleared so that only the message from the next Replace All is compared.
    m_messages->messages.clear();
    dialog->searchField()->setText(QStringLiteral("zzz"));
    dialog->replaceAllButton()->click();
    QCOMPARE(m_messages->summaries(), QStringList{"2|Find/Replace|No matches found"});
    // A search with no match leaves the caret where the undo put it, at the start.
    QCOMPARE(selection(), QStringLiteral("|1 two One 1"));
}

// from and to give the selection before the press, and answer is the recorder's reply to the
// continue question. In the first row the last "cat" (8..11) is selected; Yes makes the search go
// on from the start and select 0..3.
void TstFindReplaceWindow::findNextGoesOnFromTheOtherEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");
    const QString end = QStringLiteral("4|Quillo|Достигнут конец документа. Продолжить с начала?");
    const QString start =
        QStringLiteral("4|Quillo|Достигнуто начало документа. Продолжить с конца?");
    const QString none = QStringLiteral("2|Quillo|No matches found");
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    QTest::newRow("down past the last, on from the start")
        << "cat dog cat" << 8 << 11 << false << yes << end << "[cat] dog cat";
    QTest::newRow("down past the last, declined")
        << "cat dog cat" << 8 << 11 << false << no << end << "cat dog [cat]";
    // The caret is at 7, past the only "cat"; answering Yes goes on from the start and finds it
    // again at 2..5.
    QTest::newRow("down after the only match")
        << "a cat b" << 7 << 7 << false << yes << end << "a [cat] b";
    QTest::newRow("up before the first, on from the end")
        << "cat dog cat" << 0 << 3 << true << yes << start << "cat dog [cat]";
    // Without any match the search shows the no-match message instead of the question, and the
    // caret stays put.
    QTest::newRow("no match anywhere") << "a dog" << 0 << 0 << false << yes << none << "|a dog";
    QTest::newRow("no match anywhere, up") << "a dog" << 5 << 5 << true << yes << none << "a dog|";
}

void TstFindReplaceWindow::findNextGoesOnFromTheOtherEnd() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, up);
    QFETCH(int, answer);
    TypeOver(m_form->TXT(), text);
    select(from, to);
    trigger("tool_mnuFind");
    FindReplaceDialog *dialog = openDialog();
    QVERIFY(dialog);
    dialog->searchField()->setText(QStringLiteral("cat"));
    if (up)
        dialog->upButton()->click();
    // The answer must be set before the click, because the question is asked during it.
    m_messages->answer = QMessageBox::StandardButton(answer);
    dialog->findNextButton()->click();
    QFETCH(QString, message);
    QCOMPARE(m_messages->summaries(), QStringList(message));
    // Only rows whose summary starts with '4', the continue questions here, also check that Yes is
    // the default button.
    if (m_messages->summaries()[0].startsWith(u'4'))
        QCOMPARE(m_messages->messages[0].defaultButton, QMessageBox::Yes);
    // QTEST compares the result with the row's "after" column.
    QTEST(selection(), "after");
}

// Ctrl+F and Ctrl+H open the dialogs; F3 and Shift+F3 repeat the last search down and up,
// and without one, F3 opens the Find dialog.
void TstFindReplaceWindow::findAndReplaceKeys() {
    TypeOver(m_form->TXT(), QStringLiteral("cat dog cat dog"));
    select(0, 0);
    // No search has run yet, so F3 opens the Find dialog instead of searching.
    press(Qt::Key_F3);
    QVERIFY(openDialog());
    QCOMPARE(openDialog()->windowTitle(), QStringLiteral("Найти"));
    openDialog()->cancelButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return openDialog() == nullptr; }));

    press(Qt::Key_H, Qt::ControlModifier);
    QVERIFY(openDialog());
    QCOMPARE(openDialog()->windowTitle(), QStringLiteral("Заменить"));
    openDialog()->cancelButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return openDialog() == nullptr; }));

    select(4, 7); // "dog": the Find dialog opens with it
    press(Qt::Key_F, Qt::ControlModifier);
    FindReplaceDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Найти"));
    QCOMPARE(dialog->searchField()->text(), QStringLiteral("dog"));
    dialog->findNextButton()->click();
    QCOMPARE(selection(), QStringLiteral("cat dog cat [dog]"));
    dialog->cancelButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return openDialog() == nullptr; }));

    select(0, 0);
    // F3 repeats the last search, "dog", from the caret at 0 without a dialog. Shift+F3 then
    // searches up from the second match back to the first. Every press finds a match, so no
    // message appears.
    press(Qt::Key_F3);
    QCOMPARE(selection(), QStringLiteral("cat [dog] cat dog"));
    press(Qt::Key_F3);
    QCOMPARE(selection(), QStringLiteral("cat dog cat [dog]"));
    press(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selection(), QStringLiteral("cat [dog] cat dog"));
    QVERIFY(m_messages->messages.isEmpty());
    QVERIFY(!openDialog());
}

QTEST_MAIN(TstFindReplaceWindow)
#include "tst_findreplacewindow.moc"
