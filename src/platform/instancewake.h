#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// A second start on the same program folder asks the running instance to show its window.
// The running instance answers on a local socket (Linux's abstract namespace: no file to
// leave behind after a crash), named from the same place as the instance lock and the user,
// and takes requests only from processes of its own user.
class InstanceWake : public QObject {
    Q_OBJECT
public:
    explicit InstanceWake(const QString &programFolder, QObject *parent = nullptr);
    ~InstanceWake() override;

    // Starts answering; false when the socket cannot be made or its name is taken.
    bool listen();

    // Asks the instance running on `programFolder` to show its window; false when none took
    // the request.
    static bool wakeRunning(const QString &programFolder);

signals:
    void wakeRequested();

private:
    void acceptRequests();

    QByteArray m_name;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
