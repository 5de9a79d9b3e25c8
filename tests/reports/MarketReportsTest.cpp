// The market reports, which no wrapper of the program calls: resolved from the library file and run with the
// library's start and exit around them, recorded page by page.
#include "tests/reports/ReportsFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "platform/ReportBoundary.h"
#include "platform/SpreadsheetReader.h"
#include "reports/RpMarketCT.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {

// Twelve month names in calendar order. They are the expected header columns and chart categories.
const QStringList Months = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Returns the first text item with exactly this text. A negative top accepts any height, and
// otherwise the top must match within 0.01. The pointer refers into page.items and is only valid
// while that page lives.
const ReportItem *itemAt(const ReportPage &page, const QString &text, double top = -1)
{
    for (const ReportItem &item : page.items)
        if (item.kind == ReportItem::Kind::Text && item.text == text && (top < 0 || std::abs(item.rect.top() - top) < 0.01))
            return &item;
    return nullptr;
}

// The text cells whose top lies at the given height, left to right.
QList<ReportItem> rowAt(const ReportPage &page, double top)
{
    QList<ReportItem> out;
    for (const ReportItem &item : page.items)
        if (item.kind == ReportItem::Kind::Text && std::abs(item.rect.top() - top) < 0.01)
            out << item;
    // Sorting by left edge makes the list indices follow the column order.
    std::sort(out.begin(), out.end(), [](const ReportItem &a, const ReportItem &b) { return a.rect.left() < b.rect.left(); });
    return out;
}

QStringList textsOf(const QList<ReportItem> &items)
{
    QStringList out;
    for (const ReportItem &i : items)
        out << i.text;
    return out;
}

// The fixture has two units, two clients and six tickets. Client C2's name and one class contain a
// quote and brackets, so quoting through SQL and templates gets exercised.
class MarketTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // U9 is inserted first into Market, and its unit name is the one the reports print in the
        // heading.
        exec(QStringLiteral("INSERT INTO T_CHECKUNIT (CheckUnitID, CheckUnit) VALUES ('U9', '岚溪菜场'), ('U1', '别处')"));
        exec(QStringLiteral("INSERT INTO Market (FarmID) VALUES ('U9'), ('U1')"));
        // The doubled quote is SQL escaping, and the stored name is O'Neil [2].
        exec(QStringLiteral("INSERT INTO Client (ClientID, Names, StallNo) VALUES ('C1', '张三', 'A-01'), "
                            "('C2', 'O''Neil [2]', 'B-07')"));
        const QString ticket = QStringLiteral(
            "INSERT INTO CardAndTicket (ClientID, GreatKind, SampleName, Amount, UseUnitID, TotalMoney, TradeDate, "
            "CTDate, SupplyUnit, EvidenceName, EvidenceNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QVariant null;
        const QString veg = QStringLiteral("蔬菜"), cabbage = QStringLiteral("白菜"), celery = QStringLiteral("芹菜");
        // For 2024, vegetables are 100 in January and 85 in March (50 + 30 + 5), meat is 200 in
        // December, and E5 adds 70 in 2023. E3 has no unit and an empty evidence name, and E5 has
        // a null evidence name.
        exec(ticket, {"C1", veg, cabbage, 100, 1, 50, "2024-01-05 08:00:00", "2024-01-05", "寿光基地", "产地证明", "E1"});
        exec(ticket, {"C1", veg, cabbage, 50, 1, 25, "2024-03-10", "2024-03-10", "寿光基地", "产地证明", "E2"});
        exec(ticket, {"C1", veg, celery, 30, null, 12, "2024-03-11", "2024-03-11", "兰陵合作社", "", "E3"});
        exec(ticket, {"C2", "肉'类[熟]", "猪肉", 200, 1, 3000, "2024-12-31 23:00:00", "2024-12-31", "华南肉联", "检疫证", "E4"});
        exec(ticket, {"C1", veg, cabbage, 70, 1, 30, "2023-06-01", "2023-06-01", "寿光基地", null, "E5"});
        exec(ticket, {"C2", veg, celery, 5, 1, 2, "2024-03-20", "2024-03-20", "兰陵合作社", "合格证", "E6"});
    }

    // 电费 is the only metered type (IsDevice 1) with a unit. May 3 gives 摊位费 150 (100 + 50) and 电费
    // 30 for 60 units (160 - 100). May 4 gives 卫生费 10 and 电费 20 for 40 units with no start
    // reading. Both the October and 2023 charges fall outside May 2024.
    void addFees()
    {
        exec(QStringLiteral("INSERT INTO FeeType (FeeType, Unit, IsDevice) VALUES ('摊位费', '', 0), "
                            "('电费', '千瓦时', 1), ('卫生''费[乙]', '', 0)"));
        const QString charge =
            QStringLiteral("INSERT INTO Charge (ChargeName, ChargeMoney, StartValue, EndValue, PayDate) VALUES (?, ?, ?, ?, ?)");
        const QVariant null;
        exec(charge, {"摊位费", 100, null, null, "2024-05-03"});
        exec(charge, {"摊位费", 50, null, null, "2024-05-03"});
        exec(charge, {"电费", 30, 100, 160, "2024-05-03"});
        exec(charge, {"卫生'费[乙]", 10, null, null, "2024-05-04"});
        exec(charge, {"电费", 20, null, 40, "2024-05-04"});
        exec(charge, {"摊位费", 80, null, null, "2024-10-02"});
        exec(charge, {"摊位费", 60, null, null, "2023-05-03"});
        exec(charge, {"卫生'费[乙]", 5, null, null, "2024-01-15"});
    }

    void marketCT(int mode, const QString &greatKind, const QString &year)
    {
        const QByteArray k = greatKind.toUtf8(), y = year.toUtf8();
        // The byte arrays live until the call returns, so the const char* arguments stay valid
        // during the export.
        callExport<ExportMarketCT>("ShowRpMarketCT", int32_t(mode), k.constData(), y.constData());
    }
    void marketFee(int mode, const QString &period, bool toExcel)
    {
        const QByteArray p = period.toUtf8();
        callExport<ExportMarketFee>("ShowRpMarketFee", int32_t(mode), p.constData(), toExcel);
    }
    void text(const char *exportName, const QString &argument)
    {
        const QByteArray a = argument.toUtf8();
        callExport<ExportText>(exportName, a.constData());
    }
};

}  // namespace

