// The channel test window driven reading by reading with a settable clock: control and sample phases, the rate
// and its hand-over, the refusals and messages.
#include "foundation/settings/Clock.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "instruments/DATACheckerTypes.h"
#include "pesticide/ChannelReadings.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/ContrastCurveLibrary.h"
#include "pesticide/forms/CurveChart.h"
#include "pesticide/forms/RegisterChannelWindows.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAction>
#include <QChart>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QValueAxis>
#include <set>

namespace {

class FakeInstrument : public SettingsInstrument
{
public:
    // Driver type the window reads. FourChannels by default, which the empty-phase log message
    // names as 仪器类型 FourChannels. One test switches it to XMLA, and there slot 4 of the hand-over
    // becomes 14 instead of 0.
    int driver = int(TDriverType::FourChannels);
    // An empty string means OpenChannel succeeds. A test sets it to each refusal message whose box
    // text it checks.
    std::string failure;  // OpenChannel throws this when set
    QString linkFault;    // the port's failure, as the component keeps it
    // Holds a channel only between a successful OpenChannel and its CloseChannel, so tests read it
    // to see whether a phase still holds the channel.
    std::set<int> opened;
    QList<QPair<QString, int>> calls;
    int DriverType() const override { return driver; }
    bool ChannelOpened(int channel) const override { return opened.count(channel) > 0; }
    void Activate() override {}
    void Deactivate() override {}
    bool Active() const override { return true; }
    QString LinkFault() const override { return linkFault; }
    // The call is recorded before the throw, so a refused open still appears in calls while opened
    // stays unchanged.
    void OpenChannel(int channel) override
    {
        calls << qMakePair(QStringLiteral("open"), channel);
        if (!failure.empty())
            throw std::runtime_error(failure);
        opened.insert(channel);
    }
    void CloseChannel(int channel) override
    {
        calls << qMakePair(QStringLiteral("close"), channel);
        opened.erase(channel);
    }
};

// Raw readings at 0 % and 100 % transmittance. SetUp writes them as channel 1's calibration so
// that read's conversion matches the window's. Example: 50 % gives 1000 + 0.5 × 40000 = 21000, as
// the Adjustment test notes.
constexpr double Dark = 1000;
constexpr double Full = 41000;

}  // namespace

TEST(CurveChartTest, TimeLabelsTakeTheFinestRoundStepThatFitsThePlot)
{
    // Each case is the seconds the axis spans, the plot width and the room one label needs, with
    // the expected tick step in seconds. In the second case, step 45 gives labels 0, 45, 90, 135
    // and 180, and 5 × 40 = 200 fills the width exactly. The finer step 30 would need seven
    // labels, 280. In the last case two labels of 40 do not fit in 30, and the step 181 exceeds
    // the span.
    const struct {
        double span, width, room, step;
    } cases[] = {
        {180, 1000, 40, 30},   // at most seven labels
        {180, 200, 40, 45},    // five labels exactly fill the plot
        {180, 150, 40, 90},    // the start, the middle and the end
        {1200, 300, 50, 300},  // a long run
        {180, 30, 40, 181},    // not even two fit: the start alone
    };
    for (const auto &c : cases)
        EXPECT_EQ(CurveChart::TimeTickInterval(c.span, c.width, c.room), c.step) << c.span << " " << c.width;
}

