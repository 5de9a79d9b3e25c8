#pragma once
// Word documents of the library: an RTF template of the program folder filled with variables and data sets into
// TMP/ and opened with its program.
#include "platform/RtfTemplate.h"

namespace reportslib {

// Fills <program folder><templateName>.rtf into TMP/<documentName><yyMMddhhmmsszzz>.doc and opens it. Any failure
// (no template, no TMP/ folder, a file that cannot be written) shows "导出文件已经存在并被打开，请重试！".
// Returns the document written, or an empty text.
QString GenerateWordDocument(const QString &templateName, const QString &documentName, RtfTemplate &filler);

}  // namespace reportslib
