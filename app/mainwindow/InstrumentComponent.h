#pragma once
// The main window's instrument component as the main window uses it: its settings, the operations other windows
// ask for through the main window, and its events. The program gives the main window the real component
// (CheckerComponent); tests give it a fake that raises the events themselves.
#include "foundation/shell/MainInstrument.h"
#include "instruments/DATACheckerTypes.h"

#include <QString>
#include <cstdint>
#include <functional>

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
    // The error that took the serial line down and kept it down (a pulled cable), or that kept it from opening;
    // empty while the line works.
    QString LinkFault() const override = 0;

    // The events the main window assigns; raised on the main thread.
    virtual TDATACheckerEvents &events() = 0;

    // The plate read and the end of the link are the main window's routines (it keeps the poll timer); the window
    // hands them over while it exists, and without them the two do nothing.
    void setReadRoutines(std::function<void()> startRead, std::function<void()> disconnect)
    {
        startRead_ = std::move(startRead);
        disconnect_ = std::move(disconnect);
    }
    // The main window's application of its instrument settings, which Reconnect runs while the window exists.
    void setReconnectRoutine(std::function<void()> reconnect) { reconnect_ = std::move(reconnect); }
    void Reconnect() final
    {
        if (reconnect_)
            reconnect_();
        else
            MainInstrument::Reconnect();
    }
    void StartInstrumentRead() final
    {
        if (startRead_)
            startRead_();
    }
    void DisconnectInstrument() final
    {
        if (disconnect_)
            disconnect_();
    }

    // Operations besides the commands of MainInstrument. Each may throw (ECheckdateError or a link error)
    // when the instrument refuses it.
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

private:
    std::function<void()> startRead_;
    std::function<void()> disconnect_;
    std::function<void()> reconnect_;
};