// Channel 1 is calibrated to Dark/Full, the clock is fixed and the instrument is attached. The
// result entry, calibration form, prompts and curve saving record what they receive. Tests feed a
// window reading by reading and fire its timer by hand.
class ChannelWindowTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // The fixed start lets the empty-phase test expect a stop notice stamped 09:06:00 after
        // two phases of 180.3 s each.
        Clock::setNow(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        MainInstrument::attach(&instrument);
        // The registry is cleared before the channel windows register, so kinds and open windows
        // from an earlier test cannot linger.
        WindowRegistry::instance().clear();
        RegisterChannelWindows(WindowRegistry::instance());
        // The result entry records its arguments and returns entrySaves. When that is false, tests
        // expect SampleDone to stay true and actCheckResult to open the entry again.
        WindowRegistry::instance().registerShow(WindowKind::CheckResult, [this](QObject *, const QVariantList &args) {
            handedOver << args;
            return QVariant(entrySaves);
        });
        // The calibration form records its arguments. The calibration test expects an empty string
        // first and the inhibition rate second.
        WindowRegistry::instance().registerShow(WindowKind::PesticideMeasure, [this](QObject *, const QVariantList &args) {
            calibrations << args;
            return QVariant(true);
        });
        // Prompt names end in the channel number, e.g. cpContrast1, so tests can tell which
        // channel played them.
        TFrmCheckPesticideChild::SetPromptPlayer([this](QWidget *, const QString &name) { prompts << name; });
        ContrastCurveLibrary::Routines library;
        // The control that runs its full time is expected to be saved once with ByDate. A control
        // ended early saves nothing.
        library.save = [this](TFrmCheckPesticideChild &, ContrastCurveLibrary::SaveMode mode) {
            curveSaves << int(mode);
            return true;
        };
        ContrastCurveLibrary::Install(library);
        // UseAudio is on so that prompts are played and can be counted. The auto-save test expects
        // none even so.
        MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), false, QStringLiteral("Y"));
        setCalibration(1, Dark, Full);
    }

    void TearDown() override
    {
        // A QPointer is null once its window is gone, after a close or a destroyed parent, and
        // deleting null does nothing.
        for (QPointer<TFrmCheckPesticideChild> &w : windows)
            delete w.data();
        // Resets the global instrument, registry, prompt player and curve library so the next test
        // starts without this test's handlers.
        MainInstrument::attach(nullptr);
        WindowRegistry::instance().clear();
        TFrmCheckPesticideChild::SetPromptPlayer(nullptr);
        ContrastCurveLibrary::Install({});
        ProgramFolderTest::TearDown();
    }

    void setCalibration(int channel, double v0, double v100)
    {
        // The flag picks the 100 value when true, as the Adjustment test shows by reading the key
        // back.
        MyReg::WriteSystemString(PesticideSettings::AdjustKey(channel, false), QString::number(v0));
        MyReg::WriteSystemString(PesticideSettings::AdjustKey(channel, true), QString::number(v100));
    }

    TFrmCheckPesticideChild *open(int channel, QObject *owner = nullptr)
    {
        // Opens through the registry as the program does. The cast yields null if the show returns
        // no channel window. Opening a channel that already has a window returns that same window.
        const auto w = WindowRegistry::instance().show(WindowKind::CheckPesticideChild, owner, {channel});
        auto *window = qobject_cast<TFrmCheckPesticideChild *>(w.value().value<QObject *>());
        windows << window;
        return window;
    }

    // One reading of transmittance t at x seconds; returns what the window wrote back.
    QPointF read(TFrmCheckPesticideChild *w, double x, double t)
    {
        // Uses the same Dark/Full as channel 1. Other channels must be given these values with
        // setCalibration for the transmittance to round-trip.
        double y = ChannelReadings::RawOf(t, Dark, Full);
        // ReceiveCheckdata rewrites x and y in place. An idle window writes the transmittance back
        // into y, and a miscalibrated one rounds x to three decimals, 12.34567 to 12.346.
        w->ReceiveCheckdata(x, y);
        return {x, y};
    }

    // A full phase: readings every 5 s of a straight line, then the timer past the analysis time.
    void runPhase(TFrmCheckPesticideChild *w, double start, double slope, int seconds = 180)
    {
        // The clock is moved to each reading's time before the timer fires, so elapsed time tracks
        // the readings. The last step goes to seconds × 1000 + 300 ms, just past the end that the
        // first test pins between 180299 and 180300.
        const qint64 begin = Clock::monotonicMs();
        // With the default 180 s this gives 37 readings, s = 0, 5, …, 180. That is the row count
        // the tests expect.
        for (int s = 0; s <= seconds; s += 5) {
            read(w, s, start + slope * s);
            Clock::advance(begin + s * 1000 - Clock::monotonicMs());
            w->StatusTimerTimer();
        }
        Clock::advance(begin + seconds * 1000 + 300 - Clock::monotonicMs());
        w->StatusTimerTimer();
    }

    int rows(const QString &indicator)
    {
        // Stored points are tagged by phase letter and channel: C1 for channel 1's control, S1 for
        // its sample.
        return db().Scalar(QStringLiteral("SELECT COUNT(*) FROM T_MIN2PLUS WHERE INDICATOR = ?"), {indicator}).toInt();
    }

    FakeInstrument instrument;
    // QPointer lets TearDown skip windows already destroyed by a close or by their parent.
    QList<QPointer<TFrmCheckPesticideChild>> windows;
    QList<QVariantList> handedOver;
    QList<QVariantList> calibrations;
    QStringList prompts;
    QList<int> curveSaves;
    // The entry's answer: true means the result was taken over.
    bool entrySaves = true;
};

