#pragma once
// Writes a zip file of the given entries (deflated), for the tests' workbooks and the fuzz targets' packages.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ZipParts {
using Parts = QList<QPair<QByteArray, QByteArray>>;  // entry name, bytes

// False when the file could not be written whole.
bool Write(const QString &path, const Parts &parts);
}  // namespace ZipParts
