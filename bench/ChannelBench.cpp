// The pesticide channel windows: 32 channels taking readings at once (time per reading from its arrival to the
// chart point and the T_MIN2PLUS row), and the inhibition rate over a stored 3-minute control.
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "pesticide/ChannelReadings.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "platform/HeapPolicy.h"
#include "resources/ProgramFolder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

class OpenInstrument : public SettingsInstrument
{
public:
    int DriverType() const override { return 26; }  // a 32-channel tester
    bool ChannelOpened(int) const override { return true; }
    void Activate() override {}
    void Deactivate() override {}
    bool Active() const override { return true; }
    void OpenChannel(int) override {}
    void CloseChannel(int) override {}
};

// The environment variables are set before ProgramFolder::Layout and before the data module is
// built and connected, so the database the benchmarks write to is the one inside the temporary
// folder.
struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<TdmPublic> dm;
    OpenInstrument instrument;
    Folder()
    {
        qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
        qputenv("QUILLFIELD_REGISTRY", (dir.path() + QStringLiteral("/.registry.conf")).toUtf8());
        ProgramFolder::Layout(dir.path());
        HostLaunched = true;  // no compaction
        dm = std::make_unique<TdmPublic>();
        dm->ConnectDatabase();
        MainInstrument::attach(&instrument);
    }
};

// A function-local static built on the first call, so both benchmarks share one folder, one data
// module and one attached instrument, and setup runs once outside any timed loop.
Folder &folder()
{
    static Folder f;
    return f;
}

void BM_ThirtyTwoChannelsReading(benchmark::State &state)
{
    // Called only for its side effect: the instrument must be attached before the windows are
    // constructed.
    folder();
    std::vector<std::unique_ptr<TFrmCheckPesticideChild>> windows;
    for (int channel = 1; channel <= 32; ++channel) {
        windows.push_back(std::make_unique<TFrmCheckPesticideChild>(channel));
        // Every window is put into state 1 before it receives readings and is reset to 0 once the
        // loop ends.
        windows.back()->SetAnalysisState(1);
    }
    double second = 0;
    for (auto _ : state) {
        // Each iteration is one new second for all 32 windows, with y falling 0.01 per second; at
        // iteration 100, x = 100 and y = 59.
        second += 1;
        for (auto &w : windows) {
            double x = second, y = 60 - second * 0.01;
            w->ReceiveCheckdata(x, y);
        }
    }
    // One reading per window per iteration, so items = iterations × 32.
    state.SetItemsProcessed(state.iterations() * 32);
    for (auto &w : windows)
        w->SetAnalysisState(0);
}
BENCHMARK(BM_ThirtyTwoChannelsReading)->Unit(benchmark::kMicrosecond);

void BM_RateOverStoredControl(benchmark::State &state)
{
    folder();
    TFrmCheckPesticideChild w(1);
    // Stores 181 control points, s = 0..180 seconds, with the sums' terms precomputed; for s = 10,
    // YI = 93, XI2 = 100, XIYI = 930.
    for (int s = 0; s <= 180; ++s)
        folder().dm->ExecSQL(QStringLiteral("INSERT INTO T_CONTRAST (CONTRASTNOSTDID, VINDEX, XI, YI, XI2, XIYI) "
                                            "VALUES ('bench', ?, ?, ?, ?, ?)"),
                             false, {s, s, 95 - 0.2 * s, s * s, s * (95 - 0.2 * s)});
    // Loads the control just stored under the name 'bench' and feeds 181 readings with y = 90 −
    // 0.05·s in state 2; all of this is setup, and only CalcInhibitionRate is timed.
    w.LoadContrastCurve(QStringLiteral("bench"), false, 1);
    w.SetAnalysisState(2);
    for (int s = 0; s <= 180; ++s) {
        double x = s, y = 90 - 0.05 * s;
        w.ReceiveCheckdata(x, y);
    }
    w.SetAnalysisState(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.CalcInhibitionRate());
}
BENCHMARK(BM_RateOverStoredControl)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    // Qt reads QT_QPA_PLATFORM when QApplication is constructed, so it must be set before that
    // line for the windows to run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Detaches the instrument while the static Folder that owns it still exists, so no pointer to
    // it is left once Folder is destroyed at exit.
    MainInstrument::attach(nullptr);
    return 0;
}
