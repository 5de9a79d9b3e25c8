#include "platform/DiskSerial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

// Block devices that are no physical disk: loop, RAM, compressed swap, device-mapper, software RAID, optical,
// floppy, network block devices.
bool isVirtualName(const QString &name)
{
    static const QRegularExpression virt(QStringLiteral("^(loop|ram|zram|dm-|md|sr|fd|nbd|rbd)"));
    return virt.match(name).hasMatch();
}

QString printable(const QByteArray &bytes)
{
    QString out;
    for (char c : bytes) {
        if (c >= 0x20 && c < 0x7f)
            out += QLatin1Char(c);
    }
    return out.trimmed();
}

QString fromUdev(const QString &udevDataRoot, const QString &sysBlock)
{
    const QString dev = QString::fromLatin1(readSmall(sysBlock + QStringLiteral("/dev"))).trimmed();  // "8:0"
    if (dev.isEmpty())
        return {};
    const QByteArray data = readSmall(udevDataRoot + QStringLiteral("/b") + dev);
    for (const QByteArray &line : data.split('\n')) {
        if (line.startsWith("E:ID_SERIAL_SHORT="))
            return printable(line.mid(18));
    }
    return {};
}

// SCSI/SATA page 0x80 of the vital product data: a 4-byte header, then the serial.
QString fromVpd80(const QString &sysBlock)
{
    const QByteArray page = readSmall(sysBlock + QStringLiteral("/device/vpd_pg80"));
    if (page.size() <= 4)
        return {};
    const int length = (quint8(page[2]) << 8) | quint8(page[3]);
    return printable(page.mid(4, length));
}

}  // namespace

namespace DiskSerial {

QString Normalize(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return {};
    return t.left(20).leftJustified(20, QLatin1Char(' '));
}

QString FirstDiskSerial(const QString &sysRoot, const QString &udevDataRoot)
{
    QDir block(sysRoot + QStringLiteral("/block"));
    QStringList names = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (isVirtualName(name))
            continue;
        const QString sysBlock = block.filePath(name);
        // Only disks backed by a device (not partitions or purely virtual nodes), and not removable media.
        if (!QFileInfo::exists(sysBlock + QStringLiteral("/device")))
            continue;
        if (readSmall(sysBlock + QStringLiteral("/removable")).trimmed() == "1")
            continue;
        // NVMe and USB keep it on the device, virtio on the block node, ATA/SCSI in udev or page 0x80.
        QString serial = printable(readSmall(sysBlock + QStringLiteral("/device/serial")));
        if (serial.isEmpty())
            serial = printable(readSmall(sysBlock + QStringLiteral("/serial")));
        if (serial.isEmpty())
            serial = fromUdev(udevDataRoot, sysBlock);
        if (serial.isEmpty())
            serial = fromVpd80(sysBlock);
        // The first physical disk decides, as PhysicalDrive0 did: no serial there gives an empty text.
        return Normalize(serial);
    }
    return {};
}

}  // namespace DiskSerial
