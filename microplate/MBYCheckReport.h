#pragma once
// The Word document of a stored microplate test ("MBYCheckRpt.RTF"): the test's date, scheme and validity and its
// first record's project, standard and limit as variables, and the test's records as the data set
// "qryCheckRecord" with the result and the verdict in words. Written on the window's worker from the statement of
// the record query's detail list; the window opens it afterwards.
#include "foundation/query/ListStatement.h"

#include <QString>
#include <QStringList>

class TaskControl;

namespace MBYCheckReport {

inline const QString TemplateName = QStringLiteral("MBYCheckRpt.RTF");

// The variable lines: "checkdate=" (yyyy-MM-dd), "solutions=", "ckjudge=" (in words), "CheckProject=",
// "CheckStandard=", "StandardValue=".
QStringList Variables(const QString &checkDate, const QString &solutions, int judge, const QString &checkProject,
                      const QString &checkStandard, const QString &standardValue);

// The document TMP/result<hhmmss>.rtf from the records of `details` (read on the calling thread's connection): each
// field of the list, with "VerdictID" printed as the verdict's name and "ResultValue" as the result with its unit
// (or why there is none), then the list's "ResultText" and "VerdictName". Throws AppError (no template, a file that
// cannot be written) or TaskCancelled.
QString Write(const ListStatement &details, const QStringList &variables, TaskControl *control);

}  // namespace MBYCheckReport
