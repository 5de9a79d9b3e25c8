// A channel window on the real instrument component, which talks to the simulated four-channel tester over a
// pseudo-terminal: a control and a sample phase from the tester's frames to the handed-over rate; a control stored
// at its end, loaded into another channel and found again after a restart. The tester answers one poll at a time,
// when the test lets it, and the set clock moves only with the readings, so every run sees the same exchange.
#include "foundation/settings/Clock.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/DATAChecker.h"
#include "pesticide/ContrastLibrary.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/ContrastCurveLibrary.h"
#include "pesticide/forms/LoadContrast.h"
#include "pesticide/forms/RegisterChannelWindows.h"
#include "pesticide/forms/RegisterContrastLibrary.h"
#include "tests/support/FourChannelTesterSim.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/PtyPeer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// The component as the channel windows see it (they send no reader commands).
class ComponentInstrument : public SettingsInstrument
{
public:
    explicit ComponentInstrument(TgzDATAChecker &checker) : checker_(checker) {}
    int DriverType() const override { return int(checker_.DriverType()); }
    bool ChannelOpened(int) const override { return checker_.OpenChannelCount() > 0; }
    void Activate() override { checker_.setActive(true); }
    void Deactivate() override { checker_.setActive(false); }
    bool Active() const override { return checker_.Active(); }
    void OpenChannel(int channel) override { checker_.OpenChannel(channel); }
    void CloseChannel(int channel) override { checker_.CloseChannel(channel); }

private:
    TgzDATAChecker &checker_;
};

std::vector<double> falling(double start, double perReading, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(start - perReading * i);
    return values;
}

}  // namespace

class ChannelWindowEndToEnd : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        MyReg::WriteString(PesticideSettings::Section(), PesticideSettings::AnalysisTimeKey(), false, QStringLiteral("1"));
        MyReg::WriteSystemString(PesticideSettings::AdjustKey(1, false), QStringLiteral("0"));
        MyReg::WriteSystemString(PesticideSettings::AdjustKey(1, true), QStringLiteral("40000"));
        WindowRegistry::instance().clear();
        RegisterChannelWindows(WindowRegistry::instance());
        WindowRegistry::instance().registerShow(WindowKind::CheckResult, [this](QObject *, const QVariantList &args) {
            handedOver << args;
            return QVariant(true);
        });
        checker.setBlockTime(50);
        checker.setNumPerGet(12);
        checker.setOverTimeLength(10000);  // the readings come 4 s apart on the set clock
        // The main window's routing of a reading, with the tester's next reading 4 s later.
        checker.onReceiveCheckdata = [this](int channel, TChannelID, double &x, double &y) {
            if (window && window->ChannelNo() == channel)
                window->ReceiveCheckdata(x, y);
            Clock::advance(4000);
            ++readings;
        };
        checker.setDriverType(TDriverType::FourChannels);
        checker.setCommport(peer.portName());
        checker.setActive(true);
        MainInstrument::attach(&instrument);
        sim.holdAnswers();
    }
    void TearDown() override
    {
        if (window)
            window->StopAnalysis();
        delete window;
        for (QPointer<TFrmCheckPesticideChild> &w : others) {
            if (w)
                w->StopAnalysis();
            delete w.data();
        }
        ContrastCurveLibrary::Install({});
        checker.setActive(false);
        MainInstrument::attach(nullptr);
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    PtyPeer peer;
    FourChannelTesterSim sim{peer, 0x01};
    TgzDATAChecker checker;
    ComponentInstrument instrument{checker};
    TFrmCheckPesticideChild *window = nullptr;
    QList<QPointer<TFrmCheckPesticideChild>> others;
    QList<QVariantList> handedOver;
    int readings = 0;

    // Lets the tester answer the program's polls one at a time until `done` holds. Each answer goes out only once
    // the program has taken the one before (it polls again after every frame, and reports a frame's readings before
    // it returns), and the windows' status tick runs between two answers, as its timer would: the phases end after
    // the same reading in every run, and no reading is lost or doubled. Waiting longer costs nothing but time, so a
    // loaded machine only makes the test slower.
    bool answerPolls(const std::function<bool()> &done, QList<TFrmCheckPesticideChild *> windows)
    {
        for (int answers = 0; answers < 100; ++answers) {
            if (!spinUntil([this] { return sim.heldAnswers() > 0; }, 60000))
                return false;
            for (TFrmCheckPesticideChild *w : windows)
                w->StatusTimerTimer();
            if (done())
                return true;
            sim.releaseAnswer();
        }
        return done();
    }
    // Ends the exchange of a finished phase: the tester never answers the poll that followed its last frame (the
    // program polls only after a frame), so the channel is opened again on a quiet line.
    void quietLine()
    {
        EXPECT_EQ(sim.heldAnswers(), 1);
        sim.dropAnswers();
    }
    // The sample curve: the frames after the ones sent so far fall from 90 by a quarter of the control's fall.
    void sampleCurve(int channel)
    {
        std::vector<double> sample(size_t(sim.polls()), 0);
        const auto tail = falling(90, 0.25, 40);
        sample.insert(sample.end(), tail.begin(), tail.end());
        sim.setCurve(channel, sample);
    }
};

