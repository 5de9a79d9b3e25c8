#pragma once
// When a window of the program closes (an entry, a dictionary, a box, a picker), the keys go back to the window it
// came from: the modal window still open beneath it, else the window it was opened over (its owner; an owner inside
// an MDI child makes that child the work area's active one), else the window that was active when it opened, else
// the main window. A window manager gives the focus back to a closed dialog's parent on its own, but not when that
// parent closes straight after (a box answered, then its entry closed): the focus then went to no window at all
// until the operator pressed Alt+Tab. One guard for the whole program, installed where it starts.
class QApplication;

namespace FocusReturn {
// Installs the guard on the application (once; a second call does nothing).
void Install(QApplication *application);
}  // namespace FocusReturn
