#pragma once
// The instrument component: the one link between the program and its instrument. The main window owns the one
// instance, configures it from the settings and assigns its events; every other window commands the instrument
// through it. It owns one transport of each kind (serial port, UDP socket, HID device, A/D card) and three timers
// (watchdog 400 ms, A/D sampler 300 ms, KRVZ517H poll 3000 ms or 1000 ms over HID), and speaks the protocol of its
// DriverType through the driver families of instruments/drivers.
//
// Everything runs on the owner's (main) thread: the links hand their blocks, reports and datagrams over to it, and
// the timers tick there. The sleeps the instruments need (500 ms after opening a port) block that thread; while the
// clock is frozen by a test they only move the clock.
//
// Events are std::function members (TDATACheckerEvents) raised only when assigned. Values a handler may write back
// (XValue/YValue, StopAllChn, StopChannelofThis) start at their defaults, so an unassigned handler leaves the
// default in force: a silent instrument's channels are closed, a dropped tester's channels are closed.
#include "instruments/DATACheckerTypes.h"
#include "instruments/drivers/Driver.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <map>
#include <memory>

class SerialLink;
class UdpLink;
class HidLink;
class HidBackend;
class AdCardPorts;
class PacedSendQueue;
class OptizenDriver;

class TgzDATAChecker : public QObject, public TDATACheckerEvents, private DriverHost
{
    Q_OBJECT
public:
    static constexpr int MaxChannel = 1024;
    static constexpr int WatchdogIntervalMs = 400;
    static constexpr int SamplerIntervalMs = 300;
    static constexpr int PollIntervalMs = 3000;
    static constexpr int HidPollIntervalMs = 1000;
    static constexpr int PortSettleMs = 500;

    explicit TgzDATAChecker(QObject *parent = nullptr);
    ~TgzDATAChecker() override;

    // Samples averaged per reading, 5..30.
    int NumPerGet() const { return numPerGet_; }
    void setNumPerGet(int value);
    TDriverType DriverType() const { return driverType_; }
    // Throws ECheckdateError "Can't set ADriverType while active!" when changed while active.
    void setDriverType(TDriverType value);
    // Four-channel testers chained in a series, 1..256.
    int SeriesDriverNum() const { return seriesDriverNum_; }
    void setSeriesDriverNum(int value);
    QString Commport() const { return commport_; }
    void setCommport(const QString &value) { commport_ = value; }
    bool ComDataDebug() const { return comDataDebug_; }
    void setComDataDebug(bool value) { comDataDebug_ = value; }
    bool Active() const { return active_; }
    // Activation and deactivation; throws ECheckdateError for a refused deactivation and ELinkError for a port
    // that cannot be opened.
    void setActive(bool value);
    // Why the serial line is down: the error of its failure (a pulled cable, an unplugged adapter) or of the last
    // attempt to open it; empty once it has been opened.
    QString LinkFault() const { return linkFault_; }
    // Milliseconds without data before the watchdog acts, at least 1000.
    int OverTimeLength() const { return overTimeLength_; }
    void setOverTimeLength(int value);
    int RetryNum() const { return retryNum_; }
    void setRetryNum(int value) { retryNum_ = value; }
    int SocketPort() const { return socketPort_; }
    void setSocketPort(int value) { socketPort_ = value; }
    TPortType PortType() const { return portType_; }
    void setPortType(TPortType value) { portType_ = value; }

    // Blocks the driver refused as none of its frames since the first of the open channels was opened (kept after
    // the last one closes, until a channel opens again): a tester of another type answers, but no reading comes.
    // When the last channel closes, a count above 0 is logged ("RefusedFrames") with the length of the last block.
    int RefusedFrames() const { return refusedFrames_; }
    static QString RefusedFramesCategory() { return QStringLiteral("RefusedFrames"); }

    bool OpenChannel(int Channel);
    void CloseChannel(int Channel);
    bool ChannelOpened(TChannelID ChannelID) const;
    int OpenChannelCount() const;
    bool ValidChannel(int Channel) const;
    static TChannelID ChannelIDOf(int Channel);

    // Writes the text's bytes (GBK) to the serial port.
    void SendText(const QString &Text);
    void SendBuffer(const uint8_t *Data, uint16_t Length);
    void SendBuffer(const QByteArray &data);
    // Nothing to end here: the program automates no outside process.
    void KillProcess(const QString &ExeName);

