#pragma once
// The printed plate of the enzyme-immunoassay window, a report for the preview (print dialog, PDF and the other
// exports) on a landscape A4 page: the scheme's name centred at the top, the date and time at the right, a rule
// 10 mm from the top and one 20 mm above the bottom, then the grid's shown rows (the header row first) from 11 mm
// down, at least 10.8 mm high and as high as their cells' lines need, as many per page as fit above the lower
// 30 mm; the columns share the page's width as they share the grid's width on screen (a hidden column is left
// out). The unit of the concentrations, where there is one, stands at the left of the date's line. After the last
// row comes the run's information.
#include "platform/ReportDocument.h"

#include <QDateTime>
#include <QString>
#include <QVector>

class MBYPlateCells;

namespace MBYPlatePrint {

constexpr int RowHeight = 108;   // 0.1 mm, the least height of a row
constexpr int FirstRowTop = 110;

struct PageRows {
    int first = 0;  // grid row
    int count = 0;
    friend bool operator==(const PageRows &, const PageRows &) = default;
};

// The grid's rows page by page on a page of height H (0.1 mm): each page takes the rows that fit in H − 300, and
// at least one.
QVector<PageRows> Pages(int pageHeight, const QVector<int> &rowHeights);

// The plate as a report; columnPixels are the grid's column widths on screen (0 for a hidden column).
PreparedReport Report(const QString &title, const QDateTime &when, const MBYPlateCells &cells,
                      const QVector<int> &columnPixels, const QString &information, const QString &unit = {});

}  // namespace MBYPlatePrint
