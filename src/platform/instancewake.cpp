/*
 * The running instance binds a listening stream socket under an abstract name made from the user
 * id and the instance lock's path, and a second start connects to that name to ask for the window.
 * listen() hands the descriptor to a QSocketNotifier, and each activation drains the waiting
 * connections through acceptRequests(). wakeRequested() is emitted once for such a batch when any
 * peer is of this user. No bytes are sent either way: for wakeRunning() a connect that succeeds is
 * the request. The object owns the listening descriptor and closes it when destroyed.
 */
#include "platform/instancewake.h"

#include "platform/instancelock.h"

#include <QCryptographicHash>
#include <QSocketNotifier>

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// "quillo-wake-UID-HASH" in the abstract namespace (the address starts with a NUL byte).
QByteArray socketName(const QString &programFolder) {
    // Hashing the lock path reuses its canonical folder, so two spellings of one folder reach one
    // socket.
    const QByteArray lock = InstanceLock::lockPathFor(programFolder).toUtf8();
    return "quillo-wake-" + QByteArray::number(::getuid()) + '-' +
           QCryptographicHash::hash(lock, QCryptographicHash::Sha1).toHex().left(16);
}

socklen_t fillAddress(const QByteArray &name, sockaddr_un *address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // sun_path[0] stays NUL: an abstract name.
    std::memcpy(address->sun_path + 1, name.constData(), size_t(name.size()));
    // The length counts only the leading NUL and the name's bytes: in the abstract namespace any
    // further zeros would be part of the name.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

} // namespace

InstanceWake::InstanceWake(const QString &programFolder, QObject *parent)
    : QObject(parent), m_name(socketName(programFolder)) {}

InstanceWake::~InstanceWake() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InstanceWake::listen() {
    if (m_fd >= 0)
        return true;
    // Non-blocking, so the accept loop stops with a failed accept once the queue is empty instead
    // of stalling the event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_un address;
    const socklen_t length = fillAddress(m_name, &address);
    // bind fails when another process already holds this abstract name, which is how listen()
    // reports a running instance.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptRequests(); });
    return true;
}

void InstanceWake::acceptRequests() {
    bool requested = false;
    // Several quick second starts are drained together and give a single signal.
    for (;;) {
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        // Only the user's own processes may bring the window forward.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
            peer.uid == ::getuid())
            requested = true;
        ::close(client);
    }
    if (requested)
        emit wakeRequested();
}

bool InstanceWake::wakeRunning(const QString &programFolder) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address;
    const socklen_t length = fillAddress(socketName(programFolder), &address);
    // A refused connect means no socket listens under this name.
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0;
    ::close(fd);
    return connected;
}
