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
// top-level window).
QMdiSubWindow *add(QWidget *window);
// Shows a single-instance window maximised: brought to the front of its MDI area when it is already a child,
// added as one otherwise (on its own without an MDI area).
void showMaximized(QWidget *window);
}  // namespace MdiHost
