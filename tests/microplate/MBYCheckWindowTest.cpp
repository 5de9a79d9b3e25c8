// The enzyme-immunoassay window offscreen with a recording reader: reading orders, the two readings and their
// counter, the MK-3 link, refusals, sample assignment, saving, a stored test shown as saved, the questions before
// an unsaved read goes, menus, charts of every curve and the print.
#include "tests/microplate/MicroplateWindowFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"
#include "microplate/MBYSchemeNotifier.h"
#include "microplate/forms/PlateGridView.h"
#include "pesticide/PesticideSettings.h"
#include "tests/support/Keyboard.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QChart>
#include <QCoreApplication>
#include <QEvent>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSqlQuery>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>
#include <cmath>
#include <functional>

namespace {

// Builds a plate whose values give away their read position: value i is step × i. So with step
// 0.001, a well showing 0.012 was filled by position 12 of the reader's order.
QVector<double> windowSequence(double step)
{
    // Always 96 values, one per well, whatever step is given. The window is always told the count
    // 96 alongside.
    QVector<double> values(96);
    for (int i = 0; i < 96; ++i)
        values[i] = step * i;
    return values;
}

// Fills every well with value, then overrides the named wells. Each name is parsed by
// Plate::ParseWell and placed with Plate::IndexOf, the same index the tests use to put standards
// into column 12. The plate is therefore laid out as the window reads it.
QVector<double> windowPlate(double value, std::initializer_list<std::pair<const char *, double>> wells = {})
{
    QVector<double> values(96, value);
    for (const auto &[name, v] : wells) {
        // The parse result is dereferenced without a check, so every name passed in must be a well
        // that parses.
        const auto w = Plate::ParseWell(QString::fromLatin1(name));
        values[Plate::IndexOf(w->Row, w->Column)] = v;
    }
    return values;
}

void windowRowMode(stSysSolution &s)
{
    s.RowSNum = 12;
    s.ABSList = QStringLiteral("A1");
    s.NCList = QStringLiteral("B1");
    s.NCExpression = QStringLiteral(" S < 0.5");
    s.PCExpression = QStringLiteral(" S >= 0.5");
}

}  // namespace

class MBYCheckWindowTest : public MicroplateWindowTest
{
protected:
    // Assigns a sample straight into the session, skipping the dialog. Row and column count layout
    // positions, not wells: under RowSNum 6 position (2, 0) covers C1 and C2, and (3, 1) covers D3
    // and D4.
    void assign(TfrmMBYCheck &w, int row, int column, const QString &number)
    {
        sample entry;
        entry.SampleNo = number;
        w.session().AssignSample({row, column}, entry);
    }
};

TEST_F(MBYCheckWindowTest, MK3PlatesComeRowByRowOthersColumnByColumn)
{
    // A2 and B1 become blanks, so their cells show each raw OD read into them. That makes them
    // probes of the read order.
    loadScheme(QStringLiteral("order"), [](stSysSolution &s) { s.ABSList = QStringLiteral("A2,B1"); });
    // Driver 13 takes the plate row by row, index = row × 12 + column. So A2 (row 0, column 1)
    // gets index 1 → 0.001, and B1 (row 1, column 0) gets index 12 → 0.012.
    reader.driver = 13;
    TfrmMBYCheck &w = openWindow();
    w.ReceivePlateData(windowSequence(0.001), 96);
    EXPECT_EQ(cell(w, "A2").Lines, QStringList{"0.001"});  // value 1: row A, column 2
    EXPECT_EQ(cell(w, "B1").Lines, QStringList{"0.012"});
    // Driver 21 takes it column by column, index = column × 8 + row. A2 gets index 8 → 0.008 and
    // B1 index 1 → 0.001. Each blank's cell then lists both reads, the earlier first.
    reader.driver = 21;
    w.ReceivePlateData(windowSequence(0.001), 96);
    EXPECT_EQ(cell(w, "A2").Lines, QStringList({"0.001", "0.008"}));  // value 8: row A, column 2
    EXPECT_EQ(cell(w, "B1").Lines, QStringList({"0.012", "0.001"}));
    // A stored test is always column by column.
    reader.driver = 13;
    // Only the stored values are given. Although driver 13 is set again, A2 shows 0.008, the
    // column-by-column value, and only that one line.
    MBYRecordQuery::StoredTest stored;
    stored.Values = windowSequence(0.001);
    w.ShowStoredTest(stored);
    EXPECT_EQ(cell(w, "A2").Lines, QStringList{"0.008"});
}

TEST_F(MBYCheckWindowTest, TheSecondReadingIsAskedForAtTheCheckTime)
{
    // Three analysis minutes become a wait of 180 timer ticks before the second reading is asked
    // for.
    PesticideSettings::WriteAnalysisMinutes(QStringLiteral("3"));
    loadScheme(QStringLiteral("twice"), [](stSysSolution &s) {
        windowRowMode(s);
        // With IsTwiceOD the first plate is held and a second one taken later. The OD used is the
        // second reading minus the first.
        s.IsTwiceOD = 1;
        s.ODExpression = QStringLiteral("OD2-OD1");
    });
    reader.driver = 20;
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("1"));
    // The first plate starts the counter and the timer at 0. No cell is calculated until the
    // second plate comes.
    w.ReceivePlateData(windowPlate(0.1), 96);
    EXPECT_TRUE(w.CounterShown());
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.lblTimer->text(), QStringLiteral("0"));
    EXPECT_EQ(cell(w, "C1").Lines, QStringList());  // nothing calculated yet
    // Each tick adds one to the label, so 180 ticks show 180 without any reader call yet.
    for (int tick = 0; tick < 180; ++tick)
        w.Timer1Timer();
    EXPECT_EQ(w.lblTimer->text(), QStringLiteral("180"));
    EXPECT_TRUE(reader.calls.isEmpty());
    // The 181st tick finds the count at 180 and starts one read. A further tick does not start
    // another, and the timer keeps running until the plate arrives.
    w.Timer1Timer();  // the count before this tick is 180
    EXPECT_EQ(reader.calls, QStringList{"StartInstrumentRead"});
    w.Timer1Timer();
    EXPECT_EQ(reader.calls.size(), 1);
    EXPECT_TRUE(w.Timer1->isActive());

    // Second plate: C1 reads 0.9 and was 0.1 before, so OD2 − OD1 = 0.8. That lands in ODMatrix
    // and the cell's second line; the first line keeps the 0.9 reading. The wait ends and saving
    // is enabled.
    w.ReceivePlateData(windowPlate(0.4, {{"C1", 0.9}}), 96);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.CounterShown());
    EXPECT_EQ(cell(w, "C1").Lines, (QStringList{"0.900", "0.800 阳性"}));
    EXPECT_EQ(cell(w, "C1").Type, TGridCell::JudgedPositive);  // S is the reading, not the combined 0.8
    EXPECT_DOUBLE_EQ(MBYMod::Instance().ODMatrix[2][0], 0.8);
    EXPECT_TRUE(w.ToolButton3->isEnabled());

    // Clicking the counter gives up the wait: the next plate is a first reading again.
    w.ReceivePlateData(windowPlate(0.1), 96);
    w.Timer1Timer();
    ASSERT_TRUE(w.CounterShown());
    // Clicking the counter stops the timer, hides it and resets the label to 0. The plate that
    // follows is again treated as a first reading, showing the counter.
    w.lblTimerClick();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.CounterShown());
    EXPECT_EQ(w.lblTimer->text(), QStringLiteral("0"));
    w.ReceivePlateData(windowPlate(0.1), 96);
    EXPECT_TRUE(w.CounterShown());
}

