// The YXXPR-8T run without its window: the request queue, the stored intensities, the run clock, the results and
// the ways a run ends early.
#include "foundation/settings/MyReg.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/Yxxpr8tRun.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
using Cmd = Yxxpr8tRun::Command;

QVector<double> yxFrame(std::initializer_list<double> eight)
{
    return QVector<double>(eight);
}

QVector<double> yxSame(double value)
{
    return QVector<double>(8, value);
}

// Start and end intensities of a channel (blank 0) whose XGD is `xgd`.
double yxEndFor(double start, double xgd)
{
    // With a blank of 0 the XGD is lg(start / end), so dividing start by 10^xgd yields that XGD.
    // For example, 1000 / 10^0.25 ≈ 562.3 has an XGD of 0.25.
    return start / std::pow(10.0, xgd);
}

// A whole run: the start frame, the clock to its end (the end frame six seconds before), the calculation.
void yxRunToEnd(Yxxpr8tRun &run, const QVector<double> &start, const QVector<double> &end)
{
    run.Receive(start);
    // The loop follows the clock while Timer1 carries tag 1. If the run ends early, the ASSERT
    // below fails and returns only from this helper.
    while (run.timer1().active && run.timer1().tag == 1) {
        run.Timer1Fired();
        if (run.queue().Peek() == Yxxpr8tRun::OpEnd)
            run.Receive(end);
    }
    ASSERT_TRUE(run.timer1().active);
    run.Timer1Fired();  // tag 2: the calculation
}
}  // namespace

class Yxxpr8tRunTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // A one-minute analysis gives each run 60 ticks and starts the clock at 01:00.
        option(PesticideSettings::AnalysisTimeKey(), QStringLiteral("1"));
    }
    static void option(const QString &key, const QString &value)
    {
        MyReg::WriteString(PesticideSettings::Section(), key, false, value);
    }
    Yxxpr8tRun makeRun()
    {
        // Each command is logged before the refusal is thrown, so a refused command still shows up
        // in sent.
        return Yxxpr8tRun([this](Cmd c) {
            sent << (c == Cmd::Connect ? "connect" : c == Cmd::Read ? "read" : "blank");
            if (refuse)
                throw std::runtime_error("The Driver Doesn't active!");
        });
    }
    // Link, initialise with the empty channels at 2000 and the blank at 0.
    void initialise(Yxxpr8tRun &run)
    {
        run.Link();
        run.CommandSuccess();
        run.Initialise();
        run.Receive(yxSame(2000));
        run.Receive(yxSame(0));
        // Clearing sent and presenter leaves each test with only its own commands and messages.
        sent.clear();
        presenter.clear();
    }
    QStringList verdicts(const Yxxpr8tRun &run)
    {
        QStringList out;
        for (const Yxxpr8tChannelResult &r : run.results())
            out << r.channel + ":" + QString::number(r.rate) + ":" + r.verdict;
        return out;
    }

public:
    QStringList sent;
    bool refuse = false;
};

TEST_F(Yxxpr8tRunTest, QueueKeepsTenOperationsInOrder)
{
    TOpQueue q;
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Peek(), 0);
    // Ten pushes of i % 4 + 1 fill the queue with 2, 3, 4, 1, 2, 3, 4, 1, 2, 3.
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(q.Push(uint8_t(i % 4 + 1)));
    EXPECT_FALSE(q.Push(1));  // the eleventh
    // The oldest operation comes out first.
    EXPECT_EQ(q.Pop(), 2);
    EXPECT_EQ(q.Peek(), 3);
    EXPECT_TRUE(q.Push(4));   // a freed slot takes it at the end
    for (int i = 0; i < 9; ++i)
        q.Pop();
    EXPECT_EQ(q.Pop(), 4);
    EXPECT_TRUE(q.IsEmpty());
    // An empty queue gives 0 from both Peek and Pop.
    EXPECT_EQ(q.Pop(), 0);
}

