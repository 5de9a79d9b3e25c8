/*
 * Fills the WindowRegistry with show routines keyed by WindowKind. Each routine takes an owner
 * object and an argument list and returns a QVariant, which most routines leave empty. Local
 * helpers group the registrations by subsystem, and RegisterProgramWindows runs them alongside the
 * subsystems' own register functions. The record and import routines cast the owner to TfrmMain
 * and do nothing when the cast fails. Routines that keep callbacks past their own return hold the
 * window in a QPointer, so a destroyed window is skipped rather than called.
 */
#include "app/mainwindow/RegisterWindows.h"

#include "app/mainwindow/MainForm.h"
#include "exchange/forms/CheckTask.h"
#include "exchange/forms/Downloads.h"
#include "exchange/forms/LED.h"
#include "exchange/forms/RegisterExchangeWindows.h"
#include "exchange/forms/VeltroMessages.h"
#include "exchange/quenvaleDataTrans.h"
#include "foodcheck/CheckKindStore.h"
#include "foodcheck/JiDaTextImport.h"
#include "foodcheck/forms/FoodCheckWindows.h"
#include "foundation/data/DatabaseMaintenance.h"
#include "foundation/widgets/TaskDialog.h"
#include "foundation/dictionaries/Dictionary.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/About.h"
#include "foundation/shell/forms/Login1.h"
#include "foundation/shell/forms/PlayAudio.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/shell/forms/SystemWindows.h"
#include "foundation/shell/forms/TimerPanel.h"
#include "foundation/settings/forms/ViewLog.h"
#include "foundation/shell/forms/Wait.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "instruments/forms/TMYQ808GCheck.h"
#include "microplate/forms/RegisterMicroplateWindows.h"
#include "pesticide/forms/CheckResultWindows.h"
#include "pesticide/forms/RegisterChannelWindows.h"
#include "pesticide/forms/RegisterContrastLibrary.h"
#include "pesticide/forms/RegisterTesterWindows.h"
#include "pesticide/forms/StatisticsWindows.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