TEST_F(MBYCheckWindowTest, TheMK3LinkIsAcknowledgedWithinASecond)
{
    // The 15 in this parameter reappears below as the argument of the shake command.
    MyReg::WriteSystemString(QStringLiteral("MK3Parameter"), QStringLiteral("2,15"));
    reader.driver = 13;
    TfrmMBYCheck &w = openWindow();
    // With driver 13 the link command is sent as the window opens. Timer2 runs while an
    // acknowledgement is awaited.
    EXPECT_EQ(reader.calls, QStringList{"SendMK3Link"});
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.PanelText(1), QStringLiteral("检测时间：3分钟"));
    // An acknowledgement during the wait stops Timer2, reports the link and enables both reading
    // and shaking.
    w.HandleCommandSuccess();
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器正常联机"));
    EXPECT_EQ(w.PanelText(2), QStringLiteral("请载入方案选择通道开始检测"));
    EXPECT_TRUE(w.ToolButton2->isEnabled());
    EXPECT_TRUE(w.ToolButton7->isEnabled());
    w.ToolButton7Click();
    EXPECT_EQ(reader.calls.last(), QStringLiteral("SendMK3Shake 15"));

    // Disconnecting updates both panels and disables the read button.
    w.ToolButton4Click();
    EXPECT_EQ(reader.calls.last(), QStringLiteral("DisconnectInstrument"));
    EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器连接已断开"));
    EXPECT_EQ(w.PanelText(2), QStringLiteral("请先连接仪器再开始检测"));
    EXPECT_FALSE(w.ToolButton2->isEnabled());
    // An acknowledgement that was not awaited changes nothing: shaking stays disabled.
    w.HandleCommandSuccess();  // not waiting for one: nothing changes
    EXPECT_FALSE(w.ToolButton7->isEnabled());

    // Linking again restarts the wait. Timer2 firing before any acknowledgement counts as failure:
    // the wait stops, an error is shown and the panel says the link failed.
    w.ToolButton8Click();
    EXPECT_EQ(reader.calls.last(), QStringLiteral("SendMK3Link"));
    ASSERT_TRUE(w.Timer2->isActive());
    w.Timer2Timer();
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("设置仪器计算机控制失败！请确认仪器连接是否正确"));
    EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器不能正常联机"));

    // Another reader: the shake does nothing, HZTM96H links and enables the read at once.
    reader.driver = 22;
    // Disabled first so that the HZTM96H link can be seen enabling the read at once. Under driver
    // 22 the shake leaves no call, and no acknowledgement wait starts.
    w.ToolButton2->setEnabled(false);
    w.ToolButton7Click();
    w.ToolButton8Click();
    EXPECT_EQ(reader.calls.last(), QStringLiteral("SendHZTM96HLink"));
    EXPECT_TRUE(w.ToolButton2->isEnabled());
    EXPECT_FALSE(w.Timer2->isActive());
}

TEST_F(MBYCheckWindowTest, Refusals)
{
    // No scheme has been loaded, so every action below must stop before touching the reader or the
    // grid.
    TfrmMBYCheck &w = openWindow();
    // Each action runs with the presenter cleared, so exactly one message, the no-scheme one, must
    // result from it.
    for (const auto &action : {std::function<void()>([&] { w.ReceivePlateData(windowPlate(0.1), 96); }),
                               std::function<void()>([&] { w.ToolButton1Click(); }),
                               std::function<void()>([&] { w.ToolButton6Click(); }),
                               std::function<void()>([&] { w.ToolButton2Click(); })}) {
        presenter.clear();
        action();
        EXPECT_EQ(presenter.texts(), QStringList{"未载入检测方案"});
    }
    EXPECT_TRUE(reader.calls.isEmpty());

    loadScheme(QStringLiteral("r"), windowRowMode);
    // With a scheme loaded, this button asks for a sample layout before anything else.
    w.ToolButton1Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请选择样品布局后，开始检测"));
    // A read is refused while no sample position is assigned.
    w.ToolButton2Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("未指定样品孔位"));
    assign(w, 2, 0, QStringLiteral("1"));
    // With refuse set the read is still attempted exactly once. Its failure is shown and logged
    // under the name of the call that failed.
    reader.refuse = true;
    w.ToolButton2Click();
    EXPECT_EQ(reader.calls, QStringList{"StartInstrumentRead"});
    EXPECT_EQ(presenter.lastText(), QStringLiteral("仪器连接失败，请确定仪器连接是否正常"));
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("StartInstrumentRead"));

    // Snapshot taken before the bad reads, to prove that neither of them changes a cell.
    const auto before = w.session().Cells().snapshot();
    // Only 95 values: an error message and a log entry under ReceivePlateData.
    w.ReceivePlateData(windowPlate(0.1).mid(0, 95), 95);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("读取检测数据出错"));
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("ReceivePlateData"));
    // 96 values but a count of 95: the mismatch is rejected too, and the cells stay as they were.
    w.ReceivePlateData(windowPlate(0.1), 95);
    EXPECT_EQ(w.session().Cells().snapshot(), before);

    // The reader's own error text follows the window's read-error wording, so only the prefix is
    // checked.
    w.HandleReadError(QStringLiteral("KHB ST-360 plate: 'x' in row 1, column 2 is not a number"));
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("读取检测数据出错")));

    // A formula that cannot be evaluated: its text shown as an error, the grid kept, nothing to save.
    loadScheme(QStringLiteral("r"), [](stSysSolution &s) {
        windowRowMode(s);
        // The expression refers to X, which the calculation cannot evaluate.
        s.NCExpression = QStringLiteral(" S < X");
    });
    // Enabled by hand, to show that a failed calculation disables saving.
    w.ToolButton3->setEnabled(true);
    w.ReceivePlateData(windowPlate(0.1), 96);
    // The failure comes as an error box that quotes the expression, and the grid is left as it
    // was.
    ASSERT_FALSE(presenter.shown().isEmpty());
    EXPECT_EQ(presenter.shown().last().icon, MessageIcon::Error);
    EXPECT_TRUE(presenter.lastText().contains(QStringLiteral(" S < X")));
    EXPECT_EQ(w.session().Cells().snapshot(), before);
    EXPECT_FALSE(w.ToolButton3->isEnabled());
}

TEST_F(MBYCheckWindowTest, SamplesAreAssignedThroughTheDialogInTheWalksOrder)
{
    loadScheme(QStringLiteral("r"), windowRowMode);
    TfrmMBYCheck &w = openWindow();
    // The current entry feeds the dialog. It offers the next number, 101, and the same reagent,
    // maker and batch.
    w.session().CurrentEntry.SampleNo = QStringLiteral("100");
    w.session().CurrentEntry.Reagent = QStringLiteral("试剂");
    w.session().CurrentEntry.KitMaker = QStringLiteral("厂家");
    w.session().CurrentEntry.KitBatch = QStringLiteral("B1");
    int dialogs = 0;
    // The handler runs for every dialog the walk opens. The first is confirmed with a changed
    // batch, the second cancelled.
    whenShown<TfrmInputSample>([&](TfrmInputSample &d) {
        ++dialogs;
        if (dialogs == 1) {
            EXPECT_EQ(d.edtSampleNo->text(), QStringLiteral("101"));
            EXPECT_EQ(d.edtReagent->text(), QStringLiteral("试剂"));
            d.edtRgtBatch->setText(QStringLiteral("B2"));
            d.btnOK->click();
        } else {
            EXPECT_EQ(d.edtSampleNo->text(), QStringLiteral("102"));
            d.btnCancel->click();
        }
    });
    // Answers the question of how many samples to assign, so two dialogs are expected.
    presenter.answerInput(QStringLiteral("2"));
    w.ToolButton6Click();
    EXPECT_EQ(dialogs, 2);
    const MBYMod &model = MBYMod::Instance();
    // A1 and B1 are controls in this layout, so the walk's first position is C1.
    EXPECT_EQ(model.Samples[2][0].SampleNo, QStringLiteral("101"));  // C1: A1 and B1 are controls
    EXPECT_EQ(model.Samples[2][0].KitBatch, QStringLiteral("B2"));
    EXPECT_EQ(cell(w, "C1").Label, QStringLiteral("101"));
    // A cancelled dialog still makes D1 a sample well, just without a number. The current entry
    // loses its number but keeps the B2 batch from the confirmed dialog.
    EXPECT_EQ(model.Samples[3][0].SampleNo, QString());  // cancelled: a sample well without number
    EXPECT_EQ(cell(w, "D1").Type, TGridCell::Sample);
    EXPECT_EQ(cell(w, "D1").Label, QString());
    EXPECT_EQ(w.session().CurrentEntry.SampleNo, QString());
    EXPECT_EQ(w.session().CurrentEntry.KitBatch, QStringLiteral("B2"));

    // A count that is no positive whole number, and one the plate cannot take: a message, nothing assigned.
    TfrmInputSample::beforeExec = [](TfrmInputSample &) { ADD_FAILURE() << "no dialog expected"; };
    // Zero is not a positive whole number. 95 is more than the 94 wells this plate has besides its
    // two controls.
    presenter.answerInput(QStringLiteral("0"));
    w.ToolButton6Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("样品数必须是正整数"));
    presenter.answerInput(QStringLiteral("95"));
    w.ToolButton6Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("载入方案有误，请检查方案中各参数设置"));
    // A cancelled count assigns nothing: E1, the next free well, stays without a number.
    presenter.answerInput(std::nullopt);
    w.ToolButton6Click();
    EXPECT_EQ(model.Samples[4][0].SampleNo, QString());

    // The mouse: a free well asks, an assigned one takes the current entry, the right button frees.
    whenShown<TfrmInputSample>([](TfrmInputSample &d) {
        d.edtSampleNo->setText(QStringLiteral("200"));
        d.btnOK->click();
    });
    // Grid coordinates sit one row and two columns off the plate: grid row 5 and column 2 are
    // plate row E, column 1.
    w.GridMouseUp(5, 2, Qt::LeftButton);  // E1
    EXPECT_EQ(cell(w, "E1").Label, QStringLiteral("200"));
    TfrmInputSample::beforeExec = [](TfrmInputSample &) { ADD_FAILURE() << "no dialog expected"; };
    // A left click on an assigned well takes the current entry, now 200, without a dialog.
    w.GridMouseUp(3, 2, Qt::LeftButton);  // C1
    EXPECT_EQ(model.Samples[2][0].SampleNo, QStringLiteral("200"));
    // The right button frees a sample well. On the A1 blank it does nothing.
    w.GridMouseUp(3, 2, Qt::RightButton);
    EXPECT_EQ(model.Samples[2][0].SampleNo, QString());
    EXPECT_EQ(cell(w, "C1").Type, TGridCell::Free);
    w.GridMouseUp(1, 2, Qt::RightButton);  // A1, a control: nothing
    EXPECT_EQ(cell(w, "A1").Type, TGridCell::Blank);
}

