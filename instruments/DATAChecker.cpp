/*
 * Connects the program to laboratory testers over a serial, UDP or USB HID link and sends each
 * instrument family its commands. Arriving blocks, reports and datagrams go to a Driver object
 * that makeDriver creates for the current driver type. Activation picks the transport from the
 * port type and driver type and remembers it, so that deactivation closes that same transport.
 * Channel flags and start times are kept in arrays indexed from 1, and each reading is reported
 * with the seconds since its channel opened. Three timers drive the object: a silence watchdog, a
 * sampler that ticks the driver, and a poll timer. Handlers and deferred work run inside guarded,
 * so an exception becomes a logged report instead of escaping.
 */
#include "instruments/DATAChecker.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/DG5033AFile.h"
#include "instruments/PacedSendQueue.h"
#include "instruments/drivers/DNM9602.h"
#include "instruments/drivers/FourChannels.h"
#include "instruments/drivers/FourChannelsSeries.h"
#include "instruments/drivers/Gdyn.h"
#include "instruments/drivers/HZTM96H.h"
#include "instruments/drivers/KHBSt360.h"
#include "instruments/drivers/MK3.h"
#include "instruments/drivers/Optizen.h"
#include "instruments/drivers/Plate.h"
#include "instruments/drivers/Pr202.h"
#include "instruments/drivers/Qeld.h"
#include "instruments/drivers/SF510.h"
#include "instruments/drivers/Yxxpr8t.h"
#include "instruments/links/AdCard.h"
#include "instruments/links/HidLink.h"
#include "instruments/links/LinkError.h"
#include "instruments/links/SerialLink.h"
#include "instruments/links/UdpLink.h"
#include "platform/Presenter.h"

#include <QFileInfo>
#include <QThread>

namespace {
// Log category under which reportError writes every error text before it passes the text to
// OnInstrumentError.
const QString ErrorCategory = QStringLiteral("DATACheckerError");
}

// The paced queue sends its steps through sendStep and runs its callbacks inside guarded, so a
// throwing step is reported rather than escaping the event loop; adCard_ starts with the system
// ports until setAdCardPorts replaces them.
TgzDATAChecker::TgzDATAChecker(QObject *parent)
    : QObject(parent)
    , serial_(new SerialLink(this))
    , udp_(new UdpLink(this))
    , hid_(new HidLink(this))
    , paced_(new PacedSendQueue([this](const PacedStep &step) { sendStep(step); },
                                [this](const std::function<void()> &work) { guarded(work); }, this))
    , adCard_(std::make_unique<SystemAdCardPorts>())
{
    watchdog_.setInterval(WatchdogIntervalMs);
    sampler_.setInterval(SamplerIntervalMs);
    poll_.setInterval(PollIntervalMs);
    // The timers are connected once here, and only their start and stop vary afterwards: activate,
    // deactivate, setPollTimerEnabled and setSamplerEnabled switch them.
    connect(&watchdog_, &QTimer::timeout, this, [this] { WatchdogTimer(); });
    connect(&sampler_, &QTimer::timeout, this, [this] { InnerCardTimer(); });
    connect(&poll_, &QTimer::timeout, this, [this] { PollTimer(); });
    connect(serial_, &SerialLink::blockReceived, this, [this](const QByteArray &block) { commReceiveData(block); });
    // A serial failure is remembered in linkFault_ and reported, but it leaves active_ and the
    // open channels as they are.
    connect(serial_, &SerialLink::failed, this, [this](const QString &text) {
        linkFault_ = text;
        reportError(text);
    });
    connect(udp_, &UdpLink::datagramReceived, this,
            [this](const QByteArray &datagram, const QHostAddress &sender, quint16 port) {
                udpDatagram(datagram, sender, port);
            });
    connect(hid_, &HidLink::reportReceived, this, [this](const QByteArray &report) { hidReport(report); });
    // A claim that arrives after activate finishes a USB activation only while usbWanted_ is still
    // set, so a claim that arrives after deactivate cannot set active_ again.
    connect(hid_, &HidLink::claimedDevice, this, [this] {
        if (usbWanted_)
            active_ = true;
    });
}

// The paced queue is cleared first so that no queued step writes while the links are closing, and
// the timers stop before the links close.
TgzDATAChecker::~TgzDATAChecker()
{
    paced_->clear();
    watchdog_.stop();
    sampler_.stop();
    poll_.stop();
    hid_->release();
    udp_->close();
    serial_->close();
}

// ---- properties ---------------------------------------------------------------------------------------------

