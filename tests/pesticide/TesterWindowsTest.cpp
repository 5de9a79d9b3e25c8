// The SPR-88/SPR-88C and YXXPR-8T windows with a fake instrument that records the commands and the real result
// entry driven by a script: batches from the entry, the readings and their rates, the SPR-88's lines, the
// YXXPR-8T actions and timers, saving a channel, the deviation panel.
#include "tests/pesticide/CheckResultFixture.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/StatusPanels.h"
#include "instruments/DATACheckerTypes.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/forms/CheckResult.h"
#include "pesticide/forms/RegisterTesterWindows.h"
#include "pesticide/forms/SPR88Check.h"
#include "pesticide/forms/YXXPR8TCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <stdexcept>

namespace {

// Stands in for the attached instrument. It reports a chosen driver type and logs each command the
// windows send, so the tests can compare the log with the expected command sequence.
class TesterFakeInstrument : public SettingsInstrument
{
public:
    // Starts as SPR-88C. The SPR-88 test changes it before opening the window, because the window
    // takes its title and toolbar from the driver when it opens.
    int driver = int(TDriverType::SPR88C);
    bool refuse = false;
    QStringList calls;
    int DriverType() const override { return driver; }
    // The call is logged before the refusal is thrown, so a refused command still shows up in
    // calls.
    void record(const QString &call)
    {
        calls << call;
        if (refuse)
            throw std::runtime_error("The Driver Doesn't active!");
    }
    void SendText(const QString &text) override { record(QStringLiteral("SendText ") + text); }
    void PollYXXPR8T() override { record(QStringLiteral("PollYXXPR8T")); }
    void SendYXXPR8TBlank() override { record(QStringLiteral("SendYXXPR8TBlank")); }
    void SendYXXPR8TConnect() override { record(QStringLiteral("SendYXXPR8TConnect")); }
};

// What the scripted result entry does each time it opens.
struct EntryScript {
    bool save = true;
    std::function<void()> meanwhile;  // runs while the entry is open (another window storing a row)
    QStringList seen;                 // provider, channel and rate of each opening
};

// Installs a hook that runs before each result entry dialog executes. The zero-delay singleShot
// fires only once the dialog's own event loop is running, so the script acts on an open dialog.
// The lambda holds a reference to script, which must outlive the hook; TearDown clears the hook.
void scriptEntry(EntryScript &script)
{
    TFrmCheckResult::beforeExec = [&script](TFrmCheckResult &form) {
        QTimer::singleShot(0, &form, [&form, &script] {
            // Each opening is recorded as provider, channel and rate, the way the form filled its
            // entry, for example "SPR88C 2 0.00".
            script.seen << form.entry().ProviderName + " " + form.entry().ChannelText + " " + form.entry().values.rate;
            if (script.meanwhile)
                script.meanwhile();
            if (!script.save) {
                // Left without a save (the entry of an instrument result has no other way out).
                form.done(QDialog::Rejected);
                return;
            }
            // Saving may close the form itself. Exit is clicked only while the form is still
            // visible, so the dialog always ends.
            form.btnSave->click();
            if (form.isVisible())
                form.btnExit->click();
        });
    };
}

// Returns the display-role text of a cell, as the grid shows it.
QString cell(QAbstractItemModel *model, int row, int column)
{
    return model->data(model->index(row, column)).toString();
}

}  // namespace

