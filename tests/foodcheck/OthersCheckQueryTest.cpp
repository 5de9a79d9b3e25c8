// The other-methods query's condition in both modes and its Word document; the daily reports' condition.
#include "tests/foodcheck/QueryFixture.h"

#include "foodcheck/queries/OthersCheckQuery.h"
#include "foodcheck/queries/StatDailyQuery.h"
#include "foundation/settings/Mylog.h"
#include "foundation/query/QueryListModel.h"
#include "platform/RtfText.h"
#include "platform/ReportViewer.h"
#include "foodcheck/queries/GCCheckQuery.h"
#include "tests/support/QueryPlan.h"
#include "tests/support/Tasks.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace {

// One row of the condition table. It holds the filter mode, a setter that fills only the fields
// under test, and the FoodCheckID keys expected, one per list row.
struct OthersConditionCase {
    const char *name;
    bool clenbuterol;
    std::function<void(OthersCheckQuery::Filter &)> set;
    QStringList rows;  // list rows' keys, sorted
};

// Records the documents opened instead of starting their program.
struct OthersWordOpener : DocumentOpener {
    // Every path handed to open, in order, whether the open succeeded or not.
    QStringList opened;
    bool opens = true;  // false: no program is set for the document's kind
    bool open(const QString &path) override
    {
        opened << path;
        return opens;
    }
};

// One daily-report case: a setter for the filter and the StatDailyID keys expected, sorted.
struct DailyConditionCase {
    const char *name;
    std::function<void(StatDailyQuery::Filter &)> set;
    QStringList keys;
};

}  // namespace

// The fixture adds three other-method records A, B and C, plus a qualitative/quantitative record
// G. They are built so each filter splits them: dates at both edges of May and just past it,
// quotes inside text fields, the text 全部 inside an address, sent flags of 1, 0 and unset, verdicts
// 1 and 2, and two records marked as clenbuterol checks.
class OthersCheckQueryTest : public FoodCheckQueryTest
{
protected:
    void SetUp() override
    {
        FoodCheckQueryTest::SetUp();
        const int others = FoodCheck::OtherMethods;
        // A: first second of May; two items, so two list rows; an address holding the text "全部".
        addRecord(QStringLiteral("A"), QStringLiteral("B001"), QStringLiteral("2024-05-01 00:00:00"),
                  {{QStringLiteral("CheckType"), others},
                   {QStringLiteral("GreatKind"), QStringLiteral("蔬菜类")},
                   {QStringLiteral("LittleKind"), QStringLiteral("叶菜")},
                   {QStringLiteral("Company"), QStringLiteral("O'Hara市场")},
                   {QStringLiteral("CheckUser"), QStringLiteral("张三")},
                   {QStringLiteral("Producer"), QStringLiteral("合作社")},
                   {QStringLiteral("SampleAdress"), QStringLiteral("东区全部摊位")},
                   {QStringLiteral("IsSend"), 1},
                   {QStringLiteral("VerdictID"), 1}});
        addItem(QStringLiteral("A"), QStringLiteral("铅"), QStringLiteral("未检出"));
        addItem(QStringLiteral("A"), QStringLiteral("镉"), QStringLiteral("0.1"), 1, QStringLiteral("mg/kg"));
        // B: the last second of 31 May; a positive clenbuterol record, its item not sent although the record is.
        addRecord(QStringLiteral("B"), QStringLiteral("B002"), QStringLiteral("2024-05-31 23:59:59"),
                  {{QStringLiteral("CheckType"), others},
                   {QStringLiteral("GreatKind"), QStringLiteral("肉类")},
                   {QStringLiteral("IsCheckMeat"), 1},
                   {QStringLiteral("EarCode"), QStringLiteral("E100")},
                   {QStringLiteral("CheckCardNo"), QStringLiteral("C100")},
                   {QStringLiteral("CheckMethod"), QStringLiteral("酶标仪法")},
                   {QStringLiteral("SampleAdress"), QStringLiteral("北市场")},
                   {QStringLiteral("IsSend"), 0},
                   {QStringLiteral("VerdictID"), 2}});
        // B's only item. Its list row later reads this project joined with the fail text for
        // verdict 2.
        addItem(QStringLiteral("B"), QStringLiteral("盐酸克伦特罗"), QStringLiteral("阳性"), 2);
        // C: 1 June, a negative clenbuterol record without items, never sent.
        addRecord(QStringLiteral("C"), QStringLiteral("B003"), QStringLiteral("2024-06-01"),
                  {{QStringLiteral("CheckType"), others},
                   {QStringLiteral("IsCheckMeat"), 1},
                   {QStringLiteral("EarCode"), QStringLiteral("E2'01")},
                   {QStringLiteral("CheckMethod"), QStringLiteral("速测试纸条法")},
                   {QStringLiteral("VerdictID"), 1}});
        // A qualitative/quantitative record within the dates never shows.
        addRecord(QStringLiteral("G"), QStringLiteral("B004"), QStringLiteral("2024-05-02 00:00:00"));
    }

