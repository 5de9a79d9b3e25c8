#pragma once
// The windows and services the main window opens or forwards to, each under a fixed kind name. A window's unit
// registers its show routine once at start-up (RegisterWindows of its subsystem) and marks its single instance
// open in its constructor; the QPointer clears itself when the window is destroyed. The main window only calls
// the registry, so an action whose window is not part of the program yet does nothing instead of failing.
//
// Kind names are the show routine names (see WindowKind below); a routine that serves several forms takes the
// form's class name as its first argument (ShowDictionaryForm).
//
// A window that the main window calls is of a typed kind (WindowKindOf): the kind names the interfaces its window
// implements (foundation/shell/InstrumentReceivers.h and the like), markOpen refuses at compile time a window that
// lacks one, and window<Interface>(kind) finds the open window as one of them.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <type_traits>

// A kind name whose window implements Interfaces.
template <class... Interfaces>
class WindowKindOf : public QString
{
public:
    explicit WindowKindOf(const QString &name) : QString(name) {}
};

class WindowRegistry
{
public:
    // owner: the main window (or the panel a window is placed in); args as the kind documents them.
    using ShowRoutine = std::function<QVariant(QObject *owner, const QVariantList &args)>;

    static WindowRegistry &instance();

    void registerShow(const QString &kind, ShowRoutine routine);
    void unregisterShow(const QString &kind);
    bool hasShow(const QString &kind) const;
    // Runs the kind's show routine; nullopt when no routine is registered (the call does nothing).
    std::optional<QVariant> show(const QString &kind, QObject *owner = nullptr, const QVariantList &args = {});

    // The single instance of a window kind (channel windows add the channel: kind + ":" + number).
    void markOpen(const QString &kind, QObject *window);
    template <class Window, class... Interfaces>
    void markOpen(const WindowKindOf<Interfaces...> &kind, Window *window)
    {
        static_assert((std::is_base_of_v<Interfaces, Window> && ...),
                      "the window does not implement every interface of its kind");
        markOpen(static_cast<const QString &>(kind), static_cast<QObject *>(window));
    }
    void markClosed(const QString &kind, QObject *window);
    bool isOpen(const QString &kind) const { return window(kind) != nullptr; }
    QObject *window(const QString &kind) const;
    // The open window of a typed kind as one of its interfaces; null when none is open.
    template <class Interface, class... Interfaces>
    Interface *window(const WindowKindOf<Interfaces...> &kind) const
    {
        static_assert((std::is_same_v<Interface, Interfaces> || ...),
                      "the kind's window does not offer this interface");
        return dynamic_cast<Interface *>(window(static_cast<const QString &>(kind)));
    }
    static QString channelKey(const QString &kind, int channel) { return kind + QLatin1Char(':') + QString::number(channel); }

    // Kinds with a registered routine (for the log and the tests).
    QStringList registeredKinds() const;
    // Forgets everything (tests).
    void clear();

private:
    QHash<QString, ShowRoutine> routines_;
    QHash<QString, QPointer<QObject>> open_;
};

class CommandResultReceiver;
class DataErrorReceiver;
class OptizenReceiver;
class PlateReceiver;
class ReadErrorReceiver;
class RecordReceiver;
class ReopenableQuery;
class SilenceReceiver;
class SPR88Receiver;
class TaskNoticeReceiver;
class YXXPR8TReceiver;

