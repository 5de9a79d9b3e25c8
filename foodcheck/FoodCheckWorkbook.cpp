/*
 * Writes a two-sheet workbook from a record statement and runs that writing as a background task.
 * Write reads the user names first, then streams the statement row by row into sheet "检测数据". While
 * doing so it collects each distinct FoodCheckID in the order first seen. Those keys then drive
 * one bound query, and its rows are folded into the cross table of sheet "检测结果". Export checks
 * that rows were chosen, picks the file name and hands Write to the task runner. The runner's
 * outcome callback then opens the finished file, or logs and reports a failure.
 */
#include "foodcheck/FoodCheckWorkbook.h"

#include "foundation/settings/AppError.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "foundation/data/ExcelExchange.h"
#include "foundation/text/KeyArray.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/SavedDocument.h"
#include "platform/XlsxWriter.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace {

// Heads the first column of both sheets, so the sample number is titled alike in each.
const QString WorkbookSampleTitle = QStringLiteral("样本编号（检测编号）");

// The cross table of sheet "检测结果".
struct WorkbookResults {
    QStringList samples;   // rows, in order
    QStringList projects;  // columns, in order of first appearance
    // Every row holds one entry per project. A new project widens every existing row, and a new
    // sample row starts at the current width. An entry left empty means the sample had no item of
    // that project.
    QVector<QVector<QString>> values;  // [sample][project]
    // Set from the VerdictID of the sample's last item row read. A value of 1 gives "合格"; anything
    // else, null included, gives "不合格".
    QStringList verdicts;  // per sample
};

// Rows are keyed by BillNo, not by record, so two records with one sample number share a row. A
// later item of the same project overwrites the earlier value. Example: items (S1,A), (S1,B),
// (S2,B) give samples S1 and S2, projects A and B, and values [[a,b],["",b]].
WorkbookResults workbookReadResults(const QSqlDatabase &db, const QStringList &keys)
{
    WorkbookResults t;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Keys travel as one bound array: no limit on the records listed. Items of one sample in entry order.
    const bool ok = TdmPublic::ExecBound(
        q,
        QStringLiteral("Select f1.CheckProject,f1.ResultValue,f1.Unit,f2.VerdictID,f2.BillNo from T_FoodCheckItem f1 "
                       "left join T_FoodCheck f2 on f1.FoodCheckID=f2.FoodCheckID where ") +
            KeyArray::InArray(QStringLiteral("f1.FoodCheckID")) + QStringLiteral(" order by f2.BillNo asc, f1.OrderNo"),
        {KeyArray::Of(keys)});
    if (!ok)
        throw AppError(q.lastError().text());
    QHash<QString, int> rowOf, columnOf;
    while (q.next()) {
        const QString sample = q.value(4).toString();
        const QString project = q.value(0).toString();
        int r = rowOf.value(sample, -1);
        if (r < 0) {
            r = int(t.samples.size());
            rowOf.insert(sample, r);
            t.samples << sample;
            t.verdicts << QString();
            // A new sample row starts as wide as the project list is at this point.
            t.values << QVector<QString>(t.projects.size());
        }
        int c = columnOf.value(project, -1);
        if (c < 0) {
            c = int(t.projects.size());
            columnOf.insert(project, c);
            t.projects << project;
            for (QVector<QString> &row : t.values)
                row.resize(t.projects.size());
        }
        t.values[r][c] = q.value(1).toString();
        t.verdicts[r] = q.value(3).toInt() == 1 ? QStringLiteral("合格") : QStringLiteral("不合格");
    }
    // An error while stepping through the rows shows up only in lastError, so it is checked again
    // after the loop.
    if (q.lastError().isValid())
        throw AppError(q.lastError().text());
    return t;
}

// Every cell write goes through here, so a writer failure becomes an AppError with the writer's
// own text and ends Write.
void workbookCell(XlsxWriter &w, int row, int column, const QString &text)
{
    if (!w.writeText(row, column, text))
        throw AppError(w.errorText());
}

// Checks the planned size against the writer's limits before the sheet is added. The sizes are
// qint64, so callers adding a title row cannot overflow int.
void workbookSheet(XlsxWriter &w, const QString &name, qint64 rows, qint64 columns)
{
    if (rows > XlsxWriter::MaxRows || columns > XlsxWriter::MaxColumns)
        throw AppError(QStringLiteral("数据超出工作表的行列数"));
    if (!w.addSheet(name) || !w.setAllColumnsText())
        throw AppError(w.errorText());
}

// The users' names by their IDs: a record made by a form keeps the checker's name, one made elsewhere may keep the
// user's ID, which the sheet turns into the name.
QHash<QString, QString> workbookUserNames(const QSqlDatabase &db)
{
    QHash<QString, QString> names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select UserID, UserName from T_USERINFO")))
        throw AppError(q.lastError().text());
    // Users with a blank name are left out, so their IDs fall through to the raw stored value.
    while (q.next())
        if (!q.value(1).toString().trimmed().isEmpty())
            names.insert(q.value(0).toString(), q.value(1).toString());
    return names;
}

}  // namespace

