// The enzyme-immunoassay window offscreen with a recording reader: reading orders, the two readings and their
// counter, the MK-3 link, refusals, sample assignment, saving, a stored test, menus, charts and the print.
#include "tests/microplate/MicroplateWindowFixture.h"

#include "foundation/settings/Mylog.h"
#include "foundation/settings/MyReg.h"
#include "microplate/MBYSchemeNotifier.h"
#include "microplate/forms/PlateGridView.h"
#include "pesticide/PesticideSettings.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPageSize>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

QVector<double> windowSequence(double step)
{
    QVector<double> values(96);
    for (int i = 0; i < 96; ++i)
        values[i] = step * i;
    return values;
}

QVector<double> windowPlate(double value, std::initializer_list<std::pair<const char *, double>> wells = {})
{
    QVector<double> values(96, value);
    for (const auto &[name, v] : wells) {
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
    void assign(TfrmMBYCheck &w, int row, int column, const QString &number)
    {
        sample entry;
        entry.SampleNo = number;
        w.session().AssignSample({row, column}, entry);
    }
};

TEST_F(MBYCheckWindowTest, MK3PlatesComeRowByRowOthersColumnByColumn)
{
    loadScheme(QStringLiteral("order"), [](stSysSolution &s) { s.ABSList = QStringLiteral("A2,B1"); });
    reader.driver = 13;
    TfrmMBYCheck &w = openWindow();
    w.ReceivePlateData(windowSequence(0.001), 96);
    EXPECT_EQ(cell(w, "A2").Lines, QStringList{"0.001"});  // value 1: row A, column 2
    EXPECT_EQ(cell(w, "B1").Lines, QStringList{"0.012"});
    reader.driver = 21;
    w.ReceivePlateData(windowSequence(0.001), 96);
    EXPECT_EQ(cell(w, "A2").Lines, QStringList({"0.001", "0.008"}));  // value 8: row A, column 2
    EXPECT_EQ(cell(w, "B1").Lines, QStringList({"0.012", "0.001"}));
    // A stored test is always column by column.
    reader.driver = 13;
    w.ShowStoredTest(windowSequence(0.001));
    EXPECT_EQ(cell(w, "A2").Lines, QStringList{"0.008"});
}

TEST_F(MBYCheckWindowTest, TheSecondReadingIsAskedForAtTheCheckTime)
{
    PesticideSettings::WriteAnalysisMinutes(QStringLiteral("3"));
    loadScheme(QStringLiteral("twice"), [](stSysSolution &s) {
        windowRowMode(s);
        s.IsTwiceOD = 1;
        s.ODExpression = QStringLiteral("OD2-OD1");
    });
    reader.driver = 20;
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("1"));
    w.ReceivePlateData(windowPlate(0.1), 96);
    EXPECT_TRUE(w.CounterShown());
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.lblTimer->text(), QStringLiteral("0"));
    EXPECT_EQ(cell(w, "C1").Lines, QStringList());  // nothing calculated yet
    for (int tick = 0; tick < 180; ++tick)
        w.Timer1Timer();
    EXPECT_EQ(w.lblTimer->text(), QStringLiteral("180"));
    EXPECT_TRUE(reader.calls.isEmpty());
    w.Timer1Timer();  // the count before this tick is 180
    EXPECT_EQ(reader.calls, QStringList{"StartInstrumentRead"});
    w.Timer1Timer();
    EXPECT_EQ(reader.calls.size(), 1);
    EXPECT_TRUE(w.Timer1->isActive());

    w.ReceivePlateData(windowPlate(0.4, {{"C1", 0.9}}), 96);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.CounterShown());
    EXPECT_EQ(cell(w, "C1").Lines, QStringList{"0.900"});
    EXPECT_EQ(cell(w, "C1").Type, TGridCell::JudgedPositive);  // S is the reading, not the combined 0.8
    EXPECT_DOUBLE_EQ(MBYMod::Instance().ODMatrix[2][0], 0.8);
    EXPECT_TRUE(w.ToolButton3->isEnabled());

    // Clicking the counter gives up the wait: the next plate is a first reading again.
    w.ReceivePlateData(windowPlate(0.1), 96);
    w.Timer1Timer();
    ASSERT_TRUE(w.CounterShown());
    w.lblTimerClick();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.CounterShown());
    EXPECT_EQ(w.lblTimer->text(), QStringLiteral("0"));
    w.ReceivePlateData(windowPlate(0.1), 96);
    EXPECT_TRUE(w.CounterShown());
}