// The kinds the main window uses. Arguments in brackets.
namespace WindowKind {
inline const QString CheckPesticideChild = QStringLiteral("ShowCheckPesticideChild");  // [channel]; owner: parent
inline const WindowKindOf<PlateReceiver, CommandResultReceiver, ReadErrorReceiver> MBYCheck{
    QStringLiteral("ShowMBYCheckForm")};
// The microplate record query (owner: the main window).
inline const QString MBYCheckQuery = QStringLiteral("ShowMBYCheckQuery");
inline const QString AutoSaveHistory = QStringLiteral("ShowAutoSaveHistory");  // [provider]
inline const QString Optizen2120 = QStringLiteral("ShowOptizen2120Form");
inline const WindowKindOf<SPR88Receiver> SPR88Check{QStringLiteral("ShowSPR88Check")};
inline const WindowKindOf<PlateReceiver, CommandResultReceiver, DataErrorReceiver, SilenceReceiver> MK3Check{
    QStringLiteral("ShowMK3Check")};
inline const WindowKindOf<PlateReceiver> DNM9602Check{QStringLiteral("ShowDNM9602CheckForm")};
// The pesticide result entry; each returns whether the save button ended disabled.
// [channel, isEdit, rate, vresultID, providerKind, checkModeType]
inline const QString CheckResult = QStringLiteral("ShowCheckResultForm");
// [channel, userID, rate, checkTime]
inline const QString AutoSavedResult = QStringLiteral("ShowAutoSavedResult");
// [channel, providerKind, rate, checkTime]
inline const QString InstrumentResult = QStringLiteral("ShowInstrumentResult");
// The food-check entries; each returns true when the dialog closed by a save.
// [isEdit, foodCheckID, valueEditable]; none given: a new record
inline const QString CheckMeatResult = QStringLiteral("ShowCheckMeatResultForm");
// [isEdit, foodCheckID, resultEditable]; none given: a new record
inline const QString CheckOthersResult = QStringLiteral("ShowCheckOthersResultForm");
// [sampleName, checkDate, billNo, checkProject, resultValue, unit, standardValue, verdictText] of one reading
inline const QString CheckOthersResultPrefilled = QStringLiteral("ShowCheckOthersResultFormPrefilled");
// [isEdit, foodCheckID]; none given: a new record
inline const QString GCCheck = QStringLiteral("ShowGCCheckForm");
// [results (lines of a name, "=" and a value), pictureFile] handed over by another program
inline const QString GCCheckWithResults = QStringLiteral("ShowGCCheckFormWithResults");
inline const QString LoadTMFileData = QStringLiteral("ShowLoadTMFileDataForm");
inline const QString ImportGDYQ501MA2 = QStringLiteral("ShowImportCheckResultGDYQ501MA2Form");
inline const QString ImportWQSR = QStringLiteral("ShowImportCheckResultWQSRForm");
inline const QString ImportMecasys = QStringLiteral("ShowImportMecasysForm");  // [file]
inline const QString TMYQ808GCheck = QStringLiteral("ShowTMYQ808GCheckForm");
inline const QString StatDaily = QStringLiteral("ShowStatDailyForm");
inline const QString LEDExport = QStringLiteral("ShowLEDExportForm");
inline const WindowKindOf<TaskNoticeReceiver> CheckTask{QStringLiteral("ShowCheckTaskForm")};
inline const QString Messages = QStringLiteral("ShowMessagesForm");  // [0]
inline const QString ViewLog = QStringLiteral("ShowViewLog");
inline const QString SetPassword = QStringLiteral("ShowSetPassword");
inline const QString Statistics = QStringLiteral("ShowStatisticsWindow");  // [provider]
// [clenbuterol mode]
inline const WindowKindOf<OptizenReceiver, ReopenableQuery> QueryCheckOthers{
    QStringLiteral("ShowQueryCheckOthersForm")};
inline const QString QueryGCCheck = QStringLiteral("ShowQueryGCCheckForm");
inline const QString QueryCheckProxy = QStringLiteral("ShowQueryCheckProxyForm");
inline const QString SampleReg = QStringLiteral("ShowSampleReg");
inline const QString QueryStatDaily = QStringLiteral("ShowQueryStatDailyForm");
inline const QString AllVreStat = QStringLiteral("ShowAllVreStat");
inline const QString RptCheckStat = QStringLiteral("ShowRptCheckStat");
// Returns [file, condition, condition values] or nothing.
inline const QString DataNetSend = QStringLiteral("ShowDataNetSendDialog");
inline const QString UploadFile = QStringLiteral("ShowUploadFileForm");
inline const QString Dictionary = QStringLiteral("ShowDictionaryForm");  // [form class name]
inline const QString CheckPesticideOptions = QStringLiteral("ShowCheckPesticideOptions");
inline const QString DeviceOptions = QStringLiteral("ShowDeviceOptions");  // returns true on OK
inline const QString SystemOptions = QStringLiteral("ShowSystemOptions");
inline const QString TimerPanel = QStringLiteral("ShowTimerPanel");
inline const QString About = QStringLiteral("ShowAbout");
inline const WindowKindOf<YXXPR8TReceiver, CommandResultReceiver> YXXPR8TCheck{QStringLiteral("ShowYXXPR8TCheck")};
inline const QString PesticideMeasure = QStringLiteral("ShowPesticideMeasure");  // [name, rate]
inline const QString WaitForm = QStringLiteral("ShowWaitForm");
inline const QString PlayAudioPrompt = QStringLiteral("PlayAudioPrompt");  // [name]
// Database maintenance of the main window: [] each.
inline const QString DatabaseCompress = QStringLiteral("DatabaseCompress");
inline const QString DatabaseBackUp = QStringLiteral("DatabaseBackUp");
inline const QString DatabaseRestore = QStringLiteral("DatabaseRestore");
// Workers started by the main window.
inline const QString MessageDownload = QStringLiteral("StartMessageDownload");
inline const QString UpdateThread = QStringLiteral("StartUpdateThread");  // [mode]; owner: the main window (gauge)
inline const QString CheckKindDownload = QStringLiteral("StartCheckKindDownload");  // owner: the main window
inline const QString RegionalDownload = QStringLiteral("DownloadRegionalBaseData");
inline const QString StationWebSite = QStringLiteral("GetWebSite");  // returns the page address of server 0
// The main window's own record imports and stored-record reads (they extend the main window).
inline const QString ImportCheckRecordsExcel = QStringLiteral("ImportCheckRecordsExcel");  // [check type "1"/"2"]
inline const QString LoadInstrumentFile = QStringLiteral("LoadInstrumentFile");  // [tag, instrument name]
inline const QString ImportJiDaText = QStringLiteral("ImportJiDaText");
// The import window of an instrument's export file: [kind (the entry's tag), file name, device name]; modal,
// returns when the window has closed and throws when it cannot be created.
inline const QString LoadOData = QStringLiteral("ShowLoadODataForm");
inline const QString ReadQELDRecords = QStringLiteral("actLoadQELDData");
inline const QString ReadPR202Records = QStringLiteral("ActPR202LoadFromDevice");
inline const QString LinkGDYN308S = QStringLiteral("actLoadGDYN308S");
inline const QString ReadYXXPR8TRecords = QStringLiteral("actLoadYXXPR8T");
// Where the instrument's events go beyond the windows above (the main window calls them as the events arrive).
// modal; the open window gets records
inline const WindowKindOf<RecordReceiver> GDYNLoadData{QStringLiteral("ShowGDYNLoadDataForm")};
// [sample name, check time, sample no, project, value, unit, standard value, verdict] of one SF-510 record
inline const QString TempCheckData = QStringLiteral("AppendTempCheckData");
// The KHB ST-360 measurement settings dialog (owner: the instrument component); true on OK, after which the
// component reads [KHBSTOption].
inline const QString KHBST360 = QStringLiteral("TfrmKHBST360.Execute");
// Asks for all records or those since a date: returns [readAll, sinceDate] on OK, nothing on cancel.
inline const QString PR202ReadCheckResult = QStringLiteral("ShowPR202ReadCheckResultForm");
// The main window's storing of instrument records: [item, channel, data, unit] / [project, time, sample no, value].
inline const QString StoreOptizen2120Data = QStringLiteral("DATAChecker1ReceiveOptizen2120Data");
inline const QString StoreQELD10CheckData = QStringLiteral("DATAChecker1ReceiveQELD10CheckData");
inline const QString StoreANCCheckData = QStringLiteral("DATAChecker1ReceiveANCCheckData");
}  // namespace WindowKind
