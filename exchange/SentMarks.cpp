#include "exchange/SentMarks.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"

#include <QSqlError>
#include <QSqlQuery>

bool MarkKeysSent(const QString &table, const QString &keyColumn, const QStringList &keys, const QDateTime &time,
                  QString *error)
{
    if (keys.isEmpty())
        return true;
    QString failure;
    if (!dmPublic) {
        failure = QStringLiteral("没有数据库连接");
    } else {
        QSqlQuery q(dmPublic->Database());
        bool ok = q.prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET UploadDate = ?, IsSend = 1 WHERE ") +
                            SentMarks::KeyInArray(keyColumn));
        if (ok) {
            q.addBindValue(DateText::Format(time));
            q.addBindValue(SentMarks::KeysArray(keys));
            ok = q.exec();
        }
        if (ok)
            return true;
        failure = q.lastError().text();
    }
    if (error)
        *error = failure;
    else
        Mylog::WriteQuietly(failure, QStringLiteral("ExcelSQLQueryError"));
    return false;
}
