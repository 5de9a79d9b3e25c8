#pragma once
// The report library's own data module: a connection of its own to the program's database (NORVEXdb.mdb in the
// program folder), opened at the library's start and closed at its exit, with the few helpers the reports use.
// Every value from outside is a bound parameter.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace reportslib {

class TdmPublic
{
public:
    TdmPublic();
    ~TdmPublic();
    TdmPublic(const TdmPublic &) = delete;
    TdmPublic &operator=(const TdmPublic &) = delete;

    static QString ConnectionName() { return QStringLiteral("NORVEXreports"); }
    static QString ReadOnlyConnectionName() { return QStringLiteral("NORVEXreports-readonly"); }

    // Opens the connection; on failure shows and logs "数据库配置错误！" with the reason and returns false.
    bool ConnectDatabase();
    void Close();
    QSqlDatabase adoConn() const;
    // A connection that cannot write, for SQL texts that come from a caller.
    QSqlDatabase ReadOnlyConnection();
    // Runs a SQL text a caller made, which must be one SELECT, on the read-only connection; on failure shows
    // "错误提示" with the reason, logs "ExecSQLQueryError" and returns false.
    bool OpenCallerQuery(QSqlQuery &query, const QString &sql);

    // Logs "ExcelSQLQueryError" on failure (and shows the reason when showError is set).
    bool ExecSQL(const QString &sql, bool showError, const QVariantList &params = {});
    // Logs "ExecSQLQueryError" on failure, no message.
    bool OpenQuery(QSqlQuery &query, const QString &sql, bool openIt, const QVariantList &params = {});
    // Leaves value unchanged when the statement fails or has no row.
    void GetFieldValue(const QString &sql, const QString &fieldName, QString &value, const QVariantList &params = {});
    // Shows "错误提示" and logs "FillDatasetError" on failure.
    bool OpenDataSet(QSqlQuery &query, const QString &sql, const QVariantList &params = {});
    // The field's texts of every row, emptyText for an empty text; none when the statement fails.
    QStringList FieldTexts(const QString &sql, const QString &fieldName, const QString &emptyText,
                           const QVariantList &params = {});
    // The field's texts of every row as "'a','b',..." with a line break after the breakRow-th value (once) and
    // emptyText for empty texts; empty when the statement fails.
    QString JoinFieldValues(const QString &sql, const QString &fieldName, int breakRow, const QString &emptyText,
                            const QVariantList &params = {});
    // Writes the labels and rows into a new workbook in tmp/ named after title and opens it. Shows
    // "启动Excel失败！" and logs "ExcelError" on failure; returns the file written.
    QString ExportToExcel(const QStringList &labels, const QList<QStringList> &rows, const QString &title);

private:
    bool readOnlyOpen_ = false;
};

// The library's data module while a call runs (between start and exit).
extern TdmPublic *dmPublic;

}  // namespace reportslib
