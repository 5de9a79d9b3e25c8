#pragma once
// A window's list as a worker reads it again: the list's select and its values, run on the worker's own connection,
// so that an export of a year neither touches the window's list nor waits for it. The rows come in list order, each
// as SQLite holds it (BulkStatement), and nothing of them is kept.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class BulkStatement;
class QSqlDatabase;
class QueryListModel;
class TaskControl;

struct ListStatement {
    QString select;
    QVariantList values;
    int rows = 0;  // the list's count when it was taken, for the progress

    // The list's statement as it stands (an unopened list gives none).
    static ListStatement Of(const QueryListModel &list);
    bool isEmpty() const { return select.isEmpty(); }

    // Runs the select on `db` and visits each row; `visit` reads the row's columns by index (BulkStatement's
    // columnIndex() names them). With a control, each row is a step of its progress and a cancel ends the reading
    // (TaskCancelled). Throws AppError with SQLite's text when the statement fails.
    void forEach(const QSqlDatabase &db, TaskControl *control,
                 const std::function<void(const BulkStatement &row)> &visit) const;
    // The text of one field (as a grid shows it: TDataSet::ValueText) of every row in list order, read as forEach
    // reads them.
    QStringList texts(const QSqlDatabase &db, TaskControl *control, const QString &field) const;
    // The column of a field of the select; AppError naming the field when it has none.
    static int Column(const BulkStatement &statement, const QString &field);
};
