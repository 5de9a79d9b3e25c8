#include "foundation/data/AccessOperator.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PrivateFile.h"
#include "foundation/data/PublicDM.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Copies a consistent snapshot of `source` into `target` (which must not exist). The source is checkpointed first
// so no write-ahead log is left behind for the file that replaces it. The target is made owner-only before
// SQLite writes into it (SQLite would make it readable by all).
bool vacuumInto(const QString &source, const QString &target, QString *error)
{
    if (!PrivateFile::CreateEmpty(target)) {
        *error = QStringLiteral("cannot create ") + target;
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray t = QFile::encodeName(target);
        sqlite3_bind_text(stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

}  // namespace

bool AccessOperator::CompactDatabase(const QString &fileName, const QString &password, const QString &engine,
                                     const QString &newPassword)
{
    Q_UNUSED(password)
    Q_UNUSED(newPassword)
    if (!QFile::exists(fileName))
        throw AppError(QStringLiteral("MS Access数据库:\r") + fileName + QStringLiteral("\r不存在!"));
    const QString target = MyApp::AppPath() + TempDatabaseName();
    if (QFile::exists(target))
        QFile::remove(target);
    if (engine != QLatin1String("97") && engine != QLatin1String("2000"))
        throw AppError(QStringLiteral("本函数不支持建立其他格式的MS Access数据库!"));
    QString error;
    if (!vacuumInto(fileName, target, &error)) {
        QFile::remove(target);
        const QString text = QStringLiteral("无法修复和压缩MS Access ") + engine + QStringLiteral(" 数据库:\r") + fileName;
        Mylog::WriteQuietly(text + QStringLiteral(" ") + error, QStringLiteral("TransAccessError"));
        MyApp::ShowError(text);
        return false;
    }
    // A write-ahead log still held by another connection would be replayed onto the new file: leave it alone.
    if (QFile(fileName + QStringLiteral("-wal")).size() > 0) {
        QFile::remove(target);
        const QString text = QStringLiteral("无法修复和压缩MS Access ") + engine + QStringLiteral(" 数据库:\r") + fileName;
        Mylog::WriteQuietly(text + QStringLiteral(" (in use)"), QStringLiteral("TransAccessError"));
        MyApp::ShowError(text);
        return false;
    }
    // rename() replaces the original in one step: it is either the old file or the whole new one.
    if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(fileName).constData()) != 0) {
        QFile::remove(target);
        throw AppError(QStringLiteral("无法复制文件!"));
    }
    return true;
}

bool AccessOperator::CopyDatabase(const QString &source, const QString &target, bool failIfExists)
{
    if (!QFile::exists(source))
        throw AppError(QStringLiteral("要处理的数据库不存在！"));
    if (failIfExists && QFile::exists(target))
        throw AppError(QStringLiteral("目标数据库已经存在！"));
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QString error;
    // A live database is copied through SQLite so that its write-ahead log is included.
    bool copied = vacuumInto(source, partial, &error);
    if (!copied) {
        QFile::remove(partial);
        copied = PrivateFile::Copy(source, partial);
    }
    // QFile::rename refuses an existing target; rename() replaces it in one step.
    const bool placed = copied && (failIfExists ? QFile::rename(partial, target)
                                                : ::rename(QFile::encodeName(partial).constData(),
                                                           QFile::encodeName(target).constData()) == 0);
    if (!placed) {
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

namespace {

// Whether a file begins like an SQLite database (an empty or foreign file does not).
bool looksLikeDatabase(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

}  // namespace

bool AccessOperator::IsBackupCompatible(const QString &backupFile, const QString &password)
{
    Q_UNUSED(password)
    if (!looksLikeDatabase(backupFile))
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

bool AccessOperator::CompactionReclaims(const QString &fileName)
{
    // The last connection folds the write-ahead log into the file and removes it: one left with content means
    // that the previous run ended without closing the database, the one case worth a look at every page.
    const bool endedUnclosed = QFile(fileName + QStringLiteral("-wal")).size() > 0;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return true;
    }
    sqlite3_busy_timeout(db, 10000);
    const auto pragma = [db](const char *sql, QByteArray *text) {
        sqlite3_stmt *stmt = nullptr;
        bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW;
        if (ok)
            *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return ok;
    };
    QByteArray freePages;
    QByteArray pages;
    QByteArray check;
    const bool reclaims = !pragma("PRAGMA freelist_count", &freePages) || !pragma("PRAGMA page_count", &pages) ||
                          freePages.toLongLong() * 10 >= pages.toLongLong() ||
                          (endedUnclosed && (!pragma("PRAGMA quick_check", &check) || check != "ok"));
    sqlite3_close(db);
    return reclaims;
}

bool AccessOperator::CompactIfReclaimable(const QString &fileName, const QString &password, const QString &engine,
                                          const QString &newPassword)
{
    if (QFile::exists(fileName) && !CompactionReclaims(fileName))
        return true;
    return CompactDatabase(fileName, password, engine, newPassword);
}
