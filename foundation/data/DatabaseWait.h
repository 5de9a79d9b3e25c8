#pragma once
// Announces that the start is waiting for another program to let go of the database, so that the splash window
// says so instead of standing still. It lives on the main thread, where the data module connects.
#include <QObject>
#include <QString>

class DatabaseWait : public QObject
{
    Q_OBJECT
public:
    static DatabaseWait &instance();

signals:
    // The text to show, renewed every second of the wait.
    void Waiting(const QString &text);
    // The wait is over (the database became free, or the start gave up).
    void Ended();

private:
    DatabaseWait() = default;
};