class TesterWindowsTest : public CheckResultTest
{
protected:
    void SetUp() override
    {
        CheckResultTest::SetUp();
        // The registry is cleared and refilled, so each test starts with no tester window open.
        WindowRegistry::instance().clear();
        RegisterTesterWindows(WindowRegistry::instance());
        MainInstrument::attach(&instrument);
        // Four fields are written because starting an SPR-88C batch with only two is refused, as
        // the refusals test shows.
        MyReg::WriteSystemString(QStringLiteral("SPRParameter"), QStringLiteral("1,1,0,012"));
        scriptEntry(entry);
    }
    void TearDown() override
    {
        // A QPointer reads null once its window has been destroyed, as in OneWindowOfEachKind, so
        // delete then does nothing. The windows go before the entry hook and the instrument are
        // released.
        delete spr.data();
        delete yx.data();
        TFrmCheckResult::beforeExec = {};
        MainInstrument::attach(nullptr);
        WindowRegistry::instance().clear();
        CheckResultTest::TearDown();
    }
    TfrmSPR88Check *openSpr()
    {
        // Shows the window through the registry and then takes its single instance, so a second
        // call returns the same window.
        WindowRegistry::instance().show(WindowKind::SPR88Check);
        spr = TfrmSPR88Check::Instance();
        return spr;
    }
    TfrmYXXPR8TCheck *openYx()
    {
        WindowRegistry::instance().show(WindowKind::YXXPR8TCheck);
        yx = TfrmYXXPR8TCheck::Instance();
        // Set so the tests call Timer1Timer and timeOutTimer themselves. The timers test clears it
        // to check the QTimers' own state.
        yx->TimersByHand = true;
        return yx;
    }
    // Lists every stored result as channel=rate/provider, in key order. Rates come back as reals,
    // so 12 shows as 12.0, and an empty table gives an empty string.
    QString rows() { return scalar("select group_concat(Channel || '=' || RATE || '/' || PROVIDERTYPE, ' ') from "
                                   "(select * from T_VRESULT order by VRESULTID)"); }
    // A toolbar button is hidden through its QAction, and the window is never shown, so the owning
    // action's visibility is read instead of the widget's. Returns false when no action owns the
    // button.
    static bool shown(QToolButton *button)
    {
        for (QAction *a : button->parentWidget()->actions())
            if (qobject_cast<QToolBar *>(button->parentWidget())->widgetForAction(a) == button)
                return a->isVisible();
        return false;
    }

    TesterFakeInstrument instrument;
    EntryScript entry;
    QPointer<TfrmSPR88Check> spr;
    QPointer<TfrmYXXPR8TCheck> yx;
};

// ---- SPR-88C

