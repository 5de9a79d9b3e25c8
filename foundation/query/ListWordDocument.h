#pragma once
// The Word documents of the query windows: an RTF template of the program folder filled with "name=value" variables
// and the rows of the window's list (a data set of the list's fields, read by name) into TMP/result<hhmmss>.rtf,
// which is then opened with its program.
#include "foundation/query/QueryListModel.h"

#include <QString>
#include <QStringList>

namespace ListWordDocument {
// The document written; empty on failure (no template, a file that cannot be written), which is shown as
// "转存失败！" and logged under "SaveWordError".
QString Save(QueryListModel &list, const QString &templateName, const QString &dataSetName,
             const QStringList &variables);
}  // namespace ListWordDocument
