#include "platform/instancelock.h"

#include "platform/nativepath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <climits>
#include <cstdlib>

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

InstanceLock::InstanceLock(const QString &programFolder)
    : m_lock(std::make_unique<QLockFile>(lockPathFor(programFolder))) {
    // Never treat a live instance's lock as stale by age; a dead owner is detected by its pid.
    m_lock->setStaleLockTime(0);
}

bool InstanceLock::acquire() {
    return m_lock->isLocked() || m_lock->tryLock(0);
}
