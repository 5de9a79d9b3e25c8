// The microplate record query against a fixture of stored tests: the filters (whole days), the details, viewing a
// test in the enzyme-immunoassay window, the print, and both sends to a loopback file service.
#include "tests/microplate/MicroplateWindowFixture.h"

#include "exchange/DataTransThread.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "foundation/text/Gbk.h"
#include "foundation/widgets/DateEdit.h"
#include "microplate/forms/MBYCheckQuery.h"
#include "microplate/forms/RegisterMicroplateWindows.h"
#include "platform/ShellOpen.h"
#include "tests/support/LoopbackSoapServer.h"
#include "tests/support/QueryPlan.h"
#include "tests/support/RtfReader.h"
#include "tests/support/Tasks.h"
#include "tests/support/UploadTimes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// 96 values "0.001" .. "0.096" (after `base`) as a test stores them.
QString mbyQueryValues(int count = 96, double base = 0)
{
    // Numbers the values from 1 to count and adds each thousandth to base. The default gives
    // "0.001" to "0.096", count 95 stops at "0.095", and base 0.5 starts at "0.501".
    // QString::number writes each in its shortest form, and the list is joined with commas, the
    // form addTest stores in CKValues.
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts << QString::number(base + i / 1000.0);
    return parts.join(QLatin1Char(','));
}

}  // namespace

