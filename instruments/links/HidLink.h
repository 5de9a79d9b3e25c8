#pragma once
// The USB HID transport. While a device is wanted, a reader thread looks for the first device with the wanted
// vendor and product, claims it, reads its input reports and hands them to the owner's thread; when the device
// goes away it is freed and looked for again. Nothing is claimed while nothing is wanted.
//
// Reports are handed over and written with the report-id byte first, 0 for a device that numbers no reports (the
// form the testers' report layouts count with), whatever the system's own read gives.
#include "instruments/links/HidDevice.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class HidLink : public QObject
{
    Q_OBJECT
public:
    explicit HidLink(QObject *parent = nullptr);
    ~HidLink() override;

    // The system's devices through hidapi (hidraw) unless a test gives another backend; only while nothing is
    // wanted.
    void setBackend(std::unique_ptr<HidBackend> backend);

    // Starts wanting the device; looks for it at once and returns whether it was claimed. The search goes on in
    // the background (claimedDevice() tells when it succeeds).
    bool want(quint16 vendor, quint16 product);
    // Frees the device and stops looking.
    void release();
    bool isWanted() const { return wanted_; }
    bool isClaimed() const;
    // The claimed device's output-report length with the report-id byte; 0 when none is claimed.
    int outputReportLength() const;
    // Writes one output report (the first byte is the report number). False when no device is claimed or the
    // write failed.
    bool write(const QByteArray &report);

signals:
    void claimedDevice();
    void lostDevice();
    void reportReceived(const QByteArray &report);

private:
    bool tryClaim();
    void run();
    void drop(bool notify);

    std::unique_ptr<HidBackend> backend_;
    quint16 vendor_ = 0;
    quint16 product_ = 0;
    bool wanted_ = false;
    mutable std::mutex mutex_;
    std::shared_ptr<HidDevice> device_;
    std::atomic<bool> running_{false};
    std::thread reader_;
};
