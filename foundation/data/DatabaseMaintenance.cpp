#include "foundation/data/DatabaseMaintenance.h"

#include "foundation/data/AccessOperator.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PrivateFile.h"
#include "foundation/data/PublicDM.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <unistd.h>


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

bool renameOver(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Keeps the current database under `previous` while it stays in place: a hard link where the file system has
// them, else a copy.
bool keepPrevious(const QString &database, const QString &previous)
{
    QFile::remove(previous);
    return ::link(QFile::encodeName(database).constData(), QFile::encodeName(previous).constData()) == 0 ||
           PrivateFile::Copy(database, previous);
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

void DatabaseMaintenance::Compress()
{
    if (busy(QStringLiteral("还有通道正在检测中，不能进行压缩与修复！")) || !closeConnections())
        return;
    try {
        if (AccessOperator::CompactDatabase(TdmPublic::DatabasePath(), QString(), QStringLiteral("2000"), QString()))
            MyApp::ShowInfo(QStringLiteral("已成功压缩和修复数据库！"));
        else
            MyApp::ShowError(QStringLiteral("压缩和修复过程出现错误！"));
    } catch (const AppError &e) {
        // The operation ends; the next statement opens the connection again.
        MyApp::ShowError(e.message());
        return;
    }
    reopen();
}

void DatabaseMaintenance::BackUp()
{
    if (busy(QStringLiteral("还有通道正在检测中，不能进行备份！")))
        return;
    QDir().mkpath(BackupFolder());
    FileRequest request;
    request.title = QStringLiteral("数据库备份");
    request.directory = BackupFolder();
    request.fileName = Clock::now().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("数据库备份");
    request.filter = BackupFilter();
    request.defaultExt = QStringLiteral("*.bak");
    const QString target = Presenter::current().saveFileName(request);
    if (target.isEmpty() || !closeConnections())
        return;
    try {
        if (!AccessOperator::CompactDatabase(TdmPublic::DatabasePath(), QString(), QStringLiteral("2000"),
                                             QString())) {
            MyApp::ShowError(QStringLiteral("压缩备份过程中出现错误！操作已经终止！"));
            return;
        }
        if (AccessOperator::CopyDatabase(TdmPublic::DatabasePath(), target, false))
            MyApp::ShowInfo(QStringLiteral("数据库备份成功！"));
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
        return;
    }
    reopen();
}

void DatabaseMaintenance::Restore()
{
    if (busy(QStringLiteral("还有通道正在检测中，不能进行恢复！")))
        return;
    QDir().mkpath(BackupFolder());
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
    const QString incoming = database + QStringLiteral(".restore");
    const QString previous = database + QStringLiteral(".previous");
    try {
        if (!AccessOperator::IsBackupCompatible(source, QString())) {
            MyApp::ShowWarning(QStringLiteral("不兼容的数据库备份，不能进行恢复操作！"));
            return;
        }
        // Read before anything is copied: a database whose versions cannot be read is not replaced.
        const QString fitVersions = AccessOperator::GetFitVersions();
        if (!closeConnections())
            return;
        // A write-ahead log left by a connection that is still open would be replayed onto the restored file.
        if (QFile(database + QStringLiteral("-wal")).size() > 0)
            throw AppError(QStringLiteral("无法复制文件!"));

        // The backup is copied beside the database first, so the database is replaced in one step and stays
        // whole whatever fails; the previous file is kept until the restored one opens.
        QFile::remove(incoming);
        if (!PrivateFile::Copy(source, incoming) || !keepPrevious(database, previous) || !renameOver(incoming, database)) {
            QFile::remove(incoming);
            QFile::remove(previous);
            throw AppError(QStringLiteral("无法复制文件!"));
        }
        // A backup made by an earlier build gets the tables and columns of this one; when it cannot, the file
        // that was running goes back into place.
        QString upgradeError;
        const bool opened = reopen();
        if (!opened || !dmPublic->UpgradeSchema(&upgradeError)) {
            if (opened) {
                const QString text = QStringLiteral("数据库配置错误！\r\n") + upgradeError;
                MyApp::ShowError(text);
                Mylog::WriteQuietly(text, QStringLiteral("ConfigAccessError"));
            }
            dmPublic->CloseAll();
            if (renameOver(previous, database))
                dmPublic->Reopen();
            return;
        }
        QFile::remove(previous);
        // The restored data take the versions of the database that was running.
        AccessOperator::WriteVersionRows(fitVersions);
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
        return;
    }
    MyApp::ShowInfo(QStringLiteral("数据库恢复成功，请重新登录！"));
    if (hooks_.login && !hooks_.login() && hooks_.terminate)
        hooks_.terminate();
}
