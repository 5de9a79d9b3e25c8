/*
 * Claims a USB HID device through hidapi and passes its input reports to the thread HidLink lives
 * on. HidapiBackend enumerates matching devices and opens the first one that opens. It wraps that
 * device in an HidapiDevice, which carries the output-report layout read from the hidraw node's
 * descriptor. HidLink::want stores the identifiers, tries one claim at once and starts a reader
 * thread running run(). That thread reads with a short timeout while a device is claimed, retries
 * the claim about once a second while none is, and posts its signals as queued calls. mutex_
 * guards device_, which both threads use through shared_ptr copies.
 */
#include "instruments/links/HidLink.h"

#include <hidapi/hidapi.h>

#include <chrono>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {
// Bounds how long run() stays in one read or sleep, so release() waits about this long for the
// reader to see running_ cleared.
constexpr int ReadWaitMs = 100;       // the reader looks up from a blocking read this often
constexpr int SearchIntervalMs = 1000;  // how often an absent device is looked for

// hidapi has no call for the report lengths: the hidraw node's report descriptor gives them.
HidReportLayout readLayout(const char *hidrawPath)
{
    // Any failure to open the node gives the zero layout: an output-report length of 0, and a
    // device that numbers no reports.
    const int fd = ::open(hidrawPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    HidReportLayout layout;
    int size = 0;
    hidraw_report_descriptor descriptor{};
    // The size is checked against HID_MAX_DESCRIPTOR_SIZE because descriptor.value is an array of
    // that length; a size of 0 or a failed ioctl leaves the zero layout.
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        descriptor.size = uint32_t(size);
        if (ioctl(fd, HIDIOCGRDESC, &descriptor) == 0)
            layout = ParseReportDescriptor(std::span<const uint8_t>(descriptor.value, descriptor.size));
    }
    ::close(fd);
    return layout;
}

class HidapiDevice : public HidDevice
{
public:
    HidapiDevice(hid_device *device, HidReportLayout layout)
        : device_(device)
        , layout_(layout)
    {
    }
    ~HidapiDevice() override { hid_close(device_); }
    int read(std::span<uint8_t> buffer, int timeoutMs) override
    {
        // Passes hidapi's result on: bytes read, 0 on timeout, -1 on error, which run() takes as
        // the device being gone.
        return hid_read_timeout(device_, buffer.data(), buffer.size(), timeoutMs);
    }
    bool write(const QByteArray &report) override
    {
        // hid_write gives the byte count or -1, so any count of 0 or more counts as success.
        return hid_write(device_, reinterpret_cast<const unsigned char *>(report.constData()), size_t(report.size()))
               >= 0;
    }
    int outputReportLength() const override { return layout_.outputReportLength; }
    bool numbersReports() const override { return layout_.numbersReports; }

private:
    hid_device *device_;
    HidReportLayout layout_;
};

class HidapiBackend : public HidBackend
{
public:
    HidapiBackend() { hid_init(); }
    std::shared_ptr<HidDevice> open(uint16_t vendor, uint16_t product) override
    {
        std::shared_ptr<HidDevice> opened;
        hid_device_info *all = hid_enumerate(vendor, product);
        // Entries are checked again for the identifiers and for a path. The loop stops at the
        // first device hid_open_path opens, so a device that will not open falls through to the
        // next.
        for (hid_device_info *info = all; info && !opened; info = info->next) {
            if (info->vendor_id != vendor || info->product_id != product || !info->path)
                continue;
            if (hid_device *device = hid_open_path(info->path))
                opened = std::make_shared<HidapiDevice>(device, readLayout(info->path));
        }
        // Freed only after the loop, because info->path points into this list.
        hid_free_enumeration(all);
        return opened;
    }
};
}  // namespace

HidLink::HidLink(QObject *parent)
    : QObject(parent)
    , backend_(std::make_unique<HidapiBackend>())
{
}

HidLink::~HidLink()
{
    release();
}

void HidLink::setBackend(std::unique_ptr<HidBackend> backend)
{
    // Ignored while wanted, because the reader thread calls backend_->open through tryClaim. A
    // null backend is also ignored, so backend_ is never null.
    if (backend && !wanted_)
        backend_ = std::move(backend);
}

