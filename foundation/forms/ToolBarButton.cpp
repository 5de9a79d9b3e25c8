/*
 * Makes a text-only tool button parented to the bar, gives it the object name tests look for, and
 * adds it at the bar's end.
 */
#include "foundation/forms/ToolBarButton.h"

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
