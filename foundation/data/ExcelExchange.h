#pragma once
// Moves tables to and from workbooks. Export writes an .xlsx file into the program folder's TMP/ and opens it
// with the desktop's default application; import reads .xlsx or .xls into an in-memory table of texts.
#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Spreadsheet {
struct Cell;
}

// An in-memory table of texts: named string fields (FieldSize GBK bytes each) and records in file order.
struct TMemDataSet {
    static constexpr int FieldSize = 80;
    QStringList fieldNames;
    QVector<QStringList> records;  // one text per field

    void clear();
    int fieldCount() const { return int(fieldNames.size()); }
    int recordCount() const { return int(records.size()); }
    // Field names compare without regard to case, as the field maps of the settings files are written.
    int fieldIndex(const QString &name) const;
    QString value(int record, const QString &field) const;
    QString value(int record, int field) const;
};

// The export flag of a column, kept as header data of the model (QSqlQueryModel keeps any role): 0, the
// default, exports the column; any other tag leaves it out.
inline constexpr int FieldTagRole = Qt::UserRole + 0x7A6;
void SetFieldTag(QAbstractItemModel &model, int column, int tag);
int FieldTag(const QAbstractItemModel &model, int column);

// One table to export: the model and, where the model keeps no header data of its own, the tags of its columns
// (a column beyond the list takes the tag of the model's header data).
struct TExportDataSet {
    QAbstractItemModel *model = nullptr;
    QVector<int> fieldTags;
    int tag(int column) const;
};

// Writes each table on a sheet of its own (named by sheetNames when both lists are equally long, else Excel's
// default names), every cell as text: row 1 the header labels of the columns tagged 0, then one row per record.
// Opens the file with the desktop's application and returns its path; on failure logs "ExcelError", shows
// "启动Excel失败！" and returns an empty text.
QString ExportDataSetsToExcel(const QList<TExportDataSet> &dataSets, const QStringList &sheetNames);
QString ExportDataSetsToExcel(const QList<QAbstractItemModel *> &dataSets, const QStringList &sheetNames);

// Fills dataSet from a workbook: the header on row 2 of the first sheet names the fields (blank cells skipped),
// data from row 3 of every sheet, mapped by position among the non-blank names; rows whose first cell is blank
// are skipped. On failure logs "ExcelError", shows "数据导入失败，请重试", leaves dataSet as it was and returns
// false.
bool ImportExcelToDataSet(TMemDataSet &dataSet, const QString &fileName);

// A new workbook's name in the program folder's TMP/ (made when missing): "Export" + a time stamp + ".xlsx".
QString ExcelExportFileName();
// A workbook that could not be written: the reason goes to the log under "ExcelError" and the user sees
// "启动Excel失败！" in a plain box.
void ReportExportFailure(const QString &reason);
// A workbook cell as the imports read it: texts as they stand, numbers in the general form, truth values
// "True"/"False", dates as "yyyy-MM-dd" (midnight) or "yyyy-MM-dd hh:mm:ss", a time of day "hh:mm:ss".
QString CellText(const Spreadsheet::Cell &cell);
// An import that cannot go on: the reason goes to the log under "ExcelError" and the user sees
// "数据导入失败，请重试" in an information box.
void ReportImportFailure(const QString &reason);

// How a cell or a model value reads as text in the tables of the program (numbers in the general form with up to
// 15 significant digits, dates as "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss", times as "hh:mm:ss").
QString DisplayTextOf(const QVariant &value);
