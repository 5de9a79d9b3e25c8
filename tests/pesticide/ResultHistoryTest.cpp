// The result history's core: its conditions over the list's joins, the two thresholds, the edit kinds, the deletes,
// the values of its prints and the text export.
#include "tests/pesticide/HistoryFixture.h"

#include "foundation/text/Gbk.h"
#include "instruments/ProviderTypes.h"

#include <functional>

namespace {

// Eight rows whose rates straddle the threshold of 50 (49.99, 50, 50.01), whose times run from
// 2025-11-01 to 2026-03-05, and whose companies hold a quote, a percent sign, an empty text and a
// null. The last field is given only for A, which is the one row the "sent" case lists.
// Unfiltered, the list gives them newest first: E A B F C D G H.
const HistoryRow HistoryRows[] = {
    {"A", "010101", "P1", "U1", "城东市场", "TAVONT", 49.99, "2026-03-04 10:00:00", 1},
    {"B", "010102", "P2", "U2", "O'Neil's 菜店", "QCARD", 50, "2026-03-03 11:00:00"},
    {"C", "010201", "P1", "U1", nullptr, nullptr, 50.01, "2026-02-01 09:00:00"},
    {"D", "010101", "P1", "U1", "", "OTHERS", 10, "2026-01-01 09:00:00"},
    {"E", "010101", "P2", "U2", "城东市场", "RP410", 70, "2026-03-05 08:00:00"},
    {"F", "010101", "P1", "U1", "100%鲜", "GDYN", 20, "2026-03-02 09:00:00"},
    {"G", "010101", "P1", "U1", "城西", "QCARD", 30, "2025-12-01 09:00:00"},
    {"H", "010101", "P1", "U1", "城西", nullptr, 30, "2025-11-01 09:00:00"},
};

// Every test starts from the same eight rows, because SetUp inserts them after the base fixture
// has prepared the table.
class ResultHistoryTest : public HistoryTest
{
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        for (const HistoryRow &r : HistoryRows)
            insert(r);
    }
};

// One filter case: the name labels a failure, set fills a default Filter, and expected holds the
// sample numbers in list order.
struct ConditionCase {
    const char *name;
    std::function<void(ResultHistory::Filter &)> set;
    QStringList expected;
};

}  // namespace