TEST_F(ChannelWindowEndToEnd, ControlAndSampleFromTheTestersFrames)
{
    // 1 % per 4 s reading in the control, a quarter of that in the sample: rate 75.
    sim.setCurve(1, falling(95, 1, 40));
    window = qobject_cast<TFrmCheckPesticideChild *>(
        WindowRegistry::instance().show(WindowKind::CheckPesticideChild, nullptr, {1})->value<QObject *>());
    ASSERT_NE(window, nullptr);
    window->BeginContrast();
    ASSERT_TRUE(window->IsAnalysing());
    const bool ended = answerPolls([this] { return !window->IsAnalysing(); }, {window});
    ASSERT_TRUE(ended) << window->Series1->count() << " points, " << sim.polls() << " polls, elapsed " << window->Elapsed();
    EXPECT_TRUE(window->ControlDone());
    EXPECT_EQ(checker.OpenChannelCount(), 0);  // closed at the end of the phase
    // One reading every 4 s over the minute of analysis, both ends included: 95 % at 0 s down to 80 % at 60 s.
    ASSERT_EQ(window->Series1->count(), 16);
    EXPECT_EQ(window->Series1->at(0), QPointF(0, 95));
    EXPECT_NEAR(window->Series1->at(15).x(), 60, 1e-9);
    EXPECT_NEAR(window->Series1->at(15).y(), 80, 1e-9);

    quietLine();
    sampleCurve(1);
    window->BeginSample();
    const bool handed = answerPolls([this] { return !handedOver.isEmpty(); }, {window});
    ASSERT_TRUE(handed) << window->Series2->count() << " points, " << sim.polls() << " polls, elapsed "
                        << window->Elapsed() << ", state " << window->GetAnalysisState() << ", "
                        << presenter.texts().join('|').toStdString();
    ASSERT_EQ(window->Series2->count(), 16);
    EXPECT_EQ(window->Series2->at(0), QPointF(0, 90));
    EXPECT_NEAR(window->Series2->at(15).y(), 86.25, 1e-9);
    // The sample falls a quarter as fast as its control: 75 % inhibition.
    EXPECT_NEAR(handedOver[0].value(2).toDouble(), 75, 1e-9);
    EXPECT_FALSE(window->IsAnalysing());
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join('|').toStdString();
}

