// The main window's download actions through the real windows and workers, against the loopback server.
#include "app/Startup.h"
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "exchange/DownloadThread.h"
#include "exchange/UpdateProgram.h"
#include "exchange/forms/CheckTask.h"
#include "exchange/forms/Downloads.h"
#include "exchange/forms/LED.h"
#include "exchange/forms/VeltroMessages.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/Wait.h"
#include "tests/app/FakeComponent.h"
#include "tests/exchange/DownloadFixture.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using Reply = LoopbackSoapServer::Reply;
using Call = LoopbackSoapServer::Call;

// Fixture for driving the main window's actions against the loopback server: it prepares the
// database, the registered windows, the settings that point the web calls at the server, the
// update program, a URL opener that records instead of opening, and a fixed clock.
class DownloadActionsTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        db();
        // The registry is emptied before the program's windows are registered, so every action
        // opens the real window rather than one left by an earlier test.
        WindowRegistry::instance().clear();
        RegisterProgramWindows();
        MyReg::WriteString("systemOptions", "NetTransAddress1", false, server->hostAndPort());
        MyReg::WriteString("SystemOptions", "SecondServerActive", false, "Y");
        // The ampersand in this password is what the station-page test expects to see
        // percent-encoded (p&w becomes p%26w).
        MyReg::WriteString("System", "MyRegPwd", false, "p&w");
        installUpdateProgram();
        // The sample-library download writes Update.ini here, so the folder must exist before that
        // action runs.
        QDir(folder()).mkpath("UpdateFiles");
        // Each opened URL is appended to `opened`, and returning true reports success, so no
        // browser is started.
        TfrmMain::SetUrlOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        // A fixed clock makes time-dependent results the same on every run.
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }
    void TearDown() override
    {
        // The window goes first, then the message window singleton is scheduled for deletion.
        // Workers are then waited for, and the deferred deletions are flushed, so no instance or
        // thread outlives the test.
        window.reset();
        if (TFrmVeltroMessages *w = TFrmVeltroMessages::Instance())
            w->deleteLater();
        waitForWorkers();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The opener and the registry are reset before the base teardown, so later tests start
        // without this fixture's hooks.
        TfrmMain::SetUrlOpener({});
        WindowRegistry::instance().clear();
        DownloadTest::TearDown();
    }
    // Fires an action and returns only once its workers are done, so the checks that follow see
    // the finished result.
    void trigger(const char *action)
    {
        window->action(QString::fromLatin1(action))->trigger();
        waitForWorkers();
    }
    // An index past the end gives an empty list rather than failing, so a missing start shows up
    // as a mismatch.
    QStringList arguments(int i) const { return started.value(i).arguments; }

    std::unique_ptr<TfrmMain> window;
};

