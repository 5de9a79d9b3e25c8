#pragma once
// Builds .xlsx packages part by part, for the forms other programs write that our writer does not, and for the
// damaged and hostile workbooks the reader must refuse.
#include "tests/support/ZipParts.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace WorkbookParts {
using Parts = ZipParts::Parts;  // zip entry name, bytes

void WriteZip(const QString &path, const Parts &parts);
// A worksheet part around the rows given (the inside of sheetData).
QByteArray Sheet(const QByteArray &rows);
// A workbook of one sheet "S" whose part is xl/worksheets/sheet1.xml, with the further parts given (shared
// strings, styles) or parts that replace the standard ones by name.
void WriteWorkbook(const QString &path, const QByteArray &sheetXml, const Parts &more = {});
}  // namespace WorkbookParts
