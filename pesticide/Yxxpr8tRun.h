#pragma once
// The YXXPR-8T tester run, apart from its window: the queue of requests waiting for their intensity frame, the
// link, the initialisation (empty channels, then the dark blank), the timed control and sample runs with their
// run clock, and the calculation of each channel's colour change (XGD), inhibition rate and verdict.
//
// The tester answers one request at a time, so a request goes out only when nothing is pending; every frame that
// arrives answers the head of the queue, and the next head is then asked for. The run's two timers are state here
// (active, tag, interval); the window mirrors them onto its QTimers and calls Timer1Fired / TimeOutFired when they
// fire, so a test can drive a whole run tick by tick.
#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// Ten pending operation codes, the first slot the head; 0 is an empty slot.
class TOpQueue
{
public:
    static constexpr int Slots = 10;
    void Clear() { slots_.fill(0); }
    uint8_t Peek() const { return slots_[0]; }
    bool IsEmpty() const { return slots_[0] == 0; }
    // The head; the others move forward and the last slot becomes empty.
    uint8_t Pop();
    // Into the first empty slot; false when all ten are used.
    bool Push(uint8_t op);

private:
    std::array<uint8_t, Slots> slots_{};
};

namespace Yxxpr8tRules {
inline constexpr int Channels = 8;
inline constexpr double DefaultDeviation = 0.05;
inline constexpr double DefaultThreshold = 50;

// An intensity as stored: above 10000 is 10000, below -10000 is -10000, otherwise rounded to two decimals.
double Clamp(double value);
// Seconds as "nn:ss" (minutes not limited to two digits).
QString ClockText(int seconds);
// XGD = |lg |(start - blank) / (end - blank)||, rounded to three decimals; nothing when either difference is 0.
std::optional<double> Xgd(double start, double blank, double end);
// The rate of a sample channel against the control's XGD: 0 when xgd >= control, else (1 - q) x 100 with
// q = xgd / control rounded to three decimals.
double Rate(double xgd, double controlXgd);
// "不合格" when the rate is above the threshold, else "合格" (a rate equal to the threshold passes).
QString Verdict(double rate, double threshold);

// [CheckPesticideOptions] as this window reads them: the deviation (not a number: 0.05) and RateNow (not a
// number: 50; any number stands). "检测时间" is read as every test window reads it
// (PesticideSettings::ReadAnalysisMinutes), with no limit of 20, so that 60 can be refused.
double ReadDeviation();
void WriteDeviation(const QString &text);
double ReadThreshold();

// The deviation edit: nothing for a usable value, else the warning ("请输入数字", "请输入小于1的数字").
std::optional<QString> CheckDeviationText(const QString &text);
}  // namespace Yxxpr8tRules

struct Yxxpr8tChannelResult {
    QString channel;
    double rate = 0;
    QString verdict;
    double xgd = 0, i0 = 0, i100 = 0, iStart = 0, iEnd = 0;
};

class Yxxpr8tRun
{
public:
    enum Op : uint8_t { OpNone = 0, OpEmpty = 1, OpBlank = 2, OpStart = 3, OpEnd = 4 };
    enum class Command { Connect, Read, Blank };
    // Sends a command to the tester; throws (any std::exception) when the instrument refuses it.
    using Sender = std::function<void(Command)>;

    struct TimerState {
        bool active = false;
        int tag = 0;
        int interval = 0;
        int starts = 0;  // counts every (re)start, so that a restart with the same settings begins a new wait
    };
    struct Actions {
        bool link = true, init = false, control = false, sample = false, save = false;
    };

    explicit Yxxpr8tRun(Sender sender);

    // The operator's actions.
    void Link();
    void Initialise();
    void StartRun(bool sampleMode);
    // The tester's replies (through the main window).
    void CommandSuccess();
    void Receive(const QVector<double> &values);
    // The timers.
    void Timer1Fired();
    void TimeOutFired();
    // Fills the results after a run; false when a difference the calculation divides by or takes the logarithm
    // of is 0 (nothing is changed but the run actions, which are enabled).
    bool CalculateResults();

    // The result of a row, and whether it may be saved (not "无样品").
    static bool Savable(const Yxxpr8tChannelResult &row) { return row.verdict != QStringLiteral("无样品"); }

    const Actions &actions() const { return actions_; }
    Actions &actions() { return actions_; }
    const TimerState &timer1() const { return timer1_; }
    const TimerState &timeOut() const { return timeOut_; }
    const QString &status() const { return status_; }
    const QString &clock() const { return clock_; }
    const TOpQueue &queue() const { return queue_; }
    TOpQueue &queue() { return queue_; }
    const QVector<Yxxpr8tChannelResult> &results() const { return results_; }

    // Window state (index 0 = channel 1).
    std::array<double, 8> I100{}, I0{}, IStart{}, IEnd{};
    int AnalysisSeconds = 0;
    double ControlXGD = 0;
    bool SampleMode = false;
    int ElapsedSeconds = 0;
    double Deviation = Yxxpr8tRules::DefaultDeviation;

    // Called when the results changed (the window refreshes its grid).
    std::function<void()> resultsChanged;

private:
    void setStatus(const QString &text) { status_ = text; }
    static void start(TimerState &timer, int tag, int interval) { timer = {true, tag, interval, timer.starts + 1}; }
    void startTimer1(int tag, int interval) { start(timer1_, tag, interval); }
    void startTimeOut(int tag, int interval) { start(timeOut_, tag, interval); }
    void setAllActions(bool enabled);
    void setRunActions(bool enabled);
    // Back to "linked": only the link and the initialisation can be used.
    void backToLinked();
    bool send(Command command);

    Sender sender_;
    TOpQueue queue_;
    Actions actions_;
    TimerState timer1_, timeOut_;
    QString status_;
    QString clock_ = QStringLiteral("00:00");
    QVector<Yxxpr8tChannelResult> results_;
};

// The result grid: "通道", "抑制率%", "是否合格" of the run's results.
class Yxxpr8tResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit Yxxpr8tResultModel(const Yxxpr8tRun &run, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void refresh();

private:
    const Yxxpr8tRun &run_;
};
