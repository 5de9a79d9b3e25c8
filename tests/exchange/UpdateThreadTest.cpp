/*
 * Runs TUpdateThread in its modes against a loopback SOAP server. The tests check the command line
 * the update program is started with, the script written for a library update, the messages shown,
 * and the producer and farmer rows added. Each run goes through runMode, which gives the thread a
 * recording wait form and a gauge and waits for it to end; started, waitSteps and presenter then
 * hold what it did. Modes 1, 2 and 5 make one call and launch the update program with file URLs
 * only on an answer they accept. Mode 3 adds producer and farmer names to the database.
 * RunBaseDataUpdate does mode 1's work on the calling thread.
 */
#include "exchange/UpdateThread.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "tests/exchange/DownloadFixture.h"

#include <QProgressBar>
#include <sys/stat.h>

using Reply = LoopbackSoapServer::Reply;

class UpdateThreadTest : public DownloadTest
{
protected:
    // Every test needs the update program, and the UpdateFiles folder where mode 2 writes its
    // script.
    void SetUp() override
    {
        DownloadTest::SetUp();
        installUpdateProgram();
        QDir(folder()).mkpath(QStringLiteral("UpdateFiles"));
    }
    void TearDown() override
    {
        // The base-data test sets HostLaunched; resetting it here keeps later tests on the default
        // first argument.
        HostLaunched = false;
        DownloadTest::TearDown();
    }

    // Runs one mode as the main window starts it (wait form shown, gauge passed for modes 3 and 5).
    void runMode(int mode)
    {
        // runToEnd starts the thread and waits for it; the gauge range is reset so every run
        // starts from the same 0 to 100.
        auto *update = new TUpdateThread(mode);
        update->SetWaitForm(recordingWaitForm());
        update->SetGauges({&gauge});
        gauge.setRange(0, 100);
        gauge.show();
        runToEnd(update);
    }
    QString server0() const { return QStringLiteral("http://%1/").arg(server->hostAndPort()); }
    QString script() const { return path(QStringLiteral("UpdateFiles/Update.ini")); }
    QStringList names(const QString &sql) { return db().GetValueList(sql, QStringLiteral("n")); }

    QProgressBar gauge;
};