TEST_F(ResultHistoryTest, EachFilterAloneAndSomeTogetherListTheirRows)
{
    using F = ResultHistory::Filter;
    // Sixty days back from the clock reaches C (2026-02-01) but not D (2026-01-01), so the default
    // period lists five rows.
    const QDate today = Clock::now().date();
    // Notable cases: a little kind without its id, and species set to 全部, filter nothing. A quote
    // in the company matches literally, and so does "%": "0%鲜" finds only "100%鲜". At 50 a rate
    // passes only below it, so B (50) and C (50.01) fail. "Other testers" leaves out the rows with
    // a null type (C, H).
    const ConditionCase cases[] = {
        {"none", [](F &) {}, {"E", "A", "B", "F", "C", "D", "G", "H"}},
        {"default period", [today](F &f) { f.begin = today.addDays(-60); f.end = today; }, {"E", "A", "B", "F", "C"}},
        {"one whole day", [](F &f) { f.begin = f.end = QDate(2026, 3, 4); }, {"A"}},
        {"little kind", [](F &f) { f.littleKind = QStringLiteral("瓜果类"); f.littleKindID = QStringLiteral("0102"); }, {"C"}},
        {"little kind needs its id", [](F &f) { f.littleKind = QStringLiteral("瓜果类"); }, {"E", "A", "B", "F", "C", "D", "G", "H"}},
        {"species", [](F &f) { f.specials = QStringLiteral("菠菜"); f.specialsID = QStringLiteral("010102"); }, {"B"}},
        {"species 全部", [](F &f) { f.specials = QStringLiteral("全部"); f.specialsID = QStringLiteral("010102"); },
         {"E", "A", "B", "F", "C", "D", "G", "H"}},
        {"company with a quote", [](F &f) { f.company = QStringLiteral("O'Neil"); }, {"B"}},
        {"company with %", [](F &f) { f.company = QStringLiteral("0%鲜"); }, {"F"}},
        {"passed at 50", [](F &f) { f.rateIndex = 0; }, {"A", "F", "D", "G", "H"}},
        {"failed at 50", [](F &f) { f.rateIndex = 1; }, {"E", "B", "C"}},
        {"origin", [](F &f) { f.region = QStringLiteral("泰"); }, {"E", "B"}},
        {"checker", [](F &f) { f.userID = QStringLiteral("U2"); }, {"E", "B"}},
        {"sent", [](F &f) { f.sendIndex = 0; }, {"A"}},
        {"unsent", [](F &f) { f.sendIndex = 1; }, {"E", "B", "F", "C", "D", "G", "H"}},
        {"abroad", [](F &f) { f.placeTypeIndex = 1; }, {"E", "B"}},
        {"at home", [](F &f) { f.placeTypeIndex = 0; }, {"A", "F", "C", "D", "G", "H"}},
        {"TAVO testers", [](F &f) { f.providerIndex = 0; f.providerText = QStringLiteral("TAVONORVEX系列检测仪"); }, {"A"}},
        {"quick cards", [](F &f) { f.providerIndex = 1; f.providerText = QStringLiteral("速测卡"); }, {"B", "G"}},
        // Neither a tester of its own family, nor a result without a type.
        {"other testers", [](F &f) { f.providerIndex = 2; f.providerText = QStringLiteral("其它速测仪"); }, {"F", "D"}},
        {"RP410", [](F &f) { f.providerIndex = 3; f.providerText = QStringLiteral("RP410"); }, {"E"}},
        {"全部 instruments", [](F &f) { f.providerIndex = 5; f.providerText = QStringLiteral("全部"); },
         {"E", "A", "B", "F", "C", "D", "G", "H"}},
        {"quick cards of the period", [today](F &f) {
             // The period drops the quick card G (2025-12-01), which leaves only B.
             f.begin = today.addDays(-60); f.end = today; f.providerIndex = 1; f.providerText = QStringLiteral("速测卡");
         }, {"B"}},
        {"checker U1 passed, unsent", [](F &f) { f.userID = QStringLiteral("U1"); f.rateIndex = 0; f.sendIndex = 1; },
         {"F", "D", "G", "H"}},
    };
    // Each case starts from a fresh Filter, so no setting carries over from the case before.
    for (const ConditionCase &c : cases) {
        F filter;
        c.set(filter);
        // The list and its joins are filtered under a threshold of 50. The expected order is the
        // list's newest-first order.
        EXPECT_EQ(listed(ResultHistory::Condition(filter, 50)), c.expected) << c.name;
        // The same rows through the condition on the table alone (uploads, statistics).
        const QueryCondition rows = ResultHistory::RowsOf(ResultHistory::Condition(filter, 50));
        // The count check is skipped whenever RowsOf gives an empty condition.
        if (!rows.isEmpty())
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT") + rows.where(), rows.values()),
                      QString::number(c.expected.size()))
                << c.name;
    }
}

// The list is counted on T_VRESULT alone unless the filter names a joined table's column (the counts themselves are
// checked with every filter above).
TEST_F(ResultHistoryTest, CountsOnTheTableAloneWhenTheFilterNamesOnlyItsColumns)
{
    ResultHistory::Filter table;
    table.begin = QDate(2026, 2, 1);
    table.userID = QStringLiteral("U1");
    // A begin date and a checker are T_VRESULT's own columns, so Count can count on that table
    // without its joins.
    const QueryCondition c = ResultHistory::Condition(table, 50);
    EXPECT_EQ(ResultHistory::Count(c), QStringLiteral("SELECT count(*) FROM T_VRESULT") + c.where());
    // An empty condition gives the bare count with no where clause.
    EXPECT_EQ(ResultHistory::Count(QueryCondition()), QStringLiteral("SELECT count(*) FROM T_VRESULT"));
    ResultHistory::Filter joined = table;
    joined.region = QStringLiteral("泰");
    // A region needs a joined table, so Count returns an empty text instead of a statement.
    EXPECT_TRUE(ResultHistory::Count(ResultHistory::Condition(joined, 50)).isEmpty());
}

