// The Optizen panel's widgets against a recording component: what each model sends from the boxes and items the
// user sets, the progress and its time-out tick by tick, the link watchdog, the refusals and the main window's
// history action.
#include "foodcheck/forms/OptizenPanelWidget.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyReg.h"
#include "instruments/DATACheckerTypes.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Stands in for the instrument component. Each call is recorded as one line of text in calls, so a
// test can compare the exact sequence the panel issued. Both Link methods throw while refusal is
// set. Both Measure methods raise pending, and only ClearOptizenPending lowers it again; the
// panel's progress timer reads it back through OptizenPending.
class OptizenRecorder : public SettingsInstrument
{
public:
    // One entry per call, with its arguments joined into the text, e.g. "MeasureOptizen2120 1
    // 2;5". Tests clear it between cases.
    QStringList calls;
    // A test lowers this by hand to stand for readings that arrived, and the panel's next tick
    // then ends normally.
    bool pending = false;
    QString refusal;  // the links throw it when set

    void Activate() override {}
    void Deactivate() override {}
    // The component always reports itself active and never reports an open channel.
    bool Active() const override { return true; }
    bool ChannelOpened(int) const override { return false; }
    void CloseChannel(int) override {}
    void LinkOptizen2120() override { link(QStringLiteral("LinkOptizen2120")); }
    void LinkOptizen2120A() override { link(QStringLiteral("LinkOptizen2120A")); }
    void MeasureOptizen2120(const QString &item, const QString &channels) override
    {
        calls << QStringLiteral("MeasureOptizen2120 %1 %2").arg(item, channels);
        pending = true;
    }
    void MeasureOptizen2120A(const QString &item, const QString &channels) override
    {
        calls << QStringLiteral("MeasureOptizen2120A %1 %2").arg(item, channels);
        pending = true;
    }
    void QueryOptizen2120AUnit(const QString &item) override { calls << QStringLiteral("QueryOptizen2120AUnit ") + item; }
    bool OptizenPending() override { return pending; }
    void ClearOptizenPending() override
    {
        calls << QStringLiteral("ClearOptizenPending");
        pending = false;
    }

private:
    // The call is recorded before the throw, so a refused link still shows in calls. The refusal
    // text travels as an ECheckdateError, which the panel must catch and show as the last
    // presented text.
    void link(const QString &name)
    {
        calls << name;
        if (!refusal.isEmpty())
            throw ECheckdateError(refusal);
    }
};

}  // namespace

// Each test gets a program folder, the recorder attached as the main instrument, and a main window
// named frmMain that owns the history action named actCheckOthersHistory. The tests read that
// action's enabled state to see whether the panel locked it.
class OptizenPanelWidgetTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The recorder is attached before any panel is built, so every panel made by panel() sends
        // its calls here. TearDown detaches it before the folder is torn down.
        MainInstrument::attach(&instrument);
        main.setObjectName(QStringLiteral("frmMain"));
        // The action is parented to main, so the window deletes it and history is never freed
        // separately.
        history = new QAction(&main);
        history->setObjectName(QStringLiteral("actCheckOthersHistory"));
    }
    void TearDown() override
    {
        MainInstrument::attach(nullptr);
        ProgramFolderTest::TearDown();
    }

    // A panel of the model DeviceIndicator names, shown as the query window shows it.
    std::unique_ptr<OptizenPanelWidget> panel(int deviceIndicator)
    {
        // The model is a system setting written before Prepare, which lays the panel out. These
        // tests use 8 for the 2120 and 24 for the 2120A.
        MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), deviceIndicator);
        auto p = std::make_unique<OptizenPanelWidget>();
        p->Prepare();
        return p;
    }
    static QCheckBox *box(OptizenPanelWidget &p, const char *name) { return p.findChild<QCheckBox *>(name); }
    // Clicks, as a user would, the radio button at index among the group's radio children in
    // findChildren order, so the panel's own handlers run. A failed ASSERT_TRUE returns only from
    // this helper.
    static void chooseItem(OptizenPanelWidget &p, const char *group, int index)
    {
        auto *g = p.findChild<QGroupBox *>(group);
        ASSERT_TRUE(g);
        g->findChildren<QRadioButton *>().at(index)->click();
    }
    static QPushButton *start(OptizenPanelWidget &p) { return p.findChild<QPushButton *>("btnBeginCheck"); }
    // Presses btnAllChannel to tick every offered channel, or btnNoChannel to untick them all.
    static void tickAll(OptizenPanelWidget &p, bool ticked)
    {
        p.findChild<QPushButton *>(ticked ? "btnAllChannel" : "btnNoChannel")->click();
    }

    OptizenRecorder instrument;
    QMainWindow main;
    QAction *history = nullptr;
};

