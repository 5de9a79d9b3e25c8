#pragma once
// A driver's view of the component without any port: records what the driver sends and reports, keeps channel
// flags for the driver type's range, and counts the watchdog bookkeeping.
#include "instruments/drivers/Driver.h"
#include "instruments/links/AdCard.h"

#include <QList>
#include <array>
#include <memory>

class FakeCard : public AdCardPorts
{
public:
    // Each sample is taken from the queue of the selected channel (the last one repeats); the status turns ready
    // after `busyReads` reads.
    std::array<QList<uint16_t>, 8> samples;
    int busyReads = 0;
    bool neverReady = false;
    QList<uint8_t> selects;
    int reads = 0;

    void write(uint16_t port, uint8_t value) override
    {
        if (port == SelectPort) {
            selects << value;
            selected = value;
            statusReads = 0;
        }
    }
    uint8_t read(uint16_t port) override
    {
        ++reads;
        if (port == StatusPort)
            return (!neverReady && statusReads++ >= busyReads) ? 0x80 | 0x35 : 0x35;
        const uint16_t sample = current();
        if (port == LowPort)
            return uint8_t(sample & 0xFF);
        if (port == HighPort) {
            advance();
            return uint8_t(0xA0 | (sample >> 8));  // junk in the high nibble
        }
        return 0;
    }

private:
    uint16_t current() const
    {
        const auto &queue = samples[selected & 7];
        if (queue.isEmpty())
            return 0x800;
        return queue[std::min<qsizetype>(position[selected & 7], queue.size() - 1)];
    }
    void advance() { ++position[selected & 7]; }
    uint8_t selected = 0;
    int statusReads = 0;
    std::array<qsizetype, 8> position{};
};

class FakeHost : public DriverHost
{
public:
    explicit FakeHost(TDriverType type)
        : type_(type)
    {
    }

    TDriverType driverType() const override { return type_; }
    int numPerGet() const override { return numPerGetValue; }
    int seriesDriverNum() const override { return seriesCount; }
    bool isChannelOpen(int c) const override { return c >= 1 && c <= 1024 && open_[c]; }
    void setChannelOpen(int c, bool open) override
    {
        if (c >= 1 && c <= 1024)
            open_[c] = open;
    }
    int openChannelCount() const override
    {
        int n = 0;
        for (int c = 1; c <= 1024; ++c)
            n += (open_[c] && validChannel(c)) ? 1 : 0;
        return n;
    }
    bool validChannel(int c) const override
    {
        const DriverTypeInfo &info = driverTypeInfo(type_);
        const int last = info.series ? info.lastChannel * seriesCount : info.lastChannel;
        return info.firstChannel > 0 && c >= info.firstChannel && c <= last;
    }
    void closeChannel(int c) override
    {
        setChannelOpen(c, false);
        closed << c;
    }
    void send(const QByteArray &bytes) override { sent << bytes; }
    void reopenSerialPort() override { ++reopens; }
    void pause(int ms) override { paused += ms; }
    void touch() override { ++touches; }
    void resetRetryCount() override { ++retryResets; }
    uint8_t testerAddress() const override { return address; }
    void setTesterAddress(uint8_t a) override { address = a; }
    void setSamplerEnabled(bool enabled) override { sampler = enabled; }
    bool samplerEnabled() const override { return sampler; }
    AdCardPorts &adCard() override { return card; }
    void setPollTimerEnabled(bool enabled) override { pollTimer = enabled; }
    bool pollTimerEnabled() const override { return pollTimer; }
    bool hidClaimed() const override { return hidLength > 0; }
    int hidOutputReportLength() const override { return hidLength; }
    bool sendHidReport(const QByteArray &report) override
    {
        hidSent << report;
        return hidLength > 0;
    }
    // A train goes out at once: its bytes join `sent` (reports `hidSent`) and its pauses `paused`. Its end follows
    // at once too, or with holdTrainEnds waits in `heldEnds` (so that replies can come in before it).
    void sendPaced(const PacedTrain &train, std::function<void()> finished) override
    {
        trains << train;
        for (const PacedStep &step : train) {
            if (step.kind == PacedStep::Serial)
                sent << step.bytes;
            else if (step.kind == PacedStep::Hid)
                sendHidReport(step.bytes);
            else
                paused += step.ms;
        }
        if (finished && holdTrainEnds)
            heldEnds << std::move(finished);
        else if (finished)
            finished();
    }
    bool pacedBusy() const override { return trainRunning; }
    void defer(std::function<void()> work) override { deferred << std::move(work); }
    // Runs what was deferred, as the event loop would, until nothing is left.
    void runDeferred()
    {
        while (!deferred.isEmpty())
            deferred.takeFirst()();
    }
    void reportReading(int channel, double value) override { readings << std::pair(channel, value); }
    void refuseBlock(std::span<const uint8_t> block) override { refused << int(block.size()); }
    const TDATACheckerEvents &events() const override { return events_; }
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(8, 0)); }
    void reportError(const QString &text) override { errors << text; }

    TDATACheckerEvents events_;
    int numPerGetValue = 10;
    int seriesCount = 2;
    uint8_t address = 0;
    bool sampler = false;
    FakeCard card;
    QList<QByteArray> sent;
    QList<QByteArray> hidSent;
    QList<PacedTrain> trains;
    bool holdTrainEnds = false;
    QList<std::function<void()>> heldEnds;
    QList<std::function<void()>> deferred;
    bool pollTimer = false;
    bool trainRunning = false;
    int hidLength = 0;
    QList<std::pair<int, double>> readings;
    QList<int> refused;  // the length of each refused block
    QList<int> closed;
    QStringList errors;
    int reopens = 0;
    int paused = 0;
    int touches = 0;
    int retryResets = 0;

private:
    TDriverType type_;
    std::array<bool, 1025> open_{};
};

// The bytes of a hexadecimal text (blanks between the bytes are allowed).
inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(text);
}

inline std::span<const uint8_t> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
}
