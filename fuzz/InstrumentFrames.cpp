// Instrument traffic through every driver family's receive path, as the component hands it over: serial blocks, HID
// reports, datagrams, channels opened and closed, the component's timer ticks and commands, A/D card samples.
//
// Input: byte 0 the driver type (its stored ordinal, modulo the number of types), byte 1 the host (bit 0: a HID
// device is claimed; bits 1-4: values per poll - 1; bits 5-7: testers in a series - 1), then steps after the step
// marker, each an operation byte and its payload:
//   0 serial block, 1 HID report, 2 datagram, 3 open channel p[0], 4 close channel p[0],
//   5 tick (p[0] % 3: poll, sampler, silence of p[1..2] * 10 ms), 6 the component's command for the type,
//   7 A/D card samples (p[0] bit 0: never ready; then 16-bit samples for channels 1-8 in turn).
// A failure inside a driver is caught as the component catches it; crashes, hangs, sanitizer reports and a value
// that is no number in an event or a reading are findings.
#include "fuzz/FuzzInput.h"
#include "instruments/drivers/FourChannelsSeries.h"
#include "instruments/drivers/Gdyn.h"
#include "instruments/drivers/Optizen.h"
#include "instruments/drivers/Pr202.h"
#include "instruments/drivers/Qeld.h"
#include "instruments/drivers/SF510.h"
#include "instruments/drivers/Yxxpr8t.h"
#include "tests/instruments/FakeHost.h"

#include <QHostAddress>
#include <cmath>
#include <type_traits>

