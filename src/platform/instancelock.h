#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Refuses a second running instance on the same program folder: a lock file in the user's
// runtime folder, named from the program folder's canonical path (the same folder reached
// through a symbolic link is the same folder). A lock left by a crashed instance is
// stale and does not block.
class InstanceLock {
public:
    explicit InstanceLock(const QString &programFolder);
    // True when this process now holds the lock; false when another instance runs.
    bool acquire();
    static QString lockPathFor(const QString &programFolder);

private:
    std::unique_ptr<QLockFile> m_lock;
};