void TgzDATAChecker::setNumPerGet(int value)
{
    // Clamped to 5..30, so 40 becomes 30 and 2 becomes 5.
    numPerGet_ = qBound(5, value, 30);
}

// Setting the type that is already set returns early, which makes it allowed even while active.
void TgzDATAChecker::setDriverType(TDriverType value)
{
    if (value == driverType_)
        return;
    if (active_)
        throw ECheckdateError(QStringLiteral("Can't set ADriverType while active!"));
    driverType_ = value;
}

void TgzDATAChecker::setSeriesDriverNum(int value)
{
    // Clamped to 1..256; lastChannel also caps the product of this number and the per-tester
    // channel count at MaxChannel.
    seriesDriverNum_ = qBound(1, value, 256);
}

void TgzDATAChecker::setOverTimeLength(int value)
{
    // At least 1000 ms; WatchdogTimer compares this value against the milliseconds since the last
    // data.
    overTimeLength_ = qMax(1000, value);
}

// Switching off also runs while a USB activation still waits for its device (usbWanted_ set,
// active_ not yet set), so that the pending claim is given up.
void TgzDATAChecker::setActive(bool value)
{
    if (value) {
        if (!active_)
            activate();
    } else if (active_ || usbWanted_) {
        deactivate();
    }
}

void TgzDATAChecker::setBlockTime(int ms)
{
    serial_->setBlockTime(ms);
}

void TgzDATAChecker::setAdCardPorts(std::unique_ptr<AdCardPorts> ports)
{
    // A null pointer is ignored and the current ports are kept.
    if (ports)
        adCard_ = std::move(ports);
}

void TgzDATAChecker::setHidBackend(std::unique_ptr<HidBackend> backend)
{
    // The backend is swapped only while no transport is active or waiting for a device; at any
    // other time the call does nothing.
    if (!active_ && !usbWanted_)
        hid_->setBackend(std::move(backend));
}

Driver *TgzDATAChecker::driver()
{
    return driverFor(driverType_);
}

// Drivers are built on first use and kept in drivers_ per type, so a driver keeps its state when
// driverType_ moves away from it and back again.
Driver *TgzDATAChecker::driverFor(TDriverType type)
{
    auto found = drivers_.find(type);
    if (found == drivers_.end())
        found = drivers_.emplace(type, makeDriver(type)).first;
    return found->second.get();
}

bool TgzDATAChecker::usesUdp() const
{
    // The ANC type always uses UDP, whatever the port type says.
    return portType_ == TPortType::socket || driverType_ == TDriverType::ANC;
}

// ---- activation -----------------------------------------------------------------------------------------------

void TgzDATAChecker::activate()
{
    // UDP becomes active at once, without the watchdog or a settling pause.
    if (usesUdp()) {
        udp_->open(quint16(socketPort_));
        transport_ = Transport::Udp;
        active_ = true;
        return;
    }
    // usbWanted_ is set even when the device cannot be claimed yet; active_ then follows from the
    // claimedDevice signal, and setActive(false) can still cancel the wait.
    if (portType_ == TPortType::usb) {
        transport_ = Transport::Usb;
        const DriverTypeInfo &info = driverTypeInfo(driverType_);
        // KRVZ517H polls at the HID interval over USB; the serial path below sets the normal
        // interval back.
        if (driverType_ == TDriverType::KRVZ517H)
            poll_.setInterval(HidPollIntervalMs);
        usbWanted_ = true;
        if (hid_->want(info.hidVendor, info.hidProduct))
            active_ = true;
        return;
    }
    if (driverType_ == TDriverType::KRVZ517H)
        poll_.setInterval(PollIntervalMs);
    // openSerialPort can throw ELinkError, and in that case transport_, the watchdog and active_
    // are left as they were.
    openSerialPort();
    transport_ = Transport::Serial;
    // The port settles before the watchdog starts, so the silence check does not begin during the
    // pause.
    pause(PortSettleMs);
    watchdog_.start();
    active_ = true;
}

void TgzDATAChecker::openSerialPort()
{
    // Baud rate, parity and DTR come from the driver type's table; RTS is always off.
    const DriverTypeInfo &info = driverTypeInfo(driverType_);
    SerialSettings settings;
    settings.baudRate = info.baudRate;
    settings.parity = info.oddParity ? QSerialPort::OddParity : QSerialPort::NoParity;
    settings.dtr = info.dtr;
    settings.rts = false;
    try {
        serial_->open(commport_, settings);
    } catch (const ELinkError &e) {
        linkFault_ = e.message();
        throw;
    }
    linkFault_.clear();
}

