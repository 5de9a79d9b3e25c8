#pragma once
// The one place where numbers become text and text becomes numbers, so that every window, package, report and
// record formats and reads alike.
#include <QString>
#include <optional>
#include <string>

namespace NumberText {
// General floating-point form: up to 15 significant digits, no trailing zeros, "." as separator, scientific
// notation ("1E-5", "1E15") only when the exponent is >= 15 or < -4. 0.1+0.2 gives "0.3".
QString general(double value);
// The same in ASCII, for writers of thousands of values that need no QString of each.
std::string generalAscii(double value);
// Fixed number of decimals, ties rounded away from zero on the value's shortest exact decimal form
// (0.0625 -> "0.063", 2.675 -> "2.68" since 2.675 is what was written). "-0.000" is written "0.000".
QString fixed(double value, int decimals);
// The value rounded as fixed() writes it, read back as a number.
double rounded(double value, int decimals);
// The value as general() writes it (15 significant digits), read back as a number; inf and NaN stay.
double generalRounded(double value);
// A count with its thousands grouped by ",", as the operator reads it beside a progress bar: "135,350".
QString grouped(qint64 count);
// Strict reading: blanks at both ends allowed, "." only, no thousands separators, no inf/nan/hex.
std::optional<double> toDouble(const QString &text);
std::optional<qint64> toInteger(const QString &text);
// Reads with a fallback for the many settings and fields that take a default when unreadable.
double toDoubleOr(const QString &text, double fallback);
int toIntOr(const QString &text, int fallback);
}  // namespace NumberText
