#pragma once
// A group of radio buttons is one Tab stop, entered at its checked button (at the first one that can take the
// focus while none is checked); the arrow keys move within the group and choose, as Qt's radio buttons do. Without
// this, Tab stops at every button of the group, entering it at the first.
#include <QList>

class QAbstractButton;

namespace RadioTabStop {
void Install(const QList<QAbstractButton *> &group);
}  // namespace RadioTabStop
