/*
 * Small free helpers. Hex parsing is done by hand, and time text comes from Clock. The result key
 * joins a station value read through MyReg with the time. Byte-pair swaps work in place. The
 * disk-serial and serial-port calls only pass through to the platform modules.
 */
#include "foundation/settings/PublicUnit.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "platform/DiskSerial.h"
#include "platform/SerialPortReset.h"

#include <utility>

int HexCharValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return 0;
}

int HexToInt(const QString &text)
{
    quint32 value = 0;
    for (QChar c : text)
        value = value * 16u + quint32(HexCharValue(c));
    return int(value);
}

QString TimeDigits()
{
    return Clock::now().time().toString(QStringLiteral("hhmmss"));
}

QString NewResultGUID()
{
    const QString station = MyReg::ReadString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QString());
    // Example: a station of "AB1234567" gives "34567", and a station of "123" gives "99999". With
    // the 15 time digits that makes 20 characters.
    const QString head = station.size() >= 5 ? station.right(5) : QStringLiteral("99999");
    return head + Clock::now().toString(QStringLiteral("yyMMddhhmmsszzz"));
}

void SwapBytePairs(char *buffer, int length)
{
    if (!buffer)
        return;
    // With an odd length the last byte stays where it is; a length of 5 swaps bytes 0–1 and 2–3
    // only.
    for (int i = 0; i + 1 < length; i += 2)
        std::swap(buffer[i], buffer[i + 1]);
}

void SwapBytePairs(QByteArray &buffer)
{
    SwapBytePairs(buffer.data(), int(buffer.size()));
}

// The body is empty on purpose, so a call does nothing.
void KillProcessByName(const QString &)
{
}

QString DiskSerialNumber()
{
    return DiskSerial::FirstDiskSerial();
}

bool SetDeviceState(const QString &device, int state)
{
    return SerialPortReset::SetDeviceState(device, state);
}

bool RestartComPortDevices()
{
    return SerialPortReset::RestartComPortDevices();
}

bool ResetSerialPortDevice(const QString &portName)
{
    return SerialPortReset::ResetSerialPortDevice(portName);
}
