// Statistics and summaries of pesticide results: the groups by company and species with their rates and footers,
// the detail, the per-species summary of a period, the history's workbook cross table and the Word documents.
#include "tests/pesticide/HistoryFixture.h"
#include "tests/support/RtfReader.h"

#include "pesticide/HistoryExports.h"
#include "pesticide/PesticideStat.h"
#include "platform/ReportViewer.h"
#include "foundation/settings/AppError.h"

namespace {

// A result passes when its rate is below the threshold: at 50, the rates 20, 49.99 and 10 pass
// while 50, 60 and 55 fail. Codes 010101, 010102 and 010201 appear as 白菜, 菠菜 and 黄瓜 in the tables.
// Sample 4 has a null company and sample 5 an empty one; sample 5 sits at midnight, and sample 6's
// company holds a quote.
const HistoryRow StatRows[] = {
    {"1", "010101", "P1", "U1", "城东市场", "TAVONT", 20, "2026-03-01 08:00:00"},
    {"2", "010101", "P1", "U1", "城东市场", "QCARD", 50, "2026-03-02 08:00:00"},
    {"3", "010102", "P1", "U1", "城东市场", "TAVONT", 49.99, "2026-03-03 08:00:00"},
    {"4", "010102", "P1", "U2", nullptr, "TAVONT", 60, "2026-03-04 08:00:00"},
    {"5", "010102", "P1", "U2", "", nullptr, 10, "2026-03-05 00:00:00"},
    {"6", "010201", "P1", "U2", "O'Neil", "RP410", 55, "2026-03-05 08:00:00"},
};

class PesticideStatTest : public HistoryTest
{
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        // Every test starts from the same six results, inserted after the base history fixture's
        // own setup.
        for (const HistoryRow &r : StatRows)
            insert(r);
    }
    // The always-true "1=1" clause selects all six results.
    static QueryCondition everything() { return ResultHistory::RowsOf(QueryCondition().add(QStringLiteral("1=1"))); }
    // value(r) yields an empty list for a row out of range, so a missing row fails the comparison
    // instead of crashing.
    static QStringList row(const StatTable &t, int r) { return t.textRows().value(r); }
};

}  // namespace

TEST_F(PesticideStatTest, CompaniesGroupNullAndEmptyAsUnknownWithTheirRates)
{
    const StatTable t = PesticideStat::CompanyTable(everything(), 50);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(row(t, 0), QStringList({"未知", "1", "1", "2", "50", "50"}));
    // The group keeps a null key rather than the "未知" label, so the detail and title for it can be
    // asked for separately from its display text.
    EXPECT_TRUE(t.keys[0].isNull());
    EXPECT_EQ(row(t, 1), QStringList({"O'Neil", "0", "1", "1", "0", "100"}));
    EXPECT_EQ(row(t, 2), QStringList({"城东市场", "2", "1", "3", "66.67", "33.33"}));
    EXPECT_EQ(PesticideStat::ChartLines(t), QStringList({"未知;O'Neil;城东市场", "50;0;66.67"}));

    // The detail of the group without a company, and of a name with a quote.
    EXPECT_EQ(PesticideStat::DetailTitle(t.keys[0]), QStringLiteral("(未知单位)详细检测统计"));
    EXPECT_EQ(PesticideStat::DetailTitle(t.keys[1]), QStringLiteral("O'Neil详细检测统计"));
    // The null key gathers both sample 4 (60, fails) and sample 5 (10, passes), giving one 菠菜 row
    // with 1 passed, 1 failed, 2 in all.
    const StatTable unknown = PesticideStat::DetailTable(everything(), 50, t.keys[0]);
    ASSERT_EQ(unknown.rowCount(), 1);
    EXPECT_EQ(row(unknown, 0), QStringList({"菠菜", "1", "1", "2", "50", "50"}));
    // The quote in O'Neil reaches the detail query intact and selects sample 6: 黄瓜, 55, failed.
    EXPECT_EQ(row(PesticideStat::DetailTable(everything(), 50, t.keys[1]), 0),
              QStringList({"黄瓜", "0", "1", "1", "0", "100"}));
}

