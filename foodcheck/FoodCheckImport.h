#pragma once
// The workbook import of food-check records: sheet 1 holds records, sheet 2 their items, each with its column
// titles in row 1 and values from row 2. The parser turns a workbook into rows of texts with their line numbers and
// touches no database; MapRows turns a sheet's rows into checked column values by a title map; the applier holds
// the policy (incomplete rows, rows that exist already, items without a record) and writes.
//
// A value a column cannot take (text under a number title such as "检测结果" or "是否上传", a date that is no date,
// a text too wide) refuses the whole sheet before anything of it is written. Rows written before a failure of the
// database stay, as the import has always done. New keys are the time of reading "yyyyMMddhhmmsszzz", moved on to
// the next millisecond that no row holds yet.
#include "foodcheck/FoodCheckRecord.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace FoodCheckImport {

// One sheet as read: the trimmed titles of row 1 and the rows below that hold a value (trimmed texts by 0-based
// column); blankRows counts the rows inside the sheet's extent that hold none.
struct SheetRows {
    struct Row {
        int line = 0;  // 1-based row of the sheet
        QMap<int, QString> cells;
    };
    QString name;
    QStringList titles;
    QVector<Row> rows;
    int blankRows = 0;

    int rowCount() const { return int(rows.size()) + blankRows; }
    // The column of the first title equal to `title`, -1 when there is none.
    int column(const QString &title) const;
};

// The first two sheets of a workbook (.xlsx or .xls): records, then items. nullopt with the reason in `error` when
// the file cannot be read or has fewer than two sheets.
std::optional<QVector<SheetRows>> ReadWorkbook(const QString &fileName, QString *error);

// A title of the sheet and the column it fills.
struct TitleColumn {
    QString title;
    QString column;
};
// Sample number title, shared by both sheets.
inline const QString SampleTitle = QStringLiteral("样本编号（检测编号）");
// Titles of the record sheet (T_FoodCheck) and the item sheet (T_FoodCheckItem, besides the sample number).
const QVector<TitleColumn> &RecordTitles();
const QVector<TitleColumn> &ItemTitles();

// A row of a sheet with its values by column; a missing title or an empty cell leaves the column unset (NULL).
struct MappedRow {
    int line = 0;
    QString billNo;  // the sample number of the row
    FoodCheckRow values;
};
// Every row of the sheet through the title map; nullopt with a message naming sheet, row and title when a value
// does not fit its column.
std::optional<QVector<MappedRow>> MapRows(const SheetRows &sheet, const QVector<TitleColumn> &titles,
                                          FoodCheckRow::Table table, QString *error);

struct Counts {
    int rows = 0;
    int existing = 0;
    int incomplete = 0;
    int inserted = 0;
    // "检测数据共%d条，已存在%d条，不完整数据%d条，导入%d条"
    QString Message() const;
};

class Applier
{
public:
    explicit Applier(int checkType);
    // Records: incomplete without VerdictID, FarmID, GreatKind, SampleName or CheckDate; existing when a record
    // with the sample number is stored; else inserted with the check type. `blankRows` count as incomplete.
    // Throws AppError (naming the sheet's row) when the database refuses a row; earlier rows stay.
    Counts ApplyRecords(const QVector<MappedRow> &rows, int blankRows, const QString &sheetName);
    // Items: skipped (counted nowhere but in the rows) when no record has the sample number; incomplete without
    // VerdictID, CheckProject or ResultValue; existing when the record has an item of that project; else inserted
    // with the standard, limit and unit of the project's T_CheckProject row (NULL when there is none).
    Counts ApplyItems(const QVector<MappedRow> &rows, int blankRows, const QString &sheetName);

private:
    QString newKey(const QString &table, const QString &keyColumn);

    int checkType_;
    QDateTime lastKey_;
};

// The import of a query window from a chosen file: both sheets with a plain message each ("没有导入检测数据！" /
// "没有导入检测结果！" for an empty sheet), or "数据导入失败，请重试" (logged under "ExcelError") when the file
// cannot be read or a sheet is refused.
void ImportWorkbook(const QString &fileName, int checkType);

}  // namespace FoodCheckImport
