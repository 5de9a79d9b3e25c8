#pragma once
// Maintenance of database files: compaction, copies, and the version check against the Version table.
#include <QString>

class AccessOperator
{
public:
    // Compacts `fileName` through tmpdatabase.mdb of the program folder: VACUUM INTO the temporary file, then an
    // atomic rename over the original. A missing file, an unknown engine or a failed rename throws AppError; a
    // failing compaction is logged ("TransAccessError"), shown, and gives false with the original untouched.
    // The passwords of the original engine have no counterpart and are ignored.
    static bool CompactDatabase(const QString &fileName, const QString &password, const QString &engine,
                                const QString &newPassword);
    // The start-up compaction: SQLite does not bloat the way the original engine did, so the file is rewritten
    // (CompactDatabase) only when that reclaims space, free pages being at least a tenth of the file, or when the
    // previous run ended without closing it and it fails PRAGMA quick_check (the rewrite is the repair; the check
    // reads every page, which a start after a clean end is spared). Otherwise nothing is touched and the result is
    // true.
    static bool CompactIfReclaimable(const QString &fileName, const QString &password, const QString &engine,
                                     const QString &newPassword);
    // Whether CompactIfReclaimable rewrites the file: true also when it cannot be read as a database, so that the
    // compaction reports it.
    static bool CompactionReclaims(const QString &fileName);
    // Copies a database file whole (a live one with its write-ahead log) through a temporary file beside the
    // target that then replaces it in one step. Throws AppError: "要处理的数据库不存在！" for a missing source,
    // "目标数据库已经存在！" with failIfExists and an existing target, "无法复制文件!" when the copy fails.
    static bool CopyDatabase(const QString &source, const QString &target, bool failIfExists);
    // Whether the open database lists the installed version as a fit version.
    static bool CheckDatabaseVersion();
    // Whether a backup file may be restored: the open database must list the backup's product and version as a
    // fit. A backup without a readable Version table counts as this product's "6.00.000"; a file that is no
    // database at all is never compatible. The password of the original engine has no counterpart.
    static bool IsBackupCompatible(const QString &backupFile, const QString &password);
    // The fit versions of the open database joined by ",", "6.00.000" without rows; throws AppError when the
    // Version table cannot be read.
    static QString GetFitVersions();
    // Replaces the Version rows of the open database by one row per item of the comma list (this product, the
    // installed version, the item), in one transaction; false (logged) when it fails and nothing changed.
    static bool WriteVersionRows(const QString &commaList);
    static QString OldestVersion() { return QStringLiteral("6.00.000"); }
    static QString TempDatabaseName() { return QStringLiteral("tmpdatabase.mdb"); }
};