TEST_F(Yxxpr8tRunTest, ValuesRatesAndVerdicts)
{
    struct ClampCase {
        double in, out;
    };
    // Clamp holds values to ±10000 and rounds to two decimals, so 9999.996 rounds up to 10000 and
    // 1.005 to 1.01.
    for (const ClampCase c : {ClampCase{12345.678, 10000}, {-20000, -10000}, {10000.004, 10000}, {9999.996, 10000},
                              {1.005, 1.01}, {-3.14159, -3.14}})
        EXPECT_DOUBLE_EQ(Yxxpr8tRules::Clamp(c.in), c.out) << c.in;

    // The XGD is |lg((first - second) / (third - second))|. Here (1100 - 100) / (1000/√10) = √10,
    // and lg √10 = 0.5.
    EXPECT_DOUBLE_EQ(*Yxxpr8tRules::Xgd(1100, 100, 100 + 1000 / std::sqrt(10.0)), 0.5);
    EXPECT_DOUBLE_EQ(*Yxxpr8tRules::Xgd(100, 0, 1000), 1.0);  // |lg 0.1|
    EXPECT_DOUBLE_EQ(*Yxxpr8tRules::Xgd(-500, 0, 500), 0.0);  // |lg |-1||
    // There is no value when the first argument equals the second (lg of 0) or the third equals
    // the second (division by zero).
    EXPECT_FALSE(Yxxpr8tRules::Xgd(100, 100, 50));
    EXPECT_FALSE(Yxxpr8tRules::Xgd(100, 50, 50));

    struct RateCase {
        double xgd, control, rate;
    };
    // Rate = (1 - xgd/control) x 100, held at 0 from below and rounded to one decimal. So 0.6/0.5
    // gives -20, held at 0, and 0.1/0.3 gives 66.67, shown as 66.7.
    for (const RateCase c : {RateCase{0.250, 0.500, 50.0}, {0.500, 0.500, 0}, {0.6, 0.5, 0}, {0, 0.5, 100},
                             {0.1, 0.3, 66.7}})
        EXPECT_DOUBLE_EQ(Yxxpr8tRules::Rate(c.xgd, c.control), c.rate) << c.xgd << " " << c.control;

    // A rate equal to the threshold passes; anything above it fails.
    EXPECT_EQ(Yxxpr8tRules::Verdict(50, 50), "合格");
    EXPECT_EQ(Yxxpr8tRules::Verdict(50.1, 50), "不合格");
    EXPECT_EQ(Yxxpr8tRules::ClockText(180), "03:00");
    EXPECT_EQ(Yxxpr8tRules::ClockText(59), "00:59");
}

TEST_F(Yxxpr8tRunTest, StoredSettingsAsThisWindowReadsThem)
{
    struct Case {
        const char *text;
        double threshold;
        int minutes;
        double deviation;
    };
    // A threshold that is not a number falls back to 50, and large values are kept, as 120 shows.
    // Minutes of 0 fall back to 3, and a deviation that is not a number falls back to 0.05.
    for (const Case c : {Case{"abc", 50, 3, 0.05}, {"75", 75, 60, 0.1}, {"120", 120, 25, 0.02}, {"", 50, 0, 0.05}}) {
        option(QStringLiteral("RateNow"), QLatin1String(c.text));
        option(PesticideSettings::AnalysisTimeKey(), c.minutes ? QString::number(c.minutes) : QStringLiteral("0"));
        option(QStringLiteral("deviation"), c.deviation == 0.05 ? QStringLiteral("x") : QString::number(c.deviation));
        EXPECT_DOUBLE_EQ(Yxxpr8tRules::ReadThreshold(), c.threshold) << c.text;
        EXPECT_EQ(PesticideSettings::ReadAnalysisMinutes(), c.minutes ? c.minutes : 3) << c.text;
        EXPECT_DOUBLE_EQ(Yxxpr8tRules::ReadDeviation(), c.deviation) << c.text;
    }
    option(PesticideSettings::AnalysisTimeKey(), QStringLiteral("2.5"));
    // Minutes that are not a whole number also fall back to 3.
    EXPECT_EQ(PesticideSettings::ReadAnalysisMinutes(), 3);

    EXPECT_EQ(Yxxpr8tRules::CheckDeviationText("abc"), QStringLiteral("请输入数字"));
    EXPECT_EQ(Yxxpr8tRules::CheckDeviationText("1"), QStringLiteral("请输入小于1的数字"));
    // CheckDeviationText returns the refusal message, or nullopt for an acceptable value.
    EXPECT_EQ(Yxxpr8tRules::CheckDeviationText("0.08"), std::nullopt);
}

