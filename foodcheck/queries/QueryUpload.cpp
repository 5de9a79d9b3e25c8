/*
 * Runs the upload steps shared by the query windows, in this order: Selection picks the rows,
 * Prepare writes the packages through the kind's writer into an UploadPlan, StartFirstServer sends
 * the first package on a DataTransThread, and MarkSent stamps the carried keys once the server
 * answers. The plan links the steps: its selection feeds the packages, and its firstKeys feed the
 * sent mark.
 */
#include "foodcheck/queries/QueryUpload.h"

#include "exchange/DataTransThread.h"
#include "exchange/SentMarks.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/BackgroundTask.h"

#include <QFile>
#include <QScopeGuard>

namespace QueryUpload {

namespace {
// The rows a selection takes, for the progress of their packages.
qint64 rowsOf(const UploadKind &kind, const QueryCondition &selection)
{
    // The count runs through dmPublic with the selection's bound values; it only sizes the
    // progress gauge.
    return dmPublic->Scalar(QStringLiteral("select count(*) from ") + kind.table + selection.where(), selection.values())
        .toLongLong();
}
}  // namespace

QueryCondition Selection(const UploadKind &kind, int mode, const QueryCondition &current)
{
    return mode == 1 ? current : kind.unsent;
}

std::optional<UploadPlan> Prepare(const UploadKind &kind, int mode, const QueryCondition &current,
                                  TaskControl *control)
{
    UploadPlan plan;
    plan.selection = Selection(kind, mode, current);
    // The guard runs on every exit, a thrown TaskCancelled included, but removes the package files
    // only when the control reports a cancel.
    auto dropPackages = qScopeGuard([&plan, control] {
        if (control && control->cancelled())
            for (const QString &file : {plan.firstFile, plan.secondFile})
                if (!file.isEmpty())
                    QFile::remove(file);
    });
    if (control) {
        const bool twice = kind.secondServer && MyApp::SecondServerActive();
        control->describe(QStringLiteral("已写入上传文件 %1 / %2 条"));
        // With two packages every row is written twice; 50 rows with the second server on give 100
        // steps.
        control->progress(0, rowsOf(kind, plan.selection) * (twice ? 2 : 1));
        control->check();  // cancelled before a package is written
    }
    plan.firstFile = UploadPackage::NewPackagePath();
    const PackageResult first = kind.writer(MyApp::StationID(0), MyApp::StationPassword(0), plan.firstFile,
                                            plan.selection.where(), plan.selection.values());
    // A result of 0 ends the upload here without a message.
    if (first.result == 0)
        return std::nullopt;
    // Only the first package's keys are kept; MarkSent stamps exactly these.
    plan.firstKeys = first.packedKeys;
    if (kind.secondServer && MyApp::SecondServerActive()) {
        // The second station is checked only after the first package has been written.
        if (MyApp::StationID(1).isEmpty() || MyApp::ServerAddress(1).isEmpty()) {
            MyApp::ShowWarning(kind.noSecondStationText);
            return std::nullopt;
        }
        plan.secondFile = UploadPackage::NewPackagePath();
        const PackageResult second = kind.writer(MyApp::StationID(1), MyApp::StationPassword(1), plan.secondFile,
                                                 plan.selection.where(), plan.selection.values());
        if (second.result == 0)
            return std::nullopt;
    }
    if (control)
        control->check();
    // Once both packages are written and no cancel came, the files stay for sending.
    dropPackages.dismiss();
    return plan;
}

void StartFirstServer(const UploadPlan &plan, std::function<void(int, int)> progress,
                      std::function<void(int)> result)
{
    auto *upload = new DataTransThread;  // deletes itself when its run has ended
    upload->SetServer(1);
    upload->SetTimeout(120);
    upload->SetFileName(plan.firstFile);
    upload->SetOnProgress(std::move(progress));
    upload->SetOnResult(std::move(result));
    upload->start();
}

bool MarkSent(const UploadKind &kind, const UploadPlan &plan, int code)
{
    // A negative code, or no data module, marks nothing and gives false; a code of 0 already marks
    // the rows.
    if (code < 0 || !dmPublic)
        return false;
    MarkKeysSent(kind.table, kind.keyColumn, plan.firstKeys, Clock::now());
    return true;
}

}  // namespace QueryUpload
