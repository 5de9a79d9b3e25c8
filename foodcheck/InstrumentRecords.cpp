/*
 * Stores a finished instrument reading as one check record with one item, and builds the
 * statements the query is reopened on. Each public Store function fills an InstrumentRecord with
 * its instrument's own columns, unit choice and remarks. storeInstrumentRecord then sets the
 * common columns, then the instrument's, and looks the project up in T_CheckProject to decide
 * which item columns to add. Record and item go to FoodCheckStore::Insert together. A refused
 * value or a failed insert is logged under the instrument's category, and its text is returned
 * through `error`. The Refresh functions return a statement with `?` marks and the values to bind
 * in the same order.
 */
#include "foodcheck/InstrumentRecords.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>

namespace InstrumentRecords {

namespace {

// What the project dictionary says about a check project.
struct ProjectStandard {
    // The outcome starts as Failed, so an early return after a query that could not open (or with
    // no dmPublic) reports Failed, not Missing.
    enum Outcome { Found, Missing, Failed } outcome = Failed;
    QString standard;
    QString standardValue;
    QString unit;
};

ProjectStandard lookUpProject(const QString &project)
{
    ProjectStandard result;
    QSqlQuery q;
    // The project is bound as a value, not spliced into the SQL; `limit 1` takes a single row when
    // the dictionary holds the project more than once.
    if (!dmPublic || !dmPublic->OpenQuery(q,
                                          QStringLiteral("select CheckStandard, StandardValue, Unit from T_CheckProject "
                                                         "where CheckProject = ? limit 1"),
                                          true, {project}))
        return result;
    // A query that opened but has no row means the project is not in the dictionary, which is told
    // apart from a failed query.
    if (!q.next()) {
        result.outcome = ProjectStandard::Missing;
        return result;
    }
    result.outcome = ProjectStandard::Found;
    result.standard = q.value(0).toString();
    result.standardValue = q.value(1).toString();
    result.unit = q.value(2).toString();
    return result;
}

// Sets the values in order; the first refusal is the message.
QString setAll(FoodCheckRow &row, const QList<std::pair<const char *, QVariant>> &values)
{
    // Stops at the first column the row refuses; the columns set before it stay on the row, but
    // every caller drops the row when a message comes back.
    for (const auto &[column, value] : values) {
        const QString message = row.set(QLatin1String(column), value);
        if (!message.isEmpty())
            return message;
    }
    return {};
}

struct InstrumentRecord {
    QList<std::pair<const char *, QVariant>> record;  // besides the columns every instrument record has
    QString project;
    QString resultValue;
    QString unit;              // the instrument's; empty: the dictionary's
    // When true, the item's Unit is the dictionary's; it is empty when the lookup finds no row or
    // fails.
    bool unitFromDictionary = false;
    QString remarkWithProject;  // the remark when the dictionary has the project
    QString remarkWithout;      // when it has not
};

std::optional<QString> storeInstrumentRecord(const InstrumentRecord &in, const QString &category, QString *error)
{
    const auto refuse = [&](const QString &text) -> std::optional<QString> {
        Mylog::WriteQuietly(text, category);
        if (error)
            *error = text;
        return std::nullopt;
    };
    FoodCheckRecord record;
    // BillNo is drawn from the clock's date at each call, so every stored record takes the next
    // serial of that prefix.
    QString message = setAll(record.record, {{"FoodCheckID", MyApp::NewGuidString()},
                                             {"VerdictID", FoodCheck::VerdictPass},
                                             {"FarmID", MyApp::StationID(0)},
                                             {"CheckUser", MyApp::UserName()},
                                             {"CheckType", FoodCheck::OtherMethods},
                                             {"CheckMethod", QStringLiteral("仪器检测")},
                                             {"BillNo", NextBillNo(Clock::now().date())},
                                             {"CheckProject", in.project}});
    // The instrument's columns are set only when all common ones were accepted, so one check below
    // covers both lists.
    if (message.isEmpty())
        message = setAll(record.record, in.record);
    if (!message.isEmpty())
        return refuse(message);

    // The dictionary is queried only after the record's values were accepted, so a refused record
    // costs no query.
    const ProjectStandard standard = lookUpProject(in.project);
    FoodCheckRow item(FoodCheckRow::Table::Item);
    QList<std::pair<const char *, QVariant>> itemValues = {
        {"VerdictID", FoodCheck::VerdictPass},
        {"CheckProject", in.project},
        {"ResultValue", in.resultValue},
        {"Unit", in.unitFromDictionary ? standard.unit : in.unit}};
    // Found adds standard, standard value and remarkWithProject; Missing adds remarkWithout only;
    // Failed adds neither, so the item then has no Remark.
    if (standard.outcome == ProjectStandard::Found)
        itemValues << std::pair("CheckStandard", QVariant(standard.standard))
                   << std::pair("StandardValue", QVariant(standard.standardValue))
                   << std::pair("Remark", QVariant(in.remarkWithProject));
    else if (standard.outcome == ProjectStandard::Missing)
        itemValues << std::pair("Remark", QVariant(in.remarkWithout));
    message = setAll(item, itemValues);
    if (!message.isEmpty())
        return refuse(message);
    record.items << item;
    // Insert writes the record and its item together; its reason overwrites `message`.
    if (!FoodCheckStore::Insert(record, &message))
        return refuse(message);
    // Returns the key set as FoodCheckID above, read back from the row.
    return record.record.text(QStringLiteral("FoodCheckID"));
}

// An instrument's check time in the stored form, or nothing.
std::optional<QString> instrumentTime(const QString &checkTime, const QString &category, QString *error)
{
    // An empty result marks a text that is no date; the normalized text is stored in both
    // CheckDate and SONGJIANDATE.
    const QString stored = DateText::NormalizeDateTime(checkTime);
    if (!stored.isEmpty())
        return stored;
    const QString text = QStringLiteral("检测时间不是有效的日期：") + checkTime;
    Mylog::WriteQuietly(text, category);
    if (error)
        *error = text;
    return std::nullopt;
}

// Ends in "where " so each selection appends only its condition; the left join keeps a record
// without an item, and Verdict is derived from VerdictID = 1.
const QString SelectHead = QStringLiteral(
    "select f.*,fi.ResultValue,iif(f.VerdictID=1,'合格','不合格') as Verdict from T_FoodCheck as f "
    "left join T_FoodCheckItem as fi on f.FoodCheckID=fi.FoodCheckID where ");

}  // namespace

QString NextBillNo(const QDate &today)
{
    QString code;
    // The serial is four digits wide after the prefix "J" plus the date's two-digit year; `code`
    // is returned as NextCode leaves it.
    dmPublic->NextCode(QStringLiteral("T_FoodCheck"), QStringLiteral("BillNo"), code, 4,
                       QStringLiteral("J") + today.toString(QStringLiteral("yy")));
    return code;
}

std::optional<QString> StoreOptizenReading(const QString &checkProject, const QString &channel,
                                           const QString &checkData, const QString &unit, QString *error)
{
    // The reading has no check time among its parameters, so the clock's current time fills both
    // date columns.
    const QString now = DateText::Format(Clock::now());
    InstrumentRecord in;
    in.record = {{"GreatKind", QStringLiteral("食品大类")},
                 {"LittleKind", QStringLiteral("食品小类")},
                 {"SampleName", QStringLiteral("第") + channel + QStringLiteral("通道样品")},
                 {"CheckDate", now},
                 {"SONGJIANDATE", now}};
    in.project = checkProject;
    in.resultValue = checkData;
    // The Optizen unit comes from the instrument, and the remark is the reading whether or not the
    // dictionary has the project.
    in.unit = unit;
    in.remarkWithProject = checkData;
    in.remarkWithout = checkData;
    return storeInstrumentRecord(in, QStringLiteral("OptizenRecord"), error);
}

std::optional<QString> StoreQELDRecord(const QString &checkProject, const QString &checkTime, const QString &sampleNo,
                                       double checkValue, QString *error)
{
    const QString category = QStringLiteral("QELDRecord");
    const auto time = instrumentTime(checkTime, category, error);
    if (!time)
        return std::nullopt;
    // The value is fixed to two decimal places once, and that same text is the result and the
    // remark.
    const QString value = NumberText::fixed(checkValue, 2);
    InstrumentRecord in;
    in.record = {{"GreatKind", QStringLiteral("食品大类")},
                 {"LittleKind", QStringLiteral("食品小类")},
                 {"SampleName", sampleNo + QStringLiteral("号样品")},
                 {"CheckDate", *time},
                 {"SONGJIANDATE", *time},
                 {"Instrument", QStringLiteral("QELD")}};
    in.project = checkProject;
    in.resultValue = value;
    in.unitFromDictionary = true;
    in.remarkWithProject = value;
    // Without a dictionary row the remark is the check time instead of the value.
    in.remarkWithout = *time;
    return storeInstrumentRecord(in, category, error);
}

std::optional<QString> StoreANCRecord(const QString &checkProject, const QString &checkTime, const QString &sampleNo,
                                      const QString &checkValue, QString *error)
{
    const QString category = QStringLiteral("ANCRecord");
    const auto time = instrumentTime(checkTime, category, error);
    if (!time)
        return std::nullopt;
    InstrumentRecord in;
    in.record = {{"GreatKind", QStringLiteral("牲畜")},
                 {"LittleKind", QStringLiteral("生猪")},
                 {"SampleName", sampleNo + QStringLiteral("号尿样")},
                 {"CheckDate", *time},
                 {"SONGJIANDATE", *time},
                 {"CheckVerdict", checkValue}};
    in.project = checkProject;
    in.resultValue = checkValue;
    in.unitFromDictionary = true;
    in.remarkWithProject = checkValue;
    in.remarkWithout = *time;
    return storeInstrumentRecord(in, category, error);
}

Selection OptizenRefresh(const QDate &today)
{
    // A half-open range on the formatted dates: from today inclusive to tomorrow exclusive.
    return {SelectHead + QStringLiteral("f.CheckDate>=? and f.CheckDate<? and f.SampleName like '%通道样品' "
                                        "order by f.CheckDate desc"),
            {DateText::FormatDate(today), DateText::FormatDate(today.addDays(1))}};
}

Selection QELDRefresh(const QDate &today)
{
    // Written out in full to add fi.CheckProject as CheckProjecti; the range runs from three days
    // before today to the end of today.
    return {QStringLiteral("select f.*,fi.ResultValue,iif(f.VerdictID=1,'合格','不合格') as Verdict,"
                           "fi.CheckProject as CheckProjecti from T_FoodCheck as f left join T_FoodCheckItem as fi "
                           "on f.FoodCheckID=fi.FoodCheckID where f.CheckDate>=? and f.CheckDate<? "
                           "order by f.CheckDate desc"),
            {DateText::FormatDate(today.addDays(-3)), DateText::FormatDate(today.addDays(1))}};
}

Selection ANCRefresh(const QStringList &keys)
{
    QStringList marks;
    QVariantList values;
    for (const QString &key : keys) {
        marks << QStringLiteral("?");
        values << key;
    }
    // With no keys the statement becomes "in (null)", which matches no row and keeps the SQL valid
    // with nothing bound.
    if (marks.isEmpty())
        marks << QStringLiteral("null");
    return {SelectHead + QStringLiteral("f.FoodCheckID in (") + marks.join(QLatin1Char(',')) +
                QStringLiteral(") order by f.CheckDate desc"),
            values};
}

}  // namespace InstrumentRecords
