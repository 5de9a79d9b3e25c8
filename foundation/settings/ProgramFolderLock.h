#pragma once
// One running program per program folder. The single-instance lock lives in the session's runtime folder, which a
// second session (another login, a remote session) does not share; this lock lives in the program folder itself
// and is held for the whole run, so two programs never work on one folder. A lock whose holder is gone (ended,
// killed, or its process number now used by another program) is stale and taken over without a question.
#include <QLockFile>
#include <QString>

class ProgramFolderLock
{
public:
    enum class Outcome {
        Locked,  // held by this process until the object goes
        InUse,   // held by a running program (holderPid(), holderHost())
        Failed,  // the lock file cannot be made: a folder that may not be written, a full disk
    };

    explicit ProgramFolderLock(const QString &folder);
    Outcome TryLock();

    qint64 holderPid() const { return holderPid_; }
    QString holderHost() const { return holderHost_; }

    static QString FileName() { return QStringLiteral(".Quillfield.lock"); }

private:
    QLockFile lock_;
    qint64 holderPid_ = 0;
    QString holderHost_;
};