TEST_F(Yxxpr8tRunTest, LinkInitialiseControlAndSampleRuns)
{
    Yxxpr8tRun run = makeRun();
    EXPECT_TRUE(run.actions().link);
    EXPECT_FALSE(run.actions().init || run.actions().control || run.actions().sample || run.actions().save);

    run.Link();
    EXPECT_EQ(sent, QStringList{"connect"});
    EXPECT_EQ(run.status(), "正在联机");
    EXPECT_FALSE(run.actions().link);
    EXPECT_TRUE(run.timeOut().active);
    // Tag 1 with three seconds marks the wait for the link answer.
    EXPECT_EQ(run.timeOut().tag, 1);
    EXPECT_EQ(run.timeOut().interval, 3000);
    run.CommandSuccess();
    EXPECT_FALSE(run.timeOut().active);
    EXPECT_TRUE(run.actions().link && run.actions().init);
    EXPECT_EQ(run.status(), "仪器正常联机");

    // Initialisation: the information first, then the read; the blank is asked for when the first frame came.
    run.Initialise();
    // The message is shown before the read request goes out.
    EXPECT_EQ(presenter.texts(), QStringList{"请确定各通道内无样品，并关闭检测盒！"});
    EXPECT_EQ(sent.last(), "read");
    EXPECT_EQ(run.timeOut().interval, 10000);
    EXPECT_EQ(run.clock(), "01:00");
    EXPECT_EQ(run.status(), "正在初始化");
    EXPECT_FALSE(run.actions().link);
    // The first frame is clamped and stored as I100, the empty-channel intensity, so 12345.678
    // becomes 10000 and -20000 becomes -10000. This frame triggers the blank request.
    run.Receive(yxFrame({12345.678, -20000, 2000, 2000, 2000, 2000, 2000, 2000}));
    EXPECT_EQ(sent.last(), "blank");
    const int starts = run.timeOut().starts;
    EXPECT_TRUE(run.timeOut().active);
    run.Receive(yxSame(0));
    EXPECT_EQ(run.I100[0], 10000);
    EXPECT_EQ(run.I100[1], -10000);
    // The blank frame asks for nothing more: starts is unchanged and the timeout stops.
    EXPECT_EQ(run.timeOut().starts, starts);  // nothing more asked for
    EXPECT_FALSE(run.timeOut().active);
    EXPECT_EQ(run.status(), "初始化完成");
    EXPECT_TRUE(run.actions().control && run.actions().sample);

    // A sample run needs a control.
    run.StartRun(true);
    EXPECT_EQ(presenter.lastText(), "请先做对照检测！");
    // A sample run before any control run is refused without starting Timer1.
    EXPECT_FALSE(run.timer1().active);

    // Control: channel 1 changes by an XGD of 0.5.
    sent.clear();
    run.StartRun(false);
    EXPECT_EQ(sent, QStringList{"read"});
    EXPECT_EQ(run.timeOut().interval, 5000);
    EXPECT_EQ(run.timer1().interval, 1000);
    EXPECT_EQ(run.status(), "正在对照检测");
    QVector<double> start = yxSame(1000);
    QVector<double> end = yxSame(yxEndFor(1000, 0.25));
    // Channel 1 is the control and changes by 0.5; the others change by 0.25.
    end[0] = yxEndFor(1000, 0.5);
    run.Receive(start);
    QStringList clocks;
    for (int tick = 0; tick < 61; ++tick) {
        run.Timer1Fired();
        clocks << run.clock();
        if (tick == 54) {
            // Six seconds before the end: the end reading, and the clock stays.
            EXPECT_EQ(sent.last(), "read");
            EXPECT_EQ(run.queue().Peek(), Yxxpr8tRun::OpEnd);
            EXPECT_EQ(clocks[54], clocks[53]);
            run.Receive(end);
        }
    }
    EXPECT_EQ(clocks.mid(0, 3), (QStringList{"00:59", "00:58", "00:57"}));
    EXPECT_EQ(clocks.mid(58), (QStringList{"00:01", "00:00", "01:00"}));
    EXPECT_EQ(run.status(), "正在计算结果，请稍后");
    // After the countdown, Timer1 switches to tag 2 with a five-second wait before the
    // calculation.
    EXPECT_EQ(run.timer1().tag, 2);
    EXPECT_EQ(run.timer1().interval, 5000);
    run.Timer1Fired();
    EXPECT_FALSE(run.timer1().active);
    EXPECT_EQ(run.status(), "对照检测完成");
    EXPECT_DOUBLE_EQ(run.ControlXGD, 0.5);
    // In a control run, channel 1 gets rate 0 and the control verdict. The other channels are
    // rated against the new ControlXGD, so 0.25 against 0.5 gives 50, which passes.
    EXPECT_EQ(verdicts(run)[0], "1:0:对照样品");
    EXPECT_EQ(verdicts(run)[1], "2:50:合格");
    EXPECT_TRUE(run.actions().save && run.actions().sample);

    // Samples: 0.25 (50 passes), no change (100 fails), more change than the control (0), an empty channel.
    sent.clear();
    run.StartRun(true);
    EXPECT_EQ(run.status(), "正在样品检测");
    start = yxSame(1000);
    start[3] = 1990;  // within 5 % of the empty channel's 2000
    // Traced: channel 1 matches the control's 0.5, so its rate is 0. Channel 3 ends at its start,
    // so xgd is 0 and the rate is 100. Channel 5's 0.6 gives -20, held at 0. Channel 4 is empty
    // because |1990 - 2000| = 10 is below 1990 x 0.05 = 99.5.
    end = QVector<double>{yxEndFor(1000, 0.5), yxEndFor(1000, 0.25), 1000, yxEndFor(1990, 0.25),
                          yxEndFor(1000, 0.6), yxEndFor(1000, 0.25), yxEndFor(1000, 0.25), yxEndFor(1000, 0.25)};
    yxRunToEnd(run, start, end);
    EXPECT_EQ(verdicts(run), (QStringList{"1:0:合格", "2:50:合格", "3:100:不合格", "4:0:无样品", "5:0:合格", "6:50:合格",
                                          "7:50:合格", "8:50:合格"}));
    EXPECT_EQ(run.status(), "样品检测完成");
    EXPECT_DOUBLE_EQ(run.results()[1].xgd, 0.25);
    // Each result keeps its channel's I100.
    EXPECT_EQ(run.results()[2].i100, 2000);
    // An empty channel cannot be saved, but a passing channel can.
    EXPECT_FALSE(Yxxpr8tRun::Savable(run.results()[3]));
    EXPECT_TRUE(Yxxpr8tRun::Savable(run.results()[0]));
}

