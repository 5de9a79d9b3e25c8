#pragma once
// What went wrong with the station's storage, told to the operator in one Chinese message per cause that says
// what to do. The causes come from SQLite's result codes (or its texts, where only those are left), from what is
// in the database's place and from the modes of the folder and the files; SQLite's own text goes to the log, and to
// the screen only the name of an I/O error ("disk I/O error"), which is all that tells it from a full disk.
#include "foundation/data/StationDatabase.h"

#include <QString>
#include <functional>
#include <optional>

class QSqlError;

namespace StorageFault {

enum class Cause {
    None,
    DiskFull,             // no room left on the disk of the program folder
    FolderNotWritable,    // the program folder may not be written
    DatabaseNotWritable,  // the database (or its -wal/-shm) may not be written, or not even read
    Locked,               // another program holds the database
    NotStationDatabase,   // an SQLite file of another kind
    Damaged,              // not an SQLite file, or a damaged one
    IoError,              // the disk or its file system failed a read or a write (not for lack of room)
    EmptyFile,
    Directory,
    Missing,
    Unknown,
};

// The cause of an SQLite result code (primary or extended) met on the station's database `file`. Read-only and
// I/O failures are told apart by the modes of the folder and the file and by the room left on the disk.
Cause FromSqlite(int code, const QString &file);
// The same from an error text of SQLite or of Qt's driver, which carries SQLite's text.
Cause FromText(const QString &text, const QString &file);
Cause FromSqlError(const QSqlError &error, const QString &file);
Cause FromFinding(StationDatabase::Kind kind);

// The message for the operator, naming the file, its folder or its disk; for a missing, foreign or damaged file
// it names the newest backup to restore. An I/O error is named as SQLite names it ("disk I/O error"), so that it is
// never taken for a full disk.
QString Message(Cause cause, const QString &file);
// The program folder is in use by another running program (process `pid` on `host`; empty: this machine).
QString FolderInUseMessage(const QString &folder, qint64 pid, const QString &host);
// The text shown for a failed statement: the cause's message where storage is at fault, else a short Chinese
// pointer to the log, which holds SQLite's text.
QString OperatorText(const QSqlError &error, const QString &file);

// The newest backup in the backup folder that is a station database; empty when there is none.
QString NewestBackup();
// What the file system that holds `path` reports of its room, in bytes; -1 where it reports nothing.
struct DiskRoom {
    qint64 total = -1;
    qint64 available = -1;
};
// The room left on the disk that holds `path`; nothing when the file system reports no capacity at all (a total
// of 0, as a FUSE file system without statfs gives): such a disk is not full, and a write finds out.
std::optional<qint64> FreeBytes(const QString &path);
// Replaces the probe of the file system (QStorageInfo) for a test; an empty function restores it.
void SetRoomProbe(std::function<DiskRoom(const QString &path)> probe);
// Whether the disk that holds `path` has too little room left for SQLite to grow its files (never where the file
// system reports no capacity).
bool LowOnSpace(const QString &path);
// The disk that holds `path`, as the operator finds it: its mount point and device.
QString DiskOf(const QString &path);

}  // namespace StorageFault
