#include "platform/instancelock.h"

#include "platform/nativepath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// One folder has one name here however it is reached: through links, with "." or "..", with
// or without its trailing "/". A folder that cannot be resolved (it does not exist) keeps its
// spelling, cleaned of those forms.
QByteArray canonicalFolder(const QString &programFolder) {
    const QByteArray spelled = NativePath(programFolder);
    char resolved[PATH_MAX];
    if (::realpath(spelled.constData(), resolved))
        return QByteArray(resolved);
    return NativePath(QDir::cleanPath(QDir::current().absoluteFilePath(programFolder)));
}

} // namespace

QString InstanceLock::lockPathFor(const QString &programFolder) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray id =
        QCryptographicHash::hash(canonicalFolder(programFolder), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return folder + QStringLiteral("/quillo-") + QString::fromLatin1(id) + QStringLiteral(".lock");
}

QString InstanceLock::folderLockPathFor(const QString &programFolder) {
    return PathFromNative(canonicalFolder(programFolder)) + QStringLiteral("/.quillo.lock");
}

InstanceLock::InstanceLock(const QString &programFolder)
    : m_lock(std::make_unique<QLockFile>(lockPathFor(programFolder))),
      m_folderLockPath(folderLockPathFor(programFolder)),
      m_folderLock(std::make_unique<QLockFile>(m_folderLockPath)) {
    // Never treat a live instance's lock as stale by age; a dead owner is detected by its pid.
    m_lock->setStaleLockTime(0);
    m_folderLock->setStaleLockTime(0);
}

bool InstanceLock::acquire() {
    if (!m_lock->isLocked() && !m_lock->tryLock(0))
        return false;
    if (m_folderLock->isLocked())
        return true;
    // A lock file there before this run took it is a dead instance's.
    struct stat info {};
    const bool leftBehind = ::lstat(NativePath(m_folderLockPath).constData(), &info) == 0;
    if (m_folderLock->tryLock(0)) {
        m_leftBehind = leftBehind;
        return true;
    }
    if (m_folderLock->error() == QLockFile::LockFailedError) {
        m_lock->unlock();
        return false;
    }
    // A program folder that takes no lock file (read-only, or not there): the runtime
    // folder's lock is all there is.
    return true;
}
