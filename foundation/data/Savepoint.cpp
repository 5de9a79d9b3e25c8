#include "foundation/data/Savepoint.h"

#include <QSqlError>
#include <QSqlQuery>

Savepoint::Savepoint(QSqlDatabase db, const QString &name)
    : db_(std::move(db))
    , name_(name)
{
    active_ = db_.isOpen() && run(QStringLiteral("SAVEPOINT ") + name_);
}

Savepoint::~Savepoint()
{
    rollback();
}

bool Savepoint::run(const QString &sql)
{
    QSqlQuery q(db_);
    if (q.exec(sql))
        return true;
    error_ = q.lastError().text();
    return false;
}

bool Savepoint::commit()
{
    if (!active_)
        return false;
    if (run(QStringLiteral("RELEASE ") + name_)) {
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
    const QString keep = error_;
    run(QStringLiteral("ROLLBACK TO ") + name_);
    run(QStringLiteral("RELEASE ") + name_);
    if (!keep.isEmpty())
        error_ = keep;
}
