#pragma once
// What a driver family sees of the instrument component, and what the component asks of a driver. A driver turns
// received blocks into events and commands into bytes; it never touches a port: it writes through the host, and
// the host owns the transports, the channel flags, the timers and the events.
#include "instruments/DATACheckerTypes.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class AdCardPorts;

// One step of a request train: bytes for the serial port, an output report for the HID device, or a pause. The
// component runs a train on the event loop, pauses on its clock, so a long train never freezes the program.
struct PacedStep {
    enum Kind { Serial, Hid, Pause };
    Kind kind = Pause;
    QByteArray bytes;
    int ms = 0;

    static PacedStep send(const QByteArray &bytes) { return {Serial, bytes, 0}; }
    static PacedStep hid(const QByteArray &report) { return {Hid, report, 0}; }
    static PacedStep pause(int ms) { return {Pause, {}, ms}; }
    bool operator==(const PacedStep &) const = default;
};
using PacedTrain = QList<PacedStep>;

class DriverHost
{
public:
    virtual ~DriverHost() = default;

    virtual TDriverType driverType() const = 0;
    virtual int numPerGet() const = 0;
    virtual int seriesDriverNum() const = 0;

    virtual bool isChannelOpen(int channel) const = 0;
    virtual void setChannelOpen(int channel, bool open) = 0;
    virtual int openChannelCount() const = 0;
    virtual bool validChannel(int channel) const = 0;
    virtual void closeChannel(int channel) = 0;  // as CloseChannel does, with the driver's own closing

    // Writes to the serial port (echoed while the debug switch is on).
    virtual void send(const QByteArray &bytes) = 0;
    // Closes and reopens the serial port; throws ELinkError when it cannot be reopened.
    virtual void reopenSerialPort() = 0;
    // The component's sleeps on the main thread (the instruments need the pauses).
    virtual void pause(int ms) = 0;

    // Watchdog bookkeeping.
    virtual void touch() = 0;  // a sign of life: the last-data tick becomes now
    virtual void resetRetryCount() = 0;
    // The address byte of a four- or eight-channel tester (kept by the component: the watchdog's poll uses it).
    virtual uint8_t testerAddress() const = 0;
    virtual void setTesterAddress(uint8_t address) = 0;

    virtual void setSamplerEnabled(bool enabled) = 0;
    virtual bool samplerEnabled() const = 0;
    virtual AdCardPorts &adCard() = 0;

    // The KRVZ517H poll timer (3000 ms, 1000 ms over HID); CloseChannel switches it off with the last channel.
    virtual void setPollTimerEnabled(bool enabled) = 0;
    virtual bool pollTimerEnabled() const = 0;
    // The claimed HID device: whether there is one, its output-report length (the report-id byte included; 0 when
    // none is claimed) and the write of one output report (false when nothing was written).
    virtual bool hidClaimed() const = 0;
    virtual int hidOutputReportLength() const = 0;
    virtual bool sendHidReport(const QByteArray &report) = 0;
    // Request trains go out one after another, in order; `finished` runs once the train's last step (its pause
    // included) has passed. pacedBusy: a train is still going out.
    virtual void sendPaced(const PacedTrain &train, std::function<void()> finished = {}) = 0;
    virtual bool pacedBusy() const = 0;
    // Work for the next turn of the event loop (guarded like a received block).
    virtual void defer(std::function<void()> work) = 0;

    // A channel reading: the seconds since the channel opened go with it (onReceiveCheckdata).
    virtual void reportReading(int channel, double value) = 0;
    virtual const TDATACheckerEvents &events() const = 0;
    virtual QDateTime now() const = 0;
    // A frame refused for a reason worth keeping (a value that is no number): logged and passed to
    // OnInstrumentError, as any failure inside a receive handler is.
    virtual void reportError(const QString &text) = 0;
    // A block that is none of the driver's frames (a wrong length, another tester's address, another protocol):
    // counted, so that a tester of another type on the line is told apart from a silent one.
    virtual void refuseBlock(std::span<const uint8_t> block) = 0;
};

class Driver
{
public:
    virtual ~Driver() = default;

    // Refusals checked by the component before it acts; an empty text means no objection.
    virtual QString openChannelRefusal() const { return {}; }
    virtual QString deactivationRefusal() const { return {}; }

    // The channel opener: marks the channel open and starts the traffic when it is the first.
    virtual void openChannel(DriverHost &host, int channel) { host.setChannelOpen(channel, true); }
    // Called after a channel's flag was cleared.
    virtual void channelClosed(DriverHost &, int) {}

    // One block of the serial line (see the links: one block is one frame).
    virtual void receiveBlock(DriverHost &, std::span<const uint8_t>) {}
    virtual void receiveHidReport(DriverHost &, std::span<const uint8_t>) {}
    virtual void receiveDatagram(DriverHost &, std::span<const uint8_t>, const QHostAddress &, quint16) {}

    // The watchdog found the line silent for longer than allowed: true when the driver dealt with it (its own
    // cases come before the component's reopen-and-retry).
    virtual bool silence(DriverHost &, double /*elapsedMs*/) { return false; }
    virtual void samplerTick(DriverHost &) {}
    virtual void pollTick(DriverHost &) {}
};

// The end of a stored-record read that the tester left unanswered: one onReceiveNoneIn5Second, whose StopAllChn
// the reading drivers do not use.
inline void reportSilentRead(DriverHost &host, double elapsedMs)
{
    bool stopAllChn = true;
    if (host.events().onReceiveNoneIn5Second)
        host.events().onReceiveNoneIn5Second(elapsedMs, stopAllChn);
}

// The driver families that have landed, one line each; makeDriver gives nothing for a type that no family serves
// yet (the component then accepts the type and raises no events).
struct DriverFamily {
    const char *name;
    std::vector<TDriverType> types;
    std::unique_ptr<Driver> (*make)(TDriverType type);
};
const std::vector<DriverFamily> &driverFamilies();
std::unique_ptr<Driver> makeDriver(TDriverType type);
bool driverImplemented(TDriverType type);