TEST_F(ChannelWindowTest, ControlThenSampleGivesTheRateToTheResultEntry)
{
    TFrmCheckPesticideChild *w = open(1);
    ASSERT_NE(w, nullptr);
    // The title carries the channel number. State 0 is idle, and the sample start stays disabled
    // until a control is done.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("第1检测仪"));
    EXPECT_EQ(w->GetAnalysisState(), 0);
    EXPECT_FALSE(w->action(QStringLiteral("actBeginSample"))->isEnabled());

    // State 1 is the control phase. It opens channel 1 on the instrument, enables zero adjustment
    // and disables a second control start.
    w->BeginContrast();
    EXPECT_EQ(w->GetAnalysisState(), 1);
    EXPECT_TRUE(w->IsAnalysing());
    EXPECT_TRUE(instrument.opened.count(1));
    EXPECT_TRUE(w->action(QStringLiteral("actAdjust0"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("actBeginContrast"))->isEnabled());

    // Just before the end the phase still runs (the elapsed time leaves out one timer interval).
    const qint64 begin = Clock::monotonicMs();
    for (int s = 0; s <= 180; s += 5)
        read(w, s, 95 - 0.2 * s);
    // Panel 6 counts control points. Panel 3 shows the first and last transmittance, 95 and 95 −
    // 0.2 × 180 = 59.
    EXPECT_EQ(w->PanelText(6), QStringLiteral("C37"));
    EXPECT_EQ(w->PanelText(3), ChannelReadings::PhaseText(95, 59));
    Clock::advance(begin + 180299 - Clock::monotonicMs());
    w->StatusTimerTimer();
    EXPECT_TRUE(w->IsAnalysing());
    Clock::advance(1);
    w->StatusTimerTimer();
    EXPECT_FALSE(w->IsAnalysing());
    // Ending keeps all 37 points, releases the channel and enables the sample start.
    EXPECT_TRUE(w->ControlDone());
    EXPECT_EQ(rows(QStringLiteral("C1")), 37);
    // The control that ran its time is stored under today's date without a question.
    EXPECT_EQ(curveSaves, QList<int>{int(ContrastCurveLibrary::SaveMode::ByDate)});
    EXPECT_TRUE(w->action(QStringLiteral("actBeginSample"))->isEnabled());
    EXPECT_FALSE(instrument.opened.count(1));

    w->BeginSample();
    // State 2 is the sample phase, run against the control just finished.
    EXPECT_EQ(w->GetAnalysisState(), 2);
    runPhase(w, 90, -0.05);
    EXPECT_EQ(rows(QStringLiteral("S1")), 37);
    EXPECT_EQ(w->PanelText(7), QStringLiteral("S37"));
    // With slopes −0.2 and −0.05, the expected 75 matches 100 × (1 − 0.05 / 0.2).
    EXPECT_NEAR(w->Rate(), 75, 1e-6);
    ASSERT_EQ(handedOver.size(), 1);
    // Slot 0 is the channel and slot 2 the rate. Slot 4 is 0 for the FourChannels driver.
    EXPECT_EQ(handedOver[0].value(0).toInt(), 1);
    EXPECT_FALSE(handedOver[0].value(1).toBool());
    EXPECT_NEAR(handedOver[0].value(2).toDouble(), 75, 1e-6);
    EXPECT_EQ(handedOver[0].value(3).toInt(), -1);
    EXPECT_EQ(handedOver[0].value(4).toInt(), 0);  // TAVONT
    EXPECT_EQ(handedOver[0].value(5).toInt(), 0);
    // One prompt per phase start and one for the result, each suffixed with the channel. The
    // suffix is ResultN here and ResultY where the sample falls faster than the control.
    EXPECT_EQ(prompts, QStringList({QStringLiteral("cpContrast1"), QStringLiteral("cpSample1"), QStringLiteral("ResultN1")}));
    // Taken over: a second result action does nothing until the next sample has run its time.
    EXPECT_FALSE(w->SampleDone());
    w->action(QStringLiteral("actCheckResult"))->trigger();
    EXPECT_EQ(handedOver.size(), 1);
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.texts().join('|').toStdString();
}

TEST_F(ChannelWindowTest, SeveralSamplesAgainstOneControlAndANotSavedEntryKeepsTheResult)
{
    instrument.driver = int(TDriverType::XMLA);
    TFrmCheckPesticideChild *w = open(2);
    // Channel 2 needs the same calibration as channel 1 for read's raw values to mean the intended
    // transmittance.
    setCalibration(2, Dark, Full);
    w->BeginContrast();
    runPhase(w, 95, -0.2);
    entrySaves = false;
    w->BeginSample();
    runPhase(w, 90, 0.1);  // a rising sample counts as flat
    ASSERT_EQ(handedOver.size(), 1);
    // A sample slope of +0.1 against −0.2 gives full inhibition, 100.
    EXPECT_NEAR(handedOver[0].value(2).toDouble(), 100, 1e-6);
    EXPECT_EQ(handedOver[0].value(4).toInt(), 14);
    // With entrySaves false the result stays, so triggering the result action hands it over again.
    EXPECT_TRUE(w->SampleDone());
    w->action(QStringLiteral("actCheckResult"))->trigger();
    EXPECT_EQ(handedOver.size(), 2);

    entrySaves = true;
    w->BeginSample();
    EXPECT_EQ(rows(QStringLiteral("C2")), 37);  // the control stays
    runPhase(w, 90, -0.25);  // falls faster than the control: no inhibition
    ASSERT_EQ(handedOver.size(), 3);
    // 100 × (1 − 0.25 / 0.2) would be −25. The window is expected to give 0 instead.
    EXPECT_EQ(handedOver[2].value(2).toDouble(), 0);
    EXPECT_EQ(prompts.last(), QStringLiteral("ResultY2"));
}

// A new run starts from a clean status, and the time axis ends where the check time does.
TEST_F(ChannelWindowTest, ANewRunStartsCleanAndTheTimeAxisFollowsTheCheckTime)
{
    // A check time of 1 minute, so the axis opens at 60 s and a 60 s sample holds 13 readings.
    MyReg::WriteString(PesticideSettings::Section(), PesticideSettings::AnalysisTimeKey(), false, QStringLiteral("1"));
    TFrmCheckPesticideChild *w = open(1);
    auto *axis = qobject_cast<QValueAxis *>(w->Chart1->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    auto panels = [w] {
        QStringList p;
        for (const int panel : {3, 5, 6, 7})
            p << w->PanelText(panel);
        return p;
    };
    w->BeginContrast();
    EXPECT_EQ(axis->max(), 60);
    // A reading a little after the check time, before the timer ends the phase.
    const qint64 begin = Clock::monotonicMs();
    for (const double s : {0.0, 20.0, 40.0, 60.0, 60.2})
        read(w, s, 95 - 0.2 * s);
    Clock::advance(begin + 60300 - Clock::monotonicMs());
    w->StatusTimerTimer();
    ASSERT_TRUE(w->ControlDone());
    // The axis widens to 61 so that the point at 60.2 s stays in view.
    EXPECT_EQ(axis->max(), 61);
    w->BeginSample();
    EXPECT_EQ(axis->max(), 61);  // the control's points stay in view
    runPhase(w, 90, -0.05, 60);
    ASSERT_EQ(handedOver.size(), 1);
    // C5 counts the five control readings. S13 counts s = 0, 5, …, 60.
    EXPECT_EQ(panels().mid(2), QStringList({"C5", "S13"}));
    EXPECT_FALSE(panels()[1].isEmpty());

    // The next sample shows only its own values; the next control starts with nothing of the last run.
    w->BeginSample();
    // Panel 3 shows the control's first and last values, 95 and 95 − 0.2 × 60.2 = 82.96. The
    // sample's panels are empty again.
    EXPECT_EQ(panels(), QStringList({ChannelReadings::PhaseText(95, 95 - 0.2 * 60.2), "", "C5", ""}));
    w->StopAnalysis();
    w->BeginContrast();
    // After a stop, a control start clears every panel and brings the axis back to the 60 s check
    // time.
    EXPECT_EQ(panels(), QStringList({"", "", "", ""}));
    EXPECT_EQ(axis->max(), 60);
    read(w, 0, 95);
    EXPECT_EQ(panels(), QStringList({ChannelReadings::PhaseText(95, 95), "", "C1", ""}));
}

TEST_F(ChannelWindowTest, EndingEarly)
{
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    read(w, 0, 95);
    read(w, 5, 94);
    // A control ended after two readings saves no curve and leaves both the sample and the
    // calibration start disabled.
    w->EndAnalysis();
    EXPECT_EQ(w->GetAnalysisState(), 0);
    EXPECT_FALSE(w->ControlDone());
    EXPECT_FALSE(w->action(QStringLiteral("actBeginSample"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("actBeginMark"))->isEnabled());
    EXPECT_TRUE(curveSaves.isEmpty());
    EXPECT_EQ(prompts.last(), QStringLiteral("AnalysisEnd"));

    w->BeginContrast();
    runPhase(w, 95, -0.2);
    // actBeginMark starts a calibration run against the finished control.
    w->action(QStringLiteral("actBeginMark"))->trigger();
    read(w, 0, 90);
    // Answering no to the end question keeps the run going. Answering yes ends it without opening
    // either form.
    presenter.answer(false);
    w->EndAnalysis();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("第1通道样品农药标定还没有完成，您想结束分析吗？"));
    EXPECT_TRUE(w->IsAnalysing());
    presenter.answer(true);
    w->EndAnalysis();
    EXPECT_FALSE(w->IsAnalysing());
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_TRUE(calibrations.isEmpty());
}

TEST_F(ChannelWindowTest, ACalibrationRunOpensTheCalibrationForm)
{
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    runPhase(w, 95, -0.2);
    w->action(QStringLiteral("actBeginMark"))->trigger();
    // 100 × (1 − 0.1 / 0.2) = 50 is passed as the second argument. A calibration run neither
    // counts as a sample nor hands over a result.
    runPhase(w, 90, -0.1);
    ASSERT_EQ(calibrations.size(), 1);
    EXPECT_EQ(calibrations[0].value(0).toString(), QString());
    EXPECT_NEAR(calibrations[0].value(1).toDouble(), 50, 1e-6);
    EXPECT_FALSE(w->SampleDone());
    EXPECT_TRUE(handedOver.isEmpty());

    w->action(QStringLiteral("actBeginMark"))->trigger();
    // 100 × (1 − 0.02 / 0.2) = 90 is above 70, so no form opens and the box asks for a weaker
    // standard.
    runPhase(w, 90, -0.02);  // 90 %
    EXPECT_EQ(calibrations.size(), 1);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("农药标样浓度过大,抑制率超过70!请重新调整标样浓度,再次开始分析!"));
}

TEST_F(ChannelWindowTest, AnAnalysisTimeAboveTwentyMinutesRunsItsWholeLength)
{
    MyReg::WriteString(PesticideSettings::Section(), PesticideSettings::AnalysisTimeKey(), false, QStringLiteral("30"));
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    // 30 minutes is 1800000 ms. The time is not cut at twenty minutes.
    EXPECT_EQ(w->AnalysisTime(), 30 * 60000);
    runPhase(w, 95, -0.02, 1800);
    EXPECT_TRUE(w->ControlDone());
    // 1800 / 5 + 1 = 361 readings, all stored.
    EXPECT_EQ(rows(QStringLiteral("C1")), 361);
}

TEST_F(ChannelWindowTest, AFlatControlFailsAndGivesNoResult)
{
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    // A control with slope 0 fails. The sample then gets rate −1, two boxes appear and nothing is
    // handed over.
    runPhase(w, 95, 0);
    w->BeginSample();
    runPhase(w, 90, -0.1);
    EXPECT_EQ(w->Rate(), -1);
    EXPECT_EQ(presenter.texts(), QStringList({QStringLiteral("第1通道对照完全失效,请重新做对照分析!"),
                                              QStringLiteral("检测结果无效！")}));
    EXPECT_TRUE(handedOver.isEmpty());
}

TEST_F(ChannelWindowTest, AutoSaveStoresWithoutPromptOrForm)
{
    // With FinishAutoSave on, the result goes to T_AUTOSAVE_VRESULT with no prompt and no entry.
    MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("FinishAutoSave"), false, QStringLiteral("Y"));
    TFrmCheckPesticideChild *w = open(3);
    setCalibration(3, Dark, Full);
    w->BeginContrast();
    runPhase(w, 95, -0.2);
    prompts.clear();
    w->BeginSample();
    // Clearing again after BeginSample drops the start prompt, so the check covers only what the
    // finished sample plays.
    prompts.clear();
    runPhase(w, 90, -0.05);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_FALSE(w->SampleDone());
    QSqlQuery q(db().Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Channel, RATE, PROVIDERTYPE, TIMEDO FROM T_AUTOSAVE_VRESULT")));
    ASSERT_TRUE(q.next());
    // The channel is stored as text, the rate as 75 from the same slopes as the first test, and
    // the provider as TAVONT for the FourChannels driver.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("3"));
    EXPECT_NEAR(q.value(1).toDouble(), 75, 0.01);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("TAVONT"));
    EXPECT_FALSE(q.next());
}