TEST_F(TesterWindowsTest, Spr88cBatchFromTheEntryAndTwoReadings)
{
    TfrmSPR88Check *w = openSpr();
    EXPECT_EQ(w->windowTitle(), "安鑫宝SPR-88C检测");
    EXPECT_FALSE(shown(w->btnDeleteChannel));
    EXPECT_TRUE(shown(w->btnStart) && shown(w->btnControl) && shown(w->btnShake));
    // Timer2 spaces the first and second absorbance readings three minutes apart.
    EXPECT_EQ(w->Timer2->interval(), 3 * 60000);
    EXPECT_EQ(w->channelBox(7)->text(), "7通道");
    // Each channel box carries its number in the Tag property.
    EXPECT_EQ(w->channelBox(7)->property("Tag").toInt(), 7);

    // Channel 2's entry is saved while another window stores a row: the batch takes the entry's row.
    entry.meanwhile = [this] {
        // Channel 9 is stored while channel 2's entry is open. The list must still show only the
        // row that the entry saved.
        exec("INSERT INTO T_VRESULT (Channel, RATE, PROVIDERTYPE) VALUES ('9', 12, 'TAVONT')");
    };
    w->channelBox(2)->click();
    entry.meanwhile = {};
    EXPECT_EQ(entry.seen, QStringList{"SPR88C 2 0.00"});
    ASSERT_EQ(w->listModel()->rowCount(), 1);
    EXPECT_EQ(cell(w->listModel(), 0, 0), "2");
    EXPECT_EQ(cell(w->listModel(), 0, 2), "白菜");
    // A rate of 0 is shown as the not-detected text.
    EXPECT_EQ(cell(w->listModel(), 0, 4), "未检出");
    w->channelBox(4)->click();
    // Channel 6's entry is left without saving: unticking its box deletes nothing.
    entry.save = false;
    w->channelBox(6)->click();
    // Leaving the entry without saving still leaves the box ticked.
    EXPECT_TRUE(w->channelBox(6)->isChecked());
    w->channelBox(6)->click();
    // Channel 6 has no row. Only the foreign row and the two saved entries are stored.
    EXPECT_EQ(rows(), "9=12.0/TAVONT 2=0.0/SPR88C 4=0.0/SPR88C");
    entry.save = true;

    // The control: a text, 33 and a used channel are refused.
    presenter.answerInput(QString("abc"));
    w->btnControl->click();
    presenter.answerInput(QString("33"));
    w->btnControl->click();
    presenter.answerInput(QString("4"));
    w->btnControl->click();
    // There are five texts for three clicks: each click's prompt, plus a message for 33 and one
    // for the used channel 4. mid(2) skips the two texts recorded before the first prompt.
    EXPECT_EQ(presenter.texts().mid(2), (QStringList{"通道号(1-32)", "通道号(1-32)", "请填写1-32的整数", "通道号(1-32)",
                                                     "通道已经被占用，请选择其他通道"}));
    presenter.answerInput(QString("5"));
    w->btnControl->click();
    EXPECT_TRUE(w->channelBox(5)->isChecked());
    EXPECT_EQ(w->channelBox(5)->text(), "对照");

    w->btnShake->click();
    w->btnStart->click();
    // Shake and start each send one text built from SPRParameter, shake first.
    EXPECT_EQ(instrument.calls, (QStringList{"SendText I1,9,00012,", "SendText I1110012,"}));
    // Timer1 waits for the instrument's acknowledgement, and Timer2 counts down to the second
    // reading. While both run, the wait panel shows and the toolbar is locked.
    EXPECT_TRUE(w->Timer1->isActive() && w->Timer2->isActive());
    EXPECT_FALSE(w->pnlWait->isHidden());
    EXPECT_FALSE(w->ToolBar1->isEnabled());
    w->Timer1->stop();  // the acknowledgement, as the main window handles it

    // Worked rate: channel 2 drops by 0.40 against the control's 0.80. The ratio is 0.5, so the
    // rate is (1 - 0.5) x 100 = 50. Channel 4 drops by 0.20, a ratio of 0.25 and a rate of 75. The
    // other channels stay at 0.9 and are not ticked.
    QVector<double> first(32, 0.9), second(32, 0.9);
    first[1] = 1.10, second[1] = 0.70;  // 50
    first[3] = 1.20, second[3] = 1.00;  // 75
    first[4] = 1.20, second[4] = 0.40;  // the control: dC 0.80
    w->ReceiveSPR88CData(first);
    // A second start while the batch waits for its second reading is refused.
    w->btnStartClick();
    EXPECT_EQ(presenter.lastText(), "当前检测还未完成");
    w->Timer2Timer();
    // Timer2 firing sends the start command again for the second reading.
    EXPECT_EQ(instrument.calls.last(), "SendText I1110012,");
    w->ReceiveSPR88CData(second);
    EXPECT_EQ(presenter.lastText(), "检测完毕！数据已经自动保存");
    // The memo prints each reading with trailing zeros dropped, so 1.00 appears as 1.
    EXPECT_EQ(w->Memo1->toPlainText().split('\n'),
              (QStringList{"第一次读取吸光度", "2通道DAT:1.1", "4通道DAT:1.2", "对照：1.2", "第二次读取吸光度",
                           "2通道DAT:0.7", "4通道DAT:1", "对照：0.4"}));
    // The second array completes the batch: rates are computed into the stored rows, the list is
    // refreshed, and the timers and wait panel are cleared.
    EXPECT_EQ(rows(), "9=12.0/TAVONT 2=50.0/SPR88C 4=75.0/SPR88C");
    EXPECT_EQ(cell(w->listModel(), 0, 4), "50");
    EXPECT_FALSE(w->Timer2->isActive());
    EXPECT_TRUE(w->pnlWait->isHidden());
    EXPECT_TRUE(w->ToolBar1->isEnabled());

    // A finished batch: a new test asks nothing and keeps the rows.
    presenter.clear();
    // After a finished batch, New clears the boxes, the control label and the list, but leaves the
    // stored rows in place.
    w->btnNew->click();
    EXPECT_TRUE(presenter.texts().isEmpty());
    EXPECT_FALSE(w->channelBox(5)->isChecked());
    EXPECT_EQ(w->channelBox(5)->text(), "5通道");
    EXPECT_EQ(w->listModel()->rowCount(), 0);
    EXPECT_EQ(scalar("select count(*) from T_VRESULT"), "3");
}

