/*
 * Lays out and shows the inhibition-rate result reports and the food-check reports. Each entry
 * point gathers values from the caller's names and values, from rows or from database queries, and
 * fills a ReportVariables or a RecordParts; the Show functions then hand a PreparedReport to
 * ReportViewer::show. Batch and record reports go through layOutParts: whole through one
 * BandWriter, or, past a part count, as a ReportPageSource that calls a per-part callback. Those
 * callbacks therefore hold their own copies of their data, a BatchData or a shared RecordParts.
 * The database reports close the public data module's connection before they return.
 */
#include "reports/RpCheckResult.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/KeyArray.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "platform/Barcode.h"
#include "platform/DurableFile.h"
#include "platform/ReportBands.h"
#include "platform/ReportPageSource.h"
#include "platform/ReportViewer.h"
#include "reports/PublicDM.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLib.h"
#include "reports/ReportVariables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <algorithm>
#include <array>

namespace reportslib {

namespace {

// Short names for the alignments the bands take.
constexpr int Left = AlignLeft;
constexpr int Center = AlignCenter;
constexpr int Right = AlignRight;

// Shown in a plain box when the counts of names and values differ; the call then lays nothing out.
const QString MismatchText = QStringLiteral("Number of ItemNames Not Equal ItemValues");
// Shown when no key was passed, or when the queries give no record or no item.
const QString NoDataText = QStringLiteral("DataSet is null");

// The variables of frVresult and frReportBatch. The small and large sheets take all but the last,
// standardrate, so rowVariables never gives them the threshold.
const QStringList CertificateVariables = {
    QStringLiteral("Temperature"), QStringLiteral("Humidity"), QStringLiteral("Vresult"),
    QStringLiteral("Specials"), QStringLiteral("ProducePlace"), QStringLiteral("Company"),
    QStringLiteral("Rate"), QStringLiteral("UserName"), QStringLiteral("Timedo"),
    QStringLiteral("CheckUnit"), QStringLiteral("SongjianBasenum"), QStringLiteral("SongjianBaseUnit"),
    QStringLiteral("SongjianDate"), QStringLiteral("RecheckNo"), QStringLiteral("standardrate")};

// A framed row of a two-column table: caption and value.
Band pairRow(double width, double captionWidth, const QString &caption, const QString &value,
             const ReportFont &font = ReportFont::of(11))
{
    Band b;
    // The value cell starts where the caption ends and takes the rest of the width: a width of 190
    // with a 62 caption leaves 128 for the value. Both cells are framed on all sides and 10 high.
    b.cell(0, captionWidth, caption, font, Center, ReportFrame::All, 10);
    b.cell(captionWidth, width - captionWidth, value, font, Left, ReportFrame::All, 10);
    return b;
}

// Signature lines and the note under the certificates.
void certificateFoot(BandWriter &w, const ReportVariables &v, bool note)
{
    const double width = w.width();
    const ReportFont f = ReportFont::of(11);
    // Eight of space, then the review and approval lines side by side, each taking half the width.
    w.add(spacer(8));
    Band sign;
    sign.text(0, 0, width / 2, 9, QStringLiteral("审核（Reviewed by）：____________"), f, Left);
    sign.text(width / 2, 0, width / 2, 9, QStringLiteral("批准（Approved by）：____________"), f, Left);
    w.add(sign);
    // The Dongguan certificate stops after the signatures; the others add three notes.
    if (!note)
        return;
    w.add(spacer(6));
    const ReportFont small = ReportFont::of(9);
    w.add(textLine(width, QStringLiteral("注：1. 本报告采用酶抑制率法快速检测蔬菜中有机磷和氨基甲酸酯类农药残留。"), small, Left, 6));
    // The threshold is filled in twice from standardrate. ShowRpCheckResult and rowVariables set
    // it to the threshold text unless the caller passed a value.
    w.add(textLine(width,
                   v.fill(QStringLiteral("　　2. 抑制率小于[standardrate]%为合格，抑制率大于或等于[standardrate]%为不合格。")),
                   small, Left, 6));
    w.add(textLine(width, QStringLiteral("　　3. 本报告仅对所检样品负责。"), small, Left, 6));
}

// The bilingual result certificate of frVresult, frReportBatch and frpDongguan.
void certificate(BandWriter &w, const ReportVariables &v, const QString &reportName)
{
    const double width = w.width();
    const double cap = 62;
    // The name decides four differences: the unit heading, which number is printed (SampleNo for
    // Dongguan, RecheckNo otherwise), whether the rate row appears, and whether the notes appear.
    const bool dongguan = reportName == ReportName::Dongguan;
    const bool batch = reportName == ReportName::ReportBatch;
    if (dongguan) {
        w.add(textLine(width, QStringLiteral("检验单位（Tested Unit): ") + v.value(QStringLiteral("CheckUnit")),
                       ReportFont::of(14, true), Center, 10));
    } else {
        // Outside Dongguan, the unit name stands alone in 16 pt bold, with no caption.
        w.add(textLine(width, v.value(QStringLiteral("CheckUnit")), ReportFont::of(16, true), Center, 11));
    }
    w.add(textLine(width, QStringLiteral("检测结果报告"), ReportFont::of(20, true), Center, 12));
    w.add(textLine(width, QStringLiteral("Test Report"), ReportFont::of(13), Center, 8));
    if (dongguan)
        w.add(textLine(width, v.fill(QStringLiteral("（检测标准[Criterion]）")), ReportFont::of(10), Center, 7));
    w.add(textLine(width,
                   QStringLiteral("NO: ") + v.value(dongguan ? QStringLiteral("SampleNo") : QStringLiteral("RecheckNo")),
                   ReportFont::of(11), Right, 9));
    w.add(pairRow(width, cap, QStringLiteral("样品名称\nSample"), v.value(QStringLiteral("Specials"))));
    w.add(pairRow(width, cap, QStringLiteral("产地\nPlace of Origin"), v.value(QStringLiteral("ProducePlace"))));
    w.add(pairRow(width, cap, QStringLiteral("受检单位\nInspected Entity"), v.value(QStringLiteral("Company"))));
    // Base number and unit run together: 12 and kg give "12kg". An unset part prints as empty.
    w.add(pairRow(width, cap, QStringLiteral("抽样基数\nSampling Population"),
                  v.fill(QStringLiteral("[SongjianBasenum][SongjianBaseUnit]"))));
    w.add(pairRow(width, cap, QStringLiteral("抽样日期\nSampling Date"), v.value(QStringLiteral("SongjianDate"))));
    // Only the batch and Dongguan certificates print the rate. frVresult goes from the sampling
    // date straight to the result.
    if (batch || dongguan)
        w.add(pairRow(width, cap, QStringLiteral("抑制率\nInhibition Rate"), v.fill(QStringLiteral("[Rate]%"))));
    w.add(pairRow(width, cap, QStringLiteral("检测结果\nResult"), v.value(QStringLiteral("Vresult"))));
    w.add(pairRow(width, cap, QStringLiteral("检测环境\nTest Environment"),
                  v.fill(QStringLiteral("[Temperature]℃ [Humidity]%RH"))));
    w.add(pairRow(width, cap, QStringLiteral("检测人\nTester"), v.value(QStringLiteral("UserName"))));
    w.add(pairRow(width, cap, QStringLiteral("检测日期\nTest Date"), v.value(QStringLiteral("Timedo"))));
    certificateFoot(w, v, !dongguan);
}

// The small result sheet of frSmallReportBatch and frlargeReportbatch, scaled to the page's width.
void resultSheet(BandWriter &w, const ReportVariables &v, double scale)
{
    const double width = w.width();
    // All sizes scale together. At scale 1.0 (the 148 x 105 sheet) text is 10 pt and rows are 8
    // high; a large-sheet writer 186 wide gives 186/130 ≈ 1.43, so text is 14.3 pt and rows are
    // 11.4 high.
    const ReportFont f = ReportFont::of(10 * scale);
    const double h = 8 * scale;
    w.add(textLine(width, QStringLiteral("检测结果报告"), ReportFont::of(16 * scale, true), Center, 11 * scale));
    w.add(textLine(width, QStringLiteral("NO: ") + v.value(QStringLiteral("RecheckNo")), f, Right, h));
    // Four equal columns of caption and value. The last takes what is left of the width, so the
    // frame ends at the writer's width.
    const double c = width / 4;
    auto row = [&](const QString &a, const QString &av, const QString &b, const QString &bv) {
        Band band;
        band.cell(0, c, a, f, Center, ReportFrame::All, h);
        band.cell(c, c, av, f, Center, ReportFrame::All, h);
        band.cell(2 * c, c, b, f, Center, ReportFrame::All, h);
        band.cell(3 * c, width - 3 * c, bv, f, Center, ReportFrame::All, h);
        w.add(band);
    };
    row(QStringLiteral("样品名称"), v.value(QStringLiteral("Specials")), QStringLiteral("供货单位"),
        v.value(QStringLiteral("Company")));
    row(QStringLiteral("送货日期"), v.value(QStringLiteral("SongjianDate")), QStringLiteral("送货数量"),
        v.fill(QStringLiteral("[SongjianBasenum]公斤")));
    row(QStringLiteral("抑制率"), v.fill(QStringLiteral("[Rate]%")), QStringLiteral("检测结果"),
        v.value(QStringLiteral("Vresult")));
    // The test time cell is fixed text, not a variable.
    row(QStringLiteral("检测时间"), QStringLiteral("3分钟"), QStringLiteral("检测人"), v.value(QStringLiteral("UserName")));
    row(QStringLiteral("检测日期"), v.value(QStringLiteral("Timedo")), QStringLiteral("检测单位"),
        v.value(QStringLiteral("CheckUnit")));
}

void jinanCertificate(BandWriter &w, const ReportVariables &v)
{
    const double width = w.width();
    // The head band is 14 high. It holds two framed 40-wide boxes at the edges with the icon
    // captions, and the government name between them from 42 to width − 42, leaving 2 mm beside
    // each box.
    Band head(14);
    head.text(0, 0, 40, 14, v.value(QStringLiteral("ICO1Caption")), ReportFont::of(9), Center);
    head.rect(0, 0, 40, 14, false, 0.3);
    head.text(width - 40, 0, 40, 14, v.value(QStringLiteral("ICO2Caption")), ReportFont::of(9), Center);
    head.rect(width - 40, 0, 40, 14, false, 0.3);
    head.text(42, 0, width - 84, 14, v.value(QStringLiteral("Government")), ReportFont::of(12, true), Center);
    w.add(head);
    w.add(textLine(width, v.value(QStringLiteral("Title")), ReportFont::of(20, true), Center, 13));
    w.add(textLine(width, QStringLiteral("检测结果报告"), ReportFont::of(14, true), Center, 9));
    w.add(textLine(width, QStringLiteral("NO: ") + v.value(QStringLiteral("RecheckNo")), ReportFont::of(11), Right, 9));
    const double cap = 50;
    w.add(pairRow(width, cap, QStringLiteral("样品名称"), v.value(QStringLiteral("Specials"))));
    w.add(pairRow(width, cap, QStringLiteral("产地"), v.value(QStringLiteral("ProducePlace"))));
    w.add(pairRow(width, cap, QStringLiteral("受检单位"), v.value(QStringLiteral("Company"))));
    w.add(pairRow(width, cap, QStringLiteral("抽样基数"), v.fill(QStringLiteral("[SongjianBasenum][SongjianBaseUnit]"))));
    w.add(pairRow(width, cap, QStringLiteral("抽样日期"), v.value(QStringLiteral("SongjianDate"))));
    // Result and rate share one cell: the result, then two spaces and the rate in brackets with
    // its percent sign.
    w.add(pairRow(width, cap, QStringLiteral("检测结果"),
                  v.value(QStringLiteral("Vresult")) + v.fill(QStringLiteral("  抑制率([Rate]%)"))));
    w.add(pairRow(width, cap, QStringLiteral("检测环境"), v.fill(QStringLiteral("[Temperature]℃ [Humidity]%RH"))));
    w.add(pairRow(width, cap, QStringLiteral("检测人"), v.value(QStringLiteral("UserName"))));
    // Jinan declares TimeDo where the other reports declare Timedo; lookups ignore case, so either
    // spelling finds the value.
    w.add(pairRow(width, cap, QStringLiteral("检测日期"), v.value(QStringLiteral("TimeDo"))));
    w.add(spacer(8));
    const ReportFont f = ReportFont::of(10);
    // The unit's contact lines under the table come from the Jinan-only variables; an unset one
    // prints as empty after its caption.
    w.add(textLine(width, QStringLiteral("检测单位：") + v.value(QStringLiteral("CheckUnit")), f, Left, 7));
    w.add(textLine(width, QStringLiteral("地址：") + v.value(QStringLiteral("Address")) + QStringLiteral("　　邮编：")
                              + v.value(QStringLiteral("PostCode")),
                   f, Left, 7));
    w.add(textLine(width, QStringLiteral("业务电话：") + v.value(QStringLiteral("OperationTel")) + QStringLiteral("　　传真：")
                              + v.value(QStringLiteral("Fax")) + QStringLiteral("　　监督电话：")
                              + v.value(QStringLiteral("SuperviseTel")),
                   f, Left, 7));
}

// One label of frReportLabels: 90 x 55 mm.
Band label(const ReportVariables &v)
{
    // Fixed at 90 x 55 and framed, the same cell size that labelSheet places.
    const double width = 90;
    const ReportFont f = ReportFont::of(8.5);
    Band b(55);
    b.rect(0, 0, width, 55, false, 0.3);
    double y = 1.5;
    const QString code = v.value(QStringLiteral("BarCode"));
    // An empty BarCode draws no bars, and the text starts at 1.5. A code draws 11-high Code 128
    // bars inset 15 from each side and moves the text down 12.
    if (!code.isEmpty()) {
        QList<ReportItem> bars = Barcode::code128(code, QRectF(15, y, width - 30, 11));
        b.add(bars);
        y += 12;
    }
    // Each line is 4.6 high. With bars, at most six lines fit, since the sample number is then
    // left out; they end at 13.5 + 6 × 4.6 = 41.1, inside the 55 frame.
    auto line = [&](const QString &text) {
        b.text(2, y, width - 4, 4.6, text, f, Left, ReportFrame::None, false);
        y += 4.6;
    };
    line(QStringLiteral("品名：") + v.value(QStringLiteral("Specials")) + QStringLiteral("　产地：")
         + v.value(QStringLiteral("ProducePlace")));
    line(QStringLiteral("检测项目：残留农药　检测结果：") + v.value(QStringLiteral("Vresult")));
    line(QStringLiteral("检测点：") + v.value(QStringLiteral("CheckUnit")));
    line(QStringLiteral("检测时间：") + v.value(QStringLiteral("Timedo")));
    QStringList units;
    // Empty inspecting units are dropped, so the joined list has no doubled separators; with none,
    // the caption stands alone.
    for (const char *n : {"InspectCompany1", "InspectCompany2", "InspectCompany3"})
        if (!v.value(QLatin1String(n)).isEmpty())
            units << v.value(QLatin1String(n));
    line(QStringLiteral("监管单位：") + units.join(QStringLiteral("　")));
    if (!v.value(QStringLiteral("QueryPhone")).isEmpty())
        line(QStringLiteral("查询电话：") + v.value(QStringLiteral("QueryPhone")));
    // The sample number prints only when the label has no barcode.
    if (!v.value(QStringLiteral("SampleNo")).isEmpty() && code.isEmpty())
        line(QStringLiteral("样品编号：") + v.value(QStringLiteral("SampleNo")));
    // The height is set back to 55 after the items are added, so every label fills the grid's cell
    // height.
    b.setHeight(55);
    return b;
}

// What a batch report is laid out from: the caller's rows of values, the names of their values, and the threshold the
// notes quote (read once, when the report is asked for).
struct BatchData {
    QString reportName;
    QStringList names;
    // Shared and const: copies of BatchData, such as those in the page source's callback and in
    // rebuild, share the same rows instead of copying them.
    std::shared_ptr<const TextRows> rows;
    // The threshold text as read when the report was built; every row and any later rebuild quote
    // this same text.
    QString threshold;
};

ReportVariables rowVariables(const BatchData &b, qsizetype index)
{
    // A fresh set for each row, built from the report's declared names.
    ReportVariables v(VariablesOf(b.reportName));
    const TextRows &rows = *b.rows;
    // Values pair with names by position, up to the shorter of the two. A name the report does not
    // declare is skipped by setWide.
    for (qsizetype i = 0; i < b.names.size() && i < rows.rowSize(index); ++i)
        v.setWide(b.names[i], rows.text(index, i));
    // The threshold fills standardrate or stdRate only where the report declares it and the row
    // did not set it, so a row's own value wins.
    if (v.has(QStringLiteral("standardrate")) && !v.isSet(QStringLiteral("standardrate")))
        v.setWide(QStringLiteral("standardrate"), b.threshold);
    if (v.has(QStringLiteral("stdRate")) && !v.isSet(QStringLiteral("stdRate")))
        v.setWide(QStringLiteral("stdRate"), b.threshold);
    return v;
}

void layoutYiChang(PreparedReport &report, const BatchData &b)
{
    // All rows go into one continuous table, followed by notes and a footer taken from the last
    // row.
    BandWriter w(report);
    const double width = w.width();
    const QList<double> widths = scaled({30, 30, 22, 25, 40, 25, 40}, width);
    w.add(textLine(width, QStringLiteral("宜昌市农产品质量安全流动检测报告"), ReportFont::of(16, true), Center, 12));
    // The header is held in columnHeader only while the table rows are added; the first copy is
    // added at once below.
    w.columnHeader = [widths] {
        return tableRow(widths,
                        {QStringLiteral("样品编号"), QStringLiteral("品种"), QStringLiteral("抑制率(%)"),
                         QStringLiteral("抽样基数(kg)"), QStringLiteral("摊位"), QStringLiteral("检测结果"),
                         QStringLiteral("处理意见")},
                        ReportFont::of(10, true), 8);
    };
    w.add(w.columnHeader());
    // last keeps the final row's variables for the notes and the footer. With no rows, its values
    // are all empty.
    ReportVariables last(VariablesOf(ReportName::YiChang));
    for (qsizetype row = 0; row < b.rows->size(); ++row) {
        const ReportVariables v = rowVariables(b, row);
        // The declared name is SONGJIANBASENUM; lookup ignores case, so any spelling of it
        // matches.
        w.add(tableRow(widths, {v.value(QStringLiteral("SampleNo")), v.value(QStringLiteral("Specials")),
                                v.value(QStringLiteral("Rate")), v.value(QStringLiteral("SONGJIANBASENUM")),
                                v.value(QStringLiteral("Company")), v.value(QStringLiteral("CheckResult")),
                                v.value(QStringLiteral("DealWithResult"))}));
        last = v;
    }
    w.columnHeader = nullptr;
    const ReportFont small = ReportFont::of(9);
    w.add(spacer(4));
    w.add(textLine(width, QStringLiteral("注：1. 采用酶抑制率法检测有机磷和氨基甲酸酯类农药残留。"), small, Left, 6));
    // stdRate comes from the last row: its own value, else the threshold text.
    w.add(textLine(width, last.fill(QStringLiteral("　　2. 抑制率小于[stdRate]%为合格，抑制率大于或等于[stdRate]%为不合格。")),
                   small, Left, 6));
    Band foot;
    foot.text(0, 2, width / 2, 8, QStringLiteral("检测人：") + last.value(QStringLiteral("UserName")), ReportFont::of(10),
              Left);
    foot.text(width / 2, 2, width / 2, 8, QStringLiteral("检测日期：") + last.value(QStringLiteral("TimeDo")),
              ReportFont::of(10), Left);
    w.add(foot);
    w.finish();
}

// One row's certificate or sheet, from the writer's place on.
void layoutRow(BandWriter &w, const BatchData &b, qsizetype row)
{
    const ReportVariables v = rowVariables(b, row);
    // The small and large batches get the result sheet, Jinan gets its certificate, and every
    // other name gets the bilingual certificate. The small sheet uses scale 1.0; the large one
    // scales by its writing width over 130.
    if (b.reportName == ReportName::SmallBatch || b.reportName == ReportName::LargeBatch)
        resultSheet(w, v, b.reportName == ReportName::LargeBatch ? w.width() / 130.0 : 1.0);
    else if (b.reportName == ReportName::Jinan)
        jinanCertificate(w, v);
    else
        certificate(w, v, b.reportName);
}

// The labels' sheet: two across, as many down as the page holds.
LabelGrid labelSheet(PreparedReport &report)
{
    // Places 90 x 55 cells two across; perPage gives how many fit on one page of this report's
    // paper.
    return LabelGrid(report, QSizeF(90, 55), 2, 4, 4);
}

// The whole report at once.
void layoutBatch(PreparedReport &report, const BatchData &b)
{
    // YiChang is one list running across pages, never split per row.
    if (b.reportName == ReportName::YiChang) {
        layoutYiChang(report, b);
        return;
    }
    if (b.reportName == ReportName::Labels) {
        // Labels fill the grid in row order; no writer or page break is needed.
        LabelGrid grid = labelSheet(report);
        for (qsizetype row = 0; row < b.rows->size(); ++row)
            grid.add(label(rowVariables(b, row)));
        return;
    }
    BandWriter w(report);
    for (qsizetype row = 0; row < b.rows->size(); ++row) {
        // Each row after the first starts a new page, so every certificate or sheet stands on a
        // page of its own.
        if (row > 0)
            w.newPage();
        layoutRow(w, b, row);
    }
    w.finish();
}

// A long report is laid out a part at a time, each part beginning a page of its own: a row's certificate or sheet,
// or a sheet of labels.
qsizetype labelsPerSheet(const PreparedReport &frame)
{
    // A scratch report with the frame's paper and margins. The grid is built on it only to read
    // perPage, which leaves the const frame untouched.
    PreparedReport sheet;
    sheet.pageSize = frame.pageSize;
    sheet.margins = frame.margins;
    return labelSheet(sheet).perPage();
}

qsizetype partsOf(const PreparedReport &frame, const BatchData &b)
{
    if (b.reportName == ReportName::Labels) {
        const qsizetype perSheet = labelsPerSheet(frame);
        // Labels are split into sheets, rounding up: 9 rows at 8 a sheet give 2 parts. Every other
        // report has one part per row.
        return (b.rows->size() + perSheet - 1) / perSheet;
    }
    return b.rows->size();
}

void layoutPart(PreparedReport &report, const BatchData &b, qsizetype part)
{
    if (b.reportName == ReportName::Labels) {
        LabelGrid grid = labelSheet(report);
        const qsizetype perSheet = grid.perPage();
        // Part p takes rows from p × perSheet up to the next sheet's first row, cut at the last
        // row: part 1 of 9 rows at 8 a sheet holds row 8 only.
        for (qsizetype row = part * perSheet; row < std::min(b.rows->size(), (part + 1) * perSheet); ++row)
            grid.add(label(rowVariables(b, row)));
        return;
    }
    BandWriter w(report);
    // Outside labels, the part number is the row number.
    layoutRow(w, b, part);
    w.finish();
}

// Lays a report of `parts` parts out on its paper: whole when it has no more than `wholeUpTo`, else as a source of its
// pages, which lays out its first parts now and counts the others' pages on.
void layOutParts(PreparedReport &report, qsizetype parts, qsizetype wholeUpTo,
                 const std::function<void(PreparedReport &report)> &whole, ReportPageSource::LayoutPart part)
{
    // Any earlier page source is dropped first, so a rebuild never keeps the old one.
    report.source.reset();
    if (parts <= wholeUpTo) {
        whole(report);
        return;
    }
    // Pages laid out before are cleared; the page source then starts from an empty list.
    report.pages.clear();
    report.source = ReportPageSource::Start(report, parts, std::move(part));
}

void layOut(PreparedReport &report, const BatchData &b, qsizetype wholeUpTo)
{
    // The list runs on from row to row: it is laid out whole.
    const qsizetype parts = b.reportName == ReportName::YiChang ? 0 : partsOf(report, b);
    // The whole layout runs at once and may use b by reference. The part callback is stored in the
    // page source, so it copies b.
    layOutParts(
        report, parts, wholeUpTo, [&b](PreparedReport &r) { layoutBatch(r, b); },
        [b](PreparedReport &r, qsizetype part) { layoutPart(r, b, part); });
}

// What a result sheet's print job is named after, from the caller's names and texts: the number the caller passed
// ("SampleNo", or "RecheckNo", which the history fills with the sample number), else the sample and its check time.
// The names are the caller's, printed or not: the columns of those four, found once for every row.
std::array<qsizetype, 4> subjectColumns(const QStringList &names)
{
    std::array<qsizetype, 4> columns{};
    const char *const subject[] = {"SampleNo", "RecheckNo", "Specials", "Timedo"};
    // Each subject takes the first name that matches it, ignoring case; a subject with no matching
    // name stays -1.
    for (size_t s = 0; s < columns.size(); ++s) {
        columns[s] = -1;
        for (qsizetype i = 0; i < names.size() && columns[s] < 0; ++i)
            if (names[i].compare(QLatin1String(subject[s]), Qt::CaseInsensitive) == 0)
                columns[s] = i;
    }
    return columns;
}

// `valueAt` gives the printed text of a column.
template <typename ValueAt> QString recordSubject(const std::array<qsizetype, 4> &columns, const ValueAt &valueAt)
{
    const auto valueOf = [&](size_t s) { return columns[s] < 0 ? QString() : valueAt(columns[s]).trimmed(); };
    // SampleNo first, then RecheckNo, each trimmed. Failing both, the sample and check time are
    // joined by a space and trimmed: only Specials "cabbage" gives "cabbage", and nothing at all
    // gives an empty subject.
    for (size_t number : {0, 1})
        if (const QString n = valueOf(number); !n.isEmpty())
            return n;
    return (valueOf(2) + QLatin1Char(' ') + valueOf(3)).trimmed();
}

const QString ResultReportTitle = QStringLiteral("检测结果报表");

// The distinct keys in the caller's order (a record listed once per item must print once).
QStringList distinctKeys(const QStringList &ids)
{
    QStringList keys;
    QSet<QString> seen;
    // Example: ids 7, 7, 9 give keys 7, 9, in first-seen order.
    for (const QString &id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            keys << id;
        }
    return keys;
}

// "12@1" (an amount and a unit key) prints as its amount; a plain amount as it is.
QString amountOf(const QString &baseNum)
{
    // Takes the text before the first '@': "12@1" gives "12", "12" stays "12", and "@1" gives
    // empty.
    return baseNum.section(QLatin1Char('@'), 0, 0);
}

// The records of a food-check report and their items, held compactly: the report's parts are the records that
// have items, in the items' order (by record key), each with its run of items.
struct RecordParts {
    QStringList fields;                   // the records' columns
    TextRows records;
    TextRows items;                       // each item's cells
    // Looked up in readRecords' key-to-row hash, with -1 as the default.
    std::vector<int32_t> recordOf;        // of each part: its record's row; -1 for a record that was not read
    // Starts at 0, gains the start of each later run, and ends with the item count. Keys A, A, B
    // give {0, 2, 3}: part 0 owns items 0–1 and part 1 owns item 2.
    std::vector<qsizetype> firstItem{0};  // of each part; one more: where the last part's items end

