// The pesticide result history on a station of many years: 1,000,000 results over 300 species, 200 origins, 20
// checkers and the real instrument codes. Measured: a month's query from "查询" to the count and the first screen
// of rows (the list's joins and order, opened as the window opens it), beside the bare count on T_VRESULT and the
// first screen of the joined select; and the statistics window's tables for that month beside the bare groupings.
// All on the same file in the same run.
//
//   history_bench [--db-dir=<folder>] [benchmark options]
// --db-dir keeps the generated program folder between runs (a temporary folder otherwise).
#include "bench/VResultGenerator.h"

#include "foundation/data/PublicDM.h"
#include "foundation/query/QueryListModel.h"
#include "pesticide/PesticideStat.h"
#include "pesticide/ResultHistory.h"
#include "platform/HeapPolicy.h"
#include "resources/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace {

constexpr int HistoryResults = 1000000;
constexpr int FirstScreen = 40;

// A month in the middle of the generated years.
ResultHistory::Filter monthFilter()
{
    ResultHistory::Filter f;
    f.begin = QDate(2020, 6, 1);
    f.end = QDate(2020, 6, 30);
    return f;
}

void BM_HistoryMonthQuery(benchmark::State &state)
{
    const QueryCondition c = ResultHistory::Condition(monthFilter(), 50);
    int count = 0;
    for (auto _ : state) {
        QueryListModel list;
        list.setOpeningRows(ResultHistory::OpeningRows);  // as the window opens it
        if (!list.open(ResultHistory::Select(c), c.values(), ResultHistory::Count(c))) {
            state.SkipWithError("the list failed");
            break;
        }
        count = list.recordCount();
        for (int row = 0; row < FirstScreen && row < list.rowCount(); ++row)
            benchmark::DoNotOptimize(list.data(list.index(row, 3)));
    }
    state.counters["rows"] = count;
}

// The same month bare: the count on T_VRESULT alone and the first screen of the list's joined select, newest first.
void BM_BareMonthSelect(benchmark::State &state)
{
    const QVariantList bounds{QStringLiteral("2020-06-01"), QStringLiteral("2020-07-01")};
    const QString joined = QStringLiteral(
        "SELECT T_VRESULT.*, s.Specials, sk.LittleKind AS specialskind, p.ProducePlace, p.ProducePlaceType, "
        "u.UserName, uu.UseUnitName AS UseUnitName FROM T_VRESULT "
        "LEFT JOIN T_PRODUCEPLACE AS p ON p.ProducePlaceID = T_VRESULT.ProducePlaceID "
        "LEFT JOIN T_SPECIALS AS s ON s.SpecialsID = T_VRESULT.SpecialsID "
        "LEFT JOIN T_USERINFO AS u ON u.UserID = T_VRESULT.UserID "
        "LEFT JOIN T_LittleKind AS sk ON sk.LittleKindID = s.LittleKindID "
        "LEFT JOIN T_UseUnit AS uu ON uu.UseUnitID = T_VRESULT.UseUnitID "
        "WHERE T_VRESULT.TIMEDO >= ? and T_VRESULT.TIMEDO < ? ORDER BY T_VRESULT.TIMEDO DESC, T_VRESULT.Channel");
    for (auto _ : state) {
        QSqlQuery q(dmPublic->adoConn());
        TdmPublic::ExecBound(q, QStringLiteral("select count(*) from T_VRESULT where TIMEDO >= ? and TIMEDO < ?"), bounds);
        q.next();
        benchmark::DoNotOptimize(q.value(0));
        q.setForwardOnly(true);
        TdmPublic::ExecBound(q, joined, bounds);
        for (int row = 0; row < FirstScreen && q.next(); ++row)
            benchmark::DoNotOptimize(q.value(6));
    }
}

void BM_StatTablesOfAMonth(benchmark::State &state)
{
    const QueryCondition rows = ResultHistory::RowsOf(ResultHistory::Condition(monthFilter(), 50));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PesticideStat::CompanyTable(rows, 50));
        benchmark::DoNotOptimize(PesticideStat::SpeciesTable(rows, 50));
    }
}

// The two groupings of the month on the table alone.
void BM_BareMonthGroups(benchmark::State &state)
{
    const QVariantList bounds{QStringLiteral("2020-06-01"), QStringLiteral("2020-07-01")};
    for (auto _ : state)
        for (const char *column : {"COMPANY", "SpecialsID"}) {
            QSqlQuery q(dmPublic->adoConn());
            TdmPublic::ExecBound(q,
                                 QStringLiteral("select %1, sum(RATE < 50), sum(RATE >= 50), count(*) from T_VRESULT "
                                                "where TIMEDO >= ? and TIMEDO < ? group by 1")
                                     .arg(QLatin1String(column)),
                                 bounds);
            while (q.next())
                benchmark::DoNotOptimize(q.value(3));
        }
}

BENCHMARK(BM_HistoryMonthQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMonthSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatTablesOfAMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMonthGroups)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    QCoreApplication app(argc, argv);
    QString folder;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--db-dir=", 9) == 0) {
            folder = QString::fromLocal8Bit(argv[i] + 9);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    std::unique_ptr<QTemporaryDir> temp;
    if (folder.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>();
        folder = temp->path();
    }
    folder = QDir(folder).absolutePath() + QLatin1Char('/');
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("NORVEXdb.mdb");
    const bool fresh = !QFile::exists(file);
    ProgramFolder::Layout(folder);
    if (fresh) {
        VResultGenerator::AddDictionaries(file);
        VResultGenerator::Fill(file, HistoryResults);
    }
    qputenv("QUILLFIELD_HOME", QFile::encodeName(folder));
    TdmPublic dm;
    if (!dm.ConnectDatabase())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