TEST_F(PesticideStatTest, SpeciesTableAndFooterFollowTheThreshold)
{
    const StatTable t = PesticideStat::SpeciesTable(everything(), 50);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(row(t, 0), QStringList({"白菜", "1", "1", "2", "50", "50"}));
    EXPECT_EQ(row(t, 1), QStringList({"菠菜", "2", "1", "3", "66.67", "33.33"}));
    EXPECT_EQ(row(t, 2), QStringList({"黄瓜", "0", "1", "1", "0", "100"}));
    PesticideStat::Footer f = PesticideStat::Totals(t);
    // Footer sums at 50: passed 1+2+0 = 3, failed 1+1+1 = 3, total 6, and both rates printed with
    // two decimals as "50.00".
    EXPECT_EQ((std::tuple{f.ok, f.bad, f.sums, f.okRate, f.badRate}),
              (std::tuple{3, 3, 6, QStringLiteral("50.00"), QStringLiteral("50.00")}));
    // A higher threshold passes the 50 and the 55.
    f = PesticideStat::Totals(PesticideStat::SpeciesTable(everything(), 60));
    EXPECT_EQ((std::tuple{f.ok, f.bad, f.okRate}), (std::tuple{5, 1, QStringLiteral("83.33")}));
    // An empty table gives total 0 and rates "0" with no decimals, rather than a division by zero.
    f = PesticideStat::Totals(StatTable{});
    EXPECT_EQ((std::tuple{f.sums, f.okRate, f.badRate}), (std::tuple{0, QStringLiteral("0"), QStringLiteral("0")}));
}

TEST_F(PesticideStatTest, SpeciesSummaryJudgesAtFiftyAndTakesTheMidnightAfterTheEnd)
{
    setOption("CheckPesticideOptions", "RateNow", QStringLiteral("60"));
    exec(QStringLiteral("UPDATE T_VRESULT SET UseUnitID = 2, SONGJIANBASENUM = 4 WHERE SampleNo = '2'"));
    exec(QStringLiteral("UPDATE T_VRESULT SET UseUnitID = NULL WHERE SampleNo IN ('6')"));
    const StatTable t = PesticideStat::SpeciesSummary(QDate(2026, 3, 1), QDate(2026, 3, 4));
    // Result 5 at midnight after the end counts; result 6 (08:00) does not, and 黄瓜 has no other.
    ASSERT_EQ(t.rowCount(), 2);
    // 白菜: 1 (2 kg) and 2 (4 斤 = 2 kg, rate 50: failed although RateNow is 60).
    EXPECT_EQ(row(t, 0), QStringList({"1", "白菜", "2", "4", "1", "1", "1", "2", "50.00", "", ""}));
    // 菠菜: 3, 4 (60, failed) and 5.
    EXPECT_EQ(row(t, 1), QStringList({"2", "菠菜", "3", "6", "0", "3", "1", "2", "33.33", "", ""}));

    // A January date makes the default begin fall in the previous year.
    EXPECT_EQ(PesticideStat::SummaryDefaultBegin(QDate(2026, 1, 10)), QDate(2025, 12, 25));
    EXPECT_EQ(PesticideStat::SummaryDefaultEnd(QDate(2026, 1, 10)), QDate(2026, 1, 28));
    EXPECT_EQ(PesticideStat::BaseUnitName(), QStringLiteral("公斤"));

    // With no results the print still carries the period and the unit.
    const PesticideStat::SummaryPrint p{QDate(2020, 1, 1), QDate(2020, 1, 2), QDate(2026, 3, 5), QStringLiteral(" 城东站 "),
                                        QStringLiteral("公斤")};
    // Each value is wrapped in single quotes. The station name is trimmed and the print date is
    // written as 年/月/日.
    EXPECT_EQ(PesticideStat::SummaryVariableValues(p),
              QStringList({"'2020-01-01'", "'2020-01-02'", "'城东站'", "'2026年03月05日'", "'公斤'"}));
    // The 2020 period has no results, so this report is built from an empty summary.
    const PreparedReport report =
        PesticideStat::SummaryReport(p, PesticideStat::SpeciesSummary(p.begin, p.end));
    EXPECT_TRUE(report.allText().contains(QStringLiteral("2020-01-01")));
    EXPECT_TRUE(report.allText().contains(QStringLiteral("城东站")));
}

