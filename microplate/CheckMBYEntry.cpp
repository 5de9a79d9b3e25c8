/*
 * Holds the fields of a check entry and saves them as one record with one item. NewRecord sets the
 * ids, the checker and today's dates, and FinishNewRecord sets the defaults and fills the choice
 * lists. SetSample takes the fit results, keeping the slope and intercept both as text and as
 * doubles. Save checks the required fields and fills a record row and an item row column by
 * column. It then stores them, with dictionary entries, inside one savepoint.
 */
#include "microplate/CheckMBYEntry.h"

#include "microplate/DNM9602Plate.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/FoodCheckRecord.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/dictionaries/DictionaryEntries.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"

#include <QDateTime>

QList<TStringsAssistant> TCheckMBYEntry::FillGreatKindList()
{
    return EntryLists::GreatKinds();
}

QStringList TCheckMBYEntry::FillLittleKindList(const QString &greatKind, const QList<TStringsAssistant> &greatKinds)
{
    return EntryLists::LittleKinds(greatKinds, greatKind);
}

QList<QPair<QString, int>> TCheckMBYEntry::FillUseUnitList()
{
    return EntryLists::UseUnits(QStringLiteral("1"));
}

QStringList TCheckMBYEntry::FillInspectedCompanyTypeList()
{
    return EntryLists::InspectedCompanyTypes();
}

QStringList TCheckMBYEntry::FillDisposeResultList()
{
    return EntryLists::DisposeResults();
}

void TCheckMBYEntry::SetSample(const QString &standardsText, const QString &sampleText, double concentration,
                               double slope, double intercept)
{
    values.standardA = standardsText;
    values.sampleA = sampleText;
    // The slope and intercept are kept as doubles too, so that Save can store the exact number
    // when their text is left as shown.
    values.resultValue = NumberText::fixed(concentration, 2);
    values.fk = NumberText::general(slope);
    values.fz = NumberText::general(intercept);
    slope_ = slope;
    intercept_ = intercept;
}

namespace {
// A number row shows 15 digits; left as shown, it stores the number it was given.
QVariant mbyNumber(const QString &text, double given)
{
    // For example, a slope left as shown stores slope_ itself; typed over as "0.5", it stores the
    // string "0.5".
    return text == NumberText::general(given) ? QVariant(given) : QVariant(text);
}
}  // namespace

void TCheckMBYEntry::NewRecord()
{
    FoodCheckID = MyApp::NewGuidString();
    // The farm id is read from the system settings under MyRegID, and is empty when that is not
    // set.
    farmId_ = MyReg::ReadSystemString(QStringLiteral("MyRegID"), QString());
    const QDateTime now = Clock::now();
    // The check, sample and produce dates all start as today. The time is kept apart as hh:mm:ss
    // and joined to the check date in Save.
    const QString today = DateText::FormatDate(now.date());
    values.checker = MyApp::UserName();
    values.checkDate = today;
    values.checkTime = now.toString(QStringLiteral("hh:mm:ss"));
    values.sampleDate = today;
    values.produceDate = today;
}

void TCheckMBYEntry::FinishNewRecord()
{
    // The verdict starts as VerdictPass, stored as its number in text.
    values.verdict = QString::number(FoodCheck::VerdictPass);
    // The dilution starts from the F value of the plate options.
    values.dilute = NumberText::general(LoadDNM9602Options().F);
    greatKinds = FillGreatKindList();
    // The little kinds depend on the great kind, so they are filled after greatKinds, and again in
    // GreatKindChanged.
    littleKinds = FillLittleKindList(values.greatKind, greatKinds);
    units = FillUseUnitList();
    // Both units start as the first unit's name, or as empty when there are no units.
    values.baseUnit = values.dealUnit = units.isEmpty() ? QString() : units.first().first;
    companyTypes = FillInspectedCompanyTypeList();
    verdicts = EntryLists::NegativePositiveVerdicts();
    disposeResults = FillDisposeResultList();
}

void TCheckMBYEntry::GreatKindChanged(const QString &greatKind)
{
    values.greatKind = greatKind;
    littleKinds = FillLittleKindList(greatKind, greatKinds);
}

bool TCheckMBYEntry::CheckRequired()
{
    const CheckMBYValues &v = values;
    // Both kinds have one message; the keys go to the kind that is missing.
    const struct {
        bool missing;
        const char *row;
        int editor;
        QString message;
    } checks[] = {
        {v.greatKind.trimmed().isEmpty(), "cxvgCheckMBYMERSampleKind", 0, QStringLiteral("请选择样品类别")},
        {v.littleKind.trimmed().isEmpty(), "cxvgCheckMBYMERSampleKind", 1, QStringLiteral("请选择样品类别")},
        {v.sampleName.trimmed().isEmpty(), "cxvgCheckMBYSampleName", 0, QStringLiteral("请填写样品名称")},
        {v.billNo.trimmed().isEmpty(), "cxvgCheckMBYSampleNo", 0, QStringLiteral("请填写样品编号")},
        {v.checkProject.trimmed().isEmpty(), "cxvgCheckMBYCheckProject", 0, QStringLiteral("请选择检测项目")},
    };
    // Cleared first, so that a pass leaves no old focus behind.
    focusRow_.clear();
    focusEditor_ = 0;
    // Checks run in the listed order and only the first missing field is reported. With both kinds
    // blank, the focus goes to editor 0 of the kind row.
    for (const auto &check : checks) {
        if (check.missing) {
            focusRow_ = QLatin1String(check.row);
            focusEditor_ = check.editor;
            MyApp::ShowWarning(check.message);
            return false;
        }
    }
    return true;
}

