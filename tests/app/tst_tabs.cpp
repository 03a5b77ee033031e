#include "app/form1.h"
#include "settings/inifile.h"
#include "store/paths.h"
#include "store/recoverycopies.h"
#include "store/ui/recoverydialog.h"
#include "store/ui/treenodes.h"
#include "tabs/ui/documenttabs.h"

#include "messagerecorder.h"
#include "runquillo.h"
#include "storenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <optional>

// Several notes open at once in tabs over the editor, in the real main window: opening from
// the tree, switching without reading or writing, closing by the rules of leaving a note,
// following renames and deletions, the tabs of the last run, and the crash copies of every tab.
class TestTabs : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    std::optional<MessageRecorder> messages; // questions answered "Yes" unless a test says

    static QString store(const QString &relative = QString()) {
        return UserFilesFolder() + relative;
    }

    static QTreeWidgetItem *node(Form1 &form, const QString &relative) {
        return NodeOfStoreItem(form.TreeView1(), relative);
    }

    // A click on a note in the tree: plain (the current tab), with Ctrl, or the middle button.
    static void click(Form1 &form, const QString &relative, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = {}) {
        QTreeWidgetItem *item = node(form, relative);
        QVERIFY2(item, qPrintable(relative));
        form.TreeView1()->scrollToItem(item);
        QTest::mouseClick(form.TreeView1()->viewport(), button, modifiers,
                          form.TreeView1()->visualItemRect(item).center());
    }

    static QTabBar *bar(Form1 &form) { return form.documentTabs()->bar(); }

    static QStringList tabTexts(Form1 &form) {
        QStringList texts;
        for (int i = 0; i < bar(form)->count(); ++i)
            texts << bar(form)->tabText(i);
        return texts;
    }

    // A key pressed in the editor of the active window, as the user presses it.
    static void key(Form1 &form, int keyCode, Qt::KeyboardModifiers modifiers) {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.TXT(), Qt::Key(keyCode), modifiers);
    }

    // The note, the editor and the window's labels agree on what is shown.
    static void verifyShown(Form1 &form, const QString &relative, const QString &text) {
        QCOMPARE(form.currentDocumentPath(), store(relative));
        QCOMPARE(form.TXT()->toPlainText(), text);
        QCOMPARE(form.Label3()->text(), "UserFiles/" + relative);
        QCOMPARE(form.SepTop()->text(), LastPathPart(relative));
        QCOMPARE(form.TreeView1()->currentItem(), node(form, relative));
        QCOMPARE(bar(form)->currentIndex(), form.documentTabs()->currentIndex());
        QCOMPARE(bar(form)->tabText(bar(form)->currentIndex()), LastPathPart(relative));
    }