// Mode 0 gives one row per class for the year.
TEST_F(MarketTest, CertificatesPerClassOrderedByTheAmountOfAllYears)
{
    marketCT(0, QString(), QStringLiteral("2024"));
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("frrptMarketCT"));
    const QStringList t = r.pageTexts(0);
    EXPECT_EQ(t.first(), QStringLiteral("2024年度索证索票统计"));
    EXPECT_TRUE(t.contains(QStringLiteral("岚溪菜场")));  // the first Market row's unit
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("商品种类")), 14),
              QStringList{"商品种类"} + Months + QStringList{"总购货量"});
    // Empty months print nothing; the year amount counts every year (70 of 2023 in 255).
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("肉'类[熟]")), 3), (QStringList{"肉'类[熟]", "200", "200"}));
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("蔬菜")), 4), (QStringList{"蔬菜", "100", "85", "255"}));
    // Meat (200) precedes vegetables (255), so rows ascend by the all-years amount.
    EXPECT_LT(t.indexOf(QStringLiteral("肉'类[熟]")), t.indexOf(QStringLiteral("蔬菜")));
    // The totals row sums the months (100, 85, 200) and the overall amount: 200 + 255 = 455.
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("合计")), 5), (QStringList{"合计", "100", "85", "200", "455"}));
}

