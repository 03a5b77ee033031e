/*
 * Drives the main window Form1 against a temporary home folder to check how notes in the
 * user-files store are opened, written back, protected, copied and renamed. Each test starts from
 * a fresh home and a message recorder that answers No, writes its files into the store, loads the
 * form, and then acts through tree clicks, menu actions and typing. Results are read back from the
 * disk, the editor, the labels, the tree's current item and drop highlight, and the recorded
 * messages. Tests that expect a failure check that the file on disk keeps its bytes and that the
 * text survives in the editor or in a copy.
 */
#include "app/form1.h"
#include "editor/ui/editortoolbar.h"
#include "messagerecorder.h"
#include "platform/systemerror.h"
#include "rtf/rtfwriter.h"
#include "settings/inifile.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/treenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

namespace {

// Builds RTF bytes for a test note by putting the plain text in a throwaway QTextDocument and
// passing it to the program's own writer, so the fixture is in the writer's format.
QByteArray rtf(const QString &text) {
    QTextDocument doc(text);
    return WriteRtf(&doc);
}

} // namespace

// The home and the recorder are optionals so init can create new ones before each test and cleanup
// can destroy them between tests.
class TestDocuments : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    std::optional<MessageRecorder> messages; // questions answered "No" unless a test says

    // Joins UserFilesFolder() and the relative part by plain concatenation, so folder keys keep
    // their trailing slash, as in store("F/"). With no argument it gives the store folder itself.
    static QString store(const QString &relative = QString()) {
        return UserFilesFolder() + relative;
    }

    // A click on the node with this key, as the tree delivers it.
    static void click(Form1 &form, const QString &key, bool staysSelected = true) {
        QTreeWidgetItem *node = FindNodeByKey(form.TreeView1(), key);
        QVERIFY2(node, qPrintable(key));
        // The click lands at the centre of the node's visual rectangle, so the node is scrolled
        // into view first. An unknown key fails the test with the key as the message.
        form.TreeView1()->scrollToItem(node);
        QTest::mouseClick(form.TreeView1()->viewport(), Qt::LeftButton, {},
                          form.TreeView1()->visualItemRect(node).center());
        // Pass false where the form is expected to refuse the switch and put the selection back,
        // as after a failed save or on a vanished note.
        if (staysSelected)
            QCOMPARE(form.TreeView1()->currentItem(), node);
    }

    static void expand(Form1 &form, const QString &key) {
        QTreeWidgetItem *node = FindNodeByKey(form.TreeView1(), key);
        QVERIFY2(node, qPrintable(key));
        // Expands the node directly instead of clicking it, so the tree's current item is not
        // moved to the folder.
        node->setExpanded(true);
    }