TEST_F(ResultHistoryTest, RatesAtTheThresholdFailInFilterVerdictAndPrints)
{
    // The stored RateNow of "50" is read back as the whole number 50.
    setOption("CheckPesticideOptions", "RateNow", QStringLiteral("50"));
    EXPECT_EQ(ResultHistory::ReadWindowThreshold(), 50);
    // A rate equal to the threshold fails: 49.99 passes, while 50.0 and 50.01 do not.
    for (const auto &[rate, verdict] : {std::pair{49.99, "合格"}, {50.0, "不合格"}, {50.01, "不合格"}})
        EXPECT_EQ(ResultHistory::VerdictText(rate, 50), QString::fromUtf8(verdict)) << rate;

    ResultHistory::Filter f;
    f.begin = QDate(2026, 2, 1);
    // From 2026-02-01 to 2026-03-04 the list holds A, B, F and C, in that order.
    f.end = QDate(2026, 3, 4);
    QueryListModel list;
    const QueryCondition c = ResultHistory::Condition(f, 50);
    ASSERT_TRUE(list.open(ResultHistory::Select(c), c.values()));
    // A (49.99), B (50, quick card), F, C (50.01)
    const ResultHistory::PrintRequest all = ResultHistory::PrintAll(ListStatement::Of(list), 50);
    ASSERT_EQ(all.values.size(), 4);
    EXPECT_EQ(all.values[0][6], QStringLiteral("49.99"));
    EXPECT_EQ(all.values[0][7], QStringLiteral("合格"));
    // B is a quick card, so its rate prints as "——", but it is still judged: 50 fails.
    EXPECT_EQ(all.values[1][6], QStringLiteral("——"));
    EXPECT_EQ(all.values[1][7], QStringLiteral("不合格"));
    EXPECT_EQ(all.values[3][6], QStringLiteral("50.01"));
    EXPECT_EQ(all.values[3][7], QStringLiteral("不合格"));
    // Each other row as its own print gives it, its days and texts its own although the batch holds what its rows
    // share once.
    list.fetchAll();
    // B is left out of this comparison because, as a quick card, its own print is the single
    // result report.
    for (const int row : {0, 2, 3})
        EXPECT_EQ(all.values[row], ResultHistory::PrintRow(list, row, 50).values.value(0)) << row;
}

TEST_F(ResultHistoryTest, WindowThresholdIsReadAsAWholeNumberElseByTheTestWindowsRule)
{
    // Whole numbers are trimmed and kept, even 150, and so is 55.5. Both "abc" and "150.5" fall
    // back to 50.
    const struct {
        const char *stored;
        double threshold;
    } cases[] = {{"60", 60}, {" 45 ", 45}, {"55.5", 55.5}, {"abc", 50}, {"150", 150}, {"150.5", 50}};
    for (const auto &c : cases) {
        setOption("CheckPesticideOptions", "RateNow", QString::fromUtf8(c.stored));
        EXPECT_EQ(ResultHistory::ReadWindowThreshold(), c.threshold) << c.stored;
    }
}

TEST_F(ResultHistoryTest, EditKeepsEveryTypeOfTheEntrysKindTable)
{
    const struct {
        const char *code;
        int kind;
    } cases[] = {{"QCARD", 1},  {"qcard", 1},  {"OTHERS", 2},    {"RP410", 3},   {"PR202", 4},    {"RUIXIN", 5},
                 {"SPR88C", 6}, {"SPR88", 7},  {"MK3", 8},       {"YXXPR8T", 9}, {"GDYN", 10},    {"HZTM96H", 11},
                 {"SF510", 12}, {"KRVZ517H", 13}, {"XMLA", 14},  {"DY1000", 15}, {"SAFTDAXT16KJ2", 16},
                 {"TAVONT", 0}, {"", 0},       {"WX201", 0}};
    for (const auto &c : cases) {
        const int kind = ResultHistory::EditKind(QString::fromUtf8(c.code));
        EXPECT_EQ(kind, c.kind) << c.code;
        // The entry saves the row under the code the kind stands for: the row's own.
        if (c.kind > 0)
            EXPECT_EQ(ProviderTypes::CodeForKind(kind), QString::fromUtf8(c.code).toUpper()) << c.code;
    }
    // Among these codes, only QCARD (in either case) and OTHERS may be deleted.
    for (const auto &[code, deletable] : {std::pair{"QCARD", true}, {"qcard", true}, {"OTHERS", true},
                                          {"TAVONT", false}, {"RP410", false}, {"", false}})
        EXPECT_EQ(ResultHistory::CanDeleteRow(QString::fromUtf8(code)), deletable) << code;
}

TEST_F(ResultHistoryTest, DeletesCutAtSixtyDaysAndTypelessResultsGoWithTheInstruments)
{
    // The cut is 2026-01-04.
    ASSERT_TRUE(ResultHistory::DeleteOldResults(false));
    // Without the flag, the old D (OTHERS) and the typeless H are deleted. The older quick card G
    // stays.
    EXPECT_EQ(listed({}), QStringList({"E", "A", "B", "F", "C", "G"}));
    ASSERT_TRUE(ResultHistory::DeleteOldResults(true));
    // With the flag, the old quick card G goes as well.
    EXPECT_EQ(listed({}), QStringList({"E", "A", "B", "F", "C"}));
    const QString idOfB = scalar(QStringLiteral("select VRESULTID from T_VRESULT where SampleNo = 'B'"));
    // DeleteRow takes the VRESULTID, here B's, and removes only that row.
    ASSERT_TRUE(ResultHistory::DeleteRow(idOfB.toLongLong()));
    EXPECT_EQ(listed({}), QStringList({"E", "A", "F", "C"}));
}

