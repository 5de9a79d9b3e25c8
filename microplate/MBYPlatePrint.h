#pragma once
// The printed plate of the enzyme-immunoassay window, in units of 0.1 mm on a landscape page: the scheme's name
// centred at the top, the date and time at the right, a rule 10 mm from the top and one 20 mm above the bottom,
// then the grid's rows (the header row first) 10.8 mm high from 11 mm down, as many per page as fit above the
// lower 30 mm, each column three times its width on screen in pixels; after the last row the run's information.
#include <QDateTime>
#include <QString>
#include <QVector>

class MBYPlateCells;
class QPagedPaintDevice;

namespace MBYPlatePrint {

constexpr int RowHeight = 108;
constexpr int FirstRowTop = 110;

struct PageRows {
    int first = 0;  // grid row
    int count = 0;
    friend bool operator==(const PageRows &, const PageRows &) = default;
};

// (H − 300) div 108 rows on a page of height H, at least one.
int RowsPerPage(int pageHeight);
// The grid's rows page by page.
QVector<PageRows> Pages(int pageHeight, int rowCount);

// Prints the grid onto the device's pages (full page, no margins assumed); false when painting cannot begin.
bool Print(QPagedPaintDevice &device, const QString &title, const QDateTime &when, const MBYPlateCells &cells,
           const QVector<int> &columnPixels, const QString &information);

}  // namespace MBYPlatePrint
