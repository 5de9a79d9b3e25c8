/*
 * Tests the download of producers and packages from the second server's JSON service into
 * T_PRODUCER and FoodPack. SetUp points NetTransAddress1 at the loopback server, turns the second
 * server on, and puts an old row in each table so that replaced and kept rows can be told apart.
 * route records the path and headers of each GET and answers with a fixed reply. producers() and
 * packages() flatten each table into one sorted string. The last test calls the JSON reader
 * directly to check its row and nesting limits.
 */
#include "exchange/quenvaleDataTrans.h"
#include "foundation/settings/AppError.h"
#include "tests/exchange/DownloadFixture.h"

using Reply = LoopbackSoapServer::Reply;
using Call = LoopbackSoapServer::Call;

class RegionalDownloadTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        MyReg::WriteString("systemOptions", "NetTransAddress1", false, server->hostAndPort());
        MyReg::WriteString("SystemOptions", "SecondServerActive", false, "Y");
        db().ExecSQL("insert into T_PRODUCER (PRODUCERID, PRODUCERNAMES) values ('old', '旧单位')", true);
        db().ExecSQL("insert into FoodPack (PackCode, PackID) values ('oldpack', 'P0')", true);
    }
    // The reply is captured by value. Tests call route again for a path to change its answer
    // before the next download.
    void route(const QString &path, const Reply &reply)
    {
        server->onGet(path, [this, reply](const Call &call) {
            paths << call.path;
            headers << call.headers;
            return reply;
        });
    }
    // The download finishes on worker threads, so it is waited for before the tables are read.
    // recordingWaitForm collects the wait form's steps in waitSteps.
    void download()
    {
        DownloadRegionalBaseData(recordingWaitForm());
        waitForWorkers();
    }
    QString producers()
    {
        // coalesce turns a null ADDRESS into '-', so a null address can be told from an empty one.
        // With no rows, group_concat yields null, which reads as an empty QString.
        return db().Scalar("select group_concat(PRODUCERID || '|' || PRODUCERNAMES || '|' || coalesce(ADDRESS, '-') || '|' "
                           "|| ISLOCK, ';') from (select * from T_PRODUCER order by PRODUCERID)");
    }
    QString packages()
    {
        return db().Scalar("select group_concat(PackCode || '|' || PackID || '|' || coalesce(PackDate, '-') || '|' || "
                           "coalesce(Productor, '-'), ';') from (select * from FoodPack order by PackCode)");
    }
    static QString producerPath() { return "//e2/CoFarmer_Help/CoFarmer_Help/GetTableData2"; }
    static QString packagePath() { return "//e2/Package_Help/Package_Help/GetTableData2"; }

    QStringList paths;
    QList<QMap<QByteArray, QByteArray>> headers;
};

