#pragma once
// The export file of the DG5033A microplate reader, which has no serial protocol: a CSV file (GBK, comma-separated,
// fields may be quoted with "" for a quote inside). The plate stands in rows 5 to 12 (plate rows A to H) and columns
// 2, 4, ..., 24 (plate columns 1 to 12), numbered as a spreadsheet numbers them; each cell is trimmed and an empty
// one reads as 0. The 96 values leave column by column (index column * 8 + row), or the file is refused with the
// first cell that is missing or no number.
#include <QString>
#include <QVector>
#include <variant>

namespace DG5033AFile {
// An export holds one plate: a few kilobytes. Anything far larger is not one.
inline constexpr qint64 MaxFileSize = 1024 * 1024;

struct Refusal {
    int row = 0;     // spreadsheet numbering; 0 when the file as a whole was refused
    int column = 0;
    QString reason;
    QString text() const;  // "row 5, column 2: ..." for the log
};
using Result = std::variant<QVector<double>, Refusal>;

Result parse(const QByteArray &content);
Result read(const QString &fileName);
}  // namespace DG5033AFile