    qsizetype parts() const { return qsizetype(recordOf.size()); }
    // A field of the part's record as text, found by its name without regard to case; empty where none.
    QString field(qsizetype part, const char *name) const
    {
        const int32_t row = recordOf[size_t(part)];
        // row >= 0 stops the loop at once for an unread record, so field returns empty.
        for (qsizetype column = 0; row >= 0 && column < fields.size(); ++column)
            if (fields[column].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return records.text(row, column);
        return QString();
    }
    // The item's cells in the order of readItems' cells list.
    QStringList itemCells(qsizetype item) const { return items.row(item); }
};

// Reads the records into the parts' fields and rows; gives the row of each record's key (in the column `key`).
QHash<QString, int32_t> readRecords(QSqlQuery &records, const QString &key, RecordParts &parts)
{
    const QSqlRecord columns = records.record();
    // The field names are taken from the query as its columns are named, in the query's order.
    for (int c = 0; c < columns.count(); ++c)
        parts.fields << columns.fieldName(c);
    const int keyColumn = columns.indexOf(key);
    QHash<QString, int32_t> rowOfKey;
    while (records.next()) {
        parts.records.startRow();
        for (int c = 0; c < columns.count(); ++c)
            parts.records.add(records.value(c).toString());
        // A repeated key maps to its later row.
        rowOfKey.insert(records.value(keyColumn).toString(), int32_t(parts.records.size() - 1));
    }
    // Reading is finished; squeeze trims the rows' storage.
    parts.records.squeeze();
    return rowOfKey;
}

// Reads the items (their record's key in the column `key`, their cells in the columns `cells`) into the parts: a
// part for each run of items of one record.
void readItems(QSqlQuery &items, const QString &key, const QStringList &cells, const QHash<QString, int32_t> &rowOfKey,
               RecordParts &parts)
{
    const QSqlRecord columns = items.record();
    const int keyColumn = columns.indexOf(key);
    QList<int> cellColumns;
    // Cell columns are looked up once by name, then read by index for every item.
    for (const QString &cell : cells)
        cellColumns << columns.indexOf(cell);
    QString current;
    while (items.next()) {
        const QString recordKey = items.value(keyColumn).toString();
        // A new part starts at the first item and again each time the key changes. The queries
        // order items by record key, so each record's items form one run; a key met again after
        // another key would start a second part.
        if (parts.items.isEmpty() || recordKey != current) {
            current = recordKey;
            // The first part's start is the 0 already in firstItem; each later part pushes the
            // item count, which is where its run begins.
            if (!parts.items.isEmpty())
                parts.firstItem.push_back(parts.items.size());
            // -1 marks a run whose record was not read; field then gives empty for all its fields.
            parts.recordOf.push_back(rowOfKey.value(recordKey, -1));
        }
        parts.items.startRow();
        for (int c : cellColumns)
            parts.items.add(items.value(c).toString());
    }
    // The end of the last run closes firstItem at parts() + 1 entries.
    if (!parts.items.isEmpty())
        parts.firstItem.push_back(parts.items.size());
    parts.items.squeeze();
}

// Lays the records out on the report's paper, each beginning a page.
void layOutRecords(PreparedReport &report, std::shared_ptr<const RecordParts> parts,
                   const std::function<void(BandWriter &w, const RecordParts &parts, qsizetype part)> &record)
{
    // Whole up to ReportPageSource::KeptPages parts; above that, through the page source.
    layOutParts(
        report, parts->parts(), ReportPageSource::KeptPages,
        [&](PreparedReport &r) {
            // Whole: one writer, and a new page before every record after the first.
            BandWriter w(r);
            for (qsizetype part = 0; part < parts->parts(); ++part) {
                if (part > 0)
                    w.newPage();
                record(w, *parts, part);
            }
            w.finish();
        },
        [parts, record](PreparedReport &r, qsizetype part) {
            BandWriter w(r);
            record(w, *parts, part);
            w.finish();
        });
}

}  // namespace

QStringList VariablesOf(const QString &reportName)
{
    // frVresult and frReportBatch share the full certificate list.
    if (reportName == ReportName::Vresult || reportName == ReportName::ReportBatch)
        return CertificateVariables;
    if (reportName == ReportName::SmallBatch || reportName == ReportName::LargeBatch)
        return CertificateVariables.mid(0, CertificateVariables.size() - 1);
    if (reportName == ReportName::Jinan)
        return {QStringLiteral("Temperature"), QStringLiteral("Humidity"), QStringLiteral("Vresult"),
                QStringLiteral("ICO1Caption"), QStringLiteral("ICO2Caption"), QStringLiteral("Title"),
                QStringLiteral("Government"), QStringLiteral("CheckUnit"), QStringLiteral("Address"),
                QStringLiteral("OperationTel"), QStringLiteral("Fax"), QStringLiteral("SuperviseTel"),
                QStringLiteral("PostCode"), QStringLiteral("Specials"), QStringLiteral("ProducePlace"),
                QStringLiteral("Company"), QStringLiteral("Rate"), QStringLiteral("UserName"),
                QStringLiteral("TimeDo"), QStringLiteral("RecheckNo"), QStringLiteral("SongjianBasenum"),
                QStringLiteral("SongjianBaseUnit"), QStringLiteral("SongjianDate")};
    if (reportName == ReportName::Labels)
        return {QStringLiteral("Vresult"), QStringLiteral("Specials"), QStringLiteral("ProducePlace"),
                QStringLiteral("Rate"), QStringLiteral("Timedo"), QStringLiteral("CheckUnit"),
                QStringLiteral("RecheckNo"), QStringLiteral("BarCode"), QStringLiteral("QueryPhone"),
                QStringLiteral("InspectCompany1"), QStringLiteral("InspectCompany2"),
                QStringLiteral("InspectCompany3"), QStringLiteral("SampleNo")};
    if (reportName == ReportName::Dongguan)
        return {QStringLiteral("Temperature"), QStringLiteral("Humidity"), QStringLiteral("Vresult"),
                QStringLiteral("Specials"), QStringLiteral("ProducePlace"), QStringLiteral("Company"),
                QStringLiteral("Rate"), QStringLiteral("UserName"), QStringLiteral("Timedo"),
                QStringLiteral("CheckUnit"), QStringLiteral("SongjianDate"), QStringLiteral("SongjianBasenum"),
                QStringLiteral("SongjianBaseUnit"), QStringLiteral("SampleNo"), QStringLiteral("Criterion")};
    if (reportName == ReportName::YiChang)
        return {QStringLiteral("CheckResult"), QStringLiteral("SampleNo"), QStringLiteral("Specials"),
                QStringLiteral("Rate"), QStringLiteral("DealWithResult"), QStringLiteral("UserName"),
                QStringLiteral("SONGJIANBASENUM"), QStringLiteral("Company"), QStringLiteral("TimeDo"),
                QStringLiteral("ProducePlace"), QStringLiteral("stdRate")};
    if (reportName == ReportName::Universal)
        return {QStringLiteral("Title")};
    if (reportName == ReportName::TQVL)
        return {QStringLiteral("CompanyName"), QStringLiteral("MakeDate"), QStringLiteral("stdRate")};
    // An unknown name declares nothing: every set fails, and fill leaves the text as it is.
    return {};
}

void ShowRpCheckResult(const QStringList &names, const QStringList &values)
{
    // The lists must pair up one to one; otherwise only the message is shown.
    if (names.size() != values.size()) {
        ShowPlainMessage(MismatchText);
        return;
    }
    ReportVariables v(VariablesOf(ReportName::Vresult));
    // Each value is a report expression: setNarrow prints 'text' as text. Names that frVresult
    // does not declare are dropped.
    for (int i = 0; i < names.size(); ++i)
        v.setNarrow(names[i], values[i]);
    // A standardrate passed by the caller wins over the threshold text.
    if (!v.isSet(QStringLiteral("standardrate")))
        v.setWide(QStringLiteral("standardrate"), PassThresholdText());
    PreparedReport report;
    report.name = ReportName::Vresult;
    report.caption = ResultReportTitle;
    // The job name is made from the caller's values, each stripped of its quotes the same way:
    // "'S-01'" under SampleNo gives "S-01". An index past the values gives empty.
    report.documentName = ReportJob::Name(
        ResultReportTitle, {recordSubject(subjectColumns(names), [&values](qsizetype i) {
                                return ReportVariables::literalOf(values.value(i));
                            })});
    // The single certificate goes through a plain BandWriter, with no page source.
    BandWriter w(report);
    certificate(w, v, ReportName::Vresult);
    w.finish();
    ReportViewer::show(report);
}

PreparedReport BuildBatchReport(const QString &reportName, const QStringList &names,
                                std::shared_ptr<const TextRows> rows, qsizetype wholeUpTo)
{
    // The threshold text is fixed for this build, and a rebuild reuses the copy, so the report
    // keeps the same threshold.
    const BatchData b{reportName, names, std::move(rows), PassThresholdText()};
    PreparedReport report;
    report.name = reportName;
    report.caption = ResultReportTitle;
    QStringList subjects;
    subjects.reserve(b.rows->size());
    const auto columns = subjectColumns(names);
    // One subject per row. A short row gives empty text for its missing columns.
    for (qsizetype row = 0; row < b.rows->size(); ++row)
        subjects << recordSubject(columns, [&](qsizetype i) {
            return i < b.rows->rowSize(row) ? b.rows->text(row, i) : QString();
        });
    report.documentName = ReportJob::Name(ResultReportTitle, subjects);
    // Paper per report: the small sheet is 148 x 105 with 8 margins; the large sheet is 210 x 148
    // with 12 left and right and 10 top and bottom; labels keep the default paper with 10 margins;
    // YiChang is 297 x 210. Others keep the defaults.
    if (reportName == ReportName::SmallBatch) {
        report.pageSize = QSizeF(148, 105);
        report.margins = QMarginsF(8, 8, 8, 8);
    } else if (reportName == ReportName::LargeBatch) {
        report.pageSize = QSizeF(210, 148);
        report.margins = QMarginsF(12, 10, 12, 10);
        // Only the large sheet allows page setup. rebuild lays it out again from the same copied
        // data, so the sheet's scale follows the writer's new width.
        report.pageSetupAllowed = true;
        report.rebuild = [b, wholeUpTo](PreparedReport &r) { layOut(r, b, wholeUpTo); };
    } else if (reportName == ReportName::Labels) {
        report.margins = QMarginsF(10, 10, 10, 10);
    } else if (reportName == ReportName::YiChang) {
        report.pageSize = QSizeF(297, 210);
    }
    // Laid out on the paper set above, so the label count per sheet and the sheet scale come from
    // it.
    layOut(report, b, wholeUpTo);
    return report;
}

void ShowBatchReport(const QString &reportName, const QStringList &names, std::shared_ptr<const TextRows> rows)
{
    // Every row must have one value per name before anything is laid out; the first row of another
    // length aborts with the message.
    for (qsizetype row = 0; row < rows->size(); ++row)
        if (rows->rowSize(row) != names.size()) {
            ShowPlainMessage(MismatchText);
            return;
        }
    // No rows: nothing is shown, and no message appears.
    if (rows->isEmpty())
        return;
    PreparedReport report = BuildBatchReport(reportName, names, std::move(rows));
    // A call cancelled while the report was built is not shown.
    if (!DurableFile::Cancelled())
        ReportViewer::show(report);
}

// One record of frReport1: its certificate and its items' table.
void universalRecord(BandWriter &w, const RecordParts &parts, qsizetype part, const QString &title)
{
    const double width = w.width();
    const QList<double> widths = scaled({60, 55, 55}, width);
    // Fields are read by name from this part's record; an unread record gives empty text.
    auto f = [&](const char *name) { return parts.field(part, name); };
    w.add(textLine(width, title, ReportFont::of(18, true), Center, 13));
    w.add(textLine(width, QStringLiteral("编号：") + f("RecheckNo"), ReportFont::of(10), Right, 8));
    const double cap = 40;
    w.add(pairRow(width, cap, QStringLiteral("检测单位"), f("CheckUnit")));
    w.add(pairRow(width, cap, QStringLiteral("样品名称"), f("SampleName")));
    w.add(pairRow(width, cap, QStringLiteral("生产单位"), f("Producer")));
    w.add(pairRow(width, cap, QStringLiteral("被检单位"), f("Company")));
    // The amount without its unit key, then the unit name: "12@1" with "kg" gives "12kg".
    w.add(pairRow(width, cap, QStringLiteral("抽样基数"), amountOf(f("SONGJIANBASENUM")) + f("UseUnitName")));
    w.add(pairRow(width, cap, QStringLiteral("送检日期"), f("SONGJIANDATE")));
    w.add(pairRow(width, cap, QStringLiteral("检测人"), f("CheckUser")));
    w.add(pairRow(width, cap, QStringLiteral("检测日期"), f("CheckDate")));
    w.add(spacer(4));
    w.add(tableRow(widths, {QStringLiteral("检测项目"), QStringLiteral("检测值"), QStringLiteral("结论")},
                   ReportFont::of(10, true), 8));
    // firstItem[part] to firstItem[part + 1] is this record's run of items, three cells each, in
    // the order readItems read them.
    for (qsizetype item = parts.firstItem[size_t(part)]; item < parts.firstItem[size_t(part) + 1]; ++item)
        w.add(tableRow(widths, parts.itemCells(item)));
}

// One record of frReport2: its fields, its items' table filled down the page with blank rows, and its signatures.
void gcRecord(BandWriter &w, const RecordParts &parts, qsizetype part)
{
    const double width = w.width();
    const QList<double> widths = scaled({10, 34, 14, 18, 40, 22, 18}, width);
    // The item table fills its page with blank rows while more than 12 mm remain free.
    constexpr double FillKeepFree = 12;
    auto f = [&](const char *name) { return parts.field(part, name); };
    w.add(textLine(width, QStringLiteral("食品质量检测报告"), ReportFont::of(18, true), Center, 13));
    w.add(textLine(width, f("CheckUnit"), ReportFont::of(12), Center, 8));
    // Each pair row splits into a caption of 0.8 q, a value of 1.2 q, a caption of 0.8 q and a
    // last value that takes the rest, q being a quarter of the width.
    const double q = width / 4;
    auto pair = [&](const QString &a, const QString &av, const QString &b, const QString &bv) {
        Band band;
        const ReportFont font = ReportFont::of(9.5);
        band.cell(0, q * 0.8, a, font, Center, ReportFrame::All, 7);
        band.cell(q * 0.8, q * 1.2, av, font, Left, ReportFrame::All, 7);
        band.cell(2 * q, q * 0.8, b, font, Center, ReportFrame::All, 7);
        band.cell(2.8 * q, width - 2.8 * q, bv, font, Left, ReportFrame::All, 7);
        w.add(band);
    };
    pair(QStringLiteral("样品名称"), f("SampleName"), QStringLiteral("样品编号"), f("BillNo"));
    pair(QStringLiteral("型号规格"), f("Model"), QStringLiteral("商标"), f("Lable"));
    pair(QStringLiteral("生产单位"), f("Producer"), QStringLiteral("生产日期"), f("ProduceDate"));
    pair(QStringLiteral("产地"), f("HabitatName"), QStringLiteral("被检单位"), f("Company"));
    pair(QStringLiteral("检测类别"), f("CheckClass"), QStringLiteral("样品等级"), f("SampleGrade"));
    pair(QStringLiteral("来样状态"), f("SampleState"), QStringLiteral("抽样地点"), f("SampleAdress"));
    pair(QStringLiteral("样品数量"), f("SampleAmount"), QStringLiteral("抽样基数"), amountOf(f("SONGJIANBASENUM")));
    pair(QStringLiteral("送检日期"), f("SONGJIANDATE"), QStringLiteral("检测开始日期"), f("StartCheckDate"));
    pair(QStringLiteral("检测日期"), f("CheckDate"), QStringLiteral("实验环境"), f("Environment"));
    pair(QStringLiteral("检测项目"), f("CheckProject"), QStringLiteral("检测依据"), f("Pursuant"));
    pair(QStringLiteral("使用仪器"), f("Instrument"), QStringLiteral("检测结论"), f("CheckVerdict"));
    pair(QStringLiteral("备注"), f("Remark"), QStringLiteral("检测人"), f("CheckUser"));
    w.add(spacer(3));
    w.add(tableRow(widths,
                   {QStringLiteral("序号"), QStringLiteral("检测项目"), QStringLiteral("单位"), QStringLiteral("标准值"),
                    QStringLiteral("检测标准"), QStringLiteral("检测结果"), QStringLiteral("单项结论")},
                   ReportFont::of(9.5, true), 8));
    // The signatures are built before the items but added after them, so their height is known
    // when the table is filled down.
    Band sign;
    sign.text(0, 2, width / 3, 9, QStringLiteral("编制：") + f("weave"), ReportFont::of(10), Left);
    sign.text(width / 3, 2, width / 3, 9, QStringLiteral("审核：") + f("Assessor"), ReportFont::of(10), Left);
    sign.text(2 * width / 3, 2, width / 3, 9, QStringLiteral("批准：") + f("Ratifier"), ReportFont::of(10), Left);
    int line = 0;
    for (qsizetype item = parts.firstItem[size_t(part)]; item < parts.firstItem[size_t(part) + 1]; ++item) {
        QStringList cells = parts.itemCells(item);
        // Rows are numbered from 1 in a prepended cell; with the six item cells, this fills the
        // seven columns.
        cells.prepend(QString::number(++line));
        w.add(tableRow(widths, cells, ReportFont::of(9.5)));
    }
    // The signatures' height is added to the free space kept, so they still fit on the page below
    // the filled table.
    w.fillPage(tableRow(widths, {}), FillKeepFree + sign.height());
    w.add(sign);
}

void ShowRpUniversalCheckResult(const QStringList &ids, const QString &title)
{
    // The keys go as one bound array: a long "print all" list is not limited by the count of bound values.
    const QStringList keys = distinctKeys(ids);
    // The same bound array serves both queries.
    const QVariantList bound{KeyArray::Of(keys)};
    QSqlQuery records, items;
    if (!keys.isEmpty() && dmPublic
        && dmPublic->OpenDataSet(
            records,
            QStringLiteral("SELECT f.FoodCheckID, u.CheckUnit, f.SampleName, f.Producer, f.Company, f.CheckUser, "
                           "f.CheckDate, f.SONGJIANBASENUM, f.SONGJIANDATE, f.RecheckNo, d.UseUnitName "
                           "FROM (t_Foodcheck AS f LEFT JOIN T_CHECKUNIT AS u ON f.FarmID = u.CheckUnitID) "
                           "LEFT JOIN T_UseUnit AS d ON f.UseUnitID = d.UseUnitID where ")
                + KeyArray::InArray(QStringLiteral("f.FoodCheckID")) + QStringLiteral(" ORDER BY f.FoodCheckID"),
            bound)) {
        auto parts = std::make_shared<RecordParts>();
        // Records come ordered by key, joined to their check unit and use unit; the hash maps each
        // key to its row.
        const QHash<QString, int32_t> rowOfKey = readRecords(records, QStringLiteral("FoodCheckID"), *parts);
        // No record for any key: the message is shown and the items are not queried.
        if (parts->records.isEmpty()) {
            ShowPlainMessage(NoDataText);
        } else if (dmPublic->OpenDataSet(
                       items,
                       QStringLiteral("select i.FoodCheckID, i.CheckProject, i.ResultValue, c.VerdictName from "
                                      "T_FoodCheckItem as i inner join t_checkverdict as c on i.verdictid = "
                                      "c.verdictid where ")
                           + KeyArray::InArray(QStringLiteral("i.foodcheckid"))
                           + QStringLiteral(" order by i.FoodCheckID, i.OrderNo"),
                       bound)) {
            readItems(items, QStringLiteral("FoodCheckID"),
                      {QStringLiteral("CheckProject"), QStringLiteral("ResultValue"), QStringLiteral("VerdictName")},
                      rowOfKey, *parts);
            // Items join their verdict with an inner join, so an item without a verdict row is not
            // read. With no item at all, no part exists and the message is shown.
            if (parts->parts() == 0) {
                ShowPlainMessage(NoDataText);
            } else {
                ReportVariables v(VariablesOf(ReportName::Universal));
                // The title is wrapped in quotes, so setNarrow strips exactly that pair and prints
                // it as passed: "'A'" becomes "''A''" and prints "'A'".
                v.setNarrow(QStringLiteral("Title"), QLatin1Char('\'') + title + QLatin1Char('\''));
                PreparedReport report;
                report.name = ReportName::Universal;
                report.caption = ResultReportTitle;
                QStringList numbers;
                // The job name lists every record read, in key order, even records without items.
                const qsizetype number = parts->fields.indexOf(QStringLiteral("RecheckNo"));
                for (qsizetype r = 0; r < parts->records.size(); ++r)
                    numbers << parts->records.text(r, number);
                report.documentName = ReportJob::Name(ResultReportTitle, numbers);
                // The heading is copied into the callback, which the page source may call after
                // this function has returned.
                const QString heading = v.value(QStringLiteral("Title"));
                layOutRecords(report, parts, [heading](BandWriter &w, const RecordParts &p, qsizetype part) {
                    universalRecord(w, p, part, heading);
                });
                if (!DurableFile::Cancelled())
                    ReportViewer::show(report);
            }
        }
    } else if (keys.isEmpty()) {
        ShowPlainMessage(NoDataText);
    }
    // The connection is closed at the end whether or not the queries opened, wherever the data
    // module exists.
    if (dmPublic)
        dmPublic->Close();
}

void ShowRpGCCheckResult(const QStringList &ids)
{
    // The keys go as one bound array: a long "print all" list is not limited by the count of bound values.
    const QStringList keys = distinctKeys(ids);
    const QVariantList bound{KeyArray::Of(keys)};
    QSqlQuery records, items;
    // An empty key list is reported before any query runs.
    if (keys.isEmpty()) {
        ShowPlainMessage(NoDataText);
    } else if (dmPublic
               && dmPublic->OpenDataSet(
                   records,
                   QStringLiteral("select u.CheckUnit, f.FoodCheckID, f.SampleName, f.CheckUser, f.CheckDate, "
                                  "f.SONGJIANDATE, f.SONGJIANBASENUM, f.HabitatName, f.Producer, f.ProduceDate, "
                                  "f.Company, f.Remark, f.BillNo, f.Model, f.CheckClass, f.Lable, f.SampleGrade, "
                                  "f.SampleState, f.SampleAdress, f.SampleAmount, f.StartCheckDate, f.Environment, "
                                  "f.CheckProject, f.Pursuant, f.Instrument, f.CheckVerdict, f.Ratifier, f.Assessor, "
                                  "f.weave from t_Foodcheck as f left join T_CHECKUNIT as u on f.FarmID = "
                                  "u.CheckUnitID where ")
                       + KeyArray::InArray(QStringLiteral("f.FoodCheckID")) + QStringLiteral(" order by f.FoodCheckID"),
                   bound)) {
        auto parts = std::make_shared<RecordParts>();
        // Not const: it is emptied once the bill numbers are taken.
        QHash<QString, int32_t> rowOfKey = readRecords(records, QStringLiteral("FoodCheckID"), *parts);
        if (parts->records.isEmpty()) {
            ShowPlainMessage(NoDataText);
        } else if (dmPublic->OpenDataSet(
                       items,
                       QStringLiteral("select i.*, c.VerdictName from T_FoodCheckItem as i inner join t_checkverdict "
                                      "as c on i.verdictid = c.verdictid where ")
                           + KeyArray::InArray(QStringLiteral("i.foodcheckid"))
                           + QStringLiteral(" order by i.FoodCheckID, i.OrderNo"),
                       bound)) {
            // Six item cells, numbered in gcRecord to fill its seven columns.
            readItems(items, QStringLiteral("FoodCheckID"),
                      {QStringLiteral("CheckProject"), QStringLiteral("Unit"), QStringLiteral("StandardValue"),
                       QStringLiteral("CheckStandard"), QStringLiteral("ResultValue"), QStringLiteral("VerdictName")},
                      rowOfKey, *parts);
            if (parts->parts() == 0) {
                ShowPlainMessage(NoDataText);
            } else {
                PreparedReport report;
                report.name = ReportName::GC;
                report.caption = ResultReportTitle;
                // The bill numbers in the caller's order of the keys.
                const qsizetype bill = parts->fields.indexOf(QStringLiteral("BillNo"));
                QStringList numbers;
                // Keys with no record read are skipped, so a missing key drops out of the name.
                for (const QString &k : keys)
                    if (const auto r = rowOfKey.constFind(k); r != rowOfKey.constEnd())
                        numbers << parts->records.text(*r, bill);
                // The hash is not used after this point; it is emptied before the layout.
                rowOfKey = {};
                report.documentName = ReportJob::Name(ResultReportTitle, numbers);
                layOutRecords(report, parts, gcRecord);
                if (!DurableFile::Cancelled())
                    ReportViewer::show(report);
            }
        }
    }
    if (dmPublic)
        dmPublic->Close();
}

void ShowRpCheckResultTQVL(const QString &companyName, const QString &sql)
{
    // The caller's SQL runs on a read-only connection and must be one SELECT.
    QSqlQuery data;
    // Without a data module, the error is shown and logged, and nothing is laid out.
    if (!dmPublic) {
        const QString error = QStringLiteral("数据库未连接");
        MyApp::ShowError(error);
        Mylog::WriteQuietly(error, QStringLiteral("ExecSQLQueryError"));
        return;
    }
    // A query that does not open ends the call; nothing is shown here.
    if (!dmPublic->OpenCallerQuery(data, sql))
        return;
    ReportVariables v(VariablesOf(ReportName::TQVL));
    // Wrapped in quotes so setNarrow prints the company name exactly as passed.
    v.setNarrow(QStringLiteral("CompanyName"), QLatin1Char('\'') + companyName + QLatin1Char('\''));
    v.setNarrow(QStringLiteral("MakeDate"),
                QLatin1Char('\'') + Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\''));
    // The threshold always comes from the settings here; the caller cannot pass one.
    v.setWide(QStringLiteral("stdRate"), PassThresholdText());