TEST_F(OptizenPanelWidgetTest, Model2120ControlChannelProgressAndTimeOut)
{
    auto p = panel(8);
    // The 2120 shows the single item group and hides the tabbed pages that the 2120A uses.
    EXPECT_FALSE(p->findChild<QGroupBox *>("rgCheckItem")->isHidden());
    EXPECT_TRUE(p->findChild<QTabWidget *>("pgctlCheckItem")->isHidden());
    // The pesticide item: blank and channel 1 are the locked control.
    EXPECT_TRUE(box(*p, "chkChannel1")->isChecked());
    EXPECT_FALSE(box(*p, "chkChannel1")->isEnabled());
    EXPECT_EQ(box(*p, "chkBlank")->text(), "空白样(B)");
    box(*p, "chkChannel2")->setChecked(true);
    box(*p, "chkChannel5")->setChecked(true);

    // The click only links. No Measure call is made yet, and the test plays the link reply itself
    // by calling StartOptizenMeasurement.
    start(*p)->click();
    EXPECT_EQ(instrument.calls, QStringList{"LinkOptizen2120"});
    EXPECT_FALSE(history->isEnabled());
    EXPECT_TRUE(p->Timer1->isActive());  // the 2120's progress runs from the click
    EXPECT_EQ(p->findChild<QSlider *>("TrackBar1")->maximum(), 200);
    // The channel choice is saved at the click under the Optizen2120 section: "-1" for a ticked
    // channel, "0" for an unticked one. A later panel reads it back from there.
    EXPECT_EQ(MyReg::ReadString("Optizen2120", "Channel2", false, {}), "-1");
    EXPECT_EQ(MyReg::ReadString("Optizen2120", "Channel3", false, {}), "0");

    p->StartOptizenMeasurement();  // the link reply
    // Item 1 goes out with channels 2 and 5 joined by ';'. Channel 1 stays out of the list even
    // though its box is ticked and locked.
    EXPECT_EQ(instrument.calls.last(), "MeasureOptizen2120 1 2;5");
    EXPECT_FALSE(start(*p)->isEnabled());

    // Each call stands for one second. The recorder stays pending throughout, so only the time-out
    // can end the run: after 220 ticks the timer still runs and nothing has been shown.
    for (int second = 1; second <= 220; ++second)
        p->Timer1Timer();
    EXPECT_TRUE(p->Timer1->isActive());
    EXPECT_TRUE(presenter.texts().isEmpty());
    // The 221st tick passes the limit. The timer stops, the component's pending flag is cleared,
    // the time-out text is shown, and the start button and the history action both come back.
    p->Timer1Timer();
    EXPECT_FALSE(p->Timer1->isActive());
    EXPECT_EQ(p->findChild<QLabel *>("lblSecond")->text(), "221秒");
    EXPECT_EQ(instrument.calls.last(), "ClearOptizenPending");
    EXPECT_EQ(presenter.lastText(), "检测超时！");
    EXPECT_TRUE(start(*p)->isEnabled());
    EXPECT_TRUE(history->isEnabled());
}

TEST_F(OptizenPanelWidgetTest, Model2120ItemCodeAnswerAndRememberedChoice)
{
    auto p = panel(8);
    // Index 9 is the tenth radio button in the group.
    chooseItem(*p, "rgCheckItem", 9);  // "10 - 硼砂": channel 1 is a channel again
    EXPECT_TRUE(box(*p, "chkChannel1")->isEnabled());
    EXPECT_EQ(box(*p, "chkChannel1")->text(), "第一通道(1)");
    box(*p, "chkChannel7")->setChecked(true);
    start(*p)->click();
    p->StartOptizenMeasurement();
    // This item is sent by the code "A" rather than by its number, and channel 1 now enters the
    // list: 1 and 7.
    EXPECT_EQ(instrument.calls.last(), "MeasureOptizen2120 A 1;7");
    // The progress range follows the item: 60 here, against 200 for item 1.
    EXPECT_EQ(p->findChild<QSlider *>("TrackBar1")->maximum(), 60);

    // One tick runs while the component is pending. The following tick sees OptizenPending false
    // and stops the timer with no message.
    p->Timer1Timer();
    instrument.pending = false;  // the readings arrived
    p->Timer1Timer();
    EXPECT_FALSE(p->Timer1->isActive());
    EXPECT_TRUE(start(*p)->isEnabled());
    // Unlike the time-out, a normal end leaves the history action disabled.
    EXPECT_FALSE(history->isEnabled());  // a reading re-enables it, through the main window
    EXPECT_TRUE(presenter.texts().isEmpty());

    // A fresh panel of the same model restores the item and the channels saved at the last click:
    // channel 7 ticked, channel 6 not.
    auto next = panel(8);
    EXPECT_TRUE(next->findChild<QGroupBox *>("rgCheckItem")->findChildren<QRadioButton *>().at(9)->isChecked());
    EXPECT_TRUE(box(*next, "chkChannel7")->isChecked());
    EXPECT_FALSE(box(*next, "chkChannel6")->isChecked());
}

