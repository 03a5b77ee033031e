#include "app/form1.h"
#include "app/shutdownsignals.h"
#include "platform/fileoperation.h"
#include "settings/inifile.h"
#include "store/paths.h"
#include "store/ui/storetreeview.h"

#include "dragevents.h"
#include "runquillo.h"
#include "storenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"

#include <QApplication>
#include <QDrag>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

// What was still running when the window got its close event.
class CloseWatch : public QObject {
public:
    CloseWatch(QWidget *window, const bool *dragLoopRunning)
        : QObject(window), m_dragLoopRunning(dragLoopRunning) {
        window->installEventFilter(this);
    }
    bool closed = false;
    bool underDragLoop = false;
    bool underMenu = false;
    bool underMessage = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Close && !closed) {
            closed = true;
            underDragLoop = *m_dragLoopRunning;
            underMenu = QApplication::activePopupWidget() != nullptr;
            underMessage = QApplication::activeModalWidget() != nullptr;
        }
        return false;
    }

private:
    const bool *m_dragLoopRunning;
};

} // namespace

// The real program, closed by a signal, runs its whole shut-down sequence.
class TestSignals : public QObject {
    Q_OBJECT

private slots:
    void terminationSignalsRunTheShutDown_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationSignalsRunTheShutDown() {
        QFETCH(int, signalNumber);
        const TemporaryHome home;
        QProcess quillo;
        QVERIFY(StartQuilloAndWait(quillo));

        ::kill(static_cast<pid_t>(quillo.processId()), signalNumber);
        QVERIFY(quillo.waitForFinished(30000));
        QCOMPARE(quillo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "Count", ""), QString("0"));
        QCOMPARE(ReadIniValue(PrefIniPath(), "Form", "MinOrNorm", ""), QString("0"));
        QVERIFY(!ReadIniValue(PrefIniPath(), "FormPos", "X", "").isEmpty());
    }

    // A signal while the drop menu or a drop's message is open inside a drag of the tree: the
    // menu or the message ends unanswered, the drag's loop returns, and only then the window
    // closes (saving the note) and the program quits. Closing under the drag's loop crashes it.
    void signalDuringADrop_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("menuAnswers"); // false: the real drop menu stays open
        QTest::newRow("drop menu open") << "A/x.txt"
                                        << "B" << false;
        QTest::newRow("circular-relations message open") << "A"
                                                         << "A/sub" << true;
    }
    void signalDuringADrop() {
        QFETCH(QString, dragged);
        QFETCH(QString, over);
        QFETCH(bool, menuAnswers);
        const TemporaryHome home;
        for (const char *file : {"A/x.txt", "A/sub/y.txt", "B/z.txt"})
            writeFile(UserFilesFolder() + file, "item");
        const QString note = UserFilesFolder() + QStringLiteral("note.txt");
        writeFile(note, "as read");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", note);

        Form1 form;
        QVERIFY(form.Form_Load());
        form.resize(900, 700);
        form.show();
        CloseOnTerminationSignals(&form);
        TypeOver(form.TXT(), QStringLiteral("typed before the signal"));
        QTreeWidget *tree = form.TreeView1();
        auto *view = qobject_cast<StoreTreeView *>(tree);
        QVERIFY(view);
        if (menuAnswers)
            view->setDropMenu([](const QPoint &) { return int(FO_MOVE); });
        QTreeWidgetItem *draggedNode = NodeOfStoreItem(tree, dragged);
        QTreeWidgetItem *overNode = NodeOfStoreItem(tree, over);
        QVERIFY(draggedNode && overNode);
        tree->scrollToItem(overNode);
        const QPoint at = tree->visualItemRect(overNode).center();

        // The drag's loop as the window system runs it: the drop arrives inside it.
        bool dragLoopRunning = false;
        QEventLoop *dragLoop = nullptr;
        view->setDragLoop(
            [&](QDrag *drag) {
                QEventLoop loop;
                dragLoop = &loop;
                dragLoopRunning = true;
                QTimer::singleShot(0, &loop, [&] {
                    SendDragOver(tree->viewport(), drag->mimeData(), at);
                    SendDrop(tree->viewport(), drag->mimeData(), at);
                    loop.quit();
                });
                loop.exec();
                dragLoopRunning = false;
                dragLoop = nullptr;
            },
            [&] {
                if (dragLoop)
                    dragLoop->quit();
            });
        const CloseWatch *watch = new CloseWatch(&form, &dragLoopRunning);

        // The signal comes once the menu or the message is open.
        QTimer signal;
        connect(&signal, &QTimer::timeout, [&] {
            if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget())
                return;
            signal.stop();
            ::raise(SIGTERM);
        });
        signal.start(0);
        QTimer::singleShot(0, view, [&] { view->dragNode(draggedNode); });
        QTimer::singleShot(60000, qApp, &QCoreApplication::quit); // never waits forever
        QCoreApplication::exec(); // the program's own loop, which the signal ends

        QVERIFY(watch->closed);
        QVERIFY(!watch->underMenu);
        QVERIFY(!watch->underMessage);
        QVERIFY(!watch->underDragLoop);
        QVERIFY(!form.isVisible());
        QCOMPARE(readFile(note), QByteArray("typed before the signal"));
        QCOMPARE(ReadIniValue(PrefIniPath(), "Form", "MinOrNorm", ""), QString("0"));
        // Nothing was moved: the menu was not answered, the circular move was refused.
        QVERIFY(QFileInfo::exists(UserFilesFolder() + dragged));
        QVERIFY(!QFileInfo::exists(UserFilesFolder() + over + "/" + LastPathPart(dragged)));
    }
};

QTEST_MAIN(TestSignals)
#include "tst_signals.moc"
