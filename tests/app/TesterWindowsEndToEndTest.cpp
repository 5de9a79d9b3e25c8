// The tester windows opened from the main window's actions, with the program's own instrument component talking
// to simulated testers over a pseudo-terminal: a whole YXXPR-8T run (link, initialisation, control, sample, a saved
// channel, a reply that never comes), an SPR-88C batch with two readings, and SPR-88 result lines into T_VRESULT.
// The windows' timers are fired by the test.
#include "tests/app/MainWindowOnPty.h"
#include "tests/pesticide/CheckResultFixture.h"

#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/text/Gbk.h"
#include "foundation/text/NumberText.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/StatusPanels.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/forms/CheckResult.h"
#include "pesticide/forms/RegisterTesterWindows.h"
#include "pesticide/forms/SPR88Check.h"
#include "pesticide/forms/YXXPR8TCheck.h"
#include "tests/support/testers/TesterSims.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {
// Eight values, one per channel of the YXXPR-8T simulator, all set to the same reading.
QVector<float> e2eSame(float value)
{
    return QVector<float>(8, value);
}

// The SPR-88C's absorbance block: 32 texts, each closed by a blank.
QByteArray e2eAbsorbances(const QVector<double> &values)
{
    QByteArray block;
    // Each value is written with three decimals and followed by one blank, so 32 values give 32
    // blank-closed texts in one block.
    for (double v : values)
        block += QByteArray::number(v, 'f', 3) + ' ';
    return block;
}
}  // namespace

// The upload fixture supplies the database and the `scalar` query, and the pseudo-terminal fixture
// supplies `window`, `peer`, `presenter`, `spinUntil` and `Patience`.
class TesterWindowsEndToEnd : public CheckResultTest, protected MainWindowOnPty
{
protected:
    void SetUp() override
    {
        CheckResultTest::SetUp();
        // The registry is emptied before the tester windows are registered, so the main window's
        // actions find only the tester windows and no window left from another test.
        WindowRegistry::instance().clear();
        RegisterTesterWindows(WindowRegistry::instance());
        // The result-entry dialog is modal. Deferring by a zero-length single shot lets the code
        // run once the dialog's own event loop is going. It records "provider channel rate" into
        // `opened`, then saves, and clicks exit only if saving did not already close the dialog.
        TFrmCheckResult::beforeExec = [this](TFrmCheckResult &form) {
            QTimer::singleShot(0, &form, [this, &form] {
                opened << form.entry().ProviderName + " " + form.entry().ChannelText + " " + form.entry().values.rate;
                form.btnSave->click();
                if (form.isVisible())
                    form.btnExit->click();
            });
        };
    }
    void TearDown() override
    {
        // The window is destroyed before the hook is cleared, so no dialog it still opens runs
        // without the hook.
        window.reset();
        TFrmCheckResult::beforeExec = {};
        WindowRegistry::instance().clear();
        CheckResultTest::TearDown();
    }
    void open(TDriverType driver) { MainWindowOnPty::open(int(driver)); }
    QString stored()
    {
        // The saved rows are joined in VRESULTID order as "channel=rate/provider" pieces separated
        // by blanks, so each test can compare every stored row with one string.
        return scalar("select group_concat(Channel || '=' || RATE || '/' || PROVIDERTYPE, ' ') from "
                      "(select * from T_VRESULT order by VRESULTID)");
    }

    QStringList opened;
};

