#pragma once
// Date-time texts as the database, packages, log and servers keep them: "yyyy-MM-dd hh:mm:ss" (dates alone
// "yyyy-MM-dd"), so they compare correctly as text. Reading is lenient about what instruments, files, forms and
// servers send ("2024-5-1 8:3:4", "2024/05/01", "20240501", ISO "T"); writing is always the one form.
#include <QDateTime>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

namespace DateText {
QString Format(const QDateTime &moment);  // "yyyy-MM-dd hh:mm:ss"
QString FormatDate(const QDate &date);    // "yyyy-MM-dd"
// As tables and documents print a date-time: the date alone at midnight, else "yyyy-MM-dd hh:mm:ss".
QString FormatDisplay(const QDateTime &moment);
// A stored date-time text printed that way; a text that is no date stays as it is.
QString DisplayText(const QString &stored);
std::optional<QDateTime> Parse(const QString &text);
// The day of a date-time text as Parse() reads it, without placing the moment in the local time zone (which costs a
// look at the zone file): for a path that prints the days of many rows. A time the local clock skips still names
// its day.
std::optional<QDate> ParseDay(const QString &text);
// A text exactly in a stored form ("yyyy-MM-dd hh:mm:ss" or "yyyy-MM-dd") read without the general patterns and
// without asking the time zone about every text: its date and time when the local clock shows that moment; nothing
// for any other text, which Parse() reads (most texts are stored forms, and bulk paths read thousands).
std::optional<std::pair<QDate, QTime>> ReadStored(const QString &text);
std::optional<std::pair<QDate, QTime>> ReadStored(QByteArrayView utf8);
// Whether a text (or its UTF-8) has exactly the shape "yyyy-MM-dd hh:mm:ss", digits where the form has them; the
// digits are not read.
bool IsStoredDateTime(QStringView text);
bool IsStoredDateTime(QByteArrayView utf8);
// The stored form of a text, or an empty text when it is no date.
QString NormalizeDateTime(const QString &text);
QString NormalizeDate(const QString &text);
// Day counts since 1899-12-30 with the time as the fraction, as they cross to the report library and spreadsheets.
double ToDayCount(const QDateTime &moment);
QDateTime FromDayCount(double days);
}  // namespace DateText
