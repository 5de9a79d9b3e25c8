/*
 * Turns on sorting by header clicks, with no column sorted at first and the arrow hidden until a
 * column sorts.
 */
#include "foundation/widgets/HeaderSort.h"

#include <QHeaderView>
#include <QTableView>

void HeaderSort::Enable(QTableView *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    // The indicator is cleared first, because enabling sorting sorts at once by the indicator's
    // section.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);
    // A shown arrow takes room in every caption's size.
    header->setSortIndicatorShown(false);
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, header,
                     [header](int section) { header->setSortIndicatorShown(section >= 0); });
}