TEST_F(TesterWindowsEndToEnd, Yxxpr8tRunFromLinkToASavedChannel)
{
    Yxxpr8tSim sim(peer);
    sim.setAnswerConnect(true);
    sim.setValues(e2eSame(2000));
    sim.setBlankValues(e2eSame(0));
    MyReg::WriteString(PesticideSettings::Section(), PesticideSettings::AnalysisTimeKey(), false, "1");
    open(TDriverType::YXXPR8T);
    window->action("actYXXPRCheck")->trigger();
    TfrmYXXPR8TCheck *w = TfrmYXXPR8TCheck::Instance();
    ASSERT_NE(w, nullptr);
    // With `TimersByHand` set, the test calls `Timer1Timer` and `timeOutTimer` itself, and no
    // wall-clock time passes between steps.
    w->TimersByHand = true;
    const auto status = [w] { return w->StatusBar1->panelText(0); };

    w->actLink->trigger();
    // The status text is the only sign the link succeeded, so the test spins until the first
    // status panel shows the connected text.
    ASSERT_TRUE(spinUntil([&] { return status() == "仪器正常联机"; }, Patience));
    // From here on the tester answers the poll's connect with nothing, as it does while it measures.
    sim.setAnswerConnect(false);
    w->actInit->trigger();
    ASSERT_TRUE(spinUntil([&] { return status() == "初始化完成"; }, Patience));
    // Initialisation reads the blank values once and also fills `I100`, which holds the 2000 the
    // simulator was giving when initialisation ran.
    EXPECT_EQ(sim.blanks(), 1);
    EXPECT_EQ(w->run().I100[7], 2000);

    // A run: the start frame, the clock to six seconds before the end, the end frame, the calculation.
    const auto run = [&](QAction *action, const QVector<float> &start, const QVector<float> &end) {
        sim.setValues(start);
        action->trigger();
        ASSERT_TRUE(spinUntil([&] { return w->run().queue().IsEmpty(); }, Patience));
        sim.setValues(end);
        // Each call of the lambda drives one full run. 55 ticks bring the clock to the point where
        // the end frame is read, and `IEnd` then holds the end values rounded to two places. Six
        // more ticks finish the count, leaving tag 2. One last tick runs the calculation.
        for (int tick = 0; tick < 55; ++tick)
            w->Timer1Timer();
        ASSERT_TRUE(spinUntil([&] { return w->run().queue().IsEmpty(); }, Patience));
        EXPECT_DOUBLE_EQ(w->run().IEnd[1], NumberText::rounded(end[1], 2));
        for (int tick = 0; tick < 6; ++tick)
            w->Timer1Timer();
        ASSERT_EQ(w->run().timer1().tag, 2);
        w->Timer1Timer();
    };
    // The channel-0 end is 1000/√10 and the other ends are 1000/10^0.25, so log10(start/end) is
    // 0.5 and 0.25. The expected control of 0.5 and the later rate of 50 match (0.5 − 0.25) / 0.5.
    QVector<float> end = e2eSame(float(1000 / std::pow(10.0, 0.25)));
    end[0] = float(1000 / std::sqrt(10.0));
    run(w->actControl, e2eSame(1000), end);
    EXPECT_EQ(status(), "对照检测完成");
    EXPECT_DOUBLE_EQ(w->run().ControlXGD, 0.5);

    QVector<float> start = e2eSame(1000);
    start[5] = 1990;  // channel 6 holds no sample
    run(w->actSample, start, end);
    EXPECT_EQ(status(), "样品检测完成");
    QAbstractItemModel *grid = w->cxGrid1->model();
    ASSERT_EQ(grid->rowCount(), 8);
    EXPECT_EQ(grid->data(grid->index(1, 1)).toString() + " " + grid->data(grid->index(1, 2)).toString(), "50 合格");
    EXPECT_EQ(grid->data(grid->index(5, 2)).toString(), "无样品");
    // `actSave` acts on the selected grid row, so row 1 (channel 2) is the one that reaches the
    // result entry and T_VRESULT.
    w->cxGrid1->setCurrentIndex(grid->index(1, 0));
    w->actSave->trigger();
    EXPECT_EQ(opened, QStringList{"YXXPR8T 2 50.00"});
    EXPECT_EQ(stored(), "2=50.0/YXXPR8T");

    // A reply that never comes.
    sim.setSilent(true);
    w->actSample->trigger();
    // The timeout timer is checked only after the simulator has been read, so the timeout is fired
    // against a request that is really pending.
    ASSERT_TRUE(spinUntil([&] { return sim.reads() > 0 && w->run().timeOut().active; }, Patience));
    w->timeOutTimer();
    EXPECT_EQ(presenter.lastText(), "获取数据超时！请确认仪器连接是否正确");
    EXPECT_TRUE(w->actInit->isEnabled());
    EXPECT_FALSE(w->actSample->isEnabled());
}

