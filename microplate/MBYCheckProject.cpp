/*
 * Reads one T_CheckProject row by its ID into an MBYCheckProject, leaving every field empty when
 * there is no database, no ID, a failed query or no matching row.
 */
#include "microplate/MBYCheckProject.h"

#include "foundation/data/PublicDM.h"

#include <QSqlQuery>
#include <QVariant>

MBYCheckProject MBYCheckProject::Read(const QString &checkProjectID)
{
    MBYCheckProject project;
    if (!dmPublic || checkProjectID.isEmpty())
        return project;
    QSqlQuery q(dmPublic->Database());
    if (!TdmPublic::ExecBound(q, QStringLiteral("select CheckProjectType, CheckProject, CheckStandard, StandardValue, "
                                                "Unit from T_CheckProject where CheckProjectID = ?"),
                              {checkProjectID})
        || !q.next())
        return project;
    // The select's columns follow the struct's field order, so each value lands in its member.
    project = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
               q.value(4).toString()};
    return project;
}