namespace FoodCheckWorkbook {

QStringList RecordTitles()
{
    return {WorkbookSampleTitle,      QStringLiteral("样品名称"), QStringLiteral("产地"),
            QStringLiteral("检测日期"), QStringLiteral("检测开始日期"), QStringLiteral("送检日期"),
            QStringLiteral("抽样基数"), QStringLiteral("被检企业"), QStringLiteral("被检企业性质"),
            QStringLiteral("生产单位"), QStringLiteral("生产日期"), QStringLiteral("检测单位"),
            QStringLiteral("检测人"),   QStringLiteral("任务来源"), QStringLiteral("检测类别"),
            QStringLiteral("检测依据"), QStringLiteral("使用仪器"), QStringLiteral("检测结果"),
            QStringLiteral("抽样地点"), QStringLiteral("样品数量"), QStringLiteral("来样状态")};
}

QStringList RecordFields()
{
    return {QStringLiteral("BillNo"),         QStringLiteral("SampleName"),      QStringLiteral("HabitatName"),
            QStringLiteral("CheckDate"),      QStringLiteral("StartCheckDate"),  QStringLiteral("SONGJIANDATE"),
            QStringLiteral("SONGJIANBASENUM"), QStringLiteral("Company"),        QStringLiteral("CompanyProperty"),
            QStringLiteral("Producer"),       QStringLiteral("ProduceDate"),     QStringLiteral("FarmID"),
            QStringLiteral("CheckUser"),      QStringLiteral("TaskSource"),      QStringLiteral("CheckClass"),
            QStringLiteral("Pursuant"),       QStringLiteral("Instrument"),      QStringLiteral("VerdictID"),
            QStringLiteral("SampleAdress"),   QStringLiteral("SampleAmount"),    QStringLiteral("SampleState")};
}

void Write(const ListStatement &records, const QString &fileName, TaskControl *control)
{
    const QStringList titles = RecordTitles();
    const QStringList fields = RecordFields();
    // Uses the task's database when a control is given, else the public connection.
    const QSqlDatabase db = control ? control->database() : dmPublic->Database();
    const QHash<QString, QString> userNames = workbookUserNames(db);
    XlsxWriter w(fileName, XlsxWriter::Mode::RowByRow);

    // The planned row count is records.rows plus the title row. The real count is checked again
    // after streaming.
    workbookSheet(w, QStringLiteral("检测数据"), qint64(records.rows) + 1, titles.size());
    for (int c = 0; c < titles.size(); ++c)
        workbookCell(w, 0, c, titles[c]);
    QStringList keys;
    QSet<QString> seen;
    QVector<int> from;
    int key = -1, checker = -1, row = 0;
    // Column positions are looked up once, from the first row, and reused for every later row.
    records.forEach(db, control, [&](const BulkStatement &r) {
        if (from.isEmpty()) {
            for (const QString &field : fields)
                from << ListStatement::Column(r, field);
            key = ListStatement::Column(r, QStringLiteral("FoodCheckID"));
            checker = fields.indexOf(QStringLiteral("CheckUser"));
        }
        ++row;
        for (int c = 0; c < fields.size(); ++c) {
            QString text = TDataSet::ValueText(r.value(from[c]));
            // A checker value that matches a UserID is replaced by that user's name; any other
            // value is written as stored.
            if (c == checker)
                text = userNames.value(text, text);
            workbookCell(w, row, c, text);
        }
        const QString id = TDataSet::ValueText(r.value(key));
        // seen keeps the key list free of duplicates while keeping first-seen order, which is the
        // list bound into the result query.
        if (!seen.contains(id)) {
            seen.insert(id);
            keys << id;
        }
    });
    // The statement may yield more rows than records.rows predicted, so the actual total plus the
    // title row is checked here.
    if (row + 1 > XlsxWriter::MaxRows)
        throw AppError(QStringLiteral("数据超出工作表的行列数"));

    if (control)
        control->progress(-1, 0);  // the items have no measure
    const WorkbookResults t = workbookReadResults(db, keys);
    if (control)
        control->check();
    // Column 0 holds the sample, then one column per project, then the verdict. With 3 projects,
    // last is 4 and the sheet has 5 columns.
    const int last = int(t.projects.size()) + 1;
    workbookSheet(w, QStringLiteral("检测结果"), qint64(t.samples.size()) + 1, qint64(last) + 1);
    workbookCell(w, 0, 0, WorkbookSampleTitle);
    for (int c = 0; c < t.projects.size(); ++c)
        workbookCell(w, 0, c + 1, t.projects[c]);
    workbookCell(w, 0, last, QStringLiteral("综合评定"));
    for (int r = 0; r < t.samples.size(); ++r) {
        workbookCell(w, r + 1, 0, t.samples[r]);
        for (int c = 0; c < t.projects.size(); ++c) {
            const QString &v = t.values[r][c];
            // An empty entry is written as "未检出".
            workbookCell(w, r + 1, c + 1, v.isEmpty() ? QStringLiteral("未检出") : v);
        }
        workbookCell(w, r + 1, last, t.verdicts[r]);
    }
    if (control)
        control->check();
    if (!w.close())
        throw AppError(w.errorText());
}

// Returns false, starting nothing, when there is no statement or no row. Otherwise it returns what
// the runner returns. Both lambdas capture records and fileName by value, so the task does not
// depend on the caller's objects.
bool Export(const TaskRunner &run, const ListStatement &records)
{
    if (records.isEmpty() || records.rows <= 0) {
        MyApp::ShowWarning(QStringLiteral("您还没有选定数据！"));
        return false;
    }
    const QString fileName = ExcelExportFileName();
    return run(
        QStringLiteral("正在转存Excel文件……"),
        [records, fileName](TaskControl &control) { Write(records, fileName, &control); },
        [fileName](BackgroundTask::Outcome outcome, const QString &error) {
            // Any outcome other than Done or Failed neither opens the file nor reports anything.
            if (outcome == BackgroundTask::Outcome::Done) {
                SavedDocument::Open(fileName);  // a station without a program for workbooks keeps the file all the same
            } else if (outcome == BackgroundTask::Outcome::Failed) {
                Mylog::WriteQuietly(error, QStringLiteral("ExcelError"));
                MyApp::ShowWarning(QStringLiteral("转存Excel失败！"));
            }
        });
}

}  // namespace FoodCheckWorkbook