void TgzDATAChecker::reopenSerialPort()
{
    serial_->close();
    openSerialPort();
}

// The transport that activation opened is the one closed, whatever the port type says by now.
void TgzDATAChecker::deactivate()
{
    // Closing UDP swallows every close error and ignores open channels and driver refusals.
    if (transport_ == Transport::Udp) {
        try {
            udp_->close();
        } catch (...) {
        }
        transport_ = Transport::None;
        active_ = false;
        return;
    }
    // For USB and serial, open channels or a driver refusal throw before any state changes, so the
    // link stays up.
    if (OpenChannelCount() > 0)
        throw ECheckdateError(QStringLiteral("Can't disactvite while any channel opend!"));
    if (Driver *d = driver()) {
        const QString refusal = d->deactivationRefusal();
        if (!refusal.isEmpty())
            throw ECheckdateError(refusal);
    }
    // Queued paced steps are dropped before the link closes, so none of them writes to a closed
    // link.
    paced_->clear();
    if (transport_ == Transport::Usb) {
        usbWanted_ = false;
        hid_->release();
        transport_ = Transport::None;
        active_ = false;
        return;
    }
    serial_->close();
    watchdog_.stop();
    poll_.stop();
    transport_ = Transport::None;
    active_ = false;
}

// ---- channels -------------------------------------------------------------------------------------------------

int TgzDATAChecker::lastChannel() const
{
    // A firstChannel of 0 marks a type without channels. For a series type with lastChannel 4 and
    // seriesDriverNum_ 3, the result is 12, capped at MaxChannel.
    const DriverTypeInfo &info = driverTypeInfo(driverType_);
    if (info.firstChannel == 0)
        return 0;
    return info.series ? qMin(MaxChannel, info.lastChannel * seriesDriverNum_) : info.lastChannel;
}

bool TgzDATAChecker::ValidChannel(int Channel) const
{
    const DriverTypeInfo &info = driverTypeInfo(driverType_);
    return info.firstChannel > 0 && Channel >= info.firstChannel && Channel <= lastChannel();
}

bool TgzDATAChecker::isChannelOpen(int channel) const
{
    // Index 0 of channelOpen_ is never used; any channel outside 1..MaxChannel counts as closed.
    return channel >= 1 && channel <= MaxChannel && channelOpen_[channel];
}

void TgzDATAChecker::setChannelOpen(int channel, bool open)
{
    if (channel >= 1 && channel <= MaxChannel)
        channelOpen_[channel] = open;
}

int TgzDATAChecker::OpenChannelCount() const
{
    int count = 0;
    const int last = lastChannel();
    // The condition channel >= 1 ends the loop at once for types whose firstChannel is 0, so they
    // always count 0.
    for (int channel = driverTypeInfo(driverType_).firstChannel; channel >= 1 && channel <= last; ++channel)
        if (channelOpen_[channel])
            ++count;
    return count;
}

TChannelID TgzDATAChecker::ChannelIDOf(int Channel)
{
    // Channels 1..8 map to Chn1..Chn8; any other number, such as 12, falls back to Chn1.
    return (Channel >= 1 && Channel <= 8) ? static_cast<TChannelID>(Channel - 1) : TChannelID::Chn1;
}

bool TgzDATAChecker::ChannelOpened(TChannelID ChannelID) const
{
    const int index = static_cast<int>(ChannelID);
    // An ID outside 0..7 throws; ID 0 reads channel 1.
    if (index < 0 || index > 7)
        throw ECheckdateError(QStringLiteral("Can't accepted channelID!"));
    return channelOpen_[index + 1];
}

bool TgzDATAChecker::OpenChannel(int Channel)
{
    if (!active_)
        throw ECheckdateError(QStringLiteral("The Driver Doesn't active!"));
    if (!ValidChannel(Channel))
        throw ECheckdateError(
            QStringLiteral("Current DriverType Can't Operate channel number: %1 !").arg(Channel));
    Driver *d = driver();
    if (d) {
        const QString refusal = d->openChannelRefusal();
        if (!refusal.isEmpty())
            throw ECheckdateError(refusal);
    }
    // Opening the first channel resets the refused-block counters that CloseChannel summarises
    // when the last channel closes.
    if (OpenChannelCount() == 0) {
        refusedFrames_ = 0;
        lastRefusedLength_ = 0;
    }
    // With a comm port, opening the first channel reopens the serial port, and this can throw
    // ELinkError before the channel is marked open.
    if (OpenChannelCount() == 0 && portType_ == TPortType::comm) {
        reopenSerialPort();
        pause(PortSettleMs);
    }
    // A channel that is already open returns true and keeps its original start time.
    if (channelOpen_[Channel])
        return true;
    // With a driver, opening is left to the driver's openChannel; without one, the flag is set
    // here.
    if (d)
        d->openChannel(*this, Channel);
    else
        channelOpen_[Channel] = true;
    // reportReading subtracts this start time to get x in seconds.
    channelStart_[Channel] = Clock::monotonicMs();
    // Opening a channel counts as data, so the watchdog's silence clock starts again.
    touch();
    return true;
}

