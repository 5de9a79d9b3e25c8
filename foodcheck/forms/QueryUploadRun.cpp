#include "foodcheck/forms/QueryUploadRun.h"

#include "exchange/forms/ShowProgress.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/MyApp.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/query/QueryListModel.h"
#include "foundation/query/forms/QueryForm.h"

#include <QPointer>
#include <QProgressBar>

void RunQueryUpload(TFrmQueryForm &window, const UploadKind &kind, int mode, const QueryCondition &current,
                    std::function<void()> reopen)
{
    const int listedRows = window.ADOQuery1->isOpen() ? window.ADOQuery1->recordCount() : 0;
    if (mode == 1 && listedRows <= 0) {
        MyApp::ShowWarning(kind.noRowsText);
        window.UploadFinished(-1);
        return;
    }
    try {
        const std::optional<UploadPlan> plan = QueryUpload::Prepare(kind, mode, current);
        if (!plan) {
            window.UploadFinished(-1);
            return;
        }
        if (!plan->secondFile.isEmpty()) {
            ShowUploadProgress(plan->firstFile, plan->secondFile, plan->selection.where(), plan->selection.values(),
                               mode, kind.callerName, plan->firstKeys);
            window.UploadFinished(0);
            if (reopen)
                reopen();
            return;
        }
        window.gauge->setRange(0, 100);
        window.gauge->setValue(0);
        const QPointer<TFrmQueryForm> self(&window);
        QueryUpload::StartFirstServer(*plan, window.ProgressHandler(), [self, kind, plan = *plan, reopen](int code) {
            if (self)
                self->UploadFinished(code);
            if (!QueryUpload::MarkSent(kind, plan, code) || !self)
                return;
            if (kind.prompt && MyApp::UseAudio())
                WindowRegistry::instance().show(WindowKind::PlayAudioPrompt, self.data(), {QStringLiteral("UploadFile")});
            MyApp::ShowInfo(kind.doneText);
            if (self && reopen)
                reopen();
        });
    } catch (const std::exception &e) {
        window.UploadFailed(ErrorText(e));
    }
}
