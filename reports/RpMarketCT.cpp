/*
 * Builds four market reports as printed band pages and shows each in the report viewer: a yearly
 * purchase table per kind with a monthly chart, a fee table per day or per month (or a workbook
 * instead), a list of certificates and tickets for a caller's condition, and one seller's access
 * card. Each Show function reads its rows through dmPublic and turns numbers into print text with
 * amountText. It then adds bands to a BandWriter, setting columnHeader while the table rows go in
 * and clearing it before the closing bands, and calls finish before ReportViewer::show. ColumnSums
 * builds the sum rows from the same texts the cells print.
 */
#include "reports/RpMarketCT.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "platform/ReportBands.h"
#include "platform/ReportViewer.h"
#include "reports/PublicDM.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLib.h"
#include "reports/ReportVariables.h"

#include <QColor>
#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace reportslib {

namespace {

// The order of these labels must match the order in which the monthly amounts are queried, because
// they serve both as the month column headers and as the chart categories.
const QStringList MonthLabels = {QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
                                 QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
                                 QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
                                 QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

// Only feeReport uses this fill, as the background of its header cells.
const QColor HeaderFill(232, 232, 232);

QString today()
{
    // Taken from Clock and not from the system time directly, so every report head shows the same
    // kind of yyyy-MM-dd text.
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd"));
}

// An amount as the reports print it; empty stays empty.
QString amountText(const QVariant &value)
{
    // A null becomes an empty text rather than "0", so ColumnSums sees no value and a column with
    // no data stays blank in the sum row.
    return value.isNull() ? QString() : NumberText::general(value.toDouble());
}

// Column sums: empty when no row has a value.
class ColumnSums
{
public:
    // Each column starts with an empty slot, and it stays empty until a number arrives.
    explicit ColumnSums(qsizetype columns)
        : sums_(columns)
    {
    }
    void add(qsizetype column, const QString &text)
    {
        if (const auto v = NumberText::toDouble(text))
            sums_[column] = sums_[column].value_or(0) + *v;
    }
    QString text(qsizetype column) const
    {
        // An empty slot prints as a blank cell, not as 0.
        return sums_[column] ? NumberText::general(*sums_[column]) : QString();
    }

private:
    QList<std::optional<double>> sums_;
};

PreparedReport landscape(const QString &name, const QString &caption)
{
    PreparedReport report;
    report.name = name;
    report.caption = caption;
    // A4 landscape, 297 by 210 mm; callers fill the bands through a BandWriter.
    report.pageSize = QSizeF(297, 210);
    return report;
}

// The title, the market's name and the date at the head of a market report.
void reportHead(BandWriter &w, const QString &title, const QString &market)
{
    const double width = w.width();
    w.add(textLine(width, title, ReportFont::of(18, true), AlignCenter, 12));
    Band b(8);
    // The market name sits in the left half of an 8-high band and the date in the right half.
    b.text(0, 0, width / 2, 8, market, ReportFont::of(11), AlignLeft);
    b.text(width / 2, 0, width / 2, 8, QStringLiteral("日期：") + today(), ReportFont::of(11), AlignRight);
    w.add(b);
}

// device marks a metered fee type. Its column splits into a quantity cell, headed with unit, and
// an amount cell.
struct FeeType {
    QString name;
    QString unit;
    bool device = false;
};

// Each row must hold the label, then amount and quantity for every type in the order of types,
// then the total. Both the cell placement and the sum columns depend on that order.
PreparedReport feeReport(const QString &title, const QString &market, const QList<FeeType> &types,
                         const QList<QStringList> &rows)
{
    using namespace FeeLayout;
    PreparedReport report = landscape(ReportName::Fee, title);
    BandWriter w(report);
    const double width = w.width();
    w.add(textLine(width, title, ReportFont::of(16, true), AlignCenter, 11));
    Band info(8);
    info.text(0, 0, width / 2, 8, QStringLiteral("单位：") + market, ReportFont::of(11), AlignLeft);
    info.text(width / 2, 0, width / 2, 8, QStringLiteral("日期：") + today(), ReportFont::of(11), AlignRight);
    w.add(info);

    const ReportFont headerFont = ReportFont::of(10, true);
    const ReportFont dataFont = ReportFont::of(10);
    const ReportFont sumFont = ReportFont::of(10, true);
    // Every fee type gets an equal share of LineW; a metered one splits it into quantity and amount.
    const double cw = std::round(LineW.width() / double(types.size()));
    const double hw = std::trunc(cw / 2);
    // With the FeeLayout values this is 0 + 30 + 200 = 230, right after the full width of the
    // fee-type area.
    const double totalX = MemoH1.x() + MemoH1.width() + LineW.width();
    constexpr double TotalWidth = 30;
    // Row cells draw only their left and bottom edges; the last cell of a row adds the right edge,
    // while header cells are framed on all sides.
    constexpr int Cell = ReportFrame::Left | ReportFrame::Bottom;

    Band header(MemoH1.height());
    // header.text returns the index of the new item, which is used to set its grey background.
    auto headerCell = [&](double x, double y, double cellWidth, double height, const QString &text) {
        const int i = header.text(x, y, cellWidth, height, text, headerFont, AlignCenter, ReportFrame::All);
        header.item(i).background = HeaderFill;
    };
    headerCell(MemoH1.x(), MemoH1.y(), MemoH1.width(), MemoH1.height(), QStringLiteral("收费日期"));
    for (int n = 0; n < types.size(); ++n) {
        const FeeType &t = types[n];
        const double x = MemoH1.x() + MemoH1.width() + cw * n;
        // A metered type's name fills only the upper header line (LineH height), leaving the lower
        // line for quantity and amount; an unmetered type spans the full MemoH1 height.
        headerCell(x, LineH.y(), cw, t.device ? LineH.height() : MemoH1.height(), t.name);
        if (t.device) {
            const double y = LineH.y() + LineH.height();
            headerCell(x, y, hw, LineH.height(), QStringLiteral("数量(") + t.unit + QLatin1Char(')'));
            headerCell(x + hw, y, hw, LineH.height(), QStringLiteral("金额"));
        }
    }
    headerCell(totalX, MemoH1.y(), TotalWidth, MemoH1.height(), QStringLiteral("总金额"));

    // A row of field or sum cells: values are the label, then amount and quantity of each type, then PaySum.
    auto line = [&](const QRectF &first, const QStringList &values, const ReportFont &font) {
        Band b(LineH.height());
        b.text(first.x(), first.y(), first.width(), LineH.height(), values.value(0), font, AlignCenter, Cell);
        for (int n = 0; n < types.size(); ++n) {
            const double x = first.x() + first.width() + cw * n;
            const QString amount = values.value(1 + 2 * n), quantity = values.value(2 + 2 * n);
            if (types[n].device) {
                b.text(x, first.y(), hw, LineH.height(), quantity, font, AlignCenter, Cell);
                b.text(x + hw, first.y(), hw, LineH.height(), amount, font, AlignCenter, Cell);
            } else {
                b.text(x, first.y(), cw, LineH.height(), amount, font, AlignCenter, Cell);
            }
        }
        // The total column starts after the first cell plus the whole LineW width, matching the
        // header's totalX.
        b.text(first.x() + first.width() + LineW.width(), first.y(), TotalWidth, LineH.height(), values.value(1 + 2 * types.size()),
               font, AlignCenter, Cell | ReportFrame::Right);
        return b;
    };
    // A copy of the header band serves as the writer's column header while the data and sum rows
    // are added. It is cleared before finish.
    w.columnHeader = [header] { return header; };
    w.add(header);
    // One slot for the label, two per type and one for the total, so 2n + 2 slots; slot 0 is never
    // filled.
    ColumnSums sums(1 + 2 * types.size() + 1);
    for (const QStringList &row : rows) {
        w.add(line(MemoD1, row, dataFont));
        // Starts at 1 so the date label is never summed.
        for (int c = 1; c < row.size(); ++c)
            sums.add(c, row[c]);
    }
    QStringList sumRow{QStringLiteral("合计")};
    // Collects the 2n + 1 sums in data-row order, so line places each under its own column.
    for (int c = 1; c <= 2 * types.size() + 1; ++c)
        sumRow << sums.text(c);
    w.add(line(MemoE1, sumRow, sumFont));
    w.columnHeader = nullptr;
    w.finish();
    return report;
}

}  // namespace

QString MarketName()
{
    QString name;
    // Without dmPublic no query runs and the name stays empty.
    if (dmPublic)
        dmPublic->GetFieldValue(QStringLiteral("select c.CheckUnit from T_CHECKUNIT as c inner join Market as m "
                                               "on c.CheckUnitID = m.FarmID order by m.rowid"),
                                QStringLiteral("CheckUnit"), name);
    return name;
}

void ShowRpMarketCT(int mode, const QString &greatKind, const QString &year)
{
    // values holds thirteen texts, which the table and the chart both index by position.
    struct Row {
        QString kind;
        QStringList values;  // twelve months, then the amount of every year
    };
    QList<Row> rows;
    // Any other mode skips the query, so the report shows only the header, a blank sum row and a
    // chart without series.
    if (mode == 0 || mode == 1) {
        // Mode 0 groups by GreatKind and mode 1 by SampleName.
        const QString column = mode == 0 ? QStringLiteral("GreatKind") : QStringLiteral("SampleName");
        // The kinds that had purchases in the year; their amounts per month of the year and over all years.
        QString sql = QStringLiteral("with kinds as (select distinct %1 as kind from CardAndTicket where "
                                     "substr(TradeDate, 1, 4) = ?%2) select k.kind")
                          .arg(column, mode == 1 ? QStringLiteral(" and GreatKind = ?") : QString());
        // The parameter order follows the placeholders: the year, then greatKind in mode 1 only,
        // then the twelve months.
        QVariantList params{year};
        if (mode == 1)
            params << greatKind;
        // Each month adds one conditional sum with its own placeholder. The bound value is the
        // year, a dash and the month padded to two digits (month 3 gives "-03"), compared with the
        // first seven characters of TradeDate.
        for (int m = 1; m <= 12; ++m) {
            sql += QStringLiteral(", sum(case when substr(c.TradeDate, 1, 7) = ? then c.Amount end)");
            params << year + QLatin1Char('-') + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        }
        // The join to CardAndTicket has no year filter, so YearAmount sums the kind over every
        // year. "is" also matches a null kind. Rows sort by that total ascending, then by kind.
        sql += QStringLiteral(", sum(c.Amount) as YearAmount from kinds as k inner join CardAndTicket as c on c.%1 "
                              "is k.kind group by k.kind order by YearAmount, k.kind")
                   .arg(column);
        // A statement that fails is logged; the report shows what there is.
        QSqlQuery q;
        if (dmPublic && dmPublic->OpenQuery(q, sql, true, params))
            while (q.next()) {
                Row r{q.value(0).toString(), {}};
                // Columns 1 to 12 are the months and column 13 is YearAmount.
                for (int c = 1; c <= 13; ++c)
                    r.values << amountText(q.value(c));
                rows << r;
            }
    }

    const QString title = year + QStringLiteral("年度索证索票统计");
    PreparedReport report = landscape(ReportName::MarketCT, title);
    BandWriter w(report);
    const double width = w.width();
    reportHead(w, title, MarketName());
    // Fourteen relative widths (kind, twelve months, total), handed to scaled together with the
    // printable width.
    QList<double> widths{30};
    for (int m = 0; m < 12; ++m)
        widths << 17;
    widths << 33;
    widths = scaled(widths, width);
    const QStringList header = QStringList{QStringLiteral("商品种类")} + MonthLabels + QStringList{QStringLiteral("总购货量")};
    w.columnHeader = [widths, header] { return tableRow(widths, header, ReportFont::of(9.5, true), 8); };
    w.add(w.columnHeader());
    // Slots 0 to 12 line up with r.values: twelve months, then the year total.
    ColumnSums sums(13);
    ReportChart chart;
    chart.title = year + QStringLiteral("年度各月购货量");
    chart.categories = MonthLabels;
    for (const Row &r : rows) {
        w.add(tableRow(widths, QStringList{r.kind} + r.values, ReportFont::of(9.5)));
        // One series per kind holding only the twelve months. A blank month charts as 0, and the
        // year total is not charted.
        ReportChartSeries series{r.kind, {}};
        for (int c = 0; c < 13; ++c) {
            sums.add(c, r.values[c]);
            if (c < 12)
                series.values << NumberText::toDoubleOr(r.values[c], 0);
        }
        chart.series << series;
    }
    QStringList sumRow{QStringLiteral("合计")};
    for (int c = 0; c < 13; ++c)
        sumRow << sums.text(c);
    w.add(tableRow(widths, sumRow, ReportFont::of(9.5, true), 8));
    w.columnHeader = nullptr;
    // An 86-high band holds the 80-high chart at y 4, added after the column header is cleared.
    Band picture(86);
    picture.chart(0, 4, width, 80, chart);
    w.add(picture);
    w.finish();
    ReportViewer::show(report);
}

void ShowRpMarketFee(int mode, const QString &period, bool toExcel)
{
    // Without dmPublic nothing is shown and nothing is reported.
    if (!dmPublic)
        return;
    QSqlQuery q;
    if (!dmPublic->OpenQuery(q, QStringLiteral("select FeeType, Unit, IsDevice from FeeType order by rowid"), true))
        return;
    QList<FeeType> types;
    while (q.next())
        types << FeeType{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() == 1};
    // Stops here because feeReport divides the column width by the number of types.
    if (types.isEmpty()) {
        ShowPlainMessage(QStringLiteral("没有可统计的收费类型"));
        return;
    }
    // The mode is checked only after the types are read; an invalid mode is logged without telling
    // the user.
    if (mode != 1 && mode != 2) {
        Mylog::WriteQuietly(QStringLiteral("收费统计方式无效：%1").arg(mode), QStringLiteral("ExecSQLQueryError"));
        return;
    }
    // Fee types are values, never column names: each type's amount and quantity are columns by position.
    QString sql = mode == 1 ? QStringLiteral("select PayDate") : QStringLiteral("select cast(substr(PayDate, 6, 2) as integer)");
    QVariantList params;
    for (const FeeType &t : types) {
        // Two placeholders per type, both bound to the type's name. The quantity is EndValue minus
        // StartValue, with nulls counted as 0.
        sql += QStringLiteral(", sum(case when ChargeName = ? then ChargeMoney end)"
                              ", sum(case when ChargeName = ? then coalesce(EndValue, 0) - coalesce(StartValue, 0) end)");
        params << t.name << t.name;
    }
    sql += QStringLiteral(", sum(ChargeMoney) from Charge where ");
    // Mode 1 takes the days of the month "yyyy-M" (each stored PayDate a row of its own); mode 2 the months of
    // the year, each with its own charges only.
    sql += mode == 1 ? QStringLiteral("(substr(PayDate, 1, 4) || '-' || (substr(PayDate, 6, 2) + 0)) = ?")
                     : QStringLiteral("substr(PayDate, 1, 4) = ?");
    // Groups and sorts on the first selected column, the day's date or the month number.
    sql += QStringLiteral(" group by 1 order by 1");
    params << period;
    if (!dmPublic->OpenQuery(q, sql, true, params))
        return;
    // These names label the exported columns: the first differs by mode, then each type's name and
    // name + "Value", then PaySum. That makes 2n + 2 labels, one per query column.
    QStringList labels{mode == 1 ? QStringLiteral("pDate") : QStringLiteral("PDate")};
    for (const FeeType &t : types)
        labels << t.name << t.name + QStringLiteral("Value");
    labels << QStringLiteral("PaySum");
    QList<QStringList> rows;
    while (q.next()) {
        // mid(8, 2) takes the day digits of a yyyy-MM-dd PayDate. Mode 2 prints the month number
        // followed by 月份.
        QStringList row{mode == 1 ? q.value(0).toString().mid(8, 2) + QStringLiteral("日")
                                  : QString::number(q.value(0).toInt()) + QStringLiteral("月份")};
        for (int c = 1; c < labels.size(); ++c)
            row << amountText(q.value(c));
        rows << row;
    }
    // The export gets the same labels and rows as the preview and replaces it.
    if (toExcel) {
        dmPublic->ExportToExcel(labels, rows, QStringLiteral("收费统计"));
        return;
    }
    const QString title = period + (mode == 1 ? QStringLiteral("月份收费统计") : QStringLiteral("年度收费统计"));
    PreparedReport report = feeReport(title, MarketName(), types, rows);
    ReportViewer::show(report);
}

void ShowRpMarketTicket(const QString &condition)
{
    if (!dmPublic)
        return;
    QSqlQuery q;
    // The condition is appended after "where" as it stands, so it must be a complete condition
    // over the aliases ct, u and c.
    if (!dmPublic->OpenCallerQuery(
            q, QStringLiteral("select c.Names, ct.GreatKind, ct.Amount, u.UseUnitName, ct.TotalMoney, ct.TradeDate, "
                              "ct.SupplyUnit, ct.EvidenceName, ct.EvidenceNO from CardAndTicket as ct left join "
                              "T_UseUnit as u on ct.UseUnitID = u.UseUnitID left join Client as c on ct.ClientID = "
                              "c.ClientID where ")
                   + condition))
        return;
    const QString title = MarketName() + QStringLiteral("索证索票报表");
    PreparedReport report = landscape(ReportName::Ticket, title);
    BandWriter w(report);
    const double width = w.width();
    w.add(textLine(width, title, ReportFont::of(18, true), AlignCenter, 12));
    w.add(textLine(width, QStringLiteral("日期：") + today(), ReportFont::of(11), AlignRight, 8));
    // Eight relative widths, one for each header text below.
    const QList<double> widths = scaled({30, 26, 24, 26, 34, 44, 30, 30}, width);
    const QStringList header{QStringLiteral("经营户"),   QStringLiteral("商品大类"), QStringLiteral("购货量"),
                             QStringLiteral("合计金额"), QStringLiteral("购货时间"), QStringLiteral("供货单位"),
                             QStringLiteral("凭证名称"), QStringLiteral("凭证号码")};
    w.columnHeader = [widths, header] { return tableRow(widths, header, ReportFont::of(10, true), 8); };
    w.add(w.columnHeader());
    while (q.next()) {
        // An amount without a unit prints alone.
        const QString amount = amountText(q.value(2));
        // Money prints with ￥ and two decimals; a null stays blank.
        const QString money = q.value(4).isNull() ? QString() : QStringLiteral("￥") + NumberText::fixed(q.value(4).toDouble(), 2);
        // The purchase cell joins the amount with its unit name. An empty amount drops the unit as
        // well, so a unit never prints alone.
        w.add(tableRow(widths, {q.value(0).toString(), q.value(1).toString(),
                                amount.isEmpty() ? QString() : amount + q.value(3).toString(), money,
                                q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                                q.value(8).toString()}));
    }
    w.columnHeader = nullptr;
    w.finish();
    ReportViewer::show(report);
}

void ShowRpCardTicket(const QString &sellerName)
{
    // An empty seller name only shows a message; no query runs.
    if (sellerName.isEmpty()) {
        MyApp::ShowInfo(QStringLiteral("请选择经营户"));
        return;
    }
    if (!dmPublic)
        return;
    // The tester comes from the System/UserCode setting and is empty when that is not set.
    const QString tester = MyReg::ReadString(QStringLiteral("System"), QStringLiteral("UserCode"), false, QString());
    QSqlQuery q;
    // The filter on b.Names keeps only rows whose client matched the seller.
    if (!dmPublic->OpenDataSet(q,
                               QStringLiteral("select a.SampleName, a.SupplyUnit, a.CTDate, a.Amount, a.EvidenceName, "
                                              "b.StallNo from CardAndTicket as a left join Client as b on a.ClientID = "
                                              "b.ClientID where b.Names = ? order by a.rowid"),
                               {sellerName}))
        return;
    QList<QStringList> goods;
    QStringList licences;
    QString stallNo;
    while (q.next()) {
        // Goods cells follow the table header order: name, amount, date, supplier.
        goods << QStringList{q.value(0).toString(), amountText(q.value(3)), q.value(2).toString(), q.value(1).toString()};
        // Empty evidence names are left out of the licence list.
        if (!q.value(4).toString().isEmpty())
            licences << q.value(4).toString();
        // After the loop the stall number is the one from the last row read.
        stallNo = q.value(5).toString();
    }
    const QDateTime now = Clock::now();
    ReportVariables v({QStringLiteral("StallNo"), QStringLiteral("SellerName"), QStringLiteral("CardNO"),
                       QStringLiteral("LicenseName"), QStringLiteral("SerialNo"), QStringLiteral("Tester"),
                       QStringLiteral("CardMadeDate"), QStringLiteral("MonitorPhone")});
    v.setNarrow(QStringLiteral("LicenseName"), quoted(licences.join(QStringLiteral("、"))));
    v.setNarrow(QStringLiteral("SellerName"), quoted(sellerName));
    v.setNarrow(QStringLiteral("CardMadeDate"), quoted(now.toString(QStringLiteral("yyyy.MM.dd"))));
    // The date followed by "-hh", so an hour of 9 adds "-09".
    v.setNarrow(QStringLiteral("SerialNo"),
                quoted(now.toString(QStringLiteral("yyyy-MM-dd")) + now.toString(QStringLiteral("-hh"))));
    v.setNarrow(QStringLiteral("CardNo"), quoted(now.toString(QStringLiteral("hhmmss"))));
    v.setNarrow(QStringLiteral("Tester"), quoted(tester));
    v.setNarrow(QStringLiteral("StallNo"), quoted(stallNo));
    v.setWide(QStringLiteral("MonitorPhone"), QString::number(110));

    PreparedReport report;
    report.name = ReportName::CardTicket;
    report.caption = QStringLiteral("永康市岚溪菜场商品准入审验卡");
    report.documentName = ReportJob::Name(report.caption, {sellerName});
    // 210 by 148 mm with 10 mm margins on every side.
    report.pageSize = QSizeF(210, 148);
    report.margins = QMarginsF(10, 10, 10, 10);
    BandWriter w(report);
    const double width = w.width();
    const ReportFont f = ReportFont::of(10.5);
    w.add(textLine(width, report.caption, ReportFont::of(16, true), AlignCenter, 11));
    Band head(8);
    head.text(0, 0, width / 3, 8, QStringLiteral("商位号：") + v.value(QStringLiteral("StallNo")), f, AlignLeft);
    head.text(width / 3, 0, width / 3, 8, QStringLiteral("经营者姓名：") + v.value(QStringLiteral("SellerName")), f,
              AlignCenter);
    head.text(2 * width / 3, 0, width / 3, 8, QStringLiteral("卡号：NO") + v.value(QStringLiteral("CardNo")), f,
              AlignRight);
    w.add(head);
    // Four relative widths for the four header texts.
    const QList<double> widths = scaled({50, 30, 40, 60}, width);
    w.columnHeader = [widths] {
        return tableRow(widths,
                        {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("日期"), QStringLiteral("供货单位")},
                        ReportFont::of(10, true), 7);
    };
    w.add(w.columnHeader());
    for (const QStringList &row : goods)
        w.add(tableRow(widths, row));
    w.columnHeader = nullptr;
    // A 3-high gap separates the goods table from the licence line.
    w.add(spacer(3));
    w.add(textLine(width, QStringLiteral("证件：") + v.value(QStringLiteral("LicenseName")), f, AlignLeft, 7));
    // Each footer band splits into two halves, and both halves align left.
    Band foot(8);
    foot.text(0, 0, width / 2, 8, QStringLiteral("流水号：") + v.value(QStringLiteral("SerialNo")), f, AlignLeft);
    foot.text(width / 2, 0, width / 2, 8, QStringLiteral("审验员：") + v.value(QStringLiteral("Tester")), f, AlignLeft);
    w.add(foot);
    Band foot2(8);
    foot2.text(0, 0, width / 2, 8, QStringLiteral("制卡日期：") + v.value(QStringLiteral("CardMadeDate")), f, AlignLeft);
    foot2.text(width / 2, 0, width / 2, 8, QStringLiteral("市场监督电话：") + v.value(QStringLiteral("MonitorPhone")), f,
               AlignLeft);
    w.add(foot2);
    w.finish();
    ReportViewer::show(report);
}

}  // namespace reportslib
