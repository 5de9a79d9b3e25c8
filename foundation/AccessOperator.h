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
    static bool CopyDatabase(const QString &source, const QString &target, bool failIfExists);
    // Whether the open database lists the installed version as a fit version.
    static bool CheckDatabaseVersion();
    static QString TempDatabaseName() { return QStringLiteral("tmpdatabase.mdb"); }
};
