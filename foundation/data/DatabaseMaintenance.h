#pragma once
// The three maintenance operations on the program's database that the main window offers: compact and repair,
// backup and restore. Each works on the whole database, so it is refused while an instrument channel is testing
// and runs after the program's own connections are closed (worker connections end first). The database file
// itself is never replaced: the compaction and the restore change it in place through SQLite, so another program
// that has it open goes on working on it. A restore logs in anew; a cancelled login ends the program.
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

    Hooks hooks_;
};