TEST_F(MBYCheckWindowTest, TheSampleDialogRequiresItsValuesInOrder)
{
    sample prefill;
    prefill.Reagent = QStringLiteral("试剂");
    // The dialog is shown so that focus can move inside it.
    TfrmInputSample d(prefill);
    d.show();
    const struct {
        QLineEdit *edit;
        const char *message;
    } steps[] = {{d.edtSampleNo, "请输入样品编号"},
                 {d.edtReagent, "请输入试剂盒名称"},
                 {d.edtRgtPoduce, "请输入试剂盒生产厂家"},
                 {d.edtRgtBatch, "请输入试剂盒生产批号"}};
    // The prefilled reagent is cleared so that the second step has an empty field to name.
    d.edtReagent->clear();
    // Each OK press names the first empty field and moves focus to it. Filling that field moves
    // the complaint on to the next one, in the order sample number, reagent, maker, batch.
    for (const auto &step : steps) {
        d.btnOKClick();
        EXPECT_EQ(presenter.lastText(), QString::fromUtf8(step.message));
        EXPECT_EQ(d.focusWidget(), step.edit);
        step.edit->setText(QStringLiteral("v"));
    }
    // With all four fields filled, OK accepts and the record carries the typed values.
    d.btnOKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.record().KitMaker, QStringLiteral("v"));
    EXPECT_EQ(d.edtSampleNo->maxLength(), 25);  // as the record stores it

    // Cancelling returns the prefill untouched: the typed sample number 9 is dropped and the
    // prefilled reagent kept.
    TfrmInputSample cancelled(prefill);
    cancelled.edtSampleNo->setText(QStringLiteral("9"));
    cancelled.btnCancel->click();
    EXPECT_EQ(cancelled.record().SampleNo, QString());
    EXPECT_EQ(cancelled.record().Reagent, QStringLiteral("试剂"));
}

TEST_F(MBYCheckWindowTest, ATestIsSavedAndAStoredTestShownAgain)
{
    // The project row lets the scheme's CheckProjectID P01 resolve when saving.
    db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject) values ('P01', '克伦特罗')"),
                 false);
    loadScheme(QStringLiteral("save"), [](stSysSolution &s) {
        windowRowMode(s);
        s.CheckProjectID = QStringLiteral("P01");
        // The test is valid only while N is below 0.5. The later read with B1 at 0.9 breaks that.
        s.GoodExpression = QStringLiteral(" N < 0.5");
    });
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("S1"));
    // C1 at 0.3 is below 0.5, so it is judged negative; the memo gets the calculation.
    w.ReceivePlateData(windowPlate(0.1, {{"C1", 0.3}}), 96);
    EXPECT_FALSE(w.memoCalInfo->toPlainText().isEmpty());
    ASSERT_TRUE(w.ToolButton3->isEnabled());
    w.ToolButton3Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    // Saving disables the button, so the same read cannot be stored twice.
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_CheckRecord")), QStringLiteral("1"));
    // The negative verdict is stored as VerdictID 1.
    EXPECT_EQ(db().Scalar(QStringLiteral("select VerdictID from T_FoodCheck where BillNo = 'S1'")), QStringLiteral("1"));

    // An invalid test is saved only when the user wants it.
    w.ReceivePlateData(windowPlate(0.1, {{"B1", 0.9}}), 96);
    presenter.answer(false);
    w.ToolButton3Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("不是有效的试验，是否要保存"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_CheckRecord")), QStringLiteral("1"));

}

TEST_F(MBYCheckWindowTest, AStoredTestIsShownAsItWasSaved)
{
    db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject, Unit) values "
                                "('P01', '克伦特罗', 'μg/kg')"),
                 false);
    loadScheme(QStringLiteral("save"), [](stSysSolution &s) {
        windowRowMode(s);
        // RowSNum 6 makes each sample position two adjacent wells.
        s.RowSNum = 6;
        s.CheckProjectID = QStringLiteral("P01");
    });
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("S1"));  // C1, C2
    assign(w, 3, 1, QStringLiteral("S2"));  // D3, D4
    // D3 0.8 and D4 0.9 give the sample's OD of 0.85, shown under D3 with a positive verdict.
    w.ReceivePlateData(windowPlate(0.1, {{"C1", 0.3}, {"C2", 0.3}, {"D3", 0.8}, {"D4", 0.9}}), 96);
    const QString memo = w.memoCalInfo->toPlainText();
    w.ToolButton3Click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    const QString id = db().Scalar(QStringLiteral("select CheckRecordID from T_CheckRecord"));

    // Today's scheme would judge otherwise; the view shows what was saved, nothing calculated again.
    loadScheme(QStringLiteral("save"), [](stSysSolution &s) {
        windowRowMode(s);
        s.IsTwiceOD = 1;
        s.ODExpression = QStringLiteral("OD2-OD1");
        s.NCExpression = QStringLiteral(" S < 0.1");
        s.PCExpression = QStringLiteral(" S >= 0.1");
    });
    const auto stored = MBYRecordQuery::LoadStoredTest(id);
    ASSERT_TRUE(stored);
    w.ShowStoredTest(*stored);
    EXPECT_EQ(cell(w, "C1").Label, QStringLiteral("S1"));
    // The first well of a sample shows its OD and the saved result; its second well shows only its
    // OD.
    EXPECT_EQ(cell(w, "C1").Lines, (QStringList{"0.300", "0.300 阴性"}));
    EXPECT_EQ(cell(w, "C1").Type, TGridCell::JudgedNegative);
    EXPECT_EQ(cell(w, "C2").Label, QStringLiteral("S1"));
    EXPECT_EQ(cell(w, "C2").Lines, QStringList{"0.300"});
    EXPECT_EQ(cell(w, "D3").Lines, (QStringList{"0.800", "0.850 阳性"}));
    EXPECT_EQ(cell(w, "D3").Type, TGridCell::JudgedPositive);
    // Every other well a sample well with its OD.
    EXPECT_EQ(cell(w, "A1").Type, TGridCell::Sample);
    EXPECT_EQ(cell(w, "A1").Label, QString());
    EXPECT_EQ(cell(w, "A1").Lines, QStringList{"0.100"});
    // The memo is the one saved with the test, not a new one.
    EXPECT_EQ(w.memoCalInfo->toPlainText(), memo);
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_FALSE(w.CounterShown());
    EXPECT_FALSE(w.Timer1->isActive());
    // ODMatrix is filled from the stored values: row 3, column 3 is D4's 0.9.
    EXPECT_DOUBLE_EQ(MBYMod::Instance().ODMatrix[3][3], 0.9);
    EXPECT_TRUE(reader.calls.isEmpty());
    // Viewing is not a read, so there is nothing unsaved to ask about.
    EXPECT_FALSE(w.HasUnsavedRead());
}

