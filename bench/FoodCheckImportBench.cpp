// The text import of check records: 10,000 lines through the parser and the applier (duplicate test, record and
// item per line, one transaction) into a database of 100,000 food-check records, beside a bound insert of the
// same rows in one transaction with nothing else. Each run imports lines of its own, so no run finds the previous
// one's rows as duplicates. Run: build/bench/foodcheck_import_bench
#include "foodcheck/JiDaTextImport.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "platform/HeapPolicy.h"
#include "resources/ProgramFolder.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int StoredRecords = 100000;
// Lines per import file and rows per bound-insert run; it is also the count BM_TextImport requires
// to be imported.
constexpr int FileLines = 10000;

TdmPublic *dm = nullptr;
// Shared by both benchmarks and incremented once per iteration, so each iteration of either one
// builds sample names that no other iteration used.
int runNumber = 0;

QStringList importFields(int run, int i)
{
    // The month comes from the run; the day, hour and minute come from the line. Run 3 with i =
    // 1500 gives 2026-04-17 01:00:00.
    return {QStringLiteral("2026-%1-%2 %3:%4:00")
                .arg(run % 12 + 1, 2, 10, QLatin1Char('0'))
                .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0')),
            QStringLiteral("x"), QStringLiteral("速测卡法"), QStringLiteral("GB/T 5009.199"),
            QStringLiteral("农药残留"), QStringLiteral("蔬菜类"), QStringLiteral("样品%1-%2").arg(run).arg(i),
            QString::number(i % 100), QStringLiteral("%"), QStringLiteral("检测员%1").arg(i % 7),
            QStringLiteral("东门市场"), QStringLiteral("城郊农场"), QStringLiteral("2kg"), QStringLiteral("TAVO-8"),
            QStringLiteral("y"), QStringLiteral("合格")};
}

QByteArray importFile(int run)
{
    QStringList lines;
    for (int i = 0; i < FileLines; ++i)
        lines << importFields(run, i).join(QLatin1Char('#'));
    // Fields are joined with '#' and lines with CR LF, with no break after the last line, and the
    // text is encoded as GBK so the timed parse starts from bytes.
    return Gbk::encode(lines.join(QStringLiteral("\r\n")));
}

void BM_TextImport(benchmark::State &state)
{
    for (auto _ : state) {
        // Building the file is paused out of the timing, so only Parse and Apply are measured.
        state.PauseTiming();
        const QByteArray file = importFile(++runNumber);
        state.ResumeTiming();
        QString failure;
        const JiDaText::Counts counts = JiDaText::Apply(JiDaText::Parse(file), &failure);
        // Anything short of all 10,000 lines imported counts as a failure; the message carries the
        // count and Apply's failure text.
        if (counts.imported != FileLines) {
            state.SkipWithError(qPrintable(QStringLiteral("imported %1: %2").arg(counts.imported).arg(failure)));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * FileLines);
}
BENCHMARK(BM_TextImport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The rows alone: one record and one item per line, bound, in one transaction.
void BM_BoundInsertInOneTransaction(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const int run = ++runNumber;
        QList<QStringList> rows;
        for (int i = 0; i < FileLines; ++i)
            rows << importFields(run, i);
        state.ResumeTiming();
        QSqlDatabase db = dm->Database();
        db.transaction();
        QSqlQuery record(db);
        record.prepare(QStringLiteral(
            "insert into T_FoodCheck (FoodCheckID, VerdictID, FarmID, GreatKind, LittleKind, SampleName, CheckUser, "
            "CheckDate, CheckType, CheckMethod, Company, Producer, SampleAmount, Instrument, DealWithResult) "
            "values (?, 1, '', ?, '其他', ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery item(db);
        item.prepare(QStringLiteral("insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID, VerdictID, "
                                    "CheckProject, ResultValue, Unit, CheckStandard) values (?, ?, 1, ?, ?, ?, ?)"));
        bool ok = true;
        for (const QStringList &f : rows) {
            const QString key = MyApp::NewGuidString();
            // Indices follow importFields, filling GreatKind, SampleName, CheckUser, CheckDate,
            // CheckMethod, Company, Producer, SampleAmount, Instrument and DealWithResult; fields
            // 1 and 14 go unused.
            const QVariantList recordValues = {key,   f[5],  f[6],  f[9],  f[0], f[2],
                                               f[10], f[11], f[12], f[13], f[15]};
            for (int i = 0; i < recordValues.size(); ++i)
                record.bindValue(i, recordValues[i]);
            const QVariantList itemValues = {MyApp::NewGuidString(), key, f[4], f[7], f[8], f[3]};
            for (int i = 0; i < itemValues.size(); ++i)
                item.bindValue(i, itemValues[i]);
            // Once a row fails, ok stays false and the short circuit skips all later inserts.
            ok = ok && record.exec() && item.exec();
        }
        if (!ok || !db.commit()) {
            db.rollback();
            state.SkipWithError("insert failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * FileLines);
}
BENCHMARK(BM_BoundInsertInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

bool fillFoodChecks()
{
    const QString records = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into T_FoodCheck (FoodCheckID, VerdictID, FarmID, GreatKind, LittleKind, SampleName, CheckUser, "
        "CheckDate, CheckType, CheckMethod, Company) "
        "select '{' || printf('%08d', i) || '}', 1, '', '蔬菜类', '其他', '样品' || i, '检测员' || (i % 7), "
        "datetime('2025-01-01', '+' || (i * 300) || ' seconds'), 1, '速测卡法', '东门市场' from n")
                                .arg(StoredRecords);
    const QString items = QStringLiteral(
        "insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID, VerdictID, CheckProject, ResultValue, Unit, "
        "CheckStandard) select 'i' || FoodCheckID, FoodCheckID, 1, '农药残留', '12', '%', 'GB/T 5009.199' "
        "from T_FoodCheck");
    // Items come after records because they are selected from T_FoodCheck; analyze then collects
    // planner statistics on the filled tables.
    return dm->ExecSQL(records, false) && dm->ExecSQL(items, false) && dm->ExecSQL(QStringLiteral("analyze"), false);
}

}  // namespace

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
    ProgramFolder::Layout(dir.path());
    HostLaunched = true;  // no compaction
    TdmPublic module;
    dm = &module;
    // The fill runs only if the connection succeeded, and either failure ends the program with 1
    // before any benchmark runs.
    if (!module.ConnectDatabase() || !fillFoodChecks()) {
        fprintf(stderr, "cannot prepare the database\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