TEST_F(DownloadActionsTest, ActionsOfTheMainWindow)
{
    // Creating and showing the window fetches the messages and the check tasks.
    server->once("GetMessages", Reply::stringTable({{"5", "检测通知", "2026-3-9 8:00:00", "管理员"}}));
    // The first string is the count of tasks and the middle ones the tasks; the title repeats the
    // count (2) and the table has one row per task.
    server->once("GetCheckTask", Reply::strings({"2", "白菜,2", "黄瓜,3", "末"}));
    window = std::make_unique<TfrmMain>(std::make_unique<FakeComponent>());
    window->show();
    waitForWorkers();
    ASSERT_TRUE(TFrmVeltroMessages::Instance());
    EXPECT_TRUE(TFrmVeltroMessages::Instance()->isVisible());
    ASSERT_TRUE(TfrmCheckTask::Instance());
    EXPECT_EQ(TfrmCheckTask::Instance()->lblTaskTitle->text(), "未完成检测任务情况：2");
    EXPECT_EQ(TfrmCheckTask::Instance()->ListView1->rowCount(), 2);

    // 数据字典网上更新: the update program with the fifteen base-data addresses; the wait form closed.
    server->once("ExportNORVEXBaseData1", Reply::integer(0));
    trigger("actDownloadBase");
    ASSERT_EQ(started.size(), 1);
    // The first two arguments of the update program are fixed, and the third is a comma-separated
    // list of the fifteen base-data addresses.
    EXPECT_EQ(arguments(0).mid(0, 2), QStringList({"1", "PLUMERA"}));
    EXPECT_EQ(arguments(0).value(2).split(',').size(), 15);
    EXPECT_EQ(TFrmWait::Instance(), nullptr);

    // 标样库网上更新 (hidden, but wired).
    server->once("GetStdLibSqlFile", Reply::text("lib.sql"));
    trigger("actSampleLibDown");
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(arguments(1).value(2), "http://" + server->hostAndPort() + "/FileService/标样库/lib.sql");
    EXPECT_TRUE(QFile::exists(path("UpdateFiles/Update.ini")));

    // 更新疫病与监测类型: the gauge while it runs, then the message; a refused document hides it silently.
    server->once("ExportCheckKindData", Reply::text("<a><k><CheckKindNo>01</CheckKindNo></k></a>"));
    // The action is fired directly, not through trigger, so the gauge can be seen while the worker
    // still runs.
    window->action("actUpdateCheckKind")->trigger();
    EXPECT_TRUE(window->statusGauge()->isVisible());
    waitForWorkers();
    EXPECT_EQ(presenter.texts(), QStringList{"疫病与监测数据下载完毕！"});
    EXPECT_FALSE(window->statusGauge()->isVisible());
    EXPECT_EQ(db().Scalar("select OkName from CheckKind where CheckKindNo = '01'"), "合格");
    presenter.clear();
    // A reply that is not XML gives no message, hides the gauge and leaves the one row from the
    // earlier download in place.
    server->once("ExportCheckKindData", Reply::text("not xml"));
    trigger("actUpdateCheckKind");
    EXPECT_TRUE(presenter.texts().isEmpty());
    EXPECT_FALSE(window->statusGauge()->isVisible());
    EXPECT_EQ(db().Scalar("select count(*) from CheckKind"), "1");

    // 更新生产单位和农户 with the gauge, 更新被检单位和农户 with the update program; neither leaves the gauge.
    server->once("GetSourceCorpByFarmID", Reply::strings({"1", "绿源合作社"}));
    server->once("GetSourceFarmers", Reply::strings({"0"}));
    trigger("ActUpdateUnitAndFarmer");
    EXPECT_EQ(presenter.texts(), QStringList{"生产单位和农户更新完成！"});
    EXPECT_EQ(db().Scalar("select count(*) from T_Producer where PRODUCERNAMES = '绿源合作社'"), "1");
    EXPECT_FALSE(window->statusGauge()->isVisible());
    server->once("UpdateUnitAndFarmer", Reply::integer(0));
    trigger("actUpdateUAndF");
    ASSERT_EQ(started.size(), 3);
    EXPECT_FALSE(window->statusGauge()->isVisible());
    EXPECT_EQ(TFrmWait::Instance(), nullptr);

    // 更新生产单位和产品包装 from the regional platform on the second server.
    server->onGet("//e2/CoFarmer_Help/CoFarmer_Help/GetTableData2",
                  [](const Call &) { return Reply::json(R"({"data":[{"CoFarmer_ID":"F9","CoFarmer_Name":"区域社"}]})"); });
    server->onGet("//e2/Package_Help/Package_Help/GetTableData2",
                  [](const Call &) { return Reply::json(R"({"data":[{"Package_UID":"U1"}]})"); });
    trigger("actUpdatePP");
    EXPECT_EQ(db().Scalar("select group_concat(PRODUCERID) from T_Producer"), "F9");
    EXPECT_EQ(db().Scalar("select group_concat(PackCode) from FoodPack"), "U1");
    EXPECT_EQ(TFrmWait::Instance(), nullptr);

    // 访问检测点网站: the station page with the station's credentials, encoded.
    server->once("GetWebSite", Reply::text("https://station.example/home.aspx"));
    // The station page is asked for with type 2010, and the password from the settings is
    // percent-encoded in the query string.
    trigger("actServerAddr");
    EXPECT_EQ(server->calls("GetWebSite").value(0).params.value("AType"), "2010");
    EXPECT_EQ(opened, QStringList{"https://station.example/home.aspx?FarmID=S01&Password=p%26w"});

    // 查看短消息 and 更新显示屏.
    TFrmVeltroMessages::Instance()->close();
    trigger("actMessages");
    EXPECT_TRUE(TFrmVeltroMessages::Instance()->isVisible());
    EXPECT_EQ(TFrmVeltroMessages::Instance()->statusPanel->text(), "新收到0条短消息/共有1条短消息");
    presenter.clear();
    // The hook clicks Button1 once the form's own event loop is running, and it is cleared
    // afterwards so it cannot act on a later form.
    TfrmLED::beforeExec = [](TfrmLED &form) { QTimer::singleShot(0, &form, [&form] { form.Button1->click(); }); };
    trigger("actLED");
    TfrmLED::beforeExec = {};
    EXPECT_EQ(presenter.texts(), QStringList{"更新成功"});
    EXPECT_EQ(readFile("nowcheck.csv"), readFile("leddata.csv"));
}

// The update-only run: no data module, the update program started with the product identifier.
TEST_F(DownloadActionsTest, UpdateOnlyRun)
{
    // `on` answers every call, not just one, because the loop below starts the program twice.
    server->on("ExportNORVEXBaseData1", [](const Call &) { return Reply::integer(0); });
    // Each run passes a product name and Update. The second argument of the update program is
    // PLUMERA for Other and the given name otherwise.
    for (const QStringList &arguments : {QStringList{"Other", "Update"}, QStringList{"Selvantis", "Update"}}) {
        Startup::Hooks hooks;
        hooks.runBaseDataUpdate = RunBaseDataUpdateBehindWaitForm;
        Startup startup(std::move(hooks));
        EXPECT_EQ(startup.Run(arguments), 0);
        EXPECT_EQ(startup.dataModule(), nullptr);
        EXPECT_EQ(TFrmWait::Instance(), nullptr);
        // The flag is cleared so the next run in the loop starts from the same state.
        HostLaunched = false;
    }
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(arguments(0).value(1), "PLUMERA");
    EXPECT_EQ(arguments(1).value(1), "Selvantis");
}
