#include "foundation/data/DatabaseMaintenance.h"

#include "foundation/data/AccessOperator.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/SchemaUpgrade.h"
#include "foundation/data/StationDatabase.h"
#include "foundation/data/StorageFault.h"
#include "platform/DurableFile.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>


namespace {

const QString ReopenFailed = QStringLiteral("数据库连接失败，请退出程序再重新进入！");

bool defaultWait(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(DatabaseMaintenance::WorkerWaitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// The staged copy of a restore and the files SQLite keeps beside it: the restore's own.
void removeStaged(const QString &staged)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(staged + QLatin1String(suffix));
}

struct RestoreFailure {
    int code = SQLITE_OK;
    QString error;
};

// Brings the staged copy of a backup up to this build's schema and marks it, so that what is copied into the
// database is complete; an earlier build's backup gains the new tables here.
bool prepareStaged(const QString &staged, RestoreFailure *failure)
{
    sqlite3 *db = StationDatabase::OpenExisting(staged, false, &failure->error);
    if (!db) {
        failure->code = SQLITE_CANTOPEN;
        return false;
    }
    const bool ok = SchemaUpgrade::Upgrade(db, SchemaUpgrade::EmbeddedSchema(), &failure->error) &&
                    StationDatabase::Mark(db, &failure->error);
    if (!ok)
        failure->code = sqlite3_extended_errcode(db);
    sqlite3_close(db);
    return ok;
}

// Copies the staged database into the station's database with SQLite's backup, in one transaction on the file
// itself: it is never replaced, so a program that has it open goes on working and sees the restored data, and a
// failure leaves the data as they were. A database in WAL mode takes only pages of its own size.
bool copyInto(const QString &staged, const QString &database, RestoreFailure *failure)
{
    sqlite3 *target = StationDatabase::OpenExisting(database, false, &failure->error);
    if (!target) {
        failure->code = SQLITE_CANTOPEN;
        return false;
    }
    sqlite3 *source = StationDatabase::OpenExisting(staged, false, &failure->error);
    bool ok = source != nullptr;
    if (!ok)
        failure->code = SQLITE_CANTOPEN;
    const auto pageSize = [](sqlite3 *db) {
        sqlite3_stmt *stmt = nullptr;
        int size = 0;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            size = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return size;
    };
    if (ok && pageSize(source) != pageSize(target)) {
        const QByteArray resize = "PRAGMA journal_mode=DELETE; PRAGMA page_size=" +
                                  QByteArray::number(pageSize(target)) + "; VACUUM;";
        ok = sqlite3_exec(source, resize.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            failure->code = sqlite3_extended_errcode(source);
            failure->error = QString::fromUtf8(sqlite3_errmsg(source));
        }
    }
    if (ok) {
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
        int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_extended_errcode(target);
        if (backup)
            rc = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE ? SQLITE_OK : rc;
        ok = rc == SQLITE_OK || rc == SQLITE_DONE;
        if (!ok) {
            failure->code = sqlite3_extended_errcode(target) != SQLITE_OK ? sqlite3_extended_errcode(target) : rc;
            failure->error = QString::fromUtf8(sqlite3_errmsg(target));
        }
    }
    sqlite3_close(source);
    sqlite3_close(target);
    return ok;
}
}  // namespace

DatabaseMaintenance::DatabaseMaintenance(Hooks hooks)
    : hooks_(std::move(hooks))
{
}

QString DatabaseMaintenance::BackupFolder()
{
    return MyApp::AppPath() + QStringLiteral("backup/");
}

bool DatabaseMaintenance::busy(const QString &refusal) const
{
    if (hooks_.isAnyChannelBusy && hooks_.isAnyChannelBusy()) {
        MyApp::ShowWarning(refusal);
        return true;
    }
    return false;
}

bool DatabaseMaintenance::closeConnections()
{
    const auto idle = [] { return TdmPublic::WorkerConnectionCount() == 0; };
    const bool waited = idle() || (hooks_.waitUntil ? hooks_.waitUntil(idle) : defaultWait(idle));
    if (!waited) {
        MyApp::ShowWarning(QStringLiteral("数据上传或下载正在进行中，请稍后再试！"));
        return false;
    }
    dmPublic->CloseAll();
    return true;
}

bool DatabaseMaintenance::reopen()
{
    QString error;
    if (dmPublic->Reopen(&error))
        return true;
    MyApp::ShowError(ReopenFailed);
    Mylog::WriteQuietly(ReopenFailed + QLatin1Char(' ') + error, QStringLiteral("OpenDatabaseError"));
    return false;
}

BackgroundTask::Outcome DatabaseMaintenance::beside(const QString &caption, BackgroundTask::Work work, QString *error)
{
    return hooks_.runBeside ? hooks_.runBeside(caption, std::move(work), error)
                            : BackgroundTask::RunAndWait(std::move(work), error);
}

void DatabaseMaintenance::Compress()
{
    if (busy(QStringLiteral("还有通道正在检测中，不能进行压缩与修复！")) || !closeConnections())
        return;
    const QString database = TdmPublic::DatabasePath();
    auto compacted = std::make_shared<bool>(false);
    QString error;
    const BackgroundTask::Outcome outcome = beside(
        QStringLiteral("正在压缩和修复数据库……"),
        [database, compacted](TaskControl &control) {
            control.progress(-1, 0);
            *compacted = AccessOperator::CompactDatabase(database, QString(), QStringLiteral("2000"), QString());
            control.check();  // a compaction stopped by the operator is no failure
        },
        &error);
    if (outcome == BackgroundTask::Outcome::Failed) {
        // The operation ends; the next statement opens the connection again.
        MyApp::ShowError(error);
        return;
    }
    if (outcome == BackgroundTask::Outcome::Done) {
        if (*compacted)
            MyApp::ShowInfo(QStringLiteral("已成功压缩和修复数据库！"));
        else
            MyApp::ShowError(QStringLiteral("压缩和修复过程出现错误！"));
    }
    reopen();
}

void DatabaseMaintenance::BackUp()
{
    if (busy(QStringLiteral("还有通道正在检测中，不能进行备份！")))
        return;
    DurableFile::MakeFolder(BackupFolder());
    FileRequest request;
    request.title = QStringLiteral("数据库备份");
    request.directory = BackupFolder();
    request.fileName = Clock::now().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("数据库备份");
    request.filter = BackupFilter();
    request.defaultExt = QStringLiteral("*.bak");
    const QString target = Presenter::current().saveFileName(request);
    if (target.isEmpty() || !closeConnections())
        return;
    const QString database = TdmPublic::DatabasePath();
    auto compacted = std::make_shared<bool>(false);
    QString error;
    const BackgroundTask::Outcome outcome = beside(
        QStringLiteral("正在备份数据库……"),
        [database, target, compacted](TaskControl &control) {
            control.describe(QStringLiteral("第1步（共2步）：压缩数据库"));
            control.progress(-1, 0);
            *compacted = AccessOperator::CompactDatabase(database, QString(), QStringLiteral("2000"), QString());
            control.check();  // a compaction stopped by the operator is no failure
            if (!*compacted)
                return;
            control.describe(QStringLiteral("第2步（共2步）：已复制 %1 / %2 MB"));
            // Once the copy has its name, the backup is made (a cancel no longer takes it back).
            AccessOperator::CopyDatabase(database, target, false);
        },
        &error);
    if (outcome == BackgroundTask::Outcome::Failed) {
        MyApp::ShowError(error);
        return;
    }
    if (outcome == BackgroundTask::Outcome::Done) {
        if (!*compacted) {
            MyApp::ShowError(QStringLiteral("压缩备份过程中出现错误！操作已经终止！"));
            return;
        }
        MyApp::ShowInfo(QStringLiteral("数据库备份成功！"));
    }
    reopen();
}

void DatabaseMaintenance::Restore()
{
    if (busy(QStringLiteral("还有通道正在检测中，不能进行恢复！")))
        return;
    DurableFile::MakeFolder(BackupFolder());
    FileRequest request;
    request.title = QStringLiteral("数据库恢复");
    request.directory = BackupFolder();
    request.filter = BackupFilter();
    request.defaultExt = QStringLiteral("*.bak");
    const QString source = Presenter::current().openFileName(request);
    if (source.isEmpty())
        return;
    if (!MyApp::Confirm(QStringLiteral("你确定要从%s恢复数据么？请选择正确的备份文件，否则可能造成数据丢失！")
                            .replace(QLatin1String("%s"), source)))
        return;

    const QString database = TdmPublic::DatabasePath();
    const QString staged = database + QStringLiteral(".restore");
    try {
        if (!AccessOperator::IsBackupCompatible(source, QString())) {
            MyApp::ShowWarning(QStringLiteral("不兼容的数据库备份，不能进行恢复操作！"));
            return;
        }
        // Read before anything is copied: a database whose versions cannot be read is not replaced.
        const QString fitVersions = AccessOperator::GetFitVersions();
        if (!closeConnections())
            return;
        // The backup is staged beside the database and made ready there; the database itself changes in one step.
        // A journal left by a restore that was cut short would be played onto the new copy: it goes first.
        removeStaged(staged);
        AccessOperator::CopyDatabase(source, staged, true);
        RestoreFailure failure;
        const bool restored = prepareStaged(staged, &failure) && copyInto(staged, database, &failure);
        removeStaged(staged);
        if (!restored) {
            StorageFault::Cause cause = StorageFault::FromSqlite(failure.code, database);
            if (cause == StorageFault::Cause::Unknown)
                cause = StorageFault::FromText(failure.error, database);
            const QString text = QStringLiteral("数据库配置错误！\r\n") +
                                 (cause == StorageFault::Cause::Unknown
                                      ? QStringLiteral("备份文件 %1 不能用于恢复，数据库没有改动，详细信息请查看日志。")
                                            .arg(source)
                                      : StorageFault::Message(cause, database));
            Mylog::WriteQuietly(text + QLatin1Char(' ') + failure.error, QStringLiteral("ConfigAccessError"));
            MyApp::ShowError(text);
            reopen();
            return;
        }
        if (!reopen())
            return;
        // The restored data take the versions of the database that was running.
        AccessOperator::WriteVersionRows(fitVersions);
    } catch (const AppError &e) {
        removeStaged(staged);
        MyApp::ShowError(e.message());
        return;
    }
    MyApp::ShowInfo(QStringLiteral("数据库恢复成功，请重新登录！"));
    if (hooks_.login && !hooks_.login() && hooks_.terminate)
        hooks_.terminate();
}
