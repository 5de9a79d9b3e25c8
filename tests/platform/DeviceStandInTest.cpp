/*
 * Tests two device helpers against a fake sysfs and udev tree built in a temporary folder:
 * DiskSerial's normalising of a serial and its pick of the first disk's serial, and
 * SerialPortReset's mapping of a tty to its USB device and its reset through that device's
 * authorized file. FakeTree writes files and symlinks under its root. Each lookup is then given
 * that root, or folders under it, as its base, so the expected results follow only from the files
 * each test writes.
 */
#include "platform/DiskSerial.h"
#include "platform/SerialPortReset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A fake sysfs / udev tree in a temporary folder.
class FakeTree
{
public:
    FakeTree() { EXPECT_TRUE(dir.isValid()); }
    QString root() const { return dir.path(); }
    // Parent folders are made first because QFile does not create missing folders; WriteOnly
    // truncates, so writing an existing path replaces its content, which the disk test relies on
    // when it empties udev/b8:0.
    void file(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The target is turned into an absolute path inside the tree, so the link points at a fake
    // device folder the way a sysfs class link points into devices.
    void link(const QString &relative, const QString &target) const
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::link(dir.filePath(target), path));
    }
    // A missing file and an empty file both give an empty array.
    QByteArray read(const QString &relative) const
    {
        QFile f(dir.filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A USB adapter with one interface carrying the tty.
    void usbAdapter(const QString &usbName, const QString &tty) const
    {
        const QString usb = QStringLiteral("devices/pci0000:00/usb1/") + usbName;
        file(usb + QStringLiteral("/idVendor"), "0403\n");
        file(usb + QStringLiteral("/authorized"), "1\n");
        file(usb + QStringLiteral("/") + usbName + QStringLiteral(":1.0/") + tty + QStringLiteral("/port_number"), "0");
        link(QStringLiteral("class/tty/") + tty + QStringLiteral("/device"),
             usb + QStringLiteral("/") + usbName + QStringLiteral(":1.0/") + tty);
    }

private:
    QTemporaryDir dir;
};

}  // namespace

TEST(DiskSerial, FirstPhysicalDiskPaddedToTwenty)
{
    // "  WD-123 " is trimmed to six characters and padded with fourteen spaces to 20; the 26
    // letters are cut to their first 20; blanks alone give an empty string.
    EXPECT_EQ(DiskSerial::Normalize(QStringLiteral("  WD-123 ")), QStringLiteral("WD-123              "));
    EXPECT_EQ(DiskSerial::Normalize(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(DiskSerial::Normalize(QStringLiteral("   ")), QString());

    FakeTree tree;
    // loop devices and removable media are skipped; sda has its serial only in the udev database.
    tree.file(QStringLiteral("sys/block/loop0/dev"), "7:0\n");
    tree.file(QStringLiteral("sys/block/sda/dev"), "8:0\n");
    tree.file(QStringLiteral("sys/block/sda/removable"), "0\n");
    tree.file(QStringLiteral("sys/block/sda/device/model"), "X");
    tree.file(QStringLiteral("sys/block/sdb/dev"), "8:16\n");
    tree.file(QStringLiteral("sys/block/sdb/device/serial"), "OTHER");
    tree.file(QStringLiteral("udev/b8:0"), "S:disk/by-id/x\nE:ID_SERIAL=Maker_Disk_S3Z1NB0K\nE:ID_SERIAL_SHORT=S3Z1NB0K\n");
    const QString sys = tree.root() + QStringLiteral("/sys"), udev = tree.root() + QStringLiteral("/udev");
    // The expected value is ID_SERIAL_SHORT's, not the longer ID_SERIAL, and sdb's sysfs serial is
    // never reached because sda is found first.
    EXPECT_EQ(DiskSerial::FirstDiskSerial(sys, udev), QStringLiteral("S3Z1NB0K            "));

    // Page 0x80 when udev knows nothing; an unreadable first disk gives an empty text, not the second disk's.
    tree.file(QStringLiteral("udev/b8:0"), "");
    // Four header bytes, then six payload bytes " AB12 ", which normalise to "AB12" plus sixteen
    // spaces.
    tree.file(QStringLiteral("sys/block/sda/device/vpd_pg80"), QByteArray("\x00\x80\x00\x06 AB12 ", 10));
    EXPECT_EQ(DiskSerial::FirstDiskSerial(sys, udev), QStringLiteral("AB12                "));
    tree.file(QStringLiteral("sys/block/sda/device/vpd_pg80"), "");
    EXPECT_EQ(DiskSerial::FirstDiskSerial(sys, udev), QString());
    EXPECT_EQ(DiskSerial::FirstDiskSerial(tree.root() + QStringLiteral("/none"), udev), QString());
}

TEST(SerialPortReset, ResetsTheUsbAdapterOfAPort)
{
    FakeTree tree;
    tree.usbAdapter(QStringLiteral("1-2"), QStringLiteral("ttyUSB0"));
    tree.usbAdapter(QStringLiteral("1-3"), QStringLiteral("ttyUSB1"));
    // A built-in port is no USB device.
    tree.file(QStringLiteral("devices/platform/serial8250/tty/ttyS0/dev"), "4:64");
    // ttyS0's device link leads to a platform folder with no USB device above it, so UsbDeviceOf
    // gives an empty string.
    tree.link(QStringLiteral("class/tty/ttyS0/device"), QStringLiteral("devices/platform/serial8250"));

    const QString root = tree.root();
    EXPECT_TRUE(SerialPortReset::UsbDeviceOf(QStringLiteral("/dev/ttyUSB0"), root).endsWith(QStringLiteral("/1-2")));
    EXPECT_EQ(SerialPortReset::UsbDeviceOf(QStringLiteral("ttyS0"), root), QString());
    // A name that climbs out of class/tty gives no device.
    EXPECT_EQ(SerialPortReset::UsbDeviceOf(QStringLiteral("../../etc"), root), QString());
    // Only the two adapter ttys are listed, in name order; ttyS0 is left out.
    EXPECT_EQ(SerialPortReset::UsbSerialPorts(root), QStringList({"ttyUSB0", "ttyUSB1"}));

    const QString authorized = QStringLiteral("devices/pci0000:00/usb1/1-2/authorized");
    // The switch is first set to "x" so that the "1" read back below can only come from the reset.
    tree.file(authorized, "x");
    EXPECT_TRUE(SerialPortReset::ResetSerialPortDevice(QStringLiteral("/dev/ttyUSB0"), root));
    EXPECT_EQ(tree.read(authorized), QByteArray("1"));
    EXPECT_FALSE(SerialPortReset::ResetSerialPortDevice(QStringLiteral("ttyS0"), root));
    EXPECT_FALSE(SerialPortReset::ResetSerialPortDevice(QStringLiteral("ttyUSB9"), root));
    // Both adapters' switches are writable here, so restarting every USB port succeeds.
    EXPECT_TRUE(SerialPortReset::RestartComPortDevices(root));

    // Where sysfs refuses the write, the caller is told so and reopens the port instead (a folder in place of
    // the switch refuses writes even to root).
    ASSERT_TRUE(QFile::remove(root + QLatin1Char('/') + authorized));
    ASSERT_TRUE(QDir(root).mkpath(authorized));
    EXPECT_FALSE(SerialPortReset::ResetSerialPortDevice(QStringLiteral("ttyUSB0"), root));
    // 1-3 can still be reset, yet the whole restart reports failure, so one refused adapter is
    // enough to make it false.
    EXPECT_FALSE(SerialPortReset::RestartComPortDevices(root));
}
