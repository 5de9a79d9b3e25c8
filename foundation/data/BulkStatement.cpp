/*
 * Runs SQL straight on the sqlite3 handle under an open Qt SQLite connection, binding, reading and
 * reporting errors the way the Qt driver does. The constructor takes the handle from the
 * connection's driver, prepares exactly one statement and records it in a map keyed by handle, so
 * that ReleaseAll() can finalize every statement of a connection before it closes. exec(), or the
 * bind calls followed by run(), steps to the first row and marks it pending, so the first next()
 * hands that row out without stepping again. Every reader checks that a row is loaded and the
 * column is in range, and otherwise returns an empty or zero value.
 */
#include "foundation/data/BulkStatement.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QMultiHash>
#include <QMutex>
#include <QSqlDriver>
#include <QTime>
#include <QUuid>
#include <sqlite3.h>

namespace {

// The driver's own texts, so that logs read the same whichever way a statement ran.
QString bulkDriverText(const char *text)
{
    // The text is looked up under the Qt SQLite driver's translation context, so a translated
    // build shows the same message the driver would.
    return QCoreApplication::translate("QSQLiteResult", text);
}

// What the driver binds as NULL: a null variant, and null texts, bytes, dates and times.
bool bulkIsNull(const QVariant &v)
{
    // An empty but non-null QString is not NULL: QString("") binds as an empty text.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime: return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate: return !static_cast<const QDate *>(v.constData())->isValid();
    case QMetaType::QTime: return !static_cast<const QTime *>(v.constData())->isValid();
    case QMetaType::QUuid: return static_cast<const QUuid *>(v.constData())->isNull();
    default: return false;
    }
}

// The statements alive on each connection, released when it closes.
QMutex bulkLiveMutex;
// A function-local static holding several statements per handle; every caller holds bulkLiveMutex
// while it reads or changes it.
QMultiHash<sqlite3 *, BulkStatement *> &bulkLive()
{
    static QMultiHash<sqlite3 *, BulkStatement *> live;
    return live;
}

}  // namespace

sqlite3 *BulkStatement::Handle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Any driver other than SQLite gives no "sqlite3*" handle, and the result is then null.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