TEST_F(ResultHistoryTest, PrintsNameTheirValuesAsTheReportsExpect)
{
    // The stored temperature becomes the first value of every print.
    setOption("CheckPesticideOptions", "Temperature", QStringLiteral("22"));
    QueryListModel list;
    ResultHistory::Filter f;
    f.begin = f.end = QDate(2026, 3, 3);
    QueryCondition c = ResultHistory::Condition(f, 50);
    ASSERT_TRUE(list.open(ResultHistory::Select(c), c.values()));
    // The row is changed after the list opened, so it must be reopened. Even so, the printed
    // RecheckNo value below is the sample number B, not R9.
    exec(QStringLiteral("UPDATE T_VRESULT SET RecheckNo = 'R9' WHERE SampleNo = 'B'"));
    ASSERT_TRUE(list.reopen());

    // A quick card: the single result report, every value a text literal in the order of its names.
    const ResultHistory::PrintRequest card = ResultHistory::PrintRow(list, 0, 50);
    EXPECT_TRUE(card.quickCard);
    EXPECT_EQ(card.names.mid(10), QStringList({"Songjianbasenum", "SongjianbaseUnit", "SongjianDate", "RecheckNo"}));
    ASSERT_EQ(card.values.size(), 1);
    // Each value is quoted as a text literal, and the company's own quote is not doubled. The rate
    // prints with two decimals.
    EXPECT_EQ(card.values[0],
              QStringList({"'22'", "'40'", "'城东站'", "'菠菜'", "'泰国'", "'O'Neil's 菜店'", "'50.00'", "'不合格'",
                           "'李四'", "'2026 年 03 月 03 日'", "'2'", "'公斤'", "'2026 年 03 月 01 日'", "'B'"}));

    // Another instrument: the batch report with its own order; "RecheckNo" carries the sample number.
    f.begin = f.end = QDate(2026, 3, 4);
    c = ResultHistory::Condition(f, 50);
    ASSERT_TRUE(list.open(ResultHistory::Select(c), c.values()));
    const ResultHistory::PrintRequest batch = ResultHistory::PrintRow(list, 0, 50);
    EXPECT_FALSE(batch.quickCard);
    EXPECT_EQ(batch.names.mid(10), QStringList({"SongjianDate", "SongjianBasenum", "SongjianBaseUnit", "RecheckNo"}));
    // The batch report gives plain values, its dates before the weight, and the origin as its own
    // text.
    EXPECT_EQ(batch.values[0],
              QStringList({"22", "40", "城东站", "白菜", "本地", "城东市场", "49.99", "合格", "张三",
                           "2026 年 03 月 04 日", "2026 年 03 月 01 日", "2", "公斤", "A"}));
}

TEST_F(ResultHistoryTest, TextExportWritesGbkLinesWithTwoTrailingTabs)
{
    QueryListModel list;
    ResultHistory::Filter f;
    f.begin = QDate(2026, 3, 3);
    f.end = QDate(2026, 3, 4);
    const QueryCondition c = ResultHistory::Condition(f, 50);
    ASSERT_TRUE(list.open(ResultHistory::Select(c), c.values()));
    const QString a = scalar(QStringLiteral("select VRESULTID from T_VRESULT where SampleNo = 'A'"));
    const QString b = scalar(QStringLiteral("select VRESULTID from T_VRESULT where SampleNo = 'B'"));
    // Each line holds the id, the rate as stored (50, not 50.00), the time as yyyyMMdd HH:mm, the
    // species and the company, then two empty fields and CRLF. A, the newer row, comes first.
    const QString expected = a + QStringLiteral("\t49.99\t20260304 10:00\t白菜\t城东市场\t\t\r\n") + b +
                             QStringLiteral("\t50\t20260303 11:00\t菠菜\tO'Neil's 菜店\t\t\r\n");
    // The whole text is compared in its GBK bytes.
    EXPECT_EQ(ResultHistory::TextExport(ListStatement::Of(list)), Gbk::encode(expected));
}
