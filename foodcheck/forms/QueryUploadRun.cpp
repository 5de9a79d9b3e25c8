/*
 * Runs an upload from a query window in two stages: RunQueryUpload prepares an UploadPlan on the
 * window's worker, then sendPrepared hands it either to the two-server progress window or to the
 * first server's chunked upload. A shared optional carries the plan from the worker body to the
 * finishing callback. QPointer guards let each later callback see whether the window still exists.
 * Once sending starts, every path calls UploadMemory::HandBack and then reports a code to
 * UploadFinished while the window is still there.
 */
#include "foodcheck/forms/QueryUploadRun.h"

#include "exchange/UploadMemory.h"
#include "exchange/forms/ShowProgress.h"
#include "foundation/data/BackgroundTask.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/MyApp.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/query/QueryListModel.h"
#include "foundation/query/forms/QueryForm.h"

#include <QPointer>
#include <QProgressBar>

namespace {

// The prepared upload goes to the servers: both through the two-server window, or the first one with the window's
// gauge.
void sendPrepared(TFrmQueryForm &window, const UploadKind &kind, int mode, const UploadPlan &plan,
                  std::function<void()> reopen)
{
    // A second package means both servers. The code after ShowUploadProgress treats the upload as
    // ended with code 0, hands the memory back and refreshes the list.
    if (!plan.secondFile.isEmpty()) {
        ShowUploadProgress(plan.firstFile, plan.secondFile, plan.selection.where(), plan.selection.values(), mode,
                           kind.callerName, plan.firstKeys);
        window.UploadFinished(0);
        UploadMemory::HandBack();
        if (reopen)
            reopen();
        return;
    }
    // Only the first-server path uses the window's gauge, reset to 0..100 before the chunks report
    // progress.
    window.gauge->setRange(0, 100);
    window.gauge->setValue(0);
    // Guarded pointer: the callbacks can run after the window is destroyed, and then they see null
    // instead of a dangling window.
    const QPointer<TFrmQueryForm> self(&window);
    // A negative code is a failed first-server upload. The memory is returned, the code is
    // reported to a window that still exists, and no sent mark is made.
    QueryUpload::StartFirstServer(plan, window.ProgressHandler(), [self, kind, plan, reopen](int code) {
        if (code < 0) {
            UploadMemory::HandBack();
            if (self)
                self->UploadFinished(code);
            return;
        }
        // Thousands of carried rows are marked beside the window (also when it has gone meanwhile); sending ends once
        // they are.
        BackgroundTask::Start(
            nullptr, [kind, plan, code](TaskControl &) { QueryUpload::MarkSent(kind, plan, code); },
            [self, kind, code, reopen](BackgroundTask::Outcome, const QString &) {
                // The memory is handed back before the window check, so it is returned even when
                // the window has closed during the marking.
                UploadMemory::HandBack();
                if (!self)
                    return;
                self->UploadFinished(code);
                // The audio prompt plays only when the upload kind asks for it and audio is
                // switched on in the application.
                if (kind.prompt && MyApp::UseAudio())
                    WindowRegistry::instance().show(WindowKind::PlayAudioPrompt, self.data(),
                                                    {QStringLiteral("UploadFile")});
                MyApp::ShowInfo(kind.doneText);
                // The window is checked again before the refresh, so reopen never runs on a window
                // that has gone.
                if (self && reopen)
                    reopen();
            });
    });
}

}  // namespace

void RunQueryUpload(TFrmQueryForm &window, const UploadKind &kind, int mode, const QueryCondition &current,
                    std::function<void()> reopen)
{
    // A closed query counts as zero listed rows.
    const int listedRows = window.ADOQuery1->isOpen() ? window.ADOQuery1->recordCount() : 0;
    // Mode 1 only refuses when nothing is listed. The end is still reported as -1, so sending is
    // enabled again.
    if (mode == 1 && listedRows <= 0) {
        MyApp::ShowWarning(kind.noRowsText);
        window.UploadFinished(-1);
        return;
    }
    // The packages of a year's rows are written on the window's worker, with their progress and "取消".
    auto plan = std::make_shared<std::optional<UploadPlan>>();
    const QPointer<TFrmQueryForm> self(&window);
    const bool started = window.RunTask(
        QStringLiteral("正在准备上传数据……"),
        [plan, kind, mode, current](TaskControl &control) {
            control.database();  // a cancel ends the packages' statements
            *plan = QueryUpload::Prepare(kind, mode, current, &control);
        },
        [self, plan, kind, mode, reopen](BackgroundTask::Outcome outcome, const QString &error) {
            // A window closed during preparation gets no report and nothing is sent.
            if (!self)
                return;
            if (outcome == BackgroundTask::Outcome::Failed)
                self->UploadFailed(error);
            else if (outcome == BackgroundTask::Outcome::Cancelled || !*plan)
                self->UploadFinished(-1);
            else
                sendPrepared(*self, kind, mode, **plan, reopen);
        });
    // When RunTask does not start the task, the end is reported here as -1.
    if (!started)
        window.UploadFinished(-1);
}