TCheckMBYEntry::SaveOutcome TCheckMBYEntry::Save(const std::function<void()> &remember)
{
    if (!CheckRequired())
        return SaveOutcome::Refused;
    const CheckMBYValues &v = values;
    // A blank check date is no check time (the time alone would make a date of 1899).
    const QString checkDate =
        v.checkDate.trimmed().isEmpty() ? QString() : (v.checkDate.trimmed() + QLatin1Char(' ') + v.checkTime).trimmed();
    // A blank HabitType is stored as "0". The base amount is joined with the base unit's id, and
    // both units are stored by id.
    const QList<QPair<const char *, QVariant>> recordColumns{
        {"FoodCheckID", FoodCheckID},
        {"FarmID", farmId_},
        {"CheckType", FoodCheck::OtherMethods},
        {"CheckMethod", QStringLiteral("酶标仪法")},
        {"IsSend", 0},
        {"GreatKind", v.greatKind},
        {"LittleKind", v.littleKind},
        {"BillNo", v.billNo},
        {"SampleName", v.sampleName},
        {"HabitatName", v.habitat},
        {"HabitType", v.habitType.trimmed().isEmpty() ? QStringLiteral("0") : v.habitType},
        {"CheckDate", checkDate},
        {"SONGJIANBASENUM", FoodCheck::JoinBaseAmount(v.baseAmount, EntryLists::UnitID(units, v.baseUnit))},
        {"SampleAdress", v.sampleAddr},
        {"SONGJIANDATE", v.sampleDate},
        {"Company", v.company},
        {"CompanyProperty", v.companyType},
        {"Producer", v.producer},
        {"ProduceDate", v.produceDate},
        {"VerdictID", v.verdict},
        {"CheckUser", v.checker},
        {"DealWithResult", v.dealResult},
        {"DealWithAmount", v.dealAmount},
        {"DealWithUnitID", EntryLists::UnitID(units, v.dealUnit)},
        {"Remark", v.remark},
    };
    // The item gets its own new id and shares FoodCheckID with the record.
    const QList<QPair<const char *, QVariant>> itemColumns{
        {"FoodCheckItemID", MyApp::NewGuidString()},
        {"FoodCheckID", FoodCheckID},
        {"IsSend", 0},
        {"ResultValue", v.resultValue},
        {"Unit", QStringLiteral("mg/kg")},
        {"CheckProject", v.checkProject},
        {"CheckStandard", v.checkStandard},
        {"StandardValue", v.standardValue},
        {"VerdictID", v.verdict},
        {"Reagent", v.reagent},
        {"RgtPoduce", v.rgtProduce},
        {"RgtBatch", v.rgtBatch},
        {"StandardA", v.standardA},
        {"Dilute", v.dilute},
        {"SampleA", v.sampleA},
        {"FK", mbyNumber(v.fk, slope_)},
        {"FZ", mbyNumber(v.fz, intercept_)},
    };
    FoodCheckRecord work;
    FoodCheckRow item(FoodCheckRow::Table::Item);
    // One loop serves both rows, and the first column whose set() returns a message stops the save
    // before anything is stored.
    for (const auto &[columns, row] : {qMakePair(&recordColumns, &work.record), qMakePair(&itemColumns, &item)}) {
        for (const auto &[column, value] : *columns) {
            const QString message = row->set(QLatin1String(column), value);
            if (!message.isEmpty()) {
                MyApp::ShowWarning(message);
                return SaveOutcome::Refused;
            }
        }
    }
    // The item is added only after all its columns were set.
    work.items << item;

    QString error;
    bool stored = false;
    {
        // The Savepoint covers the insert and the dictionary additions. stored turns true only
        // when commit succeeds, and the Savepoint's scope ends before the outcome is shown.
        Savepoint whole(dmPublic->Database(), QStringLiteral("checkmby"));
        if (!whole.isActive())
            error = whole.errorText();
        else if (FoodCheckStore::Insert(work, &error) &&
                 AddMissingDictionaryEntries({v.company, v.producer, QString()}, &error)) {
            stored = whole.commit();
            if (!stored)
                error = whole.errorText();
        }
    }
    if (!stored) {
        // The error text goes to the log under TransExecuteError; the user sees only a general
        // warning.
        Mylog::WriteQuietly(error, QStringLiteral("TransExecuteError"));
        MyApp::ShowWarning(QStringLiteral("数据保存失败！"));
        return SaveOutcome::Failed;
    }
    // remember runs only after a committed save, before the success notice.
    if (remember)
        remember();
    MyApp::ShowInfo(QStringLiteral("数据保存成功!"));
    return SaveOutcome::Saved;
}
