/*
 * Runs a list's select again on a connection it is given and hands each row to a visitor, checking
 * the task control's cancel and reporting progress before each row. texts builds on forEach to
 * collect one field's text per row, and Column finds a field's index or throws. Failures surface
 * as AppError with the statement's error text.
 */
#include "foundation/query/ListStatement.h"

#include "foundation/data/BackgroundTask.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "foundation/query/QueryListModel.h"
#include "foundation/settings/AppError.h"

ListStatement ListStatement::Of(const QueryListModel &list)
{
    if (!list.isOpen())
        return {};
    return {list.statement(), list.values(), list.recordCount()};
}

void ListStatement::forEach(const QSqlDatabase &db, TaskControl *control,
                            const std::function<void(const BulkStatement &row)> &visit) const
{
    BulkStatement read(db, select);
    if (!read.isValid() || !read.exec(values))
        throw AppError(read.lastError().text());
    qint64 done = 0;
    while (read.next()) {
        if (control) {
            control->check();
            control->progress(done, rows);
        }
        visit(read);
        ++done;
    }
    // next() returning false ends both a finished read and a failed one; the error tells them
    // apart.
    if (read.lastError().isValid()) {
        if (control)
            control->check();  // an interrupted statement is a cancel, not a failure
        throw AppError(read.lastError().text());
    }
}

QStringList ListStatement::texts(const QSqlDatabase &db, TaskControl *control, const QString &field) const
{
    QStringList out;
    out.reserve(rows);
    int column = -1;
    forEach(db, control, [&](const BulkStatement &row) {
        // Looked up once, on the first row. An empty result never calls Column, so a missing field
        // throws nothing then.
        if (column < 0)
            column = Column(row, field);
        out << TDataSet::ValueText(row.value(column));
    });
    return out;
}

int ListStatement::Column(const BulkStatement &statement, const QString &field)
{
    const int i = statement.columnIndex(field);
    if (i < 0)
        throw AppError(QStringLiteral("列表中没有字段") + field);
    return i;
}