TEST_F(TesterWindowsTest, Spr88cRefusalsFailuresAndAbandonedBatches)
{
    TfrmSPR88Check *w = openSpr();
    // Start checks for a ticked channel, then a control channel, then the command parameters. None
    // of these refusals sends anything to the instrument.
    w->btnStart->click();
    EXPECT_EQ(presenter.lastText(), "请选择通道");
    w->channelBox(1)->click();
    w->channelBox(3)->click();
    w->btnStart->click();
    EXPECT_EQ(presenter.lastText(), "请选择对照通道");
    presenter.answerInput(QString("8"));
    w->btnControl->click();
    MyReg::WriteSystemString(QStringLiteral("SPRParameter"), QStringLiteral("1,1"));
    w->btnStart->click();
    EXPECT_EQ(presenter.lastText(), "请在设备选项里设置SPR-88C的控制指令参数");
    EXPECT_TRUE(instrument.calls.isEmpty());

    // No acknowledgement.
    MyReg::WriteSystemString(QStringLiteral("SPRParameter"), QStringLiteral("1,1,0,012"));
    w->btnStart->click();
    // Timer1 firing without an acknowledgement ends the run, stops Timer2 and unlocks the toolbar.
    w->Timer1Timer();
    EXPECT_EQ(presenter.lastText(), "仪器没有应答，请检查仪器连接");
    EXPECT_FALSE(w->Timer2->isActive());
    EXPECT_TRUE(w->ToolBar1->isEnabled());

    // An array without channel 8: the run fails and can start again.
    w->btnStart->click();
    w->Timer1->stop();
    // The control is channel 8, which lies beyond the four values, so the run fails.
    w->ReceiveSPR88CData(QVector<double>(4, 1.0));
    EXPECT_EQ(presenter.lastText(), "检测失败，请检查仪器类型设置");
    EXPECT_FALSE(w->Timer2->isActive());
    // ReadingStep returns to 0, so Start can be clicked again.
    EXPECT_EQ(w->batch().ReadingStep, 0);

    // Unticking box 3 deletes channel 3's row only.
    w->channelBox(3)->click();
    EXPECT_EQ(rows(), "1=0.0/SPR88C");

    // Abandoning the active batch: No keeps it, Yes deletes its rows.
    presenter.answer(false);
    w->btnNew->click();
    EXPECT_EQ(presenter.lastText(), "检测没有完成开始新检测的将删除本次检测数据，是否继续");
    EXPECT_EQ(rows(), "1=0.0/SPR88C");
    // Box 8, the control, stays ticked after a No.
    EXPECT_TRUE(w->channelBox(8)->isChecked());
    presenter.answer(true);
    w->btnNew->click();
    EXPECT_EQ(rows(), "");
    EXPECT_FALSE(w->channelBox(1)->isChecked());

    // Closing with an active batch asks too.
    w->channelBox(2)->click();
    presenter.answer(false);
    // Answering No makes close return false and keeps the window and its rows.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(presenter.lastText(), "检测没有完成退出将删除本次检测数据，是否退出");
    presenter.answer(true);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(rows(), "");
    // Every prepared answer was used by a question.
    EXPECT_FALSE(presenter.pendingAnswers());
}

TEST_F(TesterWindowsTest, Spr88cTickingAChannelWithARowEditsIt)
{
    TfrmSPR88Check *w = openSpr();
    w->channelBox(4)->click();
    // The key of the row that the first entry saved.
    const int key = scalar("select VRESULTID from T_VRESULT").toInt();
    // The box cleared without the handler, as a new test of the window does; ticking it again edits the row.
    w->channelBox(4)->setChecked(false);
    w->channelBox(4)->click();
    EXPECT_EQ(entry.seen, (QStringList{"SPR88C 4 0.00", "SPR88C 4 0.00"}));
    EXPECT_EQ(scalar("select count(*) from T_VRESULT"), "1");
    // The key is unchanged, so the existing row was updated rather than a new one inserted.
    EXPECT_EQ(scalar("select VRESULTID from T_VRESULT").toInt(), key);
}

