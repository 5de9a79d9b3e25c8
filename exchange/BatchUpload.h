#pragma once
// The choices of the two batch-upload dialogs as row conditions: the pesticide period of the package dialog and
// the four record kinds of the batch upload. Every date travels as a bound "yyyy-MM-dd" value; dates are stored
// "yyyy-MM-dd hh:mm:ss" and compared as text, so "> '2024-05-01'" still takes 00:00:00 of that day.
#include "exchange/UploadPackage.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <optional>

namespace BatchUpload {

struct Condition {
    QString where;  // empty, or " where ..." / "where ..."
    QVariantList values;
};

// The periods of the package dialog.
enum class Period { Today, Week, Month, Range };
// today: from today to tomorrow (now + 1 day); week and month: from now minus a week / a month; a range: from the
// start and before the day after the end, either side may be open, and with neither every row. Unless sent rows
// are included, a condition that is not empty keeps only unsent rows.
Condition PeriodCondition(Period period, std::optional<QDate> begin, std::optional<QDate> end, bool includeSent,
                          const QDateTime &now);

using Writer = PackageResult (*)(const QString &, const QString &, const QString &, const QString &,
                                 const QVariantList &);
// One kind of the batch upload, numbered 1 to 4.
struct Kind {
    int number;
    QString name;       // as the memo quotes it
    QString table;
    QString keyColumn;
    QString start;      // the condition's start
    QString dateColumn;
    QString sentTest;
    Writer writer;
    int uncountedLines;  // package lines that are no record (header, "[Items]")
};
inline constexpr int KindCount = 4;
const Kind &KindOf(int number);  // 1..4
// The kind's rows of the date range (either side open); unsent ones only unless sent rows are included.
Condition KindCondition(const Kind &kind, std::optional<QDate> start, std::optional<QDate> end, bool includeSent);
// The records (and items) a package holds: its lines minus the kind's uncounted lines.
int PackageCount(const QString &file, int uncountedLines);

}  // namespace BatchUpload
