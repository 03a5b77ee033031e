#include "app/form1.h"
#include "app/messages.h"
#include "history/ui/historycommands.h"
#include "settings/inifile.h"
#include "store/paths.h"
#include "store/recoverycopies.h"
#include "store/recoverywriter.h"
#include "store/ui/recoverydialog.h"
#include "widgets/glintbutton.h"

#include "fulldisk.h"
#include "messagerecorder.h"
#include "runquillo.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <optional>

// Unsaved edits survive the real program being killed: typed into it, copied, offered at the
// next start, and each choice leaves on disk what it says. A normal end and dropped edits
// leave no copy behind.
class TestRecovery : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    std::optional<MessageRecorder> messages;

    static QString note() { return UserFilesFolder() + QStringLiteral("Заметка.txt"); }

    // The real program, started on the note, with `typed` typed into it; returns once the
    // copy of the typing is on disk.
    static bool startAndType(QProcess &quillo, const QString &typed) {
        qputenv("QUILLO_TEST_TYPE", typed.toUtf8());
        const bool started = StartQuilloAndWait(quillo);
        qunsetenv("QUILLO_TEST_TYPE");
        if (!started)
            return false;
        QDeadlineTimer deadline(60000);
        while (!HasRecoveryCopies() && !deadline.hasExpired())
            QTest::qWait(50);
        return HasRecoveryCopies();
    }

    static void endWith(QProcess &quillo, int signalNumber) {
        ::kill(static_cast<pid_t>(quillo.processId()), signalNumber);
        QVERIFY(quillo.waitForFinished(30000));
    }

    // Runs `act` on the recovery window once the start-up has shown it.
    static void whenRecoveryShown(bool *shown, std::function<void(RecoveryDialog *)> act,
                                  int attempts = 500) {
        QTimer::singleShot(10, [shown, act, attempts] {
            auto *dialog = qobject_cast<RecoveryDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (attempts > 0)
                    whenRecoveryShown(shown, act, attempts - 1);
                return;
            }
            *shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

private slots:
    void init() {
        home.emplace();
        messages.emplace(QMessageBox::Yes);
        writeFile(note(), "старый текст");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", note());
    }
    void cleanup() {
        messages.reset();
        home.reset();
    }

    void killedProgramsEditsAreOffered_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("restore") << "restore" << false;
        QTest::newRow("keep beside") << "keep" << false;
        QTest::newRow("discard") << "discard" << false;
        QTest::newRow("restore over a note changed meanwhile, refused") << "restore" << true;
    }
    void killedProgramsEditsAreOffered() {
        QFETCH(QString, choice);
        QFETCH(bool, changedMeanwhile);
        {
            QProcess quillo;
            QVERIFY(startAndType(quillo, QStringLiteral("новое ")));
            endWith(quillo, SIGKILL);
        }
        // The kill left the note as it was and the typing in the copy.
        QCOMPARE(readFile(note()), QByteArray("старый текст"));
        QByteArray current = "старый текст";
        if (changedMeanwhile)
            writeFile(note(), current = "правка другой программы");
        if (changedMeanwhile)
            messages->answer = QMessageBox::No;

        Form1 form;
        bool shown = false;
        QStringList offer;
        whenRecoveryShown(&shown, [&](RecoveryDialog *dialog) {
            QTreeWidgetItem *row = dialog->list()->topLevelItem(0);
            offer = QStringList{row->text(0), row->text(2)};
            offer << QString::number(dialog->list()->topLevelItemCount());
            GlintButton *button = choice == "restore" ? dialog->restoreButton()
                                  : choice == "keep"  ? dialog->keepButton()
                                                      : dialog->discardButton();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        QVERIFY(form.Form_Load());
        QTRY_VERIFY_WITH_TIMEOUT(shown, 30000);
        const QString status =
            changedMeanwhile ? QStringLiteral(" (изменён после копии)") : QString();
        QCOMPARE(offer, QStringList({"UserFiles/Заметка.txt" + status,
                                     "строка 1: новое старый текст", "1"}));

        const QStringList files = QDir(UserFilesFolder()).entryList(QDir::Files, QDir::Name);
        if (changedMeanwhile) {
            // Asked, refused: the newer note stays and the copy is still offered.
            QCOMPARE(messages->messages.size(), 1);
            QCOMPARE(readFile(note()), current);
            QCOMPARE(files, QStringList({"Заметка.txt"}));
            QVERIFY(HasRecoveryCopies());
            emit form.menus().mnuDocc->aboutToShow();
            QVERIFY(form.menus().mnuRecoverUnsaved->isEnabled());
            return;
        }
        QVERIFY(!HasRecoveryCopies());
        if (choice == "restore") {
            // The note was still what the edits began from: the restore is the save the kill
            // prevented, with nothing to keep beside it.
            QCOMPARE(readFile(note()), QByteArray("новое старый текст"));
            QCOMPARE(files, QStringList({"Заметка.txt"}));
            // The editor shows the restored note, unedited.
            QCOMPARE(form.TXT()->toPlainText(), QString("новое старый текст"));
            QVERIFY(!form.TXT()->document()->isModified());
        } else if (choice == "keep") {
            QCOMPARE(readFile(note()), current);
            QCOMPARE(files.size(), 2);
            const QString kept = files.at(0) == "Заметка.txt" ? files.at(1) : files.at(0);
            QVERIFY2(kept.startsWith("Заметка (восстановлено "), qPrintable(kept));
            QCOMPARE(readFile(UserFilesFolder() + kept), QByteArray("новое старый текст"));
        } else {
            QCOMPARE(messages->messages.size(), 1); // asked before the text is thrown away
            QCOMPARE(readFile(note()), current);
            QCOMPARE(files, QStringList({"Заметка.txt"}));
        }
    }

    // Typing that never pauses, killed: the note restored holds everything typed up to 2 s
    // (20 keystrokes, by the program's own timer) before the kill, exactly as it was typed,
    // though no pause ever came to write a whole copy.
    void killedWhileTypingLosesOnlyTheLastSeconds() {
        QString typed;
        for (int i = 0; typed.size() < 600; ++i)
            typed += QStringLiteral("слово%1 ").arg(i);
        qputenv("QUILLO_TEST_TYPE", typed.toUtf8());
        qputenv("QUILLO_TEST_TYPE_EVERY", "100");
        QProcess quillo;
        const bool started = StartQuilloAndWait(quillo);
        qunsetenv("QUILLO_TEST_TYPE");
        qunsetenv("QUILLO_TEST_TYPE_EVERY");
        QVERIFY(started);
        qsizetype count = 0; // the characters the program has typed so far
        const auto typedUpTo = [&](qsizetype wanted) {
            QDeadlineTimer deadline(60000);
            while (count < wanted && !deadline.hasExpired()) {
                quillo.waitForReadyRead(100);
                while (quillo.canReadLine())
                    count = quillo.readLine().trimmed().toLongLong();
            }
            return count >= wanted;
        };
        QVERIFY(typedUpTo(30));
        const qsizetype beforeLastSeconds = count;
        QVERIFY(typedUpTo(beforeLastSeconds + 20));
        endWith(quillo, SIGKILL);

        Form1 form;
        bool shown = false;
        whenRecoveryShown(&shown, [](RecoveryDialog *dialog) {
            QTest::mouseClick(dialog->restoreButton(), Qt::LeftButton);
        });
        QVERIFY(form.Form_Load());
        QTRY_VERIFY_WITH_TIMEOUT(shown, 30000);
        const QString text = QString::fromUtf8(readFile(note()));
        const QString old = QStringLiteral("старый текст");
        QVERIFY2(text.endsWith(old), qPrintable(text));
        const QString restored = text.chopped(old.size());
        QVERIFY2(typed.startsWith(restored), qPrintable(restored));
        QVERIFY2(
            restored.size() >= beforeLastSeconds,
            qPrintable(QStringLiteral("%1 of %2").arg(restored.size()).arg(beforeLastSeconds)));
    }

    void unfinishedWritesOfAKilledRun_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("removed");
        QTest::newRow("killed") << int(SIGKILL) << true;
        QTest::newRow("ended normally") << int(SIGTERM) << false;
    }
    // A save cut short by a kill leaves its hidden file beside the note; the next start
    // removes it. After a normal end nothing is looked for.
    void unfinishedWritesOfAKilledRun() {
        QFETCH(int, signalNumber);
        QFETCH(bool, removed);
        {
            QProcess quillo;
            QVERIFY(startAndType(quillo, QStringLiteral("новое ")));
            endWith(quillo, signalNumber);
        }
        QVERIFY(QDir().mkpath(UserFilesFolder() + "Папка"));
        const QString left = UserFilesFolder() + "Папка/.quillo-Ab3xYz";
        writeFile(left, "новое старый текст");
        Form1 form;
        bool shown = false;
        if (signalNumber == SIGKILL)
            whenRecoveryShown(&shown, [](RecoveryDialog *dialog) { dialog->reject(); });
        QVERIFY(form.Form_Load());
        if (signalNumber == SIGKILL)
            QTRY_VERIFY_WITH_TIMEOUT(shown, 30000);
        QCOMPARE(QFile::exists(left), !removed);
        QCOMPARE(readFile(note()), signalNumber == SIGKILL ? QByteArray("старый текст")
                                                           : QByteArray("новое старый текст"));
    }

    // A normal end (here by SIGTERM) saves the note and leaves no copy.
    void normalEndRemovesTheCopy() {
        QProcess quillo;
        QVERIFY(startAndType(quillo, QStringLiteral("новое ")));
        endWith(quillo, SIGTERM);
        QCOMPARE(quillo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(readFile(note()), QByteArray("новое старый текст"));
        QVERIFY(!HasRecoveryCopies());
        QVERIFY(QDir(RecoveryCopiesFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Released save toggle: the edits are dropped on purpose, and their copy with them; the
    // menu entry follows the copies of an earlier run, not the open note's own.
    void releasedToggleRemovesTheCopy() {
        Form1 form;
        QVERIFY(form.Form_Load());
        QCoreApplication::processEvents();
        QCOMPARE(form.TXT()->toPlainText(), QString("старый текст"));
        QMenu *menu = form.menus().mnuDocc;
        // The last of the menu's entries before the history's, which follow a separator.
        const QList<QAction *> entries = menu->actions();
        QCOMPARE(entries.indexOf(form.menus().mnuRecoverUnsaved),
                 entries.indexOf(form.historyCommands()->mnuDocHistory()) - 2);
        QCOMPARE(form.menus().mnuRecoverUnsaved->text(), QString("Восстановить несохранённое…"));

        TypeOver(form.TXT(), "набрано");
        form.recoveryWriter()->writeNow();
        form.recoveryWriter()->waitForIdle();
        QVERIFY(HasRecoveryCopies());
        emit menu->aboutToShow();
        QVERIFY(!form.menus().mnuRecoverUnsaved->isEnabled());

        form.tool_SaveOrNot()->setChecked(false);
        form.recoveryWriter()->waitForIdle();
        QVERIFY(!HasRecoveryCopies());
        QCOMPARE(readFile(note()), QByteArray("старый текст"));
    }

    // A copy that cannot be written (a full disk) is reported once, in a message and in the
    // status bar, however often it is tried again; a copy written again clears the notice.
    void failedCopyIsReportedOnce() {
        SmallFileSystem disk(QStringLiteral("64k"));
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        QVERIFY(QFile::link(disk.path(), RecoveryCopiesFolder().chopped(1)));
        Form1 form;
        QVERIFY(form.Form_Load());
        QCoreApplication::processEvents();
        auto *notice = form.statusBar()->findChild<QLabel *>(QStringLiteral("RecoveryCopyNotice"));
        QVERIFY(notice);
        QVERIFY(!notice->accessibleName().isEmpty());
        disk.fill();
        for (const char *typed : {"первая ", "вторая ", "третья "}) {
            TypeOver(form.TXT(), typed);
            form.recoveryWriter()->writeNow();
            form.recoveryWriter()->waitForIdle();
            QCoreApplication::processEvents();
        }
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY2(messages->texts().first().startsWith("Не удалось записать резервную копию"),
                 qPrintable(messages->texts().first()));
        QVERIFY(notice->isVisibleTo(&form));
        QVERIFY2(notice->text().startsWith("Резервная копия правок не записана: "),
                 qPrintable(notice->text()));

        disk.removeFiller();
        TypeOver(form.TXT(), "снова");
        form.recoveryWriter()->writeNow();
        form.recoveryWriter()->waitForIdle();
        QTRY_VERIFY(!notice->isVisibleTo(&form));
        QCOMPARE(messages->messages.size(), 1);
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
