#pragma once
// The main window: the MDI frame with the menus, tool bar and actions of the program, the status bars, the
// pesticide channel windows (one MDI child per channel, or 32 windows on four tab pages), its timers and the close
// checks. The windows it opens are reached through the WindowRegistry; its instrument component (DATAChecker1)
// through InstrumentComponent, whose events it routes to those windows.
#include "app/mainwindow/InstrumentComponent.h"
#include "foundation/shell/MainWindowRules.h"
#include "foundation/shell/forms/MainWindowLink.h"

#include <QDateTime>

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class ChannelWindow;
class PacedSequence;
class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;

class TfrmMain : public QMainWindow, public ChannelPanelHost
{
    Q_OBJECT
public:
    // Takes the instrument component; without one, the real component (CheckerComponent).
    explicit TfrmMain(std::unique_ptr<InstrumentComponent> component = {}, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The one main window while it exists (frmMain).
    static TfrmMain *Instance();

    QAction *action(const QString &name) const;
    QMenu *menu(const QString &objectName) const;
    QMdiArea *mdiArea() const { return mdi_; }
    MainInstrument &instrument() { return *instrument_; }
    InstrumentComponent &component() { return *instrument_; }

    // Operations other windows call.
    void SetChannelActionChecked(int channel, bool checked);
    void ShowChannelPanel(bool visible) override;
    // The configured instrument's driver type.
    int InstrumentDriverType() const override;
    bool IsAnyChannelBusy() const;
    // The channel's window: an MDI child, or for the 32-channel drivers the window on the tab pages.
    QWidget *FindChannelWindow(int channel) const;
    void OpenChannelWindows();
    void OpenChannelPanels();
    void ToggleChannel(int channel, bool open);
    // WindowTileVertical1: the channel windows activated in their order, then the vertical tile.
    void TileWindowsVertically();
    // Configures the component from SysSetup.ini and activates it; a port that cannot be opened only warns, naming
    // the port and the cause.
    void ApplyDriverSettings();
    void BuildImportMenu();

    // Instrument operations of the plate and SPR-88 windows. The component's refusals reach the caller.
    void StartInstrumentRead();
    void DisconnectInstrument();
    void SendSPR88Command(const QString &text);
    // The stored-record reads of the tester's memory (the actions of the same names).
    void actLoadGDYN308SExecute();
    void actLoadQELDDataExecute();
    void actLoadYXXPR8TExecute();
    void ActPR202LoadFromDeviceExecute();
    // The records that instruments hand over finished (the registry's store kinds call these): stored as
    // food-check records, then shown in the other-methods query. Optizen readings are stored only while that query
    // is open; QELD-10 and ANC records open it.
    void DATAChecker1ReceiveOptizen2120Data(const QString &item, const QString &channel, const QString &data,
                                            const QString &unit);
    void DATAChecker1ReceiveQELD10CheckData(const QString &project, const QString &time, const QString &sampleNo,
                                            double value);
    void DATAChecker1ReceiveANCCheckData(const QString &project, const QString &time, const QString &sampleNo,
                                         const QString &value);
    // An entry of the import menu (actLoad): the instrument's export file through its import window; the text
    // entries run the text import.
    void LoadInstrumentFile(int tag, const QString &caption);
    // The workbook import of check records (actImportQueryCheck with check type 1, actImportGCC with 2): records
    // from sheet 1, items from sheet 2, through the food-check workbook importer.
    void ImportCheckRecordsExcel(int checkType);
    // A KRVZ517H memory read starts: its results are numbered from 1 again (their channel).
    void BeginStoredResultRead() { storedResultPosition_ = 0; }

    // Status bar panels 0..4 of StatusBar1 and 0..2 of StatusBar2.
    void SetStatusText(int panel, const QString &text);
    QString StatusText(int panel) const;
    void SetNoticeText(int panel, const QString &text);
    QString NoticeText(int panel) const;
    QProgressBar *statusGauge() const { return StatusGauge; }
    QStatusBar *noticeBar() const { return StatusBar2; }

    // The pesticide package upload: the gauge follows the upload's chip counters (sent, total).
    void StartUploadGauge();
    void UploadResult(int code);
    static void SetUploadCounters(std::function<QPair<qint64, qint64>()> counters);
    // The check-kind download reports here.
    void CheckKindDownloadProgress(int done, int total);
    void CheckKindDownloadDone(int code);

    // The four timers of the window (Timer1 upload gauge, Timer2 notice bar, Timer3 link time-out, Timer4 poll).
    QTimer *timer(int n) const;
    PacedSequence &panelSequence() const { return *panelSequence_; }

    // Opens addresses (web pages, help); replaced in tests.
    static void SetUrlOpener(std::function<bool(const QUrl &)> opener);

    bool LiveUpdateStarted = false;
    QString UploadCondition;
    QVariantList UploadConditionParams;
    int InvalidResultCount = 0;
    bool FirstContactPending = false;
    int ShownDeviceIndicator = 0;
    int PollTicks = 0;
    bool YXXPR8TLoadPending = false;
    int YXXPR8TFirstIndex = 0;
    bool PR202ReadAll = false;
    QDateTime PR202SinceDate;

    static QString MakerSite() { return QStringLiteral("https://www.veltrosoft.com/"); }
    static QString CustomerName() { return QStringLiteral("TAVO研究所"); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildStatusBars();
    void buildChannelPanels();
    void connectHandlers();
    void formCreate();
    void formShow();
    bool formCloseQuery();
    // Every window holding unsaved work asks about it, in front; false when one of them is kept.
    bool unsavedWorkLetGo();
    void applyHostLaunchMode();
    void openStartScreen();
    void setMenuEntryVisible(const QString &entry, bool visible);
    void setActionVisible(const QString &name, bool visible);
    void runRegistered(const QString &kind, const QVariantList &args = {});
    void runPanelCommand(int button);
    void openChannelWindow(int channel, QWidget *owner);
    QList<ChannelWindow *> visiblePanelWindows() const;
    QMdiSubWindow *channelSubWindow(int channel) const;
    // The vertical tile of every window but `covering` (all of them when it is null), which stays maximised over
    // them.
    void tileWindows(QMdiSubWindow *covering);

    void actCheckPesticideExecute();
    void actImportMecasysExecute();
    void actCheckPesticideHistoryExecute();
    void actDataNetSendExecute();
    void actSetCheckPesticideOptionsExecute();
    void actSetDeviceExecute();
    void actSetEquipmentNoExecute();
    void actDisplayToolbarExecute();
    void actSystemHelpExecute();
    void actUpdateCheckKindExecute();
    void actLiveUpdateExecute();
    void actServerAddrExecute();
    void actUpdateThreadExecute(int mode, bool withGauge);
    void actUpdatePPExecute();
    void actLanguageExecute(const QString &language);
    void actLoadExecute(int tag, const QString &instrument);
    void bindInstrumentEvents();
    void startPoll();
    void pollCheck();
    bool guardedInstrumentCall(const QString &category, const std::function<void()> &call);
    // ApplyDriverSettings without the warning: a failure to open the port reaches the caller.
    void applyDriverSettings();
    void resetSerialLink();
    void showAutoSaveHistory(int provider);
    void openOtherMethodsQuery();
    enum class RecordRefresh { None, Optizen, QELD, ANC };
    void refreshOtherMethodsQuery(RecordRefresh kind, const QString &key = {});

    void DATAChecker1ReceiveCheckdata(int channel, double &x, double &y);
    void DATAChecker1ReceiveCheckResult(double value, const QDateTime &date, int number);
    void DATAChecker1ReceiveNoneIn5Second();
    void DATAChecker1RSComData(const QString &text, bool isReceive);
    void DATAChecker1SeriesDriverDrop(int device, bool &stopChannels);
    void DATAChecker1Optizen2120State(bool linked);
    void DATAChecker1ReceiveOptizen2120Unit(const QString &unit);
    void DATAChecker1YXXPR8TCommandSuccess();
    void DATAChecker1QELDTENLinkSuccess(int records);
    void DATAChecker1QELDTENReceiveComplete();
    void DATAChecker1QELDTENRecordsLeft(int held, int read);
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();

    std::unique_ptr<InstrumentComponent> instrument_;
    QMdiArea *mdi_ = nullptr;
    QHash<QString, QAction *> actions_;
    QHash<QString, QAction *> entries_;  // separators and submenus by their entry names
    QHash<QString, QMenu *> menus_;
    QActionGroup *languages_ = nullptr;
    QToolBar *ToolBarMain = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QStatusBar *StatusBar2 = nullptr;
    QList<QLabel *> panels1_;
    QList<QLabel *> panels2_;
    QProgressBar *StatusGauge = nullptr;
    QWidget *pnlCheckCtl = nullptr;
    QTabWidget *PageControl32Chl = nullptr;
    QList<QWidget *> flowPanels_;
    QTimer *timers_[4] = {};
    PacedSequence *panelSequence_ = nullptr;
    bool shown_ = false;
    // KRVZ517H stored results: their place in the current read, and when the last one came (monotonic ms).
    int storedResultPosition_ = 0;
    qint64 lastStoredResultMs_ = -1;
    int pendingAutoSaveProvider_ = -1;
    // The other-methods query is reopened once per burst of stored records (the ANC records of the burst by key).
    RecordRefresh pendingRefresh_ = RecordRefresh::None;
    QStringList refreshKeys_;
};
