#include "foundation/widgets/RefusedField.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// The tab pages and stacked pages that hold the widget become the current ones, outermost first.
void bringForward(QWidget *w)
{
    QList<QWidget *> chain;
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        chain.prepend(p);
    for (QWidget *page : chain) {
        auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
        if (!stack)
            continue;
        // A tab widget's pages sit in its own stack: the tab comes forward with its page.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(page);
        else
            stack->setCurrentWidget(page);
    }
}

// Every scroll area around the widget shows it, the innermost first.
void scrollIntoView(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            area->ensureWidgetVisible(w);
}

}  // namespace

namespace RefusedField {

void Focus(QWidget *field)
{
    if (!field)
        return;
    bringForward(field);
    field->setFocus(Qt::OtherFocusReason);
    // A box with buttons hands the focus to its text line.
    QWidget *shown = field;
    while (shown->focusProxy())
        shown = shown->focusProxy();
    scrollIntoView(shown);
    if (auto *line = qobject_cast<QLineEdit *>(shown))
        line->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(shown); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

void FocusCell(QAbstractItemView *grid, const QModelIndex &cell)
{
    if (!grid || !cell.isValid())
        return;
    bringForward(grid);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
    grid->setFocus(Qt::OtherFocusReason);
    scrollIntoView(grid);
}

}  // namespace RefusedField