// ---- SPR-88

TEST_F(TesterWindowsTest, Spr88LinesAreStoredAndOpenWithTheirProvider)
{
    // The driver must be set before opening, because the window chooses its layout when it opens.
    instrument.driver = int(TDriverType::SPR88);
    TfrmSPR88Check *w = openSpr();
    EXPECT_EQ(w->windowTitle(), "安鑫宝SPR-88检测");
    // The SPR-88 has no top panel and no start, control or shake buttons; its results arrive as
    // text lines.
    EXPECT_TRUE(w->pnlTop->isHidden());
    EXPECT_FALSE(shown(w->btnStart) || shown(w->btnControl) || shown(w->btnShake));
    EXPECT_TRUE(shown(w->btnDeleteChannel));
    EXPECT_EQ(w->btnDeleteChannel->text(), "删除检测");

    // Three lines are passed. The third has only two fields and stores nothing. Each stored row
    // takes the channel and sample from its line, with the SPR88 provider, and 35.20 is stored as
    // 35.2.
    w->ReceiveSPR88Data({"3,韭菜,x,35.20,,,,城东站,", "4,韭菜,x,0,,,,", "5,坏行"}, 3);
    EXPECT_EQ(rows(), "3=35.2/SPR88 4=0.0/SPR88");
    ASSERT_EQ(w->listModel()->rowCount(), 2);
    EXPECT_EQ(cell(w->listModel(), 0, 2), "韭菜");
    EXPECT_EQ(cell(w->listModel(), 1, 4), "未检出");

    w->setCurrentRow(0);
    // The double-click goes through the grid's signal, as a user's would.
    QMetaObject::invokeMethod(w->cxGrid1, "doubleClicked", Q_ARG(QModelIndex, w->listModel()->index(0, 0)));
    EXPECT_EQ(entry.seen, QStringList{"SPR88 3 35.20"});  // the stored row's channel
    w->setCurrentRow(1);
    // Delete removes only the result of the current row.
    w->btnDeleteChannel->click();
    EXPECT_EQ(rows(), "3=35.2/SPR88");
    // Nothing to ask on the SPR-88.
    EXPECT_TRUE(w->close());
}

// ---- YXXPR-8T

namespace {
QVector<double> yxWindowFrame(double value)
{
    // Eight channel intensities of one value, the frame size the run expects.
    return QVector<double>(8, value);
}
}  // namespace

