#pragma once
// Date-time texts as the database, packages, log and servers keep them: "yyyy-MM-dd hh:mm:ss" (dates alone
// "yyyy-MM-dd"), so they compare correctly as text. Reading is lenient about what instruments, files, forms and
// servers send ("2024-5-1 8:3:4", "2024/05/01", "20240501", ISO "T"); writing is always the one form.
#include <QDateTime>
#include <QString>
#include <optional>

namespace DateText {
QString Format(const QDateTime &moment);  // "yyyy-MM-dd hh:mm:ss"
QString FormatDate(const QDate &date);    // "yyyy-MM-dd"
// As tables and documents print a date-time: the date alone at midnight, else "yyyy-MM-dd hh:mm:ss".
QString FormatDisplay(const QDateTime &moment);
// A stored date-time text printed that way; a text that is no date stays as it is.
QString DisplayText(const QString &stored);
std::optional<QDateTime> Parse(const QString &text);
// The stored form of a text, or an empty text when it is no date.
QString NormalizeDateTime(const QString &text);
QString NormalizeDate(const QString &text);
// Day counts since 1899-12-30 with the time as the fraction, as they cross to the report library and spreadsheets.
double ToDayCount(const QDateTime &moment);
QDateTime FromDayCount(double days);
}  // namespace DateText
