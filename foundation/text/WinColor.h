#pragma once
// Colours as the settings, scheme files and the database keep them: whole numbers 0x00BBGGRR (red in the lowest
// byte, so "255" is red), or, with the top byte set (a negative decimal), the system colour whose index is in the
// lowest byte (0x80000018, -2147483624, is the tool-tip background). Chosen colours are stored the same way.
#include <QColor>
#include <QString>

namespace WinColor {

inline constexpr int InfoBackground = int(0x80000018u);  // the tool-tip background
inline constexpr int Red = 0x0000FF;

bool IsSystemColor(int number);
// The colour of a stored number (system colours from the application's palette).
QColor ToColor(int number);
// The stored number of a colour: 0x00BBGGRR.
int FromColor(const QColor &color);
// The number of a stored decimal text (also the unsigned form of a system colour), else `def`.
int ReadNumber(const QString &text, int def);

}  // namespace WinColor