// Fixture that gives every test a fixed clock, a shell opener that only records its targets, and
// transfer settings aimed at a loopback file service. Its helpers store tests and their records
// straight into the database before the query window is opened.
class MBYCheckQueryTest : public MicroplateWindowTest
{
protected:
    // The base fixture's SetUp runs first. The clock is then fixed at 2024-05-10 09:30:00, from
    // which come the default range (2024-04-10 to 2024-05-10), the upload times and the print's
    // file name result093000.rtf that the tests below expect.
    void SetUp() override
    {
        MicroplateWindowTest::SetUp();
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0)));
        // Files the print would open are collected in opened instead of being shown; returning
        // true reports the opening as done.
        ShellOpen::SetOpener([this](const QString &target) {
            opened << target;
            return true;
        });
        // The transfer address is the loopback server's host and port, so both sends reach it; the
        // registration id and password go in the System section.
        setting(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), server.hostAndPort());
        setting(QStringLiteral("System"), QStringLiteral("MyRegID"), QStringLiteral("S-1"));
        setting(QStringLiteral("System"), QStringLiteral("MyRegPwd"), QStringLiteral("pw1"));
        // Registers the microplate windows with WindowRegistry, which open() asks for the query
        // window.
        RegisterMicroplateWindows();
    }
    void TearDown() override
    {
        // An upload runs on DataTransThread instances. Waiting up to 30 s for their count to reach
        // zero, then delivering their queued events, keeps any upload from reporting to the query
        // window after it is deleted.
        EXPECT_TRUE(QTest::qWaitFor([] { return DataTransThread::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
        delete TFrmMBYCheckQuery::Instance();
        // The opener captures this fixture, so it is cleared before the fixture goes away.
        ShellOpen::SetOpener({});
        MicroplateWindowTest::TearDown();
    }
    // ASSERT_TRUE in a helper only leaves the helper; the failure is still recorded against the
    // running test.
    static void setting(const QString &section, const QString &key, const QString &value)
    {
        ASSERT_TRUE(MyReg::WriteString(section, key, false, value));
    }
    // Stores one test: its key, the scheme name in Solutions, the plate values in CKValues, its
    // date, and its CKJudge, which the list's validity choice filters on (see the first test).
    void addTest(const QString &id, const QString &date, const QString &scheme, int judge,
                 const QString &values = mbyQueryValues())
    {
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_CheckRecord (CheckRecordID, Solutions, CKValues, "
                                                "CheckDate, CKJudge) values (?, ?, ?, ?, ?)"),
                                 false, {id, scheme, values, date, judge}));
    }
    // Stores one record of a test and its single item. BillNo is "No-" plus the key, the item's
    // key is "I-" plus it, and the item has a fixed project, standard and kind numbers K1 and K2.
    // A null test leaves CheckRecordID empty. The default isSend stores IsSend as NULL, which the
    // sends treat like unsent.
    void addRecord(const QString &id, const QVariant &test, int checkType, const QVariant &isSend = {})
    {
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_FoodCheck (FoodCheckID, CheckRecordID, BillNo, "
                                                "CheckType, IsSend, SampleName) values (?, ?, ?, ?, ?, '猪肉')"),
                                 false, {id, test, QStringLiteral("No-") + id, checkType, isSend}));
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID, "
                                                "CheckProject, CheckStandard, StandardValue, ResultValue, "
                                                "CheckKindNo, DiseaseID) values (?, ?, '瘦肉精', 'GB 1', '<=3', "
                                                "'1.5', 'K1', 'K2')"),
                                 false, {QStringLiteral("I-") + id, id}));
    }
    // Shows the query window through the registry and waits for its background reads, so callers
    // get a settled window.
    TFrmMBYCheckQuery &open()
    {
        auto shown = WindowRegistry::instance().show(WindowKind::MBYCheckQuery);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(Tasks::WaitAll());  // the tests and the first one's records
        return *qobject_cast<TFrmMBYCheckQuery *>(shown->value<QObject *>());
    }
    // Reads the keys in the list's own order, so comparisons check the newest-first order as well
    // as the members.
    static QStringList listed(const TFrmMBYCheckQuery &w)
    {
        QStringList ids;
        for (int r = 0; r < w.ADOQuery1->recordCount(); ++r)
            ids << w.ADOQuery1->value(r, QStringLiteral("CheckRecordID")).toString();
        return ids;
    }
    // Keys of every record marked sent, sorted by key so the result does not depend on the order
    // the sends wrote them.
    QStringList sentRecords()
    {
        return db().GetValueList(QStringLiteral("select FoodCheckID from T_FoodCheck where IsSend = 1 "
                                                "order by FoodCheckID"),
                                 QStringLiteral("FoodCheckID"));
    }
    // The upload's end, and the tests listed again after it.
    void waitForUpload()
    {
        // Delivering the finished upload's events lets the window act on the send's end; the tasks
        // it starts then are waited for too.
        EXPECT_TRUE(QTest::qWaitFor([] { return DataTransThread::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(Tasks::WaitAll());
    }

    // Loopback SOAP service the transfer address points at. Tests read the calls it took and the
    // upload it assembled for a FileGUID, and set finalStatus to make it refuse.
    LoopbackSoapServer server;
    // Targets handed to the shell opener, in order.
    QStringList opened;
};

TEST_F(MBYCheckQueryTest, ListsTestsByWholeDaysSchemeAndValidity)
{
    // Today is 2024-05-10. {T1}, at 23:59 on the last day, and {T2}, at 00:00 on the first day,
    // fall inside the whole-day range. {T3}, one second before it, and {T4}, at the next midnight,
    // fall outside. {T5} is left out by its CKJudge of 2, and {T6} is inside.
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 23:59:00"), QStringLiteral("瘦肉精快检"), 0);
    addTest(QStringLiteral("{T2}"), QStringLiteral("2024-04-10 00:00:00"), QStringLiteral("瘦肉精"), 0);
    addTest(QStringLiteral("{T3}"), QStringLiteral("2024-04-09 23:59:59"), QStringLiteral("瘦肉精"), 0);
    addTest(QStringLiteral("{T4}"), QStringLiteral("2024-05-11 00:00:00"), QStringLiteral("瘦肉精"), 0);
    addTest(QStringLiteral("{T5}"), QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("瘦肉精"), 2);
    addTest(QStringLiteral("{T6}"), QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("禽流感"), 0);
    // A test without a scheme is never listed.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_CheckRecord (CheckRecordID, CheckDate, CKJudge) values "
                                            "('{T7}', '2024-05-02 08:00:00', 0)"),
                             false));
    // CheckKind names both numbers each item carries, CheckKindNo K1 and DiseaseID K2, so the
    // details can join them into "猪-口蹄疫".
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into CheckKind (CheckKindNo, CheckKindName) values ('K1', '猪'), "
                                            "('K2', '口蹄疫')"),
                             false));
    // Only {T1} and {T2} get records; {T6} is listed without any.
    addRecord(QStringLiteral("{F1}"), QStringLiteral("{T1}"), 2);
    addRecord(QStringLiteral("{F2}"), QStringLiteral("{T2}"), 2);

    // Opening: the 30 days before today and today, every valid test.
    TFrmMBYCheckQuery &w = open();
    EXPECT_EQ(w.deBegin->value(), QDate(2024, 4, 10));
    EXPECT_EQ(w.deEnd->value(), QDate(2024, 5, 10));
    // Newest first: {T1} (05-10), {T6} (05-01), {T2} (04-10). {T7} has no scheme and is not
    // listed.
    EXPECT_EQ(listed(w), (QStringList{"{T1}", "{T6}", "{T2}"}));
    // The details of the current (newest) test, with the names of its check kinds.
    ASSERT_EQ(w.qryCheckRecord->recordCount(), 1);
    EXPECT_EQ(w.qryCheckRecord->text(0, QStringLiteral("BillNo")), QStringLiteral("No-{F1}"));
    EXPECT_EQ(w.qryCheckRecord->text(0, QStringLiteral("DiseaseName")), QStringLiteral("猪-口蹄疫"));
    // Row 2 is {T2}. Choosing a row reads its records in the background, so the check waits for
    // the tasks first.
    w.setCurrentRow(2);
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(w.qryCheckRecord->text(0, QStringLiteral("BillNo")), QStringLiteral("No-{F2}"));

    // The expected {T1} and {T2} show the name is matched without its spaces and as part of the
    // scheme: "瘦肉精快检" and "瘦肉精" match, "禽流感" does not.
    w.edtCaseName->setText(QStringLiteral(" 瘦肉 "));
    w.RunQuery();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed(w), (QStringList{"{T1}", "{T2}"}));
    // Index 2 lists the tests with CKJudge 2, here {T5} only, still within the dates and the name.
    // It has no records, so the details are empty.
    w.cxComboBox1->setCurrentIndex(2);
    w.RunQuery();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed(w), QStringList{"{T5}"});
    EXPECT_EQ(w.qryCheckRecord->recordCount(), 0);
    w.cxComboBox1->setCurrentIndex(0);
    // Empty dates drop both bounds, so all four tests that pass the name filter are listed, {T4}
    // of the next day first. {T6} still fails the name and {T5} the validity.
    w.deBegin->clear();
    w.deEnd->clear();
    w.RunQuery();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed(w), (QStringList{"{T4}", "{T1}", "{T2}", "{T3}"}));

    // A double click edits the record in the other-method entry, its values read-only.
    QVariantList asked;
    // The handler keeps the arguments the query window passes when it shows the other-method
    // entry, and answers true as if shown.
    WindowRegistry::instance().registerShow(WindowKind::CheckOthersResult, [&](QObject *, const QVariantList &args) {
        asked = args;
        return QVariant(true);
    });
    // The same filters list {T4}, {T1}, {T2}, {T3}, so row 1 is {T1}, and its single record {F1}
    // becomes the current detail.
    w.RunQuery();
    ASSERT_TRUE(Tasks::WaitAll());
    w.setCurrentRow(1);
    ASSERT_TRUE(Tasks::WaitAll());
    w.cxGrid2->setCurrentIndex(w.qryCheckRecord->index(0, 0));
    w.DetailDoubleClick();
    // The expected arguments are true, the record's key and false, and no message is shown on the
    // way.
    EXPECT_EQ(asked, (QVariantList{true, QStringLiteral("{F1}"), false}));
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(MBYCheckQueryTest, ViewingHandsTheStoredValuesToTheEnzymeWindow)
{
    // The saved scheme differs from the defaults in ABSList, which the gone-scheme case below
    // compares against.
    saveScheme(QStringLiteral("方案一"), [](stSysSolution &s) {
        s.RowSNum = 12;
        s.ABSList = QStringLiteral("A1");
    });
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 0);
    // {T2} has 95 values and {T3} 96 entries whose last is "x"; both are refused. {T4}'s scheme
    // has no saved file, and its values run from 0.501.
    addTest(QStringLiteral("{T2}"), QStringLiteral("2024-05-09 08:00:00"), QStringLiteral("方案一"), 0,
            mbyQueryValues(95));
    addTest(QStringLiteral("{T3}"), QStringLiteral("2024-05-08 08:00:00"), QStringLiteral("方案一"), 0,
            mbyQueryValues(95) + QStringLiteral(",x"));
    addTest(QStringLiteral("{T4}"), QStringLiteral("2024-05-07 08:00:00"), QStringLiteral("已删除"), 0,
            mbyQueryValues(96, 0.5));
    TFrmMBYCheckQuery &w = open();
    ASSERT_EQ(listed(w), (QStringList{"{T1}", "{T2}", "{T3}", "{T4}"}));

    // Values that are not 96 numbers: nothing happens, the model is untouched.
    for (int row : {1, 2}) {
        w.setCurrentRow(row);
        ASSERT_TRUE(Tasks::WaitAll());
        w.tbAdd->click();
        EXPECT_EQ(TfrmMBYCheck::Instance(), nullptr);
        EXPECT_TRUE(MBYMod::Instance().SolutionName.isEmpty());
    }

    w.setCurrentRow(0);
    ASSERT_TRUE(Tasks::WaitAll());
    // {T1} has 96 numbers and a saved scheme, so viewing creates the enzyme window and loads that
    // scheme into MBYMod.
    w.tbAdd->click();
    TfrmMBYCheck *enzyme = TfrmMBYCheck::Instance();
    ASSERT_NE(enzyme, nullptr);
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("方案一"));
    // Column by column: value 2 is B1, value 9 is A2.
    EXPECT_EQ(cell(*enzyme, QStringLiteral("B1")).Lines, QStringList{"0.002"});
    // Value n sits in column (n-1)/8 + 1 and row (n-1)%8, so 9 is row A of column 2, "0.009".
    EXPECT_EQ(cell(*enzyme, QStringLiteral("A2")).Lines, QStringList{"0.009"});
    EXPECT_EQ(cell(*enzyme, QStringLiteral("C5")).Type, TGridCell::Sample);
    // The button whose click saves a read (ToolButton3Click in later tests) is off while a stored
    // test is viewed.
    EXPECT_FALSE(enzyme->ToolButton3->isEnabled());

    // A scheme whose file is gone is shown with the defaults.
    w.setCurrentRow(3);
    ASSERT_TRUE(Tasks::WaitAll());
    w.tbAdd->click();
    // The test's scheme name is still taken, but the solution is a default-constructed
    // stSysSolution. The plate takes {T4}'s own values, 0.501 in A1.
    EXPECT_EQ(MBYMod::Instance().SolutionName, QStringLiteral("已删除"));
    EXPECT_EQ(MBYMod::Instance().Solution.ABSList, stSysSolution().ABSList);
    EXPECT_EQ(cell(*enzyme, QStringLiteral("A1")).Lines.value(0), QStringLiteral("0.501"));
}

