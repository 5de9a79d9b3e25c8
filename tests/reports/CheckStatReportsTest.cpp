// The statistics of pesticide results: the row sets as a table of cases, the three previewed summaries through
// the real bridge and library, one PDF, and the three Word documents read back as text.
#include "tests/reports/ReportsFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/shell/ShowReport.h"
#include "reports/CheckStatistics.h"
#include "reports/PublicDM.h"
#include "tests/support/RtfReader.h"
#include "tests/support/Tasks.h"

#include <QDir>
#include <QThread>
#include <atomic>
#include <cmath>

using namespace reportslib;

namespace {

// Passed as a date bound to leave that side open: the "no bounds" case gets an empty period text
// and counts every result, while a bounded side puts its day into the period text.
constexpr double NoBound = -700000;

// Converts a calendar moment to the day count the statistics take; hour and minute are kept so a
// case can show that the condition ignores a bound's time of day.
double day(int y, int m, int d, int hour = 0, int minute = 0)
{
    return DateText::ToDayCount(QDateTime(QDate(y, m, d), QTime(hour, minute)));
}

// Rows keep absent sums as empty optionals, and formatting them through StatNumber lets the
// expected strings tell an empty cell from a zero: for the same result a group row shows "||"
// where a detail row shows "0".
QString n(const std::optional<double> &v)
{
    return StatNumber(v);
}

// key|group|descript|sums|basesums|qcard|yq|bad|badlv|badmete|xh
QString groupText(const StatRow &r)
{
    // The rate goes through NumberText::general, so 1 bad of 3 prints as 33.33 and 1 of 1 as 100,
    // with no trailing zeros.
    return QStringList{r.key,         r.group,        r.descript,   QString::number(r.sums),
                       n(r.basesums), n(r.qcardsums), n(r.yqsums),  n(r.badsums),
                       NumberText::general(r.badlv), n(r.badmete), n(r.xhsums)}
        .join(QLatin1Char('|'));
}

// key|species key|species|descript|sums|basesums|qcard|yq|bad|badlv|badmete|xh
QString detailText(const StatRow &r)
{
    // Same pipe layout as groupText, with the species key and name after the key; detail rows
    // carry no group name.
    return QStringList{r.key,          r.specialsKey,  r.specials,  r.descript,
                       QString::number(r.sums), n(r.basesums), n(r.qcardsums), n(r.yqsums),
                       n(r.badsums),   NumberText::general(r.badlv), n(r.badmete), n(r.xhsums)}
        .join(QLatin1Char('|'));
}

// Maps each row with the given formatter in row order, so a joined comparison also checks the
// order in which the rows come back.
template <typename F> QStringList texts(const QList<StatRow> &rows, F f)
{
    QStringList out;
    for (const StatRow &r : rows)
        out << f(r);
    return out;
}

// The row of a page that begins with the given text, as its cells.
QStringList rowStarting(const QStringList &page, const QString &first, int cells)
{
    // Pages are flat lists of printed cells, so a row is found by the first cell equal to its
    // opening text and read as the cells that follow; empty cells print nothing and are absent,
    // and a missing row gives an empty list, so the comparison fails rather than reading past the
    // end.
    const int i = int(page.indexOf(first));
    return i < 0 ? QStringList() : page.mid(i, cells);
}

class CheckStatTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Stored before each test because the previewed and Word headers print this base-number
        // unit as 计量单位：千克.
        MyReg::WriteString(QStringLiteral("System"), QStringLiteral("BaseNumUnit"), false, QStringLiteral("千克"));
    }

    void addKinds()
    {
        // Two little kinds with three species: S1 and S2 share L1, so their results add up into
        // one kind row, while S3 alone forms L2.
        exec(QStringLiteral("INSERT INTO T_LittleKind (LittleKindID, LittleKind) VALUES ('L1', '叶菜类'), ('L2', '茄果类')"));
        exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES "
                            "('S1', 'L1', '大白菜'), ('S2', 'L1', '菠菜'), ('S3', 'L2', '番茄')"));
    }

    // Inserts one result with its values bound in column order; QVariant parameters let a call
    // pass a null where a column must be missing.
    void result(const QVariant &specials, double rate, const QVariant &provider, const QVariant &company,
                const QVariant &type, const QVariant &descript, const QVariant &base, const QVariant &dealWith,
                const QVariant &dealAmount, const QString &unit, const QString &timedo)
    {
        exec(QStringLiteral("INSERT INTO T_VRESULT (SpecialsID, RATE, PROVIDERTYPE, COMPANY, ICTNames, Descript, "
                            "SONGJIANBASENUM, DealWithResult, DealWithAmount, CHECKUNIT, TIMEDO) VALUES "
                            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {specials, rate, provider, company, type, descript, base, dealWith, dealAmount, unit, timedo});
    }

    // Seven results: rates below, at and above 50; a test card, instruments and none; a company, an empty and a
    // missing one; a type and none; two Descript texts in one little kind; the upper bound's midnight and a
    // second after it; "销毁" and another disposal; a result without a species.
    void addResults()
    {
        addKinds();
        // A default QVariant is null and is used for the columns a result leaves missing.
        const QVariant null;
        const QString east = QStringLiteral("城东检测站"), west = QStringLiteral("西站");
        const QString market = QStringLiteral("城东市场"), wholesale = QStringLiteral("批发市场");
        const QString destroy = QStringLiteral("销毁");
        // Worked example for the L1 row without Descript in the unbounded case: this result, the
        // next one and the S2 one give 3 results with base 10+20+0=30, 2 cards (this one and S2),
        // 1 instrument (RP410), and only the rate of exactly 50 fails (49.99 does not), so 1 bad,
        // 33.33, bad base 20 and destroyed 5; the S2 disposal is not 销毁 and adds nothing.
        result(QStringLiteral("S1"), 49.99, QStringLiteral("QCARD"), market, wholesale, null, 10, null, null, east,
               QStringLiteral("2010-05-10 09:00:00"));
        result(QStringLiteral("S1"), 50, QStringLiteral("RP410"), market, wholesale, QString(), 20, destroy, 5, east,
               QStringLiteral("2010-05-20 10:00:00"));
        // The missing company and type put this result in the no-company and no-type groups, and
        // its Descript gives it a row of its own. Its time lies exactly on the midnight that ends
        // the upper bound's day, where it still counts. Its check unit differs, so the one-unit
        // case drops this row.
        result(QStringLiteral("S1"), 50.01, null, null, null, QStringLiteral("复检"), 5, destroy, 2, west,
               QStringLiteral("2010-06-01 00:00:00"));
        // One second after that midnight, so the upper-bound case loses this result and the plain
        // L1 row drops from 3 results to 2; its empty company joins the missing one above.
        result(QStringLiteral("S2"), 10, QStringLiteral("QCARD"), QString(), wholesale, null, null,
               QStringLiteral("退货"), 3, east, QStringLiteral("2010-06-01 00:00:01"));
        // One second before the lower bound's day, so the bounded case leaves it out; its TAVONT
        // provider counts as an instrument in L2.
        result(QStringLiteral("S3"), 80, QStringLiteral("TAVONT"), market, null, null, 8, destroy, 8, east,
               QStringLiteral("2010-04-30 23:59:59"));
        // A time with no clock part; the lower-bound-only case starts on this result's day and
        // still counts it, so L2 there has 1 result with base 3 and one card.
        result(QStringLiteral("S3"), 20, QStringLiteral("QCARD"), market, wholesale, null, 3, null, null, east,
               QStringLiteral("2010-05-15"));
        // Has no species, so under little kinds it forms the row with an empty key, which comes
        // first; under companies it is the market's detail row without a species.
        result(null, 60, QStringLiteral("QCARD"), market, null, null, 1, null, null, east,
               QStringLiteral("2009-01-01 08:00:00"));
    }
};

}  // namespace

