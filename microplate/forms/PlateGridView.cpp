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
    horizontalHeader()->setMinimumSectionSize(24);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(MBYPlateCells::ConcentrationColumn, QHeaderView::ResizeToContents);
    verticalHeader()->setDefaultSectionSize(40);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(cells, &QAbstractItemModel::modelReset, this, &PlateGridView::showConcentrationColumn);
    showConcentrationColumn();
}

void PlateGridView::showConcentrationColumn()
{
    const auto *cells = qobject_cast<const MBYPlateCells *>(model());
    setColumnHidden(MBYPlateCells::ConcentrationColumn, !cells || !cells->HasConcentrationColumn());
}

QVector<int> PlateGridView::columnPixels() const
{
    QVector<int> widths;
    for (int c = 0; c < model()->columnCount(); ++c)
        widths << (isColumnHidden(c) ? 0 : columnWidth(c));
    return widths;
}

void PlateGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        emit cellReleased(at.row(), at.column(), event->button());
}