TEST_F(MBYCheckQueryTest, PrintsTheCurrentTestWithItsRecords)
{
    TFrmMBYCheckQuery &w = open();
    // With nothing listed, the print only shows its no-records message.
    w.tbPrint->click();
    EXPECT_EQ(presenter.texts(), QStringList{"没有可打印的记录"});
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 0);
    addTest(QStringLiteral("{T2}"), QStringLiteral("2024-05-09 08:00:00"), QStringLiteral("方案二"), 0);
    addRecord(QStringLiteral("{F1}"), QStringLiteral("{T1}"), 2);
    addRecord(QStringLiteral("{F2}"), QStringLiteral("{T1}"), 2);
    w.RunQuery();
    ASSERT_TRUE(Tasks::WaitAll());
    // Row 1 is {T2}, which has no records, and it gets the same message, so a test is printed only
    // with records.
    w.setCurrentRow(1);
    ASSERT_TRUE(Tasks::WaitAll());
    w.tbPrint->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("没有可打印的记录"));

    w.setCurrentRow(0);
    ASSERT_TRUE(Tasks::WaitAll());
    // The window is made active and the list focused so the Escape key sent to cxGrid1 below
    // reaches it.
    QApplication::setActiveWindow(&w);
    w.cxGrid1->setFocus();
    {
        // The document is written beside the window: held at its first record, the window's thread goes on and the
        // print button waits; Escape in the list cancels it, and nothing is written or opened.
        Tasks::HeldStep hold;
        w.tbPrint->click();
        // waitHeld returns once the writing task is stopped at its first record.
        ASSERT_TRUE(hold.waitHeld());
        bool fired = false;
        // A zero-time timer on the window can only fire while the window's event loop runs, which
        // shows the held print does not block it.
        QTimer::singleShot(0, &w, [&fired] { fired = true; });
        EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }));
        // While the task runs, the window reports it and keeps the print button off.
        EXPECT_TRUE(w.IsTaskRunning());
        EXPECT_FALSE(w.tbPrint->isEnabled());
        QTest::keyClick(w.cxGrid1, Qt::Key_Escape);
    }
    // After the cancel, nothing was opened and TMP holds no file, hidden ones included, so no
    // partial document is left; the button is on again.
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(path(QStringLiteral("TMP"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(w.tbPrint->isEnabled());

    w.tbPrint->click();
    ASSERT_TRUE(Tasks::WaitAll());
    // The file is written under TMP with the clock's time, 09:30:00, in its name and handed to the
    // opener.
    ASSERT_EQ(opened, QStringList{path(QStringLiteral("TMP/result093000.rtf"))});
    const QString text = RtfReader::ReadFile(opened[0]);
    // The document carries the test's date, scheme and validity, the item's project, standard and
    // limit, and each record's bill number followed by a tab and its result.
    for (const char *part : {"2024-05-10", "方案一", "有效", "瘦肉精", "GB 1", "<=3", "No-{F1}\t1.5", "No-{F2}\t1.5"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

    // Without MBYCheckRpt.RTF in the fixture's path, the print is not made and the window shows
    // its saving-failed message.
    QFile::remove(path(QStringLiteral("MBYCheckRpt.RTF")));
    w.tbPrint->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("转存失败！"));
}

// A test's details are read through its records' index and their items' index, never by reading every record or
// item of the station.
TEST_F(MBYCheckQueryTest, DetailsAreReadByIndexOnly)
{
    // QueryPlan asks the database to plan the details' select for {T1}. ScansWhole looks for a
    // step that reads a table whole, and the plan is printed on failure.
    const QStringList plan = QueryPlan(db().adoConn(), MBYRecordQuery::DetailSelect(), {QStringLiteral("{T1}")});
    EXPECT_FALSE(ScansWhole(plan)) << plan.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MBYCheckQueryTest, ListsAndPrintsTheVerdictsNameTheUnitAndWhyAResultIsMissing)
{
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 0);
    // Each row gives one record and its item: the result, the verdict stored on both, the item's
    // unit, and NoValue for a sample well. A null NoValue means no sample row at all.
    const struct {
        const char *id;
        QVariant result, verdict, unit, noValue;
    } records[] = {
        {"{F1}", "0.160", 1, "μg/kg", 0},
        {"{F2}", "6.000", 2, "μg/kg", 0},
        {"{F3}", QVariant(), 0, "μg/kg", 3},     // below the curve: no value, no verdict
        {"{F4}", "1.100", 0, QVariant(), QVariant()},  // saved before the wells were kept: doubtful
    };
    for (const auto &r : records) {
        const QString id = QString::fromLatin1(r.id);
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_FoodCheck (FoodCheckID, CheckRecordID, BillNo, CheckType, "
                                                "VerdictID) values (?, '{T1}', ?, 2, ?)"),
                                 false, {id, QStringLiteral("No-") + id, r.verdict}));
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, "
                                                "ResultValue, VerdictID, Unit) values (?, ?, '克伦特罗', ?, ?, ?)"),
                                 false, {QStringLiteral("I-") + id, id, r.result, r.verdict, r.unit}));
        if (!r.noValue.isNull())
            ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_CheckRecordSample (FoodCheckID, CheckRecordID, Wells, "
                                                    "NoValue) values (?, '{T1}', 'C1', ?)"),
                                     false, {id, r.noValue}));
    }
    TFrmMBYCheckQuery &w = open();
    // All four are CheckType 2 records of {T1}, the only listed test, so all are the current
    // details.
    ASSERT_EQ(w.qryCheckRecord->recordCount(), 4);
    QStringList shown;
    for (int row = 0; row < 4; ++row)
        shown << QStringList{w.qryCheckRecord->text(row, QStringLiteral("ResultText")),
                             w.qryCheckRecord->text(row, QStringLiteral("Unit")),
                             w.qryCheckRecord->text(row, QStringLiteral("VerdictName"))}
                     .join(QLatin1Char('|'));
    // Verdict 1 shows 阴性 and verdict 2 shows 阳性. {F3}'s NoValue of 3 shows the below-curve text
    // with no verdict. {F4}, with no sample row and no unit, shows its result and 可疑 with an empty
    // unit.
    EXPECT_EQ(shown, (QStringList{"0.160|μg/kg|阴性", "6.000|μg/kg|阳性", "低于曲线范围|μg/kg|", "1.100||可疑"}));
    const auto captionOf = [&](const char *field) {
        return w.qryCheckRecord->headerData(w.qryCheckRecord->columnOfField(QLatin1String(field)), Qt::Horizontal)
            .toString();
    };
    EXPECT_EQ(captionOf("ResultText"), QStringLiteral("检测结果"));
    EXPECT_EQ(captionOf("Unit"), QStringLiteral("单位"));
    EXPECT_EQ(captionOf("VerdictName"), QStringLiteral("检测结论"));
    // columnOfField gives a negative index for a field that is not a column.
    EXPECT_LT(w.qryCheckRecord->columnOfField(QStringLiteral("VerdictID")), 0);  // the number is not shown

    // The print's "检测结果" and "检测结论": the result with its unit and the verdict's name.
    w.tbPrint->click();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_EQ(opened.size(), 1);
    const QString text = RtfReader::ReadFile(opened[0]);
    // Records are printed tab-separated as bill number, result with its unit after a space, and
    // verdict name. An empty unit leaves no space, and an empty verdict leaves an empty field.
    for (const char *line : {"No-{F1}\t0.160 μg/kg\t阴性", "No-{F2}\t6.000 μg/kg\t阳性", "No-{F3}\t低于曲线范围\t\t",
                             "No-{F4}\t1.100\t可疑"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

// The records' columns show the standards, the dilution and every other text whole, also those of a test followed
// later whose texts are wider; a query reads the current test's records once.
TEST_F(MBYCheckQueryTest, TheDetailColumnsShowTheStandardsAndTheDilutionWhole)
{
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 0);
    addTest(QStringLiteral("{T2}"), QStringLiteral("2024-05-09 08:00:00"), QStringLiteral("方案一"), 0);
    addRecord(QStringLiteral("{F1}"), QStringLiteral("{T1}"), 2);
    addRecord(QStringLiteral("{F2}"), QStringLiteral("{T2}"), 2);
    // Every item gets the five-point standards and a dilution of 2. {F2}'s item then gets seven
    // points and a long producer name, wider texts than {T1}'s.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("update T_FoodCheckItem set StandardA = "
                                            "'0:1.912,5:1.523,10:1.214,20:0.8325,40:0.5015', Dilute = '2'"),
                             false));
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("update T_FoodCheckItem set StandardA = "
                                            "'0:1.912,2.5:1.7235,5:1.523,10:1.214,20:0.8325,40:0.5015,80:0.3107', "
                                            "RgtPoduce = '某某市生物技术有限公司第二分公司' where FoodCheckID = '{F2}'"),
                             false));
    TFrmMBYCheckQuery &w = open();
    // Sized and shown so the columns have real widths to measure.
    w.resize(1366, 700);
    w.show();
    // Each read of the details emits opened once, so the spy counts reads.
    QSignalSpy detailsRead(w.qryCheckRecord, &QueryListModel::opened);
    w.btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    // One query reads the current test's records exactly once.
    EXPECT_EQ(detailsRead.count(), 1);
    ASSERT_EQ(w.qryCheckRecord->recordCount(), 1);
    const QHeaderView *header = w.cxGrid2->horizontalHeader();
    const auto shownWhole = [&] {
        for (const char *field : {"StandardA", "Dilute", "SampleA", "BillNo", "RgtPoduce"}) {
            const int column = w.qryCheckRecord->columnOfField(QLatin1String(field));
            // ASSERT_GE inside the lambda only returns from it, so a missing field skips the
            // remaining fields and the test goes on with a recorded failure.
            ASSERT_GE(column, 0) << field;
            const QString caption = w.qryCheckRecord->headerData(column, Qt::Horizontal).toString();
            const QString value = w.qryCheckRecord->text(0, QLatin1String(field));
            // Each text whole, with the margins the header and the cells keep around it.
            const int needed = std::max(header->fontMetrics().horizontalAdvance(caption),
                                        w.cxGrid2->fontMetrics().horizontalAdvance(value));
            // The width must exceed the wider of the caption, in the header's font, and the value,
            // in the grid's font, and be no less than the header's own size hint.
            EXPECT_GT(w.cxGrid2->columnWidth(column), needed) << field;
            EXPECT_GE(w.cxGrid2->columnWidth(column), header->sectionSizeHint(column)) << field;
        }
    };
    shownWhole();
    w.cxGrid1->setFocus();
    // Down in the list moves to {T2}, whose records are read once more and replace {F1}'s.
    QTest::keyClick(w.cxGrid1, Qt::Key_Down);
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(detailsRead.count(), 2);
    ASSERT_EQ(w.qryCheckRecord->text(0, QStringLiteral("BillNo")), QStringLiteral("No-{F2}"));
    shownWhole();
}

