#pragma once
// UsbBulkTransport on libusb-1.0 (synchronous transfers on the caller's thread). The library is initialised once,
// before the first search. A kernel driver bound to the device's interfaces is detached before the configuration
// is set (the configuration cannot be changed while one is bound) and given back when the device is closed.
#include "instruments/links/UsbBulkTransport.h"

#include <QList>

struct libusb_device_handle;

class LibusbTransport : public UsbBulkTransport
{
public:
    LibusbTransport() = default;
    ~LibusbTransport() override;
    LibusbTransport(const LibusbTransport &) = delete;
    LibusbTransport &operator=(const LibusbTransport &) = delete;

    bool open(quint16 vendor, quint16 product) override;
    bool setConfiguration(int configuration) override;
    bool claimInterface(int interfaceNumber) override;
    int bulkWrite(int endpoint, const QByteArray &bytes, int timeoutMs) override;
    int bulkRead(int endpoint, QByteArray &bytes, int maxBytes, int timeoutMs) override;
    void releaseInterface(int interfaceNumber) override;
    void close() override;
    QString errorText() const override { return error_; }

private:
    bool fail(const char *what, int code);

    libusb_device_handle *handle_ = nullptr;
    QList<int> detached_;  // interfaces whose kernel driver is given back on close
    QString error_;
};
