// The Optizen photometer panel end to end: the main window with the program's own instrument component on a
// pseudo-terminal, the other-methods query opened as the panel, a measurement started from its button against a
// simulated photometer of either model, and the readings shown in the open query. Also the text import from the
// main window, which opens the query on its records at its end.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "foodcheck/forms/OptizenPanelWidget.h"
#include "foodcheck/forms/QueryCheckOthers.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/query/QueryListModel.h"
#include "tests/app/MainWindowOnPty.h"
#include "tests/support/OptizenSim.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/Tasks.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

// Joins the program-folder fixture with a main window on a pseudo-terminal. SetUp fixes the clock
// and the signed-in user before the program's windows are registered, and TearDown destroys the
// main window before it clears the registry and the folder.
class OptizenPanelEndToEnd : public ProgramFolderTest, protected MainWindowOnPty
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // A fixed clock gives every record written during a test the same known time.
        Clock::setNow(QDateTime(QDate(2026, 6, 2), QTime(14, 0)));
        MyApp::SetUserID("u1");
        MyApp::SetUserName("赵六");
        // Clearing first keeps registrations left by an earlier test from standing beside the
        // program's own.
        WindowRegistry::instance().clear();
        RegisterProgramWindows();
    }
    void TearDown() override
    {
        // The window and its subwindows go first, while their registrations and the program folder
        // still exist.
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    void open(int deviceIndicator)
    {
        MainWindowOnPty::open(deviceIndicator);
        // The panel and the queries open as subwindows of a shown main window.
        window->show();
    }
    // The query's rows as "sample/project/value", sorted.
    static QStringList listed(TFrmQueryCheckOthers &query, const char *project = "CheckProject")
    {
        QStringList rows;
        const QueryListModel &list = *query.ADOQuery1;
        // Each row is read by column name from the query's list model; `project` picks the column
        // that holds the item.
        for (int r = 0; r < list.rowCount(); ++r)
            rows << QStringList{list.value(r, "SampleName").toString(), list.value(r, project).toString(),
                                list.value(r, "ResultValue").toString()}
                        .join('/');
        // Sorting makes the comparison independent of the order the list holds its rows in, so
        // channel 1's row comes before channel 3's.
        rows.sort();
        return rows;
    }

};

TEST_F(OptizenPanelEndToEnd, MeasurementFromThePanelShowsItsReadingsInTheOpenQuery)
{
    struct Case {
        int deviceIndicator;
        OptizenSim::Model model;
        const char *itemGroup;  // the radio group of the item chosen (index 1, "亚硝酸盐")
        QStringList commands;
        QString unit;           // the 2120's unit digit 2, the 2120A's unit reply
    };
    // Indicator 8 drives the 2120 with plain commands, and 24 drives the 2120A with bracketed
    // ones; each model reports its unit in its own form.
    const QList<Case> cases = {
        {8, OptizenSim::Model::Optizen2120, "rgCheckItem", {"SLX", "S21;3X"}, "mg/kg"},
        {24, OptizenSim::Model::Optizen2120A, "rgCheckItem2012A", {"<L>", "<U2003>", "<M2003;13>"}, "<mg/kg>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deviceIndicator);
        // The simulator sits on the peer before the window opens, so it is there to answer the
        // first command.
        OptizenSim sim(peer, c.model);
        open(c.deviceIndicator);
        window->action("actOptizen2120")->trigger();
        QPointer<TFrmQueryCheckOthers> query = TFrmQueryCheckOthers::Instance();
        ASSERT_TRUE(query);
        // A second trigger must reuse the open instance, not open a second panel.
        window->action("actOptizen2120")->trigger();  // the open panel is kept
        EXPECT_EQ(TFrmQueryCheckOthers::Instance(), query.data());
        EXPECT_TRUE(query->OptizenMode());
        EXPECT_EQ(query->windowTitle(), "美卡希斯Optizen2120检测");

        auto *group = query->findChild<QGroupBox *>(c.itemGroup);
        ASSERT_NE(group, nullptr);
        group->findChildren<QRadioButton *>().at(1)->click();
        // The channel selection is cleared before channels 1 and 3 are checked, so exactly two
        // readings are expected.
        query->findChild<QPushButton *>("btnNoChannel")->click();
        query->findChild<QCheckBox *>("chkChannel1")->setChecked(true);
        query->findChild<QCheckBox *>("chkChannel3")->setChecked(true);
        auto *start = query->findChild<QPushButton *>("btnBeginCheck");
        start->click();
        EXPECT_FALSE(window->action("actCheckOthersHistory")->isEnabled());  // measuring

        const QStringList expected = {"第1通道样品/亚硝酸盐/" + OptizenSim::valueOf(1),
                                      "第3通道样品/亚硝酸盐/" + OptizenSim::valueOf(3)};
        // If the rows never appear, the message shows the listed rows, the simulator's commands,
        // any shown texts and the stored sample names.
        ASSERT_TRUE(spinUntil([&] { return query && listed(*query) == expected; }, Patience))
            << (query ? listed(*query).join(", ").toStdString() : "the query was closed") << " | "
            << sim.commands().join(",").toStdString() << " | " << presenter.texts().join(",").toStdString() << " | "
            << db().Scalar("select group_concat(SampleName) from T_FoodCheck").toStdString();
        EXPECT_EQ(sim.commands(), c.commands);
        EXPECT_EQ(db().Scalar("select group_concat(distinct Unit) from T_FoodCheckItem"), c.unit);
        EXPECT_TRUE(window->action("actCheckOthersHistory")->isEnabled());
        EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join(", ").toStdString();
        // The start button comes back only after the measurement ends.
        ASSERT_TRUE(spinUntil([&] { return start->isEnabled(); }, Patience));  // idle once nothing is awaited

        // Each case starts from an empty database and a new main window; otherwise the first
        // case's rows would also be listed in the second.
        window.reset();
        db().ExecSQL("delete from T_FoodCheckItem", false);
        db().ExecSQL("delete from T_FoodCheck", false);
    }
}

TEST_F(OptizenPanelEndToEnd, TextImportOpensTheQueryOnItsRecords)
{
    // One record as sixteen '#'-separated fields, written GBK-encoded and ending in CRLF.
    const QString line = "2026-06-01 09:30:00#x#速测卡法#GB/T 5009.199#农药残留#蔬菜类#白菜#12.5#%#王五#东门市场#"
                         "城郊农场#2kg#TAVO-8#y#合格";
    writeFile("day.txt", Gbk::encode(line + "\r\n"));
    open(2);
    // No query is open yet, so the one checked afterwards is the one the import opened.
    ASSERT_EQ(TFrmQueryCheckOthers::Instance(), nullptr);
    presenter.answerFile(path("day.txt"));
    window->action("actJiDaImport")->trigger();
    // The query fills its list in background tasks, so they are awaited before its rows are read.
    ASSERT_TRUE(Tasks::WaitAll());  // the query's list
    EXPECT_EQ(presenter.texts(), QStringList{"总共1条，导入1条，重复0条，不合规范0条"});
    TFrmQueryCheckOthers *query = TFrmQueryCheckOthers::Instance();
    ASSERT_NE(query, nullptr);
    EXPECT_FALSE(query->OptizenMode());
    // For imported records the item is read from the CheckProjecti column.
    EXPECT_EQ(listed(*query, "CheckProjecti"), QStringList{"白菜/农药残留/12.5"});
}
