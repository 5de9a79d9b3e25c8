#pragma once
// A turn of the mouse wheel as the window system delivers it: to the innermost widget under the pointer, marked as
// coming from outside the program, so that Qt's own handling of a real wheel (the focus it gives a box first, the
// turn passed on to the parents) takes place as it does for an operator. A test fails when the widget cannot be
// brought under the pointer.
#include <QStringList>

class QWidget;

namespace Wheel {
// One notch (negative: towards the operator) with the pointer on the middle of `over`, which is first scrolled into
// sight in the forms that hold it; then what the turn set going runs.
void turn(QWidget *over, int notches = -1);
// A notch each way over every list, number and date box that `window` shows, with the focus where it is: what went
// wrong, one line a box ("cmbResult 合格 → 不合格", "cmbResult took the focus"); empty when every box kept its value
// and the focus stayed.
QStringList overEveryBox(QWidget *window);
}  // namespace Wheel
