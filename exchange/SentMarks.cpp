/*
 * Writes sent marks on dmPublic's connection. MarkKeysSent updates the rows named in a JSON array
 * of keys with one statement. NotTaken builds a condition that lets a selection skip documents the
 * second server already took. Mark records accepted documents in T_SecondServerSent inside one
 * savepoint, so they all commit together.
 */
#include "exchange/SentMarks.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"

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
        // Table and column are pasted into the SQL text; only the time and the key array are
        // bound.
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
    // With `error` given the text is returned to the caller and nothing is logged; without it the
    // text goes to the ExcelSQLQueryError log.
    if (error)
        *error = failure;
    else
        Mylog::WriteQuietly(failure, QStringLiteral("ExcelSQLQueryError"));
    return false;
}

namespace SecondServerMarks {

QString NotTaken(const QString &table, const QString &rowKeyExpression, const QString &itemKeyExpression)
{
    // The table name goes in as a quoted literal, while both key expressions are pasted as SQL, so
    // they must be valid expressions of the outer query.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM T_SecondServerSent s WHERE s.TableName = '") + table +
           QStringLiteral("' AND s.RowKey = ") + rowKeyExpression + QStringLiteral(" AND s.ItemKey = ") +
           itemKeyExpression + QLatin1Char(')');
}

bool Mark(const QString &table, const QList<Document> &documents, const QDateTime &time, QString *error)
{
    if (documents.isEmpty())
        return true;
    // `error` is written without a null check here, so every caller must pass one.
    if (!dmPublic) {
        *error = QStringLiteral("没有数据库连接");
        return false;
    }
    // One durable commit for many documents: a commit per document would wait for the disk each time.
    QSqlDatabase db = dmPublic->Database();
    // Every early return below skips commit; only a run in which all documents were inserted
    // reaches it.
    Savepoint work(db, QStringLiteral("second_server_marks"));
    if (!work.isActive()) {
        *error = work.errorText();
        return false;
    }
    QSqlQuery q(db);
    // Prepared once and executed again for each document with fresh bindings.
    if (!q.prepare(QStringLiteral("INSERT OR REPLACE INTO T_SecondServerSent (TableName, RowKey, ItemKey, SentDate) "
                                  "VALUES (?, ?, ?, ?)"))) {
        *error = q.lastError().text();
        return false;
    }
    // Formatted once, so all documents of one call share the same SentDate.
    const QString when = DateText::Format(time);
    for (const Document &d : documents) {
        q.addBindValue(table);
        q.addBindValue(d.rowKey);
        q.addBindValue(d.itemKey);
        q.addBindValue(when);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    if (!work.commit()) {
        *error = work.errorText();
        return false;
    }
    return true;
}

}  // namespace SecondServerMarks
