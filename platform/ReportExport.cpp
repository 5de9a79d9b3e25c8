/*
 * Writes a prepared report to PDF, Excel, CSV, HTML or RTF files, and produces CSV, HTML or RTF in
 * memory. PDF paints each page as the preview does; the other formats rebuild table rows from a
 * page's text items by grouping close tops into rows and sorting each row by left edge. The text
 * formats share one page-by-page writer fed by a head, a per-page function and a tail, so pages
 * from a source are laid out and written one at a time. File writes go through QSaveFile, and an
 * optional progress callback can stop an export between pages.
 */
#include "platform/ReportExport.h"

#include "platform/DurableFile.h"
#include "platform/RtfText.h"
#include "platform/XlsxWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

namespace {

// Whether the write may go on to the page; a stopped write gives its reason.
bool exportGoesOn(const ReportExport::Progress &progress, int page, int pages, QString *error)
{
    // No callback means the export never stops; otherwise the callback sees the page about to be
    // written and the pages counted so far, and false stops it.
    if (!progress || progress(page, pages))
        return true;
    if (error)
        *error = DurableFile::CancelledText();
    return false;
}

bool paintPdf(const PreparedReport &report, QIODevice &device, const QString &path, QString *error,
              const ReportExport::Progress &progress)
{
    QPdfWriter writer(&device);
    // 600 dpi; paintPage scales the page's mm coordinates by this resolution.
    writer.setResolution(600);
    writer.setTitle(report.jobName());
    writer.setCreator(QStringLiteral("Quillfield"));
    QPainter painter;
    for (int i = 0; report.hasPage(i); ++i) {
        if (!exportGoesOn(progress, i, report.pageCount(), error))
            return false;
        const ReportPage page = report.page(i);
        // Page size and zero margins are set before each page starts, so each page may have its
        // own size and the painter's origin is the paper's corner.
        writer.setPageSize(QPageSize(page.size, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // The painter begins only on the first page, after that page's size is set; later pages
        // are opened with newPage.
        if (i == 0) {
            if (!painter.begin(&writer)) {
                if (error)
                    *error = QStringLiteral("cannot write %1").arg(path);
                return false;
            }
        } else {
            writer.newPage();
        }
        ReportPaint::paintPage(painter, page, writer.resolution());
    }
    // A report with no pages still begins and ends the painter, so the writer still starts and
    // finishes a document.
    if (!painter.isActive())
        painter.begin(&writer);
    painter.end();
    return true;
}

// The document is written whole under a temporary name and takes the file's name when complete (DurableFile).
bool writePdf(const PreparedReport &report, const QString &path, QString *error,
              const ReportExport::Progress &progress)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    if (!paintPdf(report, out, path, error, progress))
        return false;  // the temporary goes with the QSaveFile
    return DurableFile::Commit(out, error);
}

QByteArray csvField(const QString &text)
{
    // Fields containing the ; separator, a quote or a line break are quoted with their quotes
    // doubled: a"b;c becomes "a""b;c".
    QString t = text;
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))
        || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1String("\""), QLatin1String("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    // The bytes are GBK, not UTF-8, so a reader must open the CSV with that encoding.
    QStringEncoder gbk("GBK");
    return gbk.encode(t);
}

bool writeXlsx(const PreparedReport &report, const QString &path, QString *error,
               const ReportExport::Progress &progress)
{
    XlsxWriter workbook(path);
    workbook.addSheet();
    workbook.setAllColumnsText();
    // Rows from all pages run on in one sheet, with no gap between pages.
    int row = 0;
    for (int p = 0; report.hasPage(p); ++p) {
        if (!exportGoesOn(progress, p, report.pageCount(), error))
            return false;  // the unclosed workbook removes its partial file
        for (const QStringList &cells : ReportExport::tableRows(report.page(p))) {
            for (int c = 0; c < cells.size(); ++c)
                workbook.writeText(row, c, cells[c]);
            ++row;
        }
    }
    if (!workbook.close()) {
        if (error)
            *error = workbook.errorText();
        return false;
    }
    return true;
}

QByteArray alignWord(int align)
{
    if (align & Qt::AlignHCenter)
        return "\\qc";
    if (align & Qt::AlignRight)
        return "\\qr";
    return "\\ql";
}

}  // namespace