TEST_F(ChannelWindowTest, BeforeTheRunEndsTheResultActionSaysSoAndMakesUpNoRate)
{
    // The switch that once made up a rate changes nothing.
    MyReg::WriteSystemString(QStringLiteral("CanGetTestResult"), QStringLiteral("Y"));
    TFrmCheckPesticideChild *w = open(1);
    // Clears the boxes, triggers the action and joins the texts, so each check sees only that
    // trigger's message.
    auto result = [&] {
        presenter.clear();
        w->action(QStringLiteral("actCheckResult"))->trigger();
        return presenter.texts().join(QLatin1Char('|'));
    };
    EXPECT_EQ(result(), QStringLiteral("第1通道的对照分析还没有完成，还没有检测结果！"));

    w->BeginContrast();
    runPhase(w, 95, -0.2);
    EXPECT_EQ(result(), QStringLiteral("第1通道的样品分析还没有完成，还没有检测结果！"));

    // A sample ended early.
    w->BeginSample();
    read(w, 0, 90);
    // The yes answer ends the sample early. The message still says the sample is not done.
    presenter.answer(true);
    w->EndAnalysis();
    EXPECT_EQ(result(), QStringLiteral("第1通道的样品分析还没有完成，还没有检测结果！"));

    // A calibration ended early.
    w->action(QStringLiteral("actBeginMark"))->trigger();
    read(w, 0, 90);
    presenter.answer(true);
    w->EndAnalysis();
    EXPECT_EQ(result(), QStringLiteral("第1通道的样品农药标定还没有完成，还没有检测结果！"));

    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_TRUE(calibrations.isEmpty());
}

