/*
 * Tests the writers of upload packages for the result and food-check tables, and the thread that
 * sends one result with its rechecks as XML. SetUp fills the dictionaries that result rows join,
 * and addResult and addFoodCheck add rows whose stored values the tests then look for in the
 * output. The package tests call a writer and read package.txt back, comparing it with bytes built
 * by the PackageLines helpers. ImportDataThreadTest starts a thread, waits until the thread object
 * is gone and has reported, and checks what the loopback server received. Clock::setNow fixes the
 * upload time that goes into packages and XML.
 */
#include "exchange/ImportDataThread.h"
#include "exchange/UploadCodes.h"
#include "exchange/UploadPackage.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "tests/exchange/PackageLines.h"
#include "tests/exchange/UploadFixture.h"

#include <QPointer>
#include <QTest>

using Reply = LoopbackSoapServer::Reply;

using namespace PackageLines;

// Records of the result and food-check tables with the dictionaries they join.
class RecordPackageTest : public UploadTest
{
protected:
    // The dictionary rows chain 010101 to 0101 to 01, so a result with SpecialsID 010101 shows 白菜
    // and 叶菜. ProducePlaceID P1 gives 本地, and UserID U1 gives 张三.
    void SetUp() override
    {
        UploadTest::SetUp();
        exec(QStringLiteral("INSERT INTO T_GreatKind (GreatKindID, GreatKind) VALUES ('01', '蔬菜类')"));
        exec(QStringLiteral("INSERT INTO T_LittleKind (LittleKindID, GreatKindID, LittleKind) VALUES ('0101', '01', '叶菜')"));
        exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES ('010101', '0101', '白菜')"));
        exec(QStringLiteral("INSERT INTO T_PRODUCEPLACE (ProducePlaceID, ProducePlace) VALUES ('P1', '本地')"));
        exec(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('U1', '张三', 'zs')"));
    }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        // ASSERT_TRUE in a void helper returns only from this helper, not from the test. The
        // failing SQL is printed with the message.
        ASSERT_TRUE(db().ExecSQL(sql, false, params)) << sql.toStdString();
    }
    QString file() const { return path(QStringLiteral("package.txt")); }
    QByteArray written() const { return readFile(QStringLiteral("package.txt")); }

    // The parameters fill SpecialsID, ProducePlaceID, UserID, Descript, RecheckNo and VResultGUID
    // in that order. With joined false, SpecialsID 999 and the null place and user match no
    // dictionary row, so every joined name comes out empty. The remark holds a CR LF, which the
    // written line must not contain.
    void addResult(const QString &guid, const QString &recheckOf, bool joined)
    {
        exec(QStringLiteral(
                 "INSERT INTO T_VRESULT (Channel, SpecialsID, ProducePlaceID, UserID, CHECKUNIT, RATE, TIMEDO, "
                 "PRODUCER, PRODUCEDATE, BARCODE, COMPANY, ICTNames, PROVIDERTYPE, SONGJIANDATE, SONGJIANBASENUM, "
                 "UseUnitID, Descript, RecheckNo, SampleNo, VResultGUID, DealWithResult, DealWithAmount, "
                 "DealWithUnitID, InspectedCompanyNo, InspectedAddr, Farmer, CheckMode, UPLOADDATE) VALUES "
                 "('1', ?, ?, ?, '检测站', 45.678, '2024-05-01 08:03:04', 'A&B <合作社>', NULL, 'BC1', '市场', "
                 "'ICT', 'QCARD', '2024-04-30', 12.5, 1, ?, ?, '2405010001', ?, NULL, NULL, NULL, 'C9', '路1号', "
                 "'王五', '抽检', '2024-05-02 09:00:00')"),
             {joined ? QStringLiteral("010101") : QStringLiteral("999"), joined ? QStringLiteral("P1") : QString(),
              joined ? QStringLiteral("U1") : QString(), QStringLiteral("两行\r\n备注"), recheckOf, guid});
    }

    // Item keys are id-1 through id-items, so tests can find item lines by prefix. An items count
    // of 0 adds a record without items.
    void addFoodCheck(const QString &id, const QString &sample, int items, int checkType = 1)
    {
        exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, FarmID, CheckType, GreatKind, LittleKind, "
                            "SampleName, CheckDate, SampleType, BillNo, Lable, weave, SampleAdress, VerdictID) "
                            "VALUES (?, 'S001', ?, '蔬菜类', '叶菜', ?, '2024-05-01 08:03:04', 2, 'J240001', "
                            "'牌', '李四', '摊位3', 1)"),
             {id, checkType, sample});
        for (int i = 1; i <= items; ++i)
            exec(QStringLiteral("INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, VerdictID, "
                                "CheckProject, ResultValue, Dilute, CheckProjectType, RgtPoduce) "
                                "VALUES (?, ?, 1, '有机磷', '未检出', 2.5, '农残', '厂')"),
                 {id + QStringLiteral("-") + QString::number(i), id});
    }
};

