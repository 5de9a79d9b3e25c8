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
#include <QSqlError>
#include <QSqlQuery>

namespace HistoryExports {

namespace {

struct SheetColumn {
    const char *field;
    const char *label;
};

// "检测员" of the first sheet names the checker (UserName); CheckerField stands for it.
const char *const CheckerField = "UserID";

const SheetColumn CheckDataColumns[] = {
    {"VresultID", "农残检测结果编号"}, {"SpecialsID", "果蔬品种编号"}, {CheckerField, "检测员"},
    {"CHECKUNIT", "检测单位"},         {"RATE", "抑制率"},             {"TIMEDO", "送检时间"},
    {"UPLOADDATE", "上传时间"},        {"PRODUCER", "生产单位编号"},   {"BARCODE", "条形码"},
    {"ProducePlaceID", "产地编号"},    {"COMPANY", "被检单位"},
};

const SheetColumn CheckResultColumns[] = {
    {"Specials", "品名"},       {"RATE", "抑制率"},         {"TIMEDO", "送检时间"},   {"COMPANY", "被检单位"},
    {"BARCODE", "条形码"},      {"PRODUCEDATE", "生产日期"}, {"PRODUCER", "生产单位编号"}, {"ProducePlace", "产地"},
    {"CHECKUNIT", "检测单位"},  {"UserName", "检测员"},     {"UPLOADDATE", "上传日期"},
};

template <size_t N> QStringList labelsOf(const SheetColumn (&columns)[N])
{
    QStringList labels;
    for (const SheetColumn &c : columns)
        labels << QString::fromUtf8(c.label);
    return labels;
}

void checked(XlsxWriter &w, bool ok)
{
    if (!ok)
        throw AppError(w.errorText());
}

// A cell of a listed row as the list shows it: a text as SQLite holds it, a whole number in digits, a real number
// in its general form, nothing for NULL.
void writeCell(XlsxWriter &w, int row, int column, const BulkStatement &source, int field, QByteArray &scratch)
{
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

StatTable SummarySheet(const QueryCondition &remembered, double threshold)
{
    const QString company = QStringLiteral("coalesce(nullif(T_VRESULT.COMPANY, ''), '空')");
    StatTable t;
    t.fields << QStringLiteral("Specials");
    t.labels << QStringLiteral("品名");

    QStringList companies;
    QSqlQuery q(dmPublic->Database());
    if (TdmPublic::ExecBound(q, QStringLiteral("SELECT DISTINCT ") + company + QStringLiteral(" AS com FROM ") +
                                    ResultHistory::Joins() + remembered.where() +
                                    QStringLiteral(" ORDER BY com LIMIT %1").arg(SummaryCompanyLimit),
                             remembered.values()))
        while (q.next())
            companies << q.value(0).toString();
    QHash<QString, int> column;
    for (const QString &c : companies) {
        column.insert(c, int(t.fields.size()));
        for (const char *part : {"(合格)", "(不合格)", "(总数)", "(合格率%)"}) {
            t.fields << c + QString::fromUtf8(part);
            t.labels << c + QString::fromUtf8(part);
        }
    }

    QVariantList values{threshold, threshold};
    values += remembered.values();
    QSqlQuery counts(dmPublic->Database());
    if (!TdmPublic::ExecBound(
            counts,
            QStringLiteral("SELECT coalesce(s.Specials, T_VRESULT.SpecialsID, '') AS sp, ") + company +
                QStringLiteral(" AS com, sum(case when T_VRESULT.RATE < ? then 1 else 0 end), "
                               "sum(case when T_VRESULT.RATE >= ? then 1 else 0 end), count(*) FROM ") +
                ResultHistory::Joins() + remembered.where() + QStringLiteral(" GROUP BY sp, com ORDER BY sp"),
            values)) {
        Mylog::WriteQuietly(counts.lastError().text(), QStringLiteral("DBError"));
        return t;
    }
    QHash<QString, int> rowOf;
    while (counts.next()) {
        const QString species = counts.value(0).toString();
        const auto col = column.constFind(counts.value(1).toString());
        if (col == column.cend())
            continue;  // beyond the companies the sheet holds
        if (!rowOf.contains(species)) {
            rowOf.insert(species, int(t.rows.size()));
            QVariantList row{species};
            for (int c = 0; c < companies.size(); ++c)
                row << 0 << 0 << 0 << QStringLiteral("0");
            t.rows << row;
        }
        QVariantList &row = t.rows[rowOf.value(species)];
        const int passed = counts.value(2).toInt(), failed = counts.value(3).toInt(), all = counts.value(4).toInt();
        row[*col] = passed;
        row[*col + 1] = failed;
        row[*col + 2] = all;
        row[*col + 3] = all > 0 ? QString::asprintf("%.2f", passed * 100.0 / all) : QStringLiteral("0");
    }
    return t;
}

void WriteWorkbook(const Source &source, const QString &fileName, TaskControl *control)
{
    const QSqlDatabase db = control ? control->database() : dmPublic->Database();
    const int listed = source.list.rows;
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
    int checkerName = -1;
    int row = 0;
    QByteArray scratch;
    source.list.forEach(db, control, [&](const BulkStatement &r) {
        if (dataFields.isEmpty()) {
            for (const SheetColumn &c : CheckDataColumns)
                dataFields << ListStatement::Column(r, QLatin1String(c.field));
            for (const SheetColumn &c : CheckResultColumns)
                resultFields << ListStatement::Column(r, QLatin1String(c.field));
            checkerName = ListStatement::Column(r, QStringLiteral("UserName"));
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
    });

    if (control)
        control->progress(-1, 0);  // the summary's counts have no measure
    const StatTable summary = SummarySheet(source.remembered, source.threshold);
    if (control)
        control->check();
    if (qint64(summary.rowCount()) + 1 > XlsxWriter::MaxRows || summary.fields.size() > XlsxWriter::MaxColumns)
        throw AppError(QStringLiteral("数据超出工作表的行列数"));
    checked(w, w.addSheet(QStringLiteral("结果汇总")));
    checked(w, w.setAllColumnsText());
    writeHeader(w, summary.labels);
    const QList<QStringList> texts = summary.textRows();
    for (int r = 0; r < texts.size(); ++r)
        for (int c = 0; c < texts[r].size(); ++c)
            checked(w, w.writeText(r + 1, c, texts[r][c]));
    if (control)
        control->check();
    checked(w, w.close());
}

QString WriteWord(const ListStatement &list, const QStringList &variables, double verdictThreshold,
                  TaskControl *control)
{
    const ListWordDocument::Calculated verdict{
        QStringLiteral("calcCheckResult"), [verdictThreshold](const BulkStatement &row) {
            const int rate = ListStatement::Column(row, QStringLiteral("RATE"));
            return ResultHistory::VerdictText(row.real(rate), verdictThreshold);
        }};
    return ListWordDocument::Write(list, QStringLiteral("result.rtf"), QStringLiteral("Vresult"), variables, {verdict},
                                   control);
}

}  // namespace HistoryExports