TEST_F(CheckStatTest, RowsCountTheirOwnResultsUnderEachCondition)
{
    addResults();
    struct Case {
        const char *what;
        StatGrouping grouping;
        double from, to;
        const char *unit;
        const char *datesect;
        QStringList groups;
        QStringList details;  // checked where given
    };
    // Each case lists the expected rows in order as
    // key|group|Descript|count|base|cards|instruments|bad|rate|bad base|destroyed. Group rows
    // leave columns with no matching result empty and detail rows print 0, except in the company
    // case, where group rows print 0 as well.
    const QList<Case> cases = {
        {"no bounds", StatGrouping::LittleKind, NoBound, NoBound, "全部", "",
         {"|||1|1|1||1|100|1|", "L1|叶菜类||3|30|2|1|1|33.33|20|5", "L1|叶菜类|复检|1|5|||1|100|5|2",
          "L2|茄果类||2|11|1|1|1|50|8|8"},
         {"||||1|1|1|0|1|100|1|0", "L1|S1|大白菜||2|30|1|1|1|50|20|5", "L1|S1|大白菜|复检|1|5|0|0|1|100|5|2",
          "L1|S2|菠菜||1|0|1|0|0|0|0|0", "L2|S3|番茄||2|11|1|1|1|50|8|8"}},
        {"upper bound only: its midnight counts, a second later not", StatGrouping::LittleKind, NoBound,
         day(2010, 5, 31), "全部", " 至 2010-05-31",
         {"|||1|1|1||1|100|1|", "L1|叶菜类||2|30|1|1|1|50|20|5", "L1|叶菜类|复检|1|5|||1|100|5|2",
          "L2|茄果类||2|11|1|1|1|50|8|8"},
         {}},
        {"both bounds, times of day ignored", StatGrouping::LittleKind, day(2010, 5, 1, 15, 30),
         day(2010, 5, 31, 8), "全部", "2010-05-01 至 2010-05-31",
         {"L1|叶菜类||2|30|1|1|1|50|20|5", "L1|叶菜类|复检|1|5|||1|100|5|2", "L2|茄果类||1|3|1|||0||"},
         {"L1|S1|大白菜||2|30|1|1|1|50|20|5", "L1|S1|大白菜|复检|1|5|0|0|1|100|5|2",
          "L2|S3|番茄||1|3|1|0|0|0|0|0"}},
        {"lower bound only", StatGrouping::LittleKind, day(2010, 5, 15), NoBound, "全部", "2010-05-15",
         {"L1|叶菜类||2|20|1|1|1|50|20|5", "L1|叶菜类|复检|1|5|||1|100|5|2", "L2|茄果类||1|3|1|||0||"},
         {}},
        {"one check unit", StatGrouping::LittleKind, NoBound, NoBound, "城东检测站", "",
         {"|||1|1|1||1|100|1|", "L1|叶菜类||3|30|2|1|1|33.33|20|5", "L2|茄果类||2|11|1|1|1|50|8|8"},
         {}},
        {"companies: empty and missing are one group", StatGrouping::Company, NoBound, NoBound, "全部", "",
         {"|||1|0|1|0|0|0|0|0", "||复检|1|5|0|0|1|100|5|2", "城东市场|城东市场||5|42|3|2|3|60|29|13"},
         {"|S1|大白菜|复检|1|5|0|0|1|100|5|2", "|S2|菠菜||1|0|1|0|0|0|0|0", "城东市场||||1|1|1|0|1|100|1|0",
          "城东市场|S1|大白菜||2|30|1|1|1|50|20|5", "城东市场|S3|番茄||2|11|1|1|1|50|8|8"}},
        {"company types: a type and none", StatGrouping::CompanyType, NoBound, NoBound, "全部", "",
         {"|||2|9|1|1|2|100|9|8", "||复检|1|5|0|0|1|100|5|2", "批发市场|批发市场||4|33|3|1|1|25|20|5"},
         {}},
    };
    // One data module connection serves every case; a failed connect stops the test before any
    // statement runs.
    reportslib::TdmPublic dm;
    ASSERT_TRUE(dm.ConnectDatabase());
    for (const Case &c : cases) {
        // Labels any failure with the case description.
        SCOPED_TRACE(c.what);
        // The threshold 50 is inclusive: a rate of exactly 50 counts as bad and 49.99 does not.
        // The period text is " 至 " followed by the upper day when there is only an upper bound,
        // the lower day alone when there is only a lower one, both days joined by " 至 " when there
        // are two, and empty when there is none.
        const StatCondition condition = StatCondition::Build(c.from, c.to, 50, QString::fromUtf8(c.unit));
        EXPECT_TRUE(condition.error.isEmpty());
        EXPECT_EQ(condition.datesect, QString::fromUtf8(c.datesect));
        bool ok = false;
        const StatRows rows = StatSummaryRows(c.grouping, condition, &ok);
        EXPECT_TRUE(ok);
        // Comparing the joined texts as std::string makes a failure print the full expected and
        // actual row lists.
        EXPECT_EQ(texts(rows.groups, groupText).join('\n').toStdString(), c.groups.join('\n').toStdString());
        // Detail rows are checked only in the cases that list them; the other cases give an empty
        // list.
        if (!c.details.isEmpty())
            EXPECT_EQ(texts(rows.details, detailText).join('\n').toStdString(), c.details.join('\n').toStdString());
    }
    // No case may show a box, so a valid condition reports no error through the presenter.
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(CheckStatTest, DayCountsThatAreNoDatesAreRefused)
{
    // NaN, infinity and day counts of ±1e12 are not calendar days, and Build refuses each with a
    // non-empty error; the next line checks the upper bound separately.
    for (double bad : {std::nan(""), double(INFINITY), 1e12, -1e12})
        EXPECT_FALSE(StatCondition::Build(bad, NoBound, 50, QStringLiteral("全部")).error.isEmpty()) << bad;
    EXPECT_FALSE(StatCondition::Build(NoBound, std::nan(""), 50, QStringLiteral("全部")).error.isEmpty());

    // On both the preview path and the Word path a refused bound shows a box and produces neither
    // a preview nor a document. The second box comes from the Word call's bad upper bound, and its
    // text starts with the end-time message.
    TShowReport::ShowCheckStat(QStringLiteral("全部"), QString(), std::nan(""), NoBound, 50);
    TShowReport::ShowCheckStatWord(QStringLiteral("全部"), QString(), NoBound, 1e12, 50);
    EXPECT_TRUE(viewer.reports.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
    ASSERT_EQ(presenter.shown().size(), 2);
    EXPECT_TRUE(presenter.shown()[1].text.startsWith(QStringLiteral("汇总结束时间无效")));
    // The log's last entry, as ReadLast(0).first() reads it, carries the date-error category.
    EXPECT_EQ(Mylog::ReadLast(0).first().category, QStringLiteral("StatDateError"));
}

TEST_F(CheckStatTest, SummaryByLittleKindNumbersTheKindsAndRepeatsItsHeadOnEveryPage)
{
    // 22 little kinds of one species and one result each; every even one fails.
    for (int i = 1; i <= 22; ++i) {
        // Two-digit keys, so K10 follows K09 when the keys compare as text; the numbering check
        // below expects kind i at position i.
        const QString k = QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
        exec(QStringLiteral("INSERT INTO T_LittleKind (LittleKindID, LittleKind) VALUES (?, ?)"),
             {k, QStringLiteral("类") + k});
        exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES (?, ?, ?)"),
             {QStringLiteral("P") + k, k, QStringLiteral("品") + k});
        // Odd i gets rate 10 and passes, even i gets rate 60 and fails, so 11 of 22 fail, which
        // gives the 50.00% total; no base number or disposal is given, hence the zero amounts.
        exec(QStringLiteral("INSERT INTO T_VRESULT (SpecialsID, RATE, PROVIDERTYPE, CHECKUNIT, TIMEDO) VALUES "
                            "(?, ?, 'QCARD', '站', '2010-05-10 09:00:00')"),
             {QStringLiteral("P") + k, i % 2 ? 10 : 60});
    }
    // The filler name contains a quote and brackets, which the header must print unchanged after
    // 填报单位：.
    TShowReport::ShowCheckStat(QStringLiteral("全部"), QStringLiteral("O'Neil [站]"), day(2010, 5, 1),
                               day(2010, 5, 31), 50);
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("rptCheckStat"));
    // 22 kinds, each with a species row under it, need at least two pages, so the column head and
    // the page number are checked on every page.
    ASSERT_GE(r.pageCount(), 2);
    // The cells of all pages are gathered so that a row can be found on whatever page it falls.
    QStringList all;
    for (int p = 0; p < r.pageCount(); ++p) {
        const QStringList page = r.pageTexts(p);
        EXPECT_TRUE(page.contains(QStringLiteral("不合格率"))) << "column head on page " << p << page.join('|').toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(r.pageCount())));
        all += page;
    }
    const QStringList first = r.pageTexts(0);
    EXPECT_EQ(first.first(), QStringLiteral("蔬菜农药残留检测结果汇总表"));
    EXPECT_TRUE(first.contains(QStringLiteral("填报单位：O'Neil [站]")));
    EXPECT_TRUE(first.contains(QStringLiteral("计量单位：千克")));
    // Kinds one to twenty are numbered with Chinese numerals and later kinds with digits.
    const QStringList numbers = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一",
                                 "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十", "21", "22"};
    for (int i = 0; i < numbers.size(); ++i) {
        const QString k = QStringLiteral("K%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // value(1) is the cell after the number, the kind's name; an absent row gives an empty
        // string and fails.
        EXPECT_EQ(rowStarting(all, numbers[i], 2).value(1), QStringLiteral("类") + k) << i + 1;
    }
    // A kind's row, then its species beneath it: count, cards, instruments, bad, rate, amounts, Descript.
    // Columns without matching results stay empty on a kind's row (and print nothing).
    EXPECT_EQ(rowStarting(all, QStringLiteral("二"), 6), (QStringList{"二", "类K02", "1", "1", "1", "100.00%"}));
    // The species row prints zeros where the kind row prints nothing: 0 instruments and both
    // amounts 0.
    EXPECT_EQ(rowStarting(all, QStringLiteral("品K02"), 8),
              (QStringList{"品K02", "1", "1", "0", "1", "100.00%", "0", "0"}));
    // Total over 22 results: 22 cards, 0 instruments, 11 bad, 11/22 = 50.00%.
    EXPECT_EQ(rowStarting(all, QStringLiteral("合计："), 8),
              (QStringList{"合计：", "22", "22", "0", "11", "50.00%", "0", "0"}));
    EXPECT_TRUE(all.contains(QStringLiteral("注：汇总时间2010-05-01 至 2010-05-31")));
}

