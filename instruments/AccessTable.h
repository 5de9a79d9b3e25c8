#pragma once
// Reads one table of an instruments' Access file (Jet 3/4, ACE) read-only through mdbtools' libmdb, into the same
// in-memory table of texts that a workbook import fills, so that the import reads both alike. The file's header is
// checked before libmdb sees it; Jet 3 files keep their texts in the machine's code page, which on the testers'
// computers is GBK.
#include "foundation/data/ExcelExchange.h"

#include <QByteArray>
#include <QString>

namespace AccessTable {
// Whether the first bytes of a file are those of an Access database ("Standard Jet DB" / "Standard ACE DB").
bool IsAccessHeader(const QByteArray &head);
// Every row of `table` (dates as "yyyy-MM-dd hh:mm:ss"); false with the reason in `error` when the file is no
// Access file, cannot be opened, or has no such table. `out` is replaced only on success.
bool Read(const QString &fileName, const QString &table, TMemDataSet &out, QString *error = nullptr);
}  // namespace AccessTable
