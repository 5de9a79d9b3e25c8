/*
 * Exports the result history to an xlsx workbook of three sheets and to an RTF Word document, and
 * builds an in-memory summary table. The first two sheets are filled from one pass over
 * source.list: each listed row is written to both by switching the current sheet, with the field
 * positions looked up on the first row. The third sheet, a cross table of species by company with
 * passed, failed, total and pass rate, comes from ForEachSummaryRow, which streams one finished
 * row per species to a callback; SummarySheet collects the same rows into a StatTable. Writer
 * errors and sheet limits are thrown as AppError, and a given TaskControl gets progress and
 * check() calls between rows.
 */
#include "pesticide/HistoryExports.h"

#include "foundation/data/BackgroundTask.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "foundation/query/ListWordDocument.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "pesticide/ResultHistory.h"
#include "platform/XlsxWriter.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <QSqlError>
#include <QSqlQuery>

namespace HistoryExports {

namespace {

// field is the column name in the listed rows; label is the header text written to the sheet.
struct SheetColumn {
    const char *field;
    const char *label;
};

// "检测员" of the first sheet names the checker (UserName); CheckerField stands for it.
const char *const CheckerField = "UserID";

// The column order of the first sheet; CheckerField's entry is written from UserName when a name
// is present.
const SheetColumn CheckDataColumns[] = {
    {"VresultID", "农残检测结果编号"}, {"SpecialsID", "果蔬品种编号"}, {CheckerField, "检测员"},
    {"CHECKUNIT", "检测单位"},         {"RATE", "抑制率"},             {"TIMEDO", "送检时间"},
    {"UPLOADDATE", "上传时间"},        {"PRODUCER", "生产单位编号"},   {"BARCODE", "条形码"},
    {"ProducePlaceID", "产地编号"},    {"COMPANY", "被检单位"},
};

// The column order of the second sheet.
const SheetColumn CheckResultColumns[] = {
    {"Specials", "品名"},       {"RATE", "抑制率"},         {"TIMEDO", "送检时间"},   {"COMPANY", "被检单位"},
    {"BARCODE", "条形码"},      {"PRODUCEDATE", "生产日期"}, {"PRODUCER", "生产单位编号"}, {"ProducePlace", "产地"},
    {"CHECKUNIT", "检测单位"},  {"UserName", "检测员"},     {"UPLOADDATE", "上传日期"},
};

// Labels in array order; N is deduced from the array.
template <size_t N> QStringList labelsOf(const SheetColumn (&columns)[N])
{
    QStringList labels;
    for (const SheetColumn &c : columns)
        labels << QString::fromUtf8(c.label);
    return labels;
}

// Each failed write becomes an AppError with the writer's text, which ends WriteWorkbook.
void checked(XlsxWriter &w, bool ok)
{
    if (!ok)
        throw AppError(w.errorText());
}

// A cell of a listed row as the list shows it: a text as SQLite holds it, a whole number in digits, a real number
// in its general form, nothing for NULL.
void writeCell(XlsxWriter &w, int row, int column, const BulkStatement &source, int field, QByteArray &scratch)
{
    // Integers go through scratch, one buffer reused for every cell.
    switch (source.type(field)) {
    case BulkStatement::Type::Null: return;
    case BulkStatement::Type::Text: checked(w, w.writeUtf8(row, column, source.utf8(field))); return;
    case BulkStatement::Type::Integer:
        scratch.setNum(source.integer(field));
        checked(w, w.writeUtf8(row, column, scratch));
        return;
    case BulkStatement::Type::Real:
        checked(w, w.writeText(row, column, NumberText::general(source.real(field))));
        return;
    case BulkStatement::Type::Blob: checked(w, w.writeText(row, column, source.value(field).toString())); return;
    }
}

// Labels go in row 0; data rows start at row 1.
void writeHeader(XlsxWriter &w, const QStringList &labels)
{
    for (int c = 0; c < labels.size(); ++c)
        checked(w, w.writeText(0, c, labels[c]));
}

}  // namespace

QStringList CheckDataLabels()
{
    return labelsOf(CheckDataColumns);
}

QStringList CheckResultLabels()
{
    return labelsOf(CheckResultColumns);
}

bool ForEachSummaryRow(const QueryCondition &remembered, double threshold, QStringList &labels,
                       const std::function<void(const QList<QByteArray> &row)> &row, QString *error)
{
    // An empty or NULL company is grouped under a placeholder, and both queries use this same
    // expression so their names match.
    const QString company = QStringLiteral("coalesce(nullif(T_VRESULT.COMPANY, ''), '空')");
    const QSqlDatabase db = dmPublic->Database();
    labels = QStringList{QStringLiteral("品名")};
    QHash<QByteArray, int> column;
    {
        // Companies in name order, at most SummaryCompanyLimit; each gets four adjacent columns
        // starting at its position in labels.
        BulkStatement companies(db, QStringLiteral("SELECT DISTINCT ") + company + QStringLiteral(" AS com FROM ") +
                                        ResultHistory::Joins() + remembered.where() +
                                        QStringLiteral(" ORDER BY com LIMIT %1").arg(SummaryCompanyLimit));
        if (companies.isValid() && companies.exec(remembered.values()))
            while (companies.next()) {
                const QByteArray name = companies.utf8(0).toByteArray();
                // The first company starts at column 1, after the species, and the second at
                // column 5.
                column.insert(name, int(labels.size()));
                for (const char *part : {"(合格)", "(不合格)", "(总数)", "(合格率%)"})
                    labels << QString::fromUtf8(name + part);
            }
    }

    // threshold fills the two CASE placeholders, ahead of the condition's own values in SQL order;
    // RATE below it counts as passed, at or above as failed.
    QVariantList values{threshold, threshold};
    values += remembered.values();
    // Sorted by species, so that each species' row is whole once the next one begins.
    BulkStatement counts(db, QStringLiteral("SELECT coalesce(s.Specials, T_VRESULT.SpecialsID, '') AS sp, ") + company +
                                 QStringLiteral(" AS com, sum(case when T_VRESULT.RATE < ? then 1 else 0 end), "
                                                "sum(case when T_VRESULT.RATE >= ? then 1 else 0 end), count(*) FROM ") +
                                 ResultHistory::Joins() + remembered.where() +
                                 QStringLiteral(" GROUP BY sp, com ORDER BY sp"));
    if (!counts.isValid() || !counts.exec(values)) {
        if (error)
            *error = counts.lastError().text();
        return false;
    }
    QList<QByteArray> current;
    while (counts.next()) {
        // Finds the company's first column by its name.
        const auto col = column.constFind(counts.utf8(1).toByteArray());
        if (col == column.cend())
            continue;  // beyond the companies the sheet holds
        const QByteArrayView species = counts.utf8(0);
        // A new species flushes the finished row; fresh cells start at "0", so companies without
        // results for that species read 0.
        if (current.isEmpty() || current[0] != species) {
            if (!current.isEmpty())
                row(current);
            current = QList<QByteArray>(labels.size(), QByteArrayLiteral("0"));
            current[0] = species.toByteArray();
        }
        const qint64 passed = counts.integer(2), failed = counts.integer(3), all = counts.integer(4);
        current[*col] = QByteArray::number(passed);
        current[*col + 1] = QByteArray::number(failed);
        current[*col + 2] = QByteArray::number(all);
        // Two decimals: 3 passed of 4 gives "75.00"; a zero total gives "0".
        current[*col + 3] = all > 0 ? QByteArray::number(passed * 100.0 / all, 'f', 2) : QByteArrayLiteral("0");
    }
    // next() stops at the end and on an error alike; lastError tells them apart.
    if (counts.lastError().isValid()) {
        if (error)
            *error = counts.lastError().text();
        return false;
    }
    // The last species is flushed after the loop.
    if (!current.isEmpty())
        row(current);
    return true;
}

StatTable SummarySheet(const QueryCondition &remembered, double threshold)
{
    StatTable t;
    QString error;
    QStringList labels;
    // Each byte cell becomes a QString; fields and labels are the same list.
    const bool read = ForEachSummaryRow(remembered, threshold, labels, [&t](const QList<QByteArray> &row) {
        QVariantList values;
        for (const QByteArray &cell : row)
            values << QString::fromUtf8(cell);
        t.rows << values;
    }, &error);
    t.fields = t.labels = labels;
    // A read failure is only logged, and the rows read so far are still returned.
    if (!read)
        Mylog::WriteQuietly(error, QStringLiteral("DBError"));
    return t;
}

void WriteWorkbook(const Source &source, const QString &fileName, TaskControl *control)
{
    // A task uses its own connection from control; otherwise the data module's.
    const QSqlDatabase db = control ? control->database() : dmPublic->Database();
    const int listed = source.list.rows;
    // One extra row for the header.
    if (listed + 1 > XlsxWriter::MaxRows)
        throw AppError(QStringLiteral("数据超出工作表的行列数"));
    XlsxWriter w(fileName, XlsxWriter::Mode::RowByRow);
    // The first two sheets are filled side by side from one reading of the list.
    for (const QString &name : {QStringLiteral("检测数据"), QStringLiteral("检测结果")}) {
        checked(w, w.addSheet(name));
        checked(w, w.setAllColumnsText());
    }
    checked(w, w.setCurrentSheet(0));
    writeHeader(w, CheckDataLabels());
    checked(w, w.setCurrentSheet(1));
    writeHeader(w, CheckResultLabels());

    QVector<int> dataFields, resultFields;
    // Field positions, resolved on the first listed row.
    int checkerName = -1, speciesName = -1, speciesID = -1;
    int row = 0;
    QByteArray scratch;
    // The species of the listed rows, as the cross table names them (the name, else the stored ID): their number is
    // the measure of the third sheet.
    QSet<QByteArray> species;
    if (control)
        control->describe(QStringLiteral("工作表“检测数据”“检测结果”：已写 %1 / %2 行"));
    source.list.forEach(db, control, [&](const BulkStatement &r) {
        if (dataFields.isEmpty()) {
            for (const SheetColumn &c : CheckDataColumns)
                dataFields << ListStatement::Column(r, QLatin1String(c.field));
            for (const SheetColumn &c : CheckResultColumns)
                resultFields << ListStatement::Column(r, QLatin1String(c.field));
            checkerName = ListStatement::Column(r, QStringLiteral("UserName"));
            speciesName = ListStatement::Column(r, QStringLiteral("Specials"));
            speciesID = ListStatement::Column(r, QStringLiteral("SpecialsID"));
        }
        ++row;
        checked(w, w.setCurrentSheet(0));
        for (int c = 0; c < dataFields.size(); ++c) {
            int field = dataFields[c];
            // The checker by name; the stored ID where the user dictionary no longer knows it.
            if (qstrcmp(CheckDataColumns[c].field, CheckerField) == 0 &&
                r.type(checkerName) == BulkStatement::Type::Text && !r.utf8(checkerName).trimmed().isEmpty())
                field = checkerName;
            writeCell(w, row, c, r, field, scratch);
        }
        checked(w, w.setCurrentSheet(1));
        for (int c = 0; c < resultFields.size(); ++c)
            writeCell(w, row, c, r, resultFields[c], scratch);
        // Species are collected only with a control, where their count is the progress total of
        // the third sheet.
        if (control) {
            // The name when present, else the ID; a NULL ID counts as one empty key.
            const int named = r.type(speciesName) != BulkStatement::Type::Null ? speciesName : speciesID;
            species.insert(r.type(named) == BulkStatement::Type::Null ? QByteArray() : r.utf8(named).toByteArray());
        }
    });

    // The cross table goes out a species at a time: thousands of species by hundreds of companies are millions of
    // cells, which need not all be held.
    const qint64 speciesCount = species.size();
    // The set is released before the cross table is written.
    species = {};
    if (control) {
        control->describe(QStringLiteral("工作表“结果汇总”：已写 %1 / %2 个品种"));
        control->progress(0, speciesCount);
    }
    checked(w, w.addSheet(QStringLiteral("结果汇总")));
    checked(w, w.setAllColumnsText());
    QStringList labels;
    QString error;
    int summaryRow = 0;
    const bool read = ForEachSummaryRow(
        source.remembered, source.threshold, labels,
        [&](const QList<QByteArray> &cells) {
            // The header waits for the first row, once labels are known and checked against the
            // column limit.
            if (summaryRow == 0) {
                if (labels.size() > XlsxWriter::MaxColumns)
                    throw AppError(QStringLiteral("数据超出工作表的行列数"));
                writeHeader(w, labels);
            }
            // Counts the header row too, so data stops one short of MaxRows.
            if (++summaryRow >= XlsxWriter::MaxRows)
                throw AppError(QStringLiteral("数据超出工作表的行列数"));
            for (int c = 0; c < cells.size(); ++c)
                checked(w, w.writeUtf8(summaryRow, c, cells[c]));
            if (control) {
                control->check();
                control->progress(summaryRow, speciesCount);
            }
        },
        &error);
    if (control)
        control->check();
    if (!read)
        throw AppError(error);
    // With no species, the sheet still gets its header.
    if (summaryRow == 0)
        writeHeader(w, labels);
    if (control)
        control->check();
    // Closing must succeed for the export to count.
    checked(w, w.close());
}

QString WriteWord(const ListStatement &list, const QStringList &variables, double verdictThreshold,
                  TaskControl *control)
{
    // calcCheckResult is computed per row from its RATE against verdictThreshold.
    const ListWordDocument::Calculated verdict{
        QStringLiteral("calcCheckResult"), [verdictThreshold](const BulkStatement &row) {
            const int rate = ListStatement::Column(row, QStringLiteral("RATE"));
            return ResultHistory::VerdictText(row.real(rate), verdictThreshold);
        }};
    // Writes from the template "result.rtf" under "Vresult", with the calculated verdict as an
    // extra field.
    return ListWordDocument::Write(list, QStringLiteral("result.rtf"), QStringLiteral("Vresult"), variables, {verdict},
                                   control);
}

}  // namespace HistoryExports
