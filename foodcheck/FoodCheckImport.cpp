/*
 * Reads the first two sheets of a workbook into trimmed cell texts and maps them through title
 * tables onto record and item rows. It then writes new rows to T_FoodCheck and T_FoodCheckItem
 * under one savepoint per sheet. ReadWorkbook and MapRows touch no database. Applier counts rows
 * as incomplete, existing or inserted, and makes time-based keys that stay increasing across both
 * sheets because ImportWorkbook uses one Applier for the whole workbook. Records are applied
 * before the item sheet is mapped, so a refused item sheet leaves the records written.
 */
#include "foodcheck/FoodCheckImport.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/data/ExcelExchange.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "platform/SpreadsheetReader.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

FoodCheckImport::SheetRows importSheetRows(const Spreadsheet::Sheet &sheet)
{
    FoodCheckImport::SheetRows out;
    out.name = sheet.name;
    if (sheet.rowCount == 0)
        return out;
    for (int c = 0; c < sheet.columnCount; ++c)
        out.titles << CellText(sheet.cell(0, c)).trimmed();
    // Only rows holding a value are kept; the others inside the extent are only counted.
    for (auto row = sheet.rows.lowerBound(1); row != sheet.rows.cend(); ++row) {
        FoodCheckImport::SheetRows::Row r;
        r.line = row.key() + 1;
        for (auto cell = row->cbegin(); cell != row->cend(); ++cell) {
            const QString text = CellText(*cell).trimmed();
            if (!text.isEmpty())
                r.cells.insert(cell.key(), text);
        }
        if (!r.cells.isEmpty())
            out.rows << r;
    }
    // Counts the rows inside the extent, title excluded, that kept no value. For example, with
    // rowCount 10 and 7 rows kept, blankRows is 10 - 1 - 7 = 2.
    out.blankRows = sheet.rowCount - 1 - int(out.rows.size());
    return out;
}

bool importIsNull(const FoodCheckRow &row, const char *column)
{
    return row.value(QLatin1String(column)).isNull();
}

// Gives the first column of the first result row, or "" when there is none; a query error throws
// AppError with the database message.
QString importFirst(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(dmPublic->Database());
    q.setForwardOnly(true);
    if (!TdmPublic::ExecBound(q, sql, params))
        throw AppError(q.lastError().text());
    return q.next() ? q.value(0).toString() : QString();
}

// True unless the first value reads "0"; it is used with count(*) queries.
bool importExists(const QString &sql, const QVariantList &params)
{
    return importFirst(sql, params) != QLatin1String("0");
}

// An empty text binds as NULL. In SQL NULL equals nothing, so a record row without a sample number
// is never found as existing.
QVariant importBound(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

AppError importRefused(const QString &sheetName, int line, const QString &reason)
{
    return AppError(QStringLiteral("工作表“%1”第%2行：%3").arg(sheetName).arg(line).arg(reason));
}

// The sheet's rows are written in one piece of work that keeps what was written before a failure.
template <typename Fn> void importSheetWork(Fn &&work)
{
    // The savepoint must be active before any write; otherwise the work does not run and AppError
    // is thrown.
    Savepoint sheet(dmPublic->Database(), QStringLiteral("import"));
    if (!sheet.isActive())
        throw AppError(sheet.errorText());
    try {
        work();
    } catch (...) {
        // On any exception the rows written so far are committed, not rolled back, and the
        // exception goes on to the caller.
        sheet.commit();
        throw;
    }
    if (!sheet.commit())
        throw AppError(sheet.errorText());
}

}  // namespace

