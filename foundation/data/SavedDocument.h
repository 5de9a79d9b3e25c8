#pragma once
// A file the program writes for the operator (a workbook, a document) opens in the desktop's program for its kind.
// A station without such a program keeps the file all the same: the operator is told where it was saved and that
// no program is set to open it, never that the export failed. Whether a program took the file is known only from
// the opener's exit, so the box may come a moment after the call, on the main thread; the opener's own words go to
// the log under "OpenFileError".
#include <QString>

namespace SavedDocument {
// Opens the file; false when it is already known that no program took it (the operator has then been told).
bool Open(const QString &path);
// What the operator is told when no program opens the file: its whole path.
QString NotOpenedText(const QString &path);
}  // namespace SavedDocument
