#pragma once
// The width a window needs for a window manager to show its caption whole. Under X, Qt follows every caption with
// " — " and the program's title, which a dialog sized for its contents alone cuts short.
#include <QString>

namespace CaptionWidth {
// The caption as the window manager shows it.
QString Shown(const QString &caption);
// The width for the caption as it is shown, in a bold title font, beside the title bar's icon and buttons.
int Of(const QString &caption);
}  // namespace CaptionWidth