QList<ReportExport::FormatInfo> ReportExport::formats()
{
    // Each entry gives the format, its display label and its suffix; formatOfFile matches suffixes
    // against this list.
    return {
        {Format::Pdf, QStringLiteral("PDF 文件"), QStringLiteral("pdf")},
        {Format::Rtf, QStringLiteral("RTF 文件"), QStringLiteral("rtf")},
        {Format::Csv, QStringLiteral("CSV 文件"), QStringLiteral("csv")},
        {Format::Html, QStringLiteral("HTML 表格"), QStringLiteral("html")},
        {Format::Xlsx, QStringLiteral("Excel 文件"), QStringLiteral("xlsx")},
    };
}

std::optional<ReportExport::Format> ReportExport::formatOfFile(const QString &path)
{
    // The suffix is compared in lower case, so REPORT.PDF is PDF; .htm is accepted as well as
    // .html, and an unknown or missing suffix gives nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("htm"))
        return Format::Html;
    for (const FormatInfo &info : formats())
        if (info.suffix == suffix)
            return info.format;
    return std::nullopt;
}

QList<QStringList> ReportExport::tableRows(const ReportPage &page)
{
    // All text items become cells, even empty ones, so columns stay aligned; a row is kept only if
    // some cell has non-blank text.
    QList<const ReportItem *> texts;
    for (const ReportItem &item : page.items)
        if (item.kind == ReportItem::Kind::Text)
            texts.append(&item);
    // A stable sort by top keeps items with equal tops in page order ahead of the per-row sort by
    // left.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const ReportItem *a, const ReportItem *b) { return a->rect.top() < b->rect.top(); });
    QList<QStringList> rows;
    QList<const ReportItem *> current;
    double top = 0;
    auto flush = [&] {
        if (current.isEmpty())
            return;
        std::stable_sort(current.begin(), current.end(),
                         [](const ReportItem *a, const ReportItem *b) { return a->rect.left() < b->rect.left(); });
        QStringList cells;
        bool any = false;
        for (const ReportItem *item : current) {
            cells.append(item->text);
            any = any || !item->text.trimmed().isEmpty();
        }
        if (any)
            rows.append(cells);
        current.clear();
    };
    for (const ReportItem *item : texts) {
        // A new row starts when an item's top is more than 1 mm below the first top of the current
        // row: tops 10, 10.8 and 11.5 give rows [10, 10.8] and [11.5]. Measuring from the row's
        // first top keeps a row from drifting downward.
        if (!current.isEmpty() && item->rect.top() > top + 1.0)
            flush();
        if (current.isEmpty())
            top = item->rect.top();
        current.append(item);
    }
    // The last row has no following item to start a new one, so it is flushed here.
    flush();
    return rows;
}