    PreparedReport report;
    report.name = ReportName::TQVL;
    report.caption = QStringLiteral("农药残留检测");
    report.documentName = ReportJob::Name(report.caption, {companyName});
    BandWriter w(report);
    const double width = w.width();
    const QList<double> widths = scaled({34, 40, 24, 24, 48}, width);
    w.add(textLine(width, QStringLiteral("农药残留检测"), ReportFont::of(18, true), Center, 12));
    w.add(textLine(width, v.value(QStringLiteral("CompanyName")), ReportFont::of(13), Center, 9));
    const ReportFont f = ReportFont::of(10);
    w.add(textLine(width, QStringLiteral("检测仪器：NORVEX,八通道型残留农药检测仪"), f, Left, 7));
    w.add(textLine(width, QStringLiteral("检测范围：有机磷类和氨基甲酸酯类（定性）"), f, Left, 7));
    w.add(textLine(width,
                   v.fill(QStringLiteral("检测结果以抑制率（%）表示。抑制率<[stdRate]%为合格，抑制率≧[stdRate]%为不合格。")),
                   f, Left, 7));
    w.columnHeader = [widths] {
        return tableRow(widths,
                        {QStringLiteral("品种"), QStringLiteral("产地"), QStringLiteral("抑制率(%)"),
                         QStringLiteral("是否合格"), QStringLiteral("检测时间")},
                        ReportFont::of(10, true), 8);
    };
    w.add(w.columnHeader());
    // Rows print in the query's order; RATE, Specials, ProducePlace and TimeDo are read by name
    // from each row.
    while (data.next()) {
        const QVariant rateValue = data.value(QStringLiteral("RATE"));
        // A rate text that is not a number counts as 0.
        const double rate = NumberText::toDoubleOr(rateValue.toString(), 0);
        // Only a rate below the threshold passes: at 50, a rate of 49.9 gives 合格 and a rate of 50
        // gives 不合格.
        const QString calcIsQualified = Verdict(rate);
        // A null RATE leaves the rate cell empty; any other rate is printed in NumberText's
        // general form.
        w.add(tableRow(widths, {data.value(QStringLiteral("Specials")).toString(),
                                data.value(QStringLiteral("ProducePlace")).toString(),
                                rateValue.isNull() ? QString() : NumberText::general(rate), calcIsQualified,
                                data.value(QStringLiteral("TimeDo")).toString()}));
    }
    // The header is held only while the data rows are added.
    w.columnHeader = nullptr;
    w.add(spacer(4));
    // The make date is the clock's moment when the call began, right-aligned under the table.
    w.add(textLine(width, QStringLiteral("制表日期：") + v.value(QStringLiteral("MakeDate")), f, Right, 7));
    w.finish();
    ReportViewer::show(report);
}

}  // namespace reportslib
