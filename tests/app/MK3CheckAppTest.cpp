// The 96-well inhibition test from the main window with a fake instrument component: opened by its action, the
// plate chosen, both readings routed through the main window to 95 stored results and a print; the silence route;
// and a stored enzyme-immunoassay test found through "酶免检测记录" and shown again.
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "microplate/MBYModel.h"
#include "microplate/forms/MBYCheck.h"
#include "microplate/forms/MBYCheckQuery.h"
#include "microplate/forms/MK3Check.h"
#include "microplate/forms/RegisterMicroplateWindows.h"
#include "platform/ShellOpen.h"
#include "tests/app/FakeComponent.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/Tasks.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>

// The clock is fixed for each test, so time-dependent values are stable. For example, the print
// file's name ends 093000 from 09:30:00. The shell opener is replaced so printing records its
// target instead of opening it.
class MK3CheckAppTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        db();
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0)));
        MBYMod::Instance() = MBYMod();
        RegisterMicroplateWindows();
        ShellOpen::SetOpener([this](const QString &target) {
            opened << target;
            return true;
        });
    }
    void TearDown() override
    {
        // A form still testing refuses to close, so testing is cleared before the main window is
        // destroyed.
        if (TfrmMK3Check *w = TfrmMK3Check::Instance())
            w->session().ClearTesting();
        window.reset();
        ShellOpen::SetOpener({});
        MBYMod::Instance() = MBYMod();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    void openMain(int driver)
    {
        MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), driver);
        auto c = std::make_unique<FakeComponent>();
        fake = c.get();
        window = std::make_unique<TfrmMain>(std::move(c));
        window->resize(1000, 700);
        window->show();
    }

    std::unique_ptr<TfrmMain> window;
    FakeComponent *fake = nullptr;
    QStringList opened;
};

TEST_F(MK3CheckAppTest, FromTheActionThroughBothReadingsToStoredResults)
{
    openMain(22);
    window->action(QStringLiteral("actMK3Check"))->trigger();
    TfrmMK3Check *w = TfrmMK3Check::Instance();
    ASSERT_TRUE(w);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(fake->calls.last(), QStringLiteral("SendHZTM96HLink"));

    // H12 the blank, every other well a channel.
    w->SelectCells(8, 12, 8, 12);
    w->actSel->trigger();
    w->SelectCells(1, 1, 8, 12);
    EXPECT_EQ(w->session().ChannelKeys().size(), 95);
    w->actCheck->trigger();
    EXPECT_EQ(fake->calls.last(), QStringLiteral("SendHZTM96HMeasure 00000"));
    // While a measurement runs, closing is refused with this warning.
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(presenter.texts(), QStringList{"检测未完成，请不要退出"});

    // The wait ended by silence is routed to the window.
    bool stopAll = true;
    // stopAll is passed by reference to the silence handler. Afterwards testing has stopped and
    // well selection is enabled again.
    fake->events().onReceiveNoneIn5Second(5000, stopAll);
    EXPECT_FALSE(w->session().Testing());
    EXPECT_TRUE(w->actSel->isEnabled());

    // A fresh run: the first reading is 0.1 everywhere, and the timer step asks for the second.
    w->actCheck->trigger();
    fake->events().OnReceiveHZTM96HData(QVector<double>(96, 0.1), 96);
    w->Timer2Timer();
    // The blank rises 0.5 and each channel 0.2. (0.5 − 0.2) / 0.5 = 60 %, the RATE every stored
    // row carries below.
    QVector<double> second(96, 0.3);
    second[95] = 0.6;  // the blank: +0.5; every channel +0.2
    fake->events().OnReceiveHZTM96HData(second, 96);
    EXPECT_EQ(w->PanelText(2), QStringLiteral("检测完毕，请点击通道保存数据"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) || ':' || min(RATE) || ':' || max(RATE) || ':' || "
                                         "min(PROVIDERTYPE) || ':' || max(SampleNo) from T_VRESULT")),
              QStringLiteral("95:60.0:60.0:HZTM96H:2405000195"));

    // Printing writes an RTF under TMP, named by the fixed time, and hands it to the opener. It
    // adds no message, so the text count stays at one.
    w->actPrint->trigger();
    EXPECT_EQ(opened, QStringList{path(QStringLiteral("TMP/mk3result093000.rtf"))});
    EXPECT_EQ(presenter.texts().size(), 1) << presenter.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MK3CheckAppTest, AStoredTestIsFoundAndShownAgain)
{
    stSysSolution s;
    s.RowSNum = 12;
    s.ABSList = QStringLiteral("A1");
    ASSERT_TRUE(MBYMod::SaveMBYSolution(s, QStringLiteral("方案一")));
    // 96 readings of 0.5, stored comma-joined as one record of scheme 方案一.
    QStringList values;
    for (int i = 0; i < 96; ++i)
        values << QStringLiteral("0.5");
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_CheckRecord (CheckRecordID, Solutions, CKValues, CheckDate, "
                                            "CKJudge) values ('{T1}', '方案一', ?, '2024-05-09 10:00:00', 0)"),
                             false, {values.join(QLatin1Char(','))}));
    openMain(21);
    window->action(QStringLiteral("actMBYCheck"))->trigger();
    TfrmMBYCheck *enzyme = TfrmMBYCheck::Instance();
    ASSERT_TRUE(enzyme);
    enzyme->actMBYRecords->trigger();
    // The query loads in the background; this waits for the list of tests and the first test's
    // records.
    ASSERT_TRUE(Tasks::WaitAll());  // the tests listed, and the first one's records
    TFrmMBYCheckQuery *query = TFrmMBYCheckQuery::Instance();
    ASSERT_TRUE(query);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(query->parentWidget()));
    EXPECT_EQ(query->RecordCount(), 1);
    // Showing the record again loads its scheme into the model and refills the enzyme form's grid.
    query->tbAdd->click();
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("方案一"));
    // {1, 0} is B1, which shows its stored 0.5 to three decimals.
    const TGridCell *b1 = enzyme->session().Cells().well({1, 0});
    ASSERT_TRUE(b1);
    EXPECT_EQ(b1->Lines, QStringList{"0.500"});
}