    // Gives the connected tester of a series the number Number (1..SeriesDriverNum).
    void SetSeriesNumber(int Number);

    // The microplate readers' commands (instruments/drivers: MK3, DNM9602, KHBSt360, HZTM96H, SF510). Each throws
    // ECheckdateError "The Driver Doesn't active!" unless the serial link is open, so that a command that could go
    // nowhere is never taken for sent; the bytes go out whatever the driver type.
    void SendMK3Link();
    void SendMK3Read();
    void SendMK3Stop();
    // Speed 0..2; other speeds send nothing.
    void SetMK3ShakeSpeed(int Speed);
    // Seconds: the two characters of the shake time.
    void SendMK3Shake(const QString &Seconds);
    // The texts of the DNM-9602 or, for DNM9602OLD, of the old model.
    void SendDNM9602Link();
    void SendDNM9602Release();
    // Reads the DG5033A reader's export file chosen in the open-file dialog and raises OnReceiveDG5033AData; a file
    // that is not an export is refused with a message. Needs no active link.
    void ImportDG5033AFile();
    // The KHB ST-360 settings dialog (WindowKind::KHBST360), then on OK the measurement of [KHBSTOption].
    void SendKHBST360Measure();
    void SendHZTM96HLink();
    void SendHZTM96HMeasure(uint8_t P1, uint8_t P2, uint8_t P3, uint8_t P4, uint8_t P5);
    // A plate read (command mode on, the mode kept for the reader's question, the read flag set for the watchdog).
    void SendSF510Read(int Mode);
    void SendSF510Stop();
    // Mode and time 0..3; others send nothing.
    void SendSF510Shake(int Mode, int Time);

    // The YXXPR-8T commands: the poll (connect, 10 ms, read; also the XMLA poll), the blank (control measurement),
    // the connect alone, the load request, and the read of the stored records First..Last (1..1001; a number
    // outside them is reported as an empty record). Each throws ECheckdateError "The Driver Doesn't active!" unless
    // the serial link is open.
    void PollYXXPR8T();
    void SendYXXPR8TBlank();
    void SendYXXPR8TConnect();
    void SendYXXPR8TLoadRequest();
    void ReadYXXPR8TRecords(int First, int Last);
    // The PR-202 stored-result reads; ECheckdateError when not active or the driver type is not PR202 (PR202C10).
    // Nothing happens while a read runs.
    void ReadPR202Results();
    void ReadPR202C10Results();
    // The stored records of the multi-function testers (QELDTEN, QELD24C) from..to (texts of the shared date
    // format), raised as OnReceiveQELD10CheckData; ECheckdateError when not active, for another driver type or for
    // a date that does not read. SendQELDTENComplete asks the tester to clear its memory.
    void ReadQELDRecords(const QString &FromDate, const QString &ToDate);
    void SendQELDTENComplete();
    // The GDYN-308S (JN08) record list: the link question, and the download raised as OnReceiveGDYN3085LoadData.
    // Each throws ECheckdateError "The Driver Doesn't active!" unless the serial link is open.
    void SendGDYN308SLink();
    void ReadGDYN308SRecords();
    // The KRVZ517H poll: every open channel asked, 100 ms apart (the poll timer's work).
    void PollKRVZ517H();
    // The Optizen photometers (instruments/drivers/Optizen). The links throw ECheckdateError "The Driver Doesn't
    // active!" while inactive and "仪器类型设置错误！" for another driver type. While a link or measurement waits for
    // its reply, links, measurements and unit queries send nothing; the 2120A link sets no wait, its unit query
    // keeps a flag of its own.
    void LinkOptizen2120();
    void LinkOptizen2120A();
    void MeasureOptizen2120(const QString &Item, const QString &Channels);
    void MeasureOptizen2120A(const QString &Item, const QString &Channels);
    void QueryOptizen2120AUnit(const QString &Text);
    // Whether the current Optizen model waits for a reply (false for other driver types).
    bool OptizenPending();
    void ClearOptizenPending();

    // The timer ticks (public so that tests drive them with a set clock).
    void WatchdogTimer();
    void InnerCardTimer();
    void PollTimer();