TEST_F(MBYCheckWindowTest, TheMK3LinkIsAcknowledgedWithinASecond)
{
    MyReg::WriteSystemString(QStringLiteral("MK3Parameter"), QStringLiteral("2,15"));
    reader.driver = 13;
    TfrmMBYCheck &w = openWindow();
    EXPECT_EQ(reader.calls, QStringList{"SendMK3Link"});
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.PanelText(1), QStringLiteral("检测时间：3分钟"));
    w.HandleCommandSuccess();
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器正常联机"));
    EXPECT_EQ(w.PanelText(2), QStringLiteral("请载入方案选择通道开始检测"));
    EXPECT_TRUE(w.ToolButton2->isEnabled());
    EXPECT_TRUE(w.ToolButton7->isEnabled());
    w.ToolButton7Click();
    EXPECT_EQ(reader.calls.last(), QStringLiteral("SendMK3Shake 15"));

    w.ToolButton4Click();
    EXPECT_EQ(reader.calls.last(), QStringLiteral("DisconnectInstrument"));
    EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器连接已断开"));
    EXPECT_EQ(w.PanelText(2), QStringLiteral("请先连接仪器再开始检测"));
    EXPECT_FALSE(w.ToolButton2->isEnabled());
    w.HandleCommandSuccess();  // not waiting for one: nothing changes
    EXPECT_FALSE(w.ToolButton7->isEnabled());

    w.ToolButton8Click();
    EXPECT_EQ(reader.calls.last(), QStringLiteral("SendMK3Link"));
    ASSERT_TRUE(w.Timer2->isActive());
    w.Timer2Timer();
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("设置仪器计算机控制失败！请确认仪器连接是否正确"));
    EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器不能正常联机"));

    // Another reader: the shake does nothing, HZTM96H links and enables the read at once.
    reader.driver = 22;
    w.ToolButton2->setEnabled(false);
    w.ToolButton7Click();
    w.ToolButton8Click();
    EXPECT_EQ(reader.calls.last(), QStringLiteral("SendHZTM96HLink"));
    EXPECT_TRUE(w.ToolButton2->isEnabled());
    EXPECT_FALSE(w.Timer2->isActive());
}