BulkStatement::BulkStatement(const QSqlDatabase &db, const QString &sql)
    : utf8_(QStringEncoder::Utf8, QStringConverter::Flag::Stateless)
{
    db_ = Handle(db);
    if (!db_) {
        error_ = QSqlError(bulkDriverText("Unable to execute statement"), QString(), QSqlError::StatementError);
        return;
    }
    const void *tail = nullptr;
    // The length in bytes counts the terminating zero: "SELECT 1" passes (8 + 1) * 2 = 18.
    const int res = sqlite3_prepare16_v2(db_, sql.constData(), int((sql.size() + 1) * sizeof(QChar)), &stmt_, &tail);
    if (res != SQLITE_OK) {
        error_ = failure("Unable to execute statement", res);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    // The tail points past the first statement. Anything there but blanks is a second statement
    // and is refused: "SELECT 1; " passes, "DELETE FROM a; DELETE FROM b" fails.
    if (tail && !QString(static_cast<const QChar *>(tail)).trimmed().isEmpty()) {
        error_ = failure("Unable to execute multiple statements at a time", SQLITE_MISUSE);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    {
        // Recorded only once preparation succeeded; the destructor returns early when stmt_ is
        // null, so both sides match.
        const QMutexLocker lock(&bulkLiveMutex);
        bulkLive().insert(db_, this);
    }
    parameters_ = sqlite3_bind_parameter_count(stmt_);
    texts_.resize(size_t(parameters_));
    columns_ = sqlite3_column_count(stmt_);
    for (int i = 0; i < columns_; ++i)
        names_ << QString(static_cast<const QChar *>(sqlite3_column_name16(stmt_, i))).remove(QLatin1Char('"'));
}

BulkStatement::~BulkStatement()
{
    // A failed statement was never recorded. A released one was already taken out when
    // ReleaseAll() removed its whole handle.
    if (!stmt_)
        return;
    {
        const QMutexLocker lock(&bulkLiveMutex);
        bulkLive().remove(db_, this);
    }
    sqlite3_finalize(stmt_);
}

void BulkStatement::ReleaseAll(const QSqlDatabase &db)
{
    sqlite3 *handle = Handle(db);
    if (!handle)
        return;
    const QMutexLocker lock(&bulkLiveMutex);
    // release() does not touch the map, so it can be called while the lock is held.
    for (BulkStatement *statement : bulkLive().values(handle))
        statement->release();
    bulkLive().remove(handle);
}

void BulkStatement::release()
{
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    row_ = pending_ = false;
    // From here on, exec() and run() return false at once and leave this error in place; next()
    // returns false.
    error_ = QSqlError(bulkDriverText("Unable to fetch row"), bulkDriverText("No query"),
                       QSqlError::ConnectionError);
}

QSqlError BulkStatement::failure(const char *text, int code, QSqlError::ErrorType type) const
{
    return QSqlError(bulkDriverText(text), QString(static_cast<const QChar *>(sqlite3_errmsg16(db_))), type,
                     QString::number(code));
}

bool BulkStatement::exec(const QVariantList &values)
{
    row_ = pending_ = false;
    if (!stmt_)
        return false;  // the error of the preparation stands
    error_ = QSqlError();
    // The reset ends the read of an earlier select before the new values are bound.
    sqlite3_reset(stmt_);
    // With two marks, three values fail here, before anything is bound.
    if (values.size() != parameters_) {
        error_ = QSqlError(bulkDriverText("Parameter count mismatch"), QString(), QSqlError::StatementError);
        return false;
    }
    for (int i = 0; i < parameters_; ++i)
        if (!bind(i, values.at(i)))
            return false;
    return run();
}

bool BulkStatement::unbound()
{
    if (!stmt_)
        return false;
    // SQLite refuses a bind while the statement is mid-read, so a statement that has a row loaded
    // or pending is reset first.
    if (row_ || pending_) {
        row_ = pending_ = false;
        sqlite3_reset(stmt_);
    }
    return true;
}

bool BulkStatement::bound(int res)
{
    if (res == SQLITE_OK)
        return true;
    error_ = failure("Unable to bind parameters", res);
    return false;
}

bool BulkStatement::bind(int index, const QVariant &v)
{
    if (!unbound())
        return false;
    // SQLite numbers its marks from 1, so every bind passes index + 1.
    if (bulkIsNull(v))
        return bound(sqlite3_bind_null(stmt_, index + 1));
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(v.constData());
        return bound(sqlite3_bind_blob(stmt_, index + 1, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT));
    }
    case QMetaType::Int:
    case QMetaType::Bool: return bound(sqlite3_bind_int(stmt_, index + 1, v.toInt()));
    case QMetaType::Double: return bound(sqlite3_bind_double(stmt_, index + 1, v.toDouble()));
    case QMetaType::UInt:
    // UInt is widened to 64 bits, so 4000000000 stays positive.
    case QMetaType::LongLong: return bound(sqlite3_bind_int64(stmt_, index + 1, v.toLongLong()));
    case QMetaType::QString: {
        // Handed over as UTF-8, the file's own encoding: SQLite's conversion from UTF-16 costs more than the whole
        // insert of a short text.
        if (index < 0 || index >= parameters_)
            return bound(SQLITE_RANGE);
        const auto *text = static_cast<const QString *>(v.constData());
        QByteArray &bytes = texts_[size_t(index)];
        // The buffer of each mark only grows, so later rows of similar length reuse it. The
        // encoder is stateless and writes from the start of the buffer, and the length is taken
        // from the end pointer it returns.
        const qsizetype room = utf8_.requiredSpace(text->size());
        if (bytes.size() < room)
            bytes.resize(room);
        const char *end = utf8_.appendToBuffer(bytes.data(), *text);
        // SQLITE_STATIC lets SQLite use the buffer without copying it; the buffer stays as it is
        // until the same mark is bound again.
        return bound(
            sqlite3_bind_text(stmt_, index + 1, bytes.constData(), int(end - bytes.constData()), SQLITE_STATIC));
    }
    default: {
        QString text;
        // A date-time becomes ISO text with milliseconds. A time becomes, for example,
        // "14:05:00.000". A date and every other type go through toString().
        if (v.typeId() == QMetaType::QDateTime)
            text = v.toDateTime().toString(Qt::ISODateWithMs);
        else if (v.typeId() == QMetaType::QTime)
            text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        else
            text = v.toString();
        return bound(sqlite3_bind_text16(stmt_, index + 1, text.unicode(), int(text.size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT));
    }
    }
}

bool BulkStatement::bindNull(int index)
{
    return unbound() && bound(sqlite3_bind_null(stmt_, index + 1));
}

bool BulkStatement::bindReal(int index, double value)
{
    return unbound() && bound(sqlite3_bind_double(stmt_, index + 1, value));
}

bool BulkStatement::bindColumn(int index, const BulkStatement &source, int column)
{
    if (!unbound())
        return false;
    // With no source row, or a column out of range, the mark is bound to NULL.
    if (!source.row_ || column < 0 || column >= source.columns_)
        return bound(sqlite3_bind_null(stmt_, index + 1));
    // SQLite binds a copy of the value, so the source may step on at once.
    return bound(sqlite3_bind_value(stmt_, index + 1, sqlite3_column_value(source.stmt_, column)));
}

bool BulkStatement::run()
{
    row_ = pending_ = false;
    if (!stmt_)
        return false;
    error_ = QSqlError();
    // When step() gives no row and sets no error, the statement ran to its end (an insert, or a
    // select with no rows), and that counts as success.
    if (!step())
        return !error_.isValid();
    pending_ = true;
    return true;
}

bool BulkStatement::step()
{
    const int res = sqlite3_step(stmt_);
    if (res == SQLITE_ROW) {
        row_ = true;
        return true;
    }
    row_ = false;
    if (res != SQLITE_DONE)
        error_ = failure("Unable to fetch row", res, QSqlError::ConnectionError);
    sqlite3_reset(stmt_);
    return false;
}

bool BulkStatement::next()
{
    // The first row, loaded by exec() or run(), is handed out here without stepping again. After
    // the last row, row_ is false and no further step is taken.
    if (pending_) {
        pending_ = false;
        return row_;
    }
    if (!row_ || !stmt_)
        return false;
    return step();
}

QVariant BulkStatement::value(int column) const
{
    if (!row_ || column < 0 || column >= columns_)
        return {};
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
    // NULL reads as a null QString variant, as it does through the driver.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt_, column)),
                          sqlite3_column_bytes(stmt_, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)),
                       sqlite3_column_bytes(stmt_, column));
    }
}

BulkStatement::Type BulkStatement::type(int column) const
{
    if (!row_ || column < 0 || column >= columns_)
        return Type::Null;
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_NULL: return Type::Null;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Text;
    }
}

QByteArrayView BulkStatement::utf8(int column) const
{
    if (!row_ || column < 0 || column >= columns_)
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // SQLite returns a null pointer for a NULL column, which gives an empty view.
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt_, column) : 0);
}

qint64 BulkStatement::integer(int column) const
{
    // SQLite converts other storage classes by its own rules; the result is 0 when there is no row
    // or the column is out of range.
    return row_ && column >= 0 && column < columns_ ? sqlite3_column_int64(stmt_, column) : 0;
}

double BulkStatement::real(int column) const
{
    return row_ && column >= 0 && column < columns_ ? sqlite3_column_double(stmt_, column) : 0;
}

int BulkStatement::columnIndex(const QString &name) const
{
    // When names repeat, the first one matching without regard to case wins.
    for (int i = 0; i < columns_; ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void BulkStatement::finish()
{
    // Only the reading is reset; the bound values stay for the next run().
    row_ = pending_ = false;
    if (stmt_)
        sqlite3_reset(stmt_);
}
