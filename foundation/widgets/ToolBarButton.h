#pragma once
// A text-only button or action at the end of a window's tool bar, named so that tests find it.
#include <QString>

class QAction;
class QToolBar;
class QToolButton;

QToolButton *AddToolBarButton(QToolBar *bar, const QString &objectName, const QString &caption);
// The action belongs to the bar's window (the bar's parent).
QAction *AddToolBarAction(QToolBar *bar, const QString &objectName, const QString &caption);
