#include "microplate/forms/PlateGridView.h"

#include "microplate/MBYPlateCells.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>

PlateGridView::PlateGridView(MBYPlateCells *cells, const QString &objectName, QWidget *parent)
    : QTableView(parent)
{
    setObjectName(objectName);
    setModel(cells);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    // The cells' colours tell what the wells hold; a selection must not hide them.
    QPalette p = palette();
    p.setColor(QPalette::Highlight, Qt::transparent);
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Text));
    setPalette(p);
    horizontalHeader()->setDefaultSectionSize(64);
    verticalHeader()->setDefaultSectionSize(40);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

QVector<int> PlateGridView::columnPixels() const
{
    QVector<int> widths;
    for (int c = 0; c < model()->columnCount(); ++c)
        widths << columnWidth(c);
    return widths;
}

void PlateGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        emit cellReleased(at.row(), at.column(), event->button());
}
