#include "foundation/settings/ProgramFolderLock.h"

#include <QDir>

ProgramFolderLock::ProgramFolderLock(const QString &folder)
    : lock_(QDir(folder).filePath(FileName()))
{
    // Stale only when its holder is gone, never by age: a program may run for months.
    lock_.setStaleLockTime(0);
}

ProgramFolderLock::Outcome ProgramFolderLock::TryLock()
{
    if (lock_.tryLock(0))
        return Outcome::Locked;
    if (lock_.error() != QLockFile::LockFailedError)
        return Outcome::Failed;
    QString application;
    lock_.getLockInfo(&holderPid_, &holderHost_, &application);
    return Outcome::InUse;
}