TEST_F(PesticideStatTest, StatisticsPrintAndWordCarryTheParametersTableAndFooter)
{
    const QStringList params = ResultHistory::StatParameters(QDate(2026, 3, 1), QDate(2026, 3, 5), QStringLiteral("全部"),
                                                             QStringLiteral("城东站"), QString(), QStringLiteral("全部"),
                                                             QStringLiteral("张三"));
    // The period widens to whole days: the begin at 00:00:00 and the end at 23:59:59.
    EXPECT_EQ(params.mid(0, 2), QStringList({"2026-03-01 00:00:00", "2026-03-05 23:59:59"}));
    // The empty fifth parameter becomes "''", keeping every position filled.
    EXPECT_EQ(PesticideStat::StatVariableValues(params),
              QStringList({"'2026-03-01 00:00:00'", "'2026-03-05 23:59:59'", "'全部'", "'城东站'", "''", "'全部'", "'张三'"}));
    const StatTable species = PesticideStat::SpeciesTable(everything(), 50);
    const StatTable companies = PesticideStat::CompanyTable(everything(), 50);
    const PreparedReport report = PesticideStat::StatReport(params, species, companies);
    EXPECT_TRUE(report.allText().contains(QStringLiteral("合计：")));
    bool chartFound = false;
    // Only the first page is scanned. value(0) yields an empty page if there is none, so
    // chartFound stays false and the test fails cleanly.
    for (const ReportItem &item : report.pages.value(0).items)
        if (item.kind == ReportItem::Kind::Chart) {
            chartFound = true;
            EXPECT_EQ(item.chart.categories, QStringList({"未知", "O'Neil", "城东市场"}));
            EXPECT_EQ(item.chart.series.value(0).values, QList<double>({50, 0, 66.67}));
        }
    EXPECT_TRUE(chartFound);

    const QString doc = PesticideStat::WriteStatWord(params, species);
    ASSERT_FALSE(doc.isEmpty());
    // The document name is "resultstat" followed by a date-time stamp.
    EXPECT_TRUE(QFileInfo(doc).fileName().startsWith(QStringLiteral("resultstat20260305090807")));
    const QString text = RtfReader::ReadFile(doc);
    EXPECT_TRUE(text.contains(QStringLiteral("2026-03-01 至 2026-03-05"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("菠菜\t2\t1\t3\t66.67\t33.33"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("合计：\t3\t3\t6\t50.00\t50.00"))) << text.toStdString();
    // An empty table: sums "0" and rates "0.0".
    EXPECT_TRUE(PesticideStat::StatWordVariables(params, StatTable{}).contains(QStringLiteral("hzoklv=0.0")));
}

TEST_F(PesticideStatTest, WorkbookSummaryCrossesSpeciesWithCompaniesOverTheListsJoins)
{
    // The remembered condition names the little kind through the list's joins.
    ResultHistory::Filter f;
    f.littleKind = QStringLiteral("叶菜类");
    f.littleKindID = QStringLiteral("0101");
    // Little kind 0101 keeps only the 010101 and 010102 samples, so sample 6 and O'Neil get no
    // columns. Null and empty companies share the "空" columns.
    const StatTable t = HistoryExports::SummarySheet(ResultHistory::Condition(f, 50), 50);
    EXPECT_EQ(t.labels, QStringList({"品名", "城东市场(合格)", "城东市场(不合格)", "城东市场(总数)", "城东市场(合格率%)",
                                     "空(合格)", "空(不合格)", "空(总数)", "空(合格率%)"}));
    ASSERT_EQ(t.rowCount(), 2);
    // 白菜 has no result without a company, so its "空" columns are zeros with a rate of "0", not
    // "0.00".
    EXPECT_EQ(row(t, 0), QStringList({"白菜", "1", "1", "2", "50.00", "0", "0", "0", "0"}));
    EXPECT_EQ(row(t, 1), QStringList({"菠菜", "1", "0", "1", "100.00", "1", "1", "2", "50.00"}));
}

TEST_F(PesticideStatTest, HistoryWordFillsTheVariablesAndTheList)
{
    ResultHistory::Filter f;
    f.begin = QDate(2026, 3, 1);
    f.end = QDate(2026, 3, 3);
    const QueryCondition c = ResultHistory::Condition(f, 50);
    QueryListModel list;
    ASSERT_TRUE(list.open(ResultHistory::Select(c), c.values()));
    const ResultHistory::WordNumbers n = ResultHistory::CountPassed(ResultHistory::RowsOf(c), 50);
    // The period 3/1–3/3 holds samples 1–3. At 50, the 20 and 49.99 pass and the 50 fails, giving
    // 2 of 3 = 66.67.
    EXPECT_EQ((std::tuple{n.total, n.ok, n.okRate}), (std::tuple{3, 2, QStringLiteral("66.67")}));
    const QStringList params = ResultHistory::StatParameters(f.begin, f.end, {}, {}, {}, {}, {});
    const QString doc = HistoryExports::WriteWord(
        ListStatement::Of(list), ResultHistory::WordVariables(50, params, QStringLiteral(" 城东市场 "), {}, {}, {}, n),
        50, nullptr);
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_TRUE(QFileInfo(doc).fileName() == QStringLiteral("result090807.rtf"));
    const QString text = RtfReader::ReadFile(doc);
    // The company passed as " 城东市场 " appears trimmed in the document.
    EXPECT_TRUE(text.contains(QStringLiteral("被检单位：城东市场\t"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("合格：2\t不合格：1\t总数：3\t合格率：66.67%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\t菠菜\t49.99\t"))) << text.toStdString();
    // With no rows CountPassed reports a rate of "100", whereas Totals reports "0" for an empty
    // table.
    EXPECT_EQ(ResultHistory::CountPassed(QueryCondition().add(QStringLiteral("1=0")), 50).okRate, QStringLiteral("100"));

    // A missing template: no document.
    QFile::remove(path(QStringLiteral("result.rtf")));
    // Without its template WriteWord throws AppError rather than returning an empty name.
    EXPECT_THROW(HistoryExports::WriteWord(ListStatement::Of(list), {}, 50, nullptr), AppError);
}
