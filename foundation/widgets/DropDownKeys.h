#pragma once
// The keys that drop a field's list, calendar or picker down, as Qt's own combo boxes do: Alt+Down, and F4 where
// the window gives F4 no other use (a shortcut of the window that takes F4 keeps it: the field does not ask for
// the key before the shortcut).
#include <functional>

class QKeyEvent;
class QWidget;

namespace DropDownKeys {
bool Matches(const QKeyEvent *event);
// Runs `open` when one of the keys is pressed in `field` (or, for a field that is a box of widgets, in any of them).
void Bind(QWidget *field, std::function<void()> open);
}  // namespace DropDownKeys