TEST_F(UpdateThreadTest, UpdateProgramCommandLinesAndScript)
{
    const QString base = QStringLiteral("FileService/NORVEX基础数据/");
    // 96 characters plus the four of the extension give a name of exactly 100, which mode 2 still
    // accepts, while the two-character answer is refused.
    const QString longName = QString(96, QLatin1Char('n')) + QStringLiteral(".sql");
    struct Case {
        QString name;
        int mode;
        QString operation;
        Reply reply;
        QStringList arguments;  // empty: the program is not started
        QString scriptName;     // the library file the script names; empty: no script
    };
    // A reply of 0 means ready for modes 1 and 5, while 1 and -1 mean not ready; mode 2's answer
    // is the file name itself.
    const QList<Case> cases{
        {"base data", 1, "ExportNORVEXBaseData1", Reply::integer(0),
         {"1", "PLUMERA", "*15*"}, {}},
        {"base data not ready", 1, "ExportNORVEXBaseData1", Reply::integer(1), {}, {}},
        {"library", 2, "GetStdLibSqlFile", Reply::text("农残标样2024.sql"),
         {"1", "PLUMERA", server0() + "FileService/标样库/农残标样2024.sql"}, "农残标样2024.sql"},
        {"library, 100 characters", 2, "GetStdLibSqlFile", Reply::text(longName),
         {"1", "PLUMERA", server0() + "FileService/标样库/" + longName}, longName},
        {"library, short answer", 2, "GetStdLibSqlFile", Reply::text("ab"), {}, {}},
        {"companies and farmers", 5, "UpdateUnitAndFarmer", Reply::integer(0),
         {"1", "PLUMERA",
          server0() + base + "10.03.560/S01/被检单位.sql," + server0() + base + "10.03.560/S01/种植户.sql," + server0() +
              base + "10.03.560/S01/update.ini"},
         {}},
        {"companies and farmers not ready", 5, "UpdateUnitAndFarmer", Reply::integer(-1), {}, {}},
    };
    // Every case starts with empty records and no script, so a leftover from the previous case
    // cannot pass for this one's.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        started.clear();
        waitSteps.clear();
        presenter.clear();
        server->clearCalls();
        QFile::remove(script());
        server->once(c.operation, c.reply);
        runMode(c.mode);

        // Neither a ready nor a not-ready answer shows a message, and the wait form is closed last
        // either way.
        EXPECT_TRUE(presenter.texts().isEmpty());
        EXPECT_EQ(waitSteps.value(waitSteps.size() - 1), "close");
        if (c.arguments.isEmpty()) {
            EXPECT_TRUE(started.isEmpty());
        } else {
            ASSERT_EQ(started.size(), 1);
            EXPECT_EQ(started[0].program, path("VeltroLiveUpdate"));
            EXPECT_EQ(started[0].folder, folder());
            // The placeholder stands for mode 1's fifteen file URLs, which are checked by count
            // and by their first and last entries rather than in full.
            if (c.arguments[2] == "*15*") {
                const QStringList files = started[0].arguments.value(2).split(',');
                ASSERT_EQ(files.size(), 15);
                EXPECT_EQ(files.first(), server0() + base + "v2010M10.03.560/S01/果蔬品种.sql");
                EXPECT_EQ(files.last(), server0() + base + "v2010M10.03.560/S01/update.ini");
                EXPECT_EQ(started[0].arguments.mid(0, 2), c.arguments.mid(0, 2));
            } else {
                EXPECT_EQ(started[0].arguments, c.arguments);
            }
        }
        if (c.scriptName.isEmpty()) {
            EXPECT_FALSE(QFile::exists(script()));
        } else {
            // The script is compared byte for byte, with CRLF between its two lines and the file
            // name GBK-encoded.
            EXPECT_EQ(readFile("UpdateFiles/Update.ini"),
                      "set connstring \"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$\\.\\NORVEXdb.mdb;Persist Security "
                      "Info=False;Jet OLEDB:Database Password=\"\r\nexecSqltext \"" +
                          Gbk::encode(c.scriptName) + "\" OnErrorNoExit");
            // The script holds a connection string with a password field, and it is written
            // readable and writable by its owner only, 0600.
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(script()).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }

    // What each call sends: mode 1 without the password and with "v2010M", mode 2 with "v2010", mode 5 plain.
    const auto param = [&](const QString &operation, const QString &name) {
        return server->calls(operation).value(0).params.value(name);
    };
    server->clearCalls();
    // A not-ready answer is enough here, since only the request parameters are checked.
    server->once("ExportNORVEXBaseData1", Reply::integer(1));
    runMode(1);
    EXPECT_EQ(param("ExportNORVEXBaseData1", "UserID"), "S01");
    EXPECT_EQ(param("ExportNORVEXBaseData1", "Password"), "");
    EXPECT_EQ(param("ExportNORVEXBaseData1", "Version"), "v2010M10.03.560");
    server->once("GetStdLibSqlFile", Reply::text("0"));
    runMode(2);
    EXPECT_EQ(param("GetStdLibSqlFile", "Password"), "pw1");
    EXPECT_EQ(param("GetStdLibSqlFile", "SoftID"), "PLUMERA");
    EXPECT_EQ(param("GetStdLibSqlFile", "SoftVersion"), "v201010.03.560");
    EXPECT_EQ(param("GetStdLibSqlFile", "Season"), "true");
    server->once("UpdateUnitAndFarmer", Reply::integer(3));
    runMode(5);
    EXPECT_EQ(param("UpdateUnitAndFarmer", "Version"), "10.03.560");
    // The gauge handed to mode 5 is left hidden at the end.
    EXPECT_FALSE(gauge.isVisible());  // mode 5 leaves no gauge behind
}

