// Start-up of the program, from process start to the main window shown (offscreen), on a program folder whose
// T_VRESULT holds 1,000,000 rows and no free pages: the interactive start with password-free login (its compaction
// finds nothing to reclaim) and the market-mode start (no compaction); and the schema check of the start-up on
// that up-to-date database. Run with --benchmark_repetitions for more runs; medians are reported.
#include "bench/VResultGenerator.h"
#include "foundation/settings/MyReg.h"
#include "foundation/data/SchemaUpgrade.h"
#include "resources/ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int ResultRows = 1000000;

struct Folder {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QLatin1Char('/'); }
};

Folder &folder()
{
    static std::unique_ptr<Folder> f = [] {
        auto made = std::make_unique<Folder>();
        ProgramFolder::Layout(made->dir.path());
        VResultGenerator::Fill(made->path() + QStringLiteral("NORVEXdb.mdb"), ResultRows);
        // A user who logs in without a dialog, and the same user for market mode.
        VResultGenerator::AddUser(made->path() + QStringLiteral("NORVEXdb.mdb"), QStringLiteral("bench"),
                                  QStringLiteral("bench"), QStringLiteral("Bench"));
        qputenv("QUILLFIELD_HOME", made->dir.path().toUtf8());
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NoNeedPassWD"), false, QStringLiteral("Y"));
        MyReg::WriteSystemString(QStringLiteral("UserCode"), QStringLiteral("bench"));
        // The instrument listens on a free UDP port, so that no serial port of the machine is needed.
        MyReg::WriteSystemInteger(QStringLiteral("PortType"), 2);
        MyReg::WriteSystemInteger(QStringLiteral("SocketPort"), 0);
        return made;
    }();
    return *f;
}

void runStart(benchmark::State &state, const QStringList &arguments)
{
    Folder &f = folder();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLFIELD_HOME"), f.dir.path());
    env.insert(QStringLiteral("QUILLFIELD_REGISTRY"), f.path() + QStringLiteral(".registry.conf"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), f.path() + QStringLiteral(".runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLFIELD_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    QDir().mkpath(f.path() + QStringLiteral(".runtime"));
    QFile::setPermissions(f.path() + QStringLiteral(".runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        program.start(QStringLiteral(QUILLFIELD_EXE), arguments);
        if (!program.waitForFinished(120000) || program.exitCode() != 0) {
            state.SkipWithError("the program did not show its main window");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_StartInteractive(benchmark::State &state)
{
    runStart(state, {});
}

void BM_StartMarket(benchmark::State &state)
{
    runStart(state, {QStringLiteral("Selvantis"), QStringLiteral("bench")});
}

// What an up-to-date database costs the start-up: the embedded schema read and hashed, one pragma read.
void BM_UpgradeCheckUpToDate(benchmark::State &state)
{
    Folder &f = folder();
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(f.path() + QStringLiteral("NORVEXdb.mdb")).constData(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        QString error;
        if (!SchemaUpgrade::Upgrade(db, SchemaUpgrade::EmbeddedSchema(), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
    }
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_StartInteractive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_StartMarket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_UpgradeCheckUpToDate)->Unit(benchmark::kMicrosecond);
