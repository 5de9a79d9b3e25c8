#include "platform/SerialPortReset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString ttyName(const QString &portName)
{
    QString name = portName.trimmed();
    if (name.startsWith(QStringLiteral("/dev/")))
        name = name.mid(5);
    return name;
}

bool writeSwitch(const QString &path, const QByteArray &value)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = f.write(value) == value.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

bool isUsbDevice(const QString &dir)
{
    // A USB device (not an interface) has idVendor and the "authorized" switch.
    return QFileInfo::exists(dir + QStringLiteral("/idVendor")) &&
           QFileInfo::exists(dir + QStringLiteral("/authorized"));
}

}  // namespace

namespace SerialPortReset {

QString UsbDeviceOf(const QString &portName, const QString &sysRoot)
{
    const QString name = ttyName(portName);
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QFileInfo device(sysRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/device"));
    if (!device.exists())
        return {};
    // Walk up from the tty's device (a USB interface or a usb-serial port) to the USB device that holds it.
    QString dir = device.canonicalFilePath();
    const QString stop = QFileInfo(sysRoot).canonicalFilePath();
    for (int depth = 0; depth < 6 && !dir.isEmpty() && dir != stop && dir != QStringLiteral("/"); ++depth) {
        if (isUsbDevice(dir))
            return dir;
        dir = QFileInfo(dir).path();
    }
    return {};
}

bool SetDeviceState(const QString &usbDevice, int state)
{
    if (usbDevice.isEmpty() || (state != Enabled && state != Disabled))
        return false;
    return writeSwitch(usbDevice + QStringLiteral("/authorized"), state == Enabled ? "1" : "0");
}

bool ResetSerialPortDevice(const QString &portName, const QString &sysRoot)
{
    const QString usb = UsbDeviceOf(portName, sysRoot);
    if (usb.isEmpty())
        return false;
    if (!SetDeviceState(usb, Disabled))
        return false;
    // Always switch it back on, whatever happened in between: a device left off would be lost to the user.
    return SetDeviceState(usb, Enabled);
}

QStringList UsbSerialPorts(const QString &sysRoot)
{
    QStringList ports;
    const QDir tty(sysRoot + QStringLiteral("/class/tty"));
    for (const QString &name : tty.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (!UsbDeviceOf(name, sysRoot).isEmpty())
            ports << name;
    }
    return ports;
}

bool RestartComPortDevices(const QString &sysRoot)
{
    // Collect the adapters first (one may carry several ports, and its ttys vanish while it is off).
    QStringList adapters;
    for (const QString &port : UsbSerialPorts(sysRoot)) {
        const QString usb = UsbDeviceOf(port, sysRoot);
        if (!adapters.contains(usb))
            adapters << usb;
    }
    bool ok = !adapters.isEmpty();
    for (const QString &usb : adapters) {
        if (!SetDeviceState(usb, Disabled) || !SetDeviceState(usb, Enabled))
            ok = false;
    }
    return ok;
}

}  // namespace SerialPortReset