TEST_F(ChannelWindowTest, AMiscalibratedChannel)
{
    // 100 and 103 differ by 3, less than the 10 the logged message requires.
    setCalibration(1, 100, 103);  // exactly 3 apart
    TFrmCheckPesticideChild *w = open(1);
    // Readings are logged and dropped.
    const QPointF back = read(w, 12.34567, 101);
    EXPECT_DOUBLE_EQ(back.x(), 12.346);
    EXPECT_EQ(Mylog::ReadLast(0).value(0).message, QStringLiteral("100值与0值之差小于10！"));
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("ErrorLog"));

    // A sample start is refused and leaves the window idle.
    w->action(QStringLiteral("actBeginSample"))->setEnabled(true);
    w->BeginSample();
    EXPECT_EQ(w->GetAnalysisState(), 0);
    EXPECT_FALSE(w->IsAnalysing());
    EXPECT_TRUE(instrument.opened.empty());
    // The refusal leaves the channel closed and shows the box asking for new 0 and 100 values.
    EXPECT_EQ(presenter.lastText(), QStringLiteral("您的残留农药检测系统矫正有误，请您重新调整0值和调整100值！"));

    // A control start resets the channel to 0/100 and runs.
    w->BeginContrast();
    EXPECT_EQ(w->GetAnalysisState(), 1);
    EXPECT_TRUE(w->IsAnalysing());
    EXPECT_EQ(w->GetValue0(), 0);
    EXPECT_EQ(w->GetValue100(), 100);
    EXPECT_EQ(MyReg::ReadSystemString(PesticideSettings::AdjustKey(1, true), QString()), QStringLiteral("100"));
    double x = 0, y = 42;
    // With 0/100 as calibration a raw reading equals its transmittance, so 42 comes back unchanged
    // and is stored as one control row.
    w->ReceiveCheckdata(x, y);
    EXPECT_DOUBLE_EQ(y, 42);
    EXPECT_EQ(rows(QStringLiteral("C1")), 1);
}

TEST_F(ChannelWindowTest, ReadingsOfAnIdleWindowChangeNothing)
{
    TFrmCheckPesticideChild *w = open(1);
    const QPointF back = read(w, 3, 50);
    EXPECT_DOUBLE_EQ(back.y(), 50);  // the transmittance is written back all the same
    // Neither curve gets a point, and no row of either phase is stored.
    EXPECT_EQ(w->Series1->count(), 0);
    EXPECT_EQ(w->Series2->count(), 0);
    EXPECT_EQ(rows(QStringLiteral("C1")) + rows(QStringLiteral("S1")), 0);
}

TEST_F(ChannelWindowTest, AThinFirstSampleWarnsOncePerPhaseWithoutLosingReadings)
{
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    runPhase(w, 95, -0.2);
    w->BeginSample();
    // 9.99 warns and 10.0 later does not, so only values below 10 count as thin.
    read(w, 0, 9.99);
    EXPECT_TRUE(presenter.shown().isEmpty());  // not inside the reading
    read(w, 5, 9.9);
    // The box is posted rather than shown inside the reading. Two thin readings still give a
    // single box, and both points are kept.
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("第1通道样品采样点透过率小于10， 请选择去除色素干扰功能！")});
    EXPECT_EQ(w->Series2->count(), 2);
    EXPECT_EQ(rows(QStringLiteral("S1")), 2);
    presenter.answer(true);
    w->EndAnalysis();
    presenter.clear();

    w->BeginSample();
    // A fresh sample start re-arms the warning and records its own first value.
    read(w, 0, 10.0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter.shown().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("S1")), 1);  // the earlier sample points were cleared on the first reading
    EXPECT_DOUBLE_EQ(w->FirstSampleT(), 10.0);
    presenter.answer(true);
    w->EndAnalysis();
}

