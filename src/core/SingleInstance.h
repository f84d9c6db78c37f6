#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Makes sure only one Talvinko runs per user session: two would listen to the
// hotkey twice and type every text twice. The lock is a file in the runtime
// folder, held for the life of the process and released by the system when
// the process dies, however it dies.
class SingleInstance {
public:
    // $XDG_RUNTIME_DIR/talvinko/talvinko.lock (the temp folder without one).
    static QString standardLockPath();

    explicit SingleInstance(const QString& lockPath);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock.
    bool acquire();
    // The process that holds the lock when acquire() failed (0 if unknown).
    qint64 ownerPid() const { return m_ownerPid; }

private:
    std::unique_ptr<QLockFile> m_lock;
    qint64 m_ownerPid = 0;
};
