#pragma once
// What is in the station database's place, before the program writes to it. A station database carries the
// program's mark (PRAGMA application_id); one of an earlier build, unmarked, is known by the program's tables and
// gets the mark from the upgrade. Anything else (a result export, another program's database, an empty file, a
// folder) is not ours, and the program leaves it exactly as it is: not opened for writing, not chmod-ed, no
// -wal or -shm left beside it.
#include <QByteArray>
#include <QString>
#include <atomic>

struct sqlite3;

namespace StationDatabase {

// The mark of every station database: "QLFD".
inline constexpr int ApplicationId = 0x514C4644;

enum class Kind {
    Ours,        // a station database (marked, or unmarked with the program's tables)
    Missing,
    Directory,
    Empty,       // zero bytes: a failed copy more often than a wish for a new station
    NotSqlite,   // not an SQLite file, or one too damaged to be read
    Foreign,     // an SQLite file of another kind (a .tav export, another program's database)
    Busy,        // another program holds it so that not even its tables can be read
    Unreadable,  // the operator's account may not read it
};

struct Finding {
    Kind kind = Kind::Missing;
    bool marked = false;  // Ours: carries the mark already
    QString detail;       // the system's or SQLite's own text, for the log
};

// Looks at the file without writing anything: its header, and only for an unmarked SQLite file its tables,
// through a read-only connection.
Finding Inspect(const QString &file);

// The SQLite URI of a file with the given query ("mode=rw"): a file opened with mode=rw or mode=ro must exist,
// where a plain name would make an empty database of a missing one.
QByteArray FileUri(const QString &file, const char *query);
// Opens an existing database file through SQLite, read-only or for reading and writing, with SQLite's usual wait
// for other connections and durable commits (Durable); null with SQLite's text when it cannot.
sqlite3 *OpenExisting(const QString &file, bool readOnly, QString *error);

// Makes every commit on the connection durable against a power cut before it returns: in WAL mode SQLite syncs
// the -wal at each commit only with synchronous=FULL (with NORMAL only at a checkpoint, so a cut takes the commits
// since). Each commit also first syncs what DurableFile holds for the next save (the system log's records). Every
// connection to a station database goes through here; false with SQLite's text. Two more things every connection
// gets here: opened for work the operator may cancel (inside a DurableFile::CancelScope, as on a window's worker),
// its statements end once the work is cancelled, also one that would run for minutes (SQLITE_INTERRUPT); and it
// knows CountedRows' clause.
bool Durable(sqlite3 *db, QString *error = nullptr);
// The connection's statements end (SQLITE_INTERRUPT) once `cancelled` holds, also one that starts after it; a null
// flag lets them run again. The flag must outlive the watch.
void StopWhen(sqlite3 *db, const std::atomic_bool *cancelled);

// Syncs the connection's -wal, and so every commit it holds, to the disk (as a durable commit would); false with
// SQLite's text.
bool SyncCommits(sqlite3 *db, QString *error = nullptr);

// While it lives, the commits of the connection do not wait for the disk: for writes that nothing told to the
// operator depends on and that the connection's next durable commit takes to the disk with it (the readings of a
// running channel), or that SyncCommits takes there before the operator is told (an import written row by row).
// The connection's level comes back afterwards.
class RelaxedCommits
{
public:
    explicit RelaxedCommits(sqlite3 *db);
    ~RelaxedCommits();
    RelaxedCommits(const RelaxedCommits &) = delete;
    RelaxedCommits &operator=(const RelaxedCommits &) = delete;

private:
    sqlite3 *db_;
    int level_ = -1;  // the level to give back, -1 for none
};

// Sets the mark on a station database opened on `db` when it lacks it; false with SQLite's text.
bool Mark(sqlite3 *db, QString *error);

// Whether this process may write the file (or create files in the folder). The mode decides as well as access():
// a file or folder without any write bit counts as read-only also for root, which the kernel lets write anything,
// so that what an administrator made read-only stays so.
bool Writable(const QString &path);
// The first of the database file and its -wal and -shm (where they exist) that may not be written; empty when the
// program may write them all.
QString ReadOnlyPart(const QString &file);

}  // namespace StationDatabase