// A start the instrument refuses is told in Chinese only, a port with the port and its cause (the one the start
// could not open when the component stayed inactive), and changes nothing: the control run before stays with its
// curve.
TEST_F(ChannelWindowTest, ChannelThatCannotBeOpened)
{
    const QString portFailed = QStringLiteral("串口打开失败！请检查串口设置或是否已被其它程序占用！");
    const QString missing = QStringLiteral("/dev/ttyUSB9: No such file or directory");
    // failure is what OpenChannel throws and linkFault is what LinkFault returns. control picks
    // BeginContrast over BeginSample, and text is the single box expected.
    struct Case {
        const char *failure;
        QString linkFault;
        bool control;
        QString text;
    } cases[] = {
        {"FourChannels Type can't operate CHN5~CHN8!", {}, false, QStringLiteral("四通道测定仪请从1~4通道开始检测!")},
        {"Current DriverType is not able to do that", {}, true, QStringLiteral("当前设置的设备不支持此通道操作！")},
        {"/dev/ttyUSB9: No such file or directory", {}, false, portFailed + QLatin1Char('\n') + missing},
        {"/dev/ttyUSB9: No such file or directory", missing, true, portFailed + QLatin1Char('\n') + missing},
        {"The Driver Doesn't active!", missing, true, portFailed + QLatin1Char('\n') + missing},
    };
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    runPhase(w, 95, -0.2);
    const int points = w->Series1->count();
    ASSERT_GT(points, 0);
    ASSERT_TRUE(w->ControlDone());
    // Each refused start must leave the finished control, its points and the sample start as they
    // were.
    for (const Case &c : cases) {
        presenter.clear();
        instrument.failure = c.failure;
        instrument.linkFault = c.linkFault;
        if (c.control)
            w->BeginContrast();
        else
            w->BeginSample();
        EXPECT_EQ(presenter.texts(), QStringList{c.text}) << c.failure;
        EXPECT_EQ(w->GetAnalysisState(), 0);
        EXPECT_FALSE(w->IsAnalysing());
        EXPECT_TRUE(w->action(QStringLiteral("actBeginContrast"))->isEnabled());
        EXPECT_EQ(w->Series1->count(), points) << c.failure;
        EXPECT_TRUE(w->ControlDone()) << c.failure;
        EXPECT_TRUE(w->action(QStringLiteral("actBeginSample"))->isEnabled()) << c.failure;
    }
}

// The boxes of a channel window open over that window, also when another window is the one the user works in (the
// main window's actions run a channel's analysis whichever window is active).
TEST_F(ChannelWindowTest, TheBoxesOfAChannelOpenOverItsOwnWindow)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    auto *mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    MdiHost::setArea(mdi);
    main.show();
    TFrmCheckPesticideChild *first = open(1, &main);
    TFrmCheckPesticideChild *fifth = open(5, &main);
    ASSERT_TRUE(first && fifth);
    // Channel 1's window is active while channel 5's starts fail.
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));

    // What the driver's refusal means.
    instrument.failure = "Current DriverType Can't Operate channel number: 5 !";
    // The driver's refusal of channel 5 is shown as the unsupported-channel box.
    fifth->BeginContrast();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("当前设置的设备不支持此通道操作！")});
    // A channel whose calibration cannot serve.
    instrument.failure.clear();
    // 3 apart, so the next control start reaches the calibration box.
    setCalibration(5, 100, 103);
    fifth->BeginContrast();
    fifth->StopAnalysis();
    // Exactly the two refusal boxes, both owned by the fifth window.
    ASSERT_EQ(presenter.shown().size(), 2);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("您的残留农药检测系统矫正有误，请您重新调整0值和调整100值！"));
    for (const ScriptedPresenter::Shown &box : presenter.shown())
        EXPECT_EQ(box.owner.data(), fifth) << box.text.toStdString();
    // Resets the MDI area so later tests do not see this test's main window.
    MdiHost::setArea(nullptr);
}