TEST_F(UpdateThreadTest, ServerAnswersAndTheExceptionPath)
{
    const QString unreachable = "不能连接到服务器，请检查您的网络是否正常！";
    struct Case {
        QString name;
        int mode;
        QString operation;
        Reply reply;
        QString message;
        bool logged;  // under "liveupdate"
        std::function<void()> prepare;
    };
    // A station refusal (0) and a missing library (-2) each show their own text and write no log.
    // Every other failure shows the unreachable-server text and logs under liveupdate.
    const QList<Case> cases{
        {"station refused", 2, "GetStdLibSqlFile", Reply::text("0"), "用户验证失败，请确认您的系统设置是否正确！", false, {}},
        {"no library", 2, "GetStdLibSqlFile", Reply::text("-2"), "对不起服务器暂时无您需要的标样库！", false, {}},
        {"quote in the name", 2, "GetStdLibSqlFile", Reply::text("a\".sql"), unreachable, true, {}},
        {"slash in the name", 2, "GetStdLibSqlFile", Reply::text("../x.sql"), unreachable, true, {}},
        {"line break in the name", 2, "GetStdLibSqlFile", Reply::text("a\r\nb.sql"), unreachable, true, {}},
        {"no UpdateFiles folder", 2, "GetStdLibSqlFile", Reply::text("lib.sql"), unreachable, true,
         [this] { QDir(path("UpdateFiles")).removeRecursively(); }},
        {"fault", 1, "ExportNORVEXBaseData1", Reply::faultWith("down"), unreachable, true, {}},
        {"wrong result type", 5, "UpdateUnitAndFarmer", Reply::text("yes"), unreachable, true, {}},
        {"connection dropped", 5, "UpdateUnitAndFarmer", Reply::close(), unreachable, true, {}},
        {"no update program", 5, "UpdateUnitAndFarmer", Reply::integer(0), unreachable, true,
         [this] { QFile::remove(path("VeltroLiveUpdate")); }},
        {"update program not executable", 1, "ExportNORVEXBaseData1", Reply::integer(0), unreachable, true,
         [this] { QFile::setPermissions(path("VeltroLiveUpdate"), QFile::ReadOwner | QFile::WriteOwner); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        started.clear();
        waitSteps.clear();
        presenter.clear();
        // Some cases remove the program, its permissions or the folder, so each case restores them
        // first.
        installUpdateProgram();
        QDir(folder()).mkpath(QStringLiteral("UpdateFiles"));
        if (c.prepare)
            c.prepare();
        // A marker entry, so a case that logs nothing leaves test as the last category.
        Mylog::WriteQuietly("mark", "test");
        server->once(c.operation, c.reply);
        runMode(c.mode);
        EXPECT_EQ(presenter.texts(), QStringList{c.message});
        EXPECT_TRUE(started.isEmpty());
        // No failure leaves a script behind.
        EXPECT_FALSE(QFile::exists(script()));
        EXPECT_EQ(waitSteps.value(waitSteps.size() - 1), "close");
        EXPECT_EQ(lastLog().category, c.logged ? "liveupdate" : "test");
    }
}

// The update-only run passes the first argument, which is the product identifier only in market mode.
TEST_F(UpdateThreadTest, BaseDataUpdateOnTheCallingThread)
{
    // on answers 0 to both runs, where once would serve a single call.
    server->on("ExportNORVEXBaseData1", [](const LoopbackSoapServer::Call &) { return Reply::integer(0); });
    RunBaseDataUpdate("Selvantis", recordingWaitForm());
    HostLaunched = true;
    RunBaseDataUpdate("Selvantis", recordingWaitForm());
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0].arguments.value(1), "PLUMERA");
    EXPECT_EQ(started[1].arguments.value(1), "Selvantis");
    // Each of the two runs records two closes.
    EXPECT_EQ(waitSteps, QStringList({"close", "close", "close", "close"}));
}

