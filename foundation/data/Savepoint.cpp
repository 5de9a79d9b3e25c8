/*
 * Wraps work on one connection in either a named SAVEPOINT or, for Immediate outside any
 * transaction, a BEGIN IMMEDIATE transaction. commit releases or commits it, and the destructor
 * and any failed commit roll back whatever is still active. Statements run through BulkStatement,
 * and the first error text is kept.
 */
#include "foundation/data/Savepoint.h"

#include "foundation/data/BulkStatement.h"

#include <sqlite3.h>

Savepoint::Savepoint(QSqlDatabase db, const QString &name, Start start)
    : db_(std::move(db))
    , name_(name)
{
    if (!db_.isOpen())
        return;
    sqlite3 *handle = BulkStatement::Handle(db_);
    // Autocommit on means no transaction is open; without a raw handle a savepoint is used.
    transaction_ = start == Start::Immediate && handle && sqlite3_get_autocommit(handle);
    active_ = run(transaction_ ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT ") + name_);
}

bool Savepoint::InTransaction(const QSqlDatabase &db)
{
    sqlite3 *handle = BulkStatement::Handle(db);
    return handle && !sqlite3_get_autocommit(handle);
}

Savepoint::~Savepoint()
{
    rollback();
}

bool Savepoint::run(const QString &sql)
{
    // Straight on SQLite: an import opens and releases one savepoint per record.
    BulkStatement statement(db_, sql);
    if (statement.exec({}))
        return true;
    error_ = statement.lastError().text();
    return false;
}

bool Savepoint::commit()
{
    if (!active_)
        return false;
    if (run(transaction_ ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name_)) {
        active_ = false;
        return true;
    }
    rollback();
    return false;
}

void Savepoint::rollback()
{
    if (!active_)
        return;
    active_ = false;
    // ROLLBACK may overwrite error_; a commit's error, when there was one, stays the reported
    // cause.
    const QString keep = error_;
    if (transaction_) {
        // A failed COMMIT may have ended the transaction already.
        sqlite3 *handle = BulkStatement::Handle(db_);
        if (handle && !sqlite3_get_autocommit(handle))
            run(QStringLiteral("ROLLBACK"));
    } else {
        run(QStringLiteral("ROLLBACK TO ") + name_);
        run(QStringLiteral("RELEASE ") + name_);
    }
    if (!keep.isEmpty())
        error_ = keep;
}
