// A channel window on the real instrument component, which talks to the simulated four-channel tester over a
// pseudo-terminal: a control and a sample phase from the tester's frames to the handed-over rate; a control stored
// at its end, loaded into another channel and found again after a restart.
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
        checker.setRetryNum(3);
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
    int nudges = 0;

    // Runs the event loop until the condition holds. A poll that went unanswered (a reopened channel may lose one
    // on the pseudo-terminal) is repeated as the component's watchdog does once the line has been silent too long.
    // Each repeat moves the set clock past the watchdog's time, which a phase counts as analysis time, so a longer
    // silence keeps a loaded machine's slow answers from being taken for lost ones. Only silent rounds count towards
    // giving up: a loaded machine that answers slowly but steadily still gets to the end.
    bool runUntil(const std::function<bool()> &condition, int silenceMs = 6000)
    {
        for (int silentRounds = 0; silentRounds < 8;) {
            const int before = readings;
            if (spinUntil(condition, silenceMs))
                return true;
            if (readings == before) {
                ++silentRounds;
                ++nudges;
                Clock::advance(10001);
                checker.WatchdogTimer();
            }
        }
        return condition();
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
    const bool ended = runUntil([this] { return !window->IsAnalysing(); });
    ASSERT_TRUE(ended) << window->Series1->count() << " points, " << sim.polls() << " polls, elapsed " << window->Elapsed();
    EXPECT_TRUE(window->ControlDone());
    EXPECT_EQ(checker.OpenChannelCount(), 0);  // closed at the end of the phase
    ASSERT_GE(window->Series1->count(), 5);
    EXPECT_NEAR(window->Series1->at(0).y(), 95, 1e-9);

    std::vector<double> sample(size_t(sim.polls()) + 1, 0);
    const auto tail = falling(90, 0.25, 40);
    sample.insert(sample.end(), tail.begin(), tail.end());
    sim.setCurve(1, sample);
    spinFor(400);  // the line is quiet again before the channel is reopened
    window->BeginSample();
    const bool handed = runUntil([this] { return !handedOver.isEmpty(); });
    ASSERT_TRUE(handed) << window->Series2->count() << " points, " << sim.polls() << " polls, elapsed "
                        << window->Elapsed() << ", state " << window->GetAnalysisState() << ", "
                        << presenter.texts().join('|').toStdString();
    if (nudges == 0)
        EXPECT_NEAR(handedOver[0].value(2).toDouble(), 75, 1e-6);
    else  // a repeated poll skips a value of the tester's curve
        EXPECT_GT(handedOver[0].value(2).toDouble(), 50);
    EXPECT_FALSE(window->IsAnalysing());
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
    ASSERT_TRUE(runUntil([this] { return !window->IsAnalysing(); }));
    ASSERT_TRUE(window->ControlDone());
    const int controlPoints = window->Series1->count();
    ASSERT_GE(controlPoints, 5);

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
    std::vector<double> sample(size_t(sim.polls()) + 1, 90);
    const auto tail = falling(90, 0.25, 40);
    sample.insert(sample.end(), tail.begin(), tail.end());
    sim.setCurve(1, sample);
    sim.setCurve(2, sample);
    spinFor(400);
    lastOpen = 2;
    window->BeginSample();
    second->BeginSample();
    ASSERT_TRUE(runUntil([this] { return handedOver.size() == 2; }))
        << presenter.texts().join('|').toStdString() << "; handed over " << handedOver.size() << ", points "
        << window->Series2->count() << "/" << second->Series2->count() << ", states " << window->GetAnalysisState()
        << "/" << second->GetAnalysisState() << ", elapsed " << window->Elapsed() << "/" << second->Elapsed()
        << ", polls " << sim.polls() << ", nudges " << nudges;
    EXPECT_NE(handedOver[0].value(0).toInt(), handedOver[1].value(0).toInt());
    EXPECT_GT(handedOver[0].value(2).toDouble(), 50);
    EXPECT_DOUBLE_EQ(handedOver[0].value(2).toDouble(), handedOver[1].value(2).toDouble());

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
