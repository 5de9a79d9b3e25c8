// The cost of durability: one pesticide result saved through TCheckResultProc (its own transaction) with the
// connection's commits synced to the disk (synchronous=FULL, what the program does) beside the former mode that
// synced only at checkpoints (NORMAL), and the two alternated in one loop with their ratio. The figures are those of
// the disk that holds the temporary folder (TMPDIR): on a tmpfs a sync costs nothing.
// Run: build/bench/durability_bench [--benchmark_filter=...]
#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/MyApp.h"
#include "instruments/CheckResultProc.h"
#include "resources/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

TdmPublic *dm = nullptr;

ResultRecord durableResult(int n)
{
    ResultRecord r;
    r.Channel = QString::number(n % 8 + 1);
    r.SpecialsID = QStringLiteral("S1");
    r.ProducePlaceID = QStringLiteral("P1");
    r.UserID = QStringLiteral("U01");
    r.CheckUnit = QStringLiteral("城东检测站");
    r.Rate = (n * 37 % 10000) / 100.0;
    r.TimeDo = QDateTime(QDate(2026, 3, 3), QTime(8, 0)).addSecs(n);
    r.Company = QStringLiteral("东门市场");
    r.ProviderType = QStringLiteral("TAVONT");
    r.VResultGUID = MyApp::NewGuidString();
    return r;
}

void setSynchronous(bool full)
{
    sqlite3_exec(BulkStatement::Handle(dm->Database()), full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                 nullptr, nullptr, nullptr);
}

int saved = 0;

bool saveOne()
{
    ResultRecord r = durableResult(++saved);
    return TCheckResultProc().InsertResult(r);
}

// state.range(0): 0 NORMAL (before), 1 FULL (now).
void BM_SaveResult(benchmark::State &state)
{
    setSynchronous(state.range(0) == 1);
    for (auto _ : state) {
        if (!saveOne())
            state.SkipWithError("save failed");
    }
    setSynchronous(true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveResult)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMicrosecond);

// Both modes in turn, so that the disk's moods fall on both alike: the mean of each and FULL / NORMAL.
void BM_SaveResultFullOverNormal(benchmark::State &state)
{
    qint64 normalNs = 0;
    qint64 fullNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (const bool full : {false, true}) {
            setSynchronous(full);
            timer.start();
            if (!saveOne())
                state.SkipWithError("save failed");
            (full ? fullNs : normalNs) += timer.nsecsElapsed();
        }
    }
    setSynchronous(true);
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["normal_us"] = normalNs / n / 1000;
    state.counters["full_us"] = fullNs / n / 1000;
    state.counters["full_over_normal"] = normalNs > 0 ? double(fullNs) / double(normalNs) : 0;
}
BENCHMARK(BM_SaveResultFullOverNormal)->Unit(benchmark::kMicrosecond)->Iterations(300);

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
    if (!module.ConnectDatabase()) {
        fprintf(stderr, "cannot open the database\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
