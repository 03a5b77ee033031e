#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Refuses a second running instance on the same program folder. There are two locks: one in
// the user's runtime folder, named from the program folder's canonical path (the same folder
// reached through a symbolic link is the same folder), and one in the program folder itself,
// which holds for an instance started with another runtime folder (another session, another
// user) too. A lock left by a crashed instance is stale and does not block.
class InstanceLock {
public:
    explicit InstanceLock(const QString &programFolder);
    // True when this process now holds the lock; false when another instance runs.
    bool acquire();
    // True when the program folder's lock was left behind by an instance that did not end
    // normally (a crash, a kill, a power cut): what it was writing may lie about half-done.
    bool previousRunEndedAbruptly() const { return m_leftBehind; }
    static QString lockPathFor(const QString &programFolder);
    static QString folderLockPathFor(const QString &programFolder);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_folderLockPath;
    std::unique_ptr<QLockFile> m_folderLock;
    bool m_leftBehind = false;
};