namespace instrument_frames {

// A value that is no number never leaves a driver: the frame is refused or the value skipped.
template <typename T> void numbersOnly(const T &value)
{
    if constexpr (std::is_same_v<T, double>)
        FuzzInput::require(std::isfinite(value), "a driver reports numbers only");
    else if constexpr (std::is_same_v<T, QVector<double>>)
        for (double v : value)
            numbersOnly(v);
}

// Every event assigned, so that the drivers build what they raise.
void listenToAll(TDATACheckerEvents &e)
{
    const auto ignore = [](auto &&...values) { (numbersOnly(values), ...); };
    e.onReceiveCheckdata = ignore;
    e.onReceiveCheckResult = ignore;
    e.onReceiveNoneIn5Second = ignore;
    e.onRSComData = ignore;
    e.onSeriesDriverSetResult = ignore;
    e.onSeriesDriverDrop = ignore;
    e.OnOptizen2120State = ignore;
    e.OnReceiveOptizen2120Data = ignore;
    e.OnReceiveOptizen2120Unit = ignore;
    e.OnReceiveSPR88CControl = ignore;
    e.OnReceiveSPR88CData = ignore;
    e.OnReceiveSPR88Data = ignore;
    e.OnReceiveSPR88DataEnd = ignore;
    e.OnReceiveMK3Data = ignore;
    e.OnMK3CommandSuccess = ignore;
    e.OnMK3CommandError = ignore;
    e.OnReceiveMK3DataError = ignore;
    e.OnReceiveYXXPR8TData = ignore;
    e.OnYXXPR8TCommandSuccess = ignore;
    e.OnReceiveGDYN3085Data = ignore;
    e.OnGDYN3085LinkSuccess = ignore;
    e.OnReceiveGDYN3085LoadData = ignore;
    e.OnReceiveDNM9602Data = ignore;
    e.OnDNM9602CommandInvalid = ignore;
    e.OnDNM9602Disconnect = ignore;
    e.OnReceiveDG5033AData = ignore;
    e.OnReceiveKHBST360Data = ignore;
    e.OnReceiveHZTM96HData = ignore;
    e.OnHZTM96HCommandError = ignore;
    e.OnReceiveSF510Data = ignore;
    e.OnReceiveSF510CheckData = ignore;
    e.OnReceiveQELD10CheckData = ignore;
    e.OnQELDTENLinkSuccess = ignore;
    e.OnQELDTENReceiveComplete = ignore;
    e.OnReceiveANCCheckData = ignore;
    e.OnReceiveDataEvent = ignore;
    e.OnReceiveDY1000CheckDataEvent = ignore;
    e.OnStartNORVEXM96Event = ignore;
    e.OnReceiveNORVEXM96DataEvent = ignore;
    e.OnTReceiveNORVEXM96ResultEvent = ignore;
    e.OnLinkSuccessEvent = ignore;
    e.OnInstrumentError = ignore;
}

uint8_t at(const QByteArray &payload, qsizetype i)
{
    return i < payload.size() ? uint8_t(payload[i]) : 0;
}

QStringList texts(const QByteArray &payload)
{
    QStringList out;
    for (const QByteArray &part : payload.split('|'))
        out << QString::fromLatin1(part);
    return out;
}

// The commands of the component that put a driver into a reading or linking state, with the component's own
// checks of the type.
void command(Driver &driver, FakeHost &host, TDriverType type, const QByteArray &p)
{
    const QStringList t = texts(p.mid(1));
    if (auto *series = dynamic_cast<FourChannelsSeriesDriver *>(&driver))
        series->startNumbering(host, at(p, 0));
    else if (auto *sf510 = dynamic_cast<SF510Driver *>(&driver))
        at(p, 0) % 2 ? sf510->stop(host) : sf510->read(host, at(p, 1));
    else if (auto *yxxpr8t = dynamic_cast<Yxxpr8tDriver *>(&driver))
        yxxpr8t->readRecords(host, at(p, 0) | at(p, 1) << 8, at(p, 2) | at(p, 3) << 8);
    else if (auto *pr202 = dynamic_cast<Pr202Driver *>(&driver))
        pr202->read(host);
    else if (auto *qeld = dynamic_cast<QeldDriver *>(&driver); qeld && type != TDriverType::QELDSJ)
        qeld->readRecords(host, t.value(0), t.value(1));
    else if (auto *gdyn = dynamic_cast<GdynDriver *>(&driver); gdyn && type != TDriverType::GDYN106SD)
        gdyn->readRecords(host);
    else if (auto *optizen = dynamic_cast<OptizenDriver *>(&driver)) {
        const int which = at(p, 0) % 3;
        if (which == 0)
            optizen->link(host);
        else if (which == 1)
            optizen->measure(host, t.value(0), t.value(1));
        else
            optizen->queryUnit(host, t.value(0));
    }
}

void cardSamples(FakeCard &card, const QByteArray &p)
{
    card.neverReady = at(p, 0) & 1;
    for (auto &queue : card.samples)
        queue.clear();
    for (qsizetype i = 1; i + 1 < p.size(); i += 2)
        card.samples[size_t((i / 2) % 8)] << uint16_t(at(p, i) | at(p, i + 1) << 8);
}

void step(Driver &driver, FakeHost &host, TDriverType type, const QByteArray &s)
{
    const uint8_t op = at(s, 0) % 8;
    const QByteArray p = s.mid(1);
    switch (op) {
    case 0:
        driver.receiveBlock(host, FuzzInput::span(p));
        break;
    case 1:
        driver.receiveHidReport(host, FuzzInput::span(p));
        break;
    case 2:
        driver.receiveDatagram(host, FuzzInput::span(p), QHostAddress::LocalHost, 8001);
        break;
    case 3:
        if (driver.openChannelRefusal().isEmpty() && host.validChannel(at(p, 0)))
            driver.openChannel(host, at(p, 0));
        break;
    case 4:
        if (host.isChannelOpen(at(p, 0))) {
            host.setChannelOpen(at(p, 0), false);
            driver.channelClosed(host, at(p, 0));
        }
        break;
    case 5:
        if (at(p, 0) % 3 == 0)
            driver.pollTick(host);
        else if (at(p, 0) % 3 == 1)
            driver.samplerTick(host);
        else
            driver.silence(host, (at(p, 1) | at(p, 2) << 8) * 10.0);
        break;
    case 6:
        command(driver, host, type, p);
        break;
    default:
        cardSamples(host.card, p);
    }
    // The event loop's turn: work the driver deferred, which may defer more (a bounded number of turns).
    for (int turn = 0; turn < 64 && !host.deferred.isEmpty(); ++turn)
        host.deferred.takeFirst()();
    host.deferred.clear();
}

}  // namespace instrument_frames

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace instrument_frames;
    if (size < 2)
        return 0;
    const auto type = driverTypeFromOrdinal(data[0] % DriverTypeCount);
    auto driver = type ? makeDriver(*type) : nullptr;
    if (!driver)
        return 0;
    FakeHost host(*type);
    host.hidLength = (data[1] & 1) ? 65 : 0;
    host.numPerGetValue = 1 + (data[1] >> 1 & 15);
    host.seriesCount = 1 + (data[1] >> 5);
    listenToAll(host.events_);
    const QList<QByteArray> steps = FuzzInput::steps(FuzzInput::bytes(data + 2, size - 2));
    for (const QByteArray &s : steps) {
        try {
            step(*driver, host, *type, s);
        } catch (...) {
            // The component reports it and goes on with the next block.
        }
    }
    for (const auto &reading : host.readings)
        numbersOnly(reading.second);
    return 0;
}
