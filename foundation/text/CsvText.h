#pragma once
// Comma-separated text after RFC 4180: a field that holds a comma, a double quote or a line break stands in double
// quotes, with a quote inside written twice; records end with CR LF (LF alone is read too).
#include <QString>
#include <QStringList>

namespace CsvText {
// The first `maxRecords` records of the text; a record's fields in order.
QList<QStringList> Records(const QString &text, int maxRecords);
// One field as written: quoted only when it must be.
QString Field(const QString &text);
// A record's fields joined by commas, without the line end.
QString Record(const QStringList &fields);
}  // namespace CsvText
