/*
 * Imports check records from a GBK text file, one record with one item for each line. Parse
 * decodes the bytes into numbered Lines and marks the problem of a line without touching the
 * database. Apply works inside one savepoint: it skips lines with a problem, builds each remaining
 * record through jidaRecord, tests it with one prepared duplicate statement, and inserts new ones
 * through a FoodCheckStore::Inserter, counting imports and duplicates. Run chooses and checks the
 * file, applies it, opens the other-methods query and shows either a failure message or the Report
 * of the counts.
 */
#include "foodcheck/JiDaTextImport.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foundation/text/DateText.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "foundation/text/StrDeal.h"
#include "foundation/shell/WindowRegistry.h"
#include "platform/Presenter.h"
#include "foundation/data/BulkStatement.h"

#include <QFile>
#include <QFileInfo>

namespace JiDaText {

namespace {

const QString JiDaCategory = QStringLiteral("JiDaImport");
// Line problems written to the log before the rest is only counted.
constexpr int LoggedProblems = 10;

// null and empty compare equal through coalesce, and text compares without case, except CheckDate
// and ResultValue, which must match exactly; the marks follow the order of `keys` in Apply.
const QString DuplicateTest = QStringLiteral(
    "select 1 from T_FoodCheck f join T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID "
    "where f.CheckDate = ? and coalesce(f.SampleName, '') = ? collate nocase "
    "and coalesce(f.CheckUser, '') = ? collate nocase and coalesce(f.Company, '') = ? collate nocase "
    "and coalesce(i.CheckProject, '') = ? collate nocase and coalesce(i.ResultValue, '') = ? "
    "and coalesce(i.CheckStandard, '') = ? collate nocase limit 1");

// The record and item of a conforming line; the first refused value as the message otherwise.
QString jidaRecord(const Line &line, const QString &station, FoodCheckRecord &out)
{
    // Indexing f up to 15 relies on Parse marking every line without FieldCount fields as a
    // problem, which Apply skips before calling here.
    const QStringList &f = line.fields;
    // CheckDate takes field 0 as written; Parse only checked that it normalizes to a date.
    const std::pair<QString, QVariant> record[] = {
        {QStringLiteral("FoodCheckID"), MyApp::NewGuidString()},
        {QStringLiteral("VerdictID"), FoodCheck::VerdictPass},
        {QStringLiteral("FarmID"), station},
        {QStringLiteral("GreatKind"), f[5]},
        {QStringLiteral("LittleKind"), QStringLiteral("其他")},
        {QStringLiteral("SampleName"), f[6]},
        {QStringLiteral("CheckUser"), f[9]},
        {QStringLiteral("CheckDate"), f[0]},
        {QStringLiteral("CheckType"), FoodCheck::OtherMethods},
        {QStringLiteral("CheckMethod"), f[2]},
        {QStringLiteral("Company"), f[10]},
        {QStringLiteral("Producer"), f[11]},
        {QStringLiteral("SampleAmount"), f[12]},
        {QStringLiteral("Instrument"), f[13]},
        {QStringLiteral("DealWithResult"), f[15]},
    };
    // The first refused value ends the record; the caller drops it and counts the line as a
    // problem.
    for (const auto &[column, value] : record)
        if (const QString message = out.record.set(column, value); !message.isEmpty())
            return message;
    FoodCheckRow item(FoodCheckRow::Table::Item);
    const std::pair<QString, QVariant> itemValues[] = {
        {QStringLiteral("VerdictID"), FoodCheck::VerdictPass}, {QStringLiteral("CheckProject"), f[4]},
        {QStringLiteral("ResultValue"), f[7]},                 {QStringLiteral("Unit"), f[8]},
        {QStringLiteral("CheckStandard"), f[3]}};
    for (const auto &[column, value] : itemValues)
        if (const QString message = item.set(column, value); !message.isEmpty())
            return message;
    // Exactly one item, which Apply reads with items.first().
    out.items << item;
    return {};
}

}  // namespace

QList<Line> Parse(const QByteArray &gbkText)
{
    QList<Line> lines;
    // `number` counts blank lines too, so reported numbers match the file's lines; a trailing '\r'
    // is removed by trimmed().
    const QString text = Gbk::decode(gbkText);
    int number = 0;
    for (const QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        ++number;
        const QString trimmed = raw.trimmed().toString();
        if (trimmed.isEmpty())
            continue;
        Line line;
        line.number = number;
        // A line of 16 fields holds 15 "#" separators.
        line.fields = StrDeal::Split(trimmed, QStringLiteral("#"));
        // A line keeps one problem only: the field count is checked first, and the date only when
        // the count is right.
        if (line.fields.size() != FieldCount)
            line.problem = QStringLiteral("第%1行有%2个字段，应为%3个").arg(number).arg(line.fields.size()).arg(FieldCount);
        else if (DateText::NormalizeDateTime(line.fields[0]).isEmpty())
            line.problem = QStringLiteral("第%1行的检测日期不是有效的日期：%2").arg(number).arg(line.fields[0]);
        lines << line;
    }
    return lines;
}

Counts Apply(const QList<Line> &lines, QString *failure)
{
    Counts counts;
    // Every non-blank line is read, so nonConforming() includes problem lines and lines whose
    // record, duplicate test or insert failed.
    counts.read = int(lines.size());
    int problems = 0;
    // Every problem is counted but only the first LoggedProblems are logged; with 13 problems, 10
    // are logged and the rest is reported as 3 more lines.
    const auto problem = [&](const QString &text) {
        if (++problems <= LoggedProblems)
            Mylog::WriteQuietly(text, JiDaCategory);
    };
    const auto fail = [&](const QString &text) {
        Mylog::WriteQuietly(text, JiDaCategory);
        if (failure)
            *failure = text;
        // A failure reports the lines read with nothing imported or duplicated, and the savepoint
        // is not committed.
        return Counts{counts.read, 0, 0};
    };

    // Every write below belongs to this savepoint; nothing is kept unless it commits at the end.
    Savepoint whole(dmPublic->Database(), QStringLiteral("jidaimport"));
    if (!whole.isActive())
        return fail(whole.errorText());
    // Prepared once and executed for each line with bound values.
    BulkStatement duplicate(dmPublic->Database(), DuplicateTest);
    if (!duplicate.isValid())
        return fail(duplicate.lastError().text());
    int duplicates = 0;
    int imported = 0;
    // The station is the same for every line; the statements are prepared once for the whole file.
    const QString station = MyApp::StationID(0);
    FoodCheckStore::Inserter store;
    for (const Line &line : lines) {
        if (!line.problem.isEmpty()) {
            problem(line.problem);
            continue;
        }
        FoodCheckRecord record;
        if (const QString message = jidaRecord(line, station, record); !message.isEmpty()) {
            problem(QStringLiteral("第%1行：%2").arg(line.number).arg(message));
            continue;
        }
        const FoodCheckRow &item = record.items.first();
        const QVariantList keys = {
            record.record.text(QStringLiteral("CheckDate")),     record.record.text(QStringLiteral("SampleName")),
            record.record.text(QStringLiteral("CheckUser")),     record.record.text(QStringLiteral("Company")),
            item.text(QStringLiteral("CheckProject")),           item.text(QStringLiteral("ResultValue")),
            item.text(QStringLiteral("CheckStandard"))};
        if (!duplicate.exec(keys)) {
            problem(QStringLiteral("第%1行：%2").arg(line.number).arg(duplicate.lastError().text()));
            continue;
        }
        const bool exists = duplicate.next();
        // The result is finished before the insert and the next line's exec.
        duplicate.finish();
        if (exists) {
            ++duplicates;
            continue;
        }
        QString error;
        // An insert that failed but left the store intact only skips its line; the rest of the
        // file goes on.
        if (!store.insert(record, &error)) {
            // A line written in part that could not be taken out again: nothing of the file is kept.
            if (!store.intact())
                return fail(QStringLiteral("第%1行：%2").arg(line.number).arg(error));
            problem(QStringLiteral("第%1行：%2").arg(line.number).arg(error));
            continue;
        }
        ++imported;
    }
    if (problems > LoggedProblems)
        Mylog::WriteQuietly(QStringLiteral("另有%1行未导入").arg(problems - LoggedProblems), JiDaCategory);
    // A failed commit turns the whole import into a failure with zero imported.
    if (!whole.commit())
        return fail(whole.errorText());
    counts.imported = imported;
    counts.duplicates = duplicates;
    return counts;
}

QString Report(const Counts &counts)
{
    return QStringLiteral("总共%1条，导入%2条，重复%3条，不合规范%4条")
        .arg(counts.read)
        .arg(counts.imported)
        .arg(counts.duplicates)
        .arg(counts.nonConforming());
}

void Run(QObject *owner)
{
    const QString fileName =
        Presenter::current().openFileName({QString(), QString(), QString(), QStringLiteral("文本文档(*.txt)|*.txt"), QString()});
    if (fileName.isEmpty())
        return;
    // The extension check is case-sensitive, so a name ending in ".TXT" is refused.
    if (fileName.right(4) != QLatin1String(".txt")) {
        MyApp::ShowInfo(QStringLiteral("请选择文本文档！"));
        return;
    }
    if (!QFileInfo::exists(fileName)) {
        MyApp::ShowInfo(QStringLiteral("文本文档不存在！"));
        return;
    }
    QFile file(fileName);
    // The size is checked before opening and again on reading, since reading MaxFileBytes + 1
    // bytes at most both bounds the read and shows whether the file is larger.
    if (file.size() > MaxFileBytes) {
        Mylog::WriteQuietly(fileName + QStringLiteral(": larger than the import takes"), JiDaCategory);
        MyApp::ShowInfo(QStringLiteral("文本文档超过%1MB，不能导入！").arg(MaxFileBytes / (1024 * 1024)));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Mylog::WriteQuietly(fileName + QStringLiteral(": ") + file.errorString(), JiDaCategory);
        MyApp::ShowError(QStringLiteral("文本文档不能读取：") + file.errorString());
        return;
    }
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes) {
        MyApp::ShowInfo(QStringLiteral("文本文档超过%1MB，不能导入！").arg(MaxFileBytes / (1024 * 1024)));
        return;
    }
    QString failure;
    const Counts counts = Apply(Parse(bytes), &failure);
    // The query window is opened before any message, on failure as well.
    if (!WindowRegistry::instance().isOpen(WindowKind::QueryCheckOthers))
        WindowRegistry::instance().show(WindowKind::QueryCheckOthers, owner, {false});
    if (!failure.isEmpty()) {
        MyApp::ShowError(QStringLiteral("数据导入失败，请重试"));
        return;
    }
    MyApp::ShowInfo(Report(counts));
}

}  // namespace JiDaText