TEST_F(MBYCheckWindowTest, TheLivePlateAndTheStoredTestShowOneVerdictInWordsAndColours)
{
    // A line through the standards in A12 to C12 (OD = 2 − 0.05c); below 1 negative, from 1 positive, from 1 to 2
    // doubtful. Each sample's OD alone would pass " S < 1" as negative or fail it: only its concentration counts.
    loadScheme(QStringLiteral("verdicts"), [](stSysSolution &s) {
        // With DataFitting 2 the standards are fitted with a straight line, as the chart test's
        // printed equation shows.
        s.RowSNum = 12;
        s.DataFitting = 2;
        s.StdList = QStringLiteral("0:A12|10:B12|20:C12");
        s.NCExpression = QStringLiteral(" S < 1");
        s.PCExpression = QStringLiteral(" S >= 1");
        s.DistrustfulExpression = QStringLiteral(" S >= 1 And S < 2");
        // Colour numbers keep red in the low byte: 255 → (255,0,0), 65280 → (0,255,0), 33023 →
        // (255,128,0), 16711680 → (0,0,255).
        s.PSColor = 255;
        s.NSColor = 65280;
        s.DSColor = 33023;
        s.USColor = 16711680;
    });
    TfrmMBYCheck &w = openWindow();
    // Positions 2 to 5 of column 0 are C1 to F1, numbered 1 to 4.
    for (int row = 2; row < 6; ++row)
        assign(w, row, 0, QString::number(row - 1));
    // 0.5, 15 and 1.5 on the line; 2.1 beyond the zero standard: "<10", which spans every verdict.
    w.ReceivePlateData(windowPlate(0.5, {{"A12", 2.0}, {"B12", 1.5}, {"C12", 1.0}, {"C1", 1.975}, {"D1", 1.25},
                                         {"E1", 1.925}, {"F1", 2.1}}),
                       96);
    // Concentration c = (2 − OD) / 0.05. C1 1.975 → 0.5, D1 1.25 → 15, E1 1.925 → 1.5. F1 at 2.1
    // lies past the zero standard's 2.0, so it shows "<10", the lowest standard above 0. That
    // bound holds values both under and over 1, so it gets no verdict and the one box.
    EXPECT_EQ(presenter.texts().size(), 1);  // the box about the bound that straddles
    // Reads the colour the cell model gives the well through Qt::BackgroundRole.
    const auto background = [&](const char *well) {
        const auto at = Plate::ParseWell(QString::fromLatin1(well));
        return w.session()
            .Cells()
            .index(MBYPlateCells::GridRow(at->Row), MBYPlateCells::GridColumn(at->Column))
            .data(Qt::BackgroundRole)
            .value<QBrush>()
            .color();
    };
    const struct {
        const char *well, *line;
        quint8 type;
        QColor color;
    } expected[] = {
        {"C1", "0.500 阴性", TGridCell::JudgedNegative, QColor(0, 255, 0)},
        {"D1", "15.000 阳性", TGridCell::JudgedPositive, QColor(255, 0, 0)},
        {"E1", "1.500 可疑", TGridCell::JudgedDoubtful, QColor(255, 128, 0)},
        {"F1", "<10 未判定", TGridCell::NoVerdict, QColor(0, 0, 255)},
    };
    // Each sample's last line, type and colour must match the verdict its concentration earned.
    for (const auto &e : expected) {
        EXPECT_EQ(cell(w, e.well).Lines.last(), QString::fromUtf8(e.line)) << e.well;
        EXPECT_EQ(cell(w, e.well).Type, e.type) << e.well;
        EXPECT_EQ(background(e.well), e.color) << e.well;
    }
    // The legend entry at 6 carries the doubtful colour given in the scheme.
    EXPECT_EQ(w.LegendColor(6), QColor(255, 128, 0));  // "可疑样品"

    // Saved and shown again: the same words in the same colours.
    w.ToolButton3Click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    const auto stored = MBYRecordQuery::LoadStoredTest(db().Scalar(QStringLiteral("select CheckRecordID from T_CheckRecord")));
    ASSERT_TRUE(stored);
    w.ShowStoredTest(*stored);
    // The stored view must reproduce each live verdict's words, type and colour, not recompute
    // them.
    for (const auto &e : expected) {
        EXPECT_EQ(cell(w, e.well).Lines.last(), QString::fromUtf8(e.line)) << e.well << " (查看)";
        EXPECT_EQ(cell(w, e.well).Type, e.type) << e.well << " (查看)";
        EXPECT_EQ(background(e.well), e.color) << e.well << " (查看)";
    }
}

TEST_F(MBYCheckWindowTest, AStoredTestIsLookedAtAndAReadOverItStartsANewTest)
{
    // Standards in A1 to D2, blanks in E1 and E2, two wells a sample; the stored test has samples 1 to 4.
    db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject) values ('P01', '项目')"),
                 false);
    // Each layout position covers two wells: A to D of columns 1–2 are standards, E1 and E2
    // blanks.
    loadScheme(QStringLiteral("std"), [](stSysSolution &s) {
        s.RowSNum = 6;
        s.DataFitting = 2;
        s.StdList = QStringLiteral("0:A1,A2|5:B1,B2|10:C1,C2|20:D1,D2");
        s.ABSList = QStringLiteral("E1,E2");
        s.NCExpression = QStringLiteral(" S < 8");
        s.PCExpression = QStringLiteral(" S >= 8");
        s.CheckProjectID = QStringLiteral("P01");
    });
    // Standards 0, 5, 10 and 20 at 2.0, 1.75, 1.5 and 1.0 lie on OD = 2 − 0.05c. Every other well
    // at 1.2 gives c = 16.
    const QVector<double> plate = windowPlate(1.2, {{"A1", 2.0}, {"A2", 2.0}, {"B1", 1.75}, {"B2", 1.75},
                                                    {"C1", 1.5}, {"C2", 1.5}, {"D1", 1.0}, {"D2", 1.0}});
    // The clock is fixed so that the saved test carries a known time.
    Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(7, 18, 59)));
    TfrmMBYCheck &w = openWindow();
    // Positions 5 to 7 are F, G and H of columns 1–2, for samples 1 to 3. Position (0, 1) is A3
    // and A4, for sample 4.
    for (int row = 5; row < 8; ++row)
        assign(w, row, 0, QString::number(row - 4));
    assign(w, 0, 1, QStringLiteral("4"));  // A3, A4
    w.ReceivePlateData(plate, 96);
    w.ToolButton3Click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    const QString storedID = db().Scalar(QStringLiteral("select CheckRecordID from T_CheckRecord"));

    // A later clock, so that the print can show the stored time and not the current one.
    Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(7, 38, 48)));
    const auto stored = MBYRecordQuery::LoadStoredTest(storedID);
    ASSERT_TRUE(stored);
    w.ShowStoredTest(*stored);
    // The print of the stored test carries its own date and time.
    const QString printed = w.PlateReport().allText();
    EXPECT_TRUE(printed.contains(QStringLiteral("2026年12月15日 07:18:59"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("07:38:48")));
    // Snapshot of the stored view, to check that declined actions and clicks leave it unchanged.
    const auto view = w.session().Cells().snapshot();

    // A plate the reader sends, "指定样品" and "读取数据" each ask first; no leaves the stored test as it is.
    presenter.clear();
    const QString question = QStringLiteral("当前显示的是已保存的试验，不能在其上指定样品或读取数据，要按方案开始新试验吗");
    TfrmInputSample::beforeExec = [](TfrmInputSample &) { ADD_FAILURE() << "no dialog expected"; };
    // Each of the three actions asks the same question, and each no keeps the stored test. No
    // dialog or reader call follows.
    presenter.answer(false);
    w.ReceivePlateData(plate, 96);
    presenter.answer(false);
    w.ToolButton6->click();
    presenter.answer(false);
    w.ToolButton2->click();
    EXPECT_EQ(presenter.texts(), (QStringList{question, question, question}));
    // Clicks on a stored test's wells change nothing in either button case.
    w.GridMouseUp(1, 2, Qt::LeftButton);  // its wells are only looked at
    w.GridMouseUp(1, 2, Qt::RightButton);
    EXPECT_EQ(w.session().Cells().snapshot(), view);
    EXPECT_TRUE(reader.calls.isEmpty());
    EXPECT_FALSE(w.ToolButton3->isEnabled());

    // Yes: the scheme's grid, and the walk passes over the standards and the blanks.
    presenter.clear();
    // A yes replaces the stored view with the scheme's grid, then the count question gets 2.
    presenter.answer(true);
    presenter.answerInput(QStringLiteral("2"));
    whenShown<TfrmInputSample>([](TfrmInputSample &d) {
        // The first sample is typed; the second comes prefilled with the next number and the same kit.
        if (d.edtSampleNo->text().isEmpty()) {
            QTest::keyClicks(d.edtSampleNo, "56");
            QTest::keyClicks(d.edtReagent, "ELISA kit");
            QTest::keyClicks(d.edtRgtPoduce, "ACME");
            QTest::keyClicks(d.edtRgtBatch, "B1");
        }
        d.btnOK->click();
    });
    w.ToolButton6->click();
    EXPECT_EQ(presenter.texts().value(0), question);
    EXPECT_EQ(cell(w, "A1").Type, TGridCell::Standard);
    EXPECT_EQ(cell(w, "A1").Label, QStringLiteral("标准0"));
    EXPECT_EQ(cell(w, "A1").Lines, QStringList());
    // The walk skips the standard rows A–D and the blanks in E, so the first free position is F1
    // and F2.
    EXPECT_EQ(cell(w, "F1").Label, QStringLiteral("56"));  // the first free position: F1, F2
    EXPECT_EQ(cell(w, "F1").Lines, QStringList());  // nothing of the stored test's lines
    // A3 held stored sample 4. In the new test it is free again, with no label.
    EXPECT_EQ(cell(w, "A3").Type, TGridCell::Free);
    EXPECT_EQ(cell(w, "A3").Label, QString());
    EXPECT_EQ(cell(w, "G1").Label, QStringLiteral("57"));

    // The new test is read and saved beside the stored one, which keeps its samples.
    reader.calls.clear();
    w.ToolButton2->click();
    EXPECT_EQ(reader.calls, QStringList{"StartInstrumentRead"});
    w.ReceivePlateData(plate, 96);
    EXPECT_EQ(cell(w, "A1").Lines, QStringList{"2.000"});
    // 1.2 on OD = 2 − 0.05c gives (2 − 1.2) / 0.05 = 16, at least 8, so positive.
    EXPECT_EQ(cell(w, "F1").Lines, (QStringList{"1.200", "16.000 阳性"}));  // OD = 2 − 0.05c
    EXPECT_EQ(cell(w, "H1").Lines, QStringList());  // a free well
    EXPECT_EQ(cell(w, "H1").Type, TGridCell::Free);
    w.ToolButton3Click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_CheckRecord")), QStringLiteral("2"));
    // Lists one test's samples with their wells. The operator compares each CheckRecordID with the
    // stored test's, so "<>" gives the new test and "=" the stored one.
    const auto samples = [&](const char *test) {
        return db().GetValueList(QStringLiteral("select fc.BillNo || ':' || s.Wells as sample from T_FoodCheck fc join "
                                                "T_CheckRecordSample s on s.FoodCheckID = fc.FoodCheckID where "
                                                "fc.CheckRecordID %1 ? order by fc.BillNo")
                                     .arg(QLatin1String(test)),
                                 QStringLiteral("sample"), {storedID});
    };
    EXPECT_EQ(samples("<>"), (QStringList{"56:F1,F2", "57:G1,G2"}));
    EXPECT_EQ(samples("="), (QStringList{"1:F1,F2", "2:G1,G2", "3:H1,H2", "4:A3,A4"}));
}

