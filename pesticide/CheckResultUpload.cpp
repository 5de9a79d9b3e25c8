/*
 * Sends a saved result and its rechecks in two stages. AutoUpload starts an ImportDataThread whose
 * end calls UploadFinished. A code of -999 there, or an exception before that thread starts, leads
 * to UploadPackageFallback, which writes a package and starts a DataTransThread whose end calls
 * PackageUploadFinished. Every stage picks its rows with the same Where clause, binding the GUID
 * to both of its placeholders.
 */
#include "pesticide/CheckResultUpload.h"

#include "exchange/DataTransThread.h"
#include "exchange/ImportDataThread.h"
#include "exchange/SentMarks.h"
#include "exchange/UploadPackage.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/shell/TaskNoticeReceiver.h"
#include "foundation/shell/WindowRegistry.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The result and the rows that recheck it.
const QString Where = QStringLiteral(" where (T_VRESULT.VResultGUID = ?) or (T_VRESULT.RecheckNo = ?)");

// The stamp written into UPLOADDATE when the rows are marked sent.
QString now()
{
    return DateText::Format(Clock::now());
}

void noticeFailure()
{
    // The notice is dropped when no check-task window is registered.
    if (auto *tasks = WindowRegistry::instance().window<TaskNoticeReceiver>(WindowKind::CheckTask))
        tasks->AddTaskItem(QStringLiteral("上传提示"), CheckResultUpload::FailureText());
}

}  // namespace

QString CheckResultUpload::FailureText()
{
    return QStringLiteral("有检测数据上传失败，请检查系统设置后手动上传！");
}

void CheckResultUpload::AutoUpload(const QString &guid)
{
    // Without a station ID for the first server, nothing is sent and no package is written.
    if (MyApp::StationID(0).isEmpty())
        return;
    try {
        QSqlQuery q;
        if (!dmPublic->OpenQuery(q, QStringLiteral("select count(*) as nums from T_VRESULT") + Where, true,
                                 {guid, guid}) ||
            !q.next())
            throw AppError(q.lastError().text());
        // No stored row for this GUID means there is nothing to send, so no worker starts.
        if (q.value(0).toLongLong() == 0)
            return;
        auto *upload = new ImportDataThread;  // deletes itself when its run has ended
        upload->SetResultKey(guid);
        upload->SetOnKeyedResult(&CheckResultUpload::UploadFinished);
        upload->start();
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(ErrorText(e), QStringLiteral("AutoDataNetSendError"));
        UploadPackageFallback(guid);
    }
}

void CheckResultUpload::UploadFinished(int code, const QString &guid)
{
    if (!dmPublic)
        return;
    // Any code from 0 up counts as success, and the stamp covers the result and every row that
    // rechecks it.
    if (code >= 0)
        dmPublic->ExecSQL(QStringLiteral("update T_VRESULT set UPLOADDATE = ?, ISSEND = 1") + Where, false,
                          {now(), guid, guid});
    else if (code == -999)
        UploadPackageFallback(guid);
    else
        noticeFailure();
}

void CheckResultUpload::UploadPackageFallback(const QString &guid)
{
    if (!dmPublic)
        return;
    try {
        const QString file = UploadPackage::NewPackagePath();
        const PackageResult packed =
            WritePesticidePackage(MyApp::StationID(0), MyApp::StationPassword(0), file, Where, {guid, guid});
        auto *upload = new DataTransThread;  // deletes itself when its run has ended
        upload->SetServer(1);
        upload->SetTimeout(120);
        upload->SetFileName(file);
        upload->SetResultKey(guid);
        // The packed keys are captured by value because the handler runs after this call has
        // returned.
        upload->SetOnKeyedResult([ids = packed.packedKeys](int code, const QString &key) {
            PackageUploadFinished(code, key, ids);
        });
        upload->start();
    } catch (const std::exception &e) {
        MyApp::ShowError(FailureText());
        Mylog::WriteQuietly(ErrorText(e), QStringLiteral("DataNetSendError"));
    }
}

void CheckResultUpload::PackageUploadFinished(int code, const QString &guid, const QStringList &packedIds)
{
    Q_UNUSED(guid)
    if (!dmPublic)
        return;
    // A failed package upload only leaves a notice and never writes another package, so fallbacks
    // cannot chain.
    if (code < 0) {
        noticeFailure();
        return;
    }
    // Only the keys the package carried are marked, so rows added after packing stay unsent.
    MarkKeysSent(QStringLiteral("T_VRESULT"), QStringLiteral("VRESULTID"), packedIds, Clock::now());
}