TEST_F(TesterWindowsTest, Yxxpr8tRunAndSaveAChannel)
{
    // An analysis time of one minute puts the clock at 01:00 and makes each run 60 one-second
    // ticks.
    MyReg::WriteString(PesticideSettings::Section(), PesticideSettings::AnalysisTimeKey(), false, "1");
    TfrmYXXPR8TCheck *w = openYx();
    EXPECT_EQ(w->windowTitle(), "永旭YXXPR-8T检测");
    EXPECT_TRUE(w->actLink->isEnabled());
    EXPECT_FALSE(w->actInit->isEnabled() || w->actControl->isEnabled() || w->actSample->isEnabled()
                 || w->actSave->isEnabled());
    EXPECT_EQ(w->lblTime->text(), "00:00");

    w->actLink->trigger();
    EXPECT_EQ(w->StatusBar1->panelText(0), "正在联机");
    // Tag 1 marks the wait for the link answer.
    EXPECT_EQ(w->timeOut->property("tag").toInt(), 1);
    // Acts as the instrument acknowledging the connect command.
    w->HandleCommandSuccess();
    EXPECT_EQ(w->StatusBar1->panelText(0), "仪器正常联机");
    w->actInit->trigger();
    EXPECT_EQ(w->lblTime->text(), "01:00");
    // The first frame stores the empty-channel intensities and asks for the blank. The second
    // frame is the blank and enables the runs.
    w->ReceiveYXXPR8TData(yxWindowFrame(2000));
    w->ReceiveYXXPR8TData(yxWindowFrame(0));
    EXPECT_EQ(instrument.calls, (QStringList{"SendYXXPR8TConnect", "PollYXXPR8T", "SendYXXPR8TBlank"}));
    EXPECT_TRUE(w->actControl->isEnabled());

    // Control run with the clock fired by hand.
    const auto runWith = [w](QVector<double> start, QVector<double> end) {
        w->ReceiveYXXPR8TData(start);
        for (int tick = 0; tick < 61; ++tick) {
            w->Timer1Timer();
            if (w->run().queue().Peek() == Yxxpr8tRun::OpEnd)
                w->ReceiveYXXPR8TData(end);
        }
        EXPECT_EQ(w->Timer1->property("tag").toInt(), 2);
        EXPECT_EQ(w->lblTime->text(), "01:00");
        w->Timer1Timer();
    };
    w->actControl->trigger();
    EXPECT_FALSE(w->actLink->isEnabled());
    EXPECT_EQ(w->StatusBar1->panelText(0), "正在对照检测");
    // Every control channel ends at start/√10, so lg(1000 / (1000/√10)) = 0.5 and the control XGD
    // is 0.5.
    runWith(yxWindowFrame(1000), yxWindowFrame(1000 / std::sqrt(10.0)));
    EXPECT_EQ(w->StatusBar1->panelText(0), "对照检测完成");

    w->actSample->trigger();
    QVector<double> start = yxWindowFrame(1000);
    start[2] = 1999;  // channel 3 holds no sample
    // Sample channels change by 0.25, half the control, giving a rate of (1 - 0.25/0.5) x 100 =
    // 50, which passes at the default threshold of 50. Channel 1 changes by 0.5, as much as the
    // control, giving a rate of 0.
    QVector<double> end = yxWindowFrame(1000 / std::pow(10.0, 0.25));
    end[0] = 1000 / std::sqrt(10.0);
    runWith(start, end);
    QAbstractItemModel *grid = w->cxGrid1->model();
    ASSERT_EQ(grid->rowCount(), 8);
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), "是否合格");
    EXPECT_EQ(cell(grid, 1, 1) + " " + cell(grid, 1, 2), "50 合格");
    EXPECT_EQ(cell(grid, 2, 2), "无样品");
    // After a run, the first row is current.
    EXPECT_EQ(w->cxGrid1->currentIndex().row(), 0);
    EXPECT_TRUE(w->actSave->isEnabled());

    // The empty channel cannot be saved; channel 2 goes to the result entry as a YXXPR-8T result.
    w->cxGrid1->setCurrentIndex(grid->index(2, 0));
    EXPECT_FALSE(w->actSave->isEnabled());
    // The handler is called directly because the disabled action would not fire; this shows the
    // refusal message.
    w->actSaveExecute();
    EXPECT_EQ(presenter.lastText(), "该通道无样品，不能保存！");
    w->cxGrid1->setCurrentIndex(grid->index(1, 0));
    EXPECT_TRUE(w->actSave->isEnabled());
    w->actSave->trigger();
    // The entry opens as a YXXPR-8T result for channel 2 with rate 50.
    EXPECT_EQ(entry.seen, QStringList{"YXXPR8T 2 50.00"});
    EXPECT_EQ(rows(), "2=50.0/YXXPR8T");
}

TEST_F(TesterWindowsTest, Yxxpr8tTimersFollowTheRun)
{
    TfrmYXXPR8TCheck *w = openYx();
    // Real QTimers run from here on, so the test can check which ones are active and their
    // intervals.
    w->TimersByHand = false;
    w->actLink->trigger();
    EXPECT_TRUE(w->timeOut->isActive());
    // The link answer is awaited for three seconds. When the timeout fires, it stops itself and
    // reports the link failure.
    EXPECT_EQ(w->timeOut->interval(), 3000);
    w->timeOutTimer();
    EXPECT_FALSE(w->timeOut->isActive());
    EXPECT_EQ(presenter.lastText(), "设置仪器计算机控制失败！请确认仪器连接是否正确");
    EXPECT_EQ(w->StatusBar1->panelText(0), "仪器不能正常联机");

    w->HandleCommandSuccess();
    w->actInit->trigger();
    // Initialisation waits ten seconds for each frame.
    EXPECT_EQ(w->timeOut->interval(), 10000);
    w->ReceiveYXXPR8TData(yxWindowFrame(2000));
    // The timeout keeps running while the blank frame is still awaited; the blank frame stops it.
    EXPECT_TRUE(w->timeOut->isActive());
    w->ReceiveYXXPR8TData(yxWindowFrame(0));
    EXPECT_FALSE(w->timeOut->isActive());
    w->actControl->trigger();
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1000);
    // During a run Timer1 ticks each second, and each frame is awaited for five seconds.
    EXPECT_EQ(w->timeOut->interval(), 5000);
    w->timeOutTimer();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(presenter.lastText(), "获取数据超时！请确认仪器连接是否正确");
    // A timeout during a run stops the clock and requires initialising again: Init is enabled and
    // Control is disabled.
    EXPECT_TRUE(w->actInit->isEnabled());
    EXPECT_FALSE(w->actControl->isEnabled());
}

