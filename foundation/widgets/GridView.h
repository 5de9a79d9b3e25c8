#pragma once
// A grid whose cells are edited in place (the item lists of the entry windows): Tab goes cell by cell as Qt's
// grids do, but past the last cell it goes on to the window's next control, and Shift+Tab before the first cell to
// the one before, instead of round the grid again (also from a cell with buttons); the grid is a field of its window
// like any other. Tab into the grid starts at the current row's first cell, Shift+Tab at its last. What an input
// method commits into a cell not being edited opens it and goes into it, as a first key does, also without a
// composition before it.
// Beside it, what every grid edited in place shares: the editor of a cell with picker buttons, and the commit of
// the cell being edited before a key or button acts on the window.
#include <QTableView>
#include <functional>

class QLineEdit;
class QToolButton;

class TcxGridView : public QTableView
{
    Q_OBJECT
public:
    explicit TcxGridView(QWidget *parent = nullptr);

    // The cell being edited where the focus is, in any grid, written into its model and closed, as leaving it
    // does; nothing when the focus is in no cell. Keys and buttons that save, print, close or turn a page call it
    // first, so that what was typed into the cell counts: a shortcut, or a tool button, takes no focus from it.
    static void CommitOpenCell();

protected:
    void focusInEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool focusNextPrevChild(bool next) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // The visual place of a cell: (row, column) as the grid shows them.
    QPair<int, int> placeOf(const QModelIndex &index) const;
};

// The editor of a cell with picker buttons: a text line and its "…" buttons, which the grid takes for one editor.
// An input method's composition that opens the cell goes into the line, as a key that opens it does, and the focus
// leaving the line ends the edit as it ends a plain cell's (the text is written into the model). A button ends the
// edit the same way, then calls `clicked` with its number once the grid is calm again (not after the delegate is
// gone); the drop-down keys (Alt+Down, F4) in the line press the first button.
class TcxButtonCell : public QWidget
{
    Q_OBJECT
public:
    TcxButtonCell(QWidget *parent, int buttons, QAbstractItemDelegate *delegate, std::function<void(int)> clicked);
    QLineEdit *line() const { return line_; }
    // The width of one button, as the style draws it.
    static int ButtonWidth();

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *line_;
};
