// The main window with the program's own instrument component on a pseudo-terminal: the stored records of the
// multi-function testers become food-check records, and the GDYN-308S's record list reaches its list window.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/drivers/Bytes.h"
#include "instruments/drivers/Qeld.h"
#include "instruments/drivers/Gdyn.h"
#include "instruments/forms/GDYNLoadData.h"
#include "instruments/forms/PR202ReadCheckResult.h"
#include "tests/app/MainWindowOnPty.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/testers/TesterSims.h"
#include "tests/support/testers/TesterFrames.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

// Runs the main window with the program's registered windows on a pseudo-terminal peer driven by
// tester simulators; the results are read back from T_FoodCheck and its items.
class MainWindowTesterRecords : public ProgramFolderTest, protected MainWindowOnPty
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // The real clock: the tester answers each paced request before the next goes out, as a real one does.
        Clock::reset();
        MyApp::SetUserID("u1");
        WindowRegistry::instance().clear();
        RegisterProgramWindows();
        // The other-methods query the records open is not what these tests look at.
        WindowRegistry::instance().registerShow(WindowKind::QueryCheckOthers,
                                                [](QObject *, const QVariantList &) { return QVariant(); });
    }
    void TearDown() override
    {
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    // The read dialog answered "all records", then actLoadQELDData.
    void readAllQeldRecords()
    {
        // The zero-delay timer fires inside the modal read dialog that the action opens, picks all
        // records and confirms, and only then does trigger() return.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TfrmPR202ReadCheckResult *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->rbAll->click();
            dialog->btnOK->click();
        });
        window->action("actLoadQELDData")->trigger();
    }
    QStringList stored()
    {
        // One string per stored item, ordered by check date then sample name, as
        // sample/project/date/value.
        return db().Scalar("select group_concat(SampleName || '/' || CheckProject || '/' || CheckDate || '/' || "
                           "ResultValue, '|') from (select f.SampleName, f.CheckProject, f.CheckDate, i.ResultValue "
                           "from T_FoodCheck f join T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID "
                           "order by f.CheckDate, f.SampleName)")
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }

};

TEST_F(MainWindowTesterRecords, QeldTenRecordsBecomeFoodCheckRecordsAndTheMemoryIsCleared)
{
    using namespace TesterFrames;
    using E = QeldEntry;
    // t is four days before today, so the third record, ten days after t, falls six days into the
    // future and is not stored.
    const QDateTime t(Clock::now().date().addDays(-4), QTime(9, 7, 5));
    const QString day = t.date().toString("yyyy-MM-dd");
    QeldSim sim(peer, TDriverType::QELDTEN);
    sim.setRecords({qeldTenRecord(0, t, {E{7, qeldPesticideValue(500)}, E{0, qeldPesticideValue(1)}}),
                    qeldTenRecord(1, t.addSecs(60), {E{8, qeldIntegerValue(12345)}}),
                    qeldTenRecord(3, t.addDays(10), {E{9, qeldIntegerValue(1)}})});  // after tomorrow
    open(27);
    // The yes answer is queued for the question asked after the import, which leads the simulator
    // to clear its memory.
    presenter.answer(true);  // clear the tester's memory
    readAllQeldRecords();
    ASSERT_TRUE(spinUntil([&] { return sim.cleared() && stored().size() == 2; }, Patience));
    // The exact frames sent, in order: five requests, the last one going out after the clear was
    // agreed.
    EXPECT_EQ(sim.requests(), (QList<QByteArray>{QByteArray::fromHex("031211"), QByteArray::fromHex("0310000013"), QByteArray::fromHex("0310000112"),
                                                 QByteArray::fromHex("0310000211"), QByteArray::fromHex("031417")}));
    // The raw values 500 and 12345 are stored as 50.00 and 123.45; the entry numbered 0 in the
    // first record gives no row.
    EXPECT_EQ(stored(), QStringList({"7号样品/农药残留/" + day + " 09:07:05/50.00",
                                     "8号样品/甲醛/" + day + " 09:08:05/123.45"}));
    EXPECT_TRUE(presenter.texts().contains("导入完毕，是否清除仪器数据（清除后将不可恢复）"));
    EXPECT_FALSE(window->timer(3)->isActive());
}

