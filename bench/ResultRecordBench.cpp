// Pesticide results: saves per second through TCheckResultProc (each save its own transaction), what the sync of
// each commit to the disk costs them (synchronous=FULL, what the program does, beside NORMAL, which syncs only at
// checkpoints; the figures are those of the disk that holds TMPDIR: on a tmpfs a sync costs nothing), and a
// one-month date-range query over a T_VRESULT of 1,000,000 rows through TdmPublic, beside the same query in the
// sqlite3 shell. Run: build/bench/results_bench [--benchmark_filter=...]
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "instruments/CheckResultProc.h"
#include "resources/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int TableRows = 1000000;
// One month of the three years the rows span (a row every 95 seconds: about 28,000 rows a month).
const QString MonthQuery = QStringLiteral(
    "select * from T_VRESULT where TIMEDO >= '2024-03-01' and TIMEDO < '2024-04-01' order by TIMEDO");

TdmPublic *dm = nullptr;

ResultRecord sampleResult(int n)
{
    ResultRecord r;
    r.Channel = QString::number(n % 8 + 1);
    r.SpecialsID = QStringLiteral("S1");
    r.ProducePlaceID = QStringLiteral("P1");
    r.UserID = QStringLiteral("U01");
    r.CheckUnit = QStringLiteral("城东检测站");
    r.Rate = (n * 37 % 10000) / 100.0;
    r.TimeDo = QDateTime(QDate(2026, 3, 3), QTime(8, 0)).addSecs(n);
    r.Producer = QStringLiteral("O'Brien");
    r.Company = QStringLiteral("东门市场");
    r.ProviderType = QStringLiteral("TAVONT");
    r.VResultGUID = MyApp::NewGuidString();
    return r;
}

void BM_InsertResult(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        ResultRecord r = sampleResult(++n);
        if (!TCheckResultProc().InsertResult(r))
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations());
    dm->ExecSQL(QStringLiteral("delete from T_VRESULT where TIMEDO >= '2026-01-01'"), false);
}
BENCHMARK(BM_InsertResult)->Unit(benchmark::kMicrosecond);

void setSynchronous(bool full)
{
    QSqlQuery(dm->Database()).exec(full ? QStringLiteral("PRAGMA synchronous=FULL")
                                        : QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// One save in each mode in turn, so that the disk's moods fall on both alike: the mean of each and FULL / NORMAL.
void BM_SaveResultFullOverNormal(benchmark::State &state)
{
    int n = 0;
    qint64 normalNs = 0;
    qint64 fullNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (const bool full : {false, true}) {
            setSynchronous(full);
            ResultRecord r = sampleResult(++n);
            timer.start();
            if (!TCheckResultProc().InsertResult(r))
                state.SkipWithError("insert failed");
            (full ? fullNs : normalNs) += timer.nsecsElapsed();
        }
    }
    setSynchronous(true);
    const double runs = double(std::max<qint64>(1, state.iterations()));
    state.counters["normal_us"] = normalNs / runs / 1000;
    state.counters["full_us"] = fullNs / runs / 1000;
    state.counters["full_over_normal"] = normalNs > 0 ? double(fullNs) / double(normalNs) : 0;
    dm->ExecSQL(QStringLiteral("delete from T_VRESULT where TIMEDO >= '2026-01-01'"), false);
}
BENCHMARK(BM_SaveResultFullOverNormal)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_AutoSaveResult(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        if (!TCheckResultProc().AutoSaveResult(sampleResult(++n), 0))
            state.SkipWithError("auto-save failed");
    }
    state.SetItemsProcessed(state.iterations());
    dm->ExecSQL(QStringLiteral("delete from T_AUTOSAVE_VRESULT"), false);
}
BENCHMARK(BM_AutoSaveResult)->Unit(benchmark::kMicrosecond);

void BM_MonthQueryThroughTdmPublic(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q;
        if (!dm->OpenQuery(q, MonthQuery, true, {})) {
            state.SkipWithError("query failed");
            break;
        }
        rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MonthQueryThroughTdmPublic)->Unit(benchmark::kMillisecond);

// The same rows read forward only, as a report or an export that reads each row once can ask for them.
void BM_MonthQueryForwardOnly(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q(dm->Database());
        q.setForwardOnly(true);
        if (!q.exec(MonthQuery)) {
            state.SkipWithError("query failed");
            break;
        }
        rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MonthQueryForwardOnly)->Unit(benchmark::kMillisecond);

// The same statement in the sqlite3 shell (a process per run, output thrown away): what the engine alone costs.
void BM_MonthQueryInSqlite3Shell(benchmark::State &state)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(shell, {QStringLiteral("-readonly"), TdmPublic::DatabasePath(), MonthQuery});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}
BENCHMARK(BM_MonthQueryInSqlite3Shell)->Unit(benchmark::kMillisecond);

// The shell started with an empty statement: the start-up part of the figure above.
void BM_Sqlite3ShellStartOnly(benchmark::State &state)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(shell, {QStringLiteral("-readonly"), TdmPublic::DatabasePath(), QStringLiteral("select 1")});
        p.waitForFinished(-1);
    }
}
BENCHMARK(BM_Sqlite3ShellStartOnly)->Unit(benchmark::kMillisecond);

bool fillResults()
{
    const QString sql = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into T_VRESULT (Channel, SpecialsID, ProducePlaceID, UserID, CHECKUNIT, RATE, TIMEDO, PRODUCER, "
        "COMPANY, ICTNames, PROVIDERTYPE, SONGJIANDATE, SONGJIANBASENUM, UseUnitID, SampleNo, VResultGUID, ISSEND, "
        "UPLOADDATE) "
        "select i % 8 + 1, 'S' || (i % 50), 'P' || (i % 20), 'U0' || (i % 5), '城东检测站', (i * 37 % 10000) / 100.0, "
        "datetime('2022-01-01', '+' || (i * 95) || ' seconds'), '生产单位' || (i % 300), '被检单位' || (i % 700), "
        "'批发市场', 'TAVONT', date('2022-01-01', '+' || (i * 95 / 86400) || ' days'), 10, 1, "
        "strftime('%y%m', datetime('2022-01-01', '+' || (i * 95) || ' seconds')) || printf('%06d', i % 1000000), "
        "'{' || hex(randomblob(16)) || '}', i % 2, "
        "case when i % 2 = 1 then datetime('2022-01-02', '+' || (i * 95) || ' seconds') end from n")
                            .arg(TableRows);
    return dm->ExecSQL(sql, false) && dm->ExecSQL(QStringLiteral("analyze"), false);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
    ProgramFolder::Layout(dir.path());
    HostLaunched = true;  // no compaction
    TdmPublic module;
    dm = &module;
    if (!module.ConnectDatabase() || !fillResults()) {
        fprintf(stderr, "cannot prepare the database\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
