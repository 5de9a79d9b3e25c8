#pragma once
// What the windows outside the main window need of its instrument component: the driver type, whether a channel
// is analysing, activation of the link and their channel, the plate read and the microplate readers' commands. The
// main window itself uses the fuller InstrumentComponent (app/mainwindow), which adapts the real component where
// the program is put together.
#include <QString>
#include <cstdint>

class MainInstrument
{
public:
    virtual ~MainInstrument() = default;
    virtual int DriverType() const = 0;
    // Channel 1..8 open (an analysis is running).
    virtual bool ChannelOpened(int channel) const = 0;
    // Opens the link with the settings given; throws (std::exception) when the port cannot be opened.
    virtual void Activate() = 0;
    // Closes the link; throws when the component refuses (a channel still open).
    virtual void Deactivate() = 0;
    virtual bool Active() const = 0;
    // Opens the link anew with the port the settings name now (the main window applies its instrument settings
    // again): a reader whose port was replaced or renamed since the start is reached without a restart. Throws as
    // Activate and Deactivate do. Without a main window: the link is closed and opened again.
    virtual void Reconnect()
    {
        Deactivate();
        Activate();
    }
    // The port and the cause of the last failure to open it, or of the line that went down since ("/dev/ttyUSB0:
    // ..."); empty while the line works or where nothing tells.
    virtual QString LinkFault() const { return {}; }
    // A message that a port cannot be opened, with the port and the cause (the link's own text) on a line below.
    static QString PortFailureText(const QString &message, const QString &cause);
    // Opens channel 1..n for an analysis; throws (ECheckdateError or another std::exception whose text the channel
    // window interprets) when the channel cannot be used.
    virtual void OpenChannel(int channel) = 0;
    virtual void CloseChannel(int channel) = 0;
    // Blocks from the port that the driver refused as none of its frames since the channels were opened (the
    // tester on the port is of another type than the one set); 0 where nothing counts them.
    virtual int RefusedFrames() const { return 0; }

    // The plate read of the current reader and the end of its link, as the main window runs them (it keeps the
    // DNM-9602 poll); called by the enzyme-immunoassay window. The component's refusals reach the caller.
    virtual void StartInstrumentRead() = 0;
    virtual void DisconnectInstrument() = 0;

    // The microplate readers' commands; each throws (ECheckdateError) when the component refuses it.
    virtual void SendMK3Link() = 0;
    virtual void SendMK3Read() = 0;
    virtual void SendMK3Stop() = 0;
    virtual void SetMK3ShakeSpeed(int speed) = 0;           // 0..2; others send nothing
    virtual void SendMK3Shake(const QString &seconds) = 0;  // two characters
    virtual void SendDNM9602Link() = 0;
    virtual void SendDNM9602Release() = 0;
    virtual void ImportDG5033AFile() = 0;
    virtual void SendKHBST360Measure() = 0;
    virtual void SendHZTM96HLink() = 0;
    virtual void SendHZTM96HMeasure(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) = 0;
    virtual void SendSF510Read(int mode) = 0;
    virtual void SendSF510Stop() = 0;
    virtual void SendSF510Shake(int mode, int time) = 0;  // 0..3 each; others send nothing

    // The YXXPR-8T tester window's commands: the poll (connect, 10 ms, read), the blank (control measurement) and
    // the connect alone; each throws (ECheckdateError) when the component refuses it.
    virtual void PollYXXPR8T() = 0;
    virtual void SendYXXPR8TBlank() = 0;
    virtual void SendYXXPR8TConnect() = 0;
    // The GDYN-308S record list's download of the tester's stored records; throws (ECheckdateError) when the
    // component refuses it.
    virtual void ReadGDYN308SRecords() = 0;
    // A command text as it is (the SPR-88C's read and shake commands); throws when the component refuses it.
    virtual void SendText(const QString &text) = 0;
    // The Optizen photometers' panel commands. The links throw (ECheckdateError) when the component is inactive or
    // set to another model; while a command waits for its reply nothing more is sent.
    virtual void LinkOptizen2120() = 0;
    virtual void LinkOptizen2120A() = 0;
    virtual void MeasureOptizen2120(const QString &item, const QString &channels) = 0;
    virtual void MeasureOptizen2120A(const QString &item, const QString &channels) = 0;
    virtual void QueryOptizen2120AUnit(const QString &item) = 0;
    virtual bool OptizenPending() = 0;
    virtual void ClearOptizenPending() = 0;

    // Gives the one four-channel tester on the line the series address of tester 1 or 2: the link is reopened as a
    // series of testers and the numbering starts; its result arrives as the component's series set-result event.
    // Throws when the port cannot be opened or the component refuses the numbering.
    virtual void NumberSeriesTester(int number) = 0;

    // The main window's instrument while the main window exists; channel windows open and close their channel
    // through it. Null otherwise.
    static MainInstrument *attached();
    static void attach(MainInstrument *instrument);

    bool AnyChannelOpened() const
    {
        for (int channel = 1; channel <= 8; ++channel)
            if (ChannelOpened(channel))
                return true;
        return false;
    }
};

// Used where no instrument component is attached: the driver type of [System] DeviceIndicator (default 2), no
// channel ever open, activation only recorded; every instrument operation is refused.
class SettingsInstrument : public MainInstrument
{
public:
    int DriverType() const override;
    bool ChannelOpened(int) const override { return false; }
    void Activate() override { active_ = true; }
    void Deactivate() override { active_ = false; }
    bool Active() const override { return active_; }
    // Without a component no channel can be opened.
    void OpenChannel(int channel) override;
    void CloseChannel(int) override {}

    void StartInstrumentRead() override;
    void DisconnectInstrument() override;
    void SendMK3Link() override;
    void SendMK3Read() override;
    void SendMK3Stop() override;
    void SetMK3ShakeSpeed(int speed) override;
    void SendMK3Shake(const QString &seconds) override;
    void SendDNM9602Link() override;
    void SendDNM9602Release() override;
    void ImportDG5033AFile() override;
    void SendKHBST360Measure() override;
    void SendHZTM96HLink() override;
    void SendHZTM96HMeasure(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) override;
    void SendSF510Read(int mode) override;
    void SendSF510Stop() override;
    void SendSF510Shake(int mode, int time) override;
    void PollYXXPR8T() override;
    void SendYXXPR8TBlank() override;
    void SendYXXPR8TConnect() override;
    void ReadGDYN308SRecords() override;
    void SendText(const QString &text) override;
    void NumberSeriesTester(int number) override;
    void LinkOptizen2120() override;
    void LinkOptizen2120A() override;
    void MeasureOptizen2120(const QString &item, const QString &channels) override;
    void MeasureOptizen2120A(const QString &item, const QString &channels) override;
    void QueryOptizen2120AUnit(const QString &item) override;
    bool OptizenPending() override { return false; }
    void ClearOptizenPending() override {}

private:
    bool active_ = false;
};
