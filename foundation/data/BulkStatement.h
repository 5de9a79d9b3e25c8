#pragma once
// A statement of a bulk path (an import, an export file, a package, a list) prepared once and run for many rows on
// SQLite directly, under a connection of ours. Through QSqlQuery every bound and every read value costs several times
// what SQLite itself spends on it, and a loop of thousands of rows spends most of its time there.
//
// Values are bound and read by the rules of the Qt SQLite driver (a null QString binds NULL, a whole number reads as
// qlonglong, NULL reads as a null QString variant, ...) and a failure carries the driver's texts, so a row is stored,
// read, refused and logged as through QSqlQuery on the same connection. Texts travel as UTF-8, the file's own
// encoding, where the driver goes through UTF-16: the same text either way (a string broken by a lone surrogate
// half, which no form or file of ours produces, would differ).
//
// A statement that outlives the operation (a list reading on as its grid scrolls) is released when the data module
// closes its connection, as Qt releases its queries then: reading on fails, and the list runs its select again.
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class BulkStatement
{
public:
    // Prepares `sql` (text of our own code) on the connection; isValid() tells whether that worked.
    BulkStatement(const QSqlDatabase &db, const QString &sql);
    ~BulkStatement();
    BulkStatement(const BulkStatement &) = delete;
    BulkStatement &operator=(const BulkStatement &) = delete;

    bool isValid() const { return stmt_ != nullptr; }
    // The SQLite connection it was prepared on (null when it failed or was released).
    sqlite3 *connection() const { return stmt_ ? db_ : nullptr; }
    // A row of a select is loaded: the statement holds its connection's snapshot of the file.
    bool isReading() const { return stmt_ && (row_ || pending_); }
    QSqlError lastError() const { return error_; }

    // Binds the values to the "?" marks in order and runs the statement (a select up to its first row). False with
    // lastError() when the statement fails.
    bool exec(const QVariantList &values);

    // The same one mark at a time, for a loop that copies rows from one statement into another: the mark `index`
    // (from 0) keeps its value until it is bound again, and run() runs the statement with the values bound. A value
    // is bound by the rules of exec(), or as the other statement's current row holds it (a text or number goes
    // across as SQLite holds it, with no QVariant of its own). False with lastError() when binding fails.
    bool bind(int index, const QVariant &value);
    bool bindNull(int index);
    bool bindReal(int index, double value);
    bool bindColumn(int index, const BulkStatement &source, int column);
    bool run();
    // The next row of a select; false after the last one or when reading fails (then lastError() is set).
    bool next();
    // A column of the current row.
    QVariant value(int column) const;
    // The column as SQLite holds it, for a writer that turns thousands of values into text without a QVariant each:
    // its storage class, its text as UTF-8 (valid until the next row), its number.
    enum class Type { Integer, Real, Text, Blob, Null };
    Type type(int column) const;
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    int columnCount() const { return columns_; }
    const QStringList &columnNames() const { return names_; }
    // The column of a name, without regard to case; -1 when the statement has none.
    int columnIndex(const QString &name) const;
    // Ends the reading of the rows, so that the statement holds no read lock until it runs again.
    void finish();

    // The SQLite connection under an open Qt connection; null when there is none.
    static sqlite3 *Handle(const QSqlDatabase &db);
    // Finalizes every statement on the connection before it closes (a pending statement would keep the file open);
    // each fails from then on.
    static void ReleaseAll(const QSqlDatabase &db);

private:
    bool unbound();  // ready for binding: a select that was read from is reset
    bool bound(int res);
    bool step();
    void release();
    QSqlError failure(const char *text, int code, QSqlError::ErrorType type = QSqlError::StatementError) const;

    sqlite3 *db_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
    std::vector<QByteArray> texts_;  // the UTF-8 of each bound text, the buffers kept from row to row
    QStringEncoder utf8_;
    QStringList names_;
    int columns_ = 0;
    int parameters_ = 0;
    bool row_ = false;      // a row is loaded
    bool pending_ = false;  // exec() loaded the first row and next() has not handed it out yet
    QSqlError error_;
};
