#pragma once
// The window a dialog of the program speaks for, when its caller names none: the window the user works in. The
// program's boxes are its children and open over it, so that a window manager never places one apart from it.
class QWidget;

namespace DialogOwner {
// The modal window on top (Qt's own stack, which does not wait for the window manager to move the focus), else
// the active MDI child of the main window's work area, else the active window, else the main window; nullptr
// while no window of the program is shown.
QWidget *Current();
// `given` when there is one, else Current().
QWidget *Of(QWidget *given);
}  // namespace DialogOwner
