/*
 * Turns chosen rows of a sheet into food-check records with one item each, and counts rows,
 * duplicates and refusals. ReadMap reads the two ini sections once per import. For each row,
 * ApplyMap first sets fixed defaults and then copies the mapped sheet columns onto the record and
 * its item. Import skips any row that the duplicate lookup finds, and FinalText turns the counts
 * into the closing message.
 */
#include "instruments/MecasysImport.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/StationDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Mecasys {

namespace {
const QString MecasysCategory = QStringLiteral("ImportMecasys");
}

// Each line is split at its first "=", and lines with no "=" or nothing before it are skipped.
// "a=B+C" gives ("a", ["B", "C"]), and "a=" gives ("a", []). The sources are trimmed only when
// ApplyMap looks them up.
Map ReadMap(const QString &section)
{
    Map map;
    for (const QString &line : MyReg::ReadIniSection(section, QStringLiteral("Mecasys.ini"))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString sources = line.mid(eq + 1).trimmed();
        map << std::make_pair(line.left(eq).trimmed(),
                              sources.isEmpty() ? QStringList() : sources.split(QLatin1Char('+')));
    }
    return map;
}

QString ApplyMap(const Map &map, const TMemDataSet &sheet, int record, FoodCheckRow &row)
{
    for (const auto &[target, sources] : map) {
        if (sources.isEmpty())
            return {};
        QStringList texts;
        for (const QString &source : sources) {
            const int field = sheet.fieldIndex(source.trimmed());
            if (field < 0)
                return {};
            texts << sheet.value(record, field);
        }
        // The column is probed on a fresh row of the same table, so the probe cannot disturb
        // values already set on `row`.
        if (!FoodCheckRow(row.table()).set(target, QString()).isEmpty())
            return {};  // the table has no such column
        // Sources "A+B" with texts "x" and "" join to "x ", which trims to "x". A refused value
        // ends the map and returns its message.
        if (const QString message = row.set(target, texts.join(QLatin1Char(' ')).trimmed()); !message.isEmpty())
            return message;
    }
    return {};
}

Counts Import(const TMemDataSet &sheet, const QList<int> &rows)
{
    const Map main = ReadMap(QStringLiteral("main"));
    const Map items = ReadMap(QStringLiteral("items"));
    Counts counts;
    QSqlQuery duplicate(dmPublic->Database());
    // Row by row, each row's commit without a wait for the disk; all of them are on it before the import ends.
    sqlite3 *db = BulkStatement::Handle(dmPublic->Database());
    const StationDatabase::RelaxedCommits relaxed(db);
    for (const int r : rows) {
        ++counts.rows;
        const QString when = DateText::NormalizeDateTime(sheet.value(r, QStringLiteral("日期")) + QLatin1Char(' ') +
                                                         sheet.value(r, QStringLiteral("时间")));
        // A failed lookup counts the row as refused, not as a duplicate, and nothing is written
        // for it.
        if (!TdmPublic::ExecBound(duplicate,
                                  QStringLiteral("select FoodCheckID from T_FoodCheck where SampleName = ? and "
                                                 "CheckDate = ? and CheckProject = ? and CheckType = 1"),
                                  {sheet.value(r, QStringLiteral("样品名称")), when,
                                   sheet.value(r, QStringLiteral("检测项目"))})) {
            // r indexes the sheet's data from 0, so r = 0 is logged as row 3.
            Mylog::WriteQuietly(QStringLiteral("row %1: %2").arg(r + 3).arg(duplicate.lastError().text()),
                                MecasysCategory);
            ++counts.refused;
            continue;
        }
        if (duplicate.next()) {
            ++counts.duplicates;
            continue;
        }
        FoodCheckRecord record;
        // These are placeholders for the main map to overwrite; any column the map does not name
        // keeps its placeholder. Each record gets a new GUID as its key.
        const QList<std::pair<const char *, QVariant>> defaults = {
            {"FoodCheckID", MyApp::NewGuidString()}, {"GreatKind", QStringLiteral("<样品大类>")},
            {"LittleKind", QStringLiteral("<样品小类>")}, {"SampleName", QStringLiteral("<样品名称>")},
            {"HabitatName", QStringLiteral("<产地>")},  {"VerdictID", FoodCheck::VerdictPass},
            {"CheckType", FoodCheck::OtherMethods},    {"FarmID", MyApp::StationID(0)}};
        for (const auto &[column, value] : defaults)
            record.record.set(QLatin1String(column), value);
        FoodCheckRow item(FoodCheckRow::Table::Item);
        item.set(QStringLiteral("CheckProject"), QStringLiteral("<检测项目>"));
        item.set(QStringLiteral("ResultValue"), QStringLiteral("未检测"));
        item.set(QStringLiteral("VerdictID"), FoodCheck::VerdictPass);
        // The item map runs only when the main map succeeded. Insert is reached only with no
        // error, so a refused row writes nothing.
        QString error = ApplyMap(main, sheet, r, record.record);
        if (error.isEmpty())
            error = ApplyMap(items, sheet, r, item);
        record.items << item;
        if (error.isEmpty())
            FoodCheckStore::Insert(record, &error);
        if (!error.isEmpty()) {
            // Sheet rows are counted as the workbook shows them: the header is row 2.
            Mylog::WriteQuietly(QStringLiteral("row %1 not imported: %2").arg(r + 3).arg(error), MecasysCategory);
            ++counts.refused;
        }
    }
    StationDatabase::SyncCommits(db);
    return counts;
}

QString FinalText(const Counts &counts)
{
    // Imported is what remains: 10 rows with 2 duplicates and 1 refused report 7 imported.
    QString text = QStringLiteral("共有") + QString::number(counts.rows) + QStringLiteral("条数据,成功导入") +
                   QString::number(counts.rows - counts.duplicates - counts.refused) + QStringLiteral("条,有") +
                   QString::number(counts.duplicates) + QStringLiteral("条数据重复导入！");
    if (counts.refused > 0)
        text += QStringLiteral("\r\n有%1条数据未能导入，详见日志。").arg(counts.refused);
    return text;
}

}  // namespace Mecasys