void TgzDATAChecker::CloseChannel(int Channel)
{
    // An inactive checker or an invalid channel makes the call do nothing, without throwing.
    if (!active_ || !ValidChannel(Channel))
        return;
    const bool wasOpen = channelOpen_[Channel];
    channelOpen_[Channel] = false;
    if (Driver *d = driver())
        d->channelClosed(*this, Channel);
    // Only when the last channel closes does the poll timer stop and the refused-block summary get
    // logged, once for the whole session.
    if (OpenChannelCount() > 0)
        return;
    poll_.stop();
    if (wasOpen && refusedFrames_ > 0)
        Mylog::WriteQuietly(QStringLiteral("%1: %2 blocks refused as none of the driver's frames since the channels "
                                           "opened, the last of %3 bytes")
                                .arg(driverTypeName(driverType_))
                                .arg(refusedFrames_)
                                .arg(lastRefusedLength_),
                            RefusedFramesCategory());
}

void TgzDATAChecker::refuseBlock(std::span<const uint8_t> block)
{
    // Counts the blocks a driver refused and keeps the last one's length for the summary in
    // CloseChannel.
    ++refusedFrames_;
    lastRefusedLength_ = qsizetype(block.size());
}

// ---- readings and writes --------------------------------------------------------------------------------------

QDateTime TgzDATAChecker::now() const
{
    return Clock::now();
}

void TgzDATAChecker::touch()
{
    lastDataTick_ = Clock::monotonicMs();
}

void TgzDATAChecker::reportReading(int channel, double value)
{
    const qint64 tick = Clock::monotonicMs();
    lastDataTick_ = tick;
    // A channel outside 0..MaxChannel gets x 0. A channel opened at 10,000 ms with a reading at
    // 12,500 ms gives x 2.5.
    const qint64 start = (channel >= 0 && channel <= MaxChannel) ? channelStart_[channel] : tick;
    double x = double(tick - start) / 1000.0;
    double y = value;
    if (onReceiveCheckdata)
        onReceiveCheckdata(channel, ChannelIDOf(channel), x, y);
}

void TgzDATAChecker::send(const QByteArray &bytes)
{
    // send always writes to the serial link; HID output goes through sendHidReport instead.
    serial_->write(bytes);
    if (comDataDebug_)
        echo(bytes, false);
}

void TgzDATAChecker::SendText(const QString &Text)
{
    // The text is encoded as GBK before it is sent.
    send(Gbk::encode(Text));
}

void TgzDATAChecker::SendBuffer(const uint8_t *Data, uint16_t Length)
{
    // A null pointer or a zero length sends nothing.
    if (!Data || Length == 0)
        return;
    send(QByteArray(reinterpret_cast<const char *>(Data), Length));
}

void TgzDATAChecker::SendBuffer(const QByteArray &data)
{
    // Only the first 65535 bytes are sent.
    send(data.left(0xFFFF));
}

void TgzDATAChecker::KillProcess(const QString &)
{
}

// Formats each byte as two lowercase hex digits followed by a space, so bytes 0x0A 0xFF become "0a
// ff "; the length passed on is capped at 65535.
void TgzDATAChecker::echo(const QByteArray &bytes, bool isReceive)
{
    if (!onRSComData)
        return;
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes)
        text += QStringLiteral("%1 ").arg(uint8_t(byte), 2, 16, QLatin1Char('0'));
    onRSComData(reinterpret_cast<const uint8_t *>(bytes.constData()), uint16_t(qMin<qsizetype>(bytes.size(), 0xFFFF)),
                text, isReceive);
}

void TgzDATAChecker::pause(int ms)
{
    if (ms <= 0)
        return;
    // Under a frozen clock the wait advances the clock instead of sleeping; otherwise it blocks
    // the calling thread for ms.
    if (Clock::isFrozen())
        Clock::advance(ms);
    else
        QThread::msleep(ulong(ms));
}

// start is skipped while the timer runs, so a repeated enable does not restart its interval.
void TgzDATAChecker::setPollTimerEnabled(bool enabled)
{
    if (!enabled)
        poll_.stop();
    else if (!poll_.isActive())
        poll_.start();
}