namespace FoodCheckImport {

int SheetRows::column(const QString &title) const
{
    // titles holds trimmed texts, so `title` must match exactly after trimming; the first equal
    // title wins.
    return int(titles.indexOf(title));
}

std::optional<QVector<SheetRows>> ReadWorkbook(const QString &fileName, QString *error)
{
    const std::optional<Spreadsheet::Workbook> book = Spreadsheet::Read(fileName, error);
    if (!book)
        return std::nullopt;
    if (book->sheets.size() < 2) {
        if (error)
            *error = QStringLiteral("工作簿%1少于两个工作表").arg(fileName);
        return std::nullopt;
    }
    // Only sheets 0 and 1 are read; any further sheets are ignored.
    return QVector<SheetRows>{importSheetRows(book->sheets[0]), importSheetRows(book->sheets[1])};
}

const QVector<TitleColumn> &RecordTitles()
{
    static const QVector<TitleColumn> titles{
        {SampleTitle, QStringLiteral("BillNo")},
        {QStringLiteral("样品大类"), QStringLiteral("GreatKind")},
        {QStringLiteral("样品小类"), QStringLiteral("LittleKind")},
        {QStringLiteral("样品名称"), QStringLiteral("SampleName")},
        {QStringLiteral("产地"), QStringLiteral("HabitatName")},
        {QStringLiteral("检测开始日期"), QStringLiteral("StartCheckDate")},
        {QStringLiteral("检测日期"), QStringLiteral("CheckDate")},
        {QStringLiteral("检测人"), QStringLiteral("CheckUser")},
        {QStringLiteral("送检日期"), QStringLiteral("SONGJIANDATE")},
        {QStringLiteral("被检企业"), QStringLiteral("Company")},
        {QStringLiteral("联系人"), QStringLiteral("InspectedLinkman")},
        {QStringLiteral("电话"), QStringLiteral("InspectedTel")},
        {QStringLiteral("被检企业地址"), QStringLiteral("InspectedAddr")},
        {QStringLiteral("被检企业性质"), QStringLiteral("CompanyProperty")},
        {QStringLiteral("生产单位"), QStringLiteral("Producer")},
        {QStringLiteral("生产日期"), QStringLiteral("ProduceDate")},
        {QStringLiteral("批号"), QStringLiteral("BatchNo")},
        {QStringLiteral("检测单位"), QStringLiteral("FarmID")},
        {QStringLiteral("检测依据"), QStringLiteral("Pursuant")},
        {QStringLiteral("使用仪器"), QStringLiteral("Instrument")},
        {QStringLiteral("检测结果"), QStringLiteral("VerdictID")},
        {QStringLiteral("检测结论"), QStringLiteral("CheckVerdict")},
        {QStringLiteral("抽样地点"), QStringLiteral("SampleAdress")},
        {QStringLiteral("抽/送样人"), QStringLiteral("SampleGetter")},
        {QStringLiteral("实验环境"), QStringLiteral("Environment")},
        {QStringLiteral("任务来源"), QStringLiteral("TaskSource")},
        {QStringLiteral("样品数量"), QStringLiteral("SampleAmount")},
        {QStringLiteral("样品等级"), QStringLiteral("SampleGrade")},
        {QStringLiteral("判定依据"), QStringLiteral("ResultStandard")},
        {QStringLiteral("型号规格"), QStringLiteral("Model")},
        {QStringLiteral("商标"), QStringLiteral("Lable")},
        {QStringLiteral("来样状态"), QStringLiteral("SampleState")},
        {QStringLiteral("是否上传"), QStringLiteral("IsSend")},
        {QStringLiteral("编制"), QStringLiteral("weave")},
        {QStringLiteral("编制日期"), QStringLiteral("weaveDate")},
        {QStringLiteral("审核"), QStringLiteral("Assessor")},
        {QStringLiteral("审核日期"), QStringLiteral("AssessorDate")},
        {QStringLiteral("批准"), QStringLiteral("Ratifier")},
        {QStringLiteral("批准日期"), QStringLiteral("RatifierDate")},
        {QStringLiteral("备注"), QStringLiteral("Remark")},
        {QStringLiteral("报告编号"), QStringLiteral("ReportNo")},
    };
    return titles;
}

const QVector<TitleColumn> &ItemTitles()
{
    static const QVector<TitleColumn> titles{
        {QStringLiteral("检测项目"), QStringLiteral("CheckProject")},
        {QStringLiteral("实测值"), QStringLiteral("ResultValue")},
        {QStringLiteral("检测结论"), QStringLiteral("VerdictID")},
        {QStringLiteral("备注"), QStringLiteral("Remark")},
        {QStringLiteral("是否上传"), QStringLiteral("IsSend")},
    };
    return titles;
}

std::optional<QVector<MappedRow>> MapRows(const SheetRows &sheet, const QVector<TitleColumn> &titles,
                                          FoodCheckRow::Table table, QString *error)
{
    QVector<int> columns;
    for (const TitleColumn &t : titles)
        columns << sheet.column(t.title);
    // A sheet without the sample title gives -1, and cells.value(-1) is "", so every billNo of
    // that sheet is empty.
    const int sampleColumn = sheet.column(SampleTitle);
    QVector<MappedRow> out;
    out.reserve(sheet.rows.size());
    for (const SheetRows::Row &row : sheet.rows) {
        MappedRow m{row.line, row.cells.value(sampleColumn), FoodCheckRow(table)};
        for (int i = 0; i < titles.size(); ++i) {
            // A title missing from the sheet (column -1) and an empty cell both leave the column
            // unset, so the row keeps NULL there.
            const QString text = columns[i] >= 0 ? row.cells.value(columns[i]) : QString();
            if (text.isEmpty())
                continue;
            const QString message = m.values.set(titles[i].column, text);
            if (!message.isEmpty()) {
                if (error)
                    *error = importRefused(sheet.name, row.line, titles[i].title + QStringLiteral("：") + message)
                                 .message();
                // The first refused value ends the whole sheet; no row of it is returned, and
                // nothing of it has been written yet.
                return std::nullopt;
            }
        }
        out << m;
    }
    return out;
}

QString Counts::Message() const
{
    return QStringLiteral("检测数据共%1条，已存在%2条，不完整数据%3条，导入%4条")
        .arg(rows)
        .arg(existing)
        .arg(incomplete)
        .arg(inserted);
}

Applier::Applier(int checkType)
    : checkType_(checkType)
{
}

// Keys are the time to the millisecond as yyyyMMddhhmmsszzz. A clock reading at or before the last
// key is moved to 1 ms after it, so two keys asked for within the same millisecond still differ
// and stay increasing.
QString Applier::newKey(const QString &table, const QString &keyColumn)
{
    QDateTime moment = Clock::now();
    if (lastKey_.isValid() && moment <= lastKey_)
        moment = lastKey_.addMSecs(1);
    // Each taken key costs one lookup; the loop steps 1 ms at a time until it finds a key the
    // table does not hold.
    for (;;) {
        const QString key = moment.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
        if (!importExists(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + keyColumn +
                              QStringLiteral(" = ?"),
                          {key})) {
            lastKey_ = moment;
            return key;
        }
        moment = moment.addMSecs(1);
    }
}

Counts Applier::ApplyRecords(const QVector<MappedRow> &rows, int blankRows, const QString &sheetName)
{
    Counts c;
    // Blank rows count in the total and as incomplete.
    c.rows = int(rows.size()) + blankRows;
    c.incomplete = blankRows;
    importSheetWork([&] {
        for (const MappedRow &row : rows) {
            const FoodCheckRow &v = row.values;
            // The completeness check runs before the existence check, so an incomplete row is
            // never looked up.
            if (importIsNull(v, "VerdictID") || importIsNull(v, "FarmID") || importIsNull(v, "GreatKind") ||
                importIsNull(v, "SampleName") || importIsNull(v, "CheckDate")) {
                ++c.incomplete;
                continue;
            }
            if (importExists(QStringLiteral("select count(*) from T_FoodCheck where BillNo = ?"),
                             {importBound(row.billNo)})) {
                ++c.existing;
                continue;
            }
            FoodCheckRecord record;
            record.record = v;
            record.record.set(QStringLiteral("FoodCheckID"), newKey(QStringLiteral("T_FoodCheck"),
                                                                    QStringLiteral("FoodCheckID")));
            // The imported sheet's own FoodCheckID is replaced by a new key, and CheckType comes
            // from the Applier, not from the sheet.
            record.record.set(QStringLiteral("CheckType"), checkType_);
            QString error;
            if (!FoodCheckStore::Insert(record, &error))
                throw importRefused(sheetName, row.line, error);
            ++c.inserted;
        }
    });
    return c;
}

Counts Applier::ApplyItems(const QVector<MappedRow> &rows, int blankRows, const QString &sheetName)
{
    Counts c;
    c.rows = int(rows.size()) + blankRows;
    // Unlike records, blank item rows add to the total only, not to incomplete.
    importSheetWork([&] {
        QSqlQuery limits(dmPublic->Database());
        limits.setForwardOnly(true);
        for (const MappedRow &row : rows) {
            const QString recordKey = row.billNo.isEmpty()
                                          ? QString()
                                          : importFirst(QStringLiteral("select FoodCheckID from T_FoodCheck where "
                                                                       "BillNo = ?"),
                                                        {row.billNo});
            // Items whose sample number matches no stored record (or is empty) are skipped and
            // counted only in rows; an empty sample number never reaches the database.
            if (recordKey.isEmpty())
                continue;
            const FoodCheckRow &v = row.values;
            if (importIsNull(v, "VerdictID") || importIsNull(v, "CheckProject") || importIsNull(v, "ResultValue")) {
                ++c.incomplete;
                continue;
            }
            const QString project = v.text(QStringLiteral("CheckProject"));
            // An item counts as existing when its record already has an item with the same
            // CheckProject, so repeated projects within the sheet insert only the first.
            if (importExists(QStringLiteral("select count(*) from T_FoodCheckItem where FoodCheckID = ? and "
                                            "CheckProject = ?"),
                             {recordKey, project})) {
                ++c.existing;
                continue;
            }
            FoodCheckRow item = v;
            item.set(QStringLiteral("FoodCheckItemID"),
                     newKey(QStringLiteral("T_FoodCheckItem"), QStringLiteral("FoodCheckItemID")));
            item.set(QStringLiteral("FoodCheckID"), recordKey);
            if (!TdmPublic::ExecBound(limits,
                                      QStringLiteral("select CheckStandard, StandardValue, Unit from T_CheckProject "
                                                     "where CheckProject = ?"),
                                      {project}))
                throw importRefused(sheetName, row.line, limits.lastError().text());
            // With no T_CheckProject row the three limit columns stay as the sheet left them;
            // limitColumns follows the select's column order.
            if (limits.next()) {
                static const char *const limitColumns[] = {"CheckStandard", "StandardValue", "Unit"};
                for (int i = 0; i < 3; ++i) {
                    const QString message = item.set(QLatin1String(limitColumns[i]), limits.value(i));
                    if (!message.isEmpty())
                        throw importRefused(sheetName, row.line, message);
                }
            }
            // Releases the result so the same query object can run again for the next row.
            limits.finish();
            QString error;
            if (!FoodCheckStore::InsertItem(item, &error))
                throw importRefused(sheetName, row.line, error);
            ++c.inserted;
        }
    });
    return c;
}

void ImportWorkbook(const QString &fileName, int checkType)
{
    QString error;
    const std::optional<QVector<SheetRows>> book = ReadWorkbook(fileName, &error);
    if (!book) {
        ReportImportFailure(error);
        return;
    }
    try {
        Applier applier(checkType);
        const SheetRows &records = book->at(0);
        // The title map is applied to the whole record sheet before anything is written; a refused
        // value reports failure and skips both sheets.
        const auto recordRows = MapRows(records, RecordTitles(), FoodCheckRow::Table::Record, &error);
        if (!recordRows) {
            ReportImportFailure(error);
            return;
        }
        // An empty record sheet only shows a message, and the item sheet is still processed.
        if (records.rowCount() == 0)
            MyApp::ShowPlain(QStringLiteral("没有导入检测数据！"));
        else
            MyApp::ShowPlain(applier.ApplyRecords(*recordRows, records.blankRows, records.name).Message());

        const SheetRows &items = book->at(1);
        // Records have already been written when the item sheet is mapped, so a refused item value
        // leaves them stored.
        const auto itemRows = MapRows(items, ItemTitles(), FoodCheckRow::Table::Item, &error);
        if (!itemRows) {
            ReportImportFailure(error);
            return;
        }
        if (items.rowCount() == 0)
            MyApp::ShowPlain(QStringLiteral("没有导入检测结果！"));
        else
            MyApp::ShowPlain(applier.ApplyItems(*itemRows, items.blankRows, items.name).Message());
    } catch (const std::exception &e) {
        // An AppError from either sheet lands here; the second sheet is not processed after a
        // failure in the first.
        ReportImportFailure(ErrorText(e));
    }
}

}  // namespace FoodCheckImport
