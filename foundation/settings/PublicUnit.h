#pragma once
// Small free routines of the common unit: hexadecimal text, the time as digits, the station's result key, byte-pair
// swaps, the disk's serial number and the reset of serial-port adapters.
#include <QByteArray>
#include <QChar>
#include <QString>

// "0".."9" give 0..9, "A".."F"/"a".."f" give 10..15, any other character 0.
int HexCharValue(QChar c);
// The value of a hexadecimal text, last character least significant; non-hex characters count as 0. Wraps in
// 32 bits like the original integer arithmetic.
int HexToInt(const QString &text);
// The current time as "hhmmss".
QString TimeDigits();
// The 20-character result key: the last 5 characters of the station ID ([System] MyRegID; "99999" when it is
// shorter than 5) followed by the time "yyMMddhhmmsszzz".
QString NewResultGUID();
// Exchanges the two bytes of each 16-bit word of the first `length` bytes (length / 2 words).
void SwapBytePairs(char *buffer, int length);
void SwapBytePairs(QByteArray &buffer);
// No outside process (Excel or another) is used on this system, so there is nothing to end.
void KillProcessByName(const QString &executableName);
// The first physical disk's serial, 20 characters right-padded with blanks; empty when it cannot be read.
QString DiskSerialNumber();
// Switches a USB serial adapter (a sysfs device folder) on (1) or off (2); false when not permitted.
bool SetDeviceState(const QString &device, int state);
// Resets every USB serial adapter (off, then on); false when there is none or sysfs refuses, in which case
// the caller closes and reopens its port.
bool RestartComPortDevices();
// Resets only the adapter of the given port ("/dev/ttyUSB0"); false as above.
bool ResetSerialPortDevice(const QString &portName);