TEST_F(MBYCheckWindowTest, ClosingWithAReadNotSavedAsksToSaveIt)
{
    const QString question = QStringLiteral("检测数据还没有保存，要保存吗");
    loadScheme(QStringLiteral("r"), [](stSysSolution &s) {
        windowRowMode(s);
        s.GoodExpression = QStringLiteral(" N < 0.5");
    });
    // The number of saved tests, used to see whether a close stored anything.
    const auto stored = [this] { return db().Scalar(QStringLiteral("select count(*) from T_CheckRecord")); };
    // A window that closed is gone once its deletion is delivered.
    const auto gone = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return TfrmMBYCheck::Instance() == nullptr;
    };
    TfrmMBYCheck *w = &openWindow();
    // Nothing has been read, so closing asks nothing and succeeds.
    EXPECT_TRUE(w->close());  // nothing read: no question
    EXPECT_TRUE(gone());
    EXPECT_TRUE(presenter.texts().isEmpty());

    w = &openWindow();
    assign(*w, 2, 0, QStringLiteral("1"));
    w->ReceivePlateData(windowPlate(0.1, {{"C1", 0.3}}), 96);
    // A read with no save is the unsaved work the close question is about.
    ASSERT_TRUE(w->HasUnsavedWork());
    // "取消" keeps the window and its read.
    presenter.answerSave(SaveAnswer::Cancel);
    EXPECT_FALSE(w->close());
    ASSERT_EQ(TfrmMBYCheck::Instance(), w);
    ASSERT_EQ(presenter.shown().size(), 1);
    EXPECT_EQ(presenter.shown()[0].text, question);
    EXPECT_EQ(presenter.shown()[0].buttons, MessageButtons::SaveDontSaveCancel);
    EXPECT_EQ(presenter.shown()[0].owner, w);
    EXPECT_TRUE(w->ToolButton3->isEnabled());
    EXPECT_EQ(cell(*w, "C1").Lines, (QStringList{"0.300", "0.300 阴性"}));

    // "保存" of an invalid test that is then not wanted: the save is refused and the window stays.
    w->ReceivePlateData(windowPlate(0.1, {{"B1", 0.9}, {"C1", 0.3}}), 96);
    presenter.clear();
    presenter.answerSave(SaveAnswer::Save);
    presenter.answer(false);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(presenter.texts(), (QStringList{question, "不是有效的试验，是否要保存"}));
    EXPECT_EQ(TfrmMBYCheck::Instance(), w);
    EXPECT_EQ(stored(), QStringLiteral("0"));

    // "保存": stored, then closed.
    presenter.answerSave(SaveAnswer::Save);
    presenter.answer(true);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    EXPECT_EQ(stored(), QStringLiteral("1"));
    EXPECT_TRUE(gone());

    // "不保存": closed, nothing stored. A read waiting for its second reading is asked about too, and "保存"
    // cannot store it.
    loadScheme(QStringLiteral("twice"), [](stSysSolution &s) {
        windowRowMode(s);
        s.IsTwiceOD = 1;
        s.ODExpression = QStringLiteral("OD2");
    });
    w = &openWindow();
    assign(*w, 2, 0, QStringLiteral("2"));
    w->ReceivePlateData(windowPlate(0.1), 96);
    presenter.clear();
    presenter.answerSave(SaveAnswer::Save);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(presenter.texts(), (QStringList{question, "还没有取得第二次吸光度，不能保存"}));
    presenter.answerSave(SaveAnswer::DontSave);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(gone());
    EXPECT_EQ(stored(), QStringLiteral("1"));
}

TEST_F(MBYCheckWindowTest, LoadingASchemeOverAnUnsavedReadAsksAndKeepsTheAnswer)
{
    loadScheme(QStringLiteral("a"), windowRowMode);
    // Written to disk without being loaded, so that b can be loaded over a's read.
    saveScheme(QStringLiteral("b"), windowRowMode);
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("1"));
    w.ReceivePlateData(windowPlate(0.1, {{"C1", 0.3}}), 96);
    const auto read = w.session().Cells().snapshot();
    const QString question = QStringLiteral("载入其它方案前请确认检测数据已保存，要继续吗");

    // A no keeps scheme a, the read and the enabled save button.
    presenter.answer(false);
    w.LoadSchemeClick(QStringLiteral("b"));
    EXPECT_EQ(presenter.texts(), QStringList{question});
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("a"));
    EXPECT_EQ(w.session().Cells().snapshot(), read);
    EXPECT_TRUE(w.ToolButton3->isEnabled());
    EXPECT_TRUE(w.HasUnsavedWork());

    // A yes loads b, which drops the read: nothing is left to save.
    presenter.answer(true);
    w.LoadSchemeClick(QStringLiteral("b"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案载入成功"));
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("b"));
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_FALSE(w.HasUnsavedWork());
}

