// The data module's costs: the compaction of a large database (beside a bare VACUUM INTO by the sqlite3 shell on
// the same file), the start-up's connect on it, the start while another program holds a write on the database
// (the start waits a moment for it, then goes on without the compaction), and the per-statement overhead of the
// helpers against plain QtSql.
//
//   bench_datamodule [--db-mb=1024] [--db-dir=<folder>] [benchmark options]
// --db-mb is the size of the generated database in megabytes (about 1 GB by default); --db-dir keeps the
// generated program folder between runs (a temporary folder otherwise).
#include "BenchDatabase.h"

#include "foundation/data/AccessOperator.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "platform/HeapPolicy.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

QString largeFolder;
QString smallFolder;

void useFolder(const QString &folder)
{
    qputenv("QUILLFIELD_HOME", QFile::encodeName(folder));
}

// The compaction the database actions run (they always rewrite the file), on the large database.
void BM_CompactDatabase(benchmark::State &state)
{
    useFolder(largeFolder);
    const QString file = TdmPublic::DatabasePath();
    for (auto _ : state) {
        if (!AccessOperator::CompactDatabase(file, QString(), QStringLiteral("2000"), QString())) {
            state.SkipWithError("CompactDatabase failed");
            break;
        }
    }
    state.counters["MB"] = double(QFile(file).size()) / (1024 * 1024);
}

// The start-up's connect on the same file once it has nothing to reclaim: the free-page count, quick_check, the
// connection and the schema check.
void BM_ConnectDatabaseAtStart(benchmark::State &state)
{
    useFolder(largeFolder);
    HostLaunched = false;
    const QString file = TdmPublic::DatabasePath();
    for (auto _ : state) {
        TdmPublic dm;
        if (!dm.ConnectDatabase()) {
            state.SkipWithError("ConnectDatabase failed");
            break;
        }
    }
    state.counters["MB"] = double(QFile(file).size()) / (1024 * 1024);
}

void BM_SqliteShellVacuumInto(benchmark::State &state)
{
    const QString file = QDir(largeFolder).filePath(TdmPublic::DatabaseFileName());
    const QString target = QDir(largeFolder).filePath(QStringLiteral("shellvacuum.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        QProcess shell;
        QString sqlTarget = target;
        sqlTarget.replace(QLatin1Char('\''), QStringLiteral("''"));
        shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral("VACUUM INTO '%1'").arg(sqlTarget)});
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0) {
            state.SkipWithError("sqlite3 shell failed (is the sqlite3 package installed?)");
            break;
        }
    }
    QFile::remove(target);
    state.counters["MB"] = double(QFile(file).size()) / (1024 * 1024);
}

QString writerFolder;