bool TgzDATAChecker::hidClaimed() const
{
    // A claimed device counts only while the transport is USB.
    return transport_ == Transport::Usb && hid_->isClaimed();
}

int TgzDATAChecker::hidOutputReportLength() const
{
    return hidClaimed() ? hid_->outputReportLength() : 0;
}

bool TgzDATAChecker::sendHidReport(const QByteArray &report)
{
    // Returns false when no device is claimed or the write fails; only a successful write is
    // echoed.
    if (!hidClaimed() || !hid_->write(report))
        return false;
    if (comDataDebug_)
        echo(report, false);
    return true;
}

void TgzDATAChecker::sendPaced(const PacedTrain &train, std::function<void()> finished)
{
    paced_->enqueue(train, std::move(finished));
}

bool TgzDATAChecker::pacedBusy() const
{
    return paced_->busy();
}

void TgzDATAChecker::sendStep(const PacedStep &step)
{
    // Steps of any kind other than Serial and Hid are ignored.
    if (step.kind == PacedStep::Serial)
        send(step.bytes);
    else if (step.kind == PacedStep::Hid)
        sendHidReport(step.bytes);
}

// Runs work on a later turn of the event loop, inside guarded, so its exceptions are reported.
void TgzDATAChecker::defer(std::function<void()> work)
{
    QTimer::singleShot(0, this, [this, work = std::move(work)] { guarded(work); });
}

void TgzDATAChecker::setSamplerEnabled(bool enabled)
{
    if (enabled)
        sampler_.start();
    else
        sampler_.stop();
}

// ---- series numbering -----------------------------------------------------------------------------------------

void TgzDATAChecker::SetSeriesNumber(int Number)
{
    // The checks run in this order: active, no channel open, series type, and a number within
    // 1..seriesDriverNum_.
    if (!active_)
        throw ECheckdateError(QStringLiteral("The Driver Doesn't active!"));
    if (OpenChannelCount() > 0)
        throw ECheckdateError(QStringLiteral("Can't Set SeriesDriverNo while Checking!"));
    if (driverType_ != TDriverType::FourChannelsSeries)
        throw ECheckdateError(QStringLiteral("Can't Set SeriesDriverNo In Not SeriesDriverType!"));
    if (Number < 1 || Number > seriesDriverNum_)
        throw ECheckdateError(QStringLiteral("Can't accepted SeriesDriver number: %1 !").arg(Number));
    // The type check above is what makes driver() the FourChannelsSeries driver here.
    static_cast<FourChannelsSeriesDriver *>(driver())->startNumbering(*this, Number);
}

// ---- microplate readers --------------------------------------------------------------------------------------

void TgzDATAChecker::requireSerialLink() const
{
    // The same message is thrown when the checker is active on UDP or USB, because command writes
    // need the serial link.
    if (!active_ || transport_ != Transport::Serial)
        throw ECheckdateError(QStringLiteral("The Driver Doesn't active!"));
}

void TgzDATAChecker::sendCommand(const QByteArray &bytes)
{
    requireSerialLink();
    send(bytes);
}

void TgzDATAChecker::SendMK3Link()
{
    sendCommand(MK3::linkCommand());
}

void TgzDATAChecker::SendMK3Read()
{
    sendCommand(MK3::readCommand());
}

void TgzDATAChecker::SendMK3Stop()
{
    sendCommand(MK3::stopCommand());
}

void TgzDATAChecker::SetMK3ShakeSpeed(int Speed)
{
    // An empty result from shakeSpeedCommand sends nothing and raises nothing.
    if (const auto command = MK3::shakeSpeedCommand(Speed))
        sendCommand(*command);
}

void TgzDATAChecker::SendMK3Shake(const QString &Seconds)
{
    sendCommand(MK3::shakeCommand(Seconds));
}

void TgzDATAChecker::SendDNM9602Link()
{
    sendCommand(DNM9602::linkCommand(driverType_));
}

void TgzDATAChecker::SendDNM9602Release()
{
    sendCommand(DNM9602::releaseCommand(driverType_));
}