TEST_F(OptizenPanelWidgetTest, Model2120ALinkUnitAndDyeMeasurement)
{
    auto p = panel(24);
    EXPECT_TRUE(p->findChild<QGroupBox *>("rgCheckItem")->isHidden());
    auto *pages = p->findChild<QTabWidget *>("pgctlCheckItem");
    EXPECT_FALSE(pages->isHidden());
    // SpecialPage is the page holding the group rgCheckItem2012B.
    pages->setCurrentIndex(OptizenPanel::SpecialPage);
    chooseItem(*p, "rgCheckItem2012B", 14);  // "15 - 合成色素1", odd group
    // All boxes are unticked first, so only the four set below count. Channel 2's box is disabled
    // for this item, and its tick is left out of the list sent further down.
    tickAll(*p, false);
    for (const char *name : {"chkChannel1", "chkChannel2", "chkChannel3", "chkChannel5"})
        box(*p, name)->setChecked(true);
    EXPECT_FALSE(box(*p, "chkChannel2")->isEnabled());

    // For the 2120A the link arms Timer2 to wait for the reply, instead of starting the progress
    // timer Timer1.
    start(*p)->click();
    EXPECT_EQ(instrument.calls, QStringList{"LinkOptizen2120A"});
    EXPECT_EQ(p->OptizenItemName(), "合成色素1");
    EXPECT_TRUE(p->Timer2->isActive());
    EXPECT_FALSE(p->Timer1->isActive());

    // Playing the link reply stops that wait and asks for the unit of item code 4001.
    p->QueryOptizenItemUnit();  // the link reply
    EXPECT_FALSE(p->Timer2->isActive());
    EXPECT_EQ(instrument.calls.last(), "QueryOptizen2120AUnit 4001");
    // The unit is put in place the way the unit reply would leave it, before that reply is played.
    p->setProperty("OptizenUnit", "<mg/kg>");
    p->StartOptizenMeasurement();  // the unit reply
    // The 2120A's channels are written together with no separator: 1, 3 and 5.
    EXPECT_EQ(instrument.calls.last(), "MeasureOptizen2120A 4001 135");  // channel 2 is not offered
    EXPECT_EQ(p->findChild<QSlider *>("TrackBar1")->maximum(), 200);
    EXPECT_TRUE(p->Timer1->isActive());
    // The same 220-tick limit as the 2120, ending in the same time-out text.
    for (int second = 1; second <= 220; ++second)
        p->Timer1Timer();
    EXPECT_TRUE(p->Timer1->isActive());
    p->Timer1Timer();
    EXPECT_EQ(presenter.lastText(), "检测超时！");
}

// Every failure path must leave the panel ready for another try: start enabled, history enabled,
// both timers stopped, and no Measure call ever reaching the component.
TEST_F(OptizenPanelWidgetTest, RefusalsWatchdogAndEmptyChannelList)
{
    // A case has a trace name, the model to prepare, the steps to play against the recorder and
    // panel, and the text expected last on the presenter.
    const struct {
        const char *name;
        int deviceIndicator;
        std::function<void(OptizenRecorder &, OptizenPanelWidget &)> act;
        QString message;
    } cases[] = {
        {"2120 link refused", 8,
         [](OptizenRecorder &component, OptizenPanelWidget &p) {
             component.refusal = "仪器类型设置错误！";
             start(p)->click();
         },
         "仪器类型设置错误！"},
        {"2120A link refused", 24,
         [](OptizenRecorder &component, OptizenPanelWidget &p) {
             component.refusal = "The Driver Doesn't active!";
             start(p)->click();
         },
         "The Driver Doesn't active!"},
        {"2120A without link reply", 24,
         [](OptizenRecorder &, OptizenPanelWidget &p) {
             start(p)->click();
             p.Timer2Timer();
         },
         "仪器连接失败，请检查设备设置和仪器连接！"},
        {"2120 no channel", 8,
         [](OptizenRecorder &, OptizenPanelWidget &p) {
             // With channel 2 unticked the expected outcome is an empty list. The locked control
             // channel 1 never counts, as the "2;5" list in the first test shows.
             box(p, "chkChannel2")->setChecked(false);
             start(p)->click();
             p.StartOptizenMeasurement();
         },
         "没有要检测的通道！"},
        {"2120A no channel", 24,
         [](OptizenRecorder &, OptizenPanelWidget &p) {
             tickAll(p, false);
             start(p)->click();
             p.QueryOptizenItemUnit();
             p.StartOptizenMeasurement();
         },
         "没有要检测的通道！"},
    };
    // All cases share the recorder, the presenter, the history action and the settings. The first
    // three are reset before each case; the saved settings carry over from one case to the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        instrument.calls.clear();
        instrument.refusal.clear();
        instrument.pending = false;
        presenter.clear();
        history->setEnabled(true);
        auto p = panel(c.deviceIndicator);
        c.act(instrument, *p);
        EXPECT_EQ(presenter.lastText(), c.message);
        EXPECT_TRUE(start(*p)->isEnabled());
        EXPECT_TRUE(history->isEnabled());
        EXPECT_FALSE(p->Timer1->isActive());
        EXPECT_FALSE(p->Timer2->isActive());
        for (const QString &call : instrument.calls)
            EXPECT_FALSE(call.startsWith("Measure")) << call.toStdString();
    }
}
