#pragma once
// Maintenance of database files: compaction, copies, and the version check against the Version table.
#include <QString>

struct sqlite3;

class AccessOperator
{
public:
    // Compacts and repairs `fileName` in place: SQLite's VACUUM on a connection of its own, one transaction through
    // the write-ahead log, so the file is never replaced and other connections keep working on it (they wait for
    // the compaction or it waits for them, and then they see the compacted file). A missing file or an unknown
    // engine throws AppError; a file that is not a station database is left alone. A failure (another program
    // writes, no room on the disk, a damaged file) is logged ("TransAccessError", with SQLite's text), shown with
    // its cause, and gives false with the data as they were. The passwords of the original engine have no
    // counterpart and are ignored.
    static bool CompactDatabase(const QString &fileName, const QString &password, const QString &engine,
                                const QString &newPassword);
    // The start-up compaction on the program's own connection `db` to `fileName`: SQLite does not bloat the way the
    // original engine did, so it runs only when that reclaims space, free pages being at least a tenth of the file,
    // or when the previous run ended without closing the file (`endedUnclosed`: its -wal had content before the
    // program opened it) and it fails PRAGMA quick_check (the rewrite is the repair; the check reads every page,
    // which a start after a clean end is spared). When it cannot run now (another program writes, no room for it
    // on the disk) the start goes on without it: nothing is shown, the reason is logged ("TransAccessError"), and
    // the result is false. The connection's busy handling is left to the caller.
    static bool CompactIfReclaimable(sqlite3 *db, const QString &fileName, bool endedUnclosed);
    // Whether CompactIfReclaimable rewrites the file: true also when the pages cannot be counted, so that the
    // compaction reports it.
    static bool CompactionReclaims(sqlite3 *db, bool endedUnclosed);
    // Copies a database file whole (a live one with its write-ahead log, through SQLite's VACUUM INTO; a file SQLite
    // cannot read byte for byte) through a temporary file beside the target that then replaces it in one step.
    // Throws AppError: "要处理的数据库不存在！" for a missing source, "目标数据库已经存在！" with failIfExists and an
    // existing target, "无法复制文件!" when the copy fails; the program's own database (or its -wal, -shm) is never
    // a target.
    static bool CopyDatabase(const QString &source, const QString &target, bool failIfExists);
    // Whether the open database lists the installed version as a fit version.
    static bool CheckDatabaseVersion();
    // Whether a backup file may be restored: it must be a station database, and the open database must list the
    // backup's product and version as a fit. A backup without a readable Version table counts as this product's
    // "6.00.000"; a file that is no station database (a .tav export, another program's file) is never compatible.
    // The password of the original engine has no counterpart.
    static bool IsBackupCompatible(const QString &backupFile, const QString &password);
    // The fit versions of the open database joined by ",", "6.00.000" without rows; throws AppError when the
    // Version table cannot be read.
    static QString GetFitVersions();
    // Replaces the Version rows of the open database by one row per item of the comma list (this product, the
    // installed version, the item), in one transaction; false (logged) when it fails and nothing changed.
    static bool WriteVersionRows(const QString &commaList);
    static QString OldestVersion() { return QStringLiteral("6.00.000"); }
};