void TgzDATAChecker::ImportDG5033AFile()
{
    const QString fileName = Presenter::current().openFileName(
        {QString(), QString(), QString(), QStringLiteral("DG5033A型酶联免疫检测仪数据(*.csv)|*.csv"), QString()});
    if (fileName.isEmpty())
        return;
    const QString notAnExport = QStringLiteral("请选择检测仪导出的数据文件！");
    // The extension check is case-sensitive, so a file ending in ".CSV" is refused.
    if (fileName.right(4) != QLatin1String(".csv")) {
        MyApp::ShowPlain(notAnExport);
        return;
    }
    if (!QFileInfo::exists(fileName)) {
        MyApp::ShowPlain(QStringLiteral("数据文件不存在！"));
        return;
    }
    const DG5033AFile::Result plate = DG5033AFile::read(fileName);
    // A file the reader refuses is logged with its name and the reason, and the user sees the same
    // message as for a wrong extension.
    if (const auto *refused = std::get_if<DG5033AFile::Refusal>(&plate)) {
        Mylog::WriteQuietly(fileName + QStringLiteral(" ") + refused->text(), QStringLiteral("ImportDG5033AFile"));
        MyApp::ShowPlain(notAnExport);
        return;
    }
    // The plate values go to the callback together with Plate::Wells.
    if (OnReceiveDG5033AData)
        OnReceiveDG5033AData(std::get<QVector<double>>(plate), Plate::Wells);
}

void TgzDATAChecker::SendKHBST360Measure()
{
    const auto answer = WindowRegistry::instance().show(WindowKind::KHBST360, this);
    // No answer means the registry has no such window; a false answer sends nothing.
    if (!answer) {
        Mylog::WriteQuietly(QStringLiteral("the KHB ST-360 settings dialog is not part of the program; nothing sent"),
                            QStringLiteral("SendKHBST360Measure"));
        return;
    }
    if (!answer->toBool())
        return;
    const QString section = QStringLiteral("KHBSTOption");
    // Each option is read from the KHBSTOption section, falling back to the Options default.
    const auto stored = [&](const char *key, const QString &def) {
        return MyReg::ReadString(section, QLatin1String(key), false, def);
    };
    const KHBSt360::Options defaults;
    KHBSt360::Options options;
    options.measurement = stored("Measurement", defaults.measurement);
    options.filter1 = stored("Filter1", defaults.filter1);
    options.filter2 = stored("Filter2", defaults.filter2);
    options.interval = stored("Interval", defaults.interval);
    options.delay = stored("Delay", defaults.delay);
    options.whole = stored("Whole", defaults.whole);
    QString error;
    const auto command = KHBSt360::measureCommand(options, &error);
    // An error from measureCommand is thrown before anything is sent; an empty command with no
    // error sends nothing.
    if (!error.isEmpty())
        throw ECheckdateError(error);
    if (command)
        sendCommand(*command);
}

void TgzDATAChecker::SendHZTM96HLink()
{
    sendCommand(HZTM96H::linkCommand());
}

void TgzDATAChecker::SendHZTM96HMeasure(uint8_t P1, uint8_t P2, uint8_t P3, uint8_t P4, uint8_t P5)
{
    sendCommand(HZTM96H::measureCommand(P1, P2, P3, P4, P5));
}

void TgzDATAChecker::SendSF510Read(int Mode)
{
    requireSerialLink();
    // The SF510 driver is fetched by its fixed type, so reading works whatever driverType_ is, as
    // long as the serial link is up.
    static_cast<SF510Driver *>(driverFor(TDriverType::SF510))->read(*this, uint8_t(Mode));
}

void TgzDATAChecker::SendSF510Stop()
{
    requireSerialLink();
    static_cast<SF510Driver *>(driverFor(TDriverType::SF510))->stop(*this);
}

void TgzDATAChecker::SendSF510Shake(int Mode, int Time)
{
    if (const auto command = SF510::shakeCommand(Mode, Time))
        sendCommand(*command);
}

// ---- channel testers and testers with stored results -----------------------------------------------------------

void TgzDATAChecker::PollYXXPR8T()
{
    requireSerialLink();
    // The poll train goes out paced through the queue rather than as a single write.
    sendPaced(Yxxpr8t::pollTrain());
}

void TgzDATAChecker::SendYXXPR8TBlank()
{
    sendCommand(Yxxpr8t::blankCommand());
}

void TgzDATAChecker::SendYXXPR8TConnect()
{
    sendCommand(Yxxpr8t::connectCommand());
}

void TgzDATAChecker::SendYXXPR8TLoadRequest()
{
    sendCommand(Yxxpr8t::loadRequest());
}

void TgzDATAChecker::ReadYXXPR8TRecords(int First, int Last)
{
    requireSerialLink();
    // The YXXPR8T driver is fetched by its fixed type, whatever driverType_ is.
    static_cast<Yxxpr8tDriver *>(driverFor(TDriverType::YXXPR8T))->readRecords(*this, First, Last);
}

