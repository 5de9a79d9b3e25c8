/*
 * Loads and stores the calibration rows of T_PesticideMeasure through the shared dmPublic
 * connection. Each function gives Failed or false when dmPublic is null. The number helper makes
 * every numeric column either a double or SQL NULL. Callers look a name up with Find and then
 * choose between Insert for Missing and UpdateByName for Found.
 */
#include "pesticide/PesticideMeasureStore.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"

namespace PesticideMeasureStore {

namespace {
QVariant number(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}
}  // namespace

Lookup Find(const QString &name, PesticideMeasureRow &row)
{
    if (!dmPublic)
        return Lookup::Failed;
    QSqlQuery q(dmPublic->Database());
    // Only the first row is read, so when a name occurs more than once the row with the lowest
    // PesticideMeasureNo wins.
    if (!dmPublic->OpenQuery(q,
                             QStringLiteral("SELECT PesticideMeasureNo, PesticideName, StdValue, Density, MeasureRate, "
                                            "MeasureTemperature, MeasureHumidity, MeasureTime FROM T_PesticideMeasure "
                                            "WHERE PesticideName = ? ORDER BY PesticideMeasureNo"),
                             true, {name})) {
        Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("ExecSQLError"));
        return Lookup::Failed;
    }
    if (!q.next())
        return Lookup::Missing;
    row.no = q.value(0).toInt();
    row.name = q.value(1).toString();
    row.stdValue = number(q.value(2));
    row.density = number(q.value(3));
    row.rate = number(q.value(4));
    row.temperature = number(q.value(5));
    row.humidity = number(q.value(6));
    // An unreadable MeasureTime leaves an invalid QDate. Only the date part of a readable one is
    // kept.
    const auto t = DateText::Parse(q.value(7).toString());
    row.time = t ? t->date() : QDate();
    return Lookup::Found;
}

bool Insert(PesticideMeasureRow &row)
{
    if (!dmPublic)
        return false;
    // The date is written as the text of its midnight date-time. An invalid date is written as
    // NULL.
    const bool ok = dmPublic->ExecSQL(
        QStringLiteral("INSERT INTO T_PesticideMeasure (PesticideName, StdValue, Density, MeasureRate, "
                       "MeasureTemperature, MeasureHumidity, MeasureTime) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        true,
        {row.name, number(row.stdValue), number(row.density), number(row.rate), number(row.temperature),
         number(row.humidity), row.time.isValid() ? QVariant(DateText::Format(row.time.startOfDay())) : QVariant()});
    if (ok)
        row.no = dmPublic->Scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
    return ok;
}

bool UpdateByName(const PesticideMeasureRow &row)
{
    if (!dmPublic)
        return false;
    // Every row with that name is updated, and MeasureTime is left as it was. A name with no row
    // still returns true, because no row changes.
    return dmPublic->ExecSQL(QStringLiteral("UPDATE T_PesticideMeasure SET StdValue = ?, Density = ?, MeasureRate = ?, "
                                            "MeasureTemperature = ?, MeasureHumidity = ? WHERE PesticideName = ?"),
                             true,
                             {number(row.stdValue), number(row.density), number(row.rate), number(row.temperature),
                              number(row.humidity), row.name});
}

}  // namespace PesticideMeasureStore
