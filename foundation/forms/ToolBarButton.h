#pragma once
// A text-only button at the end of a window's tool bar, named so that tests find it.
#include <QString>

class QToolBar;
class QToolButton;

QToolButton *AddToolBarButton(QToolBar *bar, const QString &objectName, const QString &caption);
