/*
 * Turns one record read from the 808G into the editor's rows, then saves those rows as one
 * food-check record with one item. Load copies the record, fetches the choice lists and prefills
 * the values: it splits the weight into amount and unit and maps the judgement to a verdict id. It
 * ends with GreatKindChanged, so that littleKinds and units follow the great kind. Save runs the
 * required-row checks and sets the record and item column by column, stopping at the first value a
 * row refuses. It then inserts both at once and relies on units, whose first entry is the standard
 * unit.
 */
#include "instruments/TMYQ808GEntry.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/FoodCheckRecord.h"
#include "foundation/text/DateText.h"
#include "foundation/dictionaries/DictionaryEntries.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"

namespace TMYQ808GRules {

namespace {

struct LeadingNumber {
    QString digits;  // the leading run of digits and points ("" when there is none)
    QString rest;
};

LeadingNumber splitLeading(const QString &text)
{
    // Points count as digits, so "2.5kg" gives n = 3, digits "2.5" and rest "kg"; a run such as
    // "1.2.3" is also taken whole and left to NumberText to accept or refuse.
    qsizetype n = 0;
    while (n < text.size() && ((text[n] >= QLatin1Char('0') && text[n] <= QLatin1Char('9')) || text[n] == QLatin1Char('.')))
        ++n;
    return {text.left(n), text.mid(n)};
}

}  // namespace

Amount SplitWeight(const QString &weight)
{
    // Blank or whitespace-only text gives 0 kg before any split.
    if (weight.trimmed().isEmpty())
        return {0, QStringLiteral("kg")};
    const LeadingNumber parts = splitLeading(weight);
    // For example "约2kg" starts with no digit, so the amount is 0 and the whole text becomes the
    // unit.
    if (parts.digits.isEmpty())
        return {0, weight};
    const auto number = NumberText::toDouble(parts.digits);
    // A run NumberText cannot read falls back to 0 kg and drops the rest of the text.
    if (!number)
        return {0, QStringLiteral("kg")};
    return {*number, parts.rest};
}

Measured SplitResult(const QString &result)
{
    // "未检出" anywhere in the text wins, even after a number.
    if (result.trimmed().isEmpty() || result.contains(QStringLiteral("未检出")))
        return {QStringLiteral("0"), QStringLiteral("mg/kg")};
    const LeadingNumber parts = splitLeading(result);
    if (parts.digits.isEmpty())
        return {QStringLiteral("0"), result};
    const auto number = NumberText::toDouble(parts.digits);
    if (!number)
        return {QStringLiteral("0"), QStringLiteral("mg/kg")};
    // The value is rewritten by NumberText::general, so what is stored is that form of the number,
    // not the tester's own digits.
    return {NumberText::general(*number), parts.rest};
}

int VerdictOf(const QString &judgement)
{
    // Blank or any other text gives 1, so a loaded record never leaves verdict at 0.
    return judgement.contains(QStringLiteral("不合格")) ? 2 : 1;
}

}  // namespace TMYQ808GRules

void TTMYQ808GEntry::ReloadGreatKinds()
{
    greatKinds = EntryLists::GreatKinds();
}

void TTMYQ808GEntry::Load(const TTMYQ808GData &record)
{
    data = record;
    // greatKinds must be filled before the GreatKindChanged call at the end reads them.
    ReloadGreatKinds();
    verdicts = EntryLists::CheckVerdicts();
    disposeResults = EntryLists::DisposeResults();

    // The reset empties greatKind, littleKind, checkStandard and standardValue left from an
    // earlier record, because none of them comes from the tester.
    values = TMYQ808GEditValues{};
    values.sampleName = record.SampleName;
    values.sampleNo = record.SampleNo;
    // An invalid CheckDate leaves the row empty instead of formatting an invalid time.
    values.checkDate = record.CheckDate.isValid() ? DateText::Format(record.CheckDate) : QString();
    values.company = record.StallNo;
    values.checkProject = record.CheckItem;
    values.resultValue = record.Result;
    values.verdict = TMYQ808GRules::VerdictOf(record.JudgeResult);
    values.dealResult = record.DealWay;
    const auto amount = TMYQ808GRules::SplitWeight(record.Weight);
    values.dealAmount = NumberText::general(amount.number);
    values.dealUnit = amount.unit;
    GreatKindChanged();
}

QString TTMYQ808GEntry::littleKindId() const
{
    return EntryLists::LittleKindID(values.littleKind);
}

void TTMYQ808GEntry::GreatKindChanged()
{
    // Both lists are derived from values.greatKind, so they go stale unless this runs after every
    // change of it.
    littleKinds = EntryLists::LittleKinds(greatKinds, values.greatKind);
    units = EntryLists::UseUnits(EntryLists::UnitTypeOf(greatKinds, values.greatKind));
}