TEST_F(MBYCheckWindowTest, ALayoutChangedAfterAReadIsSavedOnlyFromTheNextRead)
{
    loadScheme(QStringLiteral("r"), windowRowMode);
    TfrmMBYCheck &w = openWindow();
    const auto firstRead = windowPlate(0.1, {{"C1", 0.3}, {"D1", 0.8}, {"E1", 0.2}});
    const auto nextRead = windowPlate(0.1, {{"C1", 0.35}, {"D1", 0.85}, {"E1", 0.25}});
    // The latest test's samples as "number:result", ordered by number.
    const auto storedSamples = [this] {
        return db().Scalar(QStringLiteral(
            "select group_concat(BillNo || ':' || ResultValue, ' ') from (select fc.BillNo, fci.ResultValue from "
            "T_FoodCheck fc join T_FoodCheckItem fci on fci.FoodCheckID = fc.FoodCheckID where fc.CheckRecordID = "
            "(select CheckRecordID from T_CheckRecord order by rowid desc limit 1) order by fc.BillNo)"));
    };
    // The entry a free well's dialog comes up with, and that a click on an assigned well gives it.
    const auto entry = [&w](const QString &number) {
        w.session().CurrentEntry.SampleNo = number;
        w.session().CurrentEntry.Reagent = QStringLiteral("试剂");
        w.session().CurrentEntry.KitMaker = QStringLiteral("厂家");
        w.session().CurrentEntry.KitBatch = QStringLiteral("B1");
    };
    // A click on a free well of column 1: its dialog comes up with the entry and is confirmed.
    const auto clickFree = [this, &w](int gridRow) {
        whenShown<TfrmInputSample>([](TfrmInputSample &d) { d.btnOK->click(); });
        w.GridMouseUp(gridRow, 2, Qt::LeftButton);
    };
    // Each case changes the layout after a read, in one of four ways.
    const struct Case {
        const char *name;
        std::function<void()> change;
        QStringList changed, kept;  // the wells whose lines the change clears, and wells that keep theirs
        bool notRead;               // a sample assigned since the read: "未读取" in the memo
        const char *stored;         // what the next read saves
    } cases[] = {
        {"a sample assigned", [&] { entry(QStringLiteral("2057")); clickFree(5); },
         {"E1"}, {"C1", "D1"}, true, "1:0.350 2:0.850 2057:0.250"},
        {"a sample removed", [&] { w.GridMouseUp(4, 2, Qt::RightButton); }, {"D1"}, {"C1"}, false, "1:0.350"},
        {"a sample moved",
         [&] {
             // C1 is freed and sample 1 given to E1, so it moves down two rows.
             w.GridMouseUp(3, 2, Qt::RightButton);
             entry(QStringLiteral("1"));
             clickFree(5);
         },
         {"C1", "E1"}, {"D1"}, true, "1:0.250 2:0.850"},
        {"a sample numbered anew", [&] { entry(QStringLiteral("2057")); w.GridMouseUp(3, 2, Qt::LeftButton); },
         {"C1"}, {"D1"}, true, "2:0.850 2057:0.350"},
    };
    // Each case starts from a fresh layout: 1 in C1, 2 in D1, then the first read.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w.ToolButton1Click();
        assign(w, 2, 0, QStringLiteral("1"));
        assign(w, 3, 0, QStringLiteral("2"));
        w.ReceivePlateData(firstRead, 96);
        ASSERT_TRUE(w.ToolButton3->isEnabled());
        presenter.clear();

        // Any change disables saving, clears the lines of the wells it touched and asks for a new
        // read. The memo marks a newly placed sample as not read.
        c.change();
        EXPECT_FALSE(w.ToolButton3->isEnabled());
        for (const QString &well : c.changed)
            EXPECT_EQ(cell(w, well).Lines, QStringList()) << well.toStdString();
        for (const QString &well : c.kept)
            EXPECT_FALSE(cell(w, well).Lines.isEmpty()) << well.toStdString();
        EXPECT_EQ(w.memoCalInfo->toPlainText().contains(QStringLiteral("：未读取")), c.notRead);
        EXPECT_EQ(w.PanelText(2), QStringLiteral("样品布局已改变，请重新读取数据"));
        // Reached all the same, the save refuses and says why.
        const QString before = db().Scalar(QStringLiteral("select count(*) from T_CheckRecord"));
        w.ToolButton3Click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("读取数据后样品布局已改变，请重新读取数据后再保存"));
        EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_CheckRecord")), before);
        EXPECT_TRUE(w.HasUnsavedWork());

        // The next read is the one saved.
        w.ReceivePlateData(nextRead, 96);
        ASSERT_TRUE(w.ToolButton3->isEnabled());
        EXPECT_EQ(w.PanelText(2), QString());
        w.ToolButton3Click();
        ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
        EXPECT_EQ(storedSamples(), QString::fromUtf8(c.stored));
    }
}

TEST_F(MBYCheckWindowTest, BoundsAndSamplesWithoutAVerdictAreShownToldAndStored)
{
    db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject, Unit) values "
                                "('P01', '克伦特罗', 'μg/kg')"),
                 false);
    // A four-parameter curve over standards in A12 to F12; sample 1 on it, sample 2 beyond its zero end, sample 3
    // beyond its top; a threshold of 0.02 below the lowest standard above 0 (0.05).
    const QVector<double> concentrations{0, 0.05, 0.15, 0.45, 1.35, 4.05};
    // The curve runs from 1.85 at c = 0 down towards 0.12. At c = 4.05 it gives about 0.309.
    const auto od = [](double c) { return (1.85 - 0.12) / (1 + std::pow(c / 0.6, 1.1)) + 0.12; };
    // D1 at 1.95 is above the zero standard's 1.85, and E1 at 0.1 is below the top standard's
    // 0.309, so both fall outside the curve.
    QVector<double> plate = windowPlate(0.5, {{"C1", od(2)}, {"D1", 1.95}, {"E1", 0.1}});
    QStringList standards;
    // Standards go down column 12 from A, each written as "concentration:well" and joined by "|".
    for (int i = 0; i < concentrations.size(); ++i) {
        plate[Plate::IndexOf(i, 11)] = od(concentrations[i]);
        standards << NumberText::general(concentrations[i]) + QStringLiteral(":") + Plate::WellName(i, 11);
    }
    loadScheme(QStringLiteral("4p"), [&](stSysSolution &s) {
        windowRowMode(s);
        s.DataFitting = 6;
        s.StdList = standards.join(QLatin1Char('|'));
        s.NCExpression = QStringLiteral(" S < 0.02");
        s.PCExpression = QStringLiteral(" S >= 0.02");
        s.CheckProjectID = QStringLiteral("P01");
        s.PSColor = 255;
        s.USColor = 16711680;
    });
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("1"));
    assign(w, 3, 0, QStringLiteral("2"));
    assign(w, 4, 0, QStringLiteral("3"));
    w.ReceivePlateData(plate, 96);
    // D1's bound "<0.05" holds values below and above 0.02, so it alone gets no verdict and the
    // box. E1's ">4.05" is above 0.02 throughout, so it is judged positive.
    EXPECT_EQ(presenter.texts(), QStringList{"以下样品的结果是界限值，其范围跨越判定阈值，不作判定：\n"
                                             "样品2（D1）：<0.05 μg/kg 未判定（吸光度超出标准品范围）"});
    EXPECT_EQ(cell(w, "C1").Lines.last(), QStringLiteral("2.000 阳性"));
    EXPECT_EQ(cell(w, "D1").Lines, (QStringList{"1.950", "<0.05 未判定"}));
    EXPECT_EQ(cell(w, "D1").Type, TGridCell::NoVerdict);
    EXPECT_EQ(cell(w, "E1").Lines.last(), QStringLiteral(">4.05 阳性"));
    EXPECT_EQ(w.lblUnit->text(), QStringLiteral("浓度单位：μg/kg"));
    EXPECT_EQ(cell(w, "E1").Type, TGridCell::JudgedPositive);
    // Their colours and the legend's.
    const auto background = [&](const char *well) {
        const auto at = Plate::ParseWell(QString::fromLatin1(well));
        const QModelIndex index = w.session().Cells().index(MBYPlateCells::GridRow(at->Row),
                                                            MBYPlateCells::GridColumn(at->Column));
        return index.data(Qt::BackgroundRole).value<QBrush>().color();
    };
    // No verdict takes the unjudged colour and positive the positive one; the legend entry at 7
    // matches.
    EXPECT_EQ(background("D1"), QColor(0, 0, 255));
    EXPECT_EQ(background("E1"), QColor(255, 0, 0));
    EXPECT_EQ(w.LegendColor(7), QColor(0, 0, 255));
    // The memo lists every sample's result in the project's unit.
    EXPECT_TRUE(w.memoCalInfo->toPlainText().endsWith(QStringLiteral(
        "样品结果（μg/kg）：\n样品1（C1）：2.000 阳性\n样品2（D1）：<0.05 未判定（吸光度超出标准品范围，范围跨越判定阈值）\n"
        "样品3（E1）：>4.05 阳性（吸光度超出标准品范围）")))
        << w.memoCalInfo->toPlainText().toStdString();
    // The print: the cells' lines, the unit at the top, the memo's results under the plate.
    const QString printed = w.PlateReport().allText();
    for (const char *part : {"浓度单位：μg/kg", "2\n1.950\n<0.05 未判定", "样品3（E1）：>4.05 阳性"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part;
    w.ToolButton3Click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    // Stored as VerdictID 2 for positive and null for no verdict. The result text keeps the
    // bound's sign.
    QSqlQuery q(db().Database());
    ASSERT_TRUE(q.exec(QStringLiteral("select f.BillNo, f.VerdictID, i.ResultValue, s.NoValue from T_FoodCheck f join "
                                      "T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID join T_CheckRecordSample s on "
                                      "s.FoodCheckID = f.FoodCheckID order by f.BillNo")));
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).isNull() ? "null" : q.value(1).toString(),
                            q.value(2).toString(), q.value(3).toString()}
                    .join(QLatin1Char('|'));
    EXPECT_EQ(rows, (QStringList{"1|2|2.000|0", "2|null|<0.05|0", "3|2|>4.05|0"}));

    // Standards that make no curve: the fit says why, and no sample gets a value.
    presenter.clear();
    // With all wells at 0.5 the standards are equal and cannot be fitted. Two messages follow,
    // every sample shows that there is no curve, and C1 is then saved with no verdict.
    w.ReceivePlateData(windowPlate(0.5), 96);
    EXPECT_EQ(presenter.texts(), (QStringList{"标准品OD值全部相同，拟合不能完成!",
                                              "标准曲线不能完成拟合，样品都没有浓度值，不作判定"}));
    EXPECT_EQ(cell(w, "C1").Lines.last(), QStringLiteral("无标准曲线"));
    w.ToolButton3Click();
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_FoodCheck where VerdictID is null and BillNo = '1'")),
              QStringLiteral("1"));
}

