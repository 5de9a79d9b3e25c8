#include "microplate/MBYPlatePrint.h"

#include "microplate/MBYPlateCells.h"

#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <algorithm>

namespace MBYPlatePrint {

int RowsPerPage(int pageHeight)
{
    // A page too small for one row still takes one, so that the grid is printed whole.
    return std::max(1, (pageHeight - 300) / RowHeight);
}

QVector<PageRows> Pages(int pageHeight, int rowCount)
{
    QVector<PageRows> pages;
    const int perPage = RowsPerPage(pageHeight);
    for (int first = 0; first < rowCount; first += perPage)
        pages.append({first, std::min(perPage, rowCount - first)});
    return pages;
}

bool Print(QPagedPaintDevice &device, const QString &title, const QDateTime &when, const MBYPlateCells &cells,
           const QVector<int> &columnPixels, const QString &information)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Logical units of 0.1 mm from the paper's top left corner.
    painter.scale(device.logicalDpiX() / 254.0, device.logicalDpiY() / 254.0);
    const QRectF paper = device.pageLayout().fullRect(QPageLayout::Millimeter);
    const int width = int(paper.width() * 10);
    const int height = int(paper.height() * 10);
    const QString stamp = when.toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss"));

    QFont titleFont = painter.font();
    titleFont.setPixelSize(48);
    QFont dateFont = painter.font();
    dateFont.setPixelSize(36);
    QFont cellFont = painter.font();
    cellFont.setPixelSize(30);

    const QVector<PageRows> pages = Pages(height, MBYPlateCells::GridRows);
    int y = FirstRowTop;
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0)
            device.newPage();
        painter.setFont(titleFont);
        painter.drawText(QRect(0, 20, width, 60), Qt::AlignHCenter | Qt::AlignTop, title);
        painter.setFont(dateFont);
        painter.drawText(QRect(0, 40, width - 50, 50), Qt::AlignRight | Qt::AlignTop, stamp);
        painter.setPen(QPen(Qt::black, 5));
        painter.drawLine(0, 100, width, 100);
        painter.drawLine(0, height - 200, width, height - 200);

        painter.setFont(cellFont);
        painter.setPen(QPen(Qt::black, 2));
        y = FirstRowTop;
        for (int row = pages[page].first; row < pages[page].first + pages[page].count; ++row) {
            int x = 20;
            for (int column = 0; column < MBYPlateCells::GridColumns; ++column) {
                const int w = 3 * columnPixels.value(column, 64);
                const QRect box(x, y, w, RowHeight);
                painter.drawRect(box);
                QString text = cells.text(row, column);
                text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                painter.drawText(box, Qt::AlignCenter, text);
                x += w;
            }
            y += RowHeight;
        }
    }
    QString info = information;
    info.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    painter.setFont(cellFont);
    painter.drawText(QRect(20, y + RowHeight, 1980, 540), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs,
                     info);
    return painter.end();
}

}  // namespace MBYPlatePrint