// One result has every join and one has none, and both are written. The second line differs from
// the first only in its key, its GUID and its empty names.
TEST_F(RecordPackageTest, PesticideBytesWithAndWithoutJoinedNames)
{
    addResult(QStringLiteral("G1"), QString(), true);
    addResult(QStringLiteral("G2"), QString(), false);
    // The upload date is the time the package is made, not the one stored (2024-05-02 09:00:00).
    Clock::setNow(QDateTime(QDate(2024, 5, 3), QTime(10, 11, 12)));

    // The clause keeps rows whose ISSEND is null, which here means both rows.
    const PackageResult r = WritePesticidePackage(QStringLiteral("S001"), QStringLiteral("pw"), file(),
                                                  QStringLiteral("WHERE T_VRESULT.ISSEND IS NULL"));

    EXPECT_EQ(r.packedKeys.size(), 2);
    // These fields do not depend on the joins. The null PRODUCEDATE becomes the zero date, and the
    // date-only SONGJIANDATE gains 00:00:00. The remark loses its line break, and the null
    // RecheckNo becomes an empty field.
    const QStringList tail{"45.678", "2024-05-01 08:03:04", "2024-05-03 10:11:12", "A&B <合作社>", Zero, "BC1",
                           "市场", "QCARD", "ICT", "2024-04-30 00:00:00", "12.5", "1", "两行备注", "", "2405010001"};
    // The record keys are read from r.packedKeys because the writer makes them; the test does not
    // choose them.
    EXPECT_EQ(written(),
              header("v2010_1") +
                  line(QStringList{r.packedKeys.value(0), "检测站", "本地", "白菜", "叶菜", "张三"} + tail +
                       QStringList{"G1", "", "", "", "C9", "路1号"}) +
                  line(QStringList{r.packedKeys.value(1), "检测站", "", "", "", ""} + tail +
                       QStringList{"G2", "", "", "", "C9", "路1号"}));
}

// One record with two items is written in each of the three item formats. Each case checks its
// header tag and the field counts of the record and item lines.
TEST_F(RecordPackageTest, ItemFormatsHaveTheirColumnCounts)
{
    addFoodCheck(QStringLiteral("{F1}"), QStringLiteral("白菜"), 2);
    struct Case {
        PackageResult (*writer)(const QString &, const QString &, const QString &, const QString &,
                                const QVariantList &);
        const char *tag;
        int columns;
        int itemColumns;
    };
    for (const Case &c : {Case{WriteOthersPackage, "v2010_uc1", 32, 9}, Case{WriteGCPackage, "v2010_gc1", 38, 10},
                          Case{WriteMBYPackage, "v1MBYCheck", 34, 19}}) {
        SCOPED_TRACE(c.tag);
        // An empty clause with no parameters selects every food-check record.
        const PackageResult r = c.writer(QStringLiteral("S001"), QStringLiteral("pw"), file(), QString(), {});
        EXPECT_EQ(r.result, 1);
        // Splitting on '\n' leaves '\r' at the end of each part, and the final CR LF leaves an
        // empty last part.
        const QList<QByteArray> lines = written().split('\n');
        ASSERT_EQ(lines.size(), 8);  // three header lines, a record, "[Items]", two items, and the end
        EXPECT_EQ(lines[2], QByteArray(c.tag) + '\r');
        // A line of n fields holds n-1 separators, so the others format, with 32 columns, has 31
        // bytes of 0x14.
        EXPECT_EQ(lines[3].count(S), c.columns - 1);
        EXPECT_TRUE(lines[3].startsWith("{F1}\x14S001\x14"));
        EXPECT_EQ(lines[4], "[Items]\r");
        EXPECT_EQ(lines[5].count(S), c.itemColumns - 1);
        // The item line starts with its own key, its record's key and VerdictID 1. The literal is
        // split so that "\x14" and "1" are not read as one longer hex escape.
        EXPECT_TRUE(lines[5].startsWith("{F1}-1\x14{F1}\x14" "1\x14"));
        EXPECT_EQ(lines[7], QByteArray());
    }
    // Spot checks of positions the server reads: the misspelt columns and the microplate tail.
    WriteGCPackage(QStringLiteral("S001"), QStringLiteral("pw"), file(), QString(), {});
    // These are the record line's fields, counted from 0.
    const QList<QByteArray> gc = written().split('\n')[3].split(S);
    EXPECT_EQ(Gbk::decode(gc[19]), QStringLiteral("牌"));      // Lable
    EXPECT_EQ(Gbk::decode(gc[22]), QStringLiteral("摊位3"));   // SampleAdress
    EXPECT_EQ(Gbk::decode(gc[32]), QStringLiteral("李四"));    // weave
    // An empty start date is written as the zero date. It is plain ASCII, so it is compared
    // without decoding.
    EXPECT_EQ(gc[24], "1899-12-30 00:00:00");                  // StartCheckDate, empty
    WriteMBYPackage(QStringLiteral("S001"), QStringLiteral("pw"), file(), QString(), {});
    const QList<QByteArray> mby = written().split('\n');
    // mid(32) takes the last two fields of the 34-column record, SampleType 2 and BillNo. The last
    // field keeps the line's '\r'.
    EXPECT_EQ(mby[3].split(S).mid(32), (QList<QByteArray>{"2", "J240001\r"}));
    const QList<QByteArray> item = mby[5].split(S);
    EXPECT_EQ(Gbk::decode(item[10]), QStringLiteral("厂"));  // RgtPoduce
    EXPECT_EQ(item[13], "2.5");                               // Dilute
}