namespace {

// A text format as its parts: what comes before the pages, each page, and what ends the document.
struct TextFormat {
    QByteArray head;
    // Called with the page and its index from 0, so a format can separate each page after the
    // first.
    std::function<QByteArray(const ReportPage &page, int index)> page;
    QByteArray tail;
};

QByteArray csvPage(const ReportPage &page)
{
    QByteArray out;
    for (const QStringList &cells : ReportExport::tableRows(page)) {
        QByteArrayList fields;
        for (const QString &c : cells)
            fields.append(csvField(c));
        // Fields are joined by semicolons and rows end with CRLF; pages follow each other with no
        // separator.
        out += fields.join(';') + "\r\n";
    }
    return out;
}

QByteArray htmlHead(const PreparedReport &report)
{
    // A browser takes the same faces as the PDF: its own first choice for Chinese may claim symbols it cannot draw.
    QStringList faces;
    for (const QString &family : ReportPaint::families())
        faces << QLatin1Char('\'') + family + QLatin1Char('\'');
    faces << QStringLiteral("sans-serif");
    // The job name is HTML-escaped in the title; the font list gives the report's families in
    // order, then sans-serif.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                          "<style>body { font-family: %2; }</style></head>\n<body>\n")
        .arg(report.jobName().toHtmlEscaped(), faces.join(QStringLiteral(", ")))
        .toUtf8();
}

QByteArray htmlPage(const ReportPage &page, int index)
{
    QString html;
    // A horizontal rule separates each page after the first, and each page is its own table.
    if (index > 0)
        html += QStringLiteral("<hr>\n");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
    for (const QStringList &cells : ReportExport::tableRows(page)) {
        html += QStringLiteral("<tr>");
        // Cell text is escaped and its newlines become <br>, so a wrapped cell keeps its lines.
        for (const QString &c : cells)
            html += QStringLiteral("<td>") + c.toHtmlEscaped().replace(QLatin1String("\n"), QLatin1String("<br>"))
                    + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    return html.toUtf8();
}

QByteArray rtfHead(const PreparedReport &report)
{
    using RtfText::twips;
    // RTF declares one paper size for the whole document: the first page's, or the report's page
    // size when there is no page.
    const QSizeF paper = report.hasPage(0) ? report.pageSizeAt(0) : report.pageSize;
    // Margins are zero because every item is placed against the page's corner.
    return RtfText::documentHeader() + "\\paperw" + QByteArray::number(twips(paper.width())) + "\\paperh"
           + QByteArray::number(twips(paper.height())) + "\\margl0\\margr0\\margt0\\margb0\n";
}

QByteArray rtfPage(const ReportPage &page, int index)
{
    using RtfText::twips;
    QByteArray out;
    // Each page after the first resets paragraph formatting and then breaks the page.
    if (index > 0)
        out += "\\pard\\plain\\page\n";
    for (const ReportItem &item : page.items) {
        // Normalized, so a rectangle given with a negative width or height still has its top-left
        // as the origin and a positive size.
        const QRectF r = item.rect.normalized();
        const QByteArray pos = "\\dobxpage\\dobypage\\dpx" + QByteArray::number(twips(r.x())) + "\\dpy"
                               + QByteArray::number(twips(r.y())) + "\\dpxsize" + QByteArray::number(twips(r.width()))
                               + "\\dpysize" + QByteArray::number(twips(r.height()));
        switch (item.kind) {
        case ReportItem::Kind::Line: {
            // Lines use the raw rect, not the normalized one, so the end point (width, height)
            // keeps its sign and a line can run up or to the left.
            out += "{\\*\\do\\dobxpage\\dobypage\\dpline\\dpptx0\\dppty0\\dpptx"
                   + QByteArray::number(twips(item.rect.width())) + "\\dppty"
                   + QByteArray::number(twips(item.rect.height())) + "\\dpx" + QByteArray::number(twips(item.rect.x()))
                   + "\\dpy" + QByteArray::number(twips(item.rect.y())) + "\\dpxsize"
                   + QByteArray::number(twips(item.rect.width())) + "\\dpysize"
                   + QByteArray::number(twips(item.rect.height())) + "\\dplinew" + QByteArray::number(twips(item.pen))
                   + "\\dplinesolid}\n";
            break;
        }
        case ReportItem::Kind::Rect:
            // Filled rectangles get a solid black fill pattern and no outline; the others get only
            // a solid outline.
            out += "{\\*\\do" + pos + "\\dprect" + (item.filled ? "\\dpfillpat1\\dplinehollow" : "\\dplinesolid")
                   + "\\dpfillfgcr0\\dpfillfgcg0\\dpfillfgcb0}\n";
            break;
        case ReportItem::Kind::Picture:
        case ReportItem::Kind::Chart: {
            // A chart without a drawn picture is left out; pictures go in as hex-encoded PNG
            // inside a frame placed on the page.
            if (item.picture.isNull())
                break;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            item.picture.save(&buffer, "PNG");
            out += "{\\pard\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.x())) + "\\posy"
                   + QByteArray::number(twips(r.y())) + "\\absw" + QByteArray::number(twips(r.width()))
                   + "{\\pict\\pngblip\\picwgoal" + QByteArray::number(twips(r.width())) + "\\pichgoal"
                   + QByteArray::number(twips(r.height())) + "\n" + png.toHex() + "}\\par}\n";
            break;
        }
        case ReportItem::Kind::Text: {
            QByteArray borders;
            const char *sides[] = {"\\brdrl", "\\brdrt", "\\brdrr", "\\brdrb"};
            for (int s = 0; s < 4; ++s)
                if (item.frame & (1 << s))
                    borders += QByteArray(sides[s]) + "\\brdrs\\brdrw10";
            // A negative \absh value asks for an exact frame height; the font size is written in
            // half-points, so 10.5 pt becomes \fs21.
            out += "{\\pard\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.x())) + "\\posy"
                   + QByteArray::number(twips(r.y())) + "\\absw" + QByteArray::number(twips(r.width())) + "\\absh-"
                   + QByteArray::number(twips(r.height())) + alignWord(item.align) + borders + "\\f0\\fs"
                   + QByteArray::number(int(std::lround(item.font.size * 2))) + (item.font.bold ? "\\b" : "")
                   + (item.font.italic ? "\\i" : "") + (item.font.underline ? "\\ul" : "") + " "
                   + RtfText::escape(item.text) + "\\par}\n";
            break;
        }
        }
    }
    return out;
}

TextFormat textFormat(const PreparedReport &report, ReportExport::Format format)
{
    switch (format) {
    case ReportExport::Format::Html:
        // The HTML head needs the report for its title, and the RTF head needs it for its paper
        // size.
        return {htmlHead(report), htmlPage, "</body></html>\n"};
    case ReportExport::Format::Rtf:
        return {rtfHead(report), rtfPage, "}\n"};
    default:
        // CSV, and any other format passed here, gets only pages, with no head or tail.
        return {{}, [](const ReportPage &page, int) { return csvPage(page); }, {}};
    }
}

// Writes the document page by page, each page made from the report (laid out now where the report lays its pages
// out when asked) and written before the next: the text of a year's certificates is never held whole. False when
// `progress` stopped it (with its reason) or the device refused a write.
bool writeText(const PreparedReport &report, const TextFormat &format, QIODevice &out, QString *error,
               const ReportExport::Progress &progress)
{
    // A short write counts as a failure and gives the device's error.
    const auto put = [&](const QByteArray &bytes) {
        if (out.write(bytes) == bytes.size())
            return true;
        if (error)
            *error = out.errorString();
        return false;
    };
    if (!put(format.head))
        return false;
    // Progress is checked before each page is laid out, so stopping skips the layout of the
    // remaining pages.
    for (int p = 0; report.hasPage(p); ++p)
        if (!exportGoesOn(progress, p, report.pageCount(), error) || !put(format.page(report.page(p), p)))
            return false;
    return put(format.tail);
}

QByteArray textOf(const PreparedReport &report, ReportExport::Format format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Runs with no error slot and no progress callback, and the result is not checked, since
    // nothing can stop a buffer write.
    writeText(report, textFormat(report, format), buffer, nullptr, {});
    return bytes;
}

// The document is written under a temporary name as it is made and takes the file's name when complete
// (DurableFile); a stopped or failed write leaves the file as it was.
bool saveText(const PreparedReport &report, const QString &path, ReportExport::Format format, QString *error,
              const ReportExport::Progress &progress)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        // The message names the path before the device's error.
        if (error)
            *error = path + QStringLiteral(": ") + out.errorString();
        return false;
    }
    if (!writeText(report, textFormat(report, format), out, error, progress))
        return false;  // the temporary goes with the QSaveFile
    return DurableFile::Commit(out, error);
}

}  // namespace

