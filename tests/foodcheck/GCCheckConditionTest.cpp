// The qualitative/quantitative query's condition, filter by filter, over a small set of records.
#include "tests/foodcheck/QueryFixture.h"

#include "foodcheck/queries/FoodCheckFilters.h"
#include "foodcheck/queries/GCCheckQuery.h"

#include <algorithm>
#include <functional>

namespace {

// One row of the EachFilterInTurn table: a label printed when the row fails, a setter that fills
// only the filter fields under test on a default Filter, and the sorted keys the condition must
// select.
struct ConditionCase {
    const char *name;
    std::function<void(GCCheckQuery::Filter &)> set;
    QStringList keys;
};

}  // namespace

// A to D set no CheckType, yet every unfiltered query returns them, so they fall in the family by
// default. E is the only record given another type, and no case ever selects it. The dates
// straddle a 2024-05-01 to 2024-05-03 range by one second or one day on each side.
class GCCheckConditionTest : public FoodCheckQueryTest
{
protected:
    void SetUp() override
    {
        FoodCheckQueryTest::SetUp();
        // A: first day's first second; one item detected beside one not detected.
        addRecord(QStringLiteral("A"), QStringLiteral("B001"), QStringLiteral("2024-05-01 00:00:00"),
                  {{QStringLiteral("GreatKind"), QStringLiteral("蔬菜类")},
                   {QStringLiteral("LittleKind"), QStringLiteral("叶菜")},
                   {QStringLiteral("Company"), QStringLiteral("O'Hara市场")},
                   {QStringLiteral("CheckUser"), QStringLiteral("张三")},
                   {QStringLiteral("Producer"), QStringLiteral("合作社")},
                   {QStringLiteral("IsSend"), 1},
                   {QStringLiteral("CheckProject"), QStringLiteral("铅，镉")},
                   {QStringLiteral("CheckProxyNo"), QStringLiteral("P1")},
                   {QStringLiteral("VerdictID"), 1},
                   {QStringLiteral("CompanyProperty"), QStringLiteral("批发市场")},
                   {QStringLiteral("Farmer"), QStringLiteral("李四")}});
        // A holds one undetected item and one measured item, so it matches both the detected and
        // the not-detected filter: each side needs just one item of its kind.
        addItem(QStringLiteral("A"), QStringLiteral("铅"), QStringLiteral("未检出"));
        addItem(QStringLiteral("A"), QStringLiteral("镉"), QStringLiteral("0.3"), 2);
        // B: the end day's last second (a date-only text); nothing detected.
        addRecord(QStringLiteral("B"), QStringLiteral("B002"), QStringLiteral("2024-05-03 23:59:59"),
                  {{QStringLiteral("GreatKind"), QStringLiteral("水果类")},
                   {QStringLiteral("Company"), QStringLiteral("100%鲜果")},
                   {QStringLiteral("IsSend"), 0},
                   {QStringLiteral("VerdictID"), 2}});
        // B's only item has the value 0, which the detection cases treat as not detected, so B
        // shows only under 未检出.
        addItem(QStringLiteral("B"), QStringLiteral("铅"), QStringLiteral("0"));
        // C: the day after the end; never sent; no items.
        addRecord(QStringLiteral("C"), QStringLiteral("B003"), QStringLiteral("2024-05-04"),
                  {{QStringLiteral("VerdictID"), 1}});
        // D: the day before the start.
        addRecord(QStringLiteral("D"), QStringLiteral("B004"), QStringLiteral("2024-04-30 23:59:59"),
                  {{QStringLiteral("IsSend"), 0}});
        // Another family within the dates never shows.
        addRecord(QStringLiteral("E"), QStringLiteral("B005"), QStringLiteral("2024-05-02 00:00:00"),
                  {{QStringLiteral("CheckType"), FoodCheck::OtherMethods}, {QStringLiteral("IsSend"), 1}});
    }