private slots:
    void init() {
        home.emplace();
        messages.emplace(QMessageBox::Yes);
        messages->questionsOnly = true;
        QDir().mkpath(store());
    }
    void cleanup() {
        messages.reset();
        home.reset();
    }

    void openSwitchCloseAndReopen() {
        writeFile(store("A.txt"), "aaa");
        writeFile(store("B.txt"), "bbb");
        writeFile(store("C.txt"), "ccc");
        writeFile(store("D.txt"), "ddd");
        Form1 form;
        QVERIFY(form.Form_Load());
        form.show();
        click(form, "A.txt");
        // One note: no bar, the window as it always was.
        QVERIFY(!bar(form)->isVisible());
        QCOMPARE(form.documentTabs()->count(), 1);

        click(form, "B.txt", Qt::MiddleButton);
        QVERIFY(bar(form)->isVisible());
        QCOMPARE(bar(form)->accessibleName(), QString("Открытые документы"));
        QCOMPARE(tabTexts(form), QStringList({"A.txt", "B.txt"}));
        QCOMPARE(bar(form)->tabToolTip(1), QString("UserFiles/B.txt"));
        verifyShown(form, "B.txt", "bbb");
        // The editor sits below the bar.
        QVERIFY(form.TXT()->geometry().top() >= bar(form)->geometry().bottom());

        // A new tab opens after the current one.
        form.documentTabs()->setCurrent(0);
        click(form, "C.txt", Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(tabTexts(form), QStringList({"A.txt", "C.txt", "B.txt"}));
        verifyShown(form, "C.txt", "ccc");

        // Each tab keeps its text, its undo history and its caret; a switch writes nothing.
        TypeOver(form.TXT(), "ccc edited");
        QTextCursor caret = form.TXT()->textCursor();
        caret.setPosition(3);
        form.TXT()->setTextCursor(caret);
        key(form, Qt::Key_PageUp, Qt::ControlModifier);
        verifyShown(form, "A.txt", "aaa");
        // Neither read: the file changed meanwhile shows only when it is read again.
        writeFile(store("B.txt"), "bbb changed elsewhere");
        key(form, Qt::Key_PageDown, Qt::ControlModifier);
        verifyShown(form, "C.txt", "ccc edited");
        QCOMPARE(readFile(store("C.txt")), QByteArray("ccc"));
        QCOMPARE(form.TXT()->textCursor().position(), 3);
        QVERIFY(form.TXT()->document()->isUndoAvailable());
        form.TXT()->undo();
        QCOMPARE(form.TXT()->toPlainText(), QString("ccc"));
        form.TXT()->redo();
        key(form, Qt::Key_PageDown, Qt::ControlModifier);
        verifyShown(form, "B.txt", "bbb");
        key(form, Qt::Key_PageDown, Qt::ControlModifier); // round to the first
        verifyShown(form, "A.txt", "aaa");
        // Ctrl+Tab still types a tab character.
        key(form, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form.TXT()->toPlainText(), QString("\taaa"));
        QCOMPARE(form.documentTabs()->currentIndex(), 0);
        form.TXT()->undo();

        // A note already open is shown in its tab, never opened twice.
        click(form, "C.txt");
        QCOMPARE(form.documentTabs()->count(), 3);
        verifyShown(form, "C.txt", "ccc edited");
        click(form, "A.txt", Qt::MiddleButton);
        QCOMPARE(form.documentTabs()->count(), 3);
        verifyShown(form, "A.txt", "aaa");

        // A plain click opens in the current tab, saving the note it replaces when edited.
        TypeOver(form.TXT(), "aaa edited");
        click(form, "D.txt");
        QCOMPARE(readFile(store("A.txt")), QByteArray("aaa edited"));
        QCOMPARE(tabTexts(form), QStringList({"D.txt", "C.txt", "B.txt"}));
        verifyShown(form, "D.txt", "ddd");

        // Ctrl+W closes the current tab, saving its edits; the next one takes its place.
        form.documentTabs()->setCurrent(1);
        key(form, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(readFile(store("C.txt")), QByteArray("ccc edited"));
        QCOMPARE(tabTexts(form), QStringList({"D.txt", "B.txt"}));
        verifyShown(form, "B.txt", "bbb");

        // Ctrl+Shift+T brings it back where it was, read from its file.
        key(form, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabTexts(form), QStringList({"D.txt", "C.txt", "B.txt"}));
        verifyShown(form, "C.txt", "ccc edited");
        QVERIFY(!form.TXT()->document()->isUndoAvailable());

        // A middle click on a tab closes it and pastes nothing anywhere.
        QApplication::clipboard()->setText("pasted", QClipboard::Selection);
        QApplication::clipboard()->setText("pasted", QClipboard::Clipboard);
        QTest::mouseClick(bar(form), Qt::MiddleButton, {}, bar(form)->tabRect(0).center());
        QCOMPARE(tabTexts(form), QStringList({"C.txt", "B.txt"}));
        verifyShown(form, "C.txt", "ccc edited");
        // The close button of a tab that is not shown.
        QWidget *close = bar(form)->tabButton(1, QTabBar::RightSide);
        QVERIFY(close);
        QCOMPARE(close->accessibleName(), QString("Закрыть вкладку «B.txt»"));
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(form.documentTabs()->count(), 1);
        QVERIFY(!bar(form)->isVisible());
        verifyShown(form, "C.txt", "ccc edited");
        QVERIFY(!form.TXT()->toPlainText().contains("pasted"));
        // The only tab does not close.
        key(form, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(form.documentTabs()->count(), 1);
        verifyShown(form, "C.txt", "ccc edited");
        QVERIFY(messages->messages.isEmpty());

        // The tree's menu opens the selected note in a new tab.
        QAction *openInTab = form.findChild<QAction *>("mnuOpenInNewTab");
        QVERIFY(openInTab);
        QCOMPARE(openInTab->text(), QString("Открыть в новой вкладке"));
        form.TreeView1()->setCurrentItem(node(form, "A.txt"));
        emit form.menus().mnuTreeOperations->aboutToShow();
        QVERIFY(openInTab->isEnabled());
        openInTab->trigger();
        QCOMPARE(tabTexts(form), QStringList({"C.txt", "A.txt"}));
        verifyShown(form, "A.txt", "aaa edited");
        form.close();
    }

    // Each tab's note is written by the rules of leaving a note when its tab closes (by its
    // button, while another tab is shown) or the window does.
    void saveRulesPerTab_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("toggleReleased");
        QTest::addColumn<bool>("closeTheWindow");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("edited, tab closed") << true << false << false << QByteArray("typed");
        QTest::newRow("edited, window closed") << true << false << true << QByteArray("typed");
        QTest::newRow("not edited, tab closed") << false << false << false << QByteArray("old");
        QTest::newRow("not edited, window closed") << false << false << true << QByteArray("old");
        QTest::newRow("toggle released, tab closed") << true << true << false << QByteArray("old");
        QTest::newRow("toggle released, window closed")
            << true << true << true << QByteArray("old");
    }
    void saveRulesPerTab() {
        QFETCH(bool, edited);
        QFETCH(bool, toggleReleased);
        QFETCH(bool, closeTheWindow);
        QFETCH(QByteArray, onDisk);
        writeFile(store("note.txt"), "old");
        writeFile(store("other.txt"), "other");
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            form.show();
            click(form, "note.txt");
            if (edited)
                TypeOver(form.TXT(), "typed");
            if (toggleReleased)
                form.tool_SaveOrNot()->setChecked(false);
            click(form, "other.txt", Qt::MiddleButton);
            // The other tab has its own toggle, pressed; the note's stays as it was left.
            QVERIFY(form.tool_SaveOrNot()->isChecked());
            TypeOver(form.TXT(), "other typed");
            form.documentTabs()->setCurrent(0);
            QCOMPARE(form.tool_SaveOrNot()->isChecked(), !toggleReleased);
            form.documentTabs()->setCurrent(1);
            QCOMPARE(readFile(store("note.txt")), QByteArray("old"));
            if (closeTheWindow) {
                form.close();
                QVERIFY(!form.isVisible());
                QCOMPARE(readFile(store("other.txt")), QByteArray("other typed"));
            } else {
                QVERIFY(form.documentTabs()->closeTab(0));
                QCOMPARE(form.documentTabs()->count(), 1);
                verifyShown(form, "other.txt", "other typed");
            }
            QCOMPARE(readFile(store("note.txt")), onDisk);
            QVERIFY(messages->messages.isEmpty());
            form.close();
        }
        // Every edit was saved or dropped on purpose: no crash copy is left once the window
        // (and the copies' threads) are gone.
        QVERIFY(!HasRecoveryCopies());
    }

    // A note that cannot be written keeps its tab open, with the message a failed save shows.
    void failedSaveKeepsTheTab() {
        writeFile(store("locked.txt"), "old");
        writeFile(store("other.txt"), "other");
        QFile::setPermissions(store("locked.txt"), QFileDevice::ReadOwner);
        Form1 form;
        QVERIFY(form.Form_Load());
        form.show();
        click(form, "locked.txt");
        TypeOver(form.TXT(), "new words");
        click(form, "other.txt", Qt::MiddleButton);
        QVERIFY(!form.documentTabs()->closeTab(0));
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages[0].icon, QMessageBox::Critical);
        QVERIFY(messages->messages[0].text.contains("UserFiles/locked.txt"));
        QVERIFY(messages->messages[0].text.contains("Изменения остались в редакторе."));
        QCOMPARE(form.documentTabs()->count(), 2);
        verifyShown(form, "locked.txt", "new words");

        // Closing the window asks; "No" keeps it open on that tab.
        messages->messages.clear();
        messages->answer = QMessageBox::No;
        form.documentTabs()->setCurrent(1);
        form.close();
        QVERIFY(form.isVisible());
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages[0].icon, QMessageBox::Question);
        verifyShown(form, "locked.txt", "new words");

        QFile::setPermissions(store("locked.txt"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        form.close();
        QVERIFY(!form.isVisible());
        QCOMPARE(readFile(store("locked.txt")), QByteArray("new words"));
    }

    // Renaming or moving a note or its folder inside Quillo follows it in its tab; deleting it
    // closes the tab.
    void renameAndDeleteInAnotherTab() {
        writeFile(store("A.txt"), "aaa");
        writeFile(store("F/B.txt"), "bbb");
        writeFile(store("C.txt"), "ccc");
        Form1 form;
        QVERIFY(form.Form_Load());
        form.show();
        click(form, "A.txt");
        TypeOver(form.TXT(), "aaa edited");
        click(form, "F/B.txt", Qt::MiddleButton);
        click(form, "C.txt", Qt::MiddleButton);

        QVERIFY(form.TreeView1_AfterLabelEdit(node(form, "A.txt"), "A2.txt"));
        QVERIFY(form.TreeView1_AfterLabelEdit(node(form, "F"), "G"));
        QCOMPARE(tabTexts(form), QStringList({"A2.txt", "B.txt", "C.txt"}));
        QCOMPARE(bar(form)->tabToolTip(1), QString("UserFiles/G/B.txt"));
        verifyShown(form, "C.txt", "ccc");
        form.documentTabs()->setCurrent(0);
        verifyShown(form, "A2.txt", "aaa edited");
        form.SaveCurrentDocument();
        QCOMPARE(readFile(store("A2.txt")), QByteArray("aaa edited"));
        QVERIFY(!QFile::exists(store("A.txt")));
        form.documentTabs()->setCurrent(1);
        verifyShown(form, "G/B.txt", "bbb");

        // Deleted from the tree while another tab is shown: its tab goes.
        form.documentTabs()->setCurrent(0);
        form.TreeView1()->setCurrentItem(node(form, "C.txt"));
        form.DeleteSelectedItem();
        QVERIFY(!QFile::exists(store("C.txt")));
        QCOMPARE(tabTexts(form), QStringList({"A2.txt", "B.txt"}));
        verifyShown(form, "A2.txt", "aaa edited");
        // A folder with a note open inside: that note's tab goes, the note shown stays.
        form.TreeView1()->setCurrentItem(node(form, "G"));
        form.DeleteSelectedItem();
        QCOMPARE(form.documentTabs()->count(), 1);
        QVERIFY(!bar(form)->isVisible());
        verifyShown(form, "A2.txt", "aaa edited");
        form.close();
    }

    // The tabs of the last close come back, each note read when its tab is first shown; one
    // that went away meanwhile is left out without a word.
    void restoredAtTheStart() {
        writeFile(store("A.txt"), "aaa");
        writeFile(store("B.txt"), "bbb");
        writeFile(store("C.txt"), "ccc");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", store("gone.txt"));
        WriteIniValue(
            PrefIniPath(), "Tabs", "Notes",
            QStringList({store("A.txt"), store("gone.txt"), store("B.txt"), store("C.txt")})
                .join('|'));
        WriteIniValue(PrefIniPath(), "Tabs", "Current", "1");
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            form.show();
            QCOMPARE(tabTexts(form), QStringList({"A.txt", "B.txt", "C.txt"}));
            verifyShown(form, "B.txt", "bbb");
            // Not read until shown: a change made now is what the tab shows.
            writeFile(store("C.txt"), "ccc changed");
            form.documentTabs()->next();
            verifyShown(form, "C.txt", "ccc changed");
            QVERIFY(messages->messages.isEmpty());
            form.close();
        }
        QCOMPARE(ReadIniValue(PrefIniPath(), "Form", "NowDocPath", ""), store("C.txt"));
        QCOMPARE(ReadIniValue(PrefIniPath(), "Tabs", "Current", ""), QString("2"));
        {
            // Again, with the last document changed by an older version: only that one opens.
            WriteIniValue(PrefIniPath(), "Form", "NowDocPath", store("A.txt"));
            Form1 form;
            QVERIFY(form.Form_Load());
            QCOMPARE(form.documentTabs()->count(), 1);
            QCOMPARE(form.currentDocumentPath(), store("A.txt"));
            QCOMPARE(form.TXT()->toPlainText(), QString("aaa"));
            form.close();
        }
        QCOMPARE(ReadIniValue(PrefIniPath(), "Tabs", "Notes", "x"), QString());
    }

    // The real program killed with edits in two tabs: both are offered at the next start.
    void killedWithEditsInTwoTabs() {
        writeFile(store("A.txt"), "aaa");
        writeFile(store("B.txt"), "bbb");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", store("A.txt"));
        WriteIniValue(PrefIniPath(), "Tabs", "Notes", store("A.txt") + '|' + store("B.txt"));
        WriteIniValue(PrefIniPath(), "Tabs", "Current", "0");
        {
            QProcess quillo;
            // Typed into A, then, in the next tab, into B.
            qputenv("QUILLO_TEST_TYPE", QStringLiteral("один \fдва ").toUtf8());
            const bool started = StartQuilloAndWait(quillo);
            qunsetenv("QUILLO_TEST_TYPE");
            QVERIFY(started);
            QDeadlineTimer deadline(60000);
            while (ListRecoveryCopies().size() < 2 && !deadline.hasExpired())
                QTest::qWait(50);
            QCOMPARE(ListRecoveryCopies().size(), 2);
            ::kill(static_cast<pid_t>(quillo.processId()), SIGKILL);
            QVERIFY(quillo.waitForFinished(30000));
        }
        QCOMPARE(readFile(store("A.txt")), QByteArray("aaa"));
        QCOMPARE(readFile(store("B.txt")), QByteArray("bbb"));

        Form1 form;
        bool shown = false;
        QStringList offered;
        const auto look = [&] {
            auto *dialog = qobject_cast<RecoveryDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return false;
            for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i)
                offered << dialog->list()->topLevelItem(i)->text(0) + " | " +
                               dialog->list()->topLevelItem(i)->text(2);
            shown = true;
            dialog->reject();
            return true;
        };
        auto *poll = new QTimer(&form);
        connect(poll, &QTimer::timeout, poll, [&, poll] {
            if (look())
                poll->stop();
        });
        poll->start(10);
        QVERIFY(form.Form_Load());
        QTRY_VERIFY_WITH_TIMEOUT(shown, 30000);
        offered.sort();
        QCOMPARE(offered, QStringList({"UserFiles/A.txt | строка 1: один aaa",
                                       "UserFiles/B.txt | строка 1: два bbb"}));
        // The tabs came back as well.
        QCOMPARE(form.documentTabs()->count(), 2);
        form.close();
    }
};

QTEST_MAIN(TestTabs)
#include "tst_tabs.moc"