// A phase that runs its time without a single reading is not done: the channel says so and names the instrument
// set, in its status line and the main window's status bar and in the log, without a box; an empty sample opens no
// result entry and the control it ran against stays.
TEST_F(ChannelWindowTest, APhaseWithoutReadingsEndsNotDoneAndSaysWhy)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    // The window finds the status panel by object name under the main window named frmMain.
    auto *panel3 = new QLabel(&main);
    panel3->setObjectName(QStringLiteral("StatusBar1Panel3"));
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    runPhase(w, 95, -0.2);
    ASSERT_TRUE(w->ControlDone());

    w->BeginSample();
    // One full 180 s analysis time plus 300 ms with no reading ends the sample.
    Clock::advance(180300);
    w->StatusTimerTimer();
    EXPECT_FALSE(w->IsAnalysing());
    EXPECT_FALSE(w->SampleDone());
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_FALSE(instrument.opened.count(1));
    const QString text = QStringLiteral("第1通道：样品分析在检测时间内没有收到仪器读数，没有检测结果。请检查仪器是否已连接并"
                                        "在检测，以及“设备设置”中所选仪器（四通道检测仪）是否与串口上连接的仪器相符");
    // 09:00:00 plus the control's 180.3 s and this sample's 180.3 s is 360.6 s later, shown to the
    // second.
    EXPECT_EQ(w->StopNotice(), QStringLiteral("09:06:00 ") + text);
    EXPECT_EQ(panel3->text(), w->StopNotice());
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, ChannelReadings::EmptyPhaseCategory());
    EXPECT_EQ(Mylog::ReadLast(0).value(0).message,
              text + QStringLiteral("（仪器类型 FourChannels；驱动拒收的数据块 0 个）"));
    EXPECT_TRUE(w->action(QStringLiteral("actBeginSample"))->isEnabled());
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.texts().join('|').toStdString();
    w->action(QStringLiteral("actCheckResult"))->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("第1通道的样品分析还没有完成，还没有检测结果！"));

    // The next sample with readings gives its rate against the same control.
    w->BeginSample();
    // Starting a sample clears the notice. The same control is then used for the rate.
    EXPECT_TRUE(w->StopNotice().isEmpty());
    runPhase(w, 90, -0.05);
    ASSERT_EQ(handedOver.size(), 1);
    EXPECT_NEAR(handedOver[0].value(2).toDouble(), 75, 1e-6);
}

TEST_F(ChannelWindowTest, Adjustment)
{
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    read(w, 0, 50);  // raw 21000
    // Adjusting 100 during the control takes the last raw reading and stores it for the channel.
    w->action(QStringLiteral("actAdjust100"))->trigger();
    EXPECT_EQ(MyReg::ReadSystemString(PesticideSettings::AdjustKey(1, true), QString()), QStringLiteral("21000"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("调100成功！"));
    EXPECT_EQ(prompts.last(), QStringLiteral("Adjust1001"));
    // The window keeps its values until the next change of state.
    EXPECT_EQ(w->GetValue100(), Full);

    read(w, 5, 2.5);  // raw 2000
    w->action(QStringLiteral("actAdjust0"))->trigger();
    EXPECT_EQ(MyReg::ReadSystemString(PesticideSettings::AdjustKey(1, false), QString()), QStringLiteral("2000"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("调0成功！"));
    EXPECT_EQ(prompts.last(), QStringLiteral("Adjust01"));

    // The panel's combined adjustment writes only the new 100 value, silently.
    presenter.clear();
    prompts.clear();
    read(w, 10, 75);  // raw 31000
    // The combined panel adjustment shows no box and plays no prompt, and the QuietAdjust flag is
    // back to false afterwards.
    w->AdjustQuietly(QStringLiteral("0100"));
    EXPECT_EQ(MyReg::ReadSystemString(PesticideSettings::AdjustKey(1, true), QString()), QStringLiteral("31000"));
    EXPECT_EQ(MyReg::ReadSystemString(PesticideSettings::AdjustKey(1, false), QString()), QStringLiteral("1000"));
    EXPECT_FALSE(w->QuietAdjust);
    EXPECT_TRUE(presenter.shown().isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
    w->EndAnalysis();
    // Ending the analysis disables adjustment again.
    EXPECT_FALSE(w->action(QStringLiteral("actAdjust0"))->isEnabled());
}

TEST_F(ChannelWindowTest, ClosingIsRefusedWhileAnalysingAndUnchecksTheChannel)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    // Closing channel 1's window unchecks the main window's actFirst action, found by name.
    auto *channelAction = new QAction(&main);
    channelAction->setObjectName(QStringLiteral("actFirst"));
    channelAction->setCheckable(true);
    channelAction->setChecked(true);
    // A successful close triggers the main window's vertical tiling once.
    auto *tile = new QAction(&main);
    tile->setObjectName(QStringLiteral("WindowTileVertical1"));
    int tiles = 0;
    QObject::connect(tile, &QAction::triggered, [&tiles] { ++tiles; });
    auto *panel4 = new QLabel(&main);
    panel4->setObjectName(QStringLiteral("StatusBar1Panel4"));

    QPointer<TFrmCheckPesticideChild> w = open(1);
    w->BeginContrast();
    // A close during a run is refused with a box naming the channel.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("第1通道尚有分析没有完成！"));
    w->StopAnalysis();
    EXPECT_FALSE(w->IsAnalysing());
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(channelAction->isChecked());
    QCoreApplication::processEvents();
    // Deferred deletes are flushed so the closed window is gone and its QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tiles, 1);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(WindowRegistry::instance().isOpen(WindowRegistry::channelKey(WindowKind::CheckPesticideChild, 1)));
}

TEST_F(ChannelWindowTest, OnAFlowPanelTheWindowIsAPlainChild)
{
    QWidget panel;
    // Under a FlowPanel parent the window is a plain child widget, not an MDI subwindow.
    panel.setObjectName(QStringLiteral("FlowPanelC"));
    TFrmCheckPesticideChild *w = open(17, &panel);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &panel);
    EXPECT_FALSE(w->isWindow());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("第17检测仪"));
    // One window per channel.
    EXPECT_EQ(open(17, &panel), w);
    // open appended the same window a second time. Removing it leaves one entry per window.
    windows.removeLast();
}

