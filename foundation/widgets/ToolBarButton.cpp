/*
 * Appends a named, text-only tool button or action to a tool bar and returns it; the button is
 * parented to the bar, and the action to the bar's parent or, when it has none, to the bar.
 */
#include "foundation/widgets/ToolBarButton.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

QToolButton *AddToolBarButton(QToolBar *bar, const QString &objectName, const QString &caption)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QAction *AddToolBarAction(QToolBar *bar, const QString &objectName, const QString &caption)
{
    auto *a = new QAction(caption, bar->parent() ? bar->parent() : bar);
    a->setObjectName(objectName);
    bar->addAction(a);
    return a;
}