TEST_F(TesterWindowsTest, Yxxpr8tDeviationPanel)
{
    MyReg::WriteString(PesticideSettings::Section(), QStringLiteral("deviation"), false, "0.08");
    TfrmYXXPR8TCheck *w = openYx();
    w->show();
    // The deviation panel stays hidden until btnDeviation opens it with the stored value.
    EXPECT_TRUE(w->pnlDeviation->isHidden());
    w->btnDeviation->click();
    EXPECT_FALSE(w->pnlDeviation->isHidden());
    EXPECT_EQ(w->edtDeviation->text(), "0.08");
    EXPECT_EQ(w->edtDeviation->maxLength(), 5);
    int pos = 0;
    QString typed = "0.0a";
    // The validator rejects letters while typing, and the edit takes at most five characters.
    EXPECT_EQ(w->edtDeviation->validator()->validate(typed, pos), QValidator::Invalid);
    EXPECT_TRUE(w->lblHint->isHidden());
    QEvent focusIn(QEvent::FocusIn), focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(w->edtDeviation, &focusIn);
    // The hint label shows only while the edit has focus.
    EXPECT_FALSE(w->lblHint->isHidden());
    QCoreApplication::sendEvent(w->edtDeviation, &focusOut);
    EXPECT_TRUE(w->lblHint->isHidden());

    struct Case {
        const char *typed;
        const char *message;
        const char *after;  // the edit afterwards
    };
    // Both bad values are refused with a message, the edit reverts to the stored 0.08, and the
    // panel stays open.
    for (const Case &c : {Case{"..", "请输入数字", "0.08"}, Case{"1.5", "请输入小于1的数字", "0.08"}}) {
        w->edtDeviation->setText(QLatin1String(c.typed));
        w->btnModify->click();
        EXPECT_EQ(presenter.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(w->edtDeviation->text(), QLatin1String(c.after));
        EXPECT_FALSE(w->pnlDeviation->isHidden());
    }
    w->edtDeviation->setText("0.1");
    // A valid value updates the run's Deviation and the stored setting, then closes the panel.
    w->btnModify->click();
    EXPECT_EQ(presenter.lastText(), "修改成功！");
    EXPECT_TRUE(w->pnlDeviation->isHidden());
    EXPECT_DOUBLE_EQ(w->run().Deviation, 0.1);
    EXPECT_EQ(MyReg::ReadString(PesticideSettings::Section(), QStringLiteral("deviation"), false, ""), "0.1");
    w->btnDeviation->click();
    // Cancel closes the panel.
    w->btnCancel->click();
    EXPECT_TRUE(w->pnlDeviation->isHidden());
}

TEST_F(TesterWindowsTest, OneWindowOfEachKind)
{
    TfrmSPR88Check *s = openSpr();
    TfrmYXXPR8TCheck *y = openYx();
    EXPECT_EQ(openSpr(), s);
    EXPECT_EQ(openYx(), y);
    EXPECT_EQ(WindowRegistry::instance().window(WindowKind::SPR88Check), s);
    // Deleting the window removes it from the registry.
    delete s;
    EXPECT_FALSE(WindowRegistry::instance().isOpen(WindowKind::SPR88Check));
}