TEST_F(ChannelWindowTest, ALoadedCurveReplacesBothCurvesAndCountsAsAFinishedControl)
{
    // Stores curve k1 with 37 points on 95 − 0.2 s, each with its index and the products XI² and
    // XIYI.
    for (int s = 0; s <= 180; s += 5)
        db().ExecSQL(QStringLiteral("INSERT INTO T_CONTRAST (CONTRASTNOSTDID, VINDEX, XI, YI, XI2, XIYI) "
                                    "VALUES ('k1', ?, ?, ?, ?, ?)"),
                     false, {s / 5, s, 95 - 0.2 * s, s * s, s * (95 - 0.2 * s)});
    TFrmCheckPesticideChild *w = open(1);
    w->BeginContrast();
    // The run control has slope −0.1. Loading k1 must replace it.
    runPhase(w, 80, -0.1);
    w->BeginSample();
    read(w, 0, 70);
    w->StopAnalysis();
    ASSERT_EQ(rows(QStringLiteral("S1")), 1);

    // Loading replaces both curves and the stored rows, leaves the window idle and enables the
    // sample start.
    w->LoadContrastCurve(QStringLiteral("k1"), false, 1);
    EXPECT_TRUE(w->ControlDone());
    EXPECT_FALSE(w->SampleDone());
    EXPECT_EQ(w->GetAnalysisState(), 0);
    EXPECT_EQ(w->Series1->count(), 37);
    EXPECT_EQ(w->Series2->count(), 0);
    EXPECT_EQ(rows(QStringLiteral("C1")), 37);
    EXPECT_EQ(rows(QStringLiteral("S1")), 0);
    EXPECT_EQ(w->PanelText(6), QStringLiteral("C37"));
    EXPECT_EQ(w->PanelText(3), ChannelReadings::PhaseText(95, 59));
    EXPECT_DOUBLE_EQ(w->FirstControlT(), 95);
    EXPECT_TRUE(w->action(QStringLiteral("actBeginSample"))->isEnabled());
    w->BeginSample();
    runPhase(w, 90, -0.05);
    ASSERT_EQ(handedOver.size(), 1);
    // Against k1's slope of −0.2 the sample gives 75, not the 50 the replaced control would have
    // given.
    EXPECT_NEAR(handedOver[0].value(2).toDouble(), 75, 1e-6);

    // A curve that is gone changes nothing.
    w->LoadContrastCurve(QStringLiteral("gone"), false, 1);
    EXPECT_EQ(w->Series1->count(), 37);
    EXPECT_EQ(rows(QStringLiteral("S1")), 37);
}

TEST_F(ChannelWindowTest, TheActiveWindowShowsItsValuesInTheMainStatusBar)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    auto *mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    auto *panel4 = new QLabel(&main);
    panel4->setObjectName(QStringLiteral("StatusBar1Panel4"));
    MdiHost::setArea(mdi);
    main.show();

    TFrmCheckPesticideChild *w = open(1, &main);
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);  // an MDI child of the main window
    mdi->setActiveSubWindow(sub);
    w->BeginContrast();
    read(w, 0, 95);
    read(w, 5, 94);
    // The timer after 600 ms updates the status bar and advances the animation.
    Clock::advance(600);
    w->StatusTimerTimer();
    // Panel 4 shows the control's first and last values and their difference 95 − 94 = 1.00, with
    // an empty sample list.
    EXPECT_EQ(panel4->text(), QStringLiteral("对照：{95.00, 94.00 差值:1.00 ΔA:0.00}  样品：{}"));
    EXPECT_NE(w->AnimationFrame(), 0);
    w->StopAnalysis();
    EXPECT_EQ(panel4->text(), QString());
    // Stopping clears the status bar and resets the animation frame.
    EXPECT_EQ(w->AnimationFrame(), 0);
    MdiHost::setArea(nullptr);
}

TEST_F(ChannelWindowTest, SavesTheChartAsABitmapInItsFolder)
{
    TFrmCheckPesticideChild *w = open(1);
    // The answered path has no extension. The window adds .bmp, and the file starts with the BMP
    // signature BM.
    presenter.answerFile(path(QStringLiteral("检测图谱/curve")));
    w->action(QStringLiteral("actSavePicture"))->trigger();
    ASSERT_EQ(presenter.fileRequests.size(), 1);
    // The file dialog opens in the chart folder with a bitmap-only filter.
    EXPECT_EQ(presenter.fileRequests[0].directory, path(QStringLiteral("检测图谱")));
    EXPECT_EQ(presenter.fileRequests[0].filter, QStringLiteral("位图文件(*.bmp)|*.bmp"));
    EXPECT_TRUE(readFile(QStringLiteral("检测图谱/curve.bmp")).startsWith("BM"));
}

TEST_F(ChannelWindowTest, TheStandardCurveActionNeedsItsSwitch)
{
    TFrmCheckPesticideChild *w = open(1);
    EXPECT_FALSE(w->action(QStringLiteral("ActSaveSTDContrast"))->isVisible());
    // The switch is read as the window opens: the window opened before it keeps the action hidden.
    MyReg::WriteSystemString(QStringLiteral("CanEditSTDContrast"), QStringLiteral("Y"));
    TFrmCheckPesticideChild *other = open(2);
    EXPECT_TRUE(other->action(QStringLiteral("ActSaveSTDContrast"))->isVisible());
    // The picture and timer actions have no tool buttons.
    auto *toolBar = other->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    // The toolbar holds the run actions but no button for the timer action.
    EXPECT_FALSE(toolBar->actions().contains(other->action(QStringLiteral("actSetTimer"))));
    EXPECT_TRUE(toolBar->actions().contains(other->action(QStringLiteral("actBeginContrast"))));
}
