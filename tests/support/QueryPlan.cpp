/*
 * Runs EXPLAIN QUERY PLAN with bound values and keeps each row's detail text; ScansWhole looks for
 * a line starting "SCAN ".
 */
#include "tests/support/QueryPlan.h"

#include "foundation/data/PublicDM.h"

#include <QSqlQuery>

QStringList QueryPlan(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    QStringList lines;
    if (!TdmPublic::ExecBound(q, QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values))
        return {QStringLiteral("failed: ") + q.lastError().text()};
    while (q.next())
        lines << q.value(3).toString();
    return lines;
}

bool ScansWhole(const QStringList &plan)
{
    for (const QString &line : plan)
        if (line.startsWith(QLatin1String("SCAN ")))
            return true;
    return false;
}
