#include "foundation/AccessOperator.h"

#include "foundation/AppError.h"
#include "foundation/MyApp.h"
#include "foundation/Mylog.h"
#include "foundation/PublicDM.h"

#include <QFile>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// Copies a consistent snapshot of `source` into `target` (which must not exist). The source is checkpointed first
// so no write-ahead log is left behind for the file that replaces it.
bool vacuumInto(const QString &source, const QString &target, QString *error)
{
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
    const bool copied = vacuumInto(source, partial, &error) || QFile::copy(source, partial);
    if (!copied || (!failIfExists && QFile::exists(target) && !QFile::remove(target)) || !QFile::rename(partial, target)) {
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
    return MyApp::SoftVersion() == QLatin1String("6.00.000");
}
