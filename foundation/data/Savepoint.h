#pragma once
// A piece of database work that is whole or absent: a SAVEPOINT on the given connection. It nests inside a
// transaction the caller already holds (an import wraps many saves) and acts as a transaction of its own otherwise.
// Left without commit(), everything since it began is rolled back.
#include <QSqlDatabase>
#include <QString>

class Savepoint
{
public:
    // Immediate: outside a transaction, the work takes the file's write lock at once (BEGIN IMMEDIATE), so that a
    // piece of work that reads before it writes never meets another connection's newer commit halfway.
    enum class Start { Deferred, Immediate };
    explicit Savepoint(QSqlDatabase db, const QString &name = QStringLiteral("work"), Start start = Start::Deferred);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    // False when the savepoint could not be opened (the database is locked or closed); errorText() says why.
    bool isActive() const { return active_; }
    // Makes the work permanent (or part of the caller's transaction); false, and rolled back, when that fails.
    bool commit();
    void rollback();
    QString errorText() const { return error_; }
    // Whether a transaction is open on the connection (work done now is part of it).
    static bool InTransaction(const QSqlDatabase &db);

private:
    bool run(const QString &sql);

    QSqlDatabase db_;
    QString name_;
    QString error_;
    bool active_ = false;
    bool transaction_ = false;  // began a transaction of its own (BEGIN IMMEDIATE) instead of a savepoint
};