TEST_F(RegionalDownloadTest, ReplacesProducersThenPackages)
{
    // The address joins area and town, as in 城东区河口镇. A numeric ID such as 17 is stored as text,
    // and a null area gives an empty address rather than a null one.
    route(producerPath(), Reply::json(R"({"total":2,"data":[
        {"CoFarmer_ID":"F1","CoFarmer_Name":"绿源合作社","Area_ID__show":"城东区","Town_ID__show":"河口镇"},
        {"CoFarmer_ID":17,"CoFarmer_Name":"O'Neil 农场","Area_ID__show":null}]})"));
    // The nested object under Other does not stop the download. CoFarmer_ID__show fills Productor.
    route(packagePath(), Reply::json(R"({"data":[{"Package_UID":"U1","Package_No":"N1","Package_Date":"2026-03-01",
        "CoFarmer_ID__show":"绿源合作社","Other":{"x":1}}]})"));
    download();
    // The second server's address ends with "/": the paths begin with two slashes.
    EXPECT_EQ(paths, QStringList({producerPath(), packagePath()}));
    // Each request is form-encoded in UTF-8 and asks for UTF-8.
    ASSERT_EQ(headers.size(), 2);
    for (const auto &h : std::as_const(headers)) {
        EXPECT_EQ(h.value("content-type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        EXPECT_EQ(h.value("accept-charset"), QByteArray("utf-8"));
    }
    // The rows sort as text, so '17' comes before 'F1'. The old producer row is gone.
    EXPECT_EQ(producers(), "17|O'Neil 农场||0;F1|绿源合作社|城东区河口镇|0");
    EXPECT_EQ(packages(), "U1|N1|2026-03-01|绿源合作社");
    EXPECT_EQ(waitSteps, QStringList({"正在处理数据......", "生产单位信息下载成功", "正在处理数据......",
                                      "产品包装信息下载成功", "close"}));
    EXPECT_TRUE(presenter.texts().isEmpty());

    // The answer is read as UTF-8 whatever it declares.
    Reply latin = Reply::json(R"({"data":[{"CoFarmer_ID":"F2","CoFarmer_Name":"青山合作社"}]})");
    latin.contentType = "text/html; charset=iso-8859-1";
    route(producerPath(), latin);
    download();
    EXPECT_EQ(producers(), "F2|青山合作社||0");

    // An empty "data" empties the table.
    route(producerPath(), Reply::json(R"({"data":[]})"));
    download();
    EXPECT_EQ(producers(), QString());
}

// Each case resets T_PRODUCER to the single old row. Producers committed before the packages
// request fails stay in the table. If the producers answer fails, the old row stays. FoodPack
// keeps its old row in every case.
TEST_F(RegionalDownloadTest, FailuresKeepWhatWasCommitted)
{
    const Reply goodProducers = Reply::json(R"({"data":[{"CoFarmer_ID":"F1","CoFarmer_Name":"新单位"}]})");
    struct Case {
        QString name;
        Reply producers;
        Reply packages;
        QString producersAfter;
    };
    const QList<Case> cases{
        {"HTTP error between the tables", goodProducers, Reply::http(500), "F1|新单位||0"},
        {"packages not JSON", goodProducers, Reply::json("<html>busy</html>"), "F1|新单位||0"},
        {"producers not JSON", Reply::json("{\"data\":[{\"CoFarmer_ID\":\"F1\""), Reply::json("{}"), "old|旧单位|-|0"},
        {"no data", Reply::json(R"({"rows":[]})"), Reply::json("{}"), "old|旧单位|-|0"},
        {"data not an array", Reply::json(R"({"data":{"CoFarmer_ID":"F1"}})"), Reply::json("{}"), "old|旧单位|-|0"},
        {"an element no object", Reply::json(R"({"data":[{"CoFarmer_ID":"F1"},"F2"]})"), Reply::json("{}"),
         "old|旧单位|-|0"},
        {"a member an array", Reply::json(R"({"data":[{"CoFarmer_ID":["F1"]}]})"), Reply::json("{}"), "old|旧单位|-|0"},
        {"unreachable", Reply::close(), Reply::json("{}"), "old|旧单位|-|0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        db().ExecSQL("delete from T_PRODUCER", true);
        db().ExecSQL("insert into T_PRODUCER (PRODUCERID, PRODUCERNAMES) values ('old', '旧单位')", true);
        presenter.clear();
        waitSteps.clear();
        route(producerPath(), c.producers);
        route(packagePath(), c.packages);
        download();
        EXPECT_EQ(presenter.texts(), QStringList{"下载基础数据失败！请稍后再试"});
        // The wait form is closed last even when the download fails.
        EXPECT_EQ(waitSteps.value(waitSteps.size() - 1), "close");
        EXPECT_EQ(producers(), c.producersAfter);
        EXPECT_EQ(packages(), "oldpack|P0|-|-");
        EXPECT_EQ(lastLog().category, "DownloadBaseDataError");
    }
}

// With SecondServerActive set to N, no request is made. The operator gets a message and the form
// is closed.
TEST_F(RegionalDownloadTest, SecondServerOff)
{
    MyReg::WriteString("SystemOptions", "SecondServerActive", false, "N");
    download();
    EXPECT_EQ(presenter.texts(), QStringList{"请开启第二服务器！"});
    EXPECT_EQ(waitSteps, QStringList{"close"});
    EXPECT_TRUE(paths.isEmpty());
}

// ReadRows throws AppError on one row more than MaxRows, and on arrays nested 2000 deep.
TEST(RegionalAnswerTest, RowCountIsBounded)
{
    QByteArray body = "{\"data\":[";
    // i runs from 0 to MaxRows inclusive, giving MaxRows+1 objects, one past the bound.
    for (int i = 0; i <= TquenvaleDataTrans::MaxRows; ++i)
        body += i ? ",{}" : "{}";
    body += "]}";
    EXPECT_THROW(TquenvaleDataTrans::ReadRows(body, {"CoFarmer_ID"}), AppError);
    QByteArray deep = QByteArray(2000, '[') + QByteArray(2000, ']');
    EXPECT_THROW(TquenvaleDataTrans::ReadRows(deep, {"CoFarmer_ID"}), AppError);
}
