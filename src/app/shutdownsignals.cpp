#include "app/shutdownsignals.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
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

} // namespace

void CloseOnTerminationSignals(QWidget *window) {
    QPointer<QWidget> target(window);
    auto closeWindow = [target] {
        g_unattended = true;
        if (target)
            target->close();
        QCoreApplication::quit();
    };

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, window);
        QObject::connect(notifier, &QSocketNotifier::activated, window, [closeWindow] {
            char byte;
            [[maybe_unused]] const auto got = ::read(g_signalPipe[1], &byte, 1);
            closeWindow();
        });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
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