QByteArray ReportExport::toCsv(const PreparedReport &report)
{
    return textOf(report, Format::Csv);
}

QString ReportExport::toHtml(const PreparedReport &report)
{
    // The HTML bytes are UTF-8, as the head's meta tag declares.
    return QString::fromUtf8(textOf(report, Format::Html));
}

QByteArray ReportExport::toRtf(const PreparedReport &report)
{
    return textOf(report, Format::Rtf);
}

bool ReportExport::write(const PreparedReport &report, const QString &path, Format format, QString *error,
                         const Progress &progress)
{
    switch (format) {
    case Format::Pdf:
        return writePdf(report, path, error, progress);
    case Format::Xlsx:
        return writeXlsx(report, path, error, progress);
    case Format::Html:
    case Format::Csv:
    case Format::Rtf:
        return saveText(report, path, format, error, progress);
    }
    // Reached only for a Format value outside the listed enumerators.
    return false;
}

bool ReportExport::write(const PreparedReport &report, const QString &path, QString *error,
                         const Progress &progress)
{
    // The format comes from the file's suffix; an unknown suffix fails before any file is opened.
    const auto format = formatOfFile(path);
    if (!format) {
        if (error)
            *error = QStringLiteral("unknown file type: %1").arg(path);
        return false;
    }
    return write(report, path, *format, error, progress);
}
