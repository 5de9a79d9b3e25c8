#pragma once
// Another program on the station's database: the sqlite3 shell in a process of its own, fed statements through
// its standard input, as a database viewer, a reporting tool or a second session would hold the file. Its
// connection stays open (and its transactions with it) from one call to the next.
#include <QProcess>
#include <QString>
#include <QStringList>

class SqliteShell
{
public:
    // Starts the shell on `file`; it waits up to 10 s for a lock, as the program's connections do.
    explicit SqliteShell(const QString &file);
    ~SqliteShell();
    SqliteShell(const SqliteShell &) = delete;
    SqliteShell &operator=(const SqliteShell &) = delete;

    // Runs the statements and waits until the shell has done them; the rows they printed, fields joined by "|".
    // What the shell said on its standard error is in errors().
    QStringList run(const QString &sql, int timeoutMs = 20000);
    // Hands the statements over without waiting; wait() collects their rows.
    void send(const QString &sql);
    QStringList wait(int timeoutMs = 20000);
    QString errors() const { return errors_; }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    int marker_ = 0;
    QString errors_;
};