TEST_F(CheckStatTest, SummariesByCompanyAndTypeShowSubtotalsPerGroup)
{
    addResults();
    // The first call is unbounded; the second has only an upper bound, which drops the S2 result
    // stamped one second after that bound's midnight.
    TShowReport::ShowCheckStatUnit(QStringLiteral("全部"), QStringLiteral("农检站"), NoBound, NoBound, 50);
    TShowReport::ShowCheckStatUnitType(QStringLiteral("全部"), QStringLiteral("农检站"), NoBound, day(2010, 5, 31), 50);
    ASSERT_EQ(viewer.reports.size(), 2);

    const PreparedReport &unit = viewer.reports[0];
    EXPECT_EQ(unit.name, QStringLiteral("rptCheckStatUnit"));
    ASSERT_EQ(unit.pageCount(), 1);
    const QStringList t = unit.pageTexts(0);
    EXPECT_EQ(t.first(), QStringLiteral("被检单位蔬菜农药残留检测结果汇总表"));
    // The group without a company first (its two Descript rows), then 城东市场 with its three species.
    const int market = int(t.indexOf(QStringLiteral("城东市场")));
    ASSERT_GT(market, 0);
    EXPECT_EQ(t.mid(market, 3), (QStringList{"城东市场", "1", "1"}));  // the species-less row: no name
    const int sub1 = int(t.indexOf(QStringLiteral("小计：")));
    const int sub2 = int(t.lastIndexOf(QStringLiteral("小计：")));
    ASSERT_LT(sub1, market);
    // No-company subtotal: the empty-company S2 result and the missing-company 复检 result make 2
    // results, 1 card, 0 instruments, 1 bad, 1/2 = 50.00%, bad base 5 and destroyed 2.
    EXPECT_EQ(t.mid(sub1, 8), (QStringList{"小计：", "2", "1", "0", "1", "50.00%", "5", "2"}));
    // Market subtotal: 5 results, 3 cards, 2 instruments (RP410 and TAVONT), 3 bad at rates 50, 80
    // and 60, 3/5 = 60.00%, bad base 20+8+1 = 29, destroyed 5+8 = 13.
    EXPECT_EQ(t.mid(sub2, 8), (QStringList{"小计：", "5", "3", "2", "3", "60.00%", "29", "13"}));
    // The total adds both subtotals: 7 results, 4 bad, 4/7 = 57.14%, bad base 29+5 = 34, destroyed
    // 13+2 = 15.
    EXPECT_EQ(rowStarting(t, QStringLiteral("合计："), 8),
              (QStringList{"合计：", "7", "4", "2", "4", "57.14%", "34", "15"}));
    // With no bounds the period text is empty, so the note ends right after its label.
    EXPECT_TRUE(t.contains(QStringLiteral("注：汇总时间")));

    const PreparedReport &type = viewer.reports[1];
    EXPECT_EQ(type.name, QStringLiteral("rptCheckStatUnitType"));
    const QStringList tt = type.pageTexts(0);
    EXPECT_EQ(tt.first(), QStringLiteral("各类被检单位蔬菜农药残留检测结果汇总表"));
    EXPECT_TRUE(tt.contains(QStringLiteral("被检单位类型")));
    EXPECT_EQ(rowStarting(tt, QStringLiteral("批发市场"), 4), (QStringList{"批发市场", "大白菜", "2", "1"}));
    // With the S2 result cut off, 6 results remain, and the 4 bad give 4/6 = 66.67%; cards fall
    // from 4 to 3.
    EXPECT_EQ(rowStarting(tt, QStringLiteral("合计："), 8),
              (QStringList{"合计：", "6", "3", "2", "4", "66.67%", "34", "15"}));
    EXPECT_TRUE(tt.contains(QStringLiteral("注：汇总时间 至 2010-05-31")));
}

