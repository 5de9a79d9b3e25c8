#pragma once
// The Word documents of the microplate windows: an RTF template of the program folder filled into
// "TMP/<name><hhmmss>.rtf" and opened. A failure on the way (folder, template, output, opening) is logged under
// "SaveWordError" and shown as "转存失败！".
#include <QDateTime>
#include <QString>

class RtfTemplate;

namespace PlateWordDocument {
// The document written and opened, or empty after a failure.
QString Write(RtfTemplate &report, const QString &templateName, const QString &name, const QDateTime &now);
}  // namespace PlateWordDocument
