#pragma once
// Turns an RTF document (as the Word documents of the report library are written) back into its text: GBK bytes
// (\'xx) and \uN characters decoded, control words dropped, groups of fonts, colours, styles, pictures and other
// destinations skipped. \par and \line end a line, \row ends a table row, \cell and \tab become a tab.
#include <QByteArray>
#include <QString>

namespace RtfReader {
QString PlainText(const QByteArray &rtf);
// The text of a document file; empty when it cannot be read.
QString ReadFile(const QString &path);
}  // namespace RtfReader