TEST_F(CheckStatTest, AFailingStatementIsShownAndLoggedAndTheReportShowsWhatOpened)
{
    addResults();
    // Renaming the kind table makes the statement that reads the kinds fail while the rest of the
    // data stays in place.
    exec(QStringLiteral("ALTER TABLE T_LittleKind RENAME TO T_LittleKindGone"));
    TShowReport::ShowCheckStat(QStringLiteral("全部"), QString(), NoBound, NoBound, 50);
    ASSERT_EQ(viewer.reports.size(), 1);
    // The report still opens with what was filled, its total row included, while the failure is
    // shown in one error box and logged as a fill error.
    EXPECT_TRUE(viewer.last().pageTexts(0).contains(QStringLiteral("合计：")));
    ASSERT_EQ(presenter.shown().size(), 1);
    EXPECT_EQ(presenter.shown()[0].caption, QStringLiteral("错误提示"));
    EXPECT_EQ(Mylog::ReadLast(0).first().category, QStringLiteral("FillDatasetError"));
}

TEST_F(CheckStatTest, PdfOfTheSummaryCarriesItsText)
{
    addResults();
    TShowReport::ShowCheckStat(QStringLiteral("全部"), QStringLiteral("农检站"), NoBound, NoBound, 50);
    ASSERT_EQ(viewer.reports.size(), 1);
    QString text;
    // When pdfText returns false the text cannot be checked, so the test is skipped rather than
    // failed.
    if (!pdfText(viewer.last(), &text))
        GTEST_SKIP() << "pdftotext is not installed";
    // 33.33% is the L1 rate without Descript (1 of 3 bad) and 57.14% the total (4 of 7).
    for (const char *expected : {"蔬菜农药残留检测结果汇总表", "填报单位：农检站", "叶菜类", "大白菜", "33.33%", "合计：", "57.14%"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(CheckStatTest, WordDocumentsCarryTheVariablesRowsAndAddedUpTotals)
{
    addResults();
    // Fixing the clock makes the file names and the filled-in date predictable; the first name
    // carries the moment as two-digit year, month, day, hour, minute and second, and the other two
    // are checked only up to the year.
    Clock::setNow(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1)));
    TShowReport::ShowCheckStatWord(QStringLiteral("全部"), QStringLiteral("农检站"), day(2010, 5, 1), day(2010, 5, 31), 50);
    TShowReport::ShowCheckStatUnitWord(QStringLiteral("全部"), QStringLiteral("农检站"), NoBound, NoBound, 50);
    TShowReport::ShowCheckStatUnitTypeWord(QStringLiteral("全部"), QStringLiteral("农检站"), NoBound, NoBound, 50);
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();
    ASSERT_EQ(opener.opened.size(), 3);
    EXPECT_TRUE(opener.opened[0].startsWith(path(QStringLiteral("TMP/StatAll260307090501"))));
    EXPECT_TRUE(opener.opened[1].startsWith(path(QStringLiteral("TMP/StatByCompany26"))));
    EXPECT_TRUE(opener.opened[2].startsWith(path(QStringLiteral("TMP/StatByCompanyType26"))));

    // The checks below read the document as one row per line with cells split by tabs.
    const QStringList all = RtfReader::ReadFile(opener.opened[0]).split(QLatin1Char('\n'));
    EXPECT_EQ(all.value(0), QStringLiteral("蔬菜农药残留检测结果汇总表"));
    EXPECT_EQ(all.value(1), QStringLiteral("填报单位：农检站\t\t计量单位：千克\t\t填报日期：2026年03月07日"));
    // Kinds numbered by GenIndex, their species by a counter that starts again under each kind; the period is
    // not printed.
    EXPECT_TRUE(all.contains(QStringLiteral("1\t叶菜类\t2\t30\t1\t1\t1\t50.00\t20\t5\t\t")));
    EXPECT_TRUE(all.contains(QStringLiteral("(1)\t大白菜\t2\t30\t1\t1\t1\t50.00\t20\t5\t\t")));
    // The 复检 Descript gets its own kind row, numbered 2, although it belongs to the same kind;
    // kind rows leave cards and instruments empty where species rows print 0.
    EXPECT_TRUE(all.contains(QStringLiteral("2\t叶菜类\t1\t5\t\t\t1\t100.00\t5\t2\t复检\t")));
    EXPECT_TRUE(all.contains(QStringLiteral("(1)\t大白菜\t1\t5\t0\t0\t1\t100.00\t5\t2\t复检\t")));
    // Within the bounds L2 holds only the S3 result at rate 20: one card, no bad, rate 0.00 and
    // empty amounts.
    EXPECT_TRUE(all.contains(QStringLiteral("3\t茄果类\t1\t3\t1\t\t\t0.00\t\t\t\t")));
    // The total adds the kind rows: 2+1+1 = 4 results, base 30+5+3 = 38, 2 bad, 2/4 = 50.00, and
    // amounts 20+5 = 25 and 5+2 = 7; Word rates have two decimals and no percent sign.
    EXPECT_TRUE(all.contains(QStringLiteral("合计\t\t4\t38\t2\t1\t2\t50.00\t25\t7\t\t")));
    EXPECT_FALSE(all.join(QLatin1Char('\n')).contains(QStringLiteral("2010-05")));

    const QStringList company = RtfReader::ReadFile(opener.opened[1]).split(QLatin1Char('\n'));
    EXPECT_EQ(company.value(0), QStringLiteral("被检单位蔬菜农药残留检测结果汇总表"));
    EXPECT_TRUE(company.contains(QStringLiteral("城东市场\t小计\t5\t42\t3\t2\t3\t60.00\t29\t13\t\t")));
    EXPECT_TRUE(company.contains(QStringLiteral("\t番茄\t2\t11\t1\t1\t1\t50.00\t8\t8\t\t")));
    // Unlike the preview, the Word total carries the base column: 47 is the market's 42 plus 5
    // from the no-company group.
    EXPECT_TRUE(company.contains(QStringLiteral("合计\t\t7\t47\t4\t2\t4\t57.14\t34\t15\t\t")));

    const QStringList type = RtfReader::ReadFile(opener.opened[2]).split(QLatin1Char('\n'));
    EXPECT_TRUE(type.contains(QStringLiteral("批发市场\t小计\t4\t33\t3\t1\t1\t25.00\t20\t5\t\t")));
    EXPECT_TRUE(type.contains(QStringLiteral("合计\t\t7\t47\t4\t2\t4\t57.14\t34\t15\t\t")));
}

TEST_F(CheckStatTest, AWordDocumentThatCannotBeWrittenLeavesNoFile)
{
    addResults();
    // Removing TMP leaves nowhere to write the document, so the export fails.
    ASSERT_TRUE(QDir(path(QStringLiteral("TMP"))).removeRecursively());
    TShowReport::ShowCheckStatUnitWord(QStringLiteral("全部"), QString(), NoBound, NoBound, 50);
    // The failure is reported only through this box, and the export does not recreate TMP.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("导出文件已经存在并被打开，请重试！")});
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QDir(path(QStringLiteral("TMP"))).exists());
}

