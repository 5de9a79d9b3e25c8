#pragma once
// The Word documents of the query windows: an RTF template of the program folder filled with "name=value" variables
// and the rows of the window's list (a data set of the list's fields, read by name, and fields the window
// calculates) into TMP/result<hhmmss>.rtf. Written on the window's worker from the list's own statement; the window
// opens it afterwards (SavedDocument).
#include "foundation/query/ListStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class BulkStatement;
class TaskControl;

namespace ListWordDocument {

// A field the window calculates from a row of its list; one named as a field of the list takes that field's place
// (a number the window shows in words).
struct Calculated {
    QString name;
    std::function<QString(const BulkStatement &row)> text;
};

// The document written. Throws AppError (no template, a file that cannot be written) or TaskCancelled.
QString Write(const ListStatement &list, const QString &templateName, const QString &dataSetName,
              const QStringList &variables, const QList<Calculated> &calculated, TaskControl *control);

// How the window tells a document that could not be written: "转存失败！", the reason logged under "SaveWordError".
void ReportFailure(const QString &reason);

}  // namespace ListWordDocument
