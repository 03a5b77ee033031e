#include "platform/instancelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

QString InstanceLock::lockPathFor(const QString &programFolder) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray id =
        QCryptographicHash::hash(programFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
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
