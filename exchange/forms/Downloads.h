#pragma once
// The downloads behind the main window's actions, joined to the windows layer: the wait form, the message and
// task windows. The main window reaches them through the window registry (app/mainwindow/RegisterWindows.cpp).
#include "exchange/WaitFormSteps.h"

#include <QString>
#include <functional>
#include <memory>

class CheckKindReceiver;
class QObject;

// The wait form of the windows layer (TFrmWait): its text and its closing.
WaitFormSteps WaitFormOfWindows();
// TUpdateThread of the mode, with the gauge for modes 3 and 5.
void StartUpdateThread(int mode, QObject *gauge);
// TAniMoniDownThread handing its kinds to the receiver, with the main window's handlers.
void StartCheckKindDownload(std::shared_ptr<CheckKindReceiver> receiver,
                            std::function<void(int done, int total)> progress, std::function<void(int code)> done);
// TDownMessagesThread, which shows the message window when new messages came.
void StartMessageDownload();
// The station's page address on the first server (GetWebSite(station, password, 2010)); raises on failure.
QString StationWebSite();
// The update-only run: the wait form, the base-data update on this thread, the wait form closed.
void RunBaseDataUpdateBehindWaitForm(const QString &productArgument);