TEST_F(MBYCheckQueryTest, ABoundIsReadBackAsSavedByTheListTheViewAndThePackage)
{
    // The scheme's CheckProjectID refers to this project, whose unit the list, the enzyme window's
    // label and the package show.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject, Unit) values "
                                            "('P01', '克伦特罗', 'μg/kg')"),
                             false));
    // OD = 2 − 0.05c over the standards in A12 to C12; C1 on the line at 5, D1 and E1 beyond its ends; a
    // threshold of 5, which "<10" straddles.
    loadScheme(QStringLiteral("线性"), [](stSysSolution &s) {
        s.RowSNum = 12;
        s.DataFitting = 2;
        s.StdList = QStringLiteral("0:A12|10:B12|20:C12");
        s.NCExpression = QStringLiteral(" S < 5");
        s.PCExpression = QStringLiteral(" S >= 5");
        s.CheckProjectID = QStringLiteral("P01");
    });
    TfrmMBYCheck &enzyme = *TfrmMBYCheck::ShowMBYCheckForm(nullptr);
    // Samples go to rows 2, 3 and 4 of column 0, the wells C1, D1 and E1, each numbered so later
    // checks can find it by its bill number.
    for (const auto &[row, number] : {std::pair{2, "S5"}, {3, "S<"}, {4, "S>"}}) {
        sample entry;
        entry.SampleNo = QString::fromLatin1(number);
        enzyme.session().AssignSample({row, 0}, entry);
    }
    // Every other well reads 0.5; each named well is parsed into its row and column and written at
    // that plate index.
    QVector<double> plate(96, 0.5);
    for (const auto &[well, od] : {std::pair{"A12", 2.0}, {"B12", 1.5}, {"C12", 1.0}, {"C1", 1.75}, {"D1", 2.2},
                                   {"E1", 0.8}}) {
        const MatrixCell at = *Plate::ParseWell(QLatin1String(well));
        plate[Plate::IndexOf(at.Row, at.Column)] = od;
    }
    enzyme.ReceivePlateData(plate, 96);
    // Saving the read stores the test whose list, view and package are read back below.
    enzyme.ToolButton3Click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    // Cleared so the view below can be checked for asking nothing.
    presenter.clear();
    // For each sample: its number, the last line of its well, and its list row as result, unit and
    // verdict. On the fitted line, C1's 1.75 gives 5, which meets " S >= 5". D1's 2.2 is above the
    // top standard and shows "<10", which lies on both sides of 5, so it has no verdict. E1's 0.8
    // gives 24, beyond 20, shown as ">20" and positive.
    const QString shown[][3] = {{"S5", "5.000 阳性", "5.000|μg/kg|阳性"},
                                {"S<", "<10 未判定", "<10|μg/kg|未判定"},
                                {"S>", ">20 阳性", ">20|μg/kg|阳性"}};

    // The list: the bound as its text, the unit, and the verdict or that there is none.
    TFrmMBYCheckQuery &w = open();
    ASSERT_EQ(w.qryCheckRecord->recordCount(), 3);
    // Keyed by bill number, which here equals the sample number, so the rows may come in any
    // order.
    QMap<QString, QString> inList;
    for (int row = 0; row < 3; ++row)
        inList[w.qryCheckRecord->text(row, QStringLiteral("BillNo"))] =
            QStringList{w.qryCheckRecord->text(row, QStringLiteral("ResultText")),
                        w.qryCheckRecord->text(row, QStringLiteral("Unit")),
                        w.qryCheckRecord->text(row, QStringLiteral("VerdictName"))}
                .join(QLatin1Char('|'));
    for (const auto &s : shown)
        EXPECT_EQ(inList.value(s[0]), s[2]) << s[0].toStdString();

    // 查看: the plate as saved, each first well with its line and its colour.
    w.tbAdd->click();
    // The saved read leaves nothing unsaved, so viewing asks nothing and the same enzyme window is
    // reused.
    EXPECT_TRUE(presenter.texts().isEmpty());
    ASSERT_EQ(TfrmMBYCheck::Instance(), &enzyme);
    // QChar(u'C' + i) walks C1, D1 and E1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cell(enzyme, QStringLiteral("%1").arg(QChar(u'C' + i)) + QStringLiteral("1")).Lines.last(),
                  shown[i][1]);
    EXPECT_EQ(cell(enzyme, QStringLiteral("C1")).Type, TGridCell::JudgedPositive);
    EXPECT_EQ(cell(enzyme, QStringLiteral("D1")).Type, TGridCell::NoVerdict);
    EXPECT_EQ(cell(enzyme, QStringLiteral("E1")).Type, TGridCell::JudgedPositive);
    EXPECT_EQ(enzyme.lblUnit->text(), QStringLiteral("浓度单位：μg/kg"));

    // The package: the bound in ResultValue, no verdict where it straddles (record and item).
    const auto package = MBYRecordQuery::WritePackage(MBYRecordQuery::TestsSelection(listed(w)));
    QFile file(package.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = Gbk::decode(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const qsizetype items = lines.indexOf(QStringLiteral("[Items]"));
    ASSERT_GT(items, 3);
    QMap<QString, QStringList> records, results;
    // Record lines are split on the 0x14 separator and keyed by their first field, the record's
    // key.
    for (qsizetype i = 3; i < items; ++i) {
        const QStringList fields = lines[i].split(QChar(0x14));
        records[fields.value(0)] = fields;
    }
    for (qsizetype i = items + 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QChar(0x14));
        // An item's second field names its record, which links the item to that record's bill
        // number.
        const QStringList record = records.value(fields.value(1));
        // BillNo (34th), VerdictID (23rd) of the record; VerdictID (3rd), ResultValue (7th), Unit (8th) of the item.
        results[record.value(33)] = {record.value(22), fields.value(2), fields.value(6), fields.value(7)};
    }
    EXPECT_EQ(results.value(QStringLiteral("S5")), (QStringList{"2", "2", "5.000", "μg/kg"}));
    // The straddling bound keeps its text, but both verdicts are empty, in the record and in the
    // item.
    EXPECT_EQ(results.value(QStringLiteral("S<")), (QStringList{"", "", "<10", "μg/kg"}));
    EXPECT_EQ(results.value(QStringLiteral("S>")), (QStringList{"2", "2", ">20", "μg/kg"}));
}

