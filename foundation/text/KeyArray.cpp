/*
 * Builds a condition matching a column against one bound JSON array, and that array's compact JSON
 * text from the keys.
 */
#include "foundation/text/KeyArray.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace KeyArray {

QString InArray(const QString &column)
{
    return column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
}

QString Of(const QStringList &keys)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

}  // namespace KeyArray
