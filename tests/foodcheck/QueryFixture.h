/*
 * Helpers for the query-window tests: they insert T_FoodCheck records and their T_FoodCheckItem
 * rows with bound values, and read one result column back as text. Records go in through `exec`,
 * and `column` reads through the fixture's own connection, so a test can set up rows and then
 * check what the windows wrote. Derived fixtures call `addRecord` and `addItem` in SetUp or in a
 * test body, before or during a window's work.
 */
#pragma once
// Stored qualitative/quantitative and other-method records for the query windows, the export file and the
// workbooks, on top of the entry fixture (clock 2026-03-05, station "3301000042").
#include "tests/foodcheck/EntryFixture.h"

#include "foodcheck/FoodCheckRecord.h"

#include <QVariantMap>

class FoodCheckQueryTest : public FoodCheckEntryTest
{
protected:
    // A record of CheckType 2 (unless `columns` says otherwise) with its key, sample number and check date.
    void addRecord(const QString &key, const QString &billNo, const QString &checkDate, QVariantMap columns = {})
    {
        // QVariantMap::insert replaces an existing key, so the key, sample number and check date
        // always override the same names passed in `columns`.
        columns.insert(QStringLiteral("FoodCheckID"), key);
        columns.insert(QStringLiteral("BillNo"), billNo);
        columns.insert(QStringLiteral("CheckDate"), checkDate);
        // Only a missing CheckType gets the default, so a caller can file a record under another
        // family, as R4 does.
        if (!columns.contains(QStringLiteral("CheckType")))
            columns.insert(QStringLiteral("CheckType"), FoodCheck::GCType);
        QStringList names, marks;
        QVariantList values;
        // QVariantMap iterates in key order, so names, placeholders and values stay aligned
        // position by position. The column names themselves are joined into the SQL text, so every
        // key must be a real column name.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        exec(QStringLiteral("insert into T_FoodCheck (") + names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                 marks.join(QLatin1Char(',')) + QLatin1Char(')'),
             values);
    }
    // The item key is the record key, a dash and the project, so each record holds at most one
    // item per project through this helper. The unit defaults to an invalid QVariant.
    void addItem(const QString &record, const QString &project, const QString &value, int verdict = 1,
                 const QVariant &unit = QVariant())
    {
        exec(QStringLiteral("insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, ResultValue, "
                            "VerdictID, Unit) values (?, ?, ?, ?, ?, ?)"),
             {record + QLatin1Char('-') + project, record, project, value, verdict, unit});
    }
    // Binds params by position and returns the first column of every row as text. A failed query
    // records a non-fatal failure and returns an empty list, because next() then yields no row.
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        QStringList out;
        QSqlQuery q(db().adoConn());
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};