// The summary-report dialog asks the library from its worker: the library reads on its own connection there, its
// preview opens on the main thread once the call has ended, its boxes are shown by the main thread, and a cancelled
// report shows nothing.
TEST_F(CheckStatTest, FromAWorkerThePreviewAndTheBoxesReachTheMainThread)
{
    addResults();
    // ASSERT_TRUE requires onWorker to report success, and the preview must still reach the viewer
    // afterwards.
    ASSERT_TRUE(onWorker([] {
        TShowReport::ShowCheckStat(QStringLiteral("全部"), QStringLiteral("农检站"), NoBound, NoBound, 50);
    }));
    ASSERT_EQ(viewer.reports.size(), 1);
    EXPECT_EQ(viewer.last().name, QStringLiteral("rptCheckStat"));
    EXPECT_TRUE(presenter.shown().isEmpty());

    // A refused bound on the worker shows its box but adds no report.
    ASSERT_TRUE(onWorker([] { TShowReport::ShowCheckStat(QStringLiteral("全部"), QString(), std::nan(""), NoBound, 50); }));
    ASSERT_EQ(presenter.shown().size(), 1);
    EXPECT_EQ(viewer.reports.size(), 1);

    // The true argument makes this the cancelled run named in the comment above, which adds no
    // report.
    ASSERT_TRUE(onWorker(
        [] { TShowReport::ShowCheckStat(QStringLiteral("全部"), QStringLiteral("农检站"), NoBound, NoBound, 50); }, true));
    EXPECT_EQ(viewer.reports.size(), 1);
}

