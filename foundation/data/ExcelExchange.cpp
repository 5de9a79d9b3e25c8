/*
 * Carries tables between the program's item models and workbook files. Export loads every row of
 * each model, keeps only the columns tagged 0, writes each table as text onto a sheet of its own
 * in a new .xlsx in TMP/, then hands the file to SavedDocument::Open. Import reads the whole
 * workbook first and builds a separate TMemDataSet, which replaces the caller's only when every
 * sheet has been read. Both directions log their failures quietly under "ExcelError" before they
 * show a box.
 */
#include "foundation/data/ExcelExchange.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/settings/PublicUnit.h"
#include "foundation/data/SavedDocument.h"
#include "platform/SpreadsheetReader.h"
#include "platform/XlsxWriter.h"

#include <QDir>
#include <QFile>

namespace {

const QString ExcelError = QStringLiteral("ExcelError");
// A date-time that falls on this day is shown as its time of day alone.
const QDate NoDate(1899, 12, 30);

QString dateTimeText(const QDateTime &moment)
{
    if (moment.date() == NoDate)
        return moment.time().toString(QStringLiteral("hh:mm:ss"));
    return DateText::FormatDisplay(moment);
}

}  // namespace

QString CellText(const Spreadsheet::Cell &cell)
{
    switch (cell.kind) {
    case Spreadsheet::Cell::Text:
    case Spreadsheet::Cell::Error: return cell.text;
    case Spreadsheet::Cell::Number: return NumberText::general(cell.number);
    case Spreadsheet::Cell::Boolean: return cell.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Spreadsheet::Cell::Date: return dateTimeText(cell.date);
    case Spreadsheet::Cell::Empty: break;
    }
    return {};
}

namespace {


void loadAll(QAbstractItemModel &model)
{
    // Query models deliver rows in batches, so without this rowCount would cover only the first
    // batch and the export would stop there.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
}

bool writeModel(XlsxWriter &writer, const TExportDataSet &table, QString *error)
{
    QAbstractItemModel &model = *table.model;
    loadAll(model);
    QVector<int> columns;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (table.tag(c) == 0)
            columns << c;
    }
    // One extra row is counted for the header labels, which take row 0.
    if (model.rowCount() + 1 > XlsxWriter::MaxRows || columns.size() > XlsxWriter::MaxColumns) {
        *error = QStringLiteral("数据超出工作表的行列数");
        return false;
    }
    for (int i = 0; i < columns.size(); ++i) {
        // A failing write returns false without setting error; the caller then takes the writer's
        // own text.
        if (!writer.writeText(0, i, model.headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString()))
            return false;
    }
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            if (!writer.writeText(r + 1, i, DisplayTextOf(model.data(model.index(r, columns[i]), Qt::DisplayRole))))
                return false;
        }
    }
    return true;
}

}  // namespace

QString ExcelExportFileName()
{
    const QString dir = MyApp::AppPath() + QStringLiteral("TMP/");
    QDir().mkpath(dir);
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    QString name = dir + QStringLiteral("Export") + stamp + QStringLiteral(".xlsx");
    // Two exports in the same millisecond get the names Export<stamp>_2.xlsx, then _3, and so on.
    for (int k = 2; QFile::exists(name); ++k)
        name = dir + QStringLiteral("Export%1_%2.xlsx").arg(stamp).arg(k);
    return name;
}

void ReportImportFailure(const QString &reason)
{
    Mylog::WriteQuietly(reason, ExcelError);
    MyApp::ShowInfo(QStringLiteral("数据导入失败，请重试"));
}

void TMemDataSet::clear()
{
    fieldNames.clear();
    records.clear();
}

int TMemDataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fieldNames.size(); ++i) {
        if (fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TMemDataSet::value(int record, const QString &field) const
{
    return value(record, fieldIndex(field));
}

QString TMemDataSet::value(int record, int field) const
{
    // A bad record or field index, including the -1 that fieldIndex returns for an unknown name,
    // yields an empty text.
    if (record < 0 || record >= records.size() || field < 0 || field >= records[record].size())
        return {};
    return records[record][field];
}

void SetFieldTag(QAbstractItemModel &model, int column, int tag)
{
    model.setHeaderData(column, Qt::Horizontal, tag, FieldTagRole);
}

int FieldTag(const QAbstractItemModel &model, int column)
{
    return model.headerData(column, Qt::Horizontal, FieldTagRole).toInt();
}

QString DisplayTextOf(const QVariant &value)
{
    // Checked before the type, so a null number reads as an empty cell and not as 0.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return NumberText::general(value.toDouble());
    case QMetaType::QDateTime: return dateTimeText(value.toDateTime());
    case QMetaType::QDate: return DateText::FormatDate(value.toDate());
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

int TExportDataSet::tag(int column) const
{
    // The caller's list wins; a column beyond it, or an empty list, falls back to the model's
    // header data, and without a model every column exports.
    if (column >= 0 && column < fieldTags.size())
        return fieldTags[column];
    return model ? FieldTag(*model, column) : 0;
}

QString ExportDataSetsToExcel(const QList<QAbstractItemModel *> &dataSets, const QStringList &sheetNames)
{
    QList<TExportDataSet> tables;
    for (QAbstractItemModel *model : dataSets)
        tables.push_back({model, {}});
    return ExportDataSetsToExcel(tables, sheetNames);
}

QString ExportDataSetsToExcel(const QList<TExportDataSet> &dataSets, const QStringList &sheetNames)
{
    KillProcessByName(QStringLiteral("excel.exe"));
    const QString fileName = ExcelExportFileName();
    QString error;
    {
        XlsxWriter writer(fileName);
        // Sheet names are used only when there is one for each table; otherwise each sheet gets an
        // empty name and the writer's default.
        const bool named = sheetNames.size() == dataSets.size();
        bool ok = true;
        for (int i = 0; ok && i < dataSets.size(); ++i) {
            ok = writer.addSheet(named ? sheetNames[i] : QString()) && writer.setAllColumnsText();
            // A null model still gets its empty sheet, so sheet positions keep matching the list.
            if (ok && dataSets[i].model)
                ok = writeModel(writer, dataSets[i], &error);
        }
        // An empty list still yields a workbook with one sheet.
        if (ok && dataSets.isEmpty())
            ok = writer.addSheet();
        // The writer is closed even after a failed sheet, and it goes out of scope before the file
        // is opened or removed.
        if (!writer.close() || !ok) {
            if (error.isEmpty())
                error = writer.errorText();
            ok = false;
        }
    }
    if (error.isEmpty()) {
        SavedDocument::Open(fileName);  // a station without a program for workbooks keeps the file all the same
        return fileName;
    }
    QFile::remove(fileName);  // a half-written workbook is of no use
    ReportExportFailure(error);
    return {};
}

void ReportExportFailure(const QString &reason)
{
    Mylog::WriteQuietly(reason, ExcelError);
    MyApp::ShowPlain(QStringLiteral("启动Excel失败！"));
}

bool ImportExcelToDataSet(TMemDataSet &dataSet, const QString &fileName)
{
    KillProcessByName(QStringLiteral("excel.exe"));
    QString error;
    const std::optional<Spreadsheet::Workbook> book = Spreadsheet::Read(fileName, &error);
    if (!book) {
        ReportImportFailure(error);
        return false;
    }
    // A workbook without sheets counts as success and hands back no fields or records.
    if (book->sheets.isEmpty())
        return true;  // nothing to read: the data set is not touched

    TMemDataSet result;
    const Spreadsheet::Sheet &first = book->sheets.first();
    // Only the rows and cells the file holds are visited: a reference far out costs nothing.
    for (const Spreadsheet::Cell &header : first.rows.value(1)) {
        const QString name = CellText(header);
        if (name.trimmed().isEmpty())
            continue;
        // Names compare without regard to case, so "Code" and "CODE" count as a duplicate and fail
        // the whole import.
        if (result.fieldIndex(name) >= 0) {
            ReportImportFailure(QStringLiteral("字段名重复：") + name);
            return false;
        }
        result.fieldNames << name;
    }
    if (result.fieldNames.isEmpty()) {
        ReportImportFailure(QStringLiteral("第2行没有字段名：") + fileName);
        return false;
    }
    for (const Spreadsheet::Sheet &sheet : book->sheets) {
        // Data begins at key 2, the third row, on every sheet including the first; the key plus
        // one gives the row number the failure message shows.
        for (auto row = sheet.rows.lowerBound(2); row != sheet.rows.cend(); ++row) {
            const int r = row.key();
            // A row missing its first cell yields an empty cell here, so it is skipped like a
            // blank one.
            if (CellText(row->value(0)).trimmed().isEmpty())
                continue;
            // Each record starts with one empty text per field, so blank or absent cells read as
            // empty.
            QStringList record(result.fieldNames.size());
            for (auto cell = row->cbegin(); cell != row->cend(); ++cell) {
                const int c = cell.key();
                const QString text = CellText(*cell);
                if (text.trimmed().isEmpty())
                    continue;
                // A non-blank cell in column c goes to field c; a column with no field fails the
                // whole import rather than dropping the value.
                if (c >= result.fieldNames.size()) {
                    ReportImportFailure(QStringLiteral("工作表%1第%2行第%3列没有对应的字段").arg(sheet.name).arg(r + 1).arg(c + 1));
                    return false;
                }
                // Longer texts are cut to FieldSize GBK bytes and decoded back, so the stored text
                // fits the field's byte size.
                record[c] = Gbk::decode(Gbk::truncatedBytes(text, TMemDataSet::FieldSize));
            }
            result.records << record;
        }
    }
    // Only now is the caller's data set replaced, so every earlier failure leaves it as it was.
    dataSet = std::move(result);
    return true;
}