TEST_F(MBYCheckQueryTest, ViewingAsksBeforeAnUnsavedReadGoes)
{
    saveScheme(QStringLiteral("方案一"), [](stSysSolution &s) {
        s.RowSNum = 12;
        s.NCExpression = QStringLiteral(" S < 0.5");
    });
    // Loaded into MBYMod before the enzyme window opens, so that window reads with this scheme.
    ASSERT_TRUE(MBYMod::Instance().LoadSolution(QStringLiteral("方案一")));
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 0);
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_FoodCheck (FoodCheckID, CheckRecordID, BillNo, CheckType, "
                                            "VerdictID) values ('{F1}', '{T1}', 'S9', 2, 2)"),
                             false));
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID, ResultValue, "
                                            "VerdictID) values ('I1', '{F1}', '0.950', 2)"),
                             false));
    // {F1}'s sample sits in E7, so viewing puts S9 there.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_CheckRecordSample (FoodCheckID, CheckRecordID, Wells, "
                                            "NoValue) values ('{F1}', '{T1}', 'E7', 0)"),
                             false));
    TfrmMBYCheck &enzyme = openWindow();
    sample entry;
    entry.SampleNo = QStringLiteral("1");
    enzyme.session().AssignSample({2, 0}, entry);
    // A read with a sample assigned and not saved is what makes the window ask before a view
    // replaces it.
    enzyme.ReceivePlateData(QVector<double>(96, 0.1), 96);
    ASSERT_TRUE(enzyme.HasUnsavedRead());
    // Kept to show that a refused view leaves the well unchanged.
    const TGridCell before = cell(enzyme, QStringLiteral("C1"));

    TFrmMBYCheckQuery &w = open();
    // The presenter's next answer to a question is no.
    presenter.answer(false);
    w.tbAdd->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请确认数据已经保存，要查看所选的试验吗"));
    EXPECT_EQ(cell(enzyme, QStringLiteral("C1")), before);
    EXPECT_TRUE(enzyme.HasUnsavedRead());

    presenter.answer(true);
    w.tbAdd->click();
    EXPECT_EQ(cell(enzyme, QStringLiteral("E7")).Label, QStringLiteral("S9"));
    // E7 takes the test's value 53, (7-1)*8 + 5 in column order, so "0.053", and then the stored
    // result with its verdict.
    EXPECT_EQ(cell(enzyme, QStringLiteral("E7")).Lines, (QStringList{"0.053", "0.950 阳性"}));
    EXPECT_EQ(cell(enzyme, QStringLiteral("E7")).Type, TGridCell::JudgedPositive);
    // The view replaced the unsaved read, so C1's sample is gone and nothing is unsaved.
    EXPECT_EQ(cell(enzyme, QStringLiteral("C1")).Label, QString());
    EXPECT_FALSE(enzyme.HasUnsavedRead());
    // Nothing unsaved now: another view asks nothing.
    const qsizetype shown = presenter.texts().size();
    w.tbAdd->click();
    EXPECT_EQ(presenter.texts().size(), shown);
}

