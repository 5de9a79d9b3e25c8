#pragma once
// A raw-USB device reached by bulk transfers, as the multi-item tester is. One object serves one device at a time:
// open it by its identifiers, choose its configuration, claim an interface, exchange packets with a time-out each,
// then release and close. The tester's protocol runs over this interface only, so that a test plays the device
// from memory (tests/support/FakeUsbTester) and LibusbTransport drives the real one.
#include <QByteArray>
#include <QString>

class UsbBulkTransport
{
public:
    virtual ~UsbBulkTransport() = default;

    // Opens the first present device with these identifiers; false when there is none or it cannot be opened.
    virtual bool open(quint16 vendor, quint16 product) = 0;
    virtual bool setConfiguration(int configuration) = 0;
    virtual bool claimInterface(int interfaceNumber) = 0;
    // The number of bytes written to the OUT endpoint, or -1 when the transfer failed or timed out.
    virtual int bulkWrite(int endpoint, const QByteArray &bytes, int timeoutMs) = 0;
    // Reads at most maxBytes from the IN endpoint into `bytes`; the count, or -1 on failure or time-out.
    virtual int bulkRead(int endpoint, QByteArray &bytes, int maxBytes, int timeoutMs) = 0;
    virtual void releaseInterface(int interfaceNumber) = 0;
    // Closes the device when one is open; harmless otherwise.
    virtual void close() = 0;
    // What went wrong last, for the log.
    virtual QString errorText() const = 0;
};