namespace {

// The dictionaries, by their form class name (the descendants' windows come from TFrmPublicEdit::Create).
void registerDictionaries(WindowRegistry &registry)
{
    // The first argument names a form class. The first descriptor with that class opens its
    // dictionary and returns true; if none matches, the routine returns false, so the caller can
    // tell that the class is unknown.
    registry.registerShow(WindowKind::Dictionary, [](QObject *owner, const QVariantList &args) {
        const QString formClass = args.value(0).toString();
        for (const DictionaryDescriptor &d : AllDictionaries())
            if (d.formClass == formClass) {
                // qobject_cast yields a null parent when the owner is not a widget.
                TFrmPublicEdit::ShowDictionaryForm(d.kind, qobject_cast<QWidget *>(owner));
                return QVariant(true);
            }
        return QVariant(false);
    });
}

// The small services of the shell and the database maintenance of the main window.
void registerShellServices(WindowRegistry &registry)
{
    registry.registerShow(WindowKind::About, [](QObject *owner, const QVariantList &) {
        ShowAbout(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
    registry.registerShow(WindowKind::ViewLog, [](QObject *owner, const QVariantList &) {
        ShowViewLog(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
    registry.registerShow(WindowKind::TimerPanel, [](QObject *owner, const QVariantList &) {
        ShowTimerPanel(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
    // The wait form is shown without an owner; the owner argument is ignored.
    registry.registerShow(WindowKind::WaitForm, [](QObject *, const QVariantList &) {
        TFrmWait::ShowWaitForm();
        return QVariant();
    });
    // The first argument is the prompt text handed to the audio window.
    registry.registerShow(WindowKind::PlayAudioPrompt, [](QObject *owner, const QVariantList &args) {
        TfrmPlayAudio::PlayAudioPrompt(qobject_cast<QWidget *>(owner), args.value(0).toString());
        return QVariant();
    });

    // Each maintenance show builds a fresh DatabaseMaintenance whose hooks are bound to that
    // call's owner, so compress, backup and restore share no state between calls.
    const auto maintenance = [](QObject *owner) {
        DatabaseMaintenance::Hooks hooks;
        // Through the QPointer, a main window destroyed before a hook runs reads as null:
        // isAnyChannelBusy then reports false, and runBeside gets a null parent.
        QPointer<TfrmMain> mainWindow = qobject_cast<TfrmMain *>(owner);
        hooks.isAnyChannelBusy = [mainWindow] { return mainWindow && mainWindow->IsAnyChannelBusy(); };
        // Login counts as passed only when LoginUser returns mrOk.
        hooks.login = [] { return LoginUser() == mrOk; };
        // Ends the program once the maintenance has returned to the event loop.
        hooks.terminate = [] { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); };
        // The compaction and the backup's copy of years of results run beside the window, in a box of their own.
        hooks.runBeside = [mainWindow](const QString &caption, BackgroundTask::Work work, QString *error) {
            return TaskDialog::Run(mainWindow, caption, std::move(work), error);
        };
        return DatabaseMaintenance(std::move(hooks));
    };
    // The compress, backup and restore routines differ only in the DatabaseMaintenance method they
    // call.
    registry.registerShow(WindowKind::DatabaseCompress, [maintenance](QObject *owner, const QVariantList &) {
        maintenance(owner).Compress();
        return QVariant();
    });
    registry.registerShow(WindowKind::DatabaseBackUp, [maintenance](QObject *owner, const QVariantList &) {
        maintenance(owner).BackUp();
        return QVariant();
    });
    registry.registerShow(WindowKind::DatabaseRestore, [maintenance](QObject *owner, const QVariantList &) {
        maintenance(owner).Restore();
        return QVariant();
    });
}

// The downloads from the servers and their windows, and the LED board.
void registerDownloads(WindowRegistry &registry)
{
    // The first argument is passed as an int. The status gauge is passed only when the owner is
    // the main window, and nullptr otherwise.
    registry.registerShow(WindowKind::UpdateThread, [](QObject *owner, const QVariantList &args) {
        auto *mainWindow = qobject_cast<TfrmMain *>(owner);
        StartUpdateThread(args.value(0).toInt(), mainWindow ? mainWindow->statusGauge() : nullptr);
        return QVariant();
    });
    // Each download gets a CheckKindStore of its own. The progress and done callbacks reach the
    // main window only while it still exists.
    registry.registerShow(WindowKind::CheckKindDownload, [](QObject *owner, const QVariantList &) {
        QPointer<TfrmMain> mainWindow = qobject_cast<TfrmMain *>(owner);
        StartCheckKindDownload(
            std::make_shared<CheckKindStore>(),
            [mainWindow](int done, int total) {
                if (mainWindow)
                    mainWindow->CheckKindDownloadProgress(done, total);
            },
            [mainWindow](int code) {
                if (mainWindow)
                    mainWindow->CheckKindDownloadDone(code);
            });
        return QVariant();
    });
    registry.registerShow(WindowKind::MessageDownload, [](QObject *, const QVariantList &) {
        StartMessageDownload();
        return QVariant();
    });
    // The first argument, as an int, selects what the messages window shows.
    registry.registerShow(WindowKind::Messages, [](QObject *, const QVariantList &args) {
        TFrmVeltroMessages::ShowMessagesForm(args.value(0).toInt());
        return QVariant();
    });
    registry.registerShow(WindowKind::CheckTask, [](QObject *owner, const QVariantList &) {
        TfrmCheckTask::ShowCheckTaskForm(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
    registry.registerShow(WindowKind::RegionalDownload, [](QObject *, const QVariantList &) {
        // The regional download runs against the wait form from WaitFormOfWindows.
        DownloadRegionalBaseData(WaitFormOfWindows());
        return QVariant();
    });
    registry.registerShow(WindowKind::LEDExport, [](QObject *owner, const QVariantList &) {
        TfrmLED::ShowLEDExportForm(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
    // Here the returned QVariant carries the station's web site, so the caller reads the result
    // rather than an empty value.
    registry.registerShow(WindowKind::StationWebSite,
                          [](QObject *, const QVariantList &) { return QVariant(StationWebSite()); });
}

// The main window's stored records of instruments and its imports.
void registerMainWindowRecords(WindowRegistry &registry)
{
    // The arguments arrive in the order item, channel, data, unit. A missing argument becomes an
    // empty string, because QVariantList::value returns a default-constructed QVariant.
    registry.registerShow(WindowKind::StoreOptizen2120Data, [](QObject *owner, const QVariantList &a) {
        if (auto *w = qobject_cast<TfrmMain *>(owner))
            w->DATAChecker1ReceiveOptizen2120Data(a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                                  a.value(3).toString());
        return QVariant();
    });
    // The fourth argument becomes the reading. A missing or non-numeric value converts to 0.0.
    registry.registerShow(WindowKind::StoreQELD10CheckData, [](QObject *owner, const QVariantList &a) {
        if (auto *w = qobject_cast<TfrmMain *>(owner))
            w->DATAChecker1ReceiveQELD10CheckData(a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                                  a.value(3).toDouble());
        return QVariant();
    });
    registry.registerShow(WindowKind::StoreANCCheckData, [](QObject *owner, const QVariantList &a) {
        if (auto *w = qobject_cast<TfrmMain *>(owner))
            w->DATAChecker1ReceiveANCCheckData(a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                               a.value(3).toString());
        return QVariant();
    });
    // The arguments are the menu entry's tag and caption. In LoadInstrumentFile, tag 2 opens the
    // JiDa text import instead of a file dialog.
    registry.registerShow(WindowKind::LoadInstrumentFile, [](QObject *owner, const QVariantList &a) {
        if (auto *w = qobject_cast<TfrmMain *>(owner))
            w->LoadInstrumentFile(a.value(0).toInt(), a.value(1).toString());
        return QVariant();
    });
    // The first argument is the check type passed on to the workbook import.
    registry.registerShow(WindowKind::ImportCheckRecordsExcel, [](QObject *owner, const QVariantList &a) {
        if (auto *w = qobject_cast<TfrmMain *>(owner))
            w->ImportCheckRecordsExcel(a.value(0).toInt());
        return QVariant();
    });
    // JiDaText::Run takes the owner as it comes, without a cast to the main window.
    registry.registerShow(WindowKind::ImportJiDaText, [](QObject *owner, const QVariantList &) {
        JiDaText::Run(owner);
        return QVariant();
    });
}

}  // namespace

// The subsystem registrations run in this fixed sequence. Some receive the registry, and the
// others take no registry argument.
void RegisterProgramWindows()
{
    // One line per subsystem's windows, as they land.
    WindowRegistry &registry = WindowRegistry::instance();
    registerDictionaries(registry);
    registerShellServices(registry);
    RegisterSystemWindows();
    RegisterCheckResultWindows();
    RegisterChannelWindows(registry);
    RegisterContrastLibrary();
    RegisterStatisticsWindows();
    RegisterTesterWindows(registry);
    RegisterFoodCheckWindows();
    RegisterMicroplateWindows();
    RegisterTMYQ808GWindows(registry);
    RegisterInstrumentWindows(registry);
    RegisterExchangeWindows(registry);
    registerDownloads(registry);
    registerMainWindowRecords(registry);
}