TEST_F(MBYCheckQueryTest, ATestSavedInTheEnzymeWindowIsListedAtOnce)
{
    loadScheme(QStringLiteral("方案一"), [](stSysSolution &s) {
        s.RowSNum = 12;
        s.NCExpression = QStringLiteral(" S < 0.5");
    });
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 0);
    TFrmMBYCheckQuery &w = open();
    ASSERT_EQ(listed(w), QStringList{"{T1}"});

    TfrmMBYCheck &enzyme = openWindow();
    sample entry;
    entry.SampleNo = QStringLiteral("S1");
    enzyme.session().AssignSample({2, 0}, entry);
    enzyme.ReceivePlateData(QVector<double>(96, 0.1), 96);
    // Saving in the enzyme window makes the open query window list its tests again in the
    // background.
    enzyme.ToolButton3Click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    ASSERT_TRUE(Tasks::WaitAll());  // the list is read again beside the window
    // The new test's key is the one other than {T1}, read straight from the table.
    const QString saved =
        db().Scalar(QStringLiteral("select CheckRecordID from T_CheckRecord where CheckRecordID <> '{T1}'"));
    EXPECT_EQ(listed(w), (QStringList{saved, "{T1}"}));  // the newest first, with its records
    ASSERT_EQ(w.qryCheckRecord->recordCount(), 1);
    // The sample number S1 is stored as the record's BillNo.
    EXPECT_EQ(w.qryCheckRecord->value(0, QStringLiteral("BillNo")).toString(), QStringLiteral("S1"));
}