TEST_F(MBYCheckWindowTest, TheSchemeMenuLoadsAndImports)
{
    // A name with "&" checks that menu captions and the names used for loading stay apart.
    saveScheme(QStringLiteral("a&b"), windowRowMode);
    saveScheme(QStringLiteral("bad"), [](stSysSolution &) {});
    // Writing "x" as the fitting in bad.ini makes that scheme fail to load.
    MyReg::WriteIniString(QStringLiteral("Calculate"), QStringLiteral("DataFitting"), QStringLiteral("Solutions/bad.ini"),
                          QStringLiteral("x"));
    saveScheme(QStringLiteral("猪肉10"), windowRowMode);
    saveScheme(QStringLiteral("猪肉9"), windowRowMode);
    saveScheme(QStringLiteral("克伦特罗"), windowRowMode);
    TfrmMBYCheck &w = openWindow();
    const auto listed = [&w] {
        QStringList captions, names;
        for (QAction *a : w.mnuLoadSolution->actions()) {
            captions << a->text();
            names << a->data().toString();
        }
        return std::pair{captions, names};
    };
    // Sorted as an operator looks for them: Chinese names by pinyin (ke before zhu) and first, numbers by their
    // value, letters without regard to case.
    EXPECT_EQ(listed().first, QStringList({"克伦特罗", "猪肉9", "猪肉10", "a&&b", "bad"}));
    EXPECT_EQ(listed().second, QStringList({"克伦特罗", "猪肉9", "猪肉10", "a&b", "bad"}));
    // A scheme file copied into the folder is offered when the menu opens next.
    saveScheme(QStringLiteral("Beef"), windowRowMode);
    w.mnuLoadSolution->popup(QPoint());
    w.mnuLoadSolution->hide();
    EXPECT_EQ(listed().second, QStringList({"克伦特罗", "猪肉9", "猪肉10", "a&b", "bad", "Beef"}));

    // The answer is set before each load in case the continue question is asked.
    presenter.answer(true);
    w.LoadSchemeClick(QStringLiteral("a&b"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案载入成功"));
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("a&b"));
    EXPECT_EQ(cell(w, "A1").Label, QStringLiteral("空白"));
    presenter.answer(true);
    // A failed load keeps the scheme that was loaded before.
    w.LoadSchemeClick(QStringLiteral("bad"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案载入失败"));
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("a&b"));
    // A no to the continue question stops the load, so that question is the last text.
    presenter.answer(false);
    w.LoadSchemeClick(QStringLiteral("bad"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("载入其它方案前请确认检测数据已保存，要继续吗"));

    // Import: a new name is copied and listed; an existing one is refused and kept.
    writeFile(QStringLiteral("new.ini"), "[Cell]\r\nRowSNum=6\r\n");
    presenter.answerFile(path(QStringLiteral("new.ini")));
    w.ImportSchemeClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案导入成功"));
    EXPECT_EQ(presenter.fileRequests.last().title, QStringLiteral("导入方案"));
    EXPECT_EQ(presenter.fileRequests.last().filter, QStringLiteral("方案(*.ini)|*.ini"));
    EXPECT_EQ(readFile(QStringLiteral("Solutions/new.ini")), QByteArray("[Cell]\r\nRowSNum=6\r\n"));
    EXPECT_EQ(w.mnuLoadSolution->actions().size(), 7);
    // Importing a name that already exists is refused, and the copy already there is kept.
    writeFile(QStringLiteral("new.ini"), "[Cell]\r\nRowSNum=4\r\n");
    presenter.answerFile(path(QStringLiteral("new.ini")));
    w.ImportSchemeClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("导入失败，此方案可能已存在"));
    EXPECT_EQ(readFile(QStringLiteral("Solutions/new.ini")), QByteArray("[Cell]\r\nRowSNum=6\r\n"));

    // The record query is the main window's; it is asked for by its kind.
    QObject *owner = nullptr;
    // The window asks the registry for the query by its kind, passing its top-level window as
    // owner.
    WindowRegistry::instance().registerShow(WindowKind::MBYCheckQuery, [&](QObject *o, const QVariantList &) {
        owner = o;
        return QVariant();
    });
    w.actMBYRecords->trigger();
    EXPECT_EQ(owner, w.window());
}

TEST_F(MBYCheckWindowTest, ChartsOfTheCurveAndThePrint)
{
    loadScheme(QStringLiteral("line"), [](stSysSolution &s) {
        windowRowMode(s);
        s.DataFitting = 2;
        // Standards at 0, 10 and 20. Their ODs below, 0.1, 0.5 and 0.9, give Y = 0.04X + 0.1.
        s.StdList = QStringLiteral("0:A12|10:B12|20:C12");
        s.ABSList.clear();
        s.NCList.clear();
    });
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("1"));
    // C1 at 0.11 gives (0.11 − 0.1) / 0.04 = 0.25, below 0.5, so negative.
    w.ReceivePlateData(windowPlate(0.11, {{"A12", 0.1}, {"B12", 0.5}, {"C12", 0.9}}), 96);
    ASSERT_TRUE(MBYMod::Instance().CurveFlag);
    EXPECT_EQ(w.OrigenSeries->count(), 3);
    // The fitted line has CurveSteps + 1 points. Index 100 is its end at the 20 standard, where it
    // meets that point.
    EXPECT_EQ(w.FittingSeries->count(), MBYCheckSession::CurveSteps + 1);
    EXPECT_EQ(w.FittingPoints->count(), 3);
    EXPECT_NEAR(w.FittingSeries->at(100).y(), w.OrigenSeries->at(2).y(), 1e-9);  // the points lie on the line
    // The chart page is accepted only while a curve exists.
    w.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);

    // The print goes to the preview, which prints through the print dialog and saves a PDF.
    w.ToolButton5Click();
    ASSERT_EQ(previews.reports.size(), 1);
    const PreparedReport &report = previews.reports[0];
    EXPECT_EQ(report.caption, QStringLiteral("line"));
    ASSERT_EQ(report.pageCount(), 1);
    const QStringList texts = report.pageTexts(0);
    EXPECT_EQ(texts.value(0), QStringLiteral("line"));
    // A sample's cell prints as its label, OD and result, one per line.
    EXPECT_TRUE(texts.contains(QStringLiteral("1\n0.110\n0.250 阴性"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(report.allText().contains(QStringLiteral("标准曲线：Y=0.04000X+0.10000")));
    EXPECT_TRUE(presenter.texts().isEmpty());

    const auto axes = [](QChartView *chart) {
        QStringList texts;
        for (QAbstractAxis *axis : chart->chart()->axes()) {
            const auto *values = qobject_cast<QValueAxis *>(axis);
            texts << QStringLiteral("%1 %2-%3").arg(axis->titleText()).arg(values->min()).arg(values->max());
        }
        return texts;
    };
    // 0.06 and 0.94 lie 0.04 (a twentieth of the 0.8 span) outside the ODs 0.1 and 0.9. 21 is 20
    // plus a twentieth of 20, and the lower end stays at 0.
    EXPECT_EQ(axes(w.FittingChart), (QStringList{"X(浓度) 0-21", "Y(OD) 0.06-0.94"}));

    // Another scheme takes the test's memo, charts (their axes too) and print along.
    saveScheme(QStringLiteral("other"), windowRowMode);
    presenter.answer(true);
    w.LoadSchemeClick(QStringLiteral("other"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案载入成功"));
    EXPECT_TRUE(w.memoCalInfo->toPlainText().isEmpty());
    EXPECT_EQ(w.FittingSeries->count(), 0);
    for (QChartView *chart : {w.OrigenChart, w.FittingChart})
        EXPECT_EQ(axes(chart), (QStringList{" 0-1", " 0-1"}));
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);  // no curve of the new scheme yet
    w.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(w.PlateReport().allText().contains(QStringLiteral("标准曲线")));

    // Without a curve a chart page turns back to the data.
    loadScheme(QStringLiteral("line"), windowRowMode);
    w.ToolButton1Click();
    w.ReceivePlateData(windowPlate(0.1), 96);
    EXPECT_FALSE(MBYMod::Instance().CurveFlag);
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
}

TEST_F(MBYCheckWindowTest, EveryFittedModelDrawsItsCurveOverTheStandards)
{
    // Standards on a falling curve in A12 to F12, each on its model's curve: a logit-log line (a four-parameter
    // curve falling to 0) for model 4, the four-parameter curves for models 5 and 6.
    const auto logitLog = [](double c) { return 1.85 / (1 + std::pow(c / 0.6, 1.1)); };
    const auto fourPL = [](double c) { return (1.85 - 0.12) / (1 + std::pow(c / 0.6, 1.1)) + 0.12; };
    const auto logistic = [](double c) { return 1.85 - 1.7 / (1 + std::exp(-2 * (c - 1))); };
    const struct {
        int model;
        QVector<double> concentrations;
        std::function<double(double)> od;
        // Model 4 charts five of its six standards, leaving out the 0 one. Every model draws 101
        // fitted points.
        int points, fitted;
    } cases[] = {
        {4, {0, 0.05, 0.15, 0.45, 1.35, 4.05}, logitLog, 5, 101},
        {5, {0, 0.25, 0.5, 1, 2, 4}, logistic, 6, 101},
        {6, {0, 0.05, 0.15, 0.45, 1.35, 4.05}, fourPL, 6, 101},
    };
    for (const auto &c : cases) {
        QVector<double> plate = windowPlate(0.5);
        QStringList standards;
        for (int i = 0; i < c.concentrations.size(); ++i) {
            plate[Plate::IndexOf(i, 11)] = c.od(c.concentrations[i]);
            standards << NumberText::general(c.concentrations[i]) + QStringLiteral(":") + Plate::WellName(i, 11);
        }
        loadScheme(QStringLiteral("curve"), [&](stSysSolution &s) {
            windowRowMode(s);
            s.DataFitting = c.model;
            s.StdList = standards.join(QLatin1Char('|'));
            s.ABSList.clear();
            s.NCList.clear();
        });
        TfrmMBYCheck &w = openWindow();
        // Resets the layout of the window reopened for each model, so that the read needs no
        // sample.
        w.ToolButton1Click();
        presenter.clear();
        w.ReceivePlateData(plate, 96);
        ASSERT_TRUE(MBYMod::Instance().CurveFlag) << c.model << presenter.texts().join(',').toStdString();
        EXPECT_EQ(w.OrigenSeries->count(), c.points) << c.model;
        EXPECT_EQ(w.FittingPoints->count(), c.points) << c.model;
        ASSERT_EQ(w.FittingSeries->count(), c.fitted) << c.model;
        // The curve runs over the standards from the first to the last, and through them.
        for (const int i : {0, c.points - 1}) {
            const QPointF on = w.FittingSeries->at(i == 0 ? 0 : c.fitted - 1);
            EXPECT_NEAR(on.x(), w.FittingPoints->at(i).x(), 1e-12) << c.model;
            EXPECT_NEAR(on.y(), w.FittingPoints->at(i).y(), 1e-6) << c.model;
        }
        // No concentration is negative: the axis over them starts at 0 (the logit-log's is lg c).
        if (c.model != 4)
            for (QChartView *chart : {w.OrigenChart, w.FittingChart})
                EXPECT_EQ(qobject_cast<QValueAxis *>(chart->chart()->axes(Qt::Horizontal).value(0))->min(), 0)
                    << c.model;
        // A fitted curve lets the chart page stay open.
        w.PageControl1->setCurrentIndex(2);
        EXPECT_EQ(w.PageControl1->currentIndex(), 2) << c.model;
        w.PageControl1->setCurrentIndex(0);
    }
}

TEST_F(MBYCheckWindowTest, ACubicThatTurnsBackBetweenStandardsIsDrawnAndItsSampleToldUndecided)
{
    // c = −29.3210 OD³ + 109.7222 OD² − 130.2778 OD + 50 through 0, 1, 5 and 20 at 1.80, 1.20, 0.60 and 0.30:
    // 2.500 at OD 1.50, between the standards 0 and 1.
    loadScheme(QStringLiteral("cubic"), [](stSysSolution &s) {
        windowRowMode(s);
        s.DataFitting = 3;
        s.StdList = QStringLiteral("0:A12|1:B12|5:C12|20:D12");
        s.NCExpression = QStringLiteral(" S < 2");
        s.PCExpression = QStringLiteral(" S >= 2");
        s.ABSList.clear();
        s.NCList.clear();
    });
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("1"));
    assign(w, 3, 0, QStringLiteral("2"));
    // C1 at 1.5 maps to 2.5, between the standards 0 and 1, where the cubic is not monotonic. D1
    // at 0.45 maps to 10.922, at least 2, so positive.
    w.ReceivePlateData(windowPlate(0.45, {{"A12", 1.8}, {"B12", 1.2}, {"C12", 0.6}, {"D12", 0.3}, {"C1", 1.5}}), 96);
    const QString reason = QStringLiteral("标准曲线在标准品之间不单调");
    EXPECT_EQ(presenter.texts(), QStringList{"以下样品没有浓度值，不作判定：\n样品1（C1）：" + reason});
    EXPECT_EQ(cell(w, "C1").Type, TGridCell::NoVerdict);
    EXPECT_EQ(cell(w, "C1").Lines.value(1), reason);
    EXPECT_EQ(cell(w, "D1").Lines.value(1), QStringLiteral("10.922 阳性"));
    EXPECT_TRUE(w.memoCalInfo->toPlainText().contains(QStringLiteral("样品1（C1）：") + reason));
    // The chart draws the curve itself: between the ODs 1.20 and 1.80 it rises above both standards' 0 and 1.
    double highest = 0;
    for (int i = 0; i < w.FittingSeries->count(); ++i) {
        const QPointF p = w.FittingSeries->at(i);
        if (p.x() > 1.2 && p.x() < 1.8)
            highest = std::max(highest, p.y());
    }
    EXPECT_GT(highest, 2.5);

    // The sample is stored without a result or a verdict, and shown again with its reason.
    w.ToolButton3Click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select coalesce(fc.VerdictID, 'none') || ':' || coalesce(fci.ResultValue, "
                                         "'') || ':' || s.NoValue from T_FoodCheck fc join T_FoodCheckItem fci on "
                                         "fci.FoodCheckID = fc.FoodCheckID join T_CheckRecordSample s on "
                                         "s.FoodCheckID = fc.FoodCheckID where fc.BillNo = '1'")),
              QStringLiteral("none::6"));
    const auto stored = MBYRecordQuery::LoadStoredTest(
        db().Scalar(QStringLiteral("select CheckRecordID from T_CheckRecord")));
    ASSERT_TRUE(stored);
    w.ShowStoredTest(*stored);
    EXPECT_EQ(cell(w, "C1").Lines.value(1), reason);
}

TEST_F(MBYCheckWindowTest, TheWindowIsOneInstanceAndShowsTheModelsScheme)
{
    loadScheme(QStringLiteral("r"), windowRowMode);
    TfrmMBYCheck &w = openWindow();
    // Asking to show the window again returns the open one, which is also the registry's window of
    // its kind.
    EXPECT_EQ(TfrmMBYCheck::ShowMBYCheckForm(nullptr), &w);
    EXPECT_EQ(WindowRegistry::instance().window(WindowKind::MBYCheck), &w);
    EXPECT_EQ(cell(w, "A1").Type, TGridCell::Blank);
    // The legend entry at 0 is white, the colour expected at that position.
    EXPECT_EQ(w.LegendColor(0), QColor(255, 255, 255));
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_FALSE(w.ToolButton7->isEnabled());
    // A reload by the scheme editor resets the grid.
    assign(w, 2, 0, QStringLiteral("1"));
    // The scheme editor's reload signal rebuilds the grid, freeing C1.
    emit MBYSchemeNotifier::instance().solutionReloaded();
    EXPECT_EQ(cell(w, "C1").Type, TGridCell::Free);
    // Deleting the window clears the single instance.
    delete &w;
    EXPECT_EQ(TfrmMBYCheck::Instance(), nullptr);
}

TEST_F(MBYCheckWindowTest, ItsMenusAnswerTheirKeys)
{
    TfrmMBYCheck &w = openWindow();
    // The window must be active and hold focus for Alt keys to reach its menus.
    QApplication::setActiveWindow(&w);
    w.ToolButton8->setFocus();
    ASSERT_TRUE(w.isAncestorOf(QApplication::focusWidget()));
    // Alt+F drops 检测方案 down; its entries are walked with the arrow keys.
    Keyboard::press(Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), w.mnuSolutions);
    Keyboard::press(Qt::Key_Down);
    EXPECT_EQ(w.mnuSolutions->activeAction(), w.mnuLoadSolution->menuAction());
    // Two Escapes leave no popup open.
    Keyboard::press(Qt::Key_Escape);
    Keyboard::press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Alt+J asks for the record query.
    int asked = 0;
    // Alt+J triggers the record query through the registry exactly once.
    WindowRegistry::instance().registerShow(WindowKind::MBYCheckQuery, [&asked](QObject *, const QVariantList &) {
        ++asked;
        return QVariant();
    });
    Keyboard::press(Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(asked, 1);
}
