#include "app/shutdownsignals.h"

#include "store/ui/storetreeview.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_unattended = false;

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: wake the event loop.
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

// How often, and how far apart, the shut-down looks again whether a drag has ended.
constexpr int kDragEndChecks = 100;
constexpr int kDragEndCheckMs = 20;

// A drag of the tree runs an event loop of its own, and the drop menu or a message box inside
// it one more. Closing the window and quitting while they run pulls the window from under
// the drag's loop, which then crashes. So the menu and the message are ended unanswered and
// the drag is cancelled; true while a drag still has to return from its loop.
bool endDragsOf(QWidget *window) {
    bool running = false;
    for (StoreTreeView *tree : window->findChildren<StoreTreeView *>()) {
        if (!tree->isDragging())
            continue;
        running = true;
        for (int nested = 0; nested < 8 && QApplication::activePopupWidget(); ++nested)
            QApplication::activePopupWidget()->close();
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
        tree->cancelDrag();
    }
    return running;
}

// Closes the window once no drag runs any more (or after waiting long enough for one that
// does not end), then quits.
void closeAfterDrags(QPointer<QWidget> target, int checksLeft) {
    if (target && checksLeft > 0 && endDragsOf(target)) {
        QTimer::singleShot(kDragEndCheckMs, QCoreApplication::instance(),
                           [target, checksLeft] { closeAfterDrags(target, checksLeft - 1); });
        return;
    }
    if (target)
        target->close();
    QCoreApplication::quit();
}

} // namespace

void CatchTerminationSignals() {
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void CloseOnTerminationSignals(QWidget *window) {
    QPointer<QWidget> target(window);
    auto closeWindow = [target] {
        g_unattended = true;
        closeAfterDrags(target, kDragEndChecks);
    };

    CatchTerminationSignals();
    if (g_signalPipe[1] >= 0) {
        // A signal that came during the start-up waits in the pipe and is answered now.
        auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, window);
        QObject::connect(notifier, &QSocketNotifier::activated, window, [closeWindow] {
            char byte;
            [[maybe_unused]] const auto got = ::read(g_signalPipe[1], &byte, 1);
            closeWindow();
        });
    }

    // The desktop session is ending: save now, before the session manager ends the process.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, window,
                         [target](QSessionManager &) {
                             g_unattended = true;
                             if (target)
                                 target->close();
                         });
    }
}

bool ShutdownIsUnattended() {
    return g_unattended;
}
