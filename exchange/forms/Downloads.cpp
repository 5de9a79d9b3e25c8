/*
 * Starts the background threads behind the main window's download and update actions and connects
 * each one to the windows layer: the wait form's text and closing, a gauge, and the message
 * window. Each thread is created on the heap and started at once, and the caller keeps no handle
 * to it.
 */
#include "exchange/forms/Downloads.h"

#include "exchange/AniMoniDownThread.h"
#include "exchange/DownMessagesThread.h"
#include "exchange/FileServiceAccess.h"
#include "exchange/UpdateThread.h"
#include "exchange/forms/VeltroMessages.h"
#include "foundation/settings/MyApp.h"
#include "foundation/shell/forms/Wait.h"

#include <QLabel>
#include <QNetworkAccessManager>

WaitFormSteps WaitFormOfWindows()
{
    // The first step sets the wait form's label only while a form is open and does nothing
    // otherwise; the second step closes the form.
    return {[](const QString &text) {
                if (TFrmWait *form = TFrmWait::Instance())
                    form->Label1->setText(text);
            },
            [] { TFrmWait::CloseWaitForm(); }};
}

void StartUpdateThread(int mode, QObject *gauge)
{
    auto *update = new TUpdateThread(mode);  // deletes itself when its run has ended
    update->SetWaitForm(WaitFormOfWindows());
    // Only modes 3 and 5 receive the gauge; every other mode runs without one.
    if (mode == 3 || mode == 5)
        update->SetGauges({gauge});
    update->start();
}

void StartCheckKindDownload(std::shared_ptr<CheckKindReceiver> receiver, std::function<void(int, int)> progress,
                            std::function<void(int)> done)
{
    auto *download = new TAniMoniDownThread(std::move(receiver));  // deletes itself when its run has ended
    download->SetOnProgress(std::move(progress));
    download->SetOnDone(std::move(done));
    download->start();
}

void StartMessageDownload()
{
    auto *download = new TDownMessagesThread;  // deletes itself when its run has ended
    download->SetOnNewMessages([](int count) { TFrmVeltroMessages::ShowMessagesForm(count); });
    download->start();
}

QString StationWebSite()
{
    // The access manager lives only for this call. GetWebSite returns its answer as a value, so
    // the caller waits for it.
    QNetworkAccessManager network;
    return FileServiceAccess::Of(0).Client(&network)->GetWebSite(MyApp::StationID(0), MyApp::StationPassword(0), 2010);
}

void RunBaseDataUpdateBehindWaitForm(const QString &productArgument)
{
    // The form is shown before the update runs on this thread and closed after the update returns.
    // The update also receives the form's steps, so it can change the form's text while it runs.
    TFrmWait::ShowWaitForm();
    RunBaseDataUpdate(productArgument, WaitFormOfWindows());
    TFrmWait::CloseWaitForm();
}
