// The enzyme-immunoassay test from the main window with a fake instrument component: opened by its action, a
// scheme made in the editor, samples assigned, a plate read and saved; and the plates of every reader that the main
// window routes to it.
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "microplate/MBYModel.h"
#include "microplate/forms/InputSample.h"
#include "microplate/forms/MBYCheck.h"
#include "microplate/forms/RegisterMicroplateWindows.h"
#include "microplate/forms/Solutions.h"
#include "tests/app/FakeComponent.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

QVector<double> mbyAppSequence()
{
    QVector<double> values(96);
    for (int i = 0; i < 96; ++i)
        values[i] = 0.001 * i;
    return values;
}

}  // namespace

// Each test starts with an empty window registry and a fresh microplate model, and TearDown puts
// both back. The main window is destroyed first, so its windows and component go before the static
// hooks, the model and the folder are reset.
class MBYCheckAppTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        db();
        // The model is a shared instance; resetting it keeps a scheme loaded by one test out of
        // the next.
        MBYMod::Instance() = MBYMod();
        RegisterMicroplateWindows();
    }
    void TearDown() override
    {
        window.reset();
        // The beforeExec hooks are static. Left set, they would drive the dialogs of a later test
        // with a lambda whose captures are gone.
        TfrmInputSample::beforeExec = {};
        TfrmSolutions::beforeExec = {};
        MBYMod::Instance() = MBYMod();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    // DeviceIndicator is written before the main window is built, so the window is made for that
    // reader. `fake` points into the component the window owns and is valid only until `window` is
    // reset.
    TfrmMBYCheck &open(int driver)
    {
        MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), driver);
        auto c = std::make_unique<FakeComponent>();
        fake = c.get();
        window = std::make_unique<TfrmMain>(std::move(c));
        window->resize(1000, 700);
        window->show();
        window->action(QStringLiteral("actMBYCheck"))->trigger();
        TfrmMBYCheck *w = TfrmMBYCheck::Instance();
        EXPECT_TRUE(w);
        return *w;
    }
    // Parses a well name such as "A2" into a coordinate. A well without a cell yields the list "no
    // cell", so the comparison fails with a readable value.
    static QStringList lines(TfrmMBYCheck &w, const QString &well)
    {
        const auto at = Plate::ParseWell(well);
        const TGridCell *c = w.session().Cells().well(*at);
        return c ? c->Lines : QStringList{QStringLiteral("no cell")};
    }

    std::unique_ptr<TfrmMain> window;
    FakeComponent *fake = nullptr;
};