    // The list statement is wrapped as a subquery and only FoodCheckID is kept, so a case compares
    // keys and row counts. A record with two items yields its key twice, and C, with no items,
    // still yields one row.
    QStringList rowsOf(const OthersCheckQuery::Filter &filter)
    {
        // The condition's values are passed alongside the statement's text, so quoted filter text
        // such as O'Hara or 2'0 reaches the database as a value.
        const QueryCondition c = OthersCheckQuery::Condition(filter);
        QStringList keys = column(QStringLiteral("select FoodCheckID from (") + OthersCheckQuery::ListSelect(c) +
                                      QLatin1Char(')'),
                                  c.values());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

TEST_F(OthersCheckQueryTest, ConditionInBothModes)
{
    const QStringList all{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QStringList a{QStringLiteral("A"), QStringLiteral("A")};
    const QStringList b{QStringLiteral("B")};
    const QStringList c{QStringLiteral("C")};
    const QStringList bc{QStringLiteral("B"), QStringLiteral("C")};
    using F = OthersCheckQuery::Filter;
    // The cases show the rules. Kind, company, checker, sample number, ear tag and certificate
    // match as trimmed parts, e.g. " 蔬菜 " finds 蔬菜类 and "003" finds B003. The text 全部 is ignored
    // for kinds, producer and method, but searched as text for address and sample number. 否 takes
    // 0 and unset alike. Clenbuterol mode keeps only B and C, and its method must match whole. The
    // ear tag, certificate and method filters count only in that mode.
    const OthersConditionCase cases[] = {
        {"no filter: one row per item, clenbuterol records too", false, [](F &) {}, all},
        {"end 31 May takes the whole day",
         false,
         [](F &f) {
             f.begin = QDate(2024, 5, 1);
             f.end = QDate(2024, 5, 31);
         },
         {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")}},
        {"great kind", false, [](F &f) { f.greatKind = QStringLiteral(" 蔬菜 "); }, a},
        {"great kind 全部 is ignored", false, [](F &f) { f.greatKind = QStringLiteral("全部"); }, all},
        {"little kind 全部 is ignored", false, [](F &f) { f.littleKind = QStringLiteral("全部"); }, all},
        {"company with a quote", false, [](F &f) { f.company = QStringLiteral("O'Hara"); }, a},
        {"checker", false, [](F &f) { f.checker = QStringLiteral("张"); }, a},
        {"producer 全部 is ignored", false, [](F &f) { f.producer = QStringLiteral("全部"); }, all},
        {"sent, beside items of their own sent flag", false, [](F &f) { f.isSend = QStringLiteral("是"); }, a},
        {"not sent: 0 and empty", false, [](F &f) { f.isSend = QStringLiteral("否"); }, bc},
        {"sample address 全部 is looked for as text",
         false,
         [](F &f) { f.sampleAddress = QStringLiteral("全部"); },
         a},
        {"pass", false, [](F &f) { f.verdict = QStringLiteral("合格"); }, {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("C")}},
        {"fail", false, [](F &f) { f.verdict = QStringLiteral("不合格"); }, b},
        {"sample number", false, [](F &f) { f.sampleNo = QStringLiteral("003"); }, c},
        {"sample number 全部 is a text", false, [](F &f) { f.sampleNo = QStringLiteral("全部"); }, {}},
        {"the clenbuterol filters do nothing in the normal mode",
         false,
         [](F &f) {
             f.earCode = QStringLiteral("E100");
             f.checkMethod = QStringLiteral("酶标仪法");
         },
         all},
        {"clenbuterol mode: clenbuterol records only", true, [](F &) {}, bc},
        {"clenbuterol negative is VerdictID 1", true, [](F &f) { f.verdict = QStringLiteral("阴性"); }, c},
        {"clenbuterol positive", true, [](F &f) { f.verdict = QStringLiteral("阳性"); }, b},
        {"ear tag with a quote", true, [](F &f) { f.earCode = QStringLiteral("2'0"); }, c},
        {"certificate", true, [](F &f) { f.checkCardNo = QStringLiteral("C1"); }, b},
        {"method as it stands", true, [](F &f) { f.checkMethod = QStringLiteral("酶标仪法"); }, b},
        {"method part is no match", true, [](F &f) { f.checkMethod = QStringLiteral("酶标"); }, {}},
        {"method 全部", true, [](F &f) { f.checkMethod = QStringLiteral("全部"); }, bc},
        {"method blank", true, [](F &f) { f.checkMethod = QStringLiteral("  "); }, bc},
    };
    // Each case starts from a default filter with only the mode set, so untouched fields stay at
    // defaults that select every other-method record.
    for (const OthersConditionCase &k : cases) {
        F filter;
        filter.clenbuterol = k.clenbuterol;
        k.set(filter);
        EXPECT_EQ(rowsOf(filter), k.rows) << k.name;
    }
}

TEST_F(OthersCheckQueryTest, ListAndWorkbookStatements)
{
    OthersCheckQuery::Filter none;
    const QueryCondition c = OthersCheckQuery::Condition(none);
    // With no filter the list runs newest first, C, B, then A's two item rows. The workbook
    // statement has one row per record, oldest first: A, B, C.
    EXPECT_EQ(column(OthersCheckQuery::ListSelect(c), c.values()),
              QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A")}));
    EXPECT_EQ(column(QStringLiteral("select CheckProjecti || '/' || Verdict from (") + OthersCheckQuery::ListSelect(c) +
                         QStringLiteral(") where FoodCheckID = 'B'"),
                     c.values()),
              QStringList{QStringLiteral("盐酸克伦特罗/不合格")});
    EXPECT_EQ(column(OthersCheckQuery::WorkbookSelect(c), c.values()),
              QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The verdict's text by mode; an empty verdict counts as a pass.
    EXPECT_EQ(OthersCheckQuery::VerdictText(2, false), QStringLiteral("不合格"));
    EXPECT_EQ(OthersCheckQuery::VerdictText(QVariant(), false), QStringLiteral("合格"));
    EXPECT_EQ(OthersCheckQuery::VerdictText(2, true), QStringLiteral("阳性"));
    EXPECT_EQ(OthersCheckQuery::VerdictText(7, true), QStringLiteral("阴性"));
}

// The record lists of a period are read by the index of their family's dates, newest first as the index holds them:
// no family's every record is read to find the period's, nor sorted (the qualitative/quantitative list's rows are
// in the index's order; the other-methods list sorts only the items of records of one moment).
TEST_F(OthersCheckQueryTest, ListsReadAPeriodInTheOrderOfAnIndex)
{
    OthersCheckQuery::Filter others;
    others.begin = QDate(2024, 5, 1);
    others.end = QDate(2024, 5, 3);
    const QueryCondition o = OthersCheckQuery::Condition(others);
    // The plan is asked for with the same values the list runs with, so the date bounds take part.
    // On failure the plan lines are printed.
    const QStringList othersPlan = QueryPlan(db().adoConn(), OthersCheckQuery::ListSelect(o), o.values());
    EXPECT_FALSE(ScansWhole(othersPlan)) << othersPlan.join(QLatin1Char('\n')).toStdString();
    // SQLite reports a temporary sort for ORDER BY with this line. Its absence means the rows come
    // in the index's order.
    EXPECT_FALSE(othersPlan.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY")))
        << othersPlan.join(QLatin1Char('\n')).toStdString();

    GCCheckQuery::Filter gc;
    gc.begin = others.begin;
    gc.end = others.end;
    const QueryCondition g = GCCheckQuery::Condition(gc);
    const QStringList gcPlan = QueryPlan(db().adoConn(), GCCheckQuery::ListSelect(g), g.values());
    EXPECT_FALSE(ScansWhole(gcPlan)) << gcPlan.join(QLatin1Char('\n')).toStdString();
    // For the qualitative/quantitative list, any temporary b-tree in the plan fails, not only one
    // for ORDER BY.
    EXPECT_FALSE(gcPlan.join(QLatin1Char('\n')).contains(QStringLiteral("TEMP B-TREE")))
        << gcPlan.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OthersCheckQueryTest, WordDocumentCarriesTheVariablesAndTheItemRows)
{
    // This unit row supplies the checkunit variable.
    exec(QStringLiteral("INSERT INTO T_CHECKUNIT (CheckUnitID, CheckUnit) VALUES ('3301000042', '城东检测站')"));
    OthersWordOpener opener;
    // The recorder replaces the launch of a program. It is removed only after WaitAll, so the
    // background save still reaches it.
    DocumentOpener::install(&opener);
    QueryListModel list;
    OthersCheckQuery::Filter f;
    f.begin = QDate(2024, 5, 1);
    f.end = QDate(2024, 5, 31);
    const QueryCondition c = OthersCheckQuery::Condition(f);
    ASSERT_TRUE(list.open(OthersCheckQuery::ListSelect(c), c.values()));
    // Over May the list holds A's two items and B's one; C falls on 1 June. Rows are counted
    // rather than records: two passes and one fail out of 3, and 2/3 gives okrate 66.67 to two
    // places.
    EXPECT_EQ(OthersCheckQuery::WordVariables(ListStatement::Of(list), f.begin, f.end),
              QStringList({QStringLiteral("startd=2024-05-01"), QStringLiteral("endd=2024-05-31"),
                           QStringLiteral("oknum=2"), QStringLiteral("badnum=1"), QStringLiteral("totalnum=3"),
                           QStringLiteral("checkunit=城东检测站"), QStringLiteral("okrate=66.67")}));

    // SaveWord returns true once the work is handed to the runner. The document exists and has
    // been opened only after WaitAll.
    ASSERT_TRUE(OthersCheckQuery::SaveWord(Tasks::Runner(), ListStatement::Of(list), f.begin, f.end));
    ASSERT_TRUE(Tasks::WaitAll());
    DocumentOpener::install(nullptr);
    ASSERT_EQ(opener.opened.size(), 1);
    const QString document = opener.opened[0];
    // The document goes into the folder TMP, named "result", six digits and .rtf.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/TMP/result\\d{6}\\.rtf$")).match(document).hasMatch()) << document.toStdString();
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    // Chinese text appears in the file in its RTF-escaped form, so the escaped bytes are looked
    // for.
    EXPECT_TRUE(rtf.contains(RtfText::escape(QStringLiteral("城东检测站"))));
    EXPECT_TRUE(rtf.contains("2024-05-01") && rtf.contains("2024-05-31") && rtf.contains("66.67%"));
    // One table row per item: the record with two items twice.
    EXPECT_EQ(rtf.count("B001"), 2);
    EXPECT_EQ(rtf.count("B002"), 1);
    EXPECT_TRUE(rtf.contains(RtfText::escape(QStringLiteral("盐酸克伦特罗"))));
    EXPECT_TRUE(presenter.texts().isEmpty());

    // A station without a program for documents keeps the document and is told where it lies.
    opener.opens = false;
    DocumentOpener::install(&opener);
    ASSERT_TRUE(OthersCheckQuery::SaveWord(Tasks::Runner(), ListStatement::Of(list), f.begin, f.end));
    ASSERT_TRUE(Tasks::WaitAll());
    DocumentOpener::install(nullptr);
    // value(1) is the second run's path. It gives an empty path rather than failing if no second
    // open was recorded.
    const QString kept = opener.opened.value(1);
    EXPECT_TRUE(QFile::exists(kept));
    // The kept path is shown with the platform's native separators.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("文件已保存：%1\n本机没有设置打开.rtf文件的程序。")
                                                 .arg(QDir::toNativeSeparators(kept))});
}

TEST_F(OthersCheckQueryTest, WordDocumentRefusals)
{
    QueryListModel list;
    OthersCheckQuery::Filter none;
    const QueryCondition c = OthersCheckQuery::Condition(none);
    // No rows: nothing written.
    ASSERT_TRUE(list.open(OthersCheckQuery::ListSelect(c) + QStringLiteral(" limit 0"), c.values()));
    // An empty list is refused before any task starts: false comes back and the message is shown
    // at once.
    EXPECT_FALSE(OthersCheckQuery::SaveWord(Tasks::Runner(), ListStatement::Of(list), {}, {}));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("您还没有选定数据!")});
    // With no rows the pass rate reads 100 rather than dividing by zero. Position 6 is okrate, as
    // in the ordered list above.
    EXPECT_EQ(OthersCheckQuery::WordVariables(ListStatement::Of(list), {}, {}).value(6), QStringLiteral("okrate=100"));

    // No template: the failure is shown and logged.
    presenter.clear();
    // Removing the template makes the background write fail, though SaveWord still accepts the
    // job.
    ASSERT_TRUE(QFile::remove(path(OthersCheckQuery::WordTemplate)));
    ASSERT_TRUE(list.open(OthersCheckQuery::ListSelect(c), c.values()));
    // The failure is reported only after WaitAll, both as a message and as a log entry of category
    // SaveWordError.
    EXPECT_TRUE(OthersCheckQuery::SaveWord(Tasks::Runner(), ListStatement::Of(list), {}, {}));
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("转存失败！")});
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("SaveWordError"));
}

TEST_F(OthersCheckQueryTest, DailyReportCondition)
{
    // T1 falls today with a quoted reporter and is unsent (0). T2 falls today and is sent. T3
    // falls yesterday with IsSend NULL. T4 falls tomorrow.
    exec(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID, GreatKind, LittleKind, SampleName, CheckUser, CheckDate, "
                        "IsSend) VALUES ('{T1}', '蔬菜类', '叶菜', '白菜', 'O''Neil', '2026-03-05', 0), "
                        "('{T2}', '水果类', '', '苹果', '张三', '2026-03-05', 1), "
                        "('{T3}', '蔬菜类', '', '芹菜', '张三', '2026-03-04', NULL), "
                        "('{T4}', '蔬菜类', '', '白菜', '张三', '2026-03-06', 0)"));
    const QDate today(2026, 3, 5);
    using F = StatDailyQuery::Filter;
    // A begin and end on the same day take that whole day. 否 takes 0 and NULL alike, giving T1 and
    // T3 but not the sent T2. A blank bound leaves its side open. Text fields match as parts with
    // quotes intact, and 全部 is ignored in every field.
    const DailyConditionCase cases[] = {
        {"begin and end today list today's reports",
         [&](F &f) { f.begin = f.end = today; },
         {QStringLiteral("{T1}"), QStringLiteral("{T2}")}},
        {"否 lists only the unsent within the dates",
         [&](F &f) {
             f.begin = today.addDays(-1);
             f.end = today;
             f.isSend = QStringLiteral("否");
         },
         {QStringLiteral("{T1}"), QStringLiteral("{T3}")}},
        {"a blank begin leaves that side open",
         [&](F &f) { f.end = today.addDays(-1); },
         {QStringLiteral("{T3}")}},
        {"a blank end leaves that side open",
         [&](F &f) { f.begin = today.addDays(1); },
         {QStringLiteral("{T4}")}},
        {"kind, sample, reporter with a quote",
         [](F &f) {
             f.greatKind = QStringLiteral("蔬菜");
             f.sampleName = QStringLiteral("白");
             f.checker = QStringLiteral("O'N");
         },
         {QStringLiteral("{T1}")}},
        {"全部 is ignored",
         [](F &f) {
             f.greatKind = f.littleKind = f.sampleName = f.checker = f.isSend = QStringLiteral("全部");
         },
         {QStringLiteral("{T1}"), QStringLiteral("{T2}"), QStringLiteral("{T3}"), QStringLiteral("{T4}")}},
    };
    for (const DailyConditionCase &k : cases) {
        // Each case starts from a default filter, with both dates blank.
        F filter;
        k.set(filter);
        const QueryCondition c = StatDailyQuery::Condition(filter);
        QStringList keys = column(QStringLiteral("select StatDailyID from (") + StatDailyQuery::ListSelect(c) +
                                      QLatin1Char(')'),
                                  c.values());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, k.keys) << k.name;
    }
}
