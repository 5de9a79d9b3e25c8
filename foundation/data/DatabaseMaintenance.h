#pragma once
// The three maintenance operations on the program's database that the main window offers: compact and repair,
// backup and restore. Each works on the whole database, so it is refused while an instrument channel is testing
// and runs after the program's own connections are closed (worker connections end first). The database file
// itself is never replaced: the compaction and the restore change it in place through SQLite, so another program
// that has it open goes on working on it. A restore logs in anew; a cancelled login ends the program. The
// compaction and the backup's copy run on a worker while the windows go on, behind their progress and "取消"; a
// cancelled one leaves the database as it was and no backup file.
#include "foundation/data/BackgroundTask.h"

#include <functional>

#include <QString>

class DatabaseMaintenance
{
public:
    struct Hooks {
        std::function<bool()> isAnyChannelBusy;  // the main window's channels
        std::function<bool()> login;             // true: a user logged in
        std::function<void()> terminate;         // tells the application to end
        // Waits until `done` holds (uploads and downloads closing their connections), behind the wait form;
        // false when it gave up. Empty: the default wait, which keeps the event loop running.
        std::function<bool(const std::function<bool()> &done)> waitUntil;
        // Runs a long step on a worker, showing its caption, progress and "取消", and returns once it has ended with
        // its outcome (and a failure's text). Empty: on a worker without a box (BackgroundTask::RunAndWait).
        std::function<BackgroundTask::Outcome(const QString &caption, BackgroundTask::Work work, QString *error)>
            runBeside;
    };

    explicit DatabaseMaintenance(Hooks hooks);

    void Compress();  // actDatabaseCompress
    void BackUp();    // actDatabaseBackUp
    void Restore();   // actDatabaseRestore

    static QString BackupFolder();
    static QString BackupFilter() { return QStringLiteral("数据库备份文件(*.bak)|*.bak"); }
    // How long the default wait lets running transfers finish before it gives up (milliseconds).
    static constexpr int WorkerWaitMs = 120000;

private:
    bool busy(const QString &refusal) const;
    // Waits for the workers and closes every connection; false (with a message) when transfers keep running.
    bool closeConnections();
    // Opens adoConn again; false after the message and the log record.
    bool reopen();
    BackgroundTask::Outcome beside(const QString &caption, BackgroundTask::Work work, QString *error);

    Hooks hooks_;
};