// Mode 1 gives one row per product name within the class. Celery totals 30 + 5 = 35, and cabbage
// totals 100 + 50 + 70 = 220, counting 2023.
TEST_F(MarketTest, CertificatesPerNameOfOneClassWithTheirChart)
{
    marketCT(1, QStringLiteral("蔬菜"), QStringLiteral("2024"));
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    QStringList all;
    const ReportItem *chart = nullptr;
    for (const ReportPage &page : r.pages) {
        all += page.texts();
        for (const ReportItem &item : page.items)
            if (item.kind == ReportItem::Kind::Chart)
                chart = &item;
    }
    EXPECT_EQ(all.mid(all.indexOf(QStringLiteral("芹菜")), 3), (QStringList{"芹菜", "35", "35"}));
    EXPECT_EQ(all.mid(all.indexOf(QStringLiteral("白菜")), 4), (QStringList{"白菜", "100", "50", "220"}));
    EXPECT_FALSE(all.contains(QStringLiteral("猪肉")));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->chart.categories, Months);
    ASSERT_EQ(chart->chart.series.size(), 2);
    EXPECT_EQ(chart->chart.series[0].name, QStringLiteral("芹菜"));
    // The chart series hold 2024 months only, so cabbage's 70 of 2023 is absent.
    EXPECT_EQ(chart->chart.series[1].values, (QList<double>{100, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(chart->picture.isNull()) << "the library draws its charts";
}

// A year without tickets, the unknown mode 7 and an empty year each still produce a report with
// heading and header but no class rows. None of them shows a message.
TEST_F(MarketTest, AYearWithoutCertificatesOrAnotherModeShowsTheEmptyTableWithItsHeading)
{
    marketCT(0, QString(), QStringLiteral("2030"));
    marketCT(7, QString(), QStringLiteral("2024"));
    marketCT(1, QStringLiteral("蔬菜"), QString());
    ASSERT_EQ(viewer.reports.size(), 3);
    for (const PreparedReport &r : viewer.reports) {
        const QStringList t = r.pageTexts(0);
        EXPECT_TRUE(t.contains(QStringLiteral("岚溪菜场")));
        EXPECT_TRUE(t.contains(QStringLiteral("商品种类")));
        EXPECT_FALSE(t.contains(QStringLiteral("蔬菜")));
    }
    EXPECT_EQ(viewer.reports[0].pageTexts(0).first(), QStringLiteral("2030年度索证索票统计"));
    // An empty year leaves the title with no year in front.
    EXPECT_EQ(viewer.reports[2].pageTexts(0).first(), QStringLiteral("年度索证索票统计"));
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(MarketTest, FeesPerDayPlaceTheirColumnsFromThePlaceholders)
{
    using namespace reportslib::FeeLayout;
    addFees();
    marketFee(1, QStringLiteral("2024-5"), false);
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("frrptFee"));
    const ReportPage &page = r.pages.first();
    EXPECT_EQ(page.texts().first(), QStringLiteral("2024-5月份收费统计"));
    EXPECT_TRUE(page.texts().contains(QStringLiteral("单位：岚溪菜场")));

    // Three types share 200 mm: 67 each, the metered one halved into 33 + 33.
    const ReportItem *origin = itemAt(page, QStringLiteral("收费日期"));
    ASSERT_NE(origin, nullptr);
    // Offsets are measured from the MemoH1 placeholder's position, which the date header is placed
    // from.
    const double x0 = origin->rect.left() - MemoH1.x(), y0 = origin->rect.top();
    struct Cell {
        const char *text;
        double x, y, w, h;
    };
    // The total column sits at 30 + 200 = 230, not at 164 + 67 = 231, so it follows the shared
    // width rather than the rounded type widths. The metered type's caption is half height (8),
    // with its two 33-wide sub-columns beneath.
    for (const Cell &c : {Cell{"收费日期", 0, 0, 30, 16}, Cell{"摊位费", 30, 0, 67, 16}, Cell{"电费", 97, 0, 67, 8},
                          Cell{"数量(千瓦时)", 97, 8, 33, 8}, Cell{"金额", 130, 8, 33, 8}, Cell{"卫生'费[乙]", 164, 0, 67, 16},
                          Cell{"总金额", 230, 0, 30, 16}}) {
        const ReportItem *item = itemAt(page, QString::fromUtf8(c.text), y0 + c.y);
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->rect, QRectF(x0 + c.x, y0 + c.y, c.w, c.h)) << c.text;
        EXPECT_EQ(item->frame, ReportFrame::All) << c.text;
        EXPECT_TRUE(item->background.isValid()) << c.text;
    }
    // Field and sum cells: as high as LineH, framed left and bottom (the total also right).
    const int lb = ReportFrame::Left | ReportFrame::Bottom;
    for (const char *first : {"03日", "合计"}) {
        const ReportItem *start = itemAt(page, QString::fromUtf8(first));
        ASSERT_NE(start, nullptr) << first;
        const QList<ReportItem> row = rowAt(page, start->rect.top());
        ASSERT_EQ(row.size(), 6) << first;
        const QList<double> xs = {0, 30, 97, 130, 164, 230}, ws = {30, 67, 33, 33, 67, 30};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(row[i].rect, QRectF(x0 + xs[i], start->rect.top(), ws[i], LineH.height())) << first << i;
            EXPECT_EQ(row[i].frame, i == 5 ? lb | ReportFrame::Right : lb) << first << i;
        }
    }
    // A type with no charge that day prints an empty cell, as 卫生费 does on the 3rd.
    EXPECT_EQ(textsOf(rowAt(page, itemAt(page, QStringLiteral("03日"))->rect.top())),
              (QStringList{"03日", "150", "60", "30", "", "180"}));
    EXPECT_EQ(textsOf(rowAt(page, itemAt(page, QStringLiteral("04日"))->rect.top())),
              (QStringList{"04日", "", "40", "20", "10", "30"}));
    EXPECT_EQ(textsOf(rowAt(page, itemAt(page, QStringLiteral("合计"))->rect.top())),
              (QStringList{"合计", "150", "100", "50", "10", "210"}));
}

