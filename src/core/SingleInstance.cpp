#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SingleInstance::standardLockPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/talvinko/talvinko.lock");
}

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath))
{
    // The app holds the lock for hours: only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    QDir().mkpath(QFileInfo(m_lock->fileName()).absolutePath());
    if (m_lock->tryLock(0))
        return true;
    QString hostname;
    QString appname;
    if (!m_lock->getLockInfo(&m_ownerPid, &hostname, &appname))
        m_ownerPid = 0;
    return false;
}
