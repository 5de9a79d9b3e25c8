#pragma once
// Reset of serial-port adapters after a link loss. A USB serial adapter is switched off and on again through
// sysfs (its "authorized" switch, or unbinding and binding its interface driver); this needs write access to
// sysfs. Where that is not allowed, or the port is no USB adapter, the functions report false and the caller
// simply closes and reopens the port.
#include <QString>
#include <QStringList>

namespace SerialPortReset {
enum DeviceState { Enabled = 1, Disabled = 2 };

// The USB device directory under sysfs that carries the tty ("ttyUSB0", "/dev/ttyACM1"); empty when the port
// is unknown or not on USB.
QString UsbDeviceOf(const QString &portName, const QString &sysRoot = QStringLiteral("/sys"));
// Switches one USB device (a sysfs directory as returned above) on (Enabled) or off (Disabled).
bool SetDeviceState(const QString &usbDevice, int state);
// Resets the adapter of one port: off, then on. False when it is no USB adapter or sysfs refuses.
bool ResetSerialPortDevice(const QString &portName, const QString &sysRoot = QStringLiteral("/sys"));
// The serial ports (tty names) that sit on a USB adapter.
QStringList UsbSerialPorts(const QString &sysRoot = QStringLiteral("/sys"));
// Resets every USB serial adapter of the computer; true when there was at least one and every reset worked.
bool RestartComPortDevices(const QString &sysRoot = QStringLiteral("/sys"));
}  // namespace SerialPortReset
