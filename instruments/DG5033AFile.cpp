/*
 * Turns the bytes of a plate reader export into 96 numbers or a Refusal that names the failing
 * cell. read() checks opening, size and reading of the file, then hands the bytes to parse().
 * parse() decodes them as GBK, splits them as CSV and walks the plate column by column.
 */
#include "instruments/DG5033AFile.h"

#include "foundation/text/CsvText.h"
#include "foundation/text/Gbk.h"
#include "foundation/text/NumberText.h"

#include <QFile>
#include <QStringList>

namespace DG5033AFile {

namespace {
constexpr int FirstRow = 5;
constexpr int LastRow = 12;
constexpr int PlateRows = 8;
constexpr int PlateColumns = 12;
}  // namespace

QString Refusal::text() const
{
    // Row 0 marks a refusal of the whole file, whose reason already carries the file name.
    if (row == 0)
        return reason;
    return QStringLiteral("row %1, column %2: %3").arg(row).arg(column).arg(reason);
}

Result parse(const QByteArray &content)
{
    const QList<QStringList> rows = CsvText::Records(Gbk::decode(content), LastRow);
    QVector<double> values(PlateRows * PlateColumns);
    for (int c = 0; c < PlateColumns; ++c)
        for (int r = 0; r < PlateRows; ++r) {
            const int row = FirstRow + r;
            // Plate column c sits in spreadsheet column 2 + 2c: c = 0 gives column 2, c = 11 gives
            // column 24.
            const int column = 2 + 2 * c;
            // Both numbers are 1-based, so row 12 needs at least 12 records and column 24 at least
            // 24 fields, hence the -1 when indexing.
            if (row > rows.size() || column > rows[row - 1].size())
                return Refusal{row, column, QStringLiteral("the cell is missing")};
            QString text = rows[row - 1][column - 1].trimmed();
            if (text.isEmpty())
                text = QStringLiteral("0");
            const auto value = NumberText::toDouble(text);
            if (!value)
                return Refusal{row, column, QStringLiteral("'%1' is not a number").arg(text)};
            // Plate column 3, row C (c = 2, r = 2) lands at 2 * 8 + 2 = 18.
            values[c * PlateRows + r] = *value;
        }
    return values;
}

Result read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Refusal{0, 0, fileName + QStringLiteral(": ") + file.errorString()};
    if (file.size() > MaxFileSize)
        return Refusal{0, 0, fileName + QStringLiteral(": larger than an export of one plate")};
    const QByteArray content = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Refusal{0, 0, fileName + QStringLiteral(": ") + file.errorString()};
    return parse(content);
}

}  // namespace DG5033AFile