TEST_F(MBYCheckWindowTest, Refusals)
{
    TfrmMBYCheck &w = openWindow();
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
    w.ToolButton1Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请选择样品布局后，开始检测"));
    w.ToolButton2Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("未指定样品孔位"));
    assign(w, 2, 0, QStringLiteral("1"));
    reader.refuse = true;
    w.ToolButton2Click();
    EXPECT_EQ(reader.calls, QStringList{"StartInstrumentRead"});
    EXPECT_EQ(presenter.lastText(), QStringLiteral("仪器连接失败，请确定仪器连接是否正常"));
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("StartInstrumentRead"));

    const auto before = w.session().Cells().snapshot();
    w.ReceivePlateData(windowPlate(0.1).mid(0, 95), 95);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("读取检测数据出错"));
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("ReceivePlateData"));
    w.ReceivePlateData(windowPlate(0.1), 95);
    EXPECT_EQ(w.session().Cells().snapshot(), before);

    w.HandleReadError(QStringLiteral("KHB ST-360 plate: 'x' in row 1, column 2 is not a number"));
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("读取检测数据出错")));

    // A formula that cannot be evaluated: its text shown as an error, the grid kept, nothing to save.
    loadScheme(QStringLiteral("r"), [](stSysSolution &s) {
        windowRowMode(s);
        s.NCExpression = QStringLiteral(" S < X");
    });
    w.ToolButton3->setEnabled(true);
    w.ReceivePlateData(windowPlate(0.1), 96);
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
    w.session().CurrentEntry.SampleNo = QStringLiteral("100");
    w.session().CurrentEntry.Reagent = QStringLiteral("试剂");
    w.session().CurrentEntry.KitMaker = QStringLiteral("厂家");
    w.session().CurrentEntry.KitBatch = QStringLiteral("B1");
    int dialogs = 0;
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
    presenter.answerInput(QStringLiteral("2"));
    w.ToolButton6Click();
    EXPECT_EQ(dialogs, 2);
    const MBYMod &model = MBYMod::Instance();
    EXPECT_EQ(model.Samples[2][0].SampleNo, QStringLiteral("101"));  // C1: A1 and B1 are controls
    EXPECT_EQ(model.Samples[2][0].KitBatch, QStringLiteral("B2"));
    EXPECT_EQ(cell(w, "C1").Label, QStringLiteral("101"));
    EXPECT_EQ(model.Samples[3][0].SampleNo, QString());  // cancelled: a sample well without number
    EXPECT_EQ(cell(w, "D1").Type, TGridCell::Sample);
    EXPECT_EQ(cell(w, "D1").Label, QString());
    EXPECT_EQ(w.session().CurrentEntry.SampleNo, QString());
    EXPECT_EQ(w.session().CurrentEntry.KitBatch, QStringLiteral("B2"));

    // A count that is no positive whole number, and one the plate cannot take: a message, nothing assigned.
    TfrmInputSample::beforeExec = [](TfrmInputSample &) { ADD_FAILURE() << "no dialog expected"; };
    presenter.answerInput(QStringLiteral("0"));
    w.ToolButton6Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("样品数必须是正整数"));
    presenter.answerInput(QStringLiteral("95"));
    w.ToolButton6Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("载入方案有误，请检查方案中各参数设置"));
    presenter.answerInput(std::nullopt);
    w.ToolButton6Click();
    EXPECT_EQ(model.Samples[4][0].SampleNo, QString());

    // The mouse: a free well asks, an assigned one takes the current entry, the right button frees.
    whenShown<TfrmInputSample>([](TfrmInputSample &d) {
        d.edtSampleNo->setText(QStringLiteral("200"));
        d.btnOK->click();
    });
    w.GridMouseUp(5, 2, Qt::LeftButton);  // E1
    EXPECT_EQ(cell(w, "E1").Label, QStringLiteral("200"));
    TfrmInputSample::beforeExec = [](TfrmInputSample &) { ADD_FAILURE() << "no dialog expected"; };
    w.GridMouseUp(3, 2, Qt::LeftButton);  // C1
    EXPECT_EQ(model.Samples[2][0].SampleNo, QStringLiteral("200"));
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
    TfrmInputSample d(prefill);
    d.show();
    const struct {
        QLineEdit *edit;
        const char *message;
    } steps[] = {{d.edtSampleNo, "请输入样品编号"},
                 {d.edtReagent, "请输入试剂盒名称"},
                 {d.edtRgtPoduce, "请输入试剂盒生产厂家"},
                 {d.edtRgtBatch, "请输入试剂盒生产批号"}};
    d.edtReagent->clear();
    for (const auto &step : steps) {
        d.btnOKClick();
        EXPECT_EQ(presenter.lastText(), QString::fromUtf8(step.message));
        EXPECT_EQ(d.focusWidget(), step.edit);
        step.edit->setText(QStringLiteral("v"));
    }
    d.btnOKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.record().KitMaker, QStringLiteral("v"));
    EXPECT_EQ(d.edtSampleNo->maxLength(), 25);  // as the record stores it

    TfrmInputSample cancelled(prefill);
    cancelled.edtSampleNo->setText(QStringLiteral("9"));
    cancelled.btnCancel->click();
    EXPECT_EQ(cancelled.record().SampleNo, QString());
    EXPECT_EQ(cancelled.record().Reagent, QStringLiteral("试剂"));
}

TEST_F(MBYCheckWindowTest, ATestIsSavedAndAStoredTestShownAgain)
{
    db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject) values ('P01', '克伦特罗')"),
                 false);
    loadScheme(QStringLiteral("save"), [](stSysSolution &s) {
        windowRowMode(s);
        s.CheckProjectID = QStringLiteral("P01");
        s.GoodExpression = QStringLiteral(" N < 0.5");
    });
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("S1"));
    w.ReceivePlateData(windowPlate(0.1, {{"C1", 0.3}}), 96);
    EXPECT_FALSE(w.memoCalInfo->toPlainText().isEmpty());
    ASSERT_TRUE(w.ToolButton3->isEnabled());
    w.ToolButton3Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_CheckRecord")), QStringLiteral("1"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select VerdictID from T_FoodCheck where BillNo = 'S1'")), QStringLiteral("1"));

    // An invalid test is saved only when the user wants it.
    w.ReceivePlateData(windowPlate(0.1, {{"B1", 0.9}}), 96);
    presenter.answer(false);
    w.ToolButton3Click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("不是有效的试验，是否要保存"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_CheckRecord")), QStringLiteral("1"));

    // A stored test: every well a sample well, judged on its reading, and nothing to save.
    w.ShowStoredTest(windowPlate(0.1, {{"D5", 0.7}}));
    EXPECT_EQ(cell(w, "D5").Type, TGridCell::JudgedPositive);
    EXPECT_EQ(cell(w, "A1").Type, TGridCell::JudgedNegative);
    EXPECT_EQ(cell(w, "A1").Label, QString());
    EXPECT_EQ(cell(w, "D5").Lines, QStringList{"0.700"});
    EXPECT_FALSE(w.ToolButton3->isEnabled());

    // Its ODs were combined when it was read: a two-reading scheme shows them at once, with no wait.
    loadScheme(QStringLiteral("save"), [](stSysSolution &s) {
        windowRowMode(s);
        s.IsTwiceOD = 1;
        s.ODExpression = QStringLiteral("OD2-OD1");
    });
    w.ShowStoredTest(windowPlate(0.1, {{"D5", 0.7}}));
    EXPECT_FALSE(w.CounterShown());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(cell(w, "D5").Type, TGridCell::JudgedPositive);
    EXPECT_DOUBLE_EQ(MBYMod::Instance().ODMatrix[3][4], 0.7);
    EXPECT_TRUE(reader.calls.isEmpty());
}

