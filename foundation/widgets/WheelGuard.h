#pragma once
// A turn of the mouse wheel over a list or a number box that does not have the focus scrolls the form it sits in
// and changes nothing: an operator scrolling a long form must not change the value the pointer passes over. A box
// with the focus takes the wheel as Qt's boxes do. The wheel never gives a box the focus either: Qt focuses a box
// whose policy is Qt::WheelFocus (the default of lists, number and date boxes) before anyone sees the turn, so every
// widget is held to Qt::StrongFocus when it is first shown. One guard for the whole program, installed where it
// starts.
class QApplication;

namespace WheelGuard {
// Installs the guard on the application (once; a second call does nothing).
void Install(QApplication *application);
}  // namespace WheelGuard