TEST_F(MBYCheckAppTest, FromTheActionToTheSavedTest)
{
    // The scheme below names project P01. This row is where T_FoodCheckItem later gets its
    // CheckProject text "克伦特罗".
    db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject) values ('P01', '克伦特罗')"),
                 false);
    TfrmMBYCheck &w = open(21);
    // The form is hosted in an MDI sub-window, so its parent widget is that QMdiSubWindow.
    auto *sub = qobject_cast<QMdiSubWindow *>(w.parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());

    // The scheme is made in the editor and appears in the window's menu.
    TfrmSolutions::beforeExec = [this](TfrmSolutions &d) {
        // beforeExec runs before the dialog's exec. The zero-delay timer therefore fires inside
        // the dialog's own event loop, and with `d` as its context it is dropped if the dialog is
        // already gone.
        QTimer::singleShot(0, &d, [this, &d] {
            // The answer is queued before the click, because making a new scheme asks for its
            // name, here "瘦肉精".
            presenter.answerInput(QStringLiteral("瘦肉精"));
            d.btnNewSolutionClick();
            d.edtNull->setText(QStringLiteral("A1"));
            d.edtNCCell->setText(QStringLiteral("B1"));
            d.edtNCP->setText(QStringLiteral(" S < 0.5"));
            d.edtPCP->setText(QStringLiteral(" S >= 0.5"));
            d.edtGood->setText(QStringLiteral(" N < 0.5"));
            d.lblCheckProjectID->setText(QStringLiteral("P01"));
            d.btnSaveClick();
            // Cancel closes the dialog so exec returns; the saved scheme stays.
            d.btnCancel->click();
        });
    };
    w.actEditSolution->trigger();
    // After the editor returns, the load menu lists exactly the one scheme just saved.
    ASSERT_EQ(w.mnuLoadSolution->actions().size(), 1);
    // Queued before loading, for the yes/no question loading asks.
    presenter.answer(true);
    w.mnuLoadSolution->actions().first()->trigger();
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("瘦肉精"));

    // Two samples at C1 and D1.
    int number = 0;
    // `number` is shared by reference across dialogs, so the first sample is S1 and the second S2.
    TfrmInputSample::beforeExec = [&number](TfrmInputSample &d) {
        QTimer::singleShot(0, &d, [&d, &number] {
            d.edtSampleNo->setText(QStringLiteral("S%1").arg(++number));
            d.edtReagent->setText(QStringLiteral("试剂盒"));
            d.edtRgtPoduce->setText(QStringLiteral("厂家"));
            d.edtRgtBatch->setText(QStringLiteral("B1"));
            d.btnOK->click();
        });
    };
    // The count asked for by the sample button: two dialogs follow, one per sample.
    presenter.answerInput(QStringLiteral("2"));
    w.ToolButton6->click();

    // The read goes to the reader through the main window; the plate comes back by its route.
    w.ToolButton2->click();
    EXPECT_EQ(fake->calls.last(), QStringLiteral("SendKHBST360Measure"));
    // Every well reads 0.1 except D1 at 0.8. With " S < 0.5" negative and " S >= 0.5" positive, C1
    // (0.1) is judged negative and D1 (0.8) positive.
    QVector<double> plate(96, 0.1);
    plate[Plate::IndexOf(3, 0)] = 0.8;  // D1
    fake->events().OnReceiveKHBST360Data(plate, 96);
    // Coordinates are zero-based {row, column}: {2, 0} is C1 and {3, 0} is D1.
    const TGridCell *c1 = w.session().Cells().well({2, 0});
    const TGridCell *d1 = w.session().Cells().well({3, 0});
    EXPECT_EQ(c1->Type, TGridCell::JudgedNegative);
    EXPECT_EQ(d1->Type, TGridCell::JudgedPositive);
    EXPECT_EQ(d1->Text(), QStringLiteral("S2\r0.800\r0.800 阳性"));  // the reading, then the result in words

    w.ToolButton3->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_CheckRecord where Solutions = '瘦肉精'")),
              QStringLiteral("1"));
    // The saved verdicts follow the judgement: S1 (negative) is stored as 1 and S2 (positive) as
    // 2.
    EXPECT_EQ(db().Scalar(QStringLiteral("select group_concat(BillNo || ':' || VerdictID, ' ') from (select * from "
                                         "T_FoodCheck where CheckRecordID = (select CheckRecordID from T_CheckRecord) "
                                         "order by BillNo)")),
              QStringLiteral("S1:1 S2:2"));
    // Ordered by ResultValue, so 0.100 (C1) comes before 0.800 (D1). Both carry P01's name and the
    // batch typed in the sample dialog.
    EXPECT_EQ(db().Scalar(QStringLiteral("select group_concat(CheckProject || ':' || ResultValue || ':' || RgtBatch, "
                                         "' ') from (select * from T_FoodCheckItem order by ResultValue)")),
              QStringLiteral("克伦特罗:0.100:B1 克伦特罗:0.800:B1"));
}

