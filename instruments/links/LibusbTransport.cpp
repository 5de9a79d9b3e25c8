/*
 * Drives a raw USB device through libusb-1.0 with synchronous bulk transfers. A function-local
 * static Library makes the libusb context on first use and keeps it for the program's life. open()
 * walks the device list for the first matching device that opens. setConfiguration() detaches
 * bound kernel drivers, and close() attaches them again before closing the handle. Each failing
 * call goes through fail(), which records the call name and libusb's error text for errorText().
 */
#include "instruments/links/LibusbTransport.h"

#include <libusb.h>

namespace {

// The library's context, made before the first search and kept until the program ends.
struct Library {
    libusb_context *context = nullptr;
    int status = LIBUSB_SUCCESS;
    Library() { status = libusb_init(&context); }
    ~Library()
    {
        if (context)
            libusb_exit(context);
    }
};

Library &library()
{
    // Made on the first open and kept. A failed libusb_init status is reported again on each later
    // open, without another init.
    static Library instance;
    return instance;
}

}  // namespace

LibusbTransport::~LibusbTransport()
{
    close();
}

// Returns false so that callers can write status == LIBUSB_SUCCESS || fail(...). The text is the
// call name, a colon and libusb's description of the code.
bool LibusbTransport::fail(const char *what, int code)
{
    error_ = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(libusb_strerror(code)));
    return false;
}

bool LibusbTransport::open(quint16 vendor, quint16 product)
{
    // Any earlier handle is closed first, which also gives its detached drivers back.
    close();
    Library &lib = library();
    if (lib.status != LIBUSB_SUCCESS)
        return fail("libusb_init", lib.status);
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(lib.context, &devices);
    if (count < 0)
        return fail("libusb_get_device_list", int(count));
    // Starts as NOT_FOUND, so that code is reported when no device matches. When matching devices
    // fail to open, the last open's code is reported instead.
    int lastError = LIBUSB_ERROR_NOT_FOUND;
    // The first device with the identifiers that opens, wherever it stands in the walk.
    for (ssize_t i = 0; i < count && !handle_; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(devices[i], &descriptor) != LIBUSB_SUCCESS)
            continue;
        if (descriptor.idVendor != vendor || descriptor.idProduct != product)
            continue;
        lastError = libusb_open(devices[i], &handle_);
        // handle_ is reset after a failed open so that the loop condition goes on to the remaining
        // devices.
        if (lastError != LIBUSB_SUCCESS)
            handle_ = nullptr;
    }
    // The 1 unreferences the listed devices; an opened handle holds its own reference.
    libusb_free_device_list(devices, 1);
    if (!handle_)
        return fail("libusb_open", lastError);
    error_.clear();
    return true;
}

bool LibusbTransport::setConfiguration(int configuration)
{
    if (!handle_)
        return fail("libusb_set_configuration", LIBUSB_ERROR_NO_DEVICE);
    libusb_config_descriptor *config = nullptr;
    // Only the interfaces of the active configuration are checked. When that descriptor cannot be
    // read, nothing is detached and the configuration is set anyway.
    if (libusb_get_active_config_descriptor(libusb_get_device(handle_), &config) == LIBUSB_SUCCESS) {
        // Only interfaces whose driver was actually detached are remembered, so close() attaches
        // exactly those again.
        for (int i = 0; i < config->bNumInterfaces; ++i)
            if (libusb_kernel_driver_active(handle_, i) == 1 && libusb_detach_kernel_driver(handle_, i) == LIBUSB_SUCCESS)
                detached_ << i;
        libusb_free_config_descriptor(config);
    }
    const int status = libusb_set_configuration(handle_, configuration);
    return status == LIBUSB_SUCCESS || fail("libusb_set_configuration", status);
}

bool LibusbTransport::claimInterface(int interfaceNumber)
{
    if (!handle_)
        return fail("libusb_claim_interface", LIBUSB_ERROR_NO_DEVICE);
    const int status = libusb_claim_interface(handle_, interfaceNumber);
    return status == LIBUSB_SUCCESS || fail("libusb_claim_interface", status);
}

int LibusbTransport::bulkWrite(int endpoint, const QByteArray &bytes, int timeoutMs)
{
    if (!handle_) {
        fail("libusb_bulk_transfer", LIBUSB_ERROR_NO_DEVICE);
        return -1;
    }
    QByteArray out = bytes;  // the library takes a writable buffer
    int written = 0;
    // endpoint & 0x7F clears the direction bit, so the transfer goes OUT whatever number is
    // passed; for example, 0x81 becomes 0x01.
    const int status = libusb_bulk_transfer(handle_, static_cast<unsigned char>(endpoint & 0x7F),
                                            reinterpret_cast<unsigned char *>(out.data()), int(out.size()), &written,
                                            static_cast<unsigned int>(timeoutMs));
    // A timed-out transfer also gives -1, with its code in errorText().
    if (status != LIBUSB_SUCCESS) {
        fail("libusb_bulk_transfer (write)", status);
        return -1;
    }
    return written;
}

int LibusbTransport::bulkRead(int endpoint, QByteArray &bytes, int maxBytes, int timeoutMs)
{
    bytes.clear();
    if (!handle_) {
        fail("libusb_bulk_transfer", LIBUSB_ERROR_NO_DEVICE);
        return -1;
    }
    // The buffer is sized to maxBytes and later cut to the count received. On failure, bytes stays
    // empty because it was cleared above.
    QByteArray in(maxBytes, '\0');
    int got = 0;
    // The IN bit is set on the endpoint number; for example, 0x02 becomes 0x82.
    const int status = libusb_bulk_transfer(handle_, static_cast<unsigned char>(endpoint | LIBUSB_ENDPOINT_IN),
                                            reinterpret_cast<unsigned char *>(in.data()), maxBytes, &got,
                                            static_cast<unsigned int>(timeoutMs));
    if (status != LIBUSB_SUCCESS) {
        fail("libusb_bulk_transfer (read)", status);
        return -1;
    }
    bytes = in.left(got);
    return got;
}

void LibusbTransport::releaseInterface(int interfaceNumber)
{
    if (handle_)
        libusb_release_interface(handle_, interfaceNumber);
}

void LibusbTransport::close()
{
    if (!handle_)
        return;
    // Drivers are attached again before libusb_close, while the handle is still valid.
    for (int i : detached_)
        libusb_attach_kernel_driver(handle_, i);
    detached_.clear();
    libusb_close(handle_);
    handle_ = nullptr;
}
