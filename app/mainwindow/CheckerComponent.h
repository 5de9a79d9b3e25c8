/*
 * Declares the concrete InstrumentComponent that the program hands to the main window, backed by a
 * single driver object. Every interface call has an override here, so callers that use only the
 * interface never see the driver type. The checker() accessor is the one way past the interface to
 * the driver itself.
 */
#pragma once
// The real instrument component of the main window (DATAChecker1) behind InstrumentComponent, with the design
// settings the main window gives it: 12 samples a reading, a series of two testers, 5000 ms of silence before the
// watchdog acts, no serial trace, inactive until the settings are applied.
#include "app/mainwindow/InstrumentComponent.h"

#include <memory>

class TgzDATAChecker;

// The class adds no state of its own beyond the owned driver. All behaviour comes from forwarding
// to it, plus the few checks made in the source file.
class CheckerComponent : public InstrumentComponent
{
public:
    CheckerComponent();
    ~CheckerComponent() override;

    // Returns the owned driver by reference; the reference stays valid only while this component
    // exists.
    TgzDATAChecker &checker() { return *checker_; }

    int DriverType() const override;
    bool ChannelOpened(int channel) const override;
    void Activate() override;
    void Deactivate() override;
    bool Active() const override;
    void OpenChannel(int channel) override;
    void CloseChannel(int channel) override;
    int RefusedFrames() const override;

    void setDriverType(int ordinal) override;
    void setCommport(const QString &port) override;
    QString Commport() const override;
    void setRetryNum(int count) override;
    void setSocketPort(int port) override;
    void setPortType(int type) override;
    bool ComDataDebug() const override;
    QString LinkFault() const override;
    TDATACheckerEvents &events() override;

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
    void NumberSeriesTester(int number) override;
    void LinkOptizen2120() override;
    void LinkOptizen2120A() override;
    void MeasureOptizen2120(const QString &item, const QString &channels) override;
    void MeasureOptizen2120A(const QString &item, const QString &channels) override;
    void QueryOptizen2120AUnit(const QString &item) override;
    bool OptizenPending() override;
    void ClearOptizenPending() override;

    void SendText(const QString &text) override;
    void SendGDYN308SLink() override;
    void ReadGDYN308SRecords() override;
    void ReadQELDRecords(const QString &fromDate, const QString &toDate) override;
    void SendQELDTENComplete() override;
    void SendYXXPR8TLoadRequest() override;
    void ReadYXXPR8TRecords(int first, int last) override;
    void ReadPR202Results() override;
    void ReadPR202C10Results() override;
    bool ResetPortDevice() override;

private:
    // Created in the constructor and never reset, so it is non-null for the component's whole
    // life.
    std::unique_ptr<TgzDATAChecker> checker_;
};