TEST_F(Yxxpr8tRunTest, ThresholdIsReadAtEachCalculation)
{
    Yxxpr8tRun run = makeRun();
    initialise(run);
    run.ControlXGD = 0.5;
    QVector<double> end = yxSame(yxEndFor(1000, 0.25));
    // The threshold is read at each calculation. Writing 49.9 after initialising makes the rate of
    // 50 fail, and text that is not a number falls back to 50, so the rate passes.
    option(QStringLiteral("RateNow"), QStringLiteral("49.9"));
    run.StartRun(true);
    yxRunToEnd(run, yxSame(1000), end);
    EXPECT_EQ(verdicts(run)[1], "2:50:不合格");
    option(QStringLiteral("RateNow"), QStringLiteral("no number"));
    run.StartRun(true);
    yxRunToEnd(run, yxSame(1000), end);
    EXPECT_EQ(verdicts(run)[1], "2:50:合格");
}

TEST_F(Yxxpr8tRunTest, RunsThatEndEarly)
{
    struct Case {
        const char *name;
        // Drives an initialised run to the early end.
        std::function<void(Yxxpr8tRunTest &, Yxxpr8tRun &)> act;
        QString status;
        QString message;
        bool runActions;  // control and sample enabled afterwards
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases{
        {"link unanswered",
         [](Yxxpr8tRunTest &, Yxxpr8tRun &r) {
             r.Link();
             // The timeout fires while the link answer is awaited.
             r.TimeOutFired();
         },
         "仪器不能正常联机", "设置仪器计算机控制失败！请确认仪器连接是否正确", false},
        {"link refused",
         [](Yxxpr8tRunTest &t, Yxxpr8tRun &r) {
             // The connect command throws.
             t.refuse = true;
             r.Link();
         },
         "联机出错", "联机出错，请重新操作！", true},
        {"frame never comes",
         [](Yxxpr8tRunTest &, Yxxpr8tRun &r) {
             r.StartRun(false);
             r.TimeOutFired();
         },
         "获取数据超时", "获取数据超时！请确认仪器连接是否正确", false},
        {"frame with NaN",
         [nan](Yxxpr8tRunTest &, Yxxpr8tRun &r) {
             r.StartRun(false);
             r.Receive(yxFrame({1, 2, 3, nan, 5, 6, 7, 8}));
         },
         "从仪器获取数据出错", "从仪器获取数据出错，请重新操作！", false},
        {"short frame",
         [](Yxxpr8tRunTest &, Yxxpr8tRun &r) {
             r.StartRun(false);
             r.Receive(QVector<double>(7, 1000));
         },
         "从仪器获取数据出错", "从仪器获取数据出错，请重新操作！", false},
        {"no control sample",
         [](Yxxpr8tRunTest &, Yxxpr8tRun &r) {
             r.StartRun(false);
             r.Receive(yxSame(1950));  // 1950 x 0.05 > |1950 - 2000|
         },
         "第一通道没有对照样品", "第一通道没有对照样品", true},
        {"end reading refused",
         [](Yxxpr8tRunTest &t, Yxxpr8tRun &r) {
             r.StartRun(false);
             r.Receive(yxSame(1000));
             t.refuse = true;
             // Fifty-five ticks reach the end-reading request at tick 54, which throws.
             for (int i = 0; i < 55; ++i)
                 r.Timer1Fired();
         },
         "获取数据出错", "获取数据出错，请重新操作！", false},
        {"chained request refused",
         [](Yxxpr8tRunTest &t, Yxxpr8tRun &r) {
             r.Initialise();
             t.refuse = true;
             // The first initialisation frame triggers the blank request, which throws.
             r.Receive(yxSame(2000));
         },
         "与仪器通信出错", "与仪器通信出错，请重新操作！", false},
        {"blank equals end",
         [](Yxxpr8tRunTest &, Yxxpr8tRun &r) {
             r.StartRun(false);
             // An end frame equal to the blank of 0 leaves the XGD undefined, and the message
             // names channel 1.
             yxRunToEnd(r, yxSame(1000), yxSame(0));
         },
         "计算结果出错", "第1通道的光强度与暗电流相同，无法计算结果，请重新检测！", true},
    };
    // Each case gets a fresh run and clears the refusal first. Every case must stop both timers,
    // re-enable Link and leave no results; runActions tells whether Control stays enabled.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        refuse = false;
        Yxxpr8tRun run = makeRun();
        initialise(run);
        c.act(*this, run);
        EXPECT_EQ(run.status(), c.status);
        EXPECT_EQ(presenter.lastText(), c.message);
        EXPECT_FALSE(run.timer1().active);
        EXPECT_FALSE(run.timeOut().active);
        EXPECT_TRUE(run.actions().link);
        EXPECT_EQ(run.actions().control, c.runActions);
        EXPECT_TRUE(run.results().isEmpty());
    }
}