void TgzDATAChecker::ReadPR202Results()
{
    readPr202(TDriverType::PR202, QStringLiteral("Can't Get PR202 CheckResult In Not PR202 Type!"));
}

void TgzDATAChecker::ReadPR202C10Results()
{
    readPr202(TDriverType::PR202C10, QStringLiteral("Can't Get PR202 CheckResult In Not PR202C10 Type!"));
}

// Checks run in the order active, type, serial link, so a wrong type is reported before a
// non-serial transport.
void TgzDATAChecker::readPr202(TDriverType type, const QString &wrongType)
{
    if (!active_)
        throw ECheckdateError(QStringLiteral("The Driver Doesn't active!"));
    if (driverType_ != type)
        throw ECheckdateError(wrongType);
    requireSerialLink();
    static_cast<Pr202Driver *>(driver())->read(*this);
}

void TgzDATAChecker::ReadQELDRecords(const QString &FromDate, const QString &ToDate)
{
    requireSerialLink();
    if (driverType_ != TDriverType::QELDTEN && driverType_ != TDriverType::QELD24C)
        throw ECheckdateError(QStringLiteral("Can't read QELD records In Not QELDTEN or QELD24C Type!"));
    // A false return means the driver did not accept the date range.
    if (!static_cast<QeldDriver *>(driver())->readRecords(*this, FromDate, ToDate))
        throw ECheckdateError(QStringLiteral("No date range: %1 - %2").arg(FromDate, ToDate));
}

void TgzDATAChecker::SendQELDTENComplete()
{
    sendCommand(Qeld::completeCommand());
}

void TgzDATAChecker::SendGDYN308SLink()
{
    sendCommand(Gdyn::linkCommand());
}

void TgzDATAChecker::ReadGDYN308SRecords()
{
    requireSerialLink();
    // Only the record-keeping GDYN drivers decode the download; for other types the request goes out alone.
    if (driverType_ == TDriverType::GDYN308S || driverType_ == TDriverType::GDYNJN08)
        static_cast<GdynDriver *>(driver())->readRecords(*this);
    else
        send(Gdyn::downloadCommand());
}

void TgzDATAChecker::PollKRVZ517H()
{
    // Calls are ignored for any other type; the driver's tick runs inside guarded, so a failure is
    // reported.
    if (driverType_ != TDriverType::KRVZ517H)
        return;
    guarded([&] {
        if (Driver *d = driver())
            d->pollTick(*this);
    });
}

// ---- Optizen photometers ---------------------------------------------------------------------------------------

OptizenDriver &TgzDATAChecker::optizen(TDriverType type)
{
    return *static_cast<OptizenDriver *>(driverFor(type));
}

void TgzDATAChecker::requireOptizenLink(TDriverType type) const
{
    if (!active_)
        throw ECheckdateError(QStringLiteral("The Driver Doesn't active!"));
    if (driverType_ != type)
        throw ECheckdateError(QStringLiteral("仪器类型设置错误！"));
}

void TgzDATAChecker::LinkOptizen2120()
{
    requireOptizenLink(TDriverType::Optizen2120);
    optizen(TDriverType::Optizen2120).link(*this);
}

void TgzDATAChecker::LinkOptizen2120A()
{
    requireOptizenLink(TDriverType::Optizen2120A);
    optizen(TDriverType::Optizen2120A).link(*this);
}

void TgzDATAChecker::MeasureOptizen2120(const QString &Item, const QString &Channels)
{
    optizen(TDriverType::Optizen2120).measure(*this, Item, Channels);
}

void TgzDATAChecker::MeasureOptizen2120A(const QString &Item, const QString &Channels)
{
    optizen(TDriverType::Optizen2120A).measure(*this, Item, Channels);
}

void TgzDATAChecker::QueryOptizen2120AUnit(const QString &Text)
{
    optizen(TDriverType::Optizen2120A).queryUnit(*this, Text);
}

bool TgzDATAChecker::OptizenPending()
{
    if (driverType_ != TDriverType::Optizen2120 && driverType_ != TDriverType::Optizen2120A)
        return false;
    return optizen(driverType_).pending();
}

void TgzDATAChecker::ClearOptizenPending()
{
    optizen(TDriverType::Optizen2120).clearPending();
    optizen(TDriverType::Optizen2120A).clearPending();
}

// ---- what arrives ---------------------------------------------------------------------------------------------

void TgzDATAChecker::reportError(const QString &text)
{
    // The text is logged first, and exceptions from the callback are swallowed, so reporting an
    // error never throws.
    Mylog::WriteQuietly(text, ErrorCategory);
    if (OnInstrumentError) {
        try {
            OnInstrumentError(text);
        } catch (...) {
        }
    }
}