bool HidLink::isClaimed() const
{
    std::lock_guard lock(mutex_);
    return device_ != nullptr;
}

int HidLink::outputReportLength() const
{
    std::lock_guard lock(mutex_);
    return device_ ? device_->outputReportLength() : 0;
}

bool HidLink::want(quint16 vendor, quint16 product)
{
    // Joins any earlier reader first, so only one thread runs run(). The old device is dropped
    // without a lostDevice signal.
    release();
    vendor_ = vendor;
    product_ = product;
    wanted_ = true;
    // The first claim runs on the caller's thread, so its result is returned and no claimedDevice
    // is posted for it. The reader's first search waits a full SearchIntervalMs, because
    // lastSearch starts at now.
    const bool claimed = tryClaim();
    running_ = true;
    reader_ = std::thread([this] { run(); });
    return claimed;
}

void HidLink::release()
{
    // running_ is cleared before the join so the loop's next check ends it. drop(false) then frees
    // the device with no signal, since the owner asked for it.
    wanted_ = false;
    running_ = false;
    if (reader_.joinable())
        reader_.join();
    drop(false);
}

bool HidLink::tryClaim()
{
    // A vendor and product of 0 and 0 are never searched for.
    if (vendor_ == 0 && product_ == 0)
        return false;
    // The enumeration runs outside mutex_, so isClaimed and write are not held up by it; only the
    // store into device_ is locked.
    std::shared_ptr<HidDevice> opened = backend_->open(vendor_, product_);
    if (!opened)
        return false;
    std::lock_guard lock(mutex_);
    device_ = std::move(opened);
    return true;
}

void HidLink::drop(bool notify)
{
    {
        std::lock_guard lock(mutex_);
        // Returns without a signal when nothing is claimed, so a second drop for the same loss
        // posts no extra lostDevice.
        if (!device_)
            return;
        device_.reset();
    }
    // Queued with this as context, so lostDevice is emitted on HidLink's thread, not on the reader
    // thread.
    if (notify)
        QMetaObject::invokeMethod(this, [this] { emit lostDevice(); }, Qt::QueuedConnection);
}

void HidLink::run()
{
    auto lastSearch = std::chrono::steady_clock::now();
    while (running_) {
        // The device is copied out under the lock and read unlocked, so a blocking read does not
        // hold mutex_ against write() or drop().
        std::shared_ptr<HidDevice> device;
        {
            std::lock_guard lock(mutex_);
            device = device_;
        }
        if (!device) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ReadWaitMs));
            const auto now = std::chrono::steady_clock::now();
            // Sleeps ReadWaitMs each turn but searches only once SearchIntervalMs has passed. With
            // lastSearch at 0 ms, the turns at 100 to 900 ms continue and the turn near 1000 ms
            // searches.
            if (now - lastSearch < std::chrono::milliseconds(SearchIntervalMs))
                continue;
            lastSearch = now;
            // running_ is checked again after the sleep, so a release in progress does not open
            // the device and post claimedDevice.
            if (running_ && tryClaim())
                QMetaObject::invokeMethod(this, [this] { emit claimedDevice(); }, Qt::QueuedConnection);
            continue;
        }
        uint8_t buffer[256];
        const int n = device->read(std::span<uint8_t>(buffer, sizeof buffer), ReadWaitMs);
        // The local copy is reset before drop, so the reader holds no copy when device_ is
        // released. lastSearch restarts, so the next search comes a full interval later.
        if (n < 0) {
            device.reset();
            drop(true);
            lastSearch = std::chrono::steady_clock::now();
        } else if (n > 0) {
            QByteArray report(reinterpret_cast<const char *>(buffer), n);
            // A device that numbers no reports sends them without an id byte, so a 0 is put in
            // front. For example, bytes 01 02 become 00 01 02.
            if (!device->numbersReports())
                report.prepend('\0');
            QMetaObject::invokeMethod(this, [this, report] { emit reportReceived(report); }, Qt::QueuedConnection);
        }
    }
}

bool HidLink::write(const QByteArray &report)
{
    std::shared_ptr<HidDevice> device;
    {
        std::lock_guard lock(mutex_);
        device = device_;
    }
    // An empty report has no report-id byte and is refused; any other report goes to the device as
    // given, id first.
    if (!device || report.isEmpty())
        return false;
    return device->write(report);
}
