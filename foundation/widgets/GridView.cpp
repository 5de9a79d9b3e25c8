#include "foundation/widgets/GridView.h"

#include <QFocusEvent>
#include <QHeaderView>

TcxGridView::TcxGridView(QWidget *parent)
    : QTableView(parent)
{
}

QPair<int, int> TcxGridView::placeOf(const QModelIndex &index) const
{
    return {verticalHeader()->visualIndex(index.row()), horizontalHeader()->visualIndex(index.column())};
}

void TcxGridView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    const bool forward = event->reason() == Qt::TabFocusReason;
    if ((!forward && event->reason() != Qt::BacktabFocusReason) || !model() || model()->rowCount(rootIndex()) == 0)
        return;
    QHeaderView *columns = horizontalHeader();
    int column = -1;
    for (int i = 0; i < columns->count(); ++i) {
        const int logical = columns->logicalIndex(forward ? i : columns->count() - 1 - i);
        if (!columns->isSectionHidden(logical)) {
            column = logical;
            break;
        }
    }
    const int row = currentIndex().isValid() ? currentIndex().row() : verticalHeader()->logicalIndex(0);
    if (column >= 0)
        setCurrentIndex(model()->index(row, column, rootIndex()));
}

QModelIndex TcxGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const QModelIndex moved = QTableView::moveCursor(cursorAction, modifiers);
    if (!current.isValid() || !moved.isValid())
        return moved;
    // Qt's grid goes round from the last cell to the first (and back): there the grid is left instead.
    if (cursorAction == MoveNext && placeOf(moved) <= placeOf(current))
        return {};
    if (cursorAction == MovePrevious && placeOf(moved) >= placeOf(current))
        return {};
    return moved;
}

void TcxGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    if ((next || previous) && !moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
        // Tab in the last cell (Shift+Tab in the first) leaves the grid at once.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (next)
            focusNextChild();
        else
            focusPreviousChild();
        return;
    }
    QTableView::closeEditor(editor, hint);
}