TEST_F(MBYCheckQueryTest, SendsThePackedRecordsAndMarksOnlyThose)
{
    // With UseAudio set to Y, the finished send asks for the PlayAudioPrompt window, whose handler
    // records the prompt's name.
    setting(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), QStringLiteral("Y"));
    QStringList prompts;
    WindowRegistry::instance().registerShow(WindowKind::PlayAudioPrompt, [&](QObject *, const QVariantList &args) {
        prompts << args.value(0).toString();
        return QVariant();
    });
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 0);
    // {T9}'s CKJudge of 1 keeps it out of the default list.
    addTest(QStringLiteral("{T9}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 1);
    addRecord(QStringLiteral("{F1}"), QStringLiteral("{T1}"), 2);     // the enzyme window's record
    addRecord(QStringLiteral("{F2}"), QStringLiteral("{T1}"), 1, 0);
    addRecord(QStringLiteral("{F3}"), QVariant(), 1);                  // another rapid method, unsent
    addRecord(QStringLiteral("{F4}"), QVariant(), 1, 1);               // sent before
    addRecord(QStringLiteral("{F5}"), QStringLiteral("{T9}"), 2);     // a test not listed
    addRecord(QStringLiteral("{F6}"), QVariant(), 2);                  // a qualitative/quantitative record
    addRecord(QStringLiteral("{F7}"), QStringLiteral("{T0}"), 2, 0);   // the key of no stored test
    TFrmMBYCheckQuery &w = open();
    ASSERT_EQ(listed(w), QStringList{"{T1}"});

    // Sending the listed tests starts an upload at once: the window reports sending and turns the
    // send button off until it ends.
    w.miSendQueried->trigger();
    EXPECT_TRUE(w.IsSending());
    EXPECT_FALSE(w.tbSend->isEnabled());
    waitForUpload();
    // Both records of {T1} are marked, whatever their CheckType; {F4} was marked before, and no
    // other record is.
    EXPECT_EQ(sentRecords(), (QStringList{"{F1}", "{F2}", "{F4}"}));
    // The upload time is the clock's, 09:30:00.
    EXPECT_EQ(db().Scalar(QStringLiteral("select UploadDate from T_FoodCheck where FoodCheckID = '{F2}'")),
              QStringLiteral("2024-05-10 09:30:00"));
    const auto indexes = server.calls(QStringLiteral("GetFileIndex"));
    ASSERT_EQ(indexes.size(), 1);
    // The package is the data the server assembled for the FileGUID named in that index call.
    const QString package = QString::fromLatin1(server.assembled(indexes[0].params.value(QStringLiteral("FileGUID"))));
    EXPECT_TRUE(package.contains(QStringLiteral("v1MBYCheck")));
    EXPECT_TRUE(package.contains(QStringLiteral("{F1}")));
    EXPECT_FALSE(package.contains(QStringLiteral("{F3}")));
    EXPECT_EQ(prompts, QStringList{"UploadFile"});
    EXPECT_EQ(presenter.texts(), QStringList{"上传完毕"});
    EXPECT_FALSE(w.IsSending());
    EXPECT_TRUE(w.tbSend->isEnabled());
    // The progress gauge is reset to 0 of 100 after the send.
    EXPECT_EQ(w.gauge->value(), 0);
    EXPECT_EQ(w.gauge->maximum(), 100);

    // Every unsent sample of a stored plate test, as the enzyme window stores them (CheckType 2 with a test's key),
    // and nothing else: {F5} only; not the other methods' {F3}, nor the qualitative/quantitative {F6}, nor {F7}.
    Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(10, 0, 0)));
    // With the clock at 10:00, this send's marks can be told apart from the first send's.
    w.miSendAll->trigger();
    waitForUpload();
    EXPECT_EQ(sentRecords(), (QStringList{"{F1}", "{F2}", "{F4}", "{F5}"}));
    EXPECT_EQ(db().GetValueList(QStringLiteral("select FoodCheckID from T_FoodCheck where UploadDate = "
                                               "'2024-05-10 10:00:00' order by FoodCheckID"),
                                QStringLiteral("FoodCheckID")),
              QStringList{"{F5}"});
    const auto second = server.calls(QStringLiteral("GetFileIndex"));
    ASSERT_EQ(second.size(), 2);
    const QStringList lines = QString::fromLatin1(server.assembled(second[1].params.value(QStringLiteral("FileGUID"))))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Six lines: two header lines, the format name, {F5}'s record, the items heading and its one
    // item.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2], QStringLiteral("v1MBYCheck"));
    EXPECT_EQ(lines[3].section(QLatin1Char('\x14'), 0, 0), QStringLiteral("{F5}"));
    EXPECT_EQ(lines[4], QStringLiteral("[Items]"));
    // The item line begins with its own key and then its record's key, joined by 0x14.
    EXPECT_EQ(lines[5].section(QLatin1Char('\x14'), 0, 1), QStringLiteral("I-{F5}\x14{F5}"));
}

