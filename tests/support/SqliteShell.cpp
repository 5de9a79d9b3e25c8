/*
 * Drives an external sqlite3 process through its standard input and output. Each send writes the
 * statements followed by a .print of a new marker number. wait reads standard output until it ends
 * with that marker, which separates one batch's output from the next without knowing how many rows
 * will come. Standard error is gathered into errors_ along the way.
 */
#include "tests/support/SqliteShell.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

SqliteShell::SqliteShell(const QString &file)
{
    process_.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    EXPECT_TRUE(process_.waitForStarted(10000)) << "the sqlite3 shell does not start";
    // Goes through the same marker path, so the constructor returns only once the shell has
    // answered.
    run(QStringLiteral(".timeout 10000"));
}

SqliteShell::~SqliteShell()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write(".quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void SqliteShell::send(const QString &sql)
{
    ++marker_;
    process_.write(sql.toUtf8() + "\n.print @@done " + QByteArray::number(marker_) + "@@\n");
    process_.waitForBytesWritten(5000);
}

QStringList SqliteShell::wait(int timeoutMs)
{
    const QByteArray marker = "@@done " + QByteArray::number(marker_) + "@@\n";
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    // Polls in 50 ms steps and stops early if the process ends, in which case the check below
    // fails.
    while (!out.endsWith(marker) && !deadline.hasExpired() && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(50);
        out += process_.readAllStandardOutput();
        errors_ += QString::fromUtf8(process_.readAllStandardError());
    }
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    EXPECT_TRUE(out.endsWith(marker)) << "the sqlite3 shell did not finish: " << out.toStdString();
    out.chop(marker.size());
    QStringList rows = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // Output ends in a newline, so split leaves an empty last entry, which is dropped; a batch
    // that prints nothing gives an empty list.
    if (rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

QStringList SqliteShell::run(const QString &sql, int timeoutMs)
{
    send(sql);
    return wait(timeoutMs);
}