TEST_F(ChannelWindowEndToEnd, AStoredControlGivesTheSameRateInAnotherChannelAndComesBackAfterARestart)
{
    RegisterContrastLibrary();
    MyReg::WriteSystemString(PesticideSettings::AdjustKey(2, false), QStringLiteral("0"));
    MyReg::WriteSystemString(PesticideSettings::AdjustKey(2, true), QStringLiteral("40000"));
    MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("AutoLoadContrast"), false, QStringLiteral("Y"));
    auto openWindow = [](int channel) {
        return qobject_cast<TFrmCheckPesticideChild *>(
            WindowRegistry::instance().show(WindowKind::CheckPesticideChild, nullptr, {channel})->value<QObject *>());
    };
    // Both channels' readings of one answer share its moment; the tester answers again 4 s later.
    QPointer<TFrmCheckPesticideChild> second;
    int lastOpen = 1;
    checker.onReceiveCheckdata = [&](int channel, TChannelID, double &x, double &y) {
        TFrmCheckPesticideChild *w = channel == 1 ? window : channel == 2 ? second.data() : nullptr;
        if (w)
            w->ReceiveCheckdata(x, y);
        if (channel == lastOpen) {
            Clock::advance(4000);
            ++readings;
        }
    };

    sim.setCurve(1, falling(95, 1, 40));
    window = openWindow(1);
    second = openWindow(2);
    others << second;
    ASSERT_TRUE(window && second);
    EXPECT_FALSE(second->ControlDone());
    window->BeginContrast();
    ASSERT_TRUE(answerPolls([this] { return !window->IsAnalysing(); }, {window, second.data()}));
    ASSERT_TRUE(window->ControlDone());
    const int controlPoints = window->Series1->count();
    ASSERT_EQ(controlPoints, 16);
    quietLine();

    // Stored by date at its end, listed in the browser opened from the second window and loaded there.
    const QStringList stored = db().GetValueList(QStringLiteral("SELECT CONTRASTNOSTDID FROM T_CONTRASTNOSTD "
                                                                "WHERE INDICATOR = 'C1' AND STOREDATE = '2026-12-14'"),
                                                 QStringLiteral("CONTRASTNOSTDID"));
    ASSERT_EQ(stored.size(), 1);
    presenter.answer(true);  // a curve of channel 1 into channel 2
    QTimer::singleShot(0, [] {
        TFrmLoadContrast *browser = TFrmLoadContrast::Instance();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->Browser().Controls().recordCount(), 1);
        EXPECT_TRUE(browser->Box(1)->isEnabled());
        EXPECT_TRUE(browser->Box(2)->isChecked());
        EXPECT_FALSE(browser->Box(1)->isChecked());
        browser->btnRead->click();
    });
    second->action(QStringLiteral("actLoadContrast"))->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("您正在装载非本通道的采集的对照数据，请确认要装载的\n"
                                                   "通道已经调0调100，并且所测样品与对照样本相同！"));
    ASSERT_TRUE(second->ControlDone());
    EXPECT_EQ(second->Series1->count(), controlPoints);

    // The same sample on both channels at once gives the same rate.
    sampleCurve(1);
    sampleCurve(2);
    lastOpen = 2;
    window->BeginSample();
    second->BeginSample();
    ASSERT_TRUE(answerPolls([this] { return handedOver.size() == 2; }, {window, second.data()}))
        << presenter.texts().join('|').toStdString() << "; handed over " << handedOver.size() << ", points "
        << window->Series2->count() << "/" << second->Series2->count() << ", states " << window->GetAnalysisState()
        << "/" << second->GetAnalysisState() << ", elapsed " << window->Elapsed() << "/" << second->Elapsed()
        << ", polls " << sim.polls();
    EXPECT_EQ((QList<int>{handedOver[0].value(0).toInt(), handedOver[1].value(0).toInt()}), (QList<int>{1, 2}));
    EXPECT_NEAR(handedOver[0].value(2).toDouble(), 75, 1e-9);
    EXPECT_NEAR(handedOver[1].value(2).toDouble(), 75, 1e-9);

    // A restart: every channel gets its last curve again.
    delete window;
    window = nullptr;
    delete second.data();
    db().ExecSQL(QStringLiteral("DELETE FROM T_MIN2PLUS"), false);
    window = openWindow(1);
    second = openWindow(2);
    others << second;
    for (TFrmCheckPesticideChild *w : {window, second.data()}) {
        EXPECT_TRUE(w->ControlDone()) << w->ChannelNo();
        EXPECT_EQ(w->Series1->count(), controlPoints);
        EXPECT_EQ(MyReg::ReadSystemString(ContrastLibrary::LastCurveKey(w->ChannelNo()), QString()),
                  QStringLiteral("N") + stored.first());
    }
}