TTMYQ808GEntry::SaveOutcome TTMYQ808GEntry::Save(const std::function<void()> &remember)
{
    // Cleared first so that a refusal from an earlier Save does not leave a stale row to focus.
    focusRow_.clear();
    const struct {
        bool missing;
        const char *message;
        QString row;
    } checks[] = {
        {values.greatKind.trimmed().isEmpty(), "请先选择大类！", GreatKindRow()},
        {values.littleKind.trimmed().isEmpty(), "请先选择小类！", LittleKindRow()},
        {values.sampleName.trimmed().isEmpty(), "请先填写样品名称！", SampleNameRow()},
        {values.verdict == 0, "请先填写检测结论！", VerdictRow()},
        {values.checkProject.trimmed().isEmpty(), "请先填写检测项目！", CheckProjectRow()},
    };
    // Only the first missing row is reported and focused; verdict 0 counts as none chosen.
    for (const auto &check : checks)
        if (check.missing) {
            MyApp::ShowInfo(QString::fromUtf8(check.message));
            focusRow_ = check.row;
            return SaveOutcome::Refused;
        }

    // The handled amount in the unit its row names, else in the great kind's standard unit.
    const QVariant standardUnit = units.isEmpty() ? QVariant() : QVariant(units.first().second);
    // A unit name not in units gives 0 here, and the standard unit is used instead; with an empty
    // units list that is a null QVariant.
    const int named = EntryLists::UnitID(units, values.dealUnit.trimmed());
    const QVariant dealUnit = named != 0 ? QVariant(named) : standardUnit;
    const auto measured = TMYQ808GRules::SplitResult(values.resultValue);

    FoodCheckRecord record;
    FoodCheckRow item(FoodCheckRow::Table::Item);
    // CheckDate comes from the loaded record and not from the read-only row, and RecheckNo holds
    // the machine number; these two and Instrument are what the record list's duplicate test
    // searches by.
    const QList<QPair<QString, QVariant>> recordValues = {
        {QStringLiteral("FoodCheckID"), MyApp::NewGuidString()},
        {QStringLiteral("FarmID"), MyReg::ReadString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, {})},
        {QStringLiteral("CheckUser"), MyApp::UserName()},
        {QStringLiteral("CheckDate"), data.CheckDate},
        {QStringLiteral("GreatKind"), values.greatKind},
        {QStringLiteral("LittleKind"), values.littleKind},
        {QStringLiteral("SampleName"), values.sampleName},
        {QStringLiteral("CheckType"), FoodCheck::OtherMethods},
        {QStringLiteral("VerdictID"), values.verdict},
        {QStringLiteral("UseUnitID"), standardUnit},
        {QStringLiteral("DealWithAmount"), values.dealAmount},
        {QStringLiteral("DealWithUnitID"), dealUnit},
        {QStringLiteral("Instrument"), TMYQ808GRecordList::Instrument()},
        {QStringLiteral("DealWithResult"), values.dealResult},
        {QStringLiteral("Company"), values.company},
        {QStringLiteral("RecheckNo"), data.MachNo},
    };
    const QList<QPair<QString, QVariant>> itemValues = {
        {QStringLiteral("FoodCheckItemID"), MyApp::NewGuidString()},
        {QStringLiteral("VerdictID"), values.verdict},
        {QStringLiteral("ResultValue"), measured.value},
        {QStringLiteral("Unit"), measured.unit},
        {QStringLiteral("CheckProject"), values.checkProject},
        {QStringLiteral("CheckStandard"), values.checkStandard},
        {QStringLiteral("StandardValue"), values.standardValue},
    };
    // Record columns are set before item columns; a non-empty message from set stops the save
    // before anything is inserted.
    for (const auto &[rowValues, row] : {std::pair{&recordValues, &record.record}, std::pair{&itemValues, &item}})
        for (const auto &[column, value] : *rowValues) {
            const QString message = row->set(column, value);
            if (!message.isEmpty()) {
                MyApp::ShowInfo(message);
                return SaveOutcome::Refused;
            }
        }
    record.items.append(item);

    QString error;
    const bool saved = FoodCheckStore::Insert(record, &error);
    // remember runs whether or not the insert committed, and before the message box.
    if (remember)
        remember();
    if (saved) {
        MyApp::ShowInfo(QStringLiteral("数据保存成功！"));
    } else {
        Mylog::WriteQuietly(error, QStringLiteral("TMYQ808GSave"));
        MyApp::ShowInfo(QStringLiteral("数据保存失败！"));
    }
    // Runs after a failed insert as well, so the company name still joins its dictionary.
    AddMissingDictionaryEntries({values.company, {}, {}});
    return saved ? SaveOutcome::Saved : SaveOutcome::Failed;
}
