/*
 * Runs the tester's link, initialisation, timed control or sample run and result calculation as
 * plain state, with no widgets or real timers. TOpQueue holds the frames still owed by the tester.
 * Link, Initialise and StartRun send the first request and queue what is awaited. Receive stores
 * each frame by the popped code and asks for the next head, restarting the time-out. Timer1Fired
 * counts the run down, requests the end frame and, after a delay, calls CalculateResults. The
 * results then feed Yxxpr8tResultModel, which must not outlive the run it refers to.
 */
#include "pesticide/Yxxpr8tRun.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "pesticide/PesticideSettings.h"

#include <cmath>
#include <exception>

namespace {
// The time-outs of the replies: the link's, a run's first and end request, and initialisation's first request and
// every chained request.
constexpr int YxLinkWaitMs = 3000;
constexpr int YxFirstWaitMs = 5000;
constexpr int YxChainWaitMs = 10000;
constexpr int YxTickMs = 1000;
constexpr int YxCalculateDelayMs = 5000;

// Reads a key of the pesticide settings section as text, giving the fallback text when the key
// holds none.
QString yxOption(const char *key, const char *fallback)
{
    return MyReg::ReadString(PesticideSettings::Section(), QLatin1String(key), false, QLatin1String(fallback));
}
}  // namespace

// ---- queue

uint8_t TOpQueue::Pop()
{
    // On an empty queue the head is 0 (OpNone), so popping an empty queue returns OpNone and
    // changes nothing.
    const uint8_t head = slots_[0];
    for (int i = 0; i + 1 < Slots; ++i)
        slots_[i] = slots_[i + 1];
    slots_[Slots - 1] = 0;
    return head;
}

// Codes stay packed from the front because Pop shifts and Push fills the first zero, so slot 0 is
// always the next frame's owner.
bool TOpQueue::Push(uint8_t op)
{
    for (uint8_t &slot : slots_)
        if (slot == 0) {
            slot = op;
            return true;
        }
    return false;
}

// ---- rules

double Yxxpr8tRules::Clamp(double value)
{
    // For example, 12345.6 becomes 10000 and 1234.5678 becomes 1234.57.
    if (value > 10000)
        return 10000;
    if (value < -10000)
        return -10000;
    return NumberText::rounded(value, 2);
}

QString Yxxpr8tRules::ClockText(int seconds)
{
    // Minutes are not wrapped into hours: 125 gives "02:05" and 3600 gives "60:00".
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<double> Yxxpr8tRules::Xgd(double start, double blank, double end)
{
    // For example, start 1000, blank 100 and end 550 give 900 / 450 = 2, and lg 2 rounds to 0.301.
    // The outer fabs makes the order of start and end irrelevant.
    const double above = start - blank;
    const double below = end - blank;
    if (above == 0 || below == 0)
        return std::nullopt;
    return NumberText::rounded(std::fabs(std::log10(std::fabs(above / below))), 3);
}

double Yxxpr8tRules::Rate(double xgd, double controlXgd)
{
    // Also covers a sample whose change is at least the control's. For example, xgd 0.2 against
    // control 0.8 gives q 0.25 and a rate of 75.0.
    if (xgd >= controlXgd)
        return 0;
    const double q = NumberText::rounded(xgd / controlXgd, 3);
    // q has three decimals, so the rate has one; rounding takes away the binary remainder of the subtraction.
    return NumberText::rounded((1 - q) * 100, 1);
}

QString Yxxpr8tRules::Verdict(double rate, double threshold)
{
    // For example, a rate of 50.1 against the threshold 50 fails.
    return rate > threshold ? QStringLiteral("不合格") : QStringLiteral("合格");
}

double Yxxpr8tRules::ReadDeviation()
{
    // A stored text that is not a number falls back to DefaultDeviation.
    return NumberText::toDouble(yxOption("deviation", "0.05")).value_or(DefaultDeviation);
}

void Yxxpr8tRules::WriteDeviation(const QString &text)
{
    MyReg::WriteString(PesticideSettings::Section(), QStringLiteral("deviation"), false, text);
}

double Yxxpr8tRules::ReadThreshold()
{
    return NumberText::toDouble(yxOption("RateNow", "50")).value_or(DefaultThreshold);
}

// Only the upper bound is checked, so 0, negative numbers and 0.5 are all accepted, while 1 and
// 1.5 are refused.
std::optional<QString> Yxxpr8tRules::CheckDeviationText(const QString &text)
{
    const auto value = NumberText::toDouble(text);
    if (!value)
        return QStringLiteral("请输入数字");
    if (*value >= 1)
        return QStringLiteral("请输入小于1的数字");
    return std::nullopt;
}

// ---- run

Yxxpr8tRun::Yxxpr8tRun(Sender sender)
    : sender_(std::move(sender))
{
    // The deviation is read once, here. Later WriteDeviation calls reach the run only if Deviation
    // is also assigned.
    Deviation = Yxxpr8tRules::ReadDeviation();
}

void Yxxpr8tRun::setAllActions(bool enabled)
{
    actions_.link = actions_.init = actions_.control = actions_.sample = enabled;
}

void Yxxpr8tRun::setRunActions(bool enabled)
{
    actions_.control = actions_.sample = enabled;
}

void Yxxpr8tRun::backToLinked()
{
    actions_.link = actions_.init = true;
    setRunActions(false);
}

bool Yxxpr8tRun::send(Command command)
{
    try {
        // The sender signals failure only by throwing. A std::exception is logged under
        // "YXXPR8TCheck" and becomes false; other thrown types are not caught here.
        sender_(command);
        return true;
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("YXXPR8TCheck"));
        return false;
    }
}