TEST_F(MBYCheckWindowTest, TheSchemeMenuLoadsAndImports)
{
    saveScheme(QStringLiteral("a&b"), windowRowMode);
    saveScheme(QStringLiteral("bad"), [](stSysSolution &) {});
    MyReg::WriteIniString(QStringLiteral("Calculate"), QStringLiteral("DataFitting"), QStringLiteral("Solutions/bad.ini"),
                          QStringLiteral("x"));
    TfrmMBYCheck &w = openWindow();
    QStringList captions, names;
    for (QAction *a : w.mnuLoadSolution->actions()) {
        captions << a->text();
        names << a->data().toString();
    }
    captions.sort();
    names.sort();
    EXPECT_EQ(captions, QStringList({"a&&b", "bad"}));
    EXPECT_EQ(names, QStringList({"a&b", "bad"}));

    presenter.answer(true);
    w.LoadSchemeClick(QStringLiteral("a&b"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案载入成功"));
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("a&b"));
    EXPECT_EQ(cell(w, "A1").Label, QStringLiteral("空白"));
    presenter.answer(true);
    w.LoadSchemeClick(QStringLiteral("bad"));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案载入失败"));
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("a&b"));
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
    EXPECT_EQ(w.mnuLoadSolution->actions().size(), 3);
    writeFile(QStringLiteral("new.ini"), "[Cell]\r\nRowSNum=4\r\n");
    presenter.answerFile(path(QStringLiteral("new.ini")));
    w.ImportSchemeClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("导入失败，此方案可能已存在"));
    EXPECT_EQ(readFile(QStringLiteral("Solutions/new.ini")), QByteArray("[Cell]\r\nRowSNum=6\r\n"));

    // The record query is the main window's; it is asked for by its kind.
    QObject *owner = nullptr;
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
        s.StdList = QStringLiteral("0:A12|10:B12|20:C12");
        s.ABSList.clear();
        s.NCList.clear();
    });
    TfrmMBYCheck &w = openWindow();
    assign(w, 2, 0, QStringLiteral("1"));
    w.ReceivePlateData(windowPlate(0.1, {{"A12", 0.1}, {"B12", 0.5}, {"C12", 0.9}}), 96);
    ASSERT_TRUE(MBYMod::Instance().CurveFlag);
    EXPECT_EQ(w.OrigenSeries->count(), 3);
    EXPECT_EQ(w.FittingSeries->count(), 3);
    EXPECT_NEAR(w.FittingSeries->at(2).y(), w.OrigenSeries->at(2).y(), 1e-9);  // the points lie on the line
    w.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);

    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("p.pdf")));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    EXPECT_TRUE(w.PrintTo(pdf));

    // Without a curve a chart page turns back to the data.
    loadScheme(QStringLiteral("line"), windowRowMode);
    w.ToolButton1Click();
    w.ReceivePlateData(windowPlate(0.1), 96);
    EXPECT_FALSE(MBYMod::Instance().CurveFlag);
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
}

TEST_F(MBYCheckWindowTest, TheWindowIsOneInstanceAndShowsTheModelsScheme)
{
    loadScheme(QStringLiteral("r"), windowRowMode);
    TfrmMBYCheck &w = openWindow();
    EXPECT_EQ(TfrmMBYCheck::ShowMBYCheckForm(nullptr), &w);
    EXPECT_EQ(WindowRegistry::instance().window(WindowKind::MBYCheck), &w);
    EXPECT_EQ(cell(w, "A1").Type, TGridCell::Blank);
    EXPECT_EQ(w.LegendColor(0), QColor(255, 255, 255));
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_FALSE(w.ToolButton7->isEnabled());
    // A reload by the scheme editor resets the grid.
    assign(w, 2, 0, QStringLiteral("1"));
    emit MBYSchemeNotifier::instance().solutionReloaded();
    EXPECT_EQ(cell(w, "C1").Type, TGridCell::Free);
    delete &w;
    EXPECT_EQ(TfrmMBYCheck::Instance(), nullptr);
}
