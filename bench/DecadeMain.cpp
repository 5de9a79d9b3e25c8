// decade_bench: the program's paths on a station after ten years (bench/DecadeStation.h), each beside the plain
// SQLite (or libxlsxwriter) loop doing the same reads and writes: BM_<Path> and BM_Bare<Path>. Windows and grids
// run on the offscreen platform unless another is set.
//
//   decade_bench [benchmark options]      (the station is made on the first run and kept, see DecadeStation.h)
#include "bench/DecadeStation.h"
#include "platform/HeapPolicy.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DecadeStation::Close();
    return 0;
}