TEST_F(MainWindowTesterRecords, Qeld24cRecordArrivingInTwoBlocksIsStoredOnce)
{
    using namespace TesterFrames;
    using E = QeldEntry;
    const QDateTime t(Clock::now().date().addDays(-3), QTime(10, 0, 0));
    const QString day = t.date().toString("yyyy-MM-dd");
    QeldSim sim(peer, TDriverType::QELD24C);
    sim.setRecords({qeld24CRecord(4, 0, t, {E{21, qeldPesticideValue(125)}}),
                    qeld24CRecord(6, 80, t.addSecs(1), {E{22, beFloat(0.5f)}, E{23, beFloat(1.25f)}})});
    // The second record is held back from its second entry on and sent only when releaseHeld() is
    // called.
    sim.splitRecord(1, 20);  // the second record's second entry comes in the next block
    open(32);
    readAllQeldRecords();
    // The first record is stored once its block is in; then the rest of the second comes.
    ASSERT_TRUE(spinUntil([&] { return stored().size() == 1; }, Patience));
    // Releasing only after one row is stored shows the first record was saved before the block was
    // complete.
    ASSERT_TRUE(sim.releaseHeld());
    ASSERT_TRUE(spinUntil([&] { return stored().size() == 3; }, Patience));
    // The extra wait gives a duplicate time to appear; the list must still hold exactly three
    // rows.
    spinFor(100);
    EXPECT_EQ(stored(), QStringList({"21号样品/农药残留/" + day + " 10:00:00/12.50",
                                     "22号样品/重金属铅/" + day + " 10:00:01/0.50",
                                     "23号样品/重金属铅/" + day + " 10:00:01/1.25"}));
    // mid(1) skips the first request and compares only the two block requests that follow.
    EXPECT_EQ(sim.requests().mid(1), (QList<QByteArray>{Qeld::blockRequest(3, 2), Qeld::blockRequest(0, 2)}));
    EXPECT_FALSE(presenter.texts().contains(QStringLiteral("没有可导入的检测数据")));  // the second count reply is no empty memory
}

TEST_F(MainWindowTesterRecords, Gdyn308sLinkOpensTheListWhichDownloadsAndSavesWithAChannel)
{
    GdynSim sim(peer, TDriverType::GDYN308S);
    sim.setRecords(TesterFrames::gdynRecord(12, 0.356f, QDateTime(QDate(2011, 3, 5), QTime(9, 7))) +
                   TesterFrames::gdynRecord(13, 1.5f, QDateTime(QDate(2011, 3, 6), QTime(10, 0))));
    QList<QVariantList> entries;
    // Captures each result the list window saves; returning true reports the entry as accepted.
    WindowRegistry::instance().registerShow(WindowKind::InstrumentResult, [&](QObject *, const QVariantList &a) {
        entries << a;
        return QVariant(true);
    });
    open(16);
    bool listed = false;
    bool done = false;
    // The list opens when the link reply arrives; its work runs inside the modal list: the download, then "保存"
    // without and with a channel.
    QTimer watch;
    // trigger() blocks inside the modal list, so the work is done from a timer polling every 10
    // ms, whose timeouts run within the list's own event loop.
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *list = qobject_cast<TfrmGDYNLoadData *>(WindowRegistry::instance().window(WindowKind::GDYNLoadData));
        if (!list || !list->isVisible())
            return;
        watch.stop();
        EXPECT_TRUE(list->isModal());
        list->actLoad->trigger();
        const bool loaded = spinUntil([&] { return list->cdsLoadData.rowCount() == 2; }, Patience);
        if (loaded) {
            EXPECT_FALSE(list->Timer1->isActive());
            auto *save = list->cxGrid1->indexWidget(list->cdsLoadData.index(1, GdynLoadData::Channel))
                             ->findChild<QToolButton *>("btnSave");
            // The first save, with no channel chosen, must add nothing; after choosing 7 on row 1
            // the second save gives one entry for record 13: channel 7, 0, 1.5 and its time.
            save->click();
            EXPECT_TRUE(entries.isEmpty());
            list->channelPicker(1)->setCurrentText("7");
            save->click();
            listed = true;
        }
        // Exit is triggered even when the download fails, so the modal list closes and done lets
        // the outer wait end.
        list->actExit->trigger();
        done = true;
    });
    watch.start();
    window->action("actLoadGDYN308S")->trigger();
    ASSERT_TRUE(spinUntil([&] { return done; }, Patience));
    EXPECT_TRUE(listed);
    // One link reply and one download show that the list did not ask the tester twice.
    EXPECT_EQ(sim.links(), 1);
    EXPECT_EQ(sim.downloads(), 1);
    EXPECT_EQ(entries, QList<QVariantList>{QVariantList({7, 0, 1.5, QDateTime(QDate(2011, 3, 6), QTime(10, 0))})});
    EXPECT_FALSE(window->timer(3)->isActive());
    EXPECT_FALSE(WindowRegistry::instance().isOpen(WindowKind::GDYNLoadData));
}
