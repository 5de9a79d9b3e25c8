/*
 * Reads the upload columns of the three tables through the program's shared dmPublic connection,
 * one line per row giving the table name, id, upload date and sent flag.
 */
#include "tests/support/UploadTimes.h"

#include "foundation/data/PublicDM.h"

#include <QSqlQuery>

QStringList StoredUploadTimes()
{
    QStringList rows;
    QSqlQuery q(dmPublic->Database());
    // NULL prints as '-', so a cleared value differs from an empty one; ORDER BY 1 sorts the
    // joined text, so T_VRESULT 10 comes before T_VRESULT 9.
    q.exec(QStringLiteral("SELECT 'T_VRESULT ' || VRESULTID || ' ' || ifnull(UPLOADDATE, '-') || ' ' || "
                          "ifnull(ISSEND, '-') FROM T_VRESULT UNION ALL "
                          "SELECT 'T_FoodCheck ' || FoodCheckID || ' ' || ifnull(UploadDate, '-') || ' ' || "
                          "ifnull(IsSend, '-') FROM T_FoodCheck UNION ALL "
                          "SELECT 'T_StatDaily ' || StatDailyID || ' ' || ifnull(UploadDate, '-') || ' ' || "
                          "ifnull(IsSend, '-') FROM T_StatDaily ORDER BY 1"));
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}
