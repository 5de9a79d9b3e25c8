#pragma once
// The main window's instrument component as the main window uses it: its settings, the operations other windows
// ask for through the main window, and its events. The program gives the main window the real component
// (CheckerComponent); tests give it a fake that raises the events themselves.
#include "foundation/MainInstrument.h"
#include "instruments/DATACheckerTypes.h"

#include <QString>
#include <cstdint>

class InstrumentComponent : public MainInstrument
{
public:
    // Settings. The driver type is a stored ordinal (0..36); others are refused by the component. Each setter
    // may throw (ECheckdateError) when the component is active.
    virtual void setDriverType(int ordinal) = 0;
    virtual void setCommport(const QString &port) = 0;
    virtual QString Commport() const = 0;
    virtual void setRetryNum(int count) = 0;
    virtual void setSocketPort(int port) = 0;
    virtual void setPortType(int type) = 0;  // TPortType: 0 serial, 1 USB HID, 2 UDP
    // The component's switch for the serial trace (onRSComData).
    virtual bool ComDataDebug() const = 0;

    // The events the main window assigns; raised on the main thread.
    virtual TDATACheckerEvents &events() = 0;

    // Operations. Each may throw (ECheckdateError or a link error) when the instrument refuses it.
    virtual void SendText(const QString &text) = 0;
    virtual void ImportDG5033AFile() = 0;
    virtual void SendKHBST360Measure() = 0;
    virtual void SendHZTM96HMeasure(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) = 0;
    virtual void SendMK3Read() = 0;
    virtual void SendMK3Stop() = 0;
    virtual void SendDNM9602Link() = 0;
    virtual void SendDNM9602Release() = 0;
    virtual void SendGDYN308SLink() = 0;
    virtual void ReadQELDRecords(const QString &fromDate, const QString &toDate) = 0;
    virtual void SendQELDTENComplete() = 0;
    virtual void SendYXXPR8TLoadRequest() = 0;
    virtual void ReadYXXPR8TRecords(int first, int last) = 0;
    virtual void ReadPR202Results() = 0;
    virtual void ReadPR202C10Results() = 0;
    // Switches the USB adapter of the port in use off and on (the component must be inactive); false when the
    // port is no USB adapter or the system refuses, in which case reopening the port is all that can be done.
    virtual bool ResetPortDevice() = 0;
};
