/*
 * Lays out the plate grid as a prepared report. Report scales the on-screen column widths to the
 * page and measures each grid row. It then splits the rows into pages with Pages, places framed
 * cell texts page by page, and ends with the run's information. Positions are in millimetres,
 * while row heights and the height passed to Pages are in tenths of a millimetre.
 */
#include "microplate/MBYPlatePrint.h"

#include "microplate/MBYPlateCells.h"

#include <algorithm>
#include <cmath>

namespace MBYPlatePrint {

namespace {

const QSizeF PlatePage(297, 210);  // mm, landscape A4
constexpr double PlateLeft = 2;    // mm
const ReportFont PlateCellFont = ReportFont::of(8.5);

// Gives a single-line text item. Wrap is off, so the rectangle must already be tall enough, which
// Report ensures by measuring first.
ReportItem plateText(const QRectF &rect, const QString &text, const ReportFont &font, int align, int frame)
{
    ReportItem item;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = align;
    item.wrap = false;
    item.frame = frame;
    return item;
}

ReportItem plateLine(double y, double width)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    item.rect = QRectF(QPointF(0, y), QPointF(width, y));
    item.pen = 0.5;
    return item;
}

}  // namespace

QVector<PageRows> Pages(int pageHeight, const QVector<int> &rowHeights)
{
    QVector<PageRows> pages;
    // 300 tenths (30 mm) are kept off each page. E.g. Report passes 2100 for A4, giving room 1800,
    // so rows of 108 fill a page 16 at a time.
    const int room = pageHeight - 300;
    PageRows page;
    int used = 0;
    for (int row = 0; row < rowHeights.size(); ++row) {
        // A row too high for an empty page still takes one, so that the grid is printed whole.
        if (page.count > 0 && used + rowHeights[row] > room) {
            pages.append(page);
            // The next page starts at the row that did not fit.
            page = {row, 0};
            used = 0;
        }
        used += rowHeights[row];
        ++page.count;
    }
    if (page.count > 0)
        pages.append(page);
    return pages;
}

PreparedReport Report(const QString &title, const QDateTime &when, const MBYPlateCells &cells,
                      const QVector<int> &columnPixels, const QString &information, const QString &unit)
{
    PreparedReport report;
    report.name = QStringLiteral("MBYPlate");
    report.caption = title;
    report.pageSize = PlatePage;
    report.margins = QMarginsF(0, 0, 0, 0);

    const double pageWidth = PlatePage.width(), pageHeight = PlatePage.height();
    QVector<double> widths;
    int pixels = 0;
    for (int c = 0; c < MBYPlateCells::GridColumns; ++c)
        pixels += std::max(0, columnPixels.value(c, 64));
    for (int c = 0; c < MBYPlateCells::GridColumns; ++c)
        widths << (pixels > 0 ? (pageWidth - 2 * PlateLeft) * std::max(0, columnPixels.value(c, 64)) / pixels : 0);

    QVector<int> heights;
    for (int r = 0; r < MBYPlateCells::GridRows; ++r) {
        double height = RowHeight / 10.0;
        for (int c = 0; c < MBYPlateCells::GridColumns; ++c) {
            if (widths[c] <= 0)
                continue;
            const QString text = cells.text(r, c).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            height = std::max(height, ReportPaint::textHeight(text, PlateCellFont, widths[c], false) + 1);
        }
        // Heights are rounded up to whole tenths. The 1e-9 keeps an exact 10.8 mm from becoming
        // 109 through floating-point error.
        heights << int(std::ceil(height * 10 - 1e-9));
    }

    const QString stamp = when.toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss"));
    // Each page repeats the title, the time stamp, the optional unit and both rules. Items placed
    // after a call go to report.pages.last().
    const auto newPage = [&] {
        ReportPage page;
        page.size = PlatePage;
        page.items << plateText(QRectF(0, 2, pageWidth, 7), title, ReportFont::of(13.5),
                                Qt::AlignHCenter | Qt::AlignTop, ReportFrame::None);
        page.items << plateText(QRectF(0, 4, pageWidth - 5, 5), stamp, ReportFont::of(10),
                                Qt::AlignRight | Qt::AlignTop, ReportFrame::None);
        if (!unit.isEmpty())
            page.items << plateText(QRectF(PlateLeft + 3, 4, 80, 5), QStringLiteral("浓度单位：") + unit,
                                    ReportFont::of(10), Qt::AlignLeft | Qt::AlignTop, ReportFrame::None);
        page.items << plateLine(10, pageWidth) << plateLine(pageHeight - 20, pageWidth);
        report.pages << page;
    };

    double y = FirstRowTop / 10.0;
    for (const PageRows &rows : Pages(int(pageHeight * 10), heights)) {
        newPage();
        // y restarts at 11 mm on each page. After the loop it holds the bottom of the last printed
        // row, which places the information below.
        y = FirstRowTop / 10.0;
        for (int r = rows.first; r < rows.first + rows.count; ++r) {
            double x = PlateLeft;
            for (int c = 0; c < MBYPlateCells::GridColumns; ++c) {
                if (widths[c] <= 0)
                    continue;
                const QString text = cells.text(r, c).replace(QLatin1Char('\r'), QLatin1Char('\n'));
                report.pages.last().items << plateText(QRectF(x, y, widths[c], heights[r] / 10.0), text, PlateCellFont,
                                                       Qt::AlignCenter, ReportFrame::All);
                x += widths[c];
            }
            y += heights[r] / 10.0;
        }
    }

    QString info = information;
    info.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\t'), QStringLiteral("    "));
    // The information starts one row height below the grid and is at least 54 mm high. If it would
    // cross the lower rule at 190 mm, it moves to the top of a new page.
    if (!info.trimmed().isEmpty()) {
        const double width = 200 - PlateLeft;
        const double height = std::max(54.0, ReportPaint::textHeight(info, PlateCellFont, width, true));
        double top = y + RowHeight / 10.0;
        if (top + height > pageHeight - 20) {
            newPage();
            top = FirstRowTop / 10.0;
        }
        ReportItem text = plateText(QRectF(PlateLeft, top, width, height), info, PlateCellFont,
                                    Qt::AlignLeft | Qt::AlignTop, ReportFrame::None);
        // Wrapping is enabled only here, matching the wrapped measurement of its height.
        text.wrap = true;
        report.pages.last().items << text;
    }
    return report;
}

}  // namespace MBYPlatePrint
