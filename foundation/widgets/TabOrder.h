#pragma once
// The Tab order of a window as its layouts place the controls on the screen: a window built in pieces (a base form
// whose descendants add controls to its panels later, a query panel filled after its button) otherwise tabs in the
// order the controls were made. Rows and columns of a grid layout go row by row, a form layout caption then field,
// the pages of a stack one after the other; a control that is a Tab stop itself (a combo box, a date, a list) is
// one stop, whatever its inner parts.
#include <QList>

class QWidget;

namespace TabOrder {
// The Tab stops inside `window`, in the order of its layouts.
QList<QWidget *> InLayoutOrder(QWidget *window);
// Chains the Tab stops of `window` in that order.
void FollowLayout(QWidget *window);
}  // namespace TabOrder
