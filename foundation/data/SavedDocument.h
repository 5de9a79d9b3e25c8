#pragma once
// A file the program writes for the operator (a workbook, a document) opens in the desktop's program for its kind.
// A station without such a program keeps the file all the same: the operator is told where it was saved and that
// no program is set to open it, never that the export failed.
#include <QString>

namespace SavedDocument {
// True when a program opened the file; false after telling where the file lies.
bool Open(const QString &path);
// What the operator is told when no program opens the file.
QString NotOpenedText(const QString &path);
}  // namespace SavedDocument
