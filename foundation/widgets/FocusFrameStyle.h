#pragma once
// The program's look over the platform's style: a list or grid that has the keys draws its frame in the highlight
// colour. The style alone shows the focus only round a grid's current cell, so that a grid without rows (an
// entry's items before the first, a query that found nothing) took the keys without showing it. Installed once,
// where the program starts.
class QApplication;

namespace FocusFrameStyle {
// Puts the look over the application's style (once; a second call does nothing).
void Install(QApplication *application);
}  // namespace FocusFrameStyle
