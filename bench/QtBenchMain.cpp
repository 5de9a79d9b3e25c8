// The entry of a benchmark that needs only Qt's core event machinery: the application object, then the benchmarks.
#include "platform/HeapPolicy.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
