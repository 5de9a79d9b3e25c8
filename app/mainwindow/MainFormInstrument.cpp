// The main window and its instrument component: the settings it is configured from, the operations other windows
// call through the main window, the link time-out and poll timers, the stored-record reads and the routing of every
// event the component raises.
//
// A window that receives instrument events is found as the open window of its kind in the WindowRegistry, as the
// interface of foundation/shell/InstrumentReceivers.h that carries the event (channel windows: ChannelWindow); an
// event for a window that is not open is dropped or goes on to the next window of its route.
#include "app/mainwindow/MainForm.h"

#include "foundation/shell/ChannelWindow.h"
#include "foundation/shell/InstrumentReceivers.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/shell/PacedSequence.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/CheckResultProc.h"
#include "platform/Presenter.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>
#include <climits>
#include <exception>
#include <memory>

namespace {

using D = TDriverType;

D driverOf(const InstrumentComponent &c)
{
    return static_cast<D>(c.DriverType());
}

QString currentExceptionText()
{
    // A bare throw rethrows the exception currently being handled, so this may only be called from
    // inside a catch block; called anywhere else, the language ends the program through
    // std::terminate.
    try {
        throw;
    } catch (const ECheckdateError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

WindowRegistry &windows()
{
    return WindowRegistry::instance();
}

// A plate goes to the first open window of its route, in the order given.
template <class... Kinds>
void sendPlate(const QVector<double> &values, int count, const Kinds &...route)
{
    // deliver reports whether the kind had an open window. The fold over || stops at the first
    // true result, so the later kinds of the route get nothing. With MK3Check and MBYCheck both
    // open, only MK3Check receives the plate; with only MBYCheck open, it receives it.
    const auto deliver = [&](const auto &kind) {
        PlateReceiver *window = windows().window<PlateReceiver>(kind);
        if (window)
            window->ReceivePlateData(values, count);
        return window != nullptr;
    };
    (deliver(route) || ...);
}

// A Boolean setting as the settings files hold it: "False" or 0 is false, any other number true, and a value that
// is no Boolean counts as true.
bool settingSwitch(const QString &text)
{
    // For example, " False " and "0" give false, "2" gives true, and "yes" gives true.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // A text that parses as a whole number decides by being non-zero; a text that does not parse
    // falls through to true.
    if (const auto n = NumberText::toInteger(t))
        return *n != 0;
    return true;
}

// The analyses that one silence of the instrument stopped: each stopped window shows why in its status line, the
// main window's status bar names them all, and the log gets one record per channel. No box: nobody may be at the
// station to answer it, and a box per channel would pile up.
class StopReport
{
public:
    // A link fault text means the link was lost; no text means the instrument fell silent. The
    // time is taken once, so every notice of one stop carries the same time.
    StopReport(TfrmMain &main, const QString &linkFault)
        : main_(main)
        , cause_(linkFault.isEmpty() ? AnalysisStop::Cause::Silence : AnalysisStop::Cause::LinkLost)
        , linkFault_(linkFault)
        , time_(Clock::now().time())
    {
    }

    void add(ChannelWindow &window)
    {
        const int channel = window.ChannelNo();
        channels_ << channel;
        window.ShowStopNotice(AnalysisStop::ChannelNotice(channel, time_, cause_));
        Mylog::WriteQuietly(AnalysisStop::LogText(channel, cause_, linkFault_), AnalysisStop::LogCategory());
        // The main status text is rebuilt from all the channels added so far, so after the last
        // add it names every stopped channel.
        main_.SetStatusText(3, AnalysisStop::MainNotice(channels_, time_, cause_));
    }

private:
    TfrmMain &main_;
    AnalysisStop::Cause cause_;
    QString linkFault_;
    QTime time_;
    QList<int> channels_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Settings and operations

void TfrmMain::ApplyDriverSettings()
{
    // Whatever applyDriverSettings throws, including a port that Activate cannot open, is logged
    // and turned into one warning that carries the cause; the window keeps running without an open
    // port.
    try {
        applyDriverSettings();
    } catch (...) {
        const QString cause = currentExceptionText();
        Mylog::WriteQuietly(cause, QStringLiteral("ApplyDriverSettings"));
        MyApp::ShowWarning(MainInstrument::PortFailureText(
            QStringLiteral("通讯端口打开失败！请检查设置或是否已被其它程序占用！"), cause));
    }
}

void TfrmMain::applyDriverSettings()
{
    // An unreadable retry count must not stop the window's creation: its default serves and the cause is logged.
    const QString tranNum = MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("TranNum"), false,
                                              QStringLiteral("3"));
    // The retry count falls back to 3 unless the stored text is a whole number within int range.
    // For example, "5" gives 5, and "abc" gives 3 and a log record.
    int retries = 3;
    if (const auto n = NumberText::toInteger(tranNum.trimmed()); n && *n >= INT_MIN && *n <= INT_MAX)
        retries = int(*n);
    else
        Mylog::WriteQuietly(QStringLiteral("[CheckPesticideOptions] TranNum is no whole number: ") + tranNum,
                            QStringLiteral("ApplyDriverSettings"));
    // The component is deactivated before its settings change, so the new driver and port only
    // take effect at the Activate below.
    instrument_->Deactivate();
    instrument_->setDriverType(MyReg::ReadSystemInteger(QStringLiteral("DeviceIndicator"), DefaultDeviceIndicator));
    instrument_->setCommport(MyReg::ReadSystemString(QStringLiteral("Comport"), QStringLiteral("COM1")));
    instrument_->setRetryNum(retries);
    instrument_->setSocketPort(MyReg::ReadSystemInteger(QStringLiteral("SocketPort"), 8001));
    instrument_->setPortType(MyReg::ReadSystemInteger(QStringLiteral("PortType"), 0));
    // A new folder's first start: no port was ever chosen, so none is opened and nothing fails; the status bar says
    // where to choose one.
    if (!MainWindowRules::InstrumentWasSet()) {
        SetStatusText(3, MainWindowRules::InstrumentNotSetNotice());
        return;
    }
    // Only the not-set notice is cleared; any other text in panel 3 stays.
    if (StatusText(3) == MainWindowRules::InstrumentNotSetNotice())
        SetStatusText(3, QString());
    instrument_->Activate();
}

// The DNM-9602 drivers are read through the poll timer (Timer4 sends a link request each tick);
// the other listed drivers get one request; any other driver does nothing.
void TfrmMain::StartInstrumentRead()
{
    PollTicks = 0;
    switch (driverOf(*instrument_)) {
    case D::DNM9602:
    case D::DNM9602OLD: startPoll(); break;
    case D::DG5033A: instrument_->ImportDG5033AFile(); break;
    case D::KHBSt360: instrument_->SendKHBST360Measure(); break;
    case D::HZTM96H: instrument_->SendHZTM96HMeasure(0, 0, 0, 0, 0); break;
    case D::MK3: instrument_->SendMK3Read(); break;
    default: break;
    }
}

// Only the DNM-9602 drivers and MK3 have a disconnect command; for every other driver this does
// nothing.
void TfrmMain::DisconnectInstrument()
{
    switch (driverOf(*instrument_)) {
    case D::DNM9602:
    case D::DNM9602OLD: instrument_->SendDNM9602Release(); break;
    case D::MK3: instrument_->SendMK3Stop(); break;
    default: break;
    }
}

void TfrmMain::SendSPR88Command(const QString &text)
{
    instrument_->SendText(text);
}

// Returns false after logging under the category and warning the user. The callers start the link
// time-out timer (timers_[2], Timer3) only when this returns true.
bool TfrmMain::guardedInstrumentCall(const QString &category, const std::function<void()> &call)
{
    try {
        call();
        return true;
    } catch (...) {
        Mylog::WriteQuietly(currentExceptionText(), category);
        MyApp::ShowWarning(QStringLiteral("仪器连接失败，请确定仪器连接是否正常"));
        return false;
    }
}

void TfrmMain::actLoadGDYN308SExecute()
{
    // The time-out is stopped by OnGDYN3085LinkSuccess; if the link success never comes,
    // Timer3Timer warns.
    if (guardedInstrumentCall(QStringLiteral("actLoadGDYN308S"), [this] { instrument_->SendGDYN308SLink(); }))
        timers_[2]->start();
}

void TfrmMain::actLoadQELDDataExecute()
{
    // The dialog answers with a list: [0] is the read-everything flag and [1] is the date to start
    // from. No answer, or fewer than two entries, means the read was cancelled.
    const auto answer = WindowRegistry::instance().show(WindowKind::PR202ReadCheckResult, this);
    if (!answer || answer->toList().size() < 2)
        return;
    const QVariantList chosen = answer->toList();
    // Reading everything starts the range at 1900-01-01. The range ends tomorrow, so today's
    // records are included.
    const QString from = chosen[0].toBool() ? QStringLiteral("1900-01-01")
                                            : chosen[1].toDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = Clock::now().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    if (guardedInstrumentCall(QStringLiteral("actLoadQELDData"), [&] { instrument_->ReadQELDRecords(from, to); }))
        timers_[2]->start();
}

void TfrmMain::actLoadYXXPR8TExecute()
{
    // The flag is cleared first, so a driver other than YXXPR8T leaves no pending load. It is set
    // before the request because DATAChecker1YXXPR8TCommandSuccess checks it when the answer
    // comes, and it is cleared again if the request is refused.
    YXXPR8TLoadPending = false;
    if (driverOf(*instrument_) != D::YXXPR8T)
        return;
    YXXPR8TLoadPending = true;
    if (guardedInstrumentCall(QStringLiteral("actLoadYXXPR8T"), [this] { instrument_->SendYXXPR8TLoadRequest(); }))
        timers_[2]->start();
    else
        YXXPR8TLoadPending = false;
}

// The plain PR202 is read with one request. The PR202C10 is read through the poll timer, where
// Timer4 asks for its results on each tick.
void TfrmMain::ActPR202LoadFromDeviceExecute()
{
    const D driver = driverOf(*instrument_);
    if (driver != D::PR202 && driver != D::PR202C10) {
        MyApp::ShowError(QStringLiteral("当前仪器设置不是PR202农残仪!请更改设置后再尝试!"));
        return;
    }
    const auto answer = WindowRegistry::instance().show(WindowKind::PR202ReadCheckResult, this);
    if (!answer || answer->toList().size() < 2)
        return;
    const QVariantList chosen = answer->toList();
    // The flag and the start date are the filter that DATAChecker1ReceiveCheckResult applies to
    // each PR202 result.
    PR202ReadAll = chosen[0].toBool();
    PR202SinceDate = QDateTime(chosen[1].toDate(), QTime(0, 0));
    if (driver == D::PR202)
        guardedInstrumentCall(QStringLiteral("ActPR202LoadFromDevice"), [this] { instrument_->ReadPR202Results(); });
    else
        startPoll();
}

// ---------------------------------------------------------------------------------------------------------------
// Timers

void TfrmMain::startPoll()
{
    // The tick count is reset so that the limit in pollCheck counts from this start.
    PollTicks = 0;
    timers_[3]->start();
}

void TfrmMain::pollCheck()
{
    // The limit is reached on the 11th tick without an answer. Answers stop timers_[3] before this
    // happens: a DNM-9602 plate, a PR202 result or a silence.
    if (PollTicks > 10) {
        timers_[3]->stop();
        MyApp::ShowWarning(QStringLiteral("仪器通讯失败！请检查仪器连接是否正常"));
        PollTicks = 0;
    }
}

void TfrmMain::Timer3Timer()
{
    // The time-out timer stops itself here, so the warning comes once per request.
    timers_[2]->stop();
    MyApp::ShowWarning(QStringLiteral("仪器连接失败！请检查连接设置"));
    // A pending YXXPR8T load is dropped and its gauge hidden, so a late command success does not
    // ask for a record range.
    if (YXXPR8TLoadPending) {
        StatusGauge->hide();
        YXXPR8TLoadPending = false;
    }
}

void TfrmMain::Timer4Timer()
{
    // A refused request counts as a tick without an answer; the poll check ends it.
    try {
        switch (driverOf(*instrument_)) {
        case D::PR202C10: instrument_->ReadPR202C10Results(); break;
        case D::DNM9602:
        case D::DNM9602OLD: instrument_->SendDNM9602Link(); break;
        default: break;
        }
    } catch (...) {
        Mylog::WriteQuietly(currentExceptionText(), QStringLiteral("InstrumentPoll"));
    }
    // The tick is counted whether the request went out or was refused.
    ++PollTicks;
    pollCheck();
}

// ---------------------------------------------------------------------------------------------------------------
// Events

void TfrmMain::bindInstrumentEvents()
{
    TDATACheckerEvents &e = instrument_->events();
    // The TChannelID is dropped. x and y are passed by reference, so the window's changes to them
    // reach the component.
    e.onReceiveCheckdata = [this](int channel, TChannelID, double &x, double &y) {
        DATAChecker1ReceiveCheckdata(channel, x, y);
    };
    e.onReceiveCheckResult = [this](double value, const QDateTime &date, int number) {
        DATAChecker1ReceiveCheckResult(value, date, number);
    };
    // Both arguments are ignored; the bool keeps whatever value the component gave it.
    e.onReceiveNoneIn5Second = [this](double, bool &) { DATAChecker1ReceiveNoneIn5Second(); };
    e.onRSComData = [this](const uint8_t *, uint16_t, const QString &text, bool isReceive) {
        DATAChecker1RSComData(text, isReceive);
    };
    e.onSeriesDriverSetResult = [](int, bool ok) {
        MyApp::ShowInfo(ok ? QStringLiteral("通道设置成功！") : QStringLiteral("通道设置失败！"));
    };
    e.onSeriesDriverDrop = [this](int device, bool &stop) { DATAChecker1SeriesDriverDrop(device, stop); };
    e.OnOptizen2120State = [this](bool linked) { DATAChecker1Optizen2120State(linked); };
    e.OnReceiveOptizen2120Data = [this](const QString &item, const QString &channel, const QString &data,
                                        const QString &unit) {
        // Optizen readings go through the registered store kind, which calls
        // DATAChecker1ReceiveOptizen2120Data.
        runRegistered(WindowKind::StoreOptizen2120Data, {item, channel, data, unit});
    };
    e.OnReceiveOptizen2120Unit = [this](const QString &unit) { DATAChecker1ReceiveOptizen2120Unit(unit); };
    e.OnReceiveSPR88CControl = [] {
        if (auto *w = windows().window<SPR88Receiver>(WindowKind::SPR88Check))
            w->ReceiveSPR88CControl();
    };
    e.OnReceiveSPR88CData = [](const QVector<double> &values) {
        if (auto *w = windows().window<SPR88Receiver>(WindowKind::SPR88Check))
            w->ReceiveSPR88CData(values);
    };
    e.OnReceiveSPR88Data = [](const QStringList &lines, int count) {
        if (auto *w = windows().window<SPR88Receiver>(WindowKind::SPR88Check))
            w->ReceiveSPR88Data(lines, count);
    };
    // The 96-well window first; the enzyme-immunoassay window only when no 96-well window is open.
    e.OnReceiveMK3Data = [](const QVector<double> &values, int count) {
        sendPlate(values, count, WindowKind::MK3Check, WindowKind::MBYCheck);
    };
    // Unlike plates, a command success reaches both windows when both are open.
    e.OnMK3CommandSuccess = [] {
        if (auto *w = windows().window<CommandResultReceiver>(WindowKind::MK3Check))
            w->HandleCommandSuccess();
        if (auto *w = windows().window<CommandResultReceiver>(WindowKind::MBYCheck))
            w->HandleCommandSuccess();
    };
    e.OnReceiveMK3DataError = [](const QString &) {
        if (auto *w = windows().window<DataErrorReceiver>(WindowKind::MK3Check))
            w->HandleDataError();
    };
    e.OnReceiveYXXPR8TData = [](const QVector<double> &values) {
        if (auto *w = windows().window<YXXPR8TReceiver>(WindowKind::YXXPR8TCheck))
            w->ReceiveYXXPR8TData(values);
    };
    e.OnYXXPR8TCommandSuccess = [this] { DATAChecker1YXXPR8TCommandSuccess(); };
    // The link success ends the link time-out and opens the GDYN load window, which then receives
    // the records of OnReceiveGDYN3085LoadData.
    e.OnGDYN3085LinkSuccess = [this] {
        timers_[2]->stop();
        runRegistered(WindowKind::GDYNLoadData);
    };
    e.OnReceiveGDYN3085LoadData = [](const QStringList &records, int count) {
        if (auto *w = windows().window<RecordReceiver>(WindowKind::GDYNLoadData))
            w->AddLoadedRecords(records, count);
    };
    // A DNM-9602 plate is the answer to the poll, so polling stops before the plate is delivered.
    e.OnReceiveDNM9602Data = [this](const QVector<double> &values, int count) {
        timers_[3]->stop();
        sendPlate(values, count, WindowKind::DNM9602Check, WindowKind::MBYCheck);
    };
    // An invalid command checks the poll limit without counting another tick.
    e.OnDNM9602CommandInvalid = [this] { pollCheck(); };
    e.OnDNM9602Disconnect = [] { MyApp::ShowInfo(QStringLiteral("已和普朗DNM-9602断开连接！")); };
    // DG5033A and KHB ST-360 plates go only to the enzyme-immunoassay window; there is no fallback
    // window.
    const auto toEnzymeWindow = [](const QVector<double> &values, int count) {
        sendPlate(values, count, WindowKind::MBYCheck);
    };
    e.OnReceiveDG5033AData = toEnzymeWindow;
    e.OnReceiveKHBST360Data = toEnzymeWindow;
    // A KHB ST-360 plate that cannot be read ends in the component's error path (already logged); the enzyme
    // window tells the user, who would otherwise wait for a plate that never comes.
    e.OnInstrumentError = [this](const QString &text) {
        if (driverOf(*instrument_) != D::KHBSt360)
            return;
        if (auto *w = windows().window<ReadErrorReceiver>(WindowKind::MBYCheck))
            w->HandleReadError(text);
    };
    // HZTM96H and SF510 plates go only to the 96-well window; with that window closed they are
    // dropped.
    const auto toWellWindow = [](const QVector<double> &values, int count) {
        sendPlate(values, count, WindowKind::MK3Check);
    };
    e.OnReceiveHZTM96HData = toWellWindow;
    e.OnReceiveSF510CheckData = toWellWindow;
    e.OnReceiveSF510Data = [this](const QString &sampleName, const QString &checkTime, const QString &sampleNo,
                                  const QString &project, const QString &value, const QString &unit,
                                  const QString &standard, const QString &verdict) {
        runRegistered(WindowKind::TempCheckData,
                      {sampleName, checkTime, sampleNo, project, value, unit, standard, verdict});
    };
    e.OnReceiveQELD10CheckData = [this](const QString &project, const QString &time, const QString &sampleNo,
                                        double value) {
        timers_[2]->stop();  // the record answers the read request
        runRegistered(WindowKind::StoreQELD10CheckData, {project, time, sampleNo, value});
    };
    e.OnQELDTENLinkSuccess = [this](int records) { DATAChecker1QELDTENLinkSuccess(records); };
    e.OnQELDTENReceiveComplete = [this](int) { DATAChecker1QELDTENReceiveComplete(); };
    e.OnQELDTENRecordsLeft = [this](int held, int read) { DATAChecker1QELDTENRecordsLeft(held, read); };
    e.OnReceiveANCCheckData = [this](const QString &project, const QString &time, const QString &sampleNo,
                                     const QString &value) {
        timers_[2]->stop();
        runRegistered(WindowKind::StoreANCCheckData, {project, time, sampleNo, value});
    };
}

// FindChannelWindow returns a plain widget. The cast drops a reading whose window is missing or is
// not a channel window.
void TfrmMain::DATAChecker1ReceiveCheckdata(int channel, double &x, double &y)
{
    // The window keeps the averaged and converted values in x and y; without a window the reading is dropped.
    if (auto *window = dynamic_cast<ChannelWindow *>(FindChannelWindow(channel)))
        window->ReceiveCheckdata(x, y);
}

void TfrmMain::DATAChecker1ReceiveCheckResult(double value, const QDateTime &date, int number)
{
    // The defaults are the event's number as channel, the current user, and the current time, with
    // kind 0. The driver cases below override them.
    ResultRecord result;
    result.Channel = QString::number(number);
    result.UserID = MyApp::UserID();
    result.Rate = value;
    result.TimeDo = Clock::now();
    // kind is 1 for RP410, 2 for PR202, 3 for YXXPR8T and 0 otherwise, KRVZ517H included. It also
    // chooses the provider shown in the auto-save history.
    int kind = 0;
    switch (const D driver = driverOf(*instrument_)) {
    case D::RP410:
        result.ProviderType = QStringLiteral("RP410");
        kind = 1;
        break;
    case D::PR202:
    case D::PR202C10: {
        timers_[3]->stop();
        result.ProviderType = QStringLiteral("PR202");
        result.TimeDo = date;
        kind = 2;
        if (driver == D::PR202C10) {
            // For the PR202C10 the number carries two values. For example, 1203 gives channel "3",
            // and number 12 is used for saving; YXXPR8T numbers are split the same way.
            result.Channel = QString::number(number % 100);
            number /= 100;
        }
        // Unless everything is read, only results dated from the chosen day up to tomorrow's
        // midnight are kept; a result dated tomorrow is dropped.
        const QDateTime tomorrow(Clock::now().date().addDays(1), QTime(0, 0));
        if (!PR202ReadAll && (date < PR202SinceDate || date >= tomorrow))
            return;
        break;
    }
    case D::YXXPR8T:
        result.ProviderType = QStringLiteral("YXXPR8T");
        result.TimeDo = date;
        result.Channel = QString::number(number % 100);
        number /= 100;
        kind = 3;
        // Each YXXPR8T result advances the gauge, including one with value -1, which is not
        // stored. The load ends when the gauge reaches the record count that
        // DATAChecker1YXXPR8TCommandSuccess set as its maximum.
        StatusGauge->setValue(StatusGauge->value() + 1);
        if (StatusGauge->value() >= StatusGauge->maximum())
            YXXPR8TLoadPending = false;
        if (value == -1)
            return;
        break;
    case D::KRVZ517H: {
        // The place of the result within the read is its channel, so that a second read of the same memory finds
        // every result stored already. A pause longer than the component's silence time starts a new read.
        const qint64 now = Clock::monotonicMs();
        // Results 1 s apart get channels 1, 2 and 3. The next result, after a pause of 7 s, gets
        // channel 1 again. The first result of the program's run also starts at 1.
        if (lastStoredResultMs_ < 0 || now - lastStoredResultMs_ > 5000)
            storedResultPosition_ = 0;
        lastStoredResultMs_ = now;
        result.ProviderType = QStringLiteral("TAVONT");
        result.TimeDo = date;
        result.Channel = QString::number(++storedResultPosition_);
        break;
    }
    default:
        result.ProviderType = QStringLiteral("TAVONT");
        break;
    }

    // The per-channel switch [RP-410] Channel<number> defaults to True and only matters for RP410
    // results.
    const bool channelSaved = settingSwitch(
        MyReg::ReadString(QStringLiteral("RP-410"), QStringLiteral("Channel%1").arg(number), false, QStringLiteral("True")));
    // Number 0 is never stored, but the channel panel and the history still run.
    if (number != 0) {
        // For RP410, a value over 600 while first contact is pending only reports the connection
        // and is not stored. Otherwise a value outside -10..110 is counted as invalid: 120 is
        // counted, while 50 is saved if its channel switch is on. Results of the other drivers are
        // always saved.
        if (kind == 1 && value > 600 && FirstContactPending) {
            MyApp::ShowInfo(QStringLiteral("仪器已经正常连接！"));
            FirstContactPending = false;
        } else if (kind == 1 && (value < -10 || value > 110)) {
            ++InvalidResultCount;
            SetStatusText(3, QStringLiteral("共有%1条数据无效").arg(InvalidResultCount));
        } else if (kind != 1 || channelSaved) {
            TCheckResultProc().AutoSaveResult(result, number);
        }
    }
    ShowChannelPanel(false);
    showAutoSaveHistory(kind);
}

void TfrmMain::showAutoSaveHistory(int provider)
{
    // A memory read delivers hundreds of results at once: the window is shown once they are in.
    const bool scheduled = pendingAutoSaveProvider_ >= 0;
    pendingAutoSaveProvider_ = provider;
    if (scheduled)
        return;
    QTimer::singleShot(0, this, [this] {
        const int chosen = pendingAutoSaveProvider_;
        pendingAutoSaveProvider_ = -1;
        runRegistered(WindowKind::AutoSaveHistory, {chosen});
    });
}

void TfrmMain::DATAChecker1ReceiveNoneIn5Second()
{
    // The query and the 96-well window are looked up once and then matched by identity against
    // each MDI child.
    OptizenReceiver *optizenQuery = windows().window<OptizenReceiver>(WindowKind::QueryCheckOthers);
    SilenceReceiver *wellWindow = windows().window<SilenceReceiver>(WindowKind::MK3Check);
    // The report is shared so that it outlives this call and collects the channels stopped by the
    // deferred panel steps.
    const auto report = std::make_shared<StopReport>(*this, instrument_->LinkFault());
    for (QMdiSubWindow *sub : mdi_->subWindowList()) {
        QWidget *w = sub->widget();
        if (!w)
            continue;
        if (auto *channel = dynamic_cast<ChannelWindow *>(w)) {
            // The state is read before StopAnalysis, so every channel window is stopped but only
            // those that were analysing are reported.
            const bool analysing = channel->IsAnalysing();
            channel->StopAnalysis();
            if (analysing)
                report->add(*channel);
        } else if (optizenQuery && dynamic_cast<OptizenReceiver *>(w) == optizenQuery) {
            if (optizenQuery->OptizenMode())
                optizenQuery->EnableBeginCheck();
        } else if (wellWindow && dynamic_cast<SilenceReceiver *>(w) == wellWindow) {
            wellWindow->HandleNoData();
        }
    }
    timers_[3]->stop();
    // With a 32-channel driver, the tab-page windows are ended one step at a time through
    // panelSequence_, and the serial link is reset after the last step.
    if (!MainWindowRules::Is32ChannelDriver(instrument_->DriverType()))
        return;
    QList<std::function<void()>> steps;
    for (ChannelWindow *w : visiblePanelWindows()) {
        // The QPointer lets a step skip a window deleted before the step runs. It is checked again
        // after EndAnalysis, in case the window is gone by then.
        QPointer<QWidget> alive(dynamic_cast<QWidget *>(w));
        steps << [w, alive, report] {
            if (!alive)
                return;
            const bool analysing = w->IsAnalysing();
            w->EndAnalysis();
            if (analysing && alive && !w->IsAnalysing())
                report->add(*w);
        };
    }
    // If the sequence does not start, the link is reset at once.
    if (!panelSequence_->start(steps, [this] { resetSerialLink(); }))
        resetSerialLink();
}

void TfrmMain::resetSerialLink()
{
    // Only the port in use is reset: its USB adapter where the system allows it, else the port is reopened.
    try {
        // The port is closed before the reset. If no adapter reset is possible, that is logged,
        // and Activate reopens the port either way; a failure becomes a warning that carries the
        // cause.
        instrument_->Deactivate();
        if (!instrument_->ResetPortDevice())
            Mylog::WriteQuietly(QStringLiteral("no adapter reset for ") + instrument_->Commport() +
                                    QStringLiteral("; the port is reopened"),
                                QStringLiteral("RestartComPort"));
        instrument_->Activate();
    } catch (...) {
        const QString cause = currentExceptionText();
        Mylog::WriteQuietly(cause, QStringLiteral("RestartComPort"));
        MyApp::ShowWarning(MainInstrument::PortFailureText(
            QStringLiteral("串口打开失败！请检查串口设置或是否已被其它程序占用！"), cause));
    }
}

void TfrmMain::DATAChecker1RSComData(const QString &text, bool isReceive)
{
    Q_UNUSED(isReceive)  // the trace logger of the form is switched off in its design
    if (!instrument_->ComDataDebug())
        return;
    // QSaveFile with WriteOnly writes the whole file anew and replaces it on commit, so Debug.txt
    // holds only the latest text, encoded as GBK.
    QSaveFile file(MyApp::AppPath() + QStringLiteral("Debug.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(Gbk::encode(text)) < 0 || !file.commit())
        Mylog::WriteQuietly(QStringLiteral("Debug.txt: ") + file.errorString(), QStringLiteral("ComDataDebug"));
}

void TfrmMain::DATAChecker1SeriesDriverDrop(int device, bool &stopChannels)
{
    // The component is told to stop that device's channels, and Timer2 starts for the notice bar.
    // Device 1 is named in notice panel 0 and device 2 in panel 1, while panel 2 carries the
    // message.
    stopChannels = true;
    timers_[1]->start();
    SetNoticeText(device - 1, QStringLiteral("仪器%1").arg(device));
    SetNoticeText(2, QStringLiteral("失去连接，请检查设备是否正常连接！"));
    StatusBar2->show();
    // Each device owns four channels: device 2 covers channels 5..8, that is 4*2-3 to 4*2.
    for (QMdiSubWindow *sub : mdi_->subWindowList())
        if (auto *channel = dynamic_cast<ChannelWindow *>(sub->widget()))
            if (channel->ChannelNo() >= 4 * device - 3 && channel->ChannelNo() <= 4 * device)
                channel->StopAnalysis();
}

void TfrmMain::DATAChecker1Optizen2120State(bool linked)
{
    // Only an open other-methods query in Optizen mode reacts.
    auto *query = windows().window<OptizenReceiver>(WindowKind::QueryCheckOthers);
    if (!query || !query->OptizenMode())
        return;
    if (linked) {
        // With indicator 8 the measurement starts at once. Otherwise the unit is asked for first,
        // and DATAChecker1ReceiveOptizen2120Unit starts the measurement when the unit arrives.
        if (ShownDeviceIndicator == 8)
            query->StartOptizenMeasurement();
        else
            query->QueryOptizenItemUnit();
        return;
    }
    // A failed link gives the user back the begin-check button and the history action.
    MyApp::ShowError(QStringLiteral("仪器连接失败，请检查设备设置和仪器连接！"));
    query->EnableBeginCheck();
    if (QAction *history = action(QStringLiteral("actCheckOthersHistory")))
        history->setEnabled(true);
}

void TfrmMain::DATAChecker1ReceiveOptizen2120Unit(const QString &unit)
{
    auto *query = windows().window<OptizenReceiver>(WindowKind::QueryCheckOthers);
    if (!query)
        return;
    query->setOptizenUnit(unit);
    query->StartOptizenMeasurement();
}

void TfrmMain::DATAChecker1YXXPR8TCommandSuccess()
{
    // The command success answers the request, so the time-out ends; the YXXPR8T window is told
    // before any record range is asked for.
    timers_[2]->stop();
    if (auto *w = windows().window<CommandResultReceiver>(WindowKind::YXXPR8TCheck))
        w->HandleCommandSuccess();
    if (!YXXPR8TLoadPending)
        return;
    try {
        const QString caption = QStringLiteral("数据导入");
        const auto first = Presenter::current().inputText(caption, QStringLiteral("开始序号"), QString());
        // A cancelled or empty entry ends the load without a message.
        if (!first || first->isEmpty())
            return;
        const auto last = Presenter::current().inputText(caption, QStringLiteral("结束序号"), QString());
        if (!last || last->isEmpty())
            return;
        // A text that is not a number becomes -1 and gets the warning. For example, a start of 5
        // and an end of 12 set the gauge to 0..8, one step per expected record.
        const int start = NumberText::toIntOr(first->trimmed(), -1);
        const int end = NumberText::toIntOr(last->trimmed(), -1);
        if (start < 0 || end < 0 || end < start) {
            MyApp::ShowWarning(QStringLiteral("请输入1-1000的整数,并且结束序号需大于开始序号"));
            return;
        }
        YXXPR8TFirstIndex = start;
        StatusGauge->setRange(0, end - start + 1);
        StatusGauge->setValue(0);
        StatusGauge->show();
        instrument_->ReadYXXPR8TRecords(start, end);
    } catch (...) {
        Mylog::WriteQuietly(currentExceptionText(), QStringLiteral("YXXPR8TLoad"));
    }
}

void TfrmMain::DATAChecker1QELDTENLinkSuccess(int records)
{
    // The link success answers the read request, so the time-out ends here.
    timers_[2]->stop();
    // The tester's empty memory is all the user needs to know; no password belongs in this message.
    if (records == 0)
        MyApp::ShowInfo(QStringLiteral("没有可导入的检测数据"));
}

void TfrmMain::DATAChecker1QELDTENReceiveComplete()
{
    // The tester's memory is cleared only after the user agrees; a refused clear command is logged
    // and warned about by guardedInstrumentCall.
    if (MyApp::AskYesNo(QStringLiteral("导入完毕，是否清除仪器数据（清除后将不可恢复）")))
        guardedInstrumentCall(QStringLiteral("QELDTENComplete"), [this] { instrument_->SendQELDTENComplete(); });
}

// The tester can only be asked for its first 256 records; the rest stay in it, so its memory is not offered for
// clearing and the operator learns what is left.
void TfrmMain::DATAChecker1QELDTENRecordsLeft(int held, int read)
{
    // The counts are both logged and shown, so the message stays in the log after the box is
    // closed.
    const QString text = QStringLiteral("仪器中存有%1条检测记录，本次读取了%2条，其余记录仍保留在仪器中，仪器数据未清除。")
                             .arg(held)
                             .arg(read);
    Mylog::WriteQuietly(text, QStringLiteral("QELDTENLoad"));
    MyApp::ShowInfo(text);
}
