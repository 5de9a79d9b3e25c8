#include "foundation/widgets/GridView.h"

#include "foundation/widgets/DropDownKeys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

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

bool TcxGridView::focusNextPrevChild(bool next)
{
    // Tab in a cell whose editor is more than a line (a cell with buttons) comes here rather than through the
    // delegate; past the last cell (before the first) the grid is left as from a plain cell, not entered again at
    // its other end.
    const QModelIndex cell = currentIndex();
    if (state() == EditingState && tabKeyNavigation() && cell.isValid() &&
        !moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
        if (QWidget *editor = indexWidget(cell)) {
            emit itemDelegateForIndex(cell)->commitData(editor);
            closeEditor(editor, next ? QAbstractItemDelegate::EditNextItem : QAbstractItemDelegate::EditPreviousItem);
            return true;
        }
    }
    return QTableView::focusNextPrevChild(next);
}

void TcxGridView::inputMethodEvent(QInputMethodEvent *event)
{
    // Qt opens the cell for a commit that no composition came before (an input method that shows none), but hands
    // the commit to nobody.
    const QModelIndex cell = currentIndex();
    if (state() != EditingState && event->preeditString().isEmpty() && !event->commitString().isEmpty() &&
        cell.isValid() && edit(cell, AnyKeyPressed, event)) {
        if (QWidget *editor = indexWidget(cell)) {
            while (editor->focusProxy())
                editor = editor->focusProxy();
            QCoreApplication::sendEvent(editor, event);
        }
        return;
    }
    QTableView::inputMethodEvent(event);
}

namespace {
// A grid's state (editing or not) is the grids' own to read; a member pointer named through a class of ours reads
// it on any grid.
struct GridState : QAbstractItemView {
    using QAbstractItemView::state;
};
}  // namespace

void TcxGridView::CommitOpenCell()
{
    // The editor is the widget on the focus's way up whose parent is a grid's viewport; a grid that is not editing
    // holds only persistent editors there (index widgets), which are no edit in progress.
    for (QWidget *editor = QApplication::focusWidget(); editor; editor = editor->parentWidget()) {
        QWidget *viewport = editor->parentWidget();
        auto *grid = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
        if (!grid || grid->viewport() != viewport)
            continue;
        const QModelIndex cell = grid->currentIndex();
        if ((grid->*&GridState::state)() != QAbstractItemView::EditingState || !cell.isValid())
            return;
        QAbstractItemDelegate *delegate = grid->itemDelegateForIndex(cell);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
}

// ---- a cell with buttons

TcxButtonCell::TcxButtonCell(QWidget *parent, int buttons, QAbstractItemDelegate *delegate,
                             std::function<void(int)> clicked)
    : QWidget(parent)
    , line_(new QLineEdit(this))
{
    setAutoFillBackground(true);
    // The grid gives the focus to an editor that takes it once a composition is done (the line, its proxy).
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    h->addWidget(line_);
    setFocusProxy(line_);
    line_->installEventFilter(this);
    for (int b = 0; b < buttons; ++b) {
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        button->setObjectName(QStringLiteral("button%1").arg(b));
        button->setFixedWidth(ButtonWidth());
        h->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, b, delegate, clicked] {
            emit delegate->commitData(this);
            emit delegate->closeEditor(this);
            QTimer::singleShot(0, delegate, [clicked, b] { clicked(b); });
        });
        if (b == 0)
            DropDownKeys::Bind(line_, [button] { button->click(); });
    }
}

int TcxButtonCell::ButtonWidth()
{
    static const int width = [] {
        QToolButton button;
        button.setText(QStringLiteral("…"));
        return button.sizeHint().width();
    }();
    return width;
}

void TcxButtonCell::inputMethodEvent(QInputMethodEvent *event)
{
    // While the first composition runs the grid keeps the focus and hands the editor what the input method sends.
    QCoreApplication::sendEvent(line_, event);
}

QVariant TcxButtonCell::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return line_->inputMethodQuery(query);
}

bool TcxButtonCell::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's delegate watches its editor, this widget, which never has the focus itself.
    if (watched == line_ && event->type() == QEvent::FocusOut) {
        QFocusEvent out(QEvent::FocusOut, static_cast<QFocusEvent *>(event)->reason());
        QCoreApplication::sendEvent(this, &out);
    }
    return QWidget::eventFilter(watched, event);
}