void Yxxpr8tRun::Link()
{
    // Link works without the queue. The instrument's reply comes back through CommandSuccess, and
    // a time-out with tag 1 tells TimeOutFired that the link failed.
    if (!send(Command::Connect)) {
        setStatus(QStringLiteral("联机出错"));
        MyApp::ShowError(QStringLiteral("联机出错，请重新操作！"));
        return;
    }
    setStatus(QStringLiteral("正在联机"));
    setAllActions(false);
    actions_.save = false;
    startTimeOut(1, YxLinkWaitMs);
}

// Stops the link wait begun by Link and opens the initialisation.
void Yxxpr8tRun::CommandSuccess()
{
    timeOut_.active = false;
    actions_.link = actions_.init = true;
    setStatus(QStringLiteral("仪器正常联机"));
}

void Yxxpr8tRun::Initialise()
{
    // Clearing first empties the queue, so the Read below always goes out. The first frame then
    // answers OpEmpty (stored as I100), and Receive asks for the blank (I0).
    queue_.Clear();
    ElapsedSeconds = 0;
    MyApp::ShowInfo(QStringLiteral("请确定各通道内无样品，并关闭检测盒！"));
    if (queue_.IsEmpty()) {
        if (!send(Command::Read)) {
            timeOut_.active = false;
            setStatus(QStringLiteral("初始化出错"));
            MyApp::ShowError(QStringLiteral("初始化出错，请重新操作！"));
            return;
        }
        startTimeOut(2, YxChainWaitMs);
    }
    if (!queue_.Push(OpEmpty) || !queue_.Push(OpBlank))
        MyApp::ShowWarning(QStringLiteral("系统正忙，请稍后再试！"));
    const int minutes = PesticideSettings::ReadAnalysisMinutes();
    // For example, 15 minutes sets AnalysisSeconds to 900 and the clock to "15:00". At 60 or more
    // only the warning is shown.
    if (minutes < 60) {
        setAllActions(false);
        actions_.save = false;
        setStatus(QStringLiteral("正在初始化"));
        AnalysisSeconds = minutes * 60;
        clock_ = Yxxpr8tRules::ClockText(AnalysisSeconds);
    } else {
        MyApp::ShowWarning(QStringLiteral("检测时间超过1小时，请重新设置检测时间！"));
    }
}

void Yxxpr8tRun::StartRun(bool sampleMode)
{
    // A sample run compares against ControlXGD, which stays 0 until a control run has been
    // calculated.
    if (sampleMode && ControlXGD == 0) {
        MyApp::ShowInfo(QStringLiteral("请先做对照检测！"));
        return;
    }
    SampleMode = sampleMode;
    const QString kind = sampleMode ? QStringLiteral("样品检测") : QStringLiteral("对照检测");
    ElapsedSeconds = 0;
    // A request goes out only when nothing is pending. Otherwise OpStart waits in the queue, and
    // Receive asks for it when it reaches the head.
    if (queue_.IsEmpty()) {
        if (!send(Command::Read)) {
            timeOut_.active = false;
            setStatus(kind + QStringLiteral("出错"));
            MyApp::ShowError(kind + QStringLiteral("出错，请重新操作！"));
            return;
        }
        startTimeOut(2, YxFirstWaitMs);
    }
    if (!queue_.Push(OpStart)) {
        MyApp::ShowWarning(QStringLiteral("系统正忙，请稍后再试！"));
        return;
    }
    // Tag 1 is the per-second countdown. Tag 2 is later reused by Timer1Fired for the calculation
    // delay.
    startTimer1(1, YxTickMs);
    setAllActions(false);
    actions_.save = false;
    setStatus(QStringLiteral("正在") + kind);
}

