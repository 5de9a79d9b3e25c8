#pragma once
// A list of keys as one bound value: SQLite unpacks a JSON array with json_each, so a statement over any number of
// keys needs one parameter (a "?" per key stops at SQLite's limit of bound values).
#include <QString>
#include <QStringList>

namespace KeyArray {
// "<column> IN (SELECT value FROM json_each(?))": a condition on one bound array of keys.
QString InArray(const QString &column);
// The array's bound value: the keys as a JSON array of texts.
QString Of(const QStringList &keys);
}  // namespace KeyArray
