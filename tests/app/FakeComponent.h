#pragma once
// An instrument component for main-window tests: it records its settings and the operations asked of it, and the
// test raises its events through events().
#include "app/mainwindow/InstrumentComponent.h"

#include <QStringList>
#include <set>
#include <stdexcept>

struct FakeComponent : InstrumentComponent {
    // Returned by DriverType until setDriverType overwrites it.
    int driver = 2;
    // A set, so opening a channel twice keeps one entry, and closing a channel that is not open
    // changes nothing.
    std::set<int> busy;
    // Counts only Activate calls that get past the failure check; a failed call still appears in
    // calls.
    int activations = 0;
    bool active = false;
    // When set, Activate logs its call and then throws std::runtime_error("port busy") before
    // active or activations change.
    bool failActivate = false;
    // When set, each method routed through command() throws ECheckdateError after its text has
    // been logged, so calls still shows the attempt.
    bool failCommands = false;
    // The value ResetPortDevice returns; it changes no other state.
    bool resetWorks = false;
    bool debug = false;
    QString port;
    QString linkFault;
    // -1 shows that the matching setter was never called, since each setter stores its argument as
    // given.
    int retries = -1, socketPort = -1, portType = -1;
    QStringList calls;  // operations in their order
    // events() hands out this object by reference, so handlers bound through it are the ones a
    // test invokes.
    TDATACheckerEvents handlers;

    int DriverType() const override { return driver; }
    bool ChannelOpened(int channel) const override { return busy.count(channel) != 0; }
    void Activate() override
    {
        calls << QStringLiteral("Activate");
        if (failActivate)
            throw std::runtime_error("port busy");
        ++activations;
        active = true;
    }
    void Deactivate() override
    {
        calls << QStringLiteral("Deactivate");
        active = false;
    }
    bool Active() const override { return active; }
    void OpenChannel(int channel) override { busy.insert(channel); }
    void CloseChannel(int channel) override { busy.erase(channel); }

    void setDriverType(int ordinal) override { driver = ordinal; }
    void setCommport(const QString &p) override { port = p; }
    QString Commport() const override { return port; }
    void setRetryNum(int n) override { retries = n; }
    void setSocketPort(int p) override { socketPort = p; }
    void setPortType(int t) override { portType = t; }
    bool ComDataDebug() const override { return debug; }
    QString LinkFault() const override { return linkFault; }
    TDATACheckerEvents &events() override { return handlers; }

    // The shared path for instrument commands: the text is logged first, then the optional failure
    // is thrown.
    void command(const QString &text)
    {
        calls << text;
        if (failCommands)
            throw ECheckdateError(QStringLiteral("The Driver Doesn't active!"));
    }
    void SendText(const QString &text) override { command(QStringLiteral("SendText ") + text); }
    void ImportDG5033AFile() override { command(QStringLiteral("ImportDG5033AFile")); }
    void SendKHBST360Measure() override { command(QStringLiteral("SendKHBST360Measure")); }
    void SendHZTM96HMeasure(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e) override
    {
        // The five bytes are joined with no separator, so 1, 2, 3, 4, 5 gives "SendHZTM96HMeasure
        // 12345".
        command(QStringLiteral("SendHZTM96HMeasure %1%2%3%4%5").arg(a).arg(b).arg(c).arg(d).arg(e));
    }
    void SendMK3Link() override { command(QStringLiteral("SendMK3Link")); }
    void SendMK3Read() override { command(QStringLiteral("SendMK3Read")); }
    void SendMK3Stop() override { command(QStringLiteral("SendMK3Stop")); }
    void SetMK3ShakeSpeed(int speed) override { command(QStringLiteral("SetMK3ShakeSpeed %1").arg(speed)); }
    void SendMK3Shake(const QString &seconds) override { command(QStringLiteral("SendMK3Shake ") + seconds); }
    void SendDNM9602Link() override { command(QStringLiteral("SendDNM9602Link")); }
    void SendDNM9602Release() override { command(QStringLiteral("SendDNM9602Release")); }
    void SendHZTM96HLink() override { command(QStringLiteral("SendHZTM96HLink")); }
    void SendSF510Read(int mode) override { command(QStringLiteral("SendSF510Read %1").arg(mode)); }
    void SendSF510Stop() override { command(QStringLiteral("SendSF510Stop")); }
    void SendSF510Shake(int mode, int time) override
    {
        command(QStringLiteral("SendSF510Shake %1 %2").arg(mode).arg(time));
    }
    void NumberSeriesTester(int number) override { command(QStringLiteral("NumberSeriesTester %1").arg(number)); }
    void PollYXXPR8T() override { command(QStringLiteral("PollYXXPR8T")); }
    void SendYXXPR8TBlank() override { command(QStringLiteral("SendYXXPR8TBlank")); }
    void SendYXXPR8TConnect() override { command(QStringLiteral("SendYXXPR8TConnect")); }
    void LinkOptizen2120() override { command(QStringLiteral("LinkOptizen2120")); }
    void LinkOptizen2120A() override { command(QStringLiteral("LinkOptizen2120A")); }
    void MeasureOptizen2120(const QString &item, const QString &channels) override
    {
        // The two-argument arg() fills %1 and %2 in one pass, so a '%' sign inside item is not
        // substituted again.
        command(QStringLiteral("MeasureOptizen2120 %1 %2").arg(item, channels));
    }
    void MeasureOptizen2120A(const QString &item, const QString &channels) override
    {
        command(QStringLiteral("MeasureOptizen2120A %1 %2").arg(item, channels));
    }
    void QueryOptizen2120AUnit(const QString &item) override { command(QStringLiteral("QueryOptizen2120AUnit ") + item); }
    // Reads the optizenPending field declared below and logs nothing, unlike ClearOptizenPending,
    // which records its call.
    bool OptizenPending() override { return optizenPending; }
    void ClearOptizenPending() override
    {
        calls << QStringLiteral("ClearOptizenPending");
        optizenPending = false;
    }
    bool optizenPending = false;
    void SendGDYN308SLink() override { command(QStringLiteral("SendGDYN308SLink")); }
    void ReadGDYN308SRecords() override { command(QStringLiteral("ReadGDYN308SRecords")); }
    void ReadQELDRecords(const QString &from, const QString &to) override
    {
        command(QStringLiteral("ReadQELDRecords %1 %2").arg(from, to));
    }
    void SendQELDTENComplete() override { command(QStringLiteral("SendQELDTENComplete")); }
    void SendYXXPR8TLoadRequest() override { command(QStringLiteral("SendYXXPR8TLoadRequest")); }
    void ReadYXXPR8TRecords(int first, int last) override
    {
        command(QStringLiteral("ReadYXXPR8TRecords %1 %2").arg(first).arg(last));
    }
    void ReadPR202Results() override { command(QStringLiteral("ReadPR202Results")); }
    void ReadPR202C10Results() override { command(QStringLiteral("ReadPR202C10Results")); }
    // Logged directly rather than through command(), so failCommands never makes a reset throw;
    // active is left as it was.
    bool ResetPortDevice() override
    {
        calls << QStringLiteral("ResetPortDevice");
        return resetWorks;
    }
};