// The record whose sample is 通道3 is the one the writers treat as not filled in and ask about. The
// other two records pass.
TEST_F(RecordPackageTest, RecordsNotFilledInAreAskedAbout)
{
    addFoodCheck(QStringLiteral("{F1}"), QStringLiteral("白菜"), 1);
    addFoodCheck(QStringLiteral("{F2}"), QStringLiteral("通道3"), 1);
    addFoodCheck(QStringLiteral("{F3}"), QStringLiteral("萝卜"), 1);
    const QString question = QStringLiteral("您上传的数据中食品大类小类和样品名称中至少有一项没有正确填写,您要继续上传数据吗?");

    // Answering yes continues the package without that record.
    presenter.answer(true);
    PackageResult r = WriteOthersPackage(QStringLiteral("S001"), QStringLiteral("pw"), file(), QString());
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.packedKeys, (QStringList{QStringLiteral("{F1}"), QStringLiteral("{F3}")}));
    // After the yes, a second message says that this record will not be uploaded.
    EXPECT_EQ(presenter.texts(), (QStringList{question, QStringLiteral("本条数据将不会上传,单击确定继续下一条数据!")}));
    QList<QByteArray> lines = written().split('\n');
    // Nine parts: three header lines, two records, "[Items]", two items and the empty end. The
    // item of the skipped record is left out as well.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[3].startsWith("{F1}\x14"));
    EXPECT_TRUE(lines[4].startsWith("{F3}\x14"));
    EXPECT_TRUE(lines[6].startsWith("{F1}-1\x14"));
    EXPECT_TRUE(lines[7].startsWith("{F3}-1\x14")) << "the items of a record left out stay out";

    presenter.clear();
    // Answering no stops the package. The result is 0, only {F1} has been packed, and no "[Items]"
    // section is written: three header lines, one record and the empty end.
    presenter.answer(false);
    r = WriteMBYPackage(QStringLiteral("S001"), QStringLiteral("pw"), file(), QString());
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.packedKeys, QStringList{QStringLiteral("{F1}")});
    lines = written().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_FALSE(written().contains("[Items]"));
}

// No records exist and CheckType 2 matches none. The header and the "[Items]" line are still
// written, unlike after a refusal.
TEST_F(RecordPackageTest, EmptySelectionOfAnItemFormat)
{
    WriteGCPackage(QStringLiteral("S001"), QStringLiteral("pw"), file(), QStringLiteral("WHERE CheckType = ?"), {2});
    EXPECT_EQ(written(), header("v2010_gc1") + "[Items]\r\n");
}

class ImportDataThreadTest : public RecordPackageTest
{
protected:
    // The callback holds its own copy of the shared list, so the list lives as long as the thread
    // can still report. The wait needs both the destruction of the thread object, which QPointer
    // turns into null, and at least one result, within 15 seconds. processEvents then delivers any
    // queued report.
    QList<QPair<int, QString>> send(const QString &key)
    {
        auto results = std::make_shared<QList<QPair<int, QString>>>();
        // The object is not deleted here; the wait expects it to be gone by the time the send
        // ends.
        auto *thread = new ImportDataThread;
        thread->SetResultKey(key);
        thread->SetOnKeyedResult([results](int code, const QString &k) { results->append({code, k}); });
        QPointer<ImportDataThread> alive(thread);
        thread->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive && !results->isEmpty(); }, 15000));
        QCoreApplication::processEvents();
        return *results;
    }
};