TEST_F(TesterWindowsEndToEnd, Spr88cBatchWithTwoReadings)
{
    MyReg::WriteSystemString(QStringLiteral("SPRParameter"), QStringLiteral("1,1,0,012"));
    open(TDriverType::SPR88C);
    window->action("actSPRCheck")->trigger();
    TfrmSPR88Check *w = TfrmSPR88Check::Instance();
    ASSERT_NE(w, nullptr);
    w->channelBox(2)->click();
    w->channelBox(4)->click();
    // The reply to the input prompt that the control button raises is queued before the click.
    presenter.answerInput(QString("5"));
    w->btnControl->click();
    EXPECT_EQ(opened, (QStringList{"SPR88C 2 0.00", "SPR88C 4 0.00"}));

    // The acknowledgement, not the time, ends Timer1's wait.
    w->Timer1->setInterval(600000);
    w->btnStart->click();
    // Nine bytes is the length of the command string checked on the next line.
    ASSERT_TRUE(peer.waitForReceived(9, Patience));
    EXPECT_EQ(peer.takeReceived(), "I1110012,");
    ASSERT_TRUE(w->Timer1->isActive());
    peer.write("R12345678");
    ASSERT_TRUE(spinUntil([&] { return !w->Timer1->isActive(); }, Patience));

    QVector<double> first(32, 0.9), second(32, 0.9);
    first[1] = 1.10, second[1] = 0.70;
    first[3] = 1.20, second[3] = 1.00;
    first[4] = 1.20, second[4] = 0.40;
    peer.write(e2eAbsorbances(first));
    // `ReadingStep` becomes 1 once the first absorbance block has been taken. `Timer2Timer` then
    // stands in for the end of the reaction time and makes the window send the command again for
    // the second reading.
    ASSERT_TRUE(spinUntil([&] { return w->batch().ReadingStep == 1; }, Patience));
    w->Timer2Timer();  // the reaction time is up
    ASSERT_TRUE(peer.waitForReceived(9, Patience));
    EXPECT_EQ(peer.takeReceived(), "I1110012,");
    peer.write(e2eAbsorbances(second));
    ASSERT_TRUE(spinUntil([&] { return presenter.lastText() == "检测完毕！数据已经自动保存"; }, Patience));
    EXPECT_EQ(stored(), "2=50.0/SPR88C 4=75.0/SPR88C");
    EXPECT_TRUE(w->Memo1->toPlainText().contains("对照：0.4"));

    // Every stored row opens in the result entry with its provider.
    opened.clear();
    w->setCurrentRow(0);
    // The grid's `doubleClicked` signal is emitted directly, so no mouse position or view geometry
    // is involved.
    QMetaObject::invokeMethod(w->cxGrid1, "doubleClicked", Q_ARG(QModelIndex, w->listModel()->index(0, 0)));
    EXPECT_EQ(opened, QStringList{"SPR88C 2 50.00"});
}

TEST_F(TesterWindowsEndToEnd, Spr88ResultLinesIntoTheResults)
{
    open(TDriverType::SPR88);
    window->action("actSPRCheck")->trigger();
    TfrmSPR88Check *w = TfrmSPR88Check::Instance();
    ASSERT_NE(w, nullptr);
    // Each result line is framed by "B\x01" and "\x05T". The 20 zero bytes and "TRANSFER FINISH"
    // close the transfer. Going by the stored string, the first field of each line becomes the
    // channel and the fourth becomes the rate.
    peer.write("B\x01" + Gbk::encode("3,韭菜,x,35.20,,,,城东站,") + "\x05T" + "B\x01" + Gbk::encode("4,韭菜,x,0,,,,")
               + "\x05T" + QByteArray(20, '\0') + "TRANSFER FINISH");
    ASSERT_TRUE(spinUntil([&] { return w->listModel()->rowCount() == 2; }, Patience));
    EXPECT_EQ(stored(), "3=35.2/SPR88 4=0.0/SPR88");
    // Both lines name the same sample, but only one row appears in T_SPECIALS.
    EXPECT_EQ(scalar("select count(*) from T_SPECIALS where Specials = '韭菜'"), "1");
    w->setCurrentRow(1);
    QMetaObject::invokeMethod(w->cxGrid1, "doubleClicked", Q_ARG(QModelIndex, w->listModel()->index(1, 0)));
    EXPECT_EQ(opened, QStringList{"SPR88 4 0.00"});
}