    // Instrument-side details the settings do not hold.
    void setBlockTime(int ms);  // silence that ends a serial block (default 100 ms)
    void setAdCardPorts(std::unique_ptr<AdCardPorts> ports);
    // The HID devices are found through hidapi unless a test gives its own (only while inactive).
    void setHidBackend(std::unique_ptr<HidBackend> backend);
    // A request train is still going out.
    bool pacedBusy() const override;
    const QTimer &watchdogTimer() const { return watchdog_; }
    const QTimer &samplerTimer() const { return sampler_; }
    const QTimer &pollTimer() const { return poll_; }
    int retryCount() const { return retryCount_; }
    // The driver of the current type, or nothing when its family has not landed.
    Driver *driver();
    // The driver of a given type (its state lives as long as the component).
    Driver *driverFor(TDriverType type);
    SerialLink &serialLink() { return *serial_; }
    UdpLink &udpLink() { return *udp_; }

private:
    // DriverHost
    TDriverType driverType() const override { return driverType_; }
    int numPerGet() const override { return numPerGet_; }
    int seriesDriverNum() const override { return seriesDriverNum_; }
    bool isChannelOpen(int channel) const override;
    void setChannelOpen(int channel, bool open) override;
    int openChannelCount() const override { return OpenChannelCount(); }
    bool validChannel(int channel) const override { return ValidChannel(channel); }
    void closeChannel(int channel) override { CloseChannel(channel); }
    void send(const QByteArray &bytes) override;
    void reopenSerialPort() override;
    void pause(int ms) override;
    void touch() override;
    void resetRetryCount() override { retryCount_ = 0; }
    uint8_t testerAddress() const override { return testerAddress_; }
    void setTesterAddress(uint8_t address) override { testerAddress_ = address; }
    void setSamplerEnabled(bool enabled) override;
    bool samplerEnabled() const override { return sampler_.isActive(); }
    AdCardPorts &adCard() override { return *adCard_; }
    void setPollTimerEnabled(bool enabled) override;
    bool pollTimerEnabled() const override { return poll_.isActive(); }
    bool hidClaimed() const override;
    int hidOutputReportLength() const override;
    bool sendHidReport(const QByteArray &report) override;
    void sendPaced(const PacedTrain &train, std::function<void()> finished = {}) override;
    void defer(std::function<void()> work) override;
    void reportReading(int channel, double value) override;
    const TDATACheckerEvents &events() const override { return *this; }
    QDateTime now() const override;
    void reportError(const QString &text) override;
    void refuseBlock(std::span<const uint8_t> block) override;

    void activate();
    void deactivate();
    void openSerialPort();
    void commReceiveData(const QByteArray &block);
    void hidReport(const QByteArray &report);
    void udpDatagram(const QByteArray &datagram, const QHostAddress &sender, quint16 port);
    void echo(const QByteArray &bytes, bool isReceive);
    // The readers' commands go out only over an open serial link.
    void requireSerialLink() const;
    void sendCommand(const QByteArray &bytes);
    void sendStep(const PacedStep &step);
    void readPr202(TDriverType type, const QString &wrongType);
    template <typename F> void guarded(F &&work);
    bool usesUdp() const;
    OptizenDriver &optizen(TDriverType type);
    void requireOptizenLink(TDriverType type) const;
    int lastChannel() const;

    int numPerGet_ = 10;
    TDriverType driverType_ = TDriverType::Inner;
    int seriesDriverNum_ = 2;
    QString commport_;
    QString linkFault_;
    bool comDataDebug_ = false;
    bool active_ = false;
    int overTimeLength_ = 1000;
    int retryNum_ = 0;
    int socketPort_ = 0;
    TPortType portType_ = TPortType::comm;

    std::array<bool, MaxChannel + 1> channelOpen_{};
    std::array<qint64, MaxChannel + 1> channelStart_{};
    qint64 lastDataTick_ = 0;
    int refusedFrames_ = 0;
    qsizetype lastRefusedLength_ = 0;
    int retryCount_ = 0;
    bool watchdogBusy_ = false;
    uint8_t testerAddress_ = 0;
    bool usbWanted_ = false;
    enum class Transport { None, Serial, Usb, Udp } transport_ = Transport::None;

    SerialLink *serial_;
    UdpLink *udp_;
    HidLink *hid_;
    PacedSendQueue *paced_;
    std::unique_ptr<AdCardPorts> adCard_;
    QTimer watchdog_;
    QTimer sampler_;
    QTimer poll_;
    std::map<TDriverType, std::unique_ptr<Driver>> drivers_;
};