// On a window's worker the library says how far its summary got, in results counted, through the program's progress;
// a cancel while its statement reads ends the statement and the call at once: the count stops short of the
// results, nothing is shown and no document is written.
TEST_F(CheckStatTest, TheLibraryCountsItsResultsAndACancelEndsItsStatement)
{
    addKinds();
    // A recursive CTE inserts 20000 results, i from 0 to 19999: species cycle over S1 to S3, rates
    // run from 0 to 99 and companies over 50 names, all on one unit and one day, which gives many
    // progress steps before the end.
    exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < 19999) "
                        "insert into T_VRESULT (SpecialsID, RATE, COMPANY, CHECKUNIT, TIMEDO) "
                        "select 'S' || (1 + i % 3), i % 100, 'C' || (i % 50), '城东检测站', '2010-05-10 09:00:00' from n"));
    // Builds a task body that runs the by-company summary as a preview or as a Word document; both
    // take the same arguments, so one function pointer picks between them, and the TaskControl
    // goes unused.
    const auto summary = [](bool word) {
        return [word](TaskControl &) {
            (word ? &TShowReport::ShowCheckStatUnitWord : &TShowReport::ShowCheckStatUnit)(QStringLiteral("全部"), QString(),
                                                                                          NoBound, NoBound, 50);
        };
    };
    {
        // Kept in its own block so the recorded steps belong only to this uncancelled run.
        Tasks::RecordedSteps recorded;
        BackgroundTask::Start(nullptr, summary(false), {});
        ASSERT_TRUE(Tasks::WaitAll());
        ASSERT_EQ(viewer.reports.size(), 1);
        const QStringList steps = recorded.steps();
        ASSERT_FALSE(steps.isEmpty());
        // Progress is counted in results: it starts at 0 of 20000 and ends at all of them.
        EXPECT_EQ(steps.first(), QStringLiteral("0/20000"));
        EXPECT_EQ(steps.last(), QStringLiteral("20000/20000"));
    }
    // Cleared so the cancelled runs below can check that they add no report.
    viewer.reports.clear();
    // Cancelled at the 100th result the statement has read.
    struct CancelAt : BackgroundTask::Observer {
        std::atomic<BackgroundTask *> task{nullptr};
        std::atomic<qint64> last{0};
        // Runs on the task's thread, possibly before Start has returned, so it waits for the task
        // pointer to be stored before cancelling; last is atomic because the test thread reads it
        // afterwards.
        void stepped(qint64 done, qint64) override
        {
            last = done;
            if (done != 100)
                return;
            while (!task.load())
                QThread::yieldCurrentThread();
            task.load()->cancel();
        }
    };
    for (const bool word : {false, true}) {
        CancelAt cancelAt;
        BackgroundTask::SetObserver(&cancelAt);
        // The pointer is stored only after Start returns, which stepped may be waiting for.
        cancelAt.task = BackgroundTask::Start(nullptr, summary(word), {});
        ASSERT_TRUE(Tasks::WaitAll());
        // The observer is cleared before cancelAt leaves scope at the end of the iteration.
        BackgroundTask::SetObserver(nullptr);
        // The count reached at least the cancel point and stopped short of 20000, so the statement
        // ended early instead of reading on.
        EXPECT_GE(cancelAt.last.load(), 100) << word;
        EXPECT_LT(cancelAt.last.load(), 20000) << word;
        EXPECT_TRUE(viewer.reports.isEmpty()) << word;
        EXPECT_TRUE(opener.opened.isEmpty()) << word;
        // The cancelled Word run may leave no StatByCompany file in TMP.
        EXPECT_TRUE(QDir(path(QStringLiteral("TMP"))).entryList({QStringLiteral("StatByCompany*")}, QDir::Files).isEmpty())
            << word;
        EXPECT_TRUE(presenter.shown().isEmpty()) << word;
    }
}