TEST_F(MBYCheckQueryTest, AFailedOrEmptySendLeavesTheRecordsUnsent)
{
    addTest(QStringLiteral("{T1}"), QStringLiteral("2024-05-10 08:00:00"), QStringLiteral("方案一"), 0);
    addRecord(QStringLiteral("{F1}"), QStringLiteral("{T1}"), 2);
    TFrmMBYCheckQuery &w = open();

    // Refused: a record sent before keeps its upload time, an unsent one stays without.
    addRecord(QStringLiteral("{F2}"), QStringLiteral("{T1}"), 2, 1);
    // {F2} was sent before at 08:28:35; the refused send must leave that time as it is.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("update T_FoodCheck set UploadDate = '2024-05-10 08:28:35' where "
                                            "FoodCheckID = '{F2}'"),
                             false));
    // A final status of -7 makes the service refuse the upload at its end.
    server.finalStatus = -7;
    const QStringList before = StoredUploadTimes();
    w.miSendQueried->trigger();
    waitForUpload();
    EXPECT_EQ(sentRecords(), QStringList{"{F2}"});
    // {F1} stays unmarked, {F2}'s earlier time is kept, the done message is not shown, and the
    // window leaves the sending state.
    EXPECT_EQ(StoredUploadTimes(), before);
    EXPECT_FALSE(presenter.texts().contains(QStringLiteral("上传完毕")));
    EXPECT_FALSE(w.IsSending());
    EXPECT_TRUE(w.tbSend->isEnabled());

    // An empty list: nothing to send.
    presenter.clear();
    // Index 1 lists no test here, since {T1}'s CKJudge is 0.
    w.cxComboBox1->setCurrentIndex(1);
    w.RunQuery();
    ASSERT_TRUE(Tasks::WaitAll());
    w.miSendQueried->trigger();
    // With an empty list, the send only shows its nothing-to-send message and does not start an
    // upload.
    EXPECT_EQ(presenter.texts(), QStringList{"没有可发送的数据"});
    EXPECT_FALSE(w.IsSending());
    EXPECT_TRUE(w.tbSend->isEnabled());
}
