#pragma once
// A grid whose cells are edited in place (the item lists of the entry windows): Tab goes cell by cell as Qt's
// grids do, but past the last cell it goes on to the window's next control, and Shift+Tab before the first cell to
// the one before, instead of round the grid again; the grid is a field of its window like any other. Tab into the
// grid starts at the current row's first cell, Shift+Tab at its last.
#include <QTableView>

class TcxGridView : public QTableView
{
    Q_OBJECT
public:
    explicit TcxGridView(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // The visual place of a cell: (row, column) as the grid shows them.
    QPair<int, int> placeOf(const QModelIndex &index) const;
};