private slots:
    // A fresh temporary home and recorder for every test. The store folder is made up front so
    // that tests writing no file still have a store for Form_Load to list.
    void init() {
        home.emplace();
        messages.emplace(QMessageBox::No);
        messages->questionsOnly = true;
        QDir().mkpath(store());
    }
    // Destroys the recorder before the home, the reverse of their creation in init.
    void cleanup() {
        messages.reset();
        home.reset();
    }

    // Walks the open, leave and save cycle on one form. Opening fills the editor, the path label,
    // the separator caption, the size panel and the drop highlight, and leaving writes the note
    // back. The SaveOrNot toggle decides whether edits are kept.
    void openSaveAndTheToggle() {
        writeFile(store("A.txt"), "aaa");
        writeFile(store("B.rtf"), rtf("bbb"));
        writeFile(store("F/c.txt"), "ccc");
        Form1 form;
        QVERIFY(form.Form_Load());
        // Before any document is opened, the path label shows its fixed caption.
        QCOMPARE(form.Label3()->text(), QString("Path - Name"));

        click(form, store("A.txt"));
        QCOMPARE(form.currentDocumentPath(), store("A.txt"));
        QCOMPARE(form.TXT()->toPlainText(), QString("aaa"));
        QCOMPARE(form.Label3()->text(), QString("UserFiles/A.txt"));
        QCOMPARE(form.SepTop()->text(), QString("A.txt"));
        // The size counts bytes on disk: "aaa" is 3.
        QVERIFY(form.statusPanel(0)->text().startsWith("Size: 3 bytes"));
        QCOMPARE(DropHighlight(form.TreeView1()), FindNodeByKey(form.TreeView1(), store("A.txt")));

        // Leaving a document writes it back.
        TypeOver(form.TXT(), "aaa edited");
        click(form, store("B.rtf"));
        QCOMPARE(readFile(store("A.txt")), QByteArray("aaa edited"));
        QCOMPARE(form.TXT()->toPlainText(), QString("bbb"));
        QCOMPARE(DropHighlight(form.TreeView1()), FindNodeByKey(form.TreeView1(), store("B.rtf")));

        // Clicking the open document again does nothing at all.
        const QByteArray bOnDisk = readFile(store("B.rtf"));
        TypeOver(form.TXT(), "bbb edited");
        // The toggle is released and pressed again between the edit and the click. This checks
        // that a toggle cycle alone does not make a click on the open note write it.
        form.tool_SaveOrNot()->setChecked(false);
        form.tool_SaveOrNot()->setChecked(true);
        click(form, store("B.rtf"));
        QCOMPARE(readFile(store("B.rtf")), bOnDisk);
        QCOMPARE(form.TXT()->toPlainText(), QString("bbb edited"));

        // Released toggle: the edits are dropped, and the next document presses it again.
        form.tool_SaveOrNot()->setChecked(false);
        // With the toggle released, even the explicit save entry leaves B.rtf as it was, and
        // leaving B.rtf does not write it either.
        form.menus().mnuSaveActiveDoc->trigger();
        QCOMPARE(readFile(store("B.rtf")), bOnDisk);
        click(form, store("A.txt"));
        QCOMPARE(readFile(store("B.rtf")), bOnDisk);
        QVERIFY(form.tool_SaveOrNot()->isChecked());

        // A folder presses the toggle without saving or loading.
        form.tool_SaveOrNot()->setChecked(false);
        TypeOver(form.TXT(), "typed");
        // The folder click leaves currentDocumentPath on A.txt and the typed text in place, so the
        // save that follows still goes to A.txt.
        click(form, store("F/"));
        QVERIFY(form.tool_SaveOrNot()->isChecked());
        QCOMPARE(form.TXT()->toPlainText(), QString("typed"));
        QCOMPARE(form.currentDocumentPath(), store("A.txt"));
        QCOMPARE(readFile(store("A.txt")), QByteArray("aaa edited"));

        // Ctrl+S's menu entry and the close both save.
        form.menus().mnuSaveActiveDoc->trigger();
        QCOMPARE(readFile(store("A.txt")), QByteArray("typed"));
        TypeOver(form.TXT(), "at close");
        form.close();
        QCOMPARE(readFile(store("A.txt")), QByteArray("at close"));
        // No step of this walk produced a message.
        QVERIFY(messages->messages.isEmpty());
    }

    void unloadableDocumentIsNeverWrittenOver_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // Both rows hold content that does not match the file's extension. The second is eight raw
        // bytes with an explicit length, because it contains NUL characters that would end a C
        // string early.
        QTest::newRow("plain text named .rtf") << "bad.rtf" << QByteArray("not rtf at all");
        QTest::newRow("binary named .txt") << "bad.txt"
                                           << QByteArray("\x7f"
                                                         "ELF\0\0\x01\x02",
                                                         8);
    }
    // A note that fails to load opens empty and read-only, with one warning that names it.
    // Whatever reaches the editor anyway is saved under Recovered, and the note itself keeps every
    // byte.
    void unloadableDocumentIsNeverWrittenOver() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        writeFile(store(name), content);
        writeFile(store("good.txt"), "good");
        Form1 form;
        QVERIFY(form.Form_Load());
        // good.txt is opened first, so the bad note is reached by switching away from a loaded
        // document.
        click(form, store("good.txt"));
        click(form, store(name));
        QCOMPARE(form.currentDocumentPath(), store(name));
        QVERIFY(form.TXT()->document()->isEmpty());
        // The labels name the note that is shown, and the user is told why it is empty.
        QCOMPARE(form.Label3()->text(), "UserFiles/" + name);
        QCOMPARE(form.SepTop()->text(), name);
        // The size panel still reports the file's real length in the locale's number format: 14
        // for the text row ("not rtf at all") and 8 for the binary row.
        QCOMPARE(form.statusPanel(0)->text(),
                 "Size: " + QLocale().toString(content.size()) + " bytes");
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages[0].icon, QMessageBox::Warning);
        QVERIFY2(messages->messages[0].text.contains("UserFiles/" + name),
                 qPrintable(messages->messages[0].text));
        QVERIFY(!form.TXT()->placeholderText().isEmpty());

        // Nothing can be typed or pasted there.
        QVERIFY(form.TXT()->isReadOnly());
        form.TXT()->setFocus();
        QTest::keyClicks(form.TXT(), "typed");
        // Tab is sent too, since a QTextEdit that is not read-only would insert it as a character.
        QTest::keyClick(form.TXT(), Qt::Key_Tab);
        QVERIFY(form.TXT()->document()->isEmpty());
        // Actions that would change the note (Paste and tool_Separarator) are disabled, while Copy
        // stays enabled.
        QVERIFY(!form.editorToolbar()->action("tool_Paste")->isEnabled());
        QVERIFY(!form.editorToolbar()->action("tool_Separarator")->isEnabled());
        QVERIFY(form.editorToolbar()->action("tool_Copy")->isEnabled());

        // Text that reached the editor all the same is kept in a copy, said so, and never
        // written over the note.
        TypeOver(form.TXT(), "typed over nothing");
        // The explicit save brings a second message instead of a write. Exactly one file appears
        // under Recovered, and the message names it.
        form.menus().mnuSaveActiveDoc->trigger();
        QCOMPARE(messages->messages.size(), 2);
        const QStringList copies = QDir(ProgramFolder() + "Recovered").entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY(messages->messages[1].text.contains(copies[0]));
        QVERIFY(
            readFile(ProgramFolder() + "Recovered/" + copies[0]).contains("typed over nothing"));

        // The next note that loads can be edited again.
        click(form, store("good.txt"));
        // Loading a good note lifts the read-only state, the placeholder and the disabled Paste.
        QVERIFY(!form.TXT()->isReadOnly());
        QVERIFY(form.TXT()->placeholderText().isEmpty());
        QVERIFY(form.editorToolbar()->action("tool_Paste")->isEnabled());
        // A refresh and the close must not touch the bad note either. The final listing, hidden
        // entries included, shows that nothing else was left in the store.
        form.RefreshTree();
        form.close();
        QCOMPARE(readFile(store(name)), content);
        QCOMPARE(readFile(store("good.txt")), QByteArray("good"));
        QCOMPARE(QDir(store()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({name, "good.txt"}));
    }

    // A read-only note cannot be saved. The failure is reported as Critical, naming the note and
    // the system's text for EACCES, and the editor keeps the new words. Once the file is writable
    // again, closing writes them.
    void failedSaveIsReportedAndEditsStay() {
        writeFile(store("Notes/locked.txt"), "old");
        QFile::setPermissions(store("Notes/locked.txt"), QFileDevice::ReadOwner);
        Form1 form;
        QVERIFY(form.Form_Load());
        // The note sits in a folder, so the folder is expanded first to make the note's node
        // visible for the click.
        expand(form, store("Notes/"));
        click(form, store("Notes/locked.txt"));
        TypeOver(form.TXT(), "new words");
        form.SaveCurrentDocument();
        // The save is reported, not retried, and the file still holds "old".
        QCOMPARE(readFile(store("Notes/locked.txt")), QByteArray("old"));
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages[0].icon, QMessageBox::Critical);
        QVERIFY(messages->messages[0].text.contains("UserFiles/Notes/locked.txt"));
        QVERIFY(messages->messages[0].text.contains(SystemErrorText(EACCES)));
        QCOMPARE(form.TXT()->toPlainText(), QString("new words"));
        QFile::setPermissions(store("Notes/locked.txt"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        form.close();
        QCOMPARE(readFile(store("Notes/locked.txt")), QByteArray("new words"));
    }

    // A note changed on disk after it was opened is not overwritten. The save goes to a sibling
    // conflict copy whose name adds a stamp in parentheses, and that copy becomes the open
    // document.
    void changedOnDiskGoesToAConflictCopy() {
        writeFile(store("shared.txt"), "original");
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store("shared.txt"));
        // The file is rewritten behind the form between opening and saving, as another program
        // would do.
        writeFile(store("shared.txt"), "changed by a sync tool");
        TypeOver(form.TXT(), "typed in Quillo");
        form.SaveCurrentDocument();
        QCOMPARE(readFile(store("shared.txt")), QByteArray("changed by a sync tool"));
        const QStringList copies =
            QDir(store()).entryList({"shared (конфликт *).txt"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // The regular expression fixes the stamp's shape: four digits and two two-digit groups
        // joined by hyphens, a space, then three two-digit groups joined by hyphens.
        QVERIFY(QRegularExpression(R"(^shared \(конфликт \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\)\.txt$)")
                    .match(copies[0])
                    .hasMatch());
        QCOMPARE(readFile(store(copies[0])), QByteArray("typed in Quillo"));
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY(messages->messages[0].text.contains(copies[0]));
        QCOMPARE(form.TXT()->toPlainText(), QString("typed in Quillo"));

        // The copy is the open document now: shown, marked, and where later edits go.
        QCOMPARE(form.currentDocumentPath(), store(copies[0]));
        QCOMPARE(form.Label3()->text(), "UserFiles/" + copies[0]);
        QCOMPARE(NodeKey(DropHighlight(form.TreeView1())), store(copies[0]));
        TypeOver(form.TXT(), "more");
        // A second save goes straight to the copy, with no new conflict copy and no new message:
        // still two shared* files and one message.
        form.SaveCurrentDocument();
        QCOMPARE(readFile(store(copies[0])), QByteArray("more"));
        QCOMPARE(QDir(store()).entryList({"shared*"}, QDir::Files).size(), 2);
        QCOMPARE(messages->messages.size(), 1);
    }

    // After a failed save the editor holds the only copy of the text: nothing that would
    // replace it runs, and closing asks first.
    void failedSaveKeepsTheDocumentOpen() {
        writeFile(store("locked.txt"), "old");
        writeFile(store("other.txt"), "other");
        QFile::setPermissions(store("locked.txt"), QFileDevice::ReadOwner);
        Form1 form;
        QVERIFY(form.Form_Load());
        // The form is shown because the test later tells from its visibility whether a close went
        // through.
        form.show();
        click(form, store("locked.txt"));
        TypeOver(form.TXT(), "new words");

        // The switch is refused, so the selection is expected back on locked.txt instead of
        // staying on other.txt.
        click(form, store("other.txt"), false);
        QCOMPARE(form.currentDocumentPath(), store("locked.txt"));
        QCOMPARE(form.TXT()->toPlainText(), QString("new words"));
        QCOMPARE(NodeKey(form.TreeView1()->currentItem()), store("locked.txt"));
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages[0].icon, QMessageBox::Critical);

        // F5 is sent to the editor. The reload it asks for must not replace the unsaved text.
        QTest::keyClick(form.TXT(), Qt::Key_F5); // reload
        QCOMPARE(form.TXT()->toPlainText(), QString("new words"));

        // Cleared so that the close's question is the only message counted.
        messages->messages.clear();
        form.close();
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages[0].icon, QMessageBox::Question);
        QVERIFY(messages->messages[0].text.contains("UserFiles/locked.txt"));
        QVERIFY(form.isVisible()); // "No": the window stays
        QCOMPARE(form.TXT()->toPlainText(), QString("new words"));

        // Answering Yes lets the window close, and the text never reaches the locked file.
        messages->answer = QMessageBox::Yes;
        form.close();
        QVERIFY(!form.isVisible());
        QCOMPARE(readFile(store("locked.txt")), QByteArray("old"));
    }

    // A click on a note that another program took away leaves the open document as it is.
    void vanishedDocumentIsNotOpened() {
        writeFile(store("A.txt"), "aaa");
        writeFile(store("B.txt"), "bbb");
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store("A.txt"));
        TypeOver(form.TXT(), "edited A");
        // B.txt is removed after the tree listed it, so its node is still there to click.
        QVERIFY(QFile::remove(store("B.txt")));
        click(form, store("B.txt"), false);
        QCOMPARE(form.currentDocumentPath(), store("A.txt"));
        QCOMPARE(form.TXT()->toPlainText(), QString("edited A"));
        QCOMPARE(form.Label3()->text(), QString("UserFiles/A.txt"));
        // QTRY_VERIFY keeps processing events until the stale node is gone or the timeout passes.
        QTRY_VERIFY(!FindNodeByKey(form.TreeView1(), store("B.txt")));
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY(messages->messages[0].text.contains("UserFiles/B.txt"));
        form.close();
        QCOMPARE(readFile(store("A.txt")), QByteArray("edited A"));
    }

    // Edits of a note deleted while it was open go into a recovery copy at the next click.
    void deletedWhileEditedGoesToRecovery() {
        writeFile(store("A.txt"), "aaa");
        writeFile(store("B.txt"), "bbb");
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store("A.txt"));
        TypeOver(form.TXT(), "edited A");
        // The open note is removed from disk before the switch. Its edits are expected under
        // Recovered in a file matching "A (*).txt", and the note is not recreated in the store.
        QVERIFY(QFile::remove(store("A.txt")));
        click(form, store("B.txt"));
        QCOMPARE(form.TXT()->toPlainText(), QString("bbb"));
        const QStringList copies =
            QDir(ProgramFolder() + "Recovered").entryList({"A (*).txt"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(ProgramFolder() + "Recovered/" + copies[0]), QByteArray("edited A"));
        QVERIFY(!QFileInfo::exists(store("A.txt")));
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY(messages->messages[0].text.contains(copies[0]));
    }

    // Clicking a note and leaving it without an edit never writes it, whatever it holds.
    void clickedAndLeftIsUntouched_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // Each row gives a file's raw bytes, with lengths where they contain NUL characters, and
        // the text the editor should show. The picture row shows nothing.
        QTest::newRow("picture") << "photo.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << "";
        QTest::newRow("utf-16 note")
            << "u16.txt" << QByteArray("\xff\xfe\x14\x04\x30\x04", 6) << "Да";
        // Mixed line ends are shown as plain newlines in the editor, while the bytes on disk must
        // stay mixed.
        QTest::newRow("mixed line ends") << "m.txt" << QByteArray("a\r\nb\nc\rd") << "a\nb\nc\nd";
        QTest::newRow("no-break spaces") << "nb.txt"
                                         << QByteArray("a\xc2\xa0"
                                                       "b")
                                         << "a b";
    }
    void clickedAndLeftIsUntouched() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        writeFile(store(name), bytes);
        writeFile(store("other.txt"), "other");
        // The modification time is taken before the form exists. Any write during the visit, even
        // of identical bytes, would then fail the last check.
        const QDateTime written = QFileInfo(store(name)).lastModified();
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store(name));
        QCOMPARE(form.TXT()->toPlainText(), shown);
        click(form, store("other.txt"));
        // A refresh between the visits and a second click on the note must not write it either.
        form.RefreshTree();
        click(form, store(name));
        form.close();
        QCOMPARE(readFile(store(name)), bytes);
        QCOMPARE(QFileInfo(store(name)).lastModified(), written);
    }

    // Changing a note's kind renames it to the matching extension and rewrites its content in that
    // format. The Docc menu shows the current kind checked and disabled, and a .zotix note counts
    // as the rich kind.
    void changeOfKind() {
        writeFile(store("n.zotix"), rtf("note"));
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store("n.zotix"));
        // The Docc menu's handler is run before the kind entries' state is read, as opening that
        // menu would.
        form.mnuDocc_Click();
        QVERIFY(form.menus().mnuRFormat->isChecked() && !form.menus().mnuRFormat->isEnabled());
        QVERIFY(!form.menus().mnuTFormat->isChecked() && form.menus().mnuTFormat->isEnabled());

        TypeOver(form.TXT(), "note, now plain");
        form.menus().mnuTFormat->trigger();
        QCOMPARE(form.currentDocumentPath(), store("n.txt"));
        QVERIFY(!QFile::exists(store("n.zotix")));
        QCOMPARE(readFile(store("n.txt")), QByteArray("note, now plain"));
        QCOMPARE(form.TreeView1()->currentItem(), FindNodeByKey(form.TreeView1(), store("n.txt")));
        QCOMPARE(form.TXT()->toPlainText(), QString("note, now plain"));

        form.mnuDocc_Click();
        QVERIFY(form.menus().mnuTFormat->isChecked() && !form.menus().mnuTFormat->isEnabled());
        form.menus().mnuRFormat->trigger();
        QCOMPARE(form.currentDocumentPath(), store("n.rtf"));
        // Going back to the rich kind writes RTF, recognised by its opening control word.
        QVERIFY(readFile(store("n.rtf")).startsWith("{\\rtf"));
        QCOMPARE(form.TXT()->toPlainText(), QString("note, now plain"));
        QVERIFY(messages->messages.isEmpty());

        // The name is taken: the message, and what was typed is kept.
        writeFile(store("n.txt"), "in the way");
        TypeOver(form.TXT(), "kept");
        form.mnuDocc_Click();
        form.menus().mnuTFormat->trigger();
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages[0].icon, QMessageBox::Critical);
        // Title and text are compared verbatim, spelling included, so changing either string in
        // the form means changing it here too.
        QCOMPARE(messages->messages[0].title, QString("Convertion error"));
        QCOMPARE(messages->messages[0].text, QString("Some error heppen, try latter"));
        QCOMPARE(form.currentDocumentPath(), store("n.rtf"));
        QCOMPARE(readFile(store("n.txt")), QByteArray("in the way"));
        QCOMPARE(form.TXT()->toPlainText(), QString("kept"));
    }

    // Plain text keeps only the letters: a note with more than that changes its kind only
    // when the user agrees (the default answer keeps it).
    void changeToTextAsksBeforeLosingFormatting_data() {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("after");
        // Bold text is asked about and then follows the answer, while unformatted text changes
        // kind without a question. The answer is stored as an int for the data table.
        QTest::newRow("formatted, kept") << true << int(QMessageBox::No) << true << "n.rtf";
        QTest::newRow("formatted, changed") << true << int(QMessageBox::Yes) << true << "n.txt";
        QTest::newRow("plain letters") << false << int(QMessageBox::No) << false << "n.txt";
    }
    void changeToTextAsksBeforeLosingFormatting() {
        QFETCH(bool, bold);
        QFETCH(int, answer);
        QFETCH(QString, after);
        QTextDocument doc;
        QTextCharFormat format;
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        QTextCursor(&doc).insertText("note", format);
        const QByteArray original = WriteRtf(&doc);
        writeFile(store("n.rtf"), original);
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store("n.rtf"));
        messages->answer = QMessageBox::StandardButton(answer);
        messages->questionsOnly = false;
        form.mnuDocc_Click();
        form.menus().mnuTFormat->trigger();
        QCOMPARE(form.currentDocumentPath(), store(after));
        // QTEST compares whether any message came against the row's asked column.
        QTEST(!messages->messages.isEmpty(), "asked");
        if (!messages->messages.isEmpty()) {
            QCOMPARE(messages->messages.size(), 1);
            QCOMPARE(messages->messages[0].icon, QMessageBox::Question);
            QCOMPARE(messages->messages[0].text,
                     QString("Форматирование и картинки будут потеряны. Продолжить?"));
            // The question must name No as its default button, so that Enter keeps the formatting.
            QCOMPARE(messages->messages[0].defaultButton, QMessageBox::No);
        }
        // When kept, the RTF file must be byte-identical to the original; when changed, the plain
        // file holds only the letters.
        if (after == "n.rtf")
            QCOMPARE(readFile(store("n.rtf")), original);
        else
            QCOMPARE(readFile(store("n.txt")), QByteArray("note"));
    }

    void expandThisTree_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expanded");
        // Each row pairs a path given to ExpandThisTree with the folders expected open afterwards.
        // A document opens its parent folders, a folder also opens itself, and a path into a
        // missing folder opens only as far as the folders exist.
        const QString doc = "A/B/doc.txt";
        QTest::newRow("document") << doc << QStringList{"A/", "A/B/"};
        QTest::newRow("folder") << "A/B/C" << QStringList{"A/", "A/B/", "A/B/C/"};
        QTest::newRow("folder with its slash") << "A/B/" << QStringList{"A/", "A/B/"};
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("the root") << "<root>" << QStringList();
        QTest::newRow("gone") << "A/X/y.txt" << QStringList{"A/"};
    }
    void expandThisTree() {
        QFETCH(QString, path);
        QFETCH(QStringList, expanded);
        writeFile(store("A/B/doc.txt"), "doc");
        writeFile(store("A/B/C/x.txt"), "x");
        writeFile(store("other/y.txt"), "y");
        Form1 form;
        QVERIFY(form.Form_Load());
        // The current document is set without opening it, so only ExpandThisTree's effect on the
        // tree is measured.
        form.setCurrentDocumentPath(store("A/B/doc.txt"));
        // The "<root>" marker is mapped to the store folder spelled "userfiles" under
        // ProgramFolder(), and the empty row to a null string.
        const QString treePath = path.isEmpty()     ? QString()
                                 : path == "<root>" ? ProgramFolder() + "userfiles"
                                                    : store(path);
        form.ExpandThisTree(treePath);
        QStringList open;
        for (const char *folder : {"A/", "A/B/", "A/B/C/", "other/"}) {
            QTreeWidgetItem *node = FindNodeByKey(form.TreeView1(), store(folder));
            if (node && node->isExpanded())
                open << folder;
        }
        QCOMPARE(open, expanded);
        // The current document is selected once its folders are open.
        QTreeWidgetItem *current = form.TreeView1()->currentItem();
        // The document's node is current exactly when its folder A/B/ ended up expanded.
        QCOMPARE(NodeKey(current) == store("A/B/doc.txt"), expanded.contains("A/B/"));
    }

    // F5 in the tree saves the open note and reads the disk again. Selection, drop highlight and
    // expanded folders then return to where they were.
    void refreshReturnsToTheDocument() {
        writeFile(store("A/B/doc.txt"), "doc");
        writeFile(store("other/y.txt"), "y");
        Form1 form;
        QVERIFY(form.Form_Load());
        expand(form, store("A/"));
        expand(form, store("A/B/"));
        click(form, store("A/B/doc.txt"));
        expand(form, store("other/"));
        writeFile(store("new.txt"), "made elsewhere");
        TypeOver(form.TXT(), "saved by the refresh");

        // The window is made active and the tree focused so that the key press reaches the form as
        // a user's would.
        form.activateWindow();
        form.TreeView1()->setFocus();
        QApplication::setActiveWindow(&form);
        QTest::keyClick(form.TreeView1(), Qt::Key_F5);

        QCOMPARE(readFile(store("A/B/doc.txt")), QByteArray("saved by the refresh"));
        QVERIFY(FindNodeByKey(form.TreeView1(), store("new.txt")));
        QCOMPARE(NodeKey(form.TreeView1()->currentItem()), store("A/B/doc.txt"));
        QCOMPARE(NodeKey(DropHighlight(form.TreeView1())), store("A/B/doc.txt"));
        QVERIFY(FindNodeByKey(form.TreeView1(), store("other/"))->isExpanded());
        QVERIFY(FindNodeByKey(form.TreeView1(), store("A/B/"))->isExpanded());
    }

    // What reads the tree again from the disk keeps the folders that were open open, below
    // collapsed ones too, and lists them anew; a folder gone meanwhile is passed over.
    void rereadTreeKeepsOpenFolders_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("change of kind") << "kind";
    }
    void rereadTreeKeepsOpenFolders() {
        QFETCH(QString, how);
        writeFile(store("A/B/doc.txt"), "doc");
        writeFile(store("other/deep/y.txt"), "y");
        writeFile(store("gone/z.txt"), "z");
        writeFile(store("note.txt"), "note");
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store("note.txt"));
        // All five folders are opened top-down. Then other/ is collapsed above its still-open
        // child and gone/ is deleted, so after the re-read other/deep/ must still be open while
        // other/ stays closed.
        for (const char *folder : {"A/", "A/B/", "other/", "other/deep/", "gone/"})
            expand(form, store(folder));
        FindNodeByKey(form.TreeView1(), store("other/"))->setExpanded(false);
        QVERIFY(QDir(store("gone")).removeRecursively());
        // A file made after the listing must appear once the tree is read again.
        writeFile(store("A/B/new.txt"), "made elsewhere");

        if (how == "refresh") {
            form.RefreshTree();
        } else {
            // Changing the kind to rich also reads the tree again, and renames note.txt to
            // note.rtf.
            form.mnuDocc_Click();
            form.menus().mnuRFormat->trigger();
            QCOMPARE(form.currentDocumentPath(), store("note.rtf"));
        }
        QStringList open;
        for (const char *folder : {"A/", "A/B/", "other/", "other/deep/", "gone/"}) {
            QTreeWidgetItem *node = FindNodeByKey(form.TreeView1(), store(folder));
            if (node && node->isExpanded())
                open << folder;
        }
        QCOMPARE(open, (QStringList{"A/", "A/B/", "other/deep/"}));
        QVERIFY(FindNodeByKey(form.TreeView1(), store("A/B/new.txt")));
        QCOMPARE(NodeKey(form.TreeView1()->currentItem()), form.currentDocumentPath());
        QVERIFY(messages->messages.isEmpty());
    }

    // A stored last document and list of expanded folders are restored at load. At close the edits
    // are saved and the list is rewritten from the folders open at that moment.
    void startUpReopensAndShutDownStores() {
        writeFile(store("A/B/doc.txt"), "last document");
        writeFile(store("other/sub/z.txt"), "z");
        writeFile(store("closed/w.txt"), "w");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", store("A/B/doc.txt"));
        // The stored list holds a backslash entry, a folder that does not exist and a nested
        // folder. The expectations below show that backslashes are accepted, the missing folder is
        // dropped, and the rewritten list uses forward slashes.
        WriteIniValue(ExpandedListPath(), "Expanded", "Count", "3");
        WriteIniValue(ExpandedListPath(), "Expanded", "1", "UserFiles\\other\\");
        WriteIniValue(ExpandedListPath(), "Expanded", "2", "UserFiles/gone/");
        WriteIniValue(ExpandedListPath(), "Expanded", "3", "UserFiles/other/sub/");
        {
            // The form lives in its own block, so it is destroyed before the note and the ini
            // files are read back.
            Form1 form;
            QVERIFY(form.Form_Load());
            QCOMPARE(form.TXT()->toPlainText(), QString("last document"));
            QCOMPARE(form.Label3()->text(), QString("UserFiles/A/B/doc.txt"));
            QCOMPARE(NodeKey(form.TreeView1()->currentItem()), store("A/B/doc.txt"));
            QCOMPARE(NodeKey(DropHighlight(form.TreeView1())), store("A/B/doc.txt"));
            QVERIFY(FindNodeByKey(form.TreeView1(), store("other/sub/"))->isExpanded());
            QVERIFY(!FindNodeByKey(form.TreeView1(), store("closed/"))->isExpanded());
            TypeOver(form.TXT(), "edited before closing");
            form.close();
        }
        QCOMPARE(readFile(store("A/B/doc.txt")), QByteArray("edited before closing"));
        // Four entries are stored: A/ and A/B/ are open because they hold the restored document,
        // then the two folders from the old list.
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "Count", ""), QString("4"));
        QStringList stored;
        for (int i = 1; i <= 4; ++i)
            stored << ReadIniValue(ExpandedListPath(), "Expanded", QString::number(i), "");
        QCOMPARE(stored, QStringList({"UserFiles/A/", "UserFiles/A/B/", "UserFiles/other/",
                                      "UserFiles/other/sub/"}));
    }

    // Save as opens a dialog titled "Save as" beside the note, with the note's name preset. A
    // chosen name without an extension gets the note's extension while the content is written as
    // RTF, and the open document stays the original.
    void saveAsWritesRtfWithTheCurrentExtension() {
        writeFile(store("plain.txt"), "some text");
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store("plain.txt"));
        const QString chosen = home->filePath("copy"); // no extension of its own
        QString title;
        QString startFolder;
        QStringList startName;
        // The modal dialog blocks inside trigger(), so a zero-delay timer queued beforehand finds
        // the dialog and accepts it from within that dialog's event loop.
        QTimer::singleShot(0, &form, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            startFolder = dialog->directory().absolutePath();
            startName = dialog->selectedFiles();
            dialog->selectFile(chosen);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        form.menus().mnuSaveDocAs->trigger();
        QCOMPARE(title, QString("Save as"));
        // It opened beside the note, with the note's name.
        QCOMPARE(startFolder + "/", store());
        QCOMPARE(startName, QStringList(store("plain.txt")));
        QVERIFY(readFile(chosen + ".txt").startsWith("{\\rtf"));
        QCOMPARE(form.currentDocumentPath(), store("plain.txt"));
        QCOMPARE(readFile(store("plain.txt")), QByteArray("some text"));
    }

    // The name gains its extension after the dialog asked about the bare name: replacing
    // the file it names is asked with the dialog's own question.
    void saveAsAsksBeforeReplacingTheExtendedName() {
        writeFile(store("plain.txt"), "some text");
        const QString chosen = home->filePath("copy");
        writeFile(chosen + ".txt", "keep me");
        Form1 form;
        QVERIFY(form.Form_Load());
        click(form, store("plain.txt"));
        const auto saveAs = [&] {
            QTimer::singleShot(0, &form, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->selectFile(chosen);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            form.menus().mnuSaveDocAs->trigger();
        };
        // On the first attempt the recorder answers No to the replace question, so copy.txt keeps
        // its bytes.
        saveAs();
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages[0].title, QString("Save as"));
        QVERIFY(messages->messages[0].text.contains("copy.txt"));
        QCOMPARE(readFile(chosen + ".txt"), QByteArray("keep me"));
        // The second attempt, answered Yes, replaces copy.txt with RTF.
        messages->answer = QMessageBox::Yes;
        saveAs();
        QVERIFY(readFile(chosen + ".txt").startsWith("{\\rtf"));
    }
};

// QTEST_MAIN creates the QApplication that Form1 and its widgets need, then runs every private
// slot as a test.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
