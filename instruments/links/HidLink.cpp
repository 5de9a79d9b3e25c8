#include "instruments/links/HidLink.h"

#include <hidapi/hidapi.h>

#include <chrono>

namespace {
constexpr int ReadWaitMs = 100;       // the reader looks up from a blocking read this often
constexpr int SearchIntervalMs = 1000;  // how often an absent device is looked for
}  // namespace

HidLink::HidLink(QObject *parent)
    : QObject(parent)
{
    hid_init();
}

HidLink::~HidLink()
{
    release();
}

bool HidLink::isClaimed() const
{
    std::lock_guard lock(mutex_);
    return device_ != nullptr;
}

bool HidLink::want(quint16 vendor, quint16 product)
{
    release();
    vendor_ = vendor;
    product_ = product;
    wanted_ = true;
    const bool claimed = tryClaim();
    running_ = true;
    reader_ = std::thread([this] { run(); });
    return claimed;
}

void HidLink::release()
{
    wanted_ = false;
    running_ = false;
    if (reader_.joinable())
        reader_.join();
    drop(false);
}

bool HidLink::tryClaim()
{
    if (vendor_ == 0 && product_ == 0)
        return false;
    hid_device *opened = nullptr;
    hid_device_info *all = hid_enumerate(vendor_, product_);
    for (hid_device_info *info = all; info && !opened; info = info->next)
        if (info->vendor_id == vendor_ && info->product_id == product_ && info->path)
            opened = hid_open_path(info->path);
    hid_free_enumeration(all);
    if (!opened)
        return false;
    std::lock_guard lock(mutex_);
    device_.reset(opened, [](hid_device *d) { hid_close(d); });
    return true;
}

void HidLink::drop(bool notify)
{
    {
        std::lock_guard lock(mutex_);
        if (!device_)
            return;
        device_.reset();
    }
    if (notify)
        QMetaObject::invokeMethod(this, [this] { emit lostDevice(); }, Qt::QueuedConnection);
}

void HidLink::run()
{
    auto lastSearch = std::chrono::steady_clock::now();
    while (running_) {
        std::shared_ptr<hid_device_> device;
        {
            std::lock_guard lock(mutex_);
            device = device_;
        }
        if (!device) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ReadWaitMs));
            const auto now = std::chrono::steady_clock::now();
            if (now - lastSearch < std::chrono::milliseconds(SearchIntervalMs))
                continue;
            lastSearch = now;
            if (running_ && tryClaim())
                QMetaObject::invokeMethod(this, [this] { emit claimedDevice(); }, Qt::QueuedConnection);
            continue;
        }
        unsigned char buffer[256];
        const int n = hid_read_timeout(device.get(), buffer, sizeof buffer, ReadWaitMs);
        if (n < 0) {
            device.reset();
            drop(true);
            lastSearch = std::chrono::steady_clock::now();
        } else if (n > 0) {
            const QByteArray report(reinterpret_cast<const char *>(buffer), n);
            QMetaObject::invokeMethod(this, [this, report] { emit reportReceived(report); }, Qt::QueuedConnection);
        }
    }
}

bool HidLink::write(const QByteArray &report)
{
    std::shared_ptr<hid_device_> device;
    {
        std::lock_guard lock(mutex_);
        device = device_;
    }
    if (!device || report.isEmpty())
        return false;
    return hid_write(device.get(), reinterpret_cast<const unsigned char *>(report.constData()), report.size()) >= 0;
}
