// The other-methods query's list (a record joined with its items, one row per item) over 200,000 records of a year
// with two items each: the default three days and the whole year, opened and read to the end through the window's
// list model, beside the same statement with the same values run by the sqlite3 shell.
#include "foodcheck/queries/OthersCheckQuery.h"
#include "foundation/text/DateText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/query/QueryListModel.h"
#include "resources/ProgramFolder.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr int OthersRecords = 200000;
const QDate OthersLastDay(2024, 12, 31);

void othersExec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string text = err ? err : "sqlite error";
        sqlite3_free(err);
        throw std::runtime_error(text);
    }
}

void othersText(sqlite3_stmt *s, int i, const QByteArray &text)
{
    sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// A year of other-method records with two items each, written straight through SQLite for speed.
void fillOthers(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the database");
    othersExec(db, "BEGIN");
    sqlite3_stmt *record = nullptr;
    sqlite3_stmt *item = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO T_FoodCheck (FoodCheckID, BillNo, CheckType, GreatKind, LittleKind, SampleName, "
                       "CheckUser, CheckDate, Company, VerdictID, IsSend) VALUES (?,?,1,?,?,?,?,?,?,?,?)",
                       -1, &record, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, ResultValue, "
                       "VerdictID) VALUES (?,?,?,?,?)",
                       -1, &item, nullptr);
    QRandomGenerator random(30);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    const QByteArray projects[] = {QStringLiteral("铅").toUtf8(), QStringLiteral("镉").toUtf8()};
    for (int i = 0; i < OthersRecords; ++i) {
        const QByteArray key = "{" + QByteArray::number(i) + "}";
        const int verdict = random.bounded(10) == 0 ? 2 : 1;
        othersText(record, 1, key);
        othersText(record, 2, "B" + QByteArray::number(i));
        othersText(record, 3, QStringLiteral("大类%1").arg(random.bounded(8)).toUtf8());
        othersText(record, 4, QStringLiteral("小类%1").arg(random.bounded(40)).toUtf8());
        othersText(record, 5, QStringLiteral("样品%1").arg(random.bounded(300)).toUtf8());
        othersText(record, 6, QStringLiteral("检测员%1").arg(random.bounded(5)).toUtf8());
        othersText(record, 7, DateText::Format(start.addSecs(random.bounded(366 * 86400))).toUtf8());
        othersText(record, 8, QStringLiteral("被检单位%1").arg(random.bounded(300)).toUtf8());
        sqlite3_bind_int(record, 9, verdict);
        sqlite3_bind_int(record, 10, random.bounded(2));
        sqlite3_step(record);
        sqlite3_reset(record);
        for (int p = 0; p < 2; ++p) {
            othersText(item, 1, key + "-" + QByteArray::number(p));
            othersText(item, 2, key);
            othersText(item, 3, projects[p]);
            othersText(item, 4, QByteArray::number(random.bounded(100) / 100.0));
            sqlite3_bind_int(item, 5, verdict);
            sqlite3_step(item);
            sqlite3_reset(item);
        }
    }
    sqlite3_finalize(record);
    sqlite3_finalize(item);
    othersExec(db, "COMMIT");
    othersExec(db, "ANALYZE");
    sqlite3_close(db);
}

struct OthersBenchFolder {
    QTemporaryDir dir;
    std::unique_ptr<TdmPublic> dm;
    OthersBenchFolder()
    {
        qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
        qputenv("QUILLFIELD_REGISTRY", (dir.path() + QStringLiteral("/.registry.conf")).toUtf8());
        ProgramFolder::Layout(dir.path());
        fillOthers(database());
        dm = std::make_unique<TdmPublic>();
        if (!dm->ConnectDatabase())
            throw std::runtime_error("cannot connect");
    }
    QString database() const { return dir.filePath(TdmPublic::DatabaseFileName()); }
};

OthersBenchFolder &othersFolder()
{
    static OthersBenchFolder f;
    return f;
}

QueryCondition othersCondition(int days)
{
    OthersCheckQuery::Filter f;
    f.begin = days > 0 ? OthersLastDay.addDays(-days) : QDate(2024, 1, 1);
    f.end = OthersLastDay;
    return OthersCheckQuery::Condition(f);
}

// days: 3 for the window's default, 0 for the whole year.
void BM_OthersList(benchmark::State &state)
{
    othersFolder();
    const QueryCondition c = othersCondition(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        QueryListModel list;
        if (!list.open(OthersCheckQuery::ListSelect(c), c.values())) {
            state.SkipWithError("the list did not open");
            break;
        }
        rows = list.rowCount();
        for (int row = 0; row < rows; ++row)
            benchmark::DoNotOptimize(list.valueAt(row, 0));
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OthersList)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond);

// The floor: the sqlite3 shell running the same statement with the same values, its output thrown away (the
// shell's start is part of each run).
void BM_OthersListSqliteShell(benchmark::State &state)
{
    OthersBenchFolder &folder = othersFolder();
    const QueryCondition c = othersCondition(int(state.range(0)));
    QString sql = OthersCheckQuery::ListSelect(c);
    QString script = QStringLiteral(".output /dev/null\n");
    qsizetype mark = 0;
    for (int i = 0; i < c.values().size(); ++i) {
        mark = sql.indexOf(QLatin1Char('?'), mark);
        const QString numbered = QStringLiteral("?%1").arg(i + 1);
        sql.replace(mark, 1, numbered);
        mark += numbered.size();
        QString value = c.values()[i].toString();
        value.replace(QLatin1Char('\''), QStringLiteral("''"));
        const bool number = c.values()[i].typeId() == QMetaType::Int;
        // The shell reads an unquoted value as an expression: a text goes as an SQL literal inside double quotes.
        script += QStringLiteral(".parameter set ?%1 %2\n")
                      .arg(i + 1)
                      .arg(number ? value : QStringLiteral("\"'") + value + QStringLiteral("'\""));
    }
    // Once with the rows counted, to show that the shell reads what the list reads.
    QProcess counting;
    counting.start(QStringLiteral("sqlite3"), {folder.database()});
    counting.write((script.mid(script.indexOf(QLatin1Char('\n')) + 1) + QStringLiteral("select count(*) from (") + sql +
                    QStringLiteral(");\n"))
                       .toUtf8());
    counting.closeWriteChannel();
    counting.waitForFinished(-1);
    state.counters["rows"] = counting.readAllStandardOutput().trimmed().toDouble();
    script += sql + QStringLiteral(";\n");
    const QByteArray input = script.toUtf8();
    for (auto _ : state) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {folder.database()});
        shell.write(input);
        shell.closeWriteChannel();
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0 || !shell.readAllStandardError().isEmpty()) {
            state.SkipWithError("sqlite3 shell failed (is the sqlite3 package installed?)");
            break;
        }
    }
}
BENCHMARK(BM_OthersListSqliteShell)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