void Yxxpr8tRun::Timer1Fired()
{
    if (timer1_.tag == 2) {
        timer1_.active = false;
        CalculateResults();
        return;
    }
    // c is the seconds elapsed before this tick. For example, with AnalysisSeconds 300 the end
    // frame is requested at c = 294 (the clock keeps "00:06" that tick), the clock reads "00:00"
    // at c = 299, and at c = 300 the run ends.
    const int c = ElapsedSeconds;
    ElapsedSeconds = c + 1;
    if (AnalysisSeconds == c + 6) {
        // The end reading, six seconds before the end.
        if (queue_.IsEmpty()) {
            if (!send(Command::Read)) {
                timer1_.active = false;
                timeOut_.active = false;
                // As every communication error: back to "linked", so that the operator can start again.
                backToLinked();
                setStatus(QStringLiteral("获取数据出错"));
                MyApp::ShowError(QStringLiteral("获取数据出错，请重新操作！"));
                return;
            }
            startTimeOut(2, YxFirstWaitMs);
        }
        if (!queue_.Push(OpEnd))
            MyApp::ShowWarning(QStringLiteral("系统正忙，请稍后再试！"));
        return;
    }
    // The clock shows the full analysis time again, and the calculation waits YxCalculateDelayMs
    // so that the end frame can arrive first.
    if (AnalysisSeconds < c + 1) {
        ElapsedSeconds = 0;
        clock_ = Yxxpr8tRules::ClockText(AnalysisSeconds);
        setStatus(QStringLiteral("正在计算结果，请稍后"));
        startTimer1(2, YxCalculateDelayMs);
        return;
    }
    clock_ = Yxxpr8tRules::ClockText(AnalysisSeconds - c - 1);
}

void Yxxpr8tRun::TimeOutFired()
{
    timeOut_.active = false;
    // Tag 1 is the link wait: only the link is enabled again. Any other tag is a data wait during
    // initialisation or a run.
    if (timeOut_.tag == 1) {
        actions_.link = true;
        setStatus(QStringLiteral("仪器不能正常联机"));
        MyApp::ShowWarning(QStringLiteral("设置仪器计算机控制失败！请确认仪器连接是否正确"));
        return;
    }
    timer1_.active = false;
    backToLinked();
    setStatus(QStringLiteral("获取数据超时"));
    MyApp::ShowWarning(QStringLiteral("获取数据超时！请确认仪器连接是否正确"));
}

void Yxxpr8tRun::Receive(const QVector<double> &values)
{
    timeOut_.active = false;
    std::array<double, 8> read{};
    // Needs at least eight finite values; any values beyond the eighth are ignored. The loop stops
    // at the first non-finite value.
    bool usable = values.size() >= Yxxpr8tRules::Channels;
    for (int i = 0; usable && i < Yxxpr8tRules::Channels; ++i) {
        usable = std::isfinite(values[i]);
        read[i] = usable ? Yxxpr8tRules::Clamp(values[i]) : 0;
    }
    if (!usable) {
        queue_.Clear();
        // A run waiting for this frame cannot end with a result.
        timer1_.active = false;
        backToLinked();
        setStatus(QStringLiteral("从仪器获取数据出错"));
        MyApp::ShowError(QStringLiteral("从仪器获取数据出错，请重新操作！"));
        return;
    }
    // The popped code says which request this frame answers. A frame arriving with nothing queued
    // pops OpNone and is stored nowhere.
    switch (queue_.Pop()) {
    case OpEmpty:
        I100 = read;
        break;
    case OpBlank:
        I0 = read;
        setAllActions(true);
        setStatus(QStringLiteral("初始化完成"));
        break;
    case OpStart:
        IStart = read;
        // For example, I100 1000, IStart 980 and deviation 0.05 give 49 > 20, which means channel
        // 1 barely differs from empty, so the control run stops here.
        if (!SampleMode && IStart[0] * Deviation > std::fabs(IStart[0] - I100[0])) {
            setAllActions(true);
            setStatus(QStringLiteral("第一通道没有对照样品"));
            ElapsedSeconds = 0;
            timer1_.active = false;
            queue_.Clear();
            MyApp::ShowError(QStringLiteral("第一通道没有对照样品"));
            return;
        }
        break;
    case OpEnd:
        IEnd = read;
        break;
    default:
        break;
    }
    // After the pop the next head is asked for at once, which keeps the rule that the tester has
    // one request at a time.
    const uint8_t head = queue_.Peek();
    if (head == OpNone)
        return;
    bool sent = true;
    if (head == OpBlank)
        sent = send(Command::Blank);
    else if (head == OpEmpty || head == OpStart || head == OpEnd)
        sent = send(Command::Read);
    if (!sent) {
        queue_.Clear();
        timer1_.active = false;
        backToLinked();
        timeOut_.active = false;
        setStatus(QStringLiteral("与仪器通信出错"));
        MyApp::ShowError(QStringLiteral("与仪器通信出错，请重新操作！"));
        return;
    }
    startTimeOut(2, YxChainWaitMs);
}