// The start on a database with room to reclaim while another program keeps a write transaction open on it: the
// start's compaction waits for the writer a moment and is left for a later start.
void BM_ConnectDatabaseWhileAnotherProgramWrites(benchmark::State &state)
{
    useFolder(writerFolder);
    HostLaunched = false;
    const QString file = TdmPublic::DatabasePath();
    sqlite3 *writer = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &writer) != SQLITE_OK ||
        sqlite3_exec(writer, "BEGIN EXCLUSIVE; INSERT INTO T_BenchFree (Filler) VALUES ('writer')", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(writer));
        sqlite3_close(writer);
        return;
    }
    for (auto _ : state) {
        TdmPublic dm;
        if (!dm.ConnectDatabase()) {
            state.SkipWithError("ConnectDatabase failed");
            break;
        }
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

std::unique_ptr<TdmPublic> smallDm;

// The small folder's data module, opened once for the overhead benchmarks.
TdmPublic &smallModule()
{
    if (!smallDm) smallDm = [] {
        useFolder(smallFolder);
        HostLaunched = true;  // no compaction: only statement costs are measured
        auto m = std::make_unique<TdmPublic>();
        m->ConnectDatabase();
        m->ExecSQL(QStringLiteral("create table if not exists T_B (ID integer primary key, Code text, Name text)"),
                   false);
        m->ExecSQL(QStringLiteral("delete from T_B"), false);
        m->Database().transaction();
        for (int i = 0; i < 1000; ++i)
            m->ExecSQL(QStringLiteral("insert into T_B values (?, ?, ?)"), false,
                       {i, QStringLiteral("C%1").arg(i), QStringLiteral("名称%1").arg(i)});
        m->Database().commit();
        return m;
    }();
    return *smallDm;
}

void BM_GetScalar(benchmark::State &state)
{
    TdmPublic &dm = smallModule();
    int i = 0;
    for (auto _ : state) {
        QString result;
        dm.GetScalar(QStringLiteral("select Name from T_B where ID = ?"), 0, result, {i++ % 1000});
        benchmark::DoNotOptimize(result);
    }
}

void BM_RawQtSqlScalar(benchmark::State &state)
{
    TdmPublic &dm = smallModule();
    QSqlDatabase db = dm.adoConn();
    int i = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select Name from T_B where ID = ?"));
        q.bindValue(0, i++ % 1000);
        QString result;
        if (q.exec() && q.next())
            result = q.value(0).toString();
        benchmark::DoNotOptimize(result);
    }
}

void BM_OpenQuery(benchmark::State &state)
{
    TdmPublic &dm = smallModule();
    QSqlQuery q(dm.adoConn());
    int rows = 0;
    for (auto _ : state) {
        dm.OpenQuery(q, QStringLiteral("select ID, Code, Name from T_B where ID < ?"), true, {int(state.range(0))});
        while (q.next())
            ++rows;
    }
    benchmark::DoNotOptimize(rows);
}

void BM_RawQtSqlQuery(benchmark::State &state)
{
    TdmPublic &dm = smallModule();
    QSqlQuery q(dm.adoConn());
    int rows = 0;
    for (auto _ : state) {
        q.finish();
        q.prepare(QStringLiteral("select ID, Code, Name from T_B where ID < ?"));
        q.bindValue(0, int(state.range(0)));
        q.exec();
        while (q.next())
            ++rows;
    }
    benchmark::DoNotOptimize(rows);
}

}  // namespace

BENCHMARK(BM_CompactDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ConnectDatabaseAtStart)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SqliteShellVacuumInto)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ConnectDatabaseWhileAnotherProgramWrites)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_GetScalar);
BENCHMARK(BM_RawQtSqlScalar);
BENCHMARK(BM_OpenQuery)->Arg(1)->Arg(100);
BENCHMARK(BM_RawQtSqlQuery)->Arg(1)->Arg(100);

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    QCoreApplication app(argc, argv);
    qint64 sizeMB = 1024;
    QString dir;
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--db-mb="))
            sizeMB = a.mid(8).toLongLong();
        else if (a.startsWith("--db-dir="))
            dir = QString::fromLocal8Bit(a.mid(9));
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    QTemporaryDir temp;
    if (dir.isEmpty())
        dir = temp.path();
    largeFolder = QDir(dir).filePath(QStringLiteral("large"));
    smallFolder = QDir(dir).filePath(QStringLiteral("small"));
    writerFolder = QDir(dir).filePath(QStringLiteral("writer"));
    qputenv("QUILLFIELD_REGISTRY", QFile::encodeName(QDir(dir).filePath(QStringLiteral("registry.conf"))));
    HeadlessPresenter presenter;
    Presenter::install(&presenter);
    try {
        std::fprintf(stderr, "preparing a database of %lld MB in %s ...\n", static_cast<long long>(sizeMB),
                     qPrintable(largeFolder));
        BenchDatabase::Make(largeFolder, sizeMB);
        BenchDatabase::Make(smallFolder, 0);
        BenchDatabase::MakeReclaimable(writerFolder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot prepare the databases: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    smallDm.reset();
    return 0;
}