TEST_F(UpdateThreadTest, ProducersAndFarmersAreAdded)
{
    // The clock is frozen, so new rows get keys from it, and the producer inserted next already
    // holds the first such key.
    Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0, 0, 5)));
    db().ExecSQL("insert into T_Producer (PRODUCERID, PRODUCERNAMES) values ('20260310090000005', '老张农场')", true);
    // The first string is a status; here 2 for producers and 1 for farmers both lead to the names
    // after it being added.
    server->once("GetSourceCorpByFarmID", Reply::strings({"2", "老张农场", "O'Brien 合作社"}));
    server->once("GetSourceFarmers", Reply::strings({"1", "王五", "赵六"}));
    runMode(3);
    EXPECT_EQ(presenter.texts(), QStringList{"生产单位和农户更新完成！"});
    EXPECT_EQ(waitSteps, QStringList{"close"});
    // The gauge is hidden when done and left at its full count of 2.
    EXPECT_FALSE(gauge.isVisible());
    EXPECT_EQ(gauge.maximum(), 2);
    EXPECT_EQ(gauge.value(), 2);
    // A name already there is skipped; a frozen clock's key taken already moves on by a millisecond.
    EXPECT_EQ(names("select PRODUCERID || ':' || PRODUCERNAMES || ':' || IsLock as n from T_Producer order by 1"),
              QStringList({"20260310090000005:老张农场:0", "20260310090000006:O'Brien 合作社:0"}));
    EXPECT_EQ(names("select INSPECTEDCOMPANYID || ':' || CompanyName as n from T_InspectedCompany order by 1"),
              QStringList({"20260310090000005:王五", "20260310090000006:赵六"}));
    // Farmers are asked for with the station's id and password and the plain version.
    const auto call = server->calls("GetSourceFarmers").value(0);
    EXPECT_EQ(call.params.value("AFarmID"), "S01");
    EXPECT_EQ(call.params.value("APW"), "pw1");
    EXPECT_EQ(call.params.value("Version"), "10.03.560");

    // Only the farmers' answer is new: the producers' status alone adds nothing, the farmers are added.
    presenter.clear();
    // A status of -1 for producers adds nothing but does not end the run.
    server->once("GetSourceCorpByFarmID", Reply::strings({"-1"}));
    server->once("GetSourceFarmers", Reply::strings({"1", "孙七", "周八"}));
    runMode(3);
    EXPECT_EQ(presenter.texts(), QStringList{"生产单位和农户更新完成！"});
    EXPECT_EQ(db().Scalar("select count(*) from T_InspectedCompany"), "4");

    presenter.clear();
    // 0 for producers and -1 for farmers mean nothing to add, shown as no available update, and
    // the x is not inserted.
    server->once("GetSourceCorpByFarmID", Reply::strings({"0", "x"}));
    server->once("GetSourceFarmers", Reply::strings({"-1"}));
    runMode(3);
    EXPECT_EQ(presenter.texts(), QStringList{"没有可用更新！"});
    EXPECT_EQ(db().Scalar("select count(*) from T_Producer"), "2");
    EXPECT_FALSE(gauge.isVisible());
}

TEST_F(UpdateThreadTest, ProducerFailureKeepsNamesAddedBefore)
{
    // A trigger refuses one name, so an insert partway through the producers' answer fails.
    db().ExecSQL("create trigger refuse before insert on T_Producer when NEW.PRODUCERNAMES = '坏' "
                 "begin select raise(abort, 'refused'); end",
                 true);
    struct Case {
        QString name;
        Reply producers;
        Reply farmers;
        QStringList producersAfter;
    };
    // The 甲 added in the first case stays in every later case: rows added before the failure are
    // kept, and no later case adds a producer.
    const QList<Case> cases{
        {"a refused row", Reply::strings({"3", "甲", "坏", "乙"}), Reply::strings({"0"}), {"甲"}},
        {"an empty answer", Reply::strings({}), Reply::strings({"1", "丙"}), {"甲"}},
        {"a fault", Reply::faultWith("down"), Reply::strings({"1", "丙"}), {"甲"}},
        {"an empty farmer answer", Reply::strings({"-1", "丁"}), Reply::strings({}), {"甲"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        presenter.clear();
        waitSteps.clear();
        // on, with a copied case, serves the same reply to every call of this run.
        server->on("GetSourceCorpByFarmID", [c](const LoopbackSoapServer::Call &) { return c.producers; });
        server->on("GetSourceFarmers", [c](const LoopbackSoapServer::Call &) { return c.farmers; });
        runMode(3);
        // Each failure ends the run before any farmer is added; it shows one error text and is
        // logged under ErrorLog.
        EXPECT_EQ(presenter.texts(), QStringList{"更新生产单位和农户出错！"});
        EXPECT_EQ(lastLog().category, "ErrorLog");
        EXPECT_EQ(waitSteps.value(waitSteps.size() - 1), "close");
        EXPECT_FALSE(gauge.isVisible());
        EXPECT_EQ(names("select PRODUCERNAMES as n from T_Producer"), c.producersAfter);
        EXPECT_EQ(db().Scalar("select count(*) from T_InspectedCompany"), "0");
    }
}