    // Runs the filter's condition through the list query with its bound values. The keys are then
    // sorted, so the cases compare sets and do not depend on the list's newest-first order.
    QStringList keysOf(const GCCheckQuery::Filter &filter)
    {
        // ListSelect(c) and c.values() come from the same condition, so the values bound match the
        // placeholders its text holds.
        const QueryCondition c = GCCheckQuery::Condition(filter);
        QStringList keys = column(GCCheckQuery::ListSelect(c), c.values());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

// Each case starts from a default Filter and sets only its own fields. It must select exactly the
// listed keys, and a failure names the case.
TEST_F(GCCheckConditionTest, EachFilterInTurn)
{
    const QStringList all{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    const QStringList a{QStringLiteral("A")};
    using F = GCCheckQuery::Filter;
    // Text filters match part of the stored text after trimming (' 蔬菜 ' finds 蔬菜类). A quote in the
    // value does not break the query, and _ and % keep their wildcard meaning. 全部 turns a filter
    // off, except for the sample number, where it is searched as text and finds nothing.
    const ConditionCase cases[] = {
        {"no filter", [](F &) {}, all},
        {"both dates cover the last day",
         [](F &f) {
             // The end date takes its whole day: B at 2024-05-03 23:59:59 is in and C on
             // 2024-05-04 is out. With only begin set to 2024-05-03, the later records B and C
             // match and A and D do not.
             f.begin = QDate(2024, 5, 1);
             f.end = QDate(2024, 5, 3);
         },
         {QStringLiteral("A"), QStringLiteral("B")}},
        {"begin only", [](F &f) { f.begin = QDate(2024, 5, 3); }, {QStringLiteral("B"), QStringLiteral("C")}},
        {"great kind", [](F &f) { f.greatKind = QStringLiteral(" 蔬菜 "); }, a},
        {"great kind 全部", [](F &f) { f.greatKind = QStringLiteral("全部"); }, all},
        {"little kind", [](F &f) { f.littleKind = QStringLiteral("叶"); }, a},
        {"company with a quote", [](F &f) { f.company = QStringLiteral("O'Hara"); }, a},
        {"underscore stays a wildcard", [](F &f) { f.company = QStringLiteral("O_Hara"); }, a},
        {"percent stays a wildcard", [](F &f) { f.company = QStringLiteral("100%果"); }, {QStringLiteral("B")}},
        {"checker", [](F &f) { f.checker = QStringLiteral("张"); }, a},
        {"producer 全部", [](F &f) { f.producer = QStringLiteral("全部"); }, all},
        {"sent", [](F &f) { f.isSend = QStringLiteral("是"); }, a},
        {"not sent: 0 and empty",
         [](F &f) { f.isSend = QStringLiteral("否"); },
         {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}},
        {"sent 全部", [](F &f) { f.isSend = QStringLiteral("全部"); }, all},
        {"project", [](F &f) { f.checkProject = QStringLiteral("镉"); }, a},
        {"entrustment number", [](F &f) { f.proxyNo = QStringLiteral("P"); }, a},
        {"sample number", [](F &f) { f.sampleNo = QStringLiteral("002"); }, {QStringLiteral("B")}},
        {"sample number 全部 is a text", [](F &f) { f.sampleNo = QStringLiteral("全部"); }, {}},
        {"pass", [](F &f) { f.checkResult = QStringLiteral("合格"); }, {QStringLiteral("A"), QStringLiteral("C")}},
        {"fail", [](F &f) { f.checkResult = QStringLiteral("不合格"); }, {QStringLiteral("B")}},
        {"company type", [](F &f) { f.companyType = QStringLiteral("批发"); }, a},
        {"detected: one detected item is enough", [](F &f) { f.isCheckOut = QStringLiteral("检出"); }, a},
        {"not detected",
         [](F &f) { f.isCheckOut = QStringLiteral("未检出"); },
         {QStringLiteral("A"), QStringLiteral("B")}},
        {"farmer", [](F &f) { f.farmer = QStringLiteral("李"); }, a},
        {"filters together",
         [](F &f) {
             // The filters combine as AND. From 2024-05-01 leaves A, B and C; not sent (IsSend 0
             // or unset) leaves B and C; fail (record VerdictID 2) leaves B.
             f.begin = QDate(2024, 5, 1);
             f.isSend = QStringLiteral("否");
             f.checkResult = QStringLiteral("不合格");
         },
         {QStringLiteral("B")}},
    };
    // filter is a fresh default for each case, so fields set by one case never carry into the
    // next.
    for (const ConditionCase &c : cases) {
        F filter;
        c.set(filter);
        EXPECT_EQ(keysOf(filter), c.keys) << c.name;
    }
}

// Unfiltered, the list orders by check date, newest first: C (05-04), B (05-03 23:59:59), A
// (05-01), D (04-30). The unsent condition for the family gives B and C, whose IsSend is 0 or
// unset, and D, whose IsSend is 0.
TEST_F(GCCheckConditionTest, ListIsNewestFirstAndUnsentSelectionTakesTheFamilyOnly)
{
    const QueryCondition none = GCCheckQuery::Condition({});
    EXPECT_EQ(column(GCCheckQuery::ListSelect(none), none.values()),
              QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("D")}));
    const QueryCondition unsent = FoodCheckFilters::Unsent(FoodCheck::GCType);
    // where() is appended straight after the table name, so its text must bring its own leading
    // space and where keyword for the select to parse.
    QStringList keys = column(QStringLiteral("select FoodCheckID from T_FoodCheck") + unsent.where(), unsent.values());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, QStringList({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
}
