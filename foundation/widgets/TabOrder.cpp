#include "foundation/widgets/TabOrder.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

namespace {

void collectWidget(QWidget *w, QList<QWidget *> &stops);
void collectInside(QWidget *w, QList<QWidget *> &stops);

void collectLayout(QLayout *layout, QList<QWidget *> &stops)
{
    if (!layout)
        return;
    QList<QLayoutItem *> items;
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        struct Placed {
            int row, column;
            QLayoutItem *item;
        };
        QList<Placed> placed;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            placed.append({row, column, grid->itemAt(i)});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Placed &p : placed)
            items << p.item;
    } else if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row)
            for (const auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                if (QLayoutItem *item = form->itemAt(row, role))
                    items << item;
    } else {
        for (int i = 0; i < layout->count(); ++i)
            items << layout->itemAt(i);
    }
    for (QLayoutItem *item : items) {
        if (QWidget *w = item->widget())
            collectWidget(w, stops);
        else if (QLayout *inner = item->layout())
            collectLayout(inner, stops);
    }
}

void collectWidget(QWidget *w, QList<QWidget *> &stops)
{
    if (w->isWindow())
        return;   // another window has a chain of its own
    auto *scroll = qobject_cast<QScrollArea *>(w);
    // A compound control that hands its focus to a part of it (a text with its button) is one stop, placed as a
    // whole: Tab reaches its part through it.
    const bool compound = w->focusProxy() && w->isAncestorOf(w->focusProxy());
    if (compound || ((w->focusPolicy() & Qt::TabFocus) && !(scroll && scroll->widget()))) {
        stops << w;
        return;   // its inner parts are its own (a combo box's line, a list's viewport)
    }
    collectInside(w, stops);
}

void collectInside(QWidget *w, QList<QWidget *> &stops)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        collectWidget(tabs->tabBar(), stops);
        for (int i = 0; i < tabs->count(); ++i)
            collectWidget(tabs->widget(i), stops);
        return;
    }
    if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
        if (scroll->widget())
            collectWidget(scroll->widget(), stops);
        return;
    }
    // The layout's order first; children it does not hold (placed by hand) follow in the order they were made, and
    // those it held keep their first place (InLayoutOrder drops the repeats).
    collectLayout(w->layout(), stops);
    for (QObject *child : w->children())
        if (auto *c = qobject_cast<QWidget *>(child))
            collectWidget(c, stops);
}

}  // namespace

namespace TabOrder {

QList<QWidget *> InLayoutOrder(QWidget *window)
{
    QList<QWidget *> stops;
    collectInside(window, stops);
    // A widget met twice (held by a layout and reached again as a child) keeps its first place.
    QList<QWidget *> unique;
    for (QWidget *w : stops)
        if (!unique.contains(w))
            unique << w;
    return unique;
}

void FollowLayout(QWidget *window)
{
    const QList<QWidget *> stops = InLayoutOrder(window);
    // Qt places only widgets that take the focus themselves; a compound that hands it on (and so takes none of
    // its own) takes its part's way of taking it, which Tab follows anyway.
    for (QWidget *w : stops)
        if (w->focusPolicy() == Qt::NoFocus && w->focusProxy())
            w->setFocusPolicy(w->focusProxy()->focusPolicy());
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

}  // namespace TabOrder