// Every exception is turned into a reported message, using the typed message where one exists, so
// nothing leaves a handler, timer or deferred call.
template <typename F> void TgzDATAChecker::guarded(F &&work)
{
    try {
        work();
    } catch (const ECheckdateError &e) {
        reportError(e.message());
    } catch (const ELinkError &e) {
        reportError(e.message());
    } catch (const EAdCardError &e) {
        reportError(e.message());
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportError(QStringLiteral("unknown error in the instrument component"));
    }
}

void TgzDATAChecker::commReceiveData(const QByteArray &block)
{
    // Empty blocks and blocks that arrive while inactive are dropped before the echo.
    if (!active_ || block.isEmpty())
        return;
    guarded([&] {
        if (comDataDebug_)
            echo(block, true);
        if (Driver *d = driver())
            d->receiveBlock(*this, std::span(reinterpret_cast<const uint8_t *>(block.constData()), size_t(block.size())));
    });
}

void TgzDATAChecker::hidReport(const QByteArray &report)
{
    // HID reports are accepted while usbWanted_ is set, even before active_ becomes true.
    if (!usbWanted_ || report.isEmpty())
        return;
    guarded([&] {
        if (Driver *d = driver())
            d->receiveHidReport(*this,
                                std::span(reinterpret_cast<const uint8_t *>(report.constData()), size_t(report.size())));
    });
}

void TgzDATAChecker::udpDatagram(const QByteArray &datagram, const QHostAddress &sender, quint16 port)
{
    if (!active_)
        return;
    guarded([&] {
        // Every datagram belongs to the networked analyser, whatever driver type is set.
        if (Driver *anc = driverFor(TDriverType::ANC))
            anc->receiveDatagram(
                *this, std::span(reinterpret_cast<const uint8_t *>(datagram.constData()), size_t(datagram.size())),
                sender, port);
    });
}

// ---- timers ---------------------------------------------------------------------------------------------------

void TgzDATAChecker::InnerCardTimer()
{
    // Without a driver, the sampler stops itself.
    guarded([&] {
        if (Driver *d = driver())
            d->samplerTick(*this);
        else
            sampler_.stop();
    });
}

void TgzDATAChecker::PollTimer()
{
    PollKRVZ517H();
}

void TgzDATAChecker::WatchdogTimer()
{
    // watchdogBusy_ keeps one watchdog run going at a time.
    if (watchdogBusy_)
        return;
    watchdogBusy_ = true;
    // Milliseconds since the last data, an opened channel, a reading or a watchdog run.
    const double elapsed = double(Clock::monotonicMs() - lastDataTick_);
    if (elapsed <= overTimeLength_) {
        watchdogBusy_ = false;
        return;
    }
    guarded([&] {
        Driver *d = driver();
        // A driver that takes over the silence ends the run; the touch at the end still resets the
        // clock.
        if (d && d->silence(*this, elapsed))
            return;
        if (OpenChannelCount() == 0)
            return;
        // Up to retryNum_ reopenings in a row: each one that succeeds sends the four-channel poll
        // frame, resets the silence clock and counts a retry. An ELinkError is reported, and the
        // code falls through to giving up.
        if (retryNum_ > 0 && retryCount_ < retryNum_) {
            bool retried = false;
            try {
                serial_->close();
                pause(PortSettleMs);
                openSerialPort();
                pause(PortSettleMs);
                if (OpenChannelCount() > 0)
                    send(FourChannels::pollFrame(testerAddress_, numPerGet_));
                retried = true;
            } catch (const ELinkError &e) {
                reportError(e.message());
            }
            if (retried) {
                touch();
                ++retryCount_;
                return;
            }
        }
        // Giving up resets the retry count; the callback may clear stopAllChn to keep the channels
        // open.
        retryCount_ = 0;
        bool stopAllChn = true;
        if (onReceiveNoneIn5Second)
            onReceiveNoneIn5Second(elapsed, stopAllChn);
        if (stopAllChn) {
            // Every channel of the driver's range: channels beyond 8 would otherwise keep the watchdog firing.
            const int last = lastChannel();
            for (int channel = driverTypeInfo(driverType_).firstChannel; channel >= 1 && channel <= last; ++channel)
                if (channelOpen_[channel])
                    CloseChannel(channel);
        }
    });
    // Every run that passes the silence check resets the clock. With overTimeLength_ at 5000, a
    // silence of 5,200 ms triggers a run, and the next run needs another 5000 ms of silence.
    touch();
    watchdogBusy_ = false;
}
