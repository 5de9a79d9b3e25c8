/*
 * Builds the pesticide-result summaries for a period, either as a previewed report or as a Word
 * document filled from an RTF template. Both paths start the same way: they build and check a
 * StatCondition, fetch grouped rows with StatSummaryRows, and stop if the durable file reports a
 * cancel. The grouping picks a Summary holding the report and template names, the heading, the
 * first column and the data-set names. The preview lays out bands with a BandWriter, and the Word
 * path passes a master and a detail data set, linked by groupkey, to an RtfTemplate.
 */
#include "reports/RpCheckStat.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "platform/DurableFile.h"
#include "platform/ReportBands.h"
#include "platform/ReportViewer.h"
#include "platform/RtfTemplate.h"
#include "reports/ReportLayout.h"
#include "reports/WordDocument.h"

#include <QHash>

namespace reportslib {

namespace {

// Names and texts for one grouping, used by both the preview and the Word document.
struct Summary {
    QString report;        // the previewed report
    QString heading;
    QString firstColumn;
    QString groupField;    // the group's field in the Word document's data sets
    QString templateName;  // the Word document's template and file name
    QString masterSet, detailSet;
};

// CompanyType breaks out to the shared final return, so any value not handled above also gets the
// company-type summary.
Summary summaryOf(StatGrouping grouping)
{
    switch (grouping) {
    case StatGrouping::LittleKind:
        return {ReportName::CheckStat, QStringLiteral("蔬菜农药残留检测结果汇总表"), QStringLiteral("序号"),
                QStringLiteral("littlekind"), QStringLiteral("StatAll"), QStringLiteral("tblLittleKind"),
                QStringLiteral("tblSpecials")};
    case StatGrouping::Company:
        return {ReportName::CheckStatUnit, QStringLiteral("被检单位蔬菜农药残留检测结果汇总表"), QStringLiteral("被检单位"),
                QStringLiteral("Company"), QStringLiteral("StatByCompany"), QStringLiteral("dstGroup"),
                QStringLiteral("dstCollectivity")};
    case StatGrouping::CompanyType:
        break;
    }
    return {ReportName::CheckStatUnitType, QStringLiteral("各类被检单位蔬菜农药残留检测结果汇总表"),
            QStringLiteral("被检单位类型"), QStringLiteral("ICTNames"), QStringLiteral("StatByCompanyType"),
            QStringLiteral("dstGroup"), QStringLiteral("dstCollectivity")};
}

QString rateText(double rate)
{
    return NumberText::fixed(rate, 2);
}

// Eight columns, which follow the two leading cells of a table row to fill the ten widths. Sums
// prints as a plain number, and the rate gets a percent sign.
QStringList columns(const StatRow &r)
{
    return {QString::number(r.sums),  StatNumber(r.qcardsums), StatNumber(r.yqsums),
            StatNumber(r.badsums),    rateText(r.badlv) + QLatin1Char('%'), StatNumber(r.badmete),
            StatNumber(r.xhsums),     r.descript};
}

// Totals are formatted with the general number form, and the note cell is left empty.
QStringList columns(const StatTotals &t)
{
    return {NumberText::general(t.sums),    NumberText::general(t.qcardsums), NumberText::general(t.yqsums),
            NumberText::general(t.badsums), rateText(t.rate()) + QLatin1Char('%'), NumberText::general(t.badmete),
            NumberText::general(t.xhsums),  QString()};
}

// The arguments must name dates; anything else is refused with a message and a log record.
bool accepted(const StatCondition &condition)
{
    // An empty error means StatCondition::Build accepted both dates.
    if (condition.error.isEmpty())
        return true;
    MyApp::ShowWarning(condition.error);
    Mylog::WriteQuietly(condition.error, QStringLiteral("StatDateError"));
    return false;
}

QString baseNumUnit()
{
    // Unit of quantity from the System settings, with 公斤 when nothing is stored.
    return MyReg::ReadString(QStringLiteral("System"), QStringLiteral("BaseNumUnit"), false, QStringLiteral("公斤"));
}

// Builds one data set whose field list and row values follow the same order: the group field, then
// specials (only for detail sets), the eight figures, descript and groupkey. Groupkey comes from
// StatLinkKey and is what ties a detail row to its master row.
RtfDataSet dataSet(const QString &name, const QString &groupField, const QList<StatRow> &rows, bool detail)
{
    RtfDataSet set;
    set.name = name;
    set.fields = QStringList{groupField};
    if (detail)
        set.fields << QStringLiteral("specials");
    set.fields << QStringList{QStringLiteral("sums"),   QStringLiteral("basesums"), QStringLiteral("qcardsums"),
                              QStringLiteral("yqsums"), QStringLiteral("badsums"),  QStringLiteral("badlv"),
                              QStringLiteral("badmete"), QStringLiteral("xhsums"),  QStringLiteral("descript"),
                              QStringLiteral("groupkey")};
    for (const StatRow &r : rows) {
        QStringList row{r.group};
        if (detail)
            row << r.specials;
        row << QString::number(r.sums) << StatNumber(r.basesums) << StatNumber(r.qcardsums) << StatNumber(r.yqsums)
            << StatNumber(r.badsums) << rateText(r.badlv) << StatNumber(r.badmete) << StatNumber(r.xhsums)
            << r.descript << StatLinkKey(r);
        set.rows << row;
    }
    return set;
}

}  // namespace

// 1–9 index the digit string; 11–19 prefix 十, so 14 gives 十 + digits.at(3) = 十四. 0, negatives and
// 21 and above fall back to plain digits, so 21 gives "21".
QString LineNumberText(int line)
{
    static const QString digits = QStringLiteral("一二三四五六七八九");
    if (line < 1 || line > 20)
        return QString::number(line);
    if (line < 10)
        return digits.at(line - 1);
    if (line == 10)
        return QStringLiteral("十");
    if (line < 20)
        return QStringLiteral("十") + digits.at(line - 11);
    return QStringLiteral("二十");
}

PreparedReport BuildCheckStatReport(StatGrouping grouping, const QList<StatRow> &groups,
                                    const QList<StatRow> &details, const QString &company, const QString &unit,
                                    const QString &datesect)
{
    const Summary summary = summaryOf(grouping);
    PreparedReport report;
    report.name = summary.report;
    report.caption = summary.heading;
    report.documentName = ReportJob::Name(summary.heading, {datesect});
    // Landscape page, 297 wide by 210 high.
    report.pageSize = QSizeF(297, 210);
    BandWriter w(report);
    const double width = w.width();
    // Ten relative widths, scaled to fill the printable width, one for each header cell.
    const QList<double> widths = scaled({18, 44, 22, 22, 22, 22, 22, 24, 24, 46}, width);
    const ReportFont body = ReportFont::of(10);
    const ReportFont bold = ReportFont::of(10, true);

    w.add(textLine(width, summary.heading, ReportFont::of(18, true), AlignCenter, 12));
    Band info(8);
    // The info line is split into thirds: the company on the left, the unit in the middle and
    // today's date on the right.
    info.text(0, 0, width / 3, 8, QStringLiteral("填报单位：") + company, body, AlignLeft);
    info.text(width / 3, 0, width / 3, 8, QStringLiteral("计量单位：") + unit, body, AlignCenter);
    info.text(2 * width / 3, 0, width / 3, 8,
              QStringLiteral("填报日期：") + Clock::now().toString(QStringLiteral("yyyy-MM-dd")), body, AlignRight);
    w.add(info);
    const QStringList header{summary.firstColumn,      QStringLiteral("品种"),     QStringLiteral("检测批次"),
                             QStringLiteral("速测卡检测"), QStringLiteral("检测仪检测"), QStringLiteral("不合格批次"),
                             QStringLiteral("不合格率"),   QStringLiteral("不合格数量"), QStringLiteral("销毁数量"),
                             QStringLiteral("说明")};
    w.pageFooter = [width](int) {
        Band b(8);
        // [PAGE#] and [TOTALPAGES] are left in the text for the report to fill in.
        b.text(0, 2, width, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"), ReportFont::of(9), AlignCenter);
        return b;
    };
    // Kept as the writer's column header and also added once here so the first page starts with
    // it.
    w.columnHeader = [widths, header, bold] { return tableRow(widths, header, bold, 9); };
    w.add(w.columnHeader());

    StatTotals total;
    // The little-kind summary prints each group row with its own figures and adds only the groups
    // to the total, so the detail rows beneath them are not counted twice.
    if (grouping == StatGrouping::LittleKind) {
        QHash<QString, QList<const StatRow *>> detailsOf;
        // The pointers refer to elements of `details`, which the caller keeps alive for this call.
        for (const StatRow &d : details)
            detailsOf[StatLinkKey(d)].append(&d);
        int line = 0;
        for (const StatRow &g : groups) {
            total.add(g);
            // Pre-increment numbers the first group 一.
            w.add(tableRow(widths, QStringList{LineNumberText(++line), g.group} + columns(g), bold));
            // Details keep their order from `details`. A group with no matching link key gets no
            // detail rows.
            for (const StatRow *d : detailsOf.value(StatLinkKey(g)))
                w.add(tableRow(widths, QStringList{QString(), d->specials} + columns(*d), body));
        }
    } else {
        // The other groupings ignore `groups`. They expect the details to arrive with equal keys
        // next to each other, and they close each run with a subtotal.
        StatTotals sub;
        QString current;
        for (int i = 0; i < details.size(); ++i) {
            const StatRow &d = details[i];
            // A row starts a new run when its key differs from the previous one, ignoring case.
            // For keys A, a, B, the first two share a run and a subtotal is printed before B.
            const bool first = i == 0 || d.key.compare(current, Qt::CaseInsensitive) != 0;
            if (first && i > 0) {
                w.add(tableRow(widths, QStringList{QStringLiteral("小计："), QString()} + columns(sub), bold));
                sub = StatTotals();
            }
            current = d.key;
            // The group name shows only on the first row of its run.
            w.add(tableRow(widths, QStringList{first ? d.group : QString(), d.specials} + columns(d), body));
            sub.add(d);
            total.add(d);
        }
        // The last run's subtotal is printed here because no following key triggers it. With no
        // details, no subtotal is printed at all.
        if (!details.isEmpty())
            w.add(tableRow(widths, QStringList{QStringLiteral("小计："), QString()} + columns(sub), bold));
    }
    // The total line keeps the note beneath it on its page.
    const Band totalLine = tableRow(widths, QStringList{QStringLiteral("合计："), QString()} + columns(total), bold);
    const Band note = textLine(width, QStringLiteral("注：汇总时间") + datesect, body, AlignLeft, 9);
    // If the total and the note do not both fit in the space left, a new page is started first.
    if (w.freeSpace() < totalLine.height() + note.height())
        w.newPage();
    w.add(totalLine);
    w.columnHeader = nullptr;
    w.add(note);
    w.finish();
    return report;
}

void ShowCheckStat(StatGrouping grouping, double dateFrom, double dateTo, double rate, const QString &checkUnit,
                   const QString &company)
{
    const StatCondition condition = StatCondition::Build(dateFrom, dateTo, rate, checkUnit);
    if (!accepted(condition))
        return;
    // A statement that fails has shown and logged its error; the report shows what opened.
    const StatRows rows = StatSummaryRows(grouping, condition);
    // A cancel during the query stops the job before anything is laid out.
    if (DurableFile::Cancelled())
        return;
    PreparedReport report =
        BuildCheckStatReport(grouping, rows.groups, rows.details, company, baseNumUnit(), condition.datesect);
    ReportViewer::show(report);
}

void ShowCheckStatWord(StatGrouping grouping, double dateFrom, double dateTo, double rate, const QString &checkUnit,
                       const QString &company)
{
    const StatCondition condition = StatCondition::Build(dateFrom, dateTo, rate, checkUnit);
    if (!accepted(condition))
        return;
    const Summary summary = summaryOf(grouping);
    const StatRows rows = StatSummaryRows(grouping, condition);
    if (DurableFile::Cancelled())
        return;

    RtfTemplate filler;
    filler.setVariable(QStringLiteral("company"), company);
    filler.setVariable(QStringLiteral("unit"), baseNumUnit());
    filler.setVariable(QStringLiteral("Date"), Clock::now().toString(QStringLiteral("yyyy年MM月dd日")));
    // Accumulator variables the template uses start at zero, and Prec sets two decimals.
    for (const char *name : {"g_sums", "g_BaseSums", "g_QcardSums", "g_YQSums", "g_BadSums", "g_BadMete", "g_XHSums"})
        filler.setVariable(QLatin1String(name), 0.0);
    filler.setVariable(QStringLiteral("Prec"), 2.0);
    if (grouping == StatGrouping::LittleKind) {
        // The index counters are set only for the little-kind template.
        filler.setVariable(QStringLiteral("index"), 0.0);
        filler.setVariable(QStringLiteral("index1"), 0.0);
    }
    filler.addDataSet(dataSet(summary.masterSet, summary.groupField, rows.groups, false));
    RtfDataSet detail = dataSet(summary.detailSet, summary.groupField, rows.details, true);
    // The detail set links its groupkey to the master set's groupkey, so each group's details are
    // placed under it.
    detail.masterSet = summary.masterSet;
    detail.masterField = QStringLiteral("groupkey");
    detail.linkField = QStringLiteral("groupkey");
    filler.addDataSet(detail);
    // The template name serves as both the template to fill and the name of the generated file.
    GenerateWordDocument(summary.templateName, summary.templateName, filler);
}

}  // namespace reportslib
