#pragma once
// A workbook as a real consumer reads it: Debian's python3 with openpyxl (python3-openpyxl) in a process of its own,
// each sheet by name with the texts of its cells (an empty cell ""), rows as openpyxl reads them without the empty
// cells at their ends.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace OpenpyxlReader {
struct Sheet {
    QString name;
    QList<QStringList> rows;
};
// The sheets in the workbook's order; nullopt when openpyxl refused the file (why in `error`).
std::optional<QList<Sheet>> Read(const QString &path, QString *error = nullptr);
}  // namespace OpenpyxlReader
