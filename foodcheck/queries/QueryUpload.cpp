#include "foodcheck/queries/QueryUpload.h"

#include "exchange/DataTransThread.h"
#include "exchange/SentMarks.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"

namespace QueryUpload {

QueryCondition Selection(const UploadKind &kind, int mode, const QueryCondition &current)
{
    return mode == 1 ? current : kind.unsent;
}

std::optional<UploadPlan> Prepare(const UploadKind &kind, int mode, const QueryCondition &current)
{
    UploadPlan plan;
    plan.selection = Selection(kind, mode, current);
    plan.firstFile = UploadPackage::NewPackagePath();
    const PackageResult first = kind.writer(MyApp::StationID(0), MyApp::StationPassword(0), plan.firstFile,
                                            plan.selection.where(), plan.selection.values());
    if (first.result == 0)
        return std::nullopt;
    plan.firstKeys = first.packedKeys;
    if (kind.secondServer && MyApp::SecondServerActive()) {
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
    if (code < 0 || !dmPublic)
        return false;
    MarkKeysSent(kind.table, kind.keyColumn, plan.firstKeys, Clock::now());
    return true;
}

}  // namespace QueryUpload