// Mode 2 gives one row per month of the given year.
TEST_F(MarketTest, FeesPerMonthListTheMonthsInOrderWithinTheYear)
{
    addFees();
    marketFee(2, QStringLiteral("2024"), false);
    ASSERT_EQ(viewer.reports.size(), 1);
    const QStringList t = viewer.last().pageTexts(0);
    EXPECT_EQ(t.first(), QStringLiteral("2024年度收费统计"));
    const int m1 = int(t.indexOf(QStringLiteral("1月份"))), m5 = int(t.indexOf(QStringLiteral("5月份"))),
              m10 = int(t.indexOf(QStringLiteral("10月份")));
    ASSERT_GE(m1, 0);
    EXPECT_LT(m1, m5);
    EXPECT_LT(m5, m10);
    // May of 2024 only: the 60 of May 2023 stays out.
    EXPECT_EQ(t.mid(m5, 6), (QStringList{"5月份", "150", "100", "50", "10", "210"}));
}

// With the workbook flag set, no preview is made and the saved workbook is opened.
TEST_F(MarketTest, FeesIntoAWorkbookWithEveryColumnAndNoPreview)
{
    addFees();
    marketFee(1, QStringLiteral("2024-5"), true);
    EXPECT_TRUE(viewer.reports.isEmpty());
    ASSERT_EQ(opener.opened.size(), 1);
    const auto book = Spreadsheet::Read(opener.opened.first());
    ASSERT_TRUE(book);
    ASSERT_EQ(book->sheets.size(), 1);
    const Spreadsheet::Sheet &sheet = book->sheets.first();
    EXPECT_EQ(sheet.name, QStringLiteral("收费统计"));
    auto row = [&sheet](int r) {
        QStringList out;
        for (int c = 0; c < 8; ++c)
            out << sheet.cell(r, c).text;
        return out;
    };
    // Columns are named by field. Each type gets an amount column and a "Value" column for its
    // quantity.
    EXPECT_EQ(row(0), (QStringList{"pDate", "摊位费", "摊位费Value", "电费", "电费Value", "卫生'费[乙]", "卫生'费[乙]Value", "PaySum"}));
    // An unmetered type with a charge shows quantity 0, and a type with no charge that day leaves
    // both cells empty.
    EXPECT_EQ(row(1), (QStringList{"03日", "150", "0", "30", "60", "", "", "180"}));
    EXPECT_EQ(row(2), (QStringList{"04日", "", "", "20", "40", "10", "0", "30"}));
    // The sheet has the header plus one row per charged day.
    EXPECT_EQ(sheet.rowCount, 3);
}

TEST_F(MarketTest, FeesWithoutTypesOrWithAnotherModeMakeNothing)
{
    // Without fee types, only the message appears.
    marketFee(1, QStringLiteral("2024-5"), true);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("没有可统计的收费类型")});
    addFees();
    presenter.clear();
    // Unknown modes 3 and 0 show nothing and produce no report or file.
    marketFee(3, QStringLiteral("2024"), true);
    marketFee(0, QStringLiteral("2024"), false);
    EXPECT_TRUE(presenter.shown().isEmpty());
    EXPECT_TRUE(viewer.reports.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
    const auto log = Mylog::ReadLast(1);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].category, QStringLiteral("ExecSQLQueryError"));
}