bool Yxxpr8tRun::CalculateResults()
{
    // Actions are enabled first, so the operator can act even when the calculation stops on a zero
    // difference.
    setAllActions(true);
    const double threshold = Yxxpr8tRules::ReadThreshold();
    std::array<double, 8> xgd{};
    // Every channel's XGD is computed before any row is built, so a failure leaves results_ and
    // ControlXGD unchanged.
    for (int n = 0; n < Yxxpr8tRules::Channels; ++n) {
        const auto value = Yxxpr8tRules::Xgd(IStart[n], I0[n], IEnd[n]);
        if (!value) {
            // Division by zero or the logarithm of zero: no value to store.
            setStatus(QStringLiteral("计算结果出错"));
            MyApp::ShowError(QStringLiteral("第%1通道的光强度与暗电流相同，无法计算结果，请重新检测！").arg(n + 1));
            return false;
        }
        xgd[n] = *value;
    }
    QVector<Yxxpr8tChannelResult> rows;
    for (int n = 0; n < Yxxpr8tRules::Channels; ++n) {
        Yxxpr8tChannelResult row;
        row.channel = QString::number(n + 1);
        row.xgd = xgd[n];
        row.i0 = I0[n];
        row.i100 = I100[n];
        row.iStart = IStart[n];
        row.iEnd = IEnd[n];
        // Row 0 of a control run is handled first and sets ControlXGD, so channels 2 to 8 of that
        // same run are rated against the new control.
        if (n == 0 && !SampleMode) {
            setStatus(QStringLiteral("对照检测完成"));
            if (IStart[0] * Deviation > std::fabs(IStart[0] - IEnd[0]))
                MyApp::ShowInfo(QStringLiteral("对照样品没有变化，检测结果可能无效！"));
            row.verdict = QStringLiteral("对照样品");
            row.rate = 0;
            ControlXGD = xgd[0];
        } else {
            if (n == 0)
                setStatus(QStringLiteral("样品检测完成"));
            // Uses >= here, where the control check above uses >. For example, IStart 1000, I100
            // 1030 and deviation 0.05 give 50 >= 30, so the channel is "无样品".
            if (IStart[n] * Deviation >= std::fabs(IStart[n] - I100[n])) {
                row.verdict = QStringLiteral("无样品");
                row.rate = 0;
            } else {
                row.rate = Yxxpr8tRules::Rate(xgd[n], ControlXGD);
                row.verdict = Yxxpr8tRules::Verdict(row.rate, threshold);
            }
        }
        rows << row;
    }
    // The results are replaced as a whole, which is why the grid's refresh resets the entire
    // model.
    results_ = rows;
    actions_.save = true;
    if (resultsChanged)
        resultsChanged();
    return true;
}

// ---- grid

Yxxpr8tResultModel::Yxxpr8tResultModel(const Yxxpr8tRun &run, QObject *parent)
    : QAbstractTableModel(parent)
    , run_(run)
{
}

int Yxxpr8tResultModel::rowCount(const QModelIndex &parent) const
{
    // A flat table with one row per stored result and no child rows.
    return parent.isValid() ? 0 : int(run_.results().size());
}

int Yxxpr8tResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant Yxxpr8tResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= run_.results().size() || role != Qt::DisplayRole)
        return {};
    const Yxxpr8tChannelResult &r = run_.results()[index.row()];
    switch (index.column()) {
    case 0: return r.channel;
    // The rate is formatted by NumberText::general, while channel and verdict are shown as stored.
    case 1: return NumberText::general(r.rate);
    case 2: return r.verdict;
    default: return {};
    }
}

QVariant Yxxpr8tResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return QStringLiteral("通道");
    case 1: return QStringLiteral("抑制率%");
    case 2: return QStringLiteral("是否合格");
    default: return {};
    }
}

// An empty reset is enough, because the rows are read live from the run's results on every call.
void Yxxpr8tResultModel::refresh()
{
    beginResetModel();
    endResetModel();
}
