// The main window with the program's own instrument component on a pseudo-terminal: testers' stored results are
// read from simulated testers and auto-saved into T_AUTOSAVE_VRESULT, once however often they are read.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/forms/PR202ReadCheckResult.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/app/MainWindowOnPty.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/testers/TesterSims.h"
#include "tests/support/testers/TesterFrames.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

class MainWindowStoredResults : public ProgramFolderTest, protected MainWindowOnPty
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterInstrumentWindows(WindowRegistry::instance());
        db();
    }
    void TearDown() override
    {
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    QStringList saved()
    {
        return db().Scalar("select group_concat(IndexNo || '/' || Channel || '/' || RATE || '/' || TIMEDO || '/' || "
                           "PROVIDERTYPE, '|') from (select * from T_AUTOSAVE_VRESULT order by VResultID)")
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }

};

TEST_F(MainWindowStoredResults, Yxxpr8tMemoryReadSavesEachRecordOnce)
{
    Yxxpr8tSim sim(peer);
    sim.setRecord(1, QDateTime(QDate(2010, 6, 30), QTime(8, 3)), 33.5f);
    sim.setRecord(3, QDateTime(QDate(2010, 7, 1), QTime(9, 4)), 44.25f);
    open(15);
    for (int round = 0; round < 2; ++round) {
        presenter.answerInput(QString("1"));
        presenter.answerInput(QString("3"));
        window->action("actLoadYXXPR8T")->trigger();
        ASSERT_TRUE(window->YXXPR8TLoadPending);
        // The link answers, the range is asked for and read; the empty record 2 fills the gauge too.
        ASSERT_TRUE(spinUntil([&] { return !window->YXXPR8TLoadPending; }, Patience));
        EXPECT_EQ(window->statusGauge()->value(), 3);
        EXPECT_EQ(sim.recordsAsked().size(), 3 * (round + 1));
    }
    // The record number's channel part is the channel; the test time is the record's.
    EXPECT_EQ(saved(), QStringList({"1/2/33.5/2010-06-30 08:03:00/YXXPR8T", "1/4/44.25/2010-07-01 09:04:00/YXXPR8T"}));
}

TEST_F(MainWindowStoredResults, Pr202ReadThroughTheReadDialog)
{
    Pr202Sim sim(peer, TDriverType::PR202);
    using S = TesterFrames::Pr202Slot;
    const QDateTime old(QDate(2011, 3, 5), QTime(9, 7));
    sim.setRecords({TesterFrames::pr202Record(old, {S{4, 200, 100, 1, 2}, S{0, 250, 50, 0, 0}})});
    open(6);
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmPR202ReadCheckResult *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->rbAll->click();
        dialog->btnOK->click();
    });
    window->action("ActPR202LoadFromDevice")->trigger();
    ASSERT_TRUE(spinUntil([&] { return !saved().isEmpty(); }, Patience));
    EXPECT_EQ(saved(), QStringList{"4/4/56.8/2011-03-05 09:07:00/PR202"});
}
