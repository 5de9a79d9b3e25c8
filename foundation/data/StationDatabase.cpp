#include "foundation/data/StationDatabase.h"

#include "foundation/data/CountedRows.h"
#include "platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often, in SQLite's steps, a statement of cancellable work looks at its flag.
constexpr int OpcodesBetweenLooks = 1000;

// Every version of the program had these: an unmarked file holding both is a station database of an earlier build.
constexpr char StationTablesQuery[] =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN ('t_userinfo', 't_vresult')";

quint32 bigEndian32(const QByteArray &bytes, int at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 |
           quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3]));
}

QString sqliteText(sqlite3 *db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

StationDatabase::Kind kindOfFailure(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StationDatabase::Kind::Busy;
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return StationDatabase::Kind::Unreadable;
    default:
        return StationDatabase::Kind::NotSqlite;  // not a database, malformed, unreadable pages
    }
}

// The tables and the mark of an SQLite file whose header carries no mark. A database in WAL mode without a -wal
// file holds everything in the file itself and is read as immutable: a read-only connection would otherwise leave
// a -wal and a -shm beside a file that may not be ours. With a -wal present its content counts, and the files
// exist already.
StationDatabase::Finding inspectTables(const QString &file, bool walMode)
{
    const bool immutable = walMode && !QFile::exists(file + QStringLiteral("-wal"));
    const QByteArray uri = StationDatabase::FileUri(file, immutable ? "mode=ro&immutable=1" : "mode=ro");
    sqlite3 *db = nullptr;
    StationDatabase::Finding finding;
    int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt *mark = nullptr;
    sqlite3_stmt *tables = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        rc = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &mark, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_step(mark) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, StationTablesQuery, -1, &tables, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(tables) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    if (rc == SQLITE_OK) {
        finding.marked = sqlite3_column_int(mark, 0) == StationDatabase::ApplicationId;
        const bool stationTables = sqlite3_column_int(tables, 0) == 2;
        finding.kind = finding.marked || stationTables ? StationDatabase::Kind::Ours : StationDatabase::Kind::Foreign;
        if (finding.kind == StationDatabase::Kind::Foreign)
            finding.detail = QStringLiteral("an SQLite file without the station's tables (application_id %1)")
                                 .arg(sqlite3_column_int(mark, 0));
    } else {
        finding.kind = kindOfFailure(rc);
        finding.detail = sqliteText(db);
    }
    sqlite3_finalize(tables);
    sqlite3_finalize(mark);
    sqlite3_close(db);
    return finding;
}

}  // namespace

namespace StationDatabase {

QByteArray FileUri(const QString &file, const char *query)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() + '?' + query;
}

sqlite3 *OpenExisting(const QString &file, bool readOnly, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(FileUri(file, readOnly ? "mode=ro" : "mode=rw").constData(), &db,
                        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        if (Durable(db, error))
            return db;
    } else if (error) {
        *error = sqliteText(db);
    }
    sqlite3_close(db);
    return nullptr;
}

bool Durable(sqlite3 *db, QString *error)
{
    if (sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error)
            *error = sqliteText(db);
        return false;
    }
    // The flag outlives the connection, which is closed within the cancellable work that opened it.
    if (const std::atomic_bool *cancelled = DurableFile::CancelFlag())
        StopWhen(db, cancelled);
    CountedRows::Install(db);
    sqlite3_commit_hook(
        db,
        [](void *) {
            DurableFile::SyncPending();
            return 0;  // the commit goes on
        },
        nullptr);
    return true;
}

void StopWhen(sqlite3 *db, const std::atomic_bool *cancelled)
{
    if (!cancelled) {
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        return;
    }
    // SQLite asks now and then while a statement runs.
    sqlite3_progress_handler(
        db, OpcodesBetweenLooks, [](void *flag) { return static_cast<const std::atomic_bool *>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic_bool *>(cancelled));
}

bool SyncCommits(sqlite3 *db, QString *error)
{
    DurableFile::SyncPending();
    sqlite3_file *wal = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) != SQLITE_OK || !wal || !wal->pMethods)
        return true;  // no -wal open: nothing was committed through it
    const int rc = wal->pMethods->xSync(wal, SQLITE_SYNC_FULL);
    if (rc == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(sqlite3_errstr(rc));
    return false;
}

RelaxedCommits::RelaxedCommits(sqlite3 *db)
    : db_(db)
{
    sqlite3_stmt *stmt = nullptr;
    if (db_ && sqlite3_prepare_v2(db_, "PRAGMA synchronous", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        level_ = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    // Inside a transaction SQLite keeps the level (its commit is the caller's); nothing to give back then.
    if (level_ >= 0 && sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        level_ = -1;
}

RelaxedCommits::~RelaxedCommits()
{
    if (level_ >= 0)
        sqlite3_exec(db_, QByteArray("PRAGMA synchronous=" + QByteArray::number(level_)).constData(), nullptr, nullptr,
                     nullptr);
}

Finding Inspect(const QString &file)
{
    Finding finding;
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        finding.kind = errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Unreadable;
        finding.detail = QString::fromLocal8Bit(strerror(errno));
        return finding;
    }
    if (S_ISDIR(st.st_mode)) {
        finding.kind = Kind::Directory;
        finding.detail = QStringLiteral("a directory");
        return finding;
    }
    if (!S_ISREG(st.st_mode)) {
        // A device or a pipe is never read: it may block or never end.
        finding.kind = Kind::NotSqlite;
        finding.detail = QStringLiteral("not a regular file");
        return finding;
    }
    if (st.st_size == 0) {
        finding.kind = Kind::Empty;
        finding.detail = QStringLiteral("0 bytes");
        return finding;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        finding.kind = Kind::Unreadable;
        finding.detail = f.errorString();
        return finding;
    }
    const QByteArray header = f.read(100);
    f.close();
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        finding.kind = Kind::NotSqlite;
        finding.detail = QStringLiteral("no SQLite header");
        return finding;
    }
    const quint32 mark = bigEndian32(header, 68);
    if (mark == quint32(ApplicationId)) {
        finding.kind = Kind::Ours;
        finding.marked = true;
        return finding;
    }
    if (mark != 0) {
        finding.kind = Kind::Foreign;
        finding.detail = QStringLiteral("application_id %1").arg(mark);
        return finding;
    }
    // Unmarked, or marked in a -wal not yet folded into the file: the tables decide.
    return inspectTables(file, header[18] == 2);
}

bool Mark(sqlite3 *db, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    int current = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        current = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (current == ApplicationId)
        return true;
    const QByteArray sql = "PRAGMA application_id = " + QByteArray::number(ApplicationId);
    if (current == 0 && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    if (error)
        *error = current < 0 || current == 0 ? sqliteText(db) : QStringLiteral("application_id %1").arg(current);
    return false;
}

bool Writable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    const int need = S_ISDIR(st.st_mode) ? W_OK | X_OK : W_OK;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(name.constData(), need) == 0;
}

QString ReadOnlyPart(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString path = file + QLatin1String(suffix);
        if ((*suffix == '\0' || QFileInfo::exists(path)) && !Writable(path))
            return path;
    }
    return {};
}

}  // namespace StationDatabase
