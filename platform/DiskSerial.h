#pragma once
// The serial number of the computer's first physical disk, as the result export file records it as the
// hardware number: exactly 20 characters, right-padded with blanks; empty when it cannot be read.
#include <QString>

namespace DiskSerial {
// Reads through sysfs and the udev database. The roots are parameters so tests can lay out a fake tree.
QString FirstDiskSerial(const QString &sysRoot = QStringLiteral("/sys"),
                        const QString &udevDataRoot = QStringLiteral("/run/udev/data"));
// The 20-character form of a raw serial: trimmed, cut to 20, right-padded with blanks; empty stays empty.
QString Normalize(const QString &raw);
}  // namespace DiskSerial
