// The statistics of a year of pesticide results: the row sets of the summary by little kind and species over
// 1,000,000 results (20 little kinds, 500 species, 300 companies), beside a plain grouped count of the same rows.
#include "foundation/text/DateText.h"
#include "reports/CheckStatistics.h"
#include "reports/PublicDM.h"
#include "resources/ProgramFolder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Used both as the number of rows fill writes and as the per-iteration item count, so the reported
// rate is results per second.
constexpr int Results = 1000000;

// On failure the SQLite message, or a fallback when none is given, is copied into a std::string
// before sqlite3_free releases it, and then thrown.
void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string text = err ? err : "sqlite error";
        sqlite3_free(err);
        throw std::runtime_error(text);
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass temporary QByteArrays that
// are gone after the call.
void bindText(sqlite3_stmt *s, int i, const QByteArray &text)
{
    sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Kinds, species and a year of results, written straight through SQLite for speed.
void fill(const QString &file)
{
    // The file must already hold the tables that ProgramFolder::Layout created; fill only inserts
    // rows.
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the database");
    // One transaction around all inserts, so the million rows are committed once instead of once
    // per statement.
    exec(db, "BEGIN");
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T_LittleKind (LittleKindID, LittleKind) VALUES (?, ?)", -1, &s, nullptr);
    for (int k = 0; k < 20; ++k) {
        bindText(s, 1, QByteArray::number(k));
        bindText(s, 2, QStringLiteral("小类%1").arg(k).toUtf8());
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES (?, ?, ?)", -1, &s,
                       nullptr);
    // Species p belongs to little kind p % 20; for example, species 47 belongs to kind 7, so each
    // kind has 25 species.
    for (int p = 0; p < 500; ++p) {
        bindText(s, 1, QByteArray::number(p));
        bindText(s, 2, QByteArray::number(p % 20));
        bindText(s, 3, QStringLiteral("品种%1").arg(p).toUtf8());
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db,
                       "INSERT INTO T_VRESULT (SpecialsID, COMPANY, ICTNames, PROVIDERTYPE, RATE, TIMEDO, CHECKUNIT, "
                       "SONGJIANBASENUM, Descript, DealWithResult, DealWithAmount) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    // The fixed seed gives the same rows on every run, so timings compare across runs.
    QRandomGenerator random(28);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    const QByteArray providers[] = {"QCARD", "RP410", "TAVONT", ""};
    const QByteArray destroy = QStringLiteral("销毁").toUtf8();
    for (int i = 0; i < Results; ++i) {
        bindText(s, 1, QByteArray::number(random.bounded(500)));
        bindText(s, 2, QStringLiteral("被检单位%1").arg(random.bounded(300)).toUtf8());
        bindText(s, 3, QStringLiteral("类型%1").arg(random.bounded(6)).toUtf8());
        bindText(s, 4, providers[random.bounded(4)]);
        // RATE is spread from 0.00 to 99.99 in steps of 0.01.
        sqlite3_bind_double(s, 5, random.bounded(10000) / 100.0);
        // TIMEDO falls anywhere in the 366 days of 2024, starting from its first midnight.
        bindText(s, 6, DateText::Format(start.addSecs(random.bounded(366 * 86400))).toUtf8());
        bindText(s, 7, QStringLiteral("检测站").toUtf8());
        sqlite3_bind_double(s, 8, random.bounded(1, 50));
        // Every 50th result (i = 0, 50, 100, …) gets a Descript text, 20,000 rows in all.
        if (i % 50 == 0)
            bindText(s, 9, QStringLiteral("复检").toUtf8());
        else
            sqlite3_bind_null(s, 9);
        // Every 20th result gets a DealWithResult text and an amount of 2, 50,000 rows; i = 0 gets
        // both this and the Descript text.
        if (i % 20 == 0) {
            bindText(s, 10, destroy);
            sqlite3_bind_double(s, 11, 2);
        } else {
            sqlite3_bind_null(s, 10);
            sqlite3_bind_null(s, 11);
        }
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<reportslib::TdmPublic> dm;
    reportslib::StatCondition year;
    Folder()
    {
        qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
        qputenv("QUILLFIELD_REGISTRY", (dir.path() + QStringLiteral("/.registry.conf")).toUtf8());
        ProgramFolder::Layout(dir.path());
        // The database is filled before the data module connects, so the connect sees the full
        // file.
        fill(dir.filePath(QStringLiteral("NORVEXdb.mdb")));
        dm = std::make_unique<reportslib::TdmPublic>();
        if (!dm->ConnectDatabase())
            throw std::runtime_error("cannot connect");
        // The condition spans 2024-01-01 through 2024-12-31 as day counts; the other two arguments
        // are passed as they stand.
        year = reportslib::StatCondition::Build(DateText::ToDayCount(QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
                                                DateText::ToDayCount(QDateTime(QDate(2024, 12, 31), QTime(0, 0))),
                                                50, QStringLiteral("全部"));
    }
};

// Built on the first call, which every benchmark makes before its timed loop, so filling the
// million rows is never timed.
Folder &folder()
{
    static Folder f;
    return f;
}

void BM_SummaryRowsByLittleKind(benchmark::State &state)
{
    const reportslib::StatCondition &year = folder().year;
    for (auto _ : state) {
        const auto rows = reportslib::StatSummaryRows(reportslib::StatGrouping::LittleKind, year);
        // Both sizes are summed and kept so the result is used and the call cannot be optimised
        // away.
        benchmark::DoNotOptimize(rows.groups.size() + rows.details.size());
    }
    state.SetItemsProcessed(state.iterations() * Results);
}
BENCHMARK(BM_SummaryRowsByLittleKind)->Unit(benchmark::kMillisecond);

void BM_SummaryRowsByCompany(benchmark::State &state)
{
    const reportslib::StatCondition &year = folder().year;
    for (auto _ : state) {
        const auto rows = reportslib::StatSummaryRows(reportslib::StatGrouping::Company, year);
        benchmark::DoNotOptimize(rows.details.size());
    }
    state.SetItemsProcessed(state.iterations() * Results);
}
BENCHMARK(BM_SummaryRowsByCompany)->Unit(benchmark::kMillisecond);

// The floor: one grouped count of the same rows per little kind and species.
void BM_PlainGroupedCount(benchmark::State &state)
{
    folder();
    for (auto _ : state) {
        // The query is built and prepared inside the loop, so preparation counts in the time, as
        // it does for the summary calls.
        QSqlQuery q(folder().dm->adoConn());
        q.prepare(QStringLiteral("select s.LittleKindID, t.SpecialsID, count(*) from T_VRESULT as t left join T_SPECIALS "
                                 "as s on s.SpecialsID = t.SpecialsID where t.TIMEDO >= ? and t.TIMEDO <= ? group by 1, 2"));
        // The bounds compare as text against TIMEDO, and the grouping yields one row per
        // little-kind-and-species pair found; only the rows are counted.
        q.addBindValue(QStringLiteral("2024-01-01"));
        q.addBindValue(QStringLiteral("2025-01-01 00:00:00"));
        q.exec();
        int rows = 0;
        while (q.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * Results);
}
BENCHMARK(BM_PlainGroupedCount)->Unit(benchmark::kMillisecond);

}  // namespace