TEST_F(MarketTest, TicketListUnderTheCallersCondition)
{
    // The caller's text is used as the query condition, with ct naming the ticket table.
    text("ShowRpMarketTicket", QStringLiteral("ct.GreatKind = '蔬菜' and ct.TradeDate >= '2024' order by ct.TradeDate"));
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("frrptTicket"));
    const QStringList t = r.pageTexts(0);
    EXPECT_EQ(t.first(), QStringLiteral("岚溪菜场索证索票报表"));
    // A ticket row prints client, class, amount with unit, money as ￥ with two decimals, the
    // stored trade date, supplier, evidence name and number.
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("E1")) - 7, 8),
              (QStringList{"张三", "蔬菜", "100公斤", "￥50.00", "2024-01-05 08:00:00", "寿光基地", "产地证明", "E1"}));
    // An amount without a unit prints alone.
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("E3")) - 6, 7),
              (QStringList{"张三", "蔬菜", "30", "￥12.00", "2024-03-11", "兰陵合作社", "E3"}));
    EXPECT_TRUE(t.contains(QStringLiteral("O'Neil [2]")));
    EXPECT_FALSE(t.contains(QStringLiteral("E5")));  // 2023
    EXPECT_FALSE(t.contains(QStringLiteral("E4")));  // another class
}

TEST_F(MarketTest, ATicketConditionThatFailsOrWritesIsShownAndLogged)
{
    // The second condition appends a delete statement.
    for (const QString &condition : {QStringLiteral("nosuchcolumn = 1"), QStringLiteral("1 = 1; delete from CardAndTicket")}) {
        presenter.clear();
        text("ShowRpMarketTicket", condition);
        EXPECT_EQ(presenter.shown().size(), 1) << condition.toStdString();
        EXPECT_EQ(Mylog::ReadLast(0).first().category, QStringLiteral("ExecSQLQueryError"));
    }
    EXPECT_TRUE(viewer.reports.isEmpty());
    QSqlQuery q(db().adoConn());
    // All six tickets remain, so the appended delete had no effect.
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from CardAndTicket")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 6);
}

TEST_F(MarketTest, StallCardOfOneSeller)
{
    // Fixing the clock makes the card number (time as hhmmss), the serial (date and hour) and the
    // card date predictable.
    Clock::setNow(QDateTime(QDate(2024, 5, 6), QTime(14, 3, 9)));
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("UserCode"), false, QStringLiteral("Z001"));
    text("ShowRpCardTicket", QStringLiteral("张三"));
    text("ShowRpCardTicket", QStringLiteral("O'Neil [2]"));
    // An empty seller only asks for a choice and makes no report.
    text("ShowRpCardTicket", QString());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请选择经营户")});
    ASSERT_EQ(viewer.reports.size(), 2);
    const PreparedReport &r = viewer.reports[0];
    EXPECT_EQ(r.name, QStringLiteral("frRpCardTicket"));
    const QStringList t = r.pageTexts(0);
    EXPECT_EQ(t.first(), QStringLiteral("永康市岚溪菜场商品准入审验卡"));
    // The evidence names of the seller's tickets are joined with "、". Empty and null names are
    // skipped, but repeats such as E1 and E2 are kept.
    for (const char *expected : {"商位号：A-01", "经营者姓名：张三", "卡号：NO140309", "证件：产地证明、产地证明",
                                 "流水号：2024-05-06-14", "审验员：Z001", "制卡日期：2024.05.06", "市场监督电话：110"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.join('|').toStdString();
    // Goods rows list name, amount, date and supplier.
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("兰陵合作社")) - 3, 4), (QStringList{"芹菜", "30", "2024-03-11", "兰陵合作社"}));
    const QStringList other = viewer.reports[1].pageTexts(0);
    EXPECT_TRUE(other.contains(QStringLiteral("经营者姓名：O'Neil [2]")));
    EXPECT_TRUE(other.contains(QStringLiteral("证件：检疫证、合格证")));
    EXPECT_TRUE(other.contains(QStringLiteral("商位号：B-07")));
}