TEST_F(Yxxpr8tRunTest, AnHourOfAnalysisIsRefusedAfterTheRequests)
{
    option(PesticideSettings::AnalysisTimeKey(), QStringLiteral("60"));
    Yxxpr8tRun run = makeRun();
    run.Link();
    run.CommandSuccess();
    run.Initialise();
    // The connect and the read have already gone out when the 60-minute time is refused. The clock
    // shows 00:00 and Init stays enabled for another try.
    EXPECT_EQ(sent, (QStringList{"connect", "read"}));
    EXPECT_EQ(presenter.texts().last(), "检测时间超过1小时，请重新设置检测时间！");
    EXPECT_EQ(run.clock(), "00:00");
    EXPECT_TRUE(run.actions().init);
}

TEST_F(Yxxpr8tRunTest, ResultGrid)
{
    Yxxpr8tRun run = makeRun();
    initialise(run);
    run.StartRun(false);
    QVector<double> end = yxSame(yxEndFor(1000, 0.25));
    end[0] = yxEndFor(1000, 0.5);
    yxRunToEnd(run, yxSame(1000), end);
    Yxxpr8tResultModel model(run);
    // refresh fills one row per channel from the run's results, with the rate in column 1 and the
    // verdict in column 2.
    model.refresh();
    ASSERT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "抑制率%");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "2");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "50");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "对照样品");
}
