// Workbooks (.xlsx) as the imports read them: every cell as text, and a workbook of two sheets or more through the
// food-check import's title map.
//
// Input: a zip file as it stands when it begins "PK"; otherwise the parts of a package, one a step, each its entry
// name up to the first line feed and its bytes after it, which the target zips (a fuzzer rarely gets a changed part
// past the zip's checksums). So no input reaches the reader as an old-format workbook (.xls): those are read by
// freexl, a library of the system, not by this code.
#include "foodcheck/FoodCheckImport.h"
#include "foundation/data/ExcelExchange.h"
#include "fuzz/FuzzInput.h"
#include "platform/SpreadsheetReader.h"
#include "tests/support/ZipParts.h"

#include <QFile>

namespace xlsx_workbooks {

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

bool writeWorkbook(const QString &path, const QByteArray &input)
{
    if (input.startsWith("PK")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(input) == input.size();
    }
    ZipParts::Parts parts;
    for (const QByteArray &part : FuzzInput::steps(input)) {
        const qsizetype end = part.indexOf('\n');
        parts.append({part.left(end < 0 ? part.size() : end), end < 0 ? QByteArray() : part.mid(end + 1)});
    }
    QFile::remove(path);
    return ZipParts::Write(path, parts);
}

}  // namespace xlsx_workbooks

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace xlsx_workbooks;
    const QString path = FuzzInput::scratchFolder() + QStringLiteral("workbook.xlsx");
    if (!writeWorkbook(path, FuzzInput::bytes(data, size)))
        return 0;
    QString error;
    const auto book = Spreadsheet::Read(path, &error);
    if (!book)
        return 0;
    qsizetype cells = 0;
    for (const Spreadsheet::Sheet &sheet : book->sheets) {
        FuzzInput::require(sheet.rowCount <= MaxRows && sheet.columnCount <= MaxColumns, "the format's own limits");
        for (auto row = sheet.rows.begin(); row != sheet.rows.end(); ++row) {
            for (auto cell = row->begin(); cell != row->end(); ++cell) {
                FuzzInput::require(row.key() >= 0 && row.key() < sheet.rowCount && cell.key() >= 0
                                       && cell.key() < sheet.columnCount && !cell->isEmpty(),
                                   "the cells held lie within the extent and hold a value");
                CellText(*cell);
                ++cells;
            }
        }
    }
    FuzzInput::require(cells <= Spreadsheet::MaxCells, "the bound of cells");
    if (book->sheets.size() < 2)
        return 0;
    const auto sheets = FoodCheckImport::ReadWorkbook(path, &error);
    if (sheets) {
        FoodCheckImport::MapRows(sheets->at(0), FoodCheckImport::RecordTitles(), FoodCheckRow::Table::Record, &error);
        FoodCheckImport::MapRows(sheets->at(1), FoodCheckImport::ItemTitles(), FoodCheckRow::Table::Item, &error);
    }
    return 0;
}
