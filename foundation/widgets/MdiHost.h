#pragma once
// Where MDI children go: the main window names its MDI area here when it is created, and every window that opens
// as an MDI child adds itself through add(). Without a main window (a test of one form) the window is shown on
// its own.
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace MdiHost {
void setArea(QMdiArea *area);
QMdiArea *area();
// Adds the window as an MDI child and shows it; nullptr when there is no MDI area (then the window is shown as a
// top-level window). Closing either the window or its frame closes both: a window that closes itself leaves no
// empty frame behind.
QMdiSubWindow *add(QWidget *window);
// Shows a single-instance window maximised: brought to the front of its MDI area when it is already a child,
// added as one otherwise (on its own without an MDI area). A window added here keeps the arrangement the work
// area had before it (every other window's state, geometry and stacking, and which was active); when it closes
// while it still covers the work area (maximised since it opened, on top), that arrangement comes back: tiled
// windows stay tiled, none is left maximised in its place.
void showMaximized(QWidget *window);
// True for a window opened by showMaximized(), which keeps the arrangement beneath it.
bool keepsArrangement(const QMdiSubWindow *window);
// The arrangement that such a window brings back becomes the work area's present one beneath it, for an owner that
// has arranged the other windows anew (the main window, after a resize) while it covers them.
void rememberArrangementUnder(QMdiSubWindow *window);
}  // namespace MdiHost
