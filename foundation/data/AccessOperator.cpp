#include "foundation/data/AccessOperator.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PrivateFile.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/StationDatabase.h"
#include "foundation/data/StorageFault.h"
#include "platform/DurableFile.h"
#include "platform/WorkProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Room the compaction leaves on the disk beyond what it writes: the -wal and -shm must still grow afterwards.
constexpr qint64 CompactionSpareBytes = 8 << 20;
// The start waits this long for another program's write before it goes on without the compaction.
constexpr int StartCompactionWaitMs = 1000;
constexpr int CompactionWaitMs = 10000;

QString compactionFailure(const QString &engine, const QString &fileName)
{
    return QStringLiteral("无法修复和压缩MS Access ") + engine + QStringLiteral(" 数据库:\r") + fileName;
}

// One value of a pragma that answers with a row; false when it gives none.
bool pragmaValue(sqlite3 *db, const char *sql, qint64 *value, QByteArray *text = nullptr)
{
    sqlite3_stmt *stmt = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW;
    if (ok && value)
        *value = sqlite3_column_int64(stmt, 0);
    if (ok && text)
        *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return ok;
}

// Folds the -wal back into the file and empties it, SQLite's own way, which is safe beside other connections.
// Where another connection's read keeps it from the end (its result row says "busy"; the return code does not),
// the file shrinks at a later checkpoint: nothing here depends on it.
void checkpoint(sqlite3 *db)
{
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

struct Vacuumed {
    int code = SQLITE_OK;
    QString error;  // SQLite's text, or why it was not tried
    bool ok() const { return code == SQLITE_OK; }
};

// SQLite's in-place VACUUM: the compacted pages go through the -wal in one transaction, so a crash at any point
// leaves the database as it was or as compacted, and other connections wait for it or it for them. It needs room
// for the rewritten pages twice (SQLite builds them in a temporary database first); without that room it is not
// tried.
Vacuumed vacuumInPlace(sqlite3 *db, const QString &fileName, int waitMs)
{
    Vacuumed result;
    qint64 pages = 0;
    qint64 freePages = 0;
    qint64 pageSize = 0;
    if (!pragmaValue(db, "PRAGMA page_count", &pages) || !pragmaValue(db, "PRAGMA freelist_count", &freePages) ||
        !pragmaValue(db, "PRAGMA page_size", &pageSize)) {
        result.code = sqlite3_extended_errcode(db);
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
        return result;
    }
    const qint64 needed = (pages - freePages) * pageSize * 2 + CompactionSpareBytes;
    // A file system that reports no capacity is not taken for a full one: VACUUM then finds out, and a real lack of
    // room fails its write.
    if (const std::optional<qint64> free = StorageFault::FreeBytes(fileName); free && *free < needed) {
        result.code = SQLITE_FULL;
        result.error = QStringLiteral("not enough room on the disk: %1 bytes free, %2 needed").arg(*free).arg(needed);
        return result;
    }
    sqlite3_busy_timeout(db, waitMs);
    if (sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK) {
        result.code = sqlite3_extended_errcode(db);
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // After a failure too: the frames of the abandoned transaction are given back to the disk.
    checkpoint(db);
    return result;
}

bool isProgramDatabase(const QString &path);

// Copies a consistent snapshot of `source` into `target` (which must not exist), the -wal's committed content
// included. The target is made owner-only before SQLite writes into it (SQLite would make it readable by all).
// Any other file is only read; the program's database is opened as its connections open it, so that the last one
// to close folds in and removes its -wal and -shm.
bool vacuumInto(const QString &source, const QString &target, QString *error)
{
    if (!PrivateFile::CreateEmpty(target)) {
        *error = QStringLiteral("cannot create ") + target;
        return false;
    }
    sqlite3 *db = StationDatabase::OpenExisting(source, !isProgramDatabase(source), error);
    if (!db)
        return false;
    // The copy's size is its progress, in MB of the pages in use; the connection's cancel is kept (Durable).
    struct Copying {
        QString target;
        qint64 expected = 0;
        const std::atomic_bool *cancelled = DurableFile::CancelFlag();
        int looks = 0;
    } copying{target};
    qint64 pages = 0, freePages = 0, pageSize = 0;
    if (pragmaValue(db, "PRAGMA page_count", &pages) && pragmaValue(db, "PRAGMA freelist_count", &freePages) &&
        pragmaValue(db, "PRAGMA page_size", &pageSize))
        copying.expected = (pages - freePages) * pageSize;
    WorkProgress::Step(0, copying.expected >> 20);
    sqlite3_progress_handler(
        db, 1000,
        [](void *p) {
            auto *c = static_cast<Copying *>(p);
            if (++c->looks % 256 == 0)
                WorkProgress::Step(QFileInfo(c->target).size() >> 20, c->expected >> 20);
            return c->cancelled && c->cancelled->load() ? 1 : 0;
        },
        &copying);
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray t = QFile::encodeName(target);
        sqlite3_bind_text(stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (ok)
        WorkProgress::Step(copying.expected >> 20, copying.expected >> 20);
    return ok;
}

// Whether `path` names the program's database or one of its companion files: a copy must never land there.
bool isProgramDatabase(const QString &path)
{
    const auto canonical = [](const QFileInfo &file) {
        return QFileInfo(file.absolutePath()).canonicalFilePath() + QLatin1Char('/') + file.fileName();
    };
    const QFileInfo database(TdmPublic::DatabasePath());
    const QString where = canonical(QFileInfo(path));
    const QString base = canonical(database);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        if (where == base + QLatin1String(suffix))
            return true;
    }
    // The same file under another name (a hard or symbolic link).
    struct stat a {};
    struct stat b {};
    return ::stat(QFile::encodeName(path).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(database.absoluteFilePath()).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace

bool AccessOperator::CompactDatabase(const QString &fileName, const QString &password, const QString &engine,
                                     const QString &newPassword)
{
    Q_UNUSED(password)
    Q_UNUSED(newPassword)
    if (!QFile::exists(fileName))
        throw AppError(QStringLiteral("MS Access数据库:\r") + fileName + QStringLiteral("\r不存在!"));
    if (engine != QLatin1String("97") && engine != QLatin1String("2000"))
        throw AppError(QStringLiteral("本函数不支持建立其他格式的MS Access数据库!"));
    const QString text = compactionFailure(engine, fileName);
    const auto fail = [&](StorageFault::Cause cause, const QString &error) {
        if (DurableFile::Cancelled())
            return false;  // stopped by the operator, the database as it was: no failure to tell
        Mylog::WriteQuietly(text + QLatin1Char(' ') + error, QStringLiteral("TransAccessError"));
        MyApp::ShowError(text + QLatin1Char('\r') + StorageFault::Message(cause, fileName));
        return false;
    };
    // A file that is not a station database is not rewritten.
    const StationDatabase::Finding finding = StationDatabase::Inspect(fileName);
    if (finding.kind != StationDatabase::Kind::Ours)
        return fail(StorageFault::FromFinding(finding.kind), finding.detail);
    QString error;
    sqlite3 *db = StationDatabase::OpenExisting(fileName, false, &error);
    if (!db)
        return fail(StorageFault::FromText(error, fileName), error);
    const Vacuumed vacuumed = vacuumInPlace(db, fileName, CompactionWaitMs);
    sqlite3_close(db);
    if (!vacuumed.ok())
        return fail(StorageFault::FromSqlite(vacuumed.code, fileName), vacuumed.error);
    return true;
}

bool AccessOperator::CompactionReclaims(sqlite3 *db, bool endedUnclosed)
{
    qint64 freePages = 0;
    qint64 pages = 0;
    QByteArray check;
    return !pragmaValue(db, "PRAGMA freelist_count", &freePages) || !pragmaValue(db, "PRAGMA page_count", &pages) ||
           freePages * 10 >= pages ||
           (endedUnclosed && (!pragmaValue(db, "PRAGMA quick_check", nullptr, &check) || check != "ok"));
}

bool AccessOperator::CompactIfReclaimable(sqlite3 *db, const QString &fileName, bool endedUnclosed)
{
    if (!CompactionReclaims(db, endedUnclosed))
        return true;
    const Vacuumed vacuumed = vacuumInPlace(db, fileName, StartCompactionWaitMs);
    if (vacuumed.ok())
        return true;
    Mylog::WriteQuietly(compactionFailure(QStringLiteral("2000"), fileName) + QLatin1Char(' ') + vacuumed.error,
                        QStringLiteral("TransAccessError"));
    return false;
}

bool AccessOperator::CopyDatabase(const QString &source, const QString &target, bool failIfExists)
{
    if (!QFile::exists(source))
        throw AppError(QStringLiteral("要处理的数据库不存在！"));
    if (failIfExists && QFile::exists(target))
        throw AppError(QStringLiteral("目标数据库已经存在！"));
    if (isProgramDatabase(target))
        throw AppError(QStringLiteral("不能覆盖正在使用的数据库文件 %1，请选择其他文件！").arg(target));
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QString error;
    // A live database is copied through SQLite so that its write-ahead log is included.
    bool copied = vacuumInto(source, partial, &error);
    if (!copied) {
        QFile::remove(partial);
        // Byte for byte, unless the operator stopped the copy.
        copied = !DurableFile::Cancelled() && PrivateFile::Copy(source, partial);
    }
    // VACUUM INTO does not sync what it wrote: the copy's data reach the disk before it takes its name (replacing a
    // file there in one step unless that is refused), and the name before the copy is reported.
    QString placing;
    const bool placed = copied && DurableFile::Rename(partial, target, !failIfExists, &placing);
    if (!placed) {
        if (copied && !DurableFile::Cancelled())
            Mylog::WriteQuietly(placing, QStringLiteral("CopyDatabase"));
        QFile::remove(partial);
        throw AppError(QStringLiteral("无法复制文件!"));
    }
    return true;
}

bool AccessOperator::CheckDatabaseVersion()
{
    QSqlQuery &q = dmPublic->adoQuery();
    if (q.prepare(QStringLiteral("select distinct FitVersion from version where SoftID = ? and FitVersion = ?"))) {
        q.addBindValue(MyApp::SoftID());
        q.addBindValue(MyApp::SoftVersion());
        if (q.exec())
            return q.first();
    }
    return MyApp::SoftVersion() == OldestVersion();
}

bool AccessOperator::IsBackupCompatible(const QString &backupFile, const QString &password)
{
    Q_UNUSED(password)
    if (StationDatabase::Inspect(backupFile).kind != StationDatabase::Kind::Ours)
        return false;
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("backup-check-%1").arg(++serial);
    bool readable = false;
    QString softID = MyApp::SoftID();
    QString version = OldestVersion();
    {
        QSqlDatabase backup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        backup.setDatabaseName(backupFile);
        backup.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (backup.open()) {
            QSqlQuery q(backup);
            readable = q.exec(QStringLiteral("select count(*) from sqlite_master"));
            q.finish();
            if (readable && q.exec(QStringLiteral("select distinct SoftID,version from version"))) {
                // No row leaves nothing to compare, and nothing fits.
                softID = q.next() ? q.value(0).toString() : QString();
                version = q.isValid() ? q.value(1).toString() : QString();
            } else if (readable) {
                Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("AccessDataTrans.ExecSQLError"));
            }
            q.finish();
        }
        backup.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!readable)
        return false;
    QSqlQuery q;
    return dmPublic->OpenQuery(q,
                               QStringLiteral("select distinct FitVersion from version where SoftID = ? and "
                                              "FitVersion = ?"),
                               true, {softID, version}) &&
           q.next();
}

QString AccessOperator::GetFitVersions()
{
    QSqlQuery q;
    if (!dmPublic->OpenQuery(q, QStringLiteral("Select * from version"), true))
        throw AppError(q.lastError().text());
    const int column = q.record().indexOf(QStringLiteral("fitversion"));
    QStringList versions;
    while (q.next())
        versions << q.value(column).toString();
    return versions.isEmpty() ? OldestVersion() : versions.join(QLatin1Char(','));
}

bool AccessOperator::WriteVersionRows(const QString &commaList)
{
    QSqlDatabase db = dmPublic->Database();
    if (!db.transaction()) {
        Mylog::WriteQuietly(db.lastError().text(), QStringLiteral("AccessDataTrans.ExecSQLError"));
        return false;
    }
    bool ok = dmPublic->ExecSQL(QStringLiteral("delete from Version"), false);
    for (const QString &item : commaList.split(QLatin1Char(','))) {
        if (!ok)
            break;
        ok = dmPublic->ExecSQL(QStringLiteral("Insert into Version  (SOFTID,version,FitVersion) values(?,?,?)"), false,
                               {MyApp::SoftID(), MyApp::SoftVersion(), item});
    }
    if (ok && db.commit())
        return true;
    db.rollback();
    Mylog::WriteQuietly(QStringLiteral("Version rows not written: ") + commaList,
                        QStringLiteral("AccessDataTrans.ExecSQLError"));
    return false;
}
