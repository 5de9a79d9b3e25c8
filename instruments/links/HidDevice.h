#pragma once
// What the HID transport needs of a device and of the system that finds it. The program uses hidapi's hidraw
// backend (HidapiBackend in HidLink.cpp); tests put a fake device behind the same interface.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <span>

class HidDevice
{
public:
    virtual ~HidDevice() = default;
    // Waits up to timeoutMs for one input report; the number of bytes read, 0 when none came, below 0 when the
    // device is gone. The report comes as the device sends it (without a report-id byte when it numbers none).
    virtual int read(std::span<uint8_t> buffer, int timeoutMs) = 0;
    // One output report, its first byte the report id (0 for a device that numbers none).
    virtual bool write(const QByteArray &report) = 0;
    // The length of the device's longest output report, with the report-id byte counted; 0 when it has none.
    virtual int outputReportLength() const = 0;
    // Whether the device numbers its reports (each report then begins with its id).
    virtual bool numbersReports() const = 0;
};

class HidBackend
{
public:
    virtual ~HidBackend() = default;
    // Opens the first present device with the vendor and product; nothing when none is present or none opens.
    virtual std::shared_ptr<HidDevice> open(uint16_t vendor, uint16_t product) = 0;
};

// What a report descriptor says about the output reports.
struct HidReportLayout {
    int outputReportLength = 0;  // longest output report in bytes, with the report-id byte
    bool numbersReports = false;
};
// Reads the short items of a report descriptor (Report ID, Report Size, Report Count, Output, Push, Pop); long items
// are stepped over. A descriptor cut short gives what was read up to there.
HidReportLayout ParseReportDescriptor(std::span<const uint8_t> descriptor);
