// The default tester's path: how many data frames per second the four-channel driver parses, and how long a
// reading takes from the last byte of its frame on the line to the reading event, beside the block time (the
// silence that ends a frame, which dominates the delay by design).
#include "instruments/DATAChecker.h"
#include "instruments/drivers/FourChannels.h"
#include "tests/support/FourChannelTesterSim.h"
#include "tests/support/PtyPeer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

QByteArray dataFrame(int rows)
{
    PtyPeer peer;
    FourChannelTesterSim sim(peer, 0x01);
    sim.setCurve(1, {42});
    return sim.dataFrame(0x01, rows);
}

void BM_FourChannelsParse(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QByteArray frame = dataFrame(rows);
    const auto layout = FourChannels::layoutOf(TDriverType::FourChannels);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size()));
    for (auto _ : state) {
        auto parsed = FourChannels::parseDataFrame(bytes, layout, rows);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_FourChannelsParse)->Arg(5)->Arg(12)->Arg(30);

void BM_ReadingDelay(benchmark::State &state)
{
    using steady = std::chrono::steady_clock;
    const int blockMs = int(state.range(0));
    QTemporaryDir home;
    qputenv("QUILLFIELD_HOME", home.path().toUtf8());
    PtyPeer peer;
    TgzDATAChecker checker;
    checker.setBlockTime(blockMs);
    checker.setNumPerGet(12);
    checker.setDriverType(TDriverType::FourChannels);
    checker.setCommport(peer.portName());
    steady::time_point arrived;
    int readings = 0;
    checker.onReceiveCheckdata = [&](int, TChannelID, double &, double &) {
        arrived = steady::now();
        ++readings;
    };
    checker.setActive(true);
    checker.OpenChannel(1);
    peer.waitForReceived(4);
    peer.write(QByteArray("[RS\x01]", 5));  // the address; from now on every block is answered with a poll
    spinUntil([&] { return peer.received().size() >= 10; });
    const QByteArray frame = dataFrame(12);

    for (auto _ : state) {
        const int before = readings;
        peer.write(frame);
        const auto written = steady::now();
        spinUntil([&] { return readings > before; }, 5000);
        state.SetIterationTime(std::chrono::duration<double>(arrived - written).count());
        peer.takeReceived();
    }
    state.counters["block_ms"] = blockMs;
    checker.CloseChannel(1);
    checker.setActive(false);
}
BENCHMARK(BM_ReadingDelay)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
