/*
 * Builds the pesticide statistics from T_VRESULT on dmPublic's connection and prints or exports
 * them. groupedCounts runs one grouped SQL count, where a result passes below the threshold and
 * fails at or above it. CompanyTable, SpeciesTable and DetailTable turn those counts into
 * StatTables. Totals and ChartLines derive from the StatTables, and StatReport and WriteStatWord
 * consume them with the seven parameters in a fixed order. SpeciesSummary, with SummaryReport,
 * forms a separate date-bounded summary at SummaryThreshold. A failing statement is logged under
 * "ExecSQLError" and leaves an empty table.
 */
#include "pesticide/PesticideStat.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "platform/DurableFile.h"
#include "platform/ReportRows.h"
#include "platform/ReportViewer.h"
#include "platform/RtfTemplate.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace PesticideStat {

namespace {

// An empty company becomes NULL, so empty and missing companies fall into one group.
const QString StatCompanyKey = QStringLiteral("nullif(T_VRESULT.COMPANY, '')");

// Runs a grouped count; each row: the group's values, then passes, fails and all results.
QList<QVariantList> groupedCounts(const QString &groupColumns, const QString &from, const QString &groupBy,
                                  const QueryCondition &rows, double threshold, int groupWidth)
{
    QList<QVariantList> out;
    // The two threshold placeholders sit in the select list, which comes before the WHERE clause.
    // Their values must therefore precede the condition's own values.
    QVariantList values{threshold, threshold};
    values += rows.values();
    QSqlQuery q(dmPublic->Database());
    // A NULL RATE is counted in neither sum but is still counted in count(*). ORDER BY 1 sorts the
    // groups by their first column.
    if (!TdmPublic::ExecBound(q,
                              QStringLiteral("SELECT ") + groupColumns +
                                  QStringLiteral(", sum(case when T_VRESULT.RATE < ? then 1 else 0 end), "
                                                 "sum(case when T_VRESULT.RATE >= ? then 1 else 0 end), count(*) FROM ") +
                                  from + rows.where() + QStringLiteral(" GROUP BY ") + groupBy +
                                  QStringLiteral(" ORDER BY 1"),
                              values)) {
        Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("ExecSQLError"));
        return out;
    }
    while (q.next()) {
        QVariantList row;
        // Reads the group columns, then passes, fails and all, in that order.
        for (int i = 0; i < groupWidth + 3; ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

double passRate(int passed, int all)
{
    // Example: 2 passes of 3 gives 66.67. No results gives 0, so there is no division by zero.
    return all > 0 ? NumberText::rounded(passed * 100.0 / all, 2) : 0.0;
}

StatTable speciesOf(const QueryCondition &rows, double threshold)
{
    StatTable t;
    t.fields = {QStringLiteral("specials"), QStringLiteral("OKNums"), QStringLiteral("BADNums"),
                QStringLiteral("Sums"),     QStringLiteral("OKlv"),   QStringLiteral("BADlv")};
    t.labels = {QStringLiteral("样品"),      QStringLiteral("合格数"),     QStringLiteral("不合格数"),
                QStringLiteral("总数"),      QStringLiteral("合格率(%)"), QStringLiteral("不合格率(%)")};
    // The group is named by the species name, or by its ID when no species row matches, or by ''.
    // The LEFT JOIN keeps results that have no species.
    const QList<QVariantList> groups = groupedCounts(
        QStringLiteral("coalesce(max(s.Specials), T_VRESULT.SpecialsID, '')"),
        QStringLiteral("T_VRESULT LEFT JOIN T_SPECIALS AS s ON s.SpecialsID = T_VRESULT.SpecialsID"),
        QStringLiteral("T_VRESULT.SpecialsID"), rows, threshold, 1);
    for (const QVariantList &g : groups) {
        const int ok = g[1].toInt(), bad = g[2].toInt(), all = g[3].toInt();
        const double okRate = passRate(ok, all);
        // The fail rate is 100 minus the rounded pass rate, so the two always add up to 100.
        // Example: 66.67 and 33.33.
        t.rows << QVariantList{g[0].toString(), ok, bad, all, okRate, NumberText::rounded(100 - okRate, 2)};
    }
    return t;
}

}  // namespace

StatTable CompanyTable(const QueryCondition &rows, double threshold)
{
    StatTable t;
    t.fields = {QStringLiteral("被检单位"), QStringLiteral("合格数"), QStringLiteral("不合格数"),
                QStringLiteral("总数"),     QStringLiteral("合格率"), QStringLiteral("不合格率")};
    t.labels = {QStringLiteral("被检者"), QStringLiteral("合格数"),     QStringLiteral("不合格数"),
                QStringLiteral("总数"),   QStringLiteral("合格率(%)"), QStringLiteral("不合格率(%)")};
    const QList<QVariantList> groups =
        groupedCounts(StatCompanyKey, QStringLiteral("T_VRESULT"), QStringLiteral("1"), rows, threshold, 1);
    for (const QVariantList &g : groups) {
        const int ok = g[1].toInt(), bad = g[2].toInt(), all = g[3].toInt();
        const double okRate = passRate(ok, all);
        // keys runs parallel to rows. The NULL key of the "未知" row is what DetailTable expects for
        // an unknown company.
        t.keys << (g[0].isNull() ? QVariant() : g[0]);
        t.rows << QVariantList{g[0].isNull() ? QStringLiteral("未知") : g[0].toString(), ok, bad, all, okRate,
                               NumberText::rounded(100 - okRate, 2)};
    }
    return t;
}

StatTable SpeciesTable(const QueryCondition &rows, double threshold)
{
    return speciesOf(rows, threshold);
}

StatTable DetailTable(const QueryCondition &rows, double threshold, const QVariant &companyKey)
{
    QueryCondition one = rows;
    // A null key matches both NULL and empty COMPANY, mirroring the nullif grouping.
    if (companyKey.isNull())
        one.add(QStringLiteral("T_VRESULT.COMPANY is null or T_VRESULT.COMPANY = ''"));
    else
        one.equals(QStringLiteral("T_VRESULT.COMPANY"), companyKey);
    return speciesOf(one, threshold);
}

QString DetailTitle(const QVariant &companyKey)
{
    return companyKey.isNull() ? QStringLiteral("(未知单位)详细检测统计")
                               : companyKey.toString() + QStringLiteral("详细检测统计");
}

// The footer rates come from the summed counts, not from averaging the rows. Example: 3 passes of
// 4 gives "75.00" and "25.00", and no results gives "0" for both.
Footer Totals(const StatTable &species)
{
    Footer f;
    for (int row = 0; row < species.rowCount(); ++row) {
        f.ok += species.value(row, QStringLiteral("OKNums")).toInt();
        f.bad += species.value(row, QStringLiteral("BADNums")).toInt();
        f.sums += species.value(row, QStringLiteral("Sums")).toInt();
    }
    if (f.sums > 0) {
        const double okRate = f.ok * 100.0 / f.sums;
        f.okRate = QString::asprintf("%.2f", okRate);
        f.badRate = QString::asprintf("%.2f", 100 - okRate);
    } else {
        f.okRate = f.badRate = QStringLiteral("0");
    }
    return f;
}

QStringList ChartLines(const StatTable &companies)
{
    QStringList names, rates;
    for (int row = 0; row < companies.rowCount(); ++row) {
        names << companies.text(row, QStringLiteral("被检单位"));
        rates << companies.text(row, QStringLiteral("合格率"));
    }
    // Always two lines: the company names, then their pass rates, each joined by ";" in the same
    // order.
    return {names.join(QLatin1Char(';')), rates.join(QLatin1Char(';'))};
}

QStringList StatVariableNames()
{
    return {QStringLiteral("BeginDate"), QStringLiteral("EndDate"), QStringLiteral("Specials"),
            QStringLiteral("CheckUnit"), QStringLiteral("Company"), QStringLiteral("Rate"), QStringLiteral("User")};
}

QStringList StatVariableValues(const QStringList &parameters)
{
    QStringList values;
    // Always seven values. A missing parameter becomes an empty quoted value.
    for (int i = 0; i < 7; ++i)
        values << ReportRows::quoted(parameters.value(i));
    return values;
}

namespace {
// The period a statistics print is of, as its print job names it: "2026-12-01 至 2026-12-14".
QString periodText(const QString &from, const QString &to)
{
    // Both bounds blank gives no period text at all, not a lone " 至 ".
    if (from.trimmed().isEmpty() && to.trimmed().isEmpty())
        return QString();
    return from.trimmed() + QStringLiteral(" 至 ") + to.trimmed();
}

// A row of caption and value pairs under the title.
Band statVariableBand(double width, const QStringList &captions, const QStringList &values)
{
    Band b;
    // Each caption and value pair gets an equal share of the width.
    const double each = width / captions.size();
    for (int i = 0; i < captions.size(); ++i)
        b.text(i * each, 0, each, 6, captions[i] + QStringLiteral("：") + values.value(i), ReportFont::of(9));
    return b;
}
}  // namespace

PreparedReport StatReport(const QStringList &parameters, const StatTable &species, const StatTable &companies)
{
    PreparedReport report;
    report.name = QStringLiteral("frStat");
    report.caption = QStringLiteral("统计分析");
    report.documentName = ReportJob::Name(report.caption, {periodText(parameters.value(0), parameters.value(1))});
    BandWriter w(report);
    const double width = w.width();
    w.add(ReportRows::textLine(width, QStringLiteral("农药残留检测统计分析"), ReportFont::of(16, true), ReportRows::AlignCenter, 12));
    QStringList shown;
    for (const QString &v : StatVariableValues(parameters))
        shown << v.mid(1, v.size() - 2);  // printed as the literal's text
    // Parameter order: 0 begin, 1 end, 2 species, 3 checking unit, 4 company, 5 rate, 6 user.
    w.add(statVariableBand(width, {QStringLiteral("开始时间"), QStringLiteral("结束时间")}, shown.mid(0, 2)));
    w.add(statVariableBand(width, {QStringLiteral("样品"), QStringLiteral("检测单位"), QStringLiteral("被检单位")},
                           shown.mid(2, 3)));
    w.add(statVariableBand(width, {QStringLiteral("抑制率"), QStringLiteral("检测员")}, shown.mid(5, 2)));
    w.add(ReportRows::spacer(3));
    const QList<double> widths = ReportRows::scaled({40, 20, 20, 20, 22, 22}, width);
    // The lambda captures copies of the widths and labels. The header is cleared again once the
    // totals row has been added, before the chart.
    w.columnHeader = [widths, species] { return ReportRows::tableRow(widths, species.labels, ReportFont::of(10, true)); };
    w.add(w.columnHeader());
    for (int row = 0; row < species.rowCount(); ++row)
        w.add(ReportRows::tableRow(widths, species.textRows().value(row)));
    const Footer f = Totals(species);
    w.add(ReportRows::tableRow(widths, {QStringLiteral("合计："), QString::number(f.ok), QString::number(f.bad),
                                        QString::number(f.sums), f.okRate, f.badRate},
                               ReportFont::of(10, true)));
    w.columnHeader = nullptr;

    const QStringList lines = ChartLines(companies);
    ReportChart chart;
    chart.title = QStringLiteral("各被检单位合格率(%)");
    ReportChartSeries series{QStringLiteral("合格率"), {}};
    // Without companies the chart keeps an empty series. Splitting the empty lines would otherwise
    // yield one blank category.
    if (companies.rowCount() > 0) {
        chart.categories = lines[0].split(QLatin1Char(';'));
        for (const QString &rate : lines[1].split(QLatin1Char(';')))
            series.values << NumberText::toDoubleOr(rate, 0);
    }
    chart.series << series;
    Band picture(86);
    picture.chart(0, 4, width, 80, chart);
    w.add(picture);
    w.finish();
    return report;
}

QStringList StatWordVariables(const QStringList &p, const StatTable &species)
{
    // A date that cannot be parsed leaves the variable's value empty.
    auto day = [](const QString &text) {
        const std::optional<QDateTime> moment = DateText::Parse(text);
        return moment ? moment->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    const Footer f = Totals(species);
    // With no species rows the rates are written as "0.0", not as the "0" that Totals gives.
    const bool empty = species.rowCount() == 0;
    return {QStringLiteral("startd=") + day(p.value(0)),
            QStringLiteral("endd=") + day(p.value(1)),
            QStringLiteral("company=") + p.value(4),
            QStringLiteral("specials=") + p.value(2),
            QStringLiteral("checkunit=") + p.value(3),
            QStringLiteral("result=") + p.value(5),
            QStringLiteral("users=") + p.value(6),
            QStringLiteral("hzoknums=") + QString::number(f.ok),
            QStringLiteral("hzbadnums=") + QString::number(f.bad),
            QStringLiteral("hzsums=") + QString::number(f.sums),
            QStringLiteral("hzoklv=") + (empty ? QStringLiteral("0.0") : f.okRate),
            QStringLiteral("hzbadlv=") + (empty ? QStringLiteral("0.0") : f.badRate)};
}

QString WriteStatWord(const QStringList &parameters, const StatTable &species)
{
    // The name is stamped with the time to the second under TMP, so successive exports do not
    // overwrite each other.
    const QString folder = MyApp::AppPath() + QStringLiteral("TMP/");
    QDir().mkpath(folder);
    const QString output =
        folder + QStringLiteral("resultstat") + Clock::now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".rtf");
    RtfTemplate filler;
    filler.addVariableLines(StatWordVariables(parameters, species));
    filler.addDataSet(RtfDataSet{QStringLiteral("dstCollectivity"), species.fields, species.textRows(), {}, {}, {}});
    QString error;
    // The template is resultstat.rtf in the program folder. Any failure returns an empty path;
    // only a failure that is not a cancel is logged.
    if (!filler.generate(MyApp::AppPath() + QStringLiteral("resultstat.rtf"), output, &error)) {
        if (!DurableFile::Cancelled())  // a cancelled document is no failure
            Mylog::WriteQuietly(error, QStringLiteral("SaveWordError"));
        return {};
    }
    return output;
}

StatTable SpeciesSummary(const QDate &begin, const QDate &end)
{
    StatTable t;
    t.fields = {QStringLiteral("ID"),     QStringLiteral("Specials"), QStringLiteral("CheckNo"),
                QStringLiteral("Nums"),   QStringLiteral("QNums"),    QStringLiteral("TAVNums"),
                QStringLiteral("BadNo"),  QStringLiteral("BadNums"),  QStringLiteral("FailedRate"),
                QStringLiteral("Vresult"), QStringLiteral("Remark")};
    t.labels = {QStringLiteral("编号"),     QStringLiteral("检验品种"),   QStringLiteral("检测批号"),
                QStringLiteral("数量"),     QStringLiteral("速测卡检测"), QStringLiteral("检测仪检测"),
                QStringLiteral("不合格批次"), QStringLiteral("不合格数量"), QStringLiteral("不合格率"),
                QStringLiteral("处理结果"), QStringLiteral("备注")};
    // Full date-times: a date-only bound would leave out a result at midnight of the day after the end.
    const QString from = DateText::Format(QDateTime(begin, QTime(0, 0)));
    // Example: an end of day D becomes midnight of D+1, which the <= comparison still includes.
    const QString to = DateText::Format(QDateTime(end.addDays(1), QTime(0, 0)));
    // Every result of a species counts as checked and, at or above 50, as failed; amounts count the results
    // with a measuring unit. A species appears when it has a result with a unit.
    const QString sql = QStringLiteral(
        "SELECT s.Specials, count(*), "
        "sum(case when uu.UseUnitID is not null then coalesce(v.SONGJIANBASENUM, 0) * coalesce(uu.ChangeRatio, 0) "
        "else 0 end), "
        "sum(case when v.PROVIDERTYPE = 'QCARD' then 1 else 0 end), "
        "sum(case when v.PROVIDERTYPE = 'QCARD' then 0 else 1 end), "
        "sum(case when v.RATE >= ? then 1 else 0 end), "
        "sum(case when uu.UseUnitID is not null and v.RATE >= ? "
        "then coalesce(v.SONGJIANBASENUM, 0) * coalesce(uu.ChangeRatio, 0) else 0 end) "
        "FROM T_VRESULT AS v JOIN T_SPECIALS AS s ON s.SpecialsID = v.SpecialsID "
        "LEFT JOIN T_UseUnit AS uu ON uu.UseUnitID = v.UseUnitID "
        "WHERE v.TIMEDO >= ? AND v.TIMEDO <= ? GROUP BY s.SpecialsID "
        "HAVING count(uu.UseUnitID) > 0 ORDER BY s.Specials");
    QSqlQuery q(dmPublic->Database());
    // The placeholders follow the SQL text's order: both thresholds, then the two time bounds.
    if (!TdmPublic::ExecBound(q, sql, {SummaryThreshold, SummaryThreshold, from, to})) {
        Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("ExecSQLError"));
        return t;
    }
    int id = 0;
    while (q.next()) {
        const int checks = q.value(1).toInt(), bad = q.value(5).toInt();
        // Rows are numbered from 1 in the query's species-name order. The last two columns are
        // left blank.
        t.rows << QVariantList{++id,
                               q.value(0).toString(),
                               checks,
                               NumberText::generalRounded(q.value(2).toDouble()),
                               q.value(3).toInt(),
                               q.value(4).toInt(),
                               bad,
                               NumberText::generalRounded(q.value(6).toDouble()),
                               checks > 0 ? QString::asprintf("%.2f", bad * 100.0 / checks) : QString(),
                               QString(),
                               QString()};
    }
    return t;
}

QDate SummaryDefaultBegin(const QDate &today)
{
    // addMonths steps back across a year boundary as well. Day 25 exists in every month.
    const QDate lastMonth = today.addMonths(-1);
    return QDate(lastMonth.year(), lastMonth.month(), 25);
}

QDate SummaryDefaultEnd(const QDate &today)
{
    // Day 28 is the latest day that exists in every month, February included.
    return QDate(today.year(), today.month(), 28);
}

QString BaseUnitName()
{
    return dmPublic->Scalar(QStringLiteral("select UseUnitName from T_UseUnit where UseUnitTypeID=1 and IsStdUnit=1"));
}

QStringList SummaryVariableNames()
{
    return {QStringLiteral("begindate"), QStringLiteral("enddate"), QStringLiteral("unit"), QStringLiteral("PrintDate"),
            QStringLiteral("BaseUnit")};
}

QStringList SummaryVariableValues(const SummaryPrint &p)
{
    // The values come in the same order as SummaryVariableNames.
    return {ReportRows::quoted(DateText::FormatDate(p.begin)), ReportRows::quoted(DateText::FormatDate(p.end)),
            ReportRows::quoted(p.unitName.trimmed()),
            ReportRows::quoted(p.printDate.toString(QStringLiteral("yyyy年MM月dd日"))), ReportRows::quoted(p.baseUnit)};
}

PreparedReport SummaryReport(const SummaryPrint &p, const StatTable &summary)
{
    PreparedReport report;
    report.name = QStringLiteral("frAllVreStat");
    report.caption = QStringLiteral("蔬菜检测结果汇总");
    report.documentName =
        ReportJob::Name(report.caption, {periodText(DateText::FormatDate(p.begin), DateText::FormatDate(p.end))});
    // The page is wider than it is tall, which makes room for the summary's eleven columns.
    report.pageSize = QSizeF(297, 210);
    BandWriter w(report);
    const double width = w.width();
    QStringList v;
    for (const QString &value : SummaryVariableValues(p))
        v << value.mid(1, value.size() - 2);
    w.add(ReportRows::textLine(width, QStringLiteral("蔬菜检测结果汇总"), ReportFont::of(16, true), ReportRows::AlignCenter, 12));
    // Uses v[0] and v[1], the period, and v[4], the base unit. v[2] and v[3] go in the closing
    // line.
    w.add(ReportRows::textLine(width, QStringLiteral("检测时间：") + v[0] + QStringLiteral(" 至 ") + v[1] +
                                          QStringLiteral("    数量单位：") + v[4],
                               ReportFont::of(10), ReportRows::AlignLeft, 7));
    const QList<double> widths = ReportRows::scaled({12, 36, 20, 20, 20, 20, 20, 20, 20, 26, 26}, width);
    QStringList header = summary.labels;
    w.columnHeader = [widths, header] { return ReportRows::tableRow(widths, header, ReportFont::of(10, true)); };
    w.add(w.columnHeader());
    const QList<QStringList> rows = summary.textRows();
    const int rateColumn = summary.fieldIndex(QStringLiteral("FailedRate"));
    for (QStringList row : rows) {
        // Only a non-empty rate gets a "%" sign, so a row with no checks stays blank.
        if (!row[rateColumn].isEmpty())
            row[rateColumn] += QLatin1Char('%');
        w.add(ReportRows::tableRow(widths, row));
    }
    w.columnHeader = nullptr;
    w.add(ReportRows::spacer(4));
    w.add(ReportRows::textLine(width, QStringLiteral("填报单位：") + v[2] + QStringLiteral("        填报日期：") + v[3],
                               ReportFont::of(10), ReportRows::AlignLeft, 7));
    w.finish();
    return report;
}

}  // namespace PesticideStat