TEST_F(MBYCheckAppTest, ClosingTheProgramAsksAboutAPlateNotSaved)
{
    // The scheme is saved and loaded through the model directly rather than the editor.
    stSysSolution scheme;
    scheme.ABSList = QStringLiteral("A1");
    scheme.NCExpression = QStringLiteral(" S < 0.5");
    scheme.PCExpression = QStringLiteral(" S >= 0.5");
    ASSERT_TRUE(MBYMod::SaveMBYSolution(scheme, QStringLiteral("r")));
    ASSERT_TRUE(MBYMod::Instance().LoadSolution(QStringLiteral("r")));
    TfrmMBYCheck &w = open(21);
    sample entry;
    entry.SampleNo = QStringLiteral("S1");
    w.session().AssignSample({2, 0}, entry);
    // A plate arriving with an assigned sample makes an unsaved test, which enables the save
    // button.
    fake->events().OnReceiveKHBST360Data(QVector<double>(96, 0.1), 96);
    ASSERT_TRUE(w.ToolButton3->isEnabled());
    // Another window in front: the plate's comes before its question.
    w.RecordsClick();
    auto *area = qobject_cast<QMdiSubWindow *>(w.parentWidget())->mdiArea();
    ASSERT_NE(area->activeSubWindow()->widget(), &w);
    QWidget *inFront = nullptr;
    // Records which sub-window is active at the moment the question shows. The test expects the
    // form with the unsaved plate to have been brought forward first.
    presenter.whileShown = [&](const ScriptedPresenter::Shown &) { inFront = area->activeSubWindow()->widget(); };

    // "取消": the program and the plate stay.
    presenter.answerSave(SaveAnswer::Cancel);
    // Cancel refuses the close: the program, the form and its unsaved plate all remain.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(presenter.texts(), QStringList{"检测数据还没有保存，要保存吗"});
    EXPECT_EQ(inFront, &w);
    EXPECT_EQ(presenter.shown().value(0).owner, &w);
    EXPECT_EQ(TfrmMBYCheck::Instance(), &w);
    EXPECT_TRUE(w.ToolButton3->isEnabled());

    // "保存": the test is stored, then the program closes.
    presenter.answerSave(SaveAnswer::Save);
    // Save stores the test, and then the close goes ahead.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select group_concat(BillNo) from T_FoodCheck")), QStringLiteral("S1"));
    // The lambda captures locals by reference, so it is cleared before they go out of scope.
    presenter.whileShown = {};
}

TEST_F(MBYCheckAppTest, ThePlatesOfEveryReaderReachTheWindow)
{
    stSysSolution s;
    // The scheme lists A2 and B1; those two wells are checked below.
    s.ABSList = QStringLiteral("A2,B1");
    ASSERT_TRUE(MBYMod::SaveMBYSolution(s, QStringLiteral("order")));
    ASSERT_TRUE(MBYMod::Instance().LoadSolution(QStringLiteral("order")));

    // The MK-3 reader: linked when the window shows, acknowledged through the main window, plates row by row.
    TfrmMBYCheck &w = open(13);
    // Opening the form with this reader sends the link command at once.
    EXPECT_EQ(fake->calls.last(), QStringLiteral("SendMK3Link"));
    fake->events().OnMK3CommandSuccess();
    EXPECT_EQ(w.PanelText(0), QStringLiteral("仪器正常联机"));
    // Row by row: A2 is index 1 (0.001) and B1 is index 12 (0.012).
    fake->events().OnReceiveMK3Data(mbyAppSequence(), 96);
    EXPECT_EQ(lines(w, "A2"), QStringList{"0.001"});
    EXPECT_EQ(lines(w, "B1"), QStringList{"0.012"});

    // The others column by column.
    const struct {
        int driver;
        std::function<void(TDATACheckerEvents &, const QVector<double> &)> send;
    } readers[] = {
        {17, [](TDATACheckerEvents &e, const QVector<double> &v) { e.OnReceiveDNM9602Data(v, 96); }},
        {20, [](TDATACheckerEvents &e, const QVector<double> &v) { e.OnReceiveDG5033AData(v, 96); }},
        {21, [](TDATACheckerEvents &e, const QVector<double> &v) { e.OnReceiveKHBST360Data(v, 96); }},
    };
    for (const auto &reader : readers) {
        // Only the fake's driver is changed; the same form stays open and receives each plate.
        fake->driver = reader.driver;
        w.ToolButton1Click();  // a new test: the grid of the scheme again
        reader.send(fake->events(), mbyAppSequence());
        // Column by column: A2 is index 8 (0.008) and B1 is index 1 (0.001). The driver number
        // names the reader in a failure.
        EXPECT_EQ(lines(w, "A2"), QStringList{"0.008"}) << reader.driver;
        EXPECT_EQ(lines(w, "B1"), QStringList{"0.001"}) << reader.driver;
    }

    // A KHB ST-360 plate the reader refuses is told in the window.
    fake->events().OnInstrumentError(QStringLiteral("KHB ST-360 plate: 'x' in row 1, column 1 is not a number"));
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("读取检测数据出错")));
}
