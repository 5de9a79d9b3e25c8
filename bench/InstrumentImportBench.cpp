// Imports of instrument export files on a station with 1,000,000 stored results: 10,000 workbook rows through the
// other-device importer (dictionary look-ups and the duplicate test per row) beside bare bound inserts of the same
// rows in the same transactions, and a .dat file of 10,000 NCY-01 records parsed and imported beside bare bound
// inserts of its rows. Each run imports rows of its own, so no run finds the previous one's rows as duplicates.
// Run: build/bench/instrument_import_bench
#include "bench/VResultGenerator.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "instruments/OtherDeviceImport.h"
#include "instruments/RecordFiles.h"
#include "platform/HeapPolicy.h"
#include "resources/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int StoredResults = 1000000;
constexpr int FileRows = 10000;

int importRun = 0;

const QStringList ImportBenchFields = {"编号", "品种", "检测员", "抑制率", "检测时间", "被检单位", "产地"};

TMemDataSet workbookRows(int run)
{
    TMemDataSet t;
    t.fieldNames = ImportBenchFields;
    for (int i = 0; i < FileRows; ++i)
        t.records << QStringList{QStringLiteral("R%1-%2").arg(run).arg(i), QStringLiteral("白菜"),
                                 QStringLiteral("检测员%1").arg(i % 5), QString::number(i % 100),
                                 QStringLiteral("2026-%1-%2 %3:%4:%5")
                                     .arg(run % 12 + 1, 2, 10, QLatin1Char('0'))
                                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                     .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                                     .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(i % 60, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("东门市场"), QStringLiteral("本地")};
    return t;
}

void BM_OtherDeviceImport(benchmark::State &state)
{
    OtherDevice::FieldMap map;
    for (const char *pair : {"SampleNo=编号", "SPECIALSID=品种", "USERS=检测员", "rate=抑制率", "timedo=检测时间",
                             "company=被检单位", "frp_id=产地"}) {
        const QString line = QString::fromUtf8(pair);
        map << std::make_pair(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    QList<int> rows;
    for (int i = 0; i < FileRows; ++i)
        rows << i;
    for (auto _ : state) {
        state.PauseTiming();
        const TMemDataSet file = workbookRows(++importRun);
        state.ResumeTiming();
        const auto counts = OtherDevice::Importer(map, QStringLiteral("BENCH")).Import(file, rows);
        if (counts.imported != FileRows) {
            state.SkipWithError("not every row was imported");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * FileRows);
}
BENCHMARK(BM_OtherDeviceImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// The rows of a workbook written by bare bound inserts, one statement each, in transactions of as many rows as the
// importer writes in one.
bool bareWorkbookInserts(const TMemDataSet &file)
{
    QSqlDatabase db = dmPublic->Database();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into T_VRESULT (SampleNo, UserID, Rate, TimeDo, Company, ProviderType) "
                                  "values (?, ?, ?, ?, ?, 'BENCH')"));
    bool ok = true;
    for (qsizetype n = 0; n < file.records.size(); ++n) {
        if (n % OtherDevice::RowsPerTransaction == 0)
            ok = ok && db.transaction();
        const QStringList &r = file.records[n];
        insert.bindValue(0, r[0]);
        insert.bindValue(1, r[2]);
        insert.bindValue(2, r[3].toDouble());
        insert.bindValue(3, r[4]);
        insert.bindValue(4, r[5]);
        ok = ok && insert.exec();
        if ((n + 1) % OtherDevice::RowsPerTransaction == 0 || n + 1 == file.records.size())
            ok = ok && db.commit();
    }
    return ok;
}

void BM_BareBoundInserts(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const TMemDataSet file = workbookRows(++importRun);
        state.ResumeTiming();
        if (!bareWorkbookInserts(file)) {
            state.SkipWithError("insert failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * FileRows);
}
BENCHMARK(BM_BareBoundInserts)->Unit(benchmark::kMillisecond)->Iterations(2);

QByteArray ncyBenchRecord(int i)
{
    QByteArray r(NcyDatFile::RecordSize, '\0');
    int p = 0;
    const auto put = [&](const QByteArray &t) {
        r[p + 2] = char(t.size());
        r.replace(p + 4, t.size(), t);
        p += int(t.size()) + 4;
    };
    put(QByteArray::number(10000000 + i));
    const QByteArray name = Gbk::encode(QStringLiteral("摊位%1").arg(i % 50));
    r[p + 2] = char(name.size());
    r.replace(p + 4, name.size(), name);
    p += int(name.size()) + 4 + 4;  // a zero flag: the variety follows at once
    put(Gbk::encode(QStringLiteral("白菜")));
    r[p] = char(i % 250);
    p += 2;
    put(Gbk::encode(QStringLiteral("本地")));
    put(QByteArray::number(i % 100) + '%');
    put(Gbk::encode(QStringLiteral("检测员")));
    r[p + 3] = char(i % 256);
    r[p + 4] = char(i % 30);
    r[p + 5] = char(0xD5 + i % 20);
    r[p + 6] = char(0xE1);
    return r;
}

void BM_NcyDatParseAndImport(benchmark::State &state)
{
    QByteArray dat;
    for (int i = 0; i < FileRows; ++i)
        dat += ncyBenchRecord(i);
    for (auto _ : state) {
        const auto records = NcyDatFile::ParseAll(dat, FileRows);
        if (!records || NcyDatFile::Apply(*records).imported != FileRows) {
            state.SkipWithError("the file was not imported");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * FileRows);
}
BENCHMARK(BM_NcyDatParseAndImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// The file's rows bare: one bound insert each of the values the import stores, as it stores them: each row its own
// commit without a wait for the disk, and the -wal synced once at the end, as the import does.
void BM_NcyDatBareInserts(benchmark::State &state)
{
    QByteArray dat;
    for (int i = 0; i < FileRows; ++i)
        dat += ncyBenchRecord(i);
    const auto records = NcyDatFile::ParseAll(dat, FileRows);
    // The file names one variety and one origin: their keys, as the import looks them up.
    const QVariant specials = dmPublic->Scalar(QStringLiteral("select SpecialsID from T_SPECIALS where Specials = ?"),
                                               {QStringLiteral("白菜")});
    const QVariant place = dmPublic->Scalar(
        QStringLiteral("select ProducePlaceID from T_PRODUCEPLACE where ProducePlace = ?"), {QStringLiteral("本地")});
    for (auto _ : state) {
        QSqlQuery insert(dmPublic->Database());
        insert.prepare(QStringLiteral("insert into T_VRESULT (SampleNo, SpecialsID, ProducePlaceID, RATE, "
                                      "SONGJIANBASENUM, TIMEDO, COMPANY, CHECKUNIT, Descript, PROVIDERTYPE) "
                                      "values (?,?,?,?,?,?,?,?,?,'NCY01')"));
        QSqlQuery(dmPublic->Database()).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        bool ok = records.has_value();
        for (const NcyDatFile::Record &r : records.value_or(QList<NcyDatFile::Record>())) {
            const QVariantList values{r.cardNo, specials, place,       r.result.toDouble(), r.quantity.toDouble(),
                                      r.tested, r.name,   r.inspector, r.remark};
            for (int i = 0; i < values.size(); ++i)
                insert.bindValue(i, values[i]);
            ok = ok && insert.exec();
        }
        QSqlQuery(dmPublic->Database()).exec(QStringLiteral("PRAGMA synchronous=FULL"));
        const int wal = ::open(QFile::encodeName(TdmPublic::DatabasePath() + QStringLiteral("-wal")).constData(),
                               O_RDONLY | O_CLOEXEC);
        ok = ok && wal >= 0 && ::fsync(wal) == 0;
        if (wal >= 0)
            ::close(wal);
        if (!ok) {
            state.SkipWithError("insert failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * FileRows);
}
BENCHMARK(BM_NcyDatBareInserts)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
    ProgramFolder::Layout(dir.path());
    VResultGenerator::Fill(dir.filePath(QStringLiteral("NORVEXdb.mdb")), StoredResults);
    HostLaunched = true;  // no compaction
    TdmPublic module;
    // One run of rows before the measured ones: whichever line ran first paid for the log file's growth and the
    // first reads of the tables' last pages.
    if (!module.ConnectDatabase() || !bareWorkbookInserts(workbookRows(++importRun))) {
        fprintf(stderr, "cannot open the database\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