// G2 is a recheck of G1 and G3 is unrelated. Sending G1 therefore makes two calls, one for the
// result and one for its recheck, and never one for G3. The server answers 2 to each call, and the
// thread reports code 4 for G1.
TEST_F(ImportDataThreadTest, SendsTheResultAndItsRecheckAsEscapedXml)
{
    // The thread reads the station and password from these settings and sends them as AFarmID and
    // APW.
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QStringLiteral("S001"));
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegPwd"), false, QStringLiteral("pw"));
    addResult(QStringLiteral("G1"), QString(), true);
    addResult(QStringLiteral("G2"), QStringLiteral("G1"), true);
    addResult(QStringLiteral("G3"), QString(), true);
    server->on(QStringLiteral("ImportCheckData"), [](const auto &) { return Reply::integer(2); });
    Clock::setNow(QDateTime(QDate(2024, 5, 3), QTime(10, 11, 12)));

    EXPECT_EQ(send(QStringLiteral("G1")), (QList<QPair<int, QString>>{{4, QStringLiteral("G1")}}));

    const auto calls = server->calls(QStringLiteral("ImportCheckData"));
    ASSERT_EQ(calls.size(), 2);
    const auto &p = calls[0].params;
    EXPECT_EQ(p.value(QStringLiteral("AFarmID")), QStringLiteral("S001"));
    EXPECT_EQ(p.value(QStringLiteral("APW")), QStringLiteral("pw"));
    EXPECT_EQ(p.value(QStringLiteral("AVer")), QStringLiteral("v6"));
    const QString xml = p.value(QStringLiteral("ACheckData"));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<T_VRESULT><VRESULTID>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<ProducePlace>本地</ProducePlace><Specials>白菜</Specials>"
                                            "<LittleKind>叶菜</LittleKind><UserName>张三</UserName><RATE>45.678</RATE>"
                                            "<TIMEDO>2024-05-01 08:03:04</TIMEDO>"
                                            "<UPLOADDATE>2024-05-03 10:11:12</UPLOADDATE>")));  // the time it was sent
    // The producer's &, < and > are escaped as entities, and the null produce date appears as the
    // zero date.
    EXPECT_TRUE(xml.contains(QStringLiteral("<PRODUCER>A&amp;B &lt;合作社&gt;</PRODUCER><PRODUCEDATE>1899-12-30 00:00:00"
                                            "</PRODUCEDATE>")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("<Farmer>王五</Farmer><CheckMode>抽检</CheckMode></T_VRESULT>")));
    // The XML itself travelled escaped inside the envelope.
    EXPECT_TRUE(calls[0].body.contains("&lt;T_VRESULT&gt;&lt;VRESULTID&gt;"));
}

// In each case one of the two calls, the result or its recheck, fails. Either way the key is
// reported as XmlUploadFailed.
TEST_F(ImportDataThreadTest, AnyFailedRowFailsTheUpload)
{
    addResult(QStringLiteral("G1"), QString(), true);
    addResult(QStringLiteral("G2"), QStringLiteral("G1"), true);
    struct Case {
        const char *name;
        Reply first, second;
    };
    // A 300 ms request limit makes the reply delayed by 3000 ms count as a time-out.
    setRequestTimeout(300);
    for (const Case &c : {Case{"negative and positive", Reply::integer(-1), Reply::integer(1)},
                          Case{"fault", Reply::integer(1), Reply::faultWith(QStringLiteral("bad"))},
                          // It would read as 1, a stored row.
                          Case{"undefined entity", Reply::integer(1),
                               Reply::bytes(LoopbackSoapServer::Envelope(QStringLiteral("ImportCheckData"),
                                                                         QStringLiteral("1&bogus;2")))},
                          Case{"time-out", Reply::integer(1).after(3000), Reply::integer(1)}}) {
        SCOPED_TRACE(c.name);
        // The two queued replies answer the result's call and the recheck's call in that order.
        server->once(QStringLiteral("ImportCheckData"), c.first);
        server->once(QStringLiteral("ImportCheckData"), c.second);
        EXPECT_EQ(send(QStringLiteral("G1")), (QList<QPair<int, QString>>{{UploadCode::XmlUploadFailed, "G1"}}));
    }
    // A key that matches no row is reported with code 0.
    EXPECT_EQ(send(QStringLiteral("none")), (QList<QPair<int, QString>>{{0, "none"}}));
}
