/*
 * Builds SQLite databases of a chosen size for benchmarks. Make lays out a program folder, fills a
 * results table with generated rows until the database file reaches the target size, then deletes
 * a tenth of the rows. MakeReclaimable fills a table and drops it, leaving unused pages in the
 * file. check and exec turn SQLite failures into std::runtime_error. open returns a unique_ptr
 * that closes the connection when it goes out of scope, including when an exception is thrown.
 */
#include "BenchDatabase.h"

#include "foundation/data/PublicDM.h"
#include "resources/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <stdexcept>

namespace {

void check(sqlite3 *db, int rc, const char *what)
{
    // SQLITE_DONE and SQLITE_ROW count as success, so the result of sqlite3_step can be passed
    // through check as well.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql)
{
    // The SQL text doubles as the label of the error message.
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// The database of a program folder laid out in `folder`.
QString laidOutDatabase(const QString &folder)
{
    QDir().mkpath(folder);
    ProgramFolder::Layout(folder);
    return QDir(folder).filePath(TdmPublic::DatabaseFileName());
}

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

Connection open(const QString &file)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open(QFile::encodeName(file).constData(), &db);
    // The Connection takes the handle before rc is tested, so a handle that sqlite3_open returns
    // on failure is still closed when the exception is thrown.
    Connection connection(db, &sqlite3_close);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.toStdString());
    return connection;
}

}  // namespace

namespace BenchDatabase {

void Make(const QString &folder, qint64 sizeMB)
{
    const QString file = laidOutDatabase(folder);
    // For example, 64 MB gives a target of 67,108,864 bytes. A file already that large is left
    // untouched.
    const qint64 target = sizeMB * 1024 * 1024;
    if (QFileInfo(file).size() >= target)
        return;

    const Connection connection = open(file);
    sqlite3 *db = connection.get();
    // The DELETE journal with synchronous off gives up durability for speed while filling.
    exec(db, "PRAGMA journal_mode=DELETE");
    exec(db, "PRAGMA synchronous=OFF");
    exec(db, "CREATE TABLE IF NOT EXISTS T_BenchResult (ID INTEGER PRIMARY KEY, SampleNo TEXT COLLATE NOCASE, "
             "SampleName TEXT, CheckItem TEXT, Rate REAL, CheckDate TEXT, Remark TEXT)");
    exec(db, "CREATE INDEX IF NOT EXISTS IX_BenchResult_SampleNo ON T_BenchResult (SampleNo)");

    sqlite3_stmt *insert = nullptr;
    check(db, sqlite3_prepare_v2(db, "INSERT INTO T_BenchResult (SampleNo, SampleName, CheckItem, Rate, CheckDate, "
                                     "Remark) VALUES (?, ?, ?, ?, ?, ?)",
                                 -1, &insert, nullptr),
          "prepare");
    // The fixed seed makes every run generate the same rates and remarks.
    std::mt19937_64 random(20260307);
    const QByteArray names[] = {"青菜", "白菜", "菠菜", "黄瓜", "西红柿", "苹果", "梨", "大米"};
    const QByteArray items[] = {"有机磷和氨基甲酸酯类农药", "克伦特罗", "甲醛", "二氧化硫"};
    QByteArray remark(360, 'x');
    qint64 row = 0;
    // The size is checked only between batches of 20,000 rows, so the file can exceed the target
    // by up to one batch. Row numbering restarts at 0 on each call.
    while (QFileInfo(file).size() < target) {
        exec(db, "BEGIN");
        for (int i = 0; i < 20000; ++i, ++row) {
            // Row 0 gives sample number 2603000000, and each later row adds one.
            const QByteArray sampleNo = QByteArray::number(2603000000LL + row);
            for (char &c : remark)
                c = char('a' + random() % 26);
            // The day of the month cycles from 01 to 28: row 27 gives day 28, and row 28 gives day
            // 01 again.
            const QByteArray date = "2026-03-" + QByteArray::number(1 + row % 28).rightJustified(2, '0') + " 08:30:00";
            // Buffers rebuilt in every iteration are bound as SQLITE_TRANSIENT so SQLite copies
            // them. The name and item arrays outlive the statement, so they are bound as
            // SQLITE_STATIC.
            sqlite3_bind_text(insert, 1, sampleNo.constData(), int(sampleNo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, names[row % 8].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, items[row % 4].constData(), -1, SQLITE_STATIC);
            // The rate runs from 0.00 to 99.99 in steps of 0.01.
            sqlite3_bind_double(insert, 4, double(random() % 10000) / 100.0);
            sqlite3_bind_text(insert, 5, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, remark.constData(), int(remark.size()), SQLITE_TRANSIENT);
            check(db, sqlite3_step(insert), "insert");
            // Resetting lets the prepared statement run again. Each parameter is rebound in the
            // next iteration.
            sqlite3_reset(insert);
        }
        exec(db, "COMMIT");
    }
    sqlite3_finalize(insert);
    // Deleting every row whose ID is divisible by ten frees space inside the file without
    // shrinking it.
    exec(db, "DELETE FROM T_BenchResult WHERE ID % 10 = 0");
}

void MakeReclaimable(const QString &folder)
{
    const Connection connection = open(laidOutDatabase(folder));
    sqlite3 *db = connection.get();
    exec(db, "CREATE TABLE IF NOT EXISTS T_BenchFree (Filler TEXT)");
    exec(db, "CREATE TABLE IF NOT EXISTS T_BenchDropped (Filler TEXT)");
    // Inserts 4,000 rows of 400-digit zero-padded numbers. The drop that follows turns their pages
    // into free pages of the file. T_BenchFree stays empty.
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
             "INSERT INTO T_BenchDropped SELECT printf('%0400d', i) FROM n");
    exec(db, "DROP TABLE T_BenchDropped");
}

}  // namespace BenchDatabase
