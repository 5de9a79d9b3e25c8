/*
 * Backs the clenbuterol entry form. It holds the field texts in values, fills the choice lists,
 * and moves data between values, the module dm and the single item item_. OpenRecord loads an
 * existing record into values, and NewRecord builds a fresh record with defaults. Save copies
 * values back through copyRows, applies the module's checks, then inserts or updates through
 * FoodCheckStore; the stored result becomes dm.Record only after the store succeeds.
 */
#include "foodcheck/CheckMeatEntry.h"

#include "foodcheck/EntryLists.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/dictionaries/DictionaryEntries.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"

namespace {

// A date row: blank or no date stops the save with the conversion error.
QString dateOf(const QString &text)
{
    // NormalizeDate gives an empty text for what it cannot read; that becomes
    // AppError::InvalidDate, which Save catches to show its message.
    const QString date = DateText::NormalizeDate(text);
    if (date.isEmpty())
        throw AppError::InvalidDate(text);
    return date;
}

QString datePart(const QString &stored)
{
    // Only the date part of a stored date-time is shown, and a text that cannot be read shows
    // blank.
    const auto moment = DateText::Parse(stored);
    return moment ? DateText::FormatDate(moment->date()) : QString();
}

}  // namespace

QStringList TCheckMeatEntry::CheckProjects()
{
    return {QStringLiteral("莱克多巴胺"), QStringLiteral("盐酸克伦特罗")};
}

QStringList TCheckMeatEntry::CheckMethods()
{
    return {QStringLiteral("酶标仪法"), QStringLiteral("速测试纸条法"), QStringLiteral("其它")};
}

QStringList TCheckMeatEntry::CheckModes()
{
    return {QStringLiteral("例行监测"), QStringLiteral("执法抽检"), QStringLiteral("监督抽查"), QStringLiteral("专项抽检")};
}

void TCheckMeatEntry::Show()
{
    greatKinds = EntryLists::GreatKinds();
    // The little kinds depend on the current great kind, so they are loaded after the great kinds.
    littleKinds = EntryLists::LittleKinds(greatKinds, values.greatKind);
    units = EntryLists::UseUnits(QStringLiteral("1"));
    // Both unit choices start at the first unit in the list, or blank when the list is empty.
    values.baseUnit = values.dealUnit = units.isEmpty() ? QString() : units.first().first;
    companyTypes = EntryLists::InspectedCompanyTypes();
    verdicts = EntryLists::NegativePositiveVerdicts();
    disposeResults = EntryLists::DisposeResults();
}

bool TCheckMeatEntry::OpenRecord()
{
    // A record that cannot be loaded refuses the edit with a warning; LoadRecord has already
    // logged the reason.
    if (!dm.LoadRecord(RecordID)) {
        MyApp::ShowWarning(QStringLiteral("要修改的检测记录已不存在或无法读取，不能修改！"));
        return false;
    }
    const FoodCheckRow &r = dm.Record.record;
    auto text = [&r](const char *column) { return r.text(QLatin1String(column)); };
    CheckMeatValues &v = values;
    v.greatKind = text("GreatKind");
    v.littleKind = text("LittleKind");
    v.billNo = text("BillNo");
    v.sampleName = text("SampleName");
    v.earCode = text("EarCode");
    v.cardNo = text("CheckCardNo");
    v.habitType = text("HabitType");
    v.habitat = text("HabitatName");
    // CheckDate is split into a date row and an hh:mm:ss time row; a value that cannot be parsed
    // blanks both.
    const auto checked = DateText::Parse(text("CheckDate"));
    v.checkDate = checked ? DateText::FormatDate(checked->date()) : QString();
    v.checkTime = checked ? checked->time().toString(QStringLiteral("hh:mm:ss")) : QString();
    v.baseAmount = dm.BaseAmount;
    v.baseUnit = dm.BaseAmountUnitName;
    v.sampleAddr = text("SampleAdress");
    v.sampleDate = datePart(text("SONGJIANDATE"));
    v.company = text("Company");
    v.companyType = text("CompanyProperty");
    v.farmer = text("farmer");
    v.producer = text("Producer");
    v.produceDate = datePart(text("ProduceDate"));
    v.checkMethod = text("CheckMethod");
    v.verdict = text("VerdictID");
    v.checkUnit = text("FarmID");
    v.checker = text("CheckUser");
    v.checkMode = text("checkmode");
    v.dealResult = text("DealWithResult");
    const QVariant amount = r.value(QStringLiteral("DealWithAmount"));
    // A null amount shows blank instead of 0.
    v.dealAmount = amount.isNull() ? QString() : NumberText::general(amount.toDouble());
    v.dealUnit = dm.DealWithUnitName;
    v.remark = text("Remark");
    // The stored check value is not shown: a save writes the verdict's word in its place.
    v.checkValue.clear();
    // Only the first item is edited; a record without items gets a new item with the module's
    // defaults.
    if (!dm.Record.items.isEmpty()) {
        item_ = dm.Record.items.first();
    } else {
        item_ = FoodCheckRow(FoodCheckRow::Table::Item);
        dm.NewItem(item_);
    }
    v.checkProject = item_.text(QStringLiteral("CheckProject"));
    return true;
}

void TCheckMeatEntry::NewRecord()
{
    FoodCheckRow record;
    dm.NewRecord(record);
    item_ = FoodCheckRow(FoodCheckRow::Table::Item);
    dm.NewItem(item_);
    // Each call makes a new key, so a record saved after continue is inserted as another row.
    RecordID = MyApp::NewGuidString();
    const QDateTime now = Clock::now();
    const QString today = DateText::FormatDate(now.date());
    record.set(QStringLiteral("FoodCheckID"), RecordID);
    // FarmID comes from the system setting MyRegID, and is blank when the setting is absent.
    record.set(QStringLiteral("FarmID"), MyReg::ReadSystemString(QStringLiteral("MyRegID"), QString()));
    record.set(QStringLiteral("CheckUser"), MyApp::UserName());
    record.set(QStringLiteral("CheckDate"), now);
    record.set(QStringLiteral("ProduceDate"), today);
    record.set(QStringLiteral("SONGJIANDATE"), today);
    record.set(QStringLiteral("CheckType"), FoodCheck::OtherMethods);
    record.set(QStringLiteral("VerdictID"), FoodCheck::VerdictPass);
    record.set(QStringLiteral("GreatKind"), QStringLiteral("其它类"));
    record.set(QStringLiteral("LittleKind"), QStringLiteral("其它"));
    record.set(QStringLiteral("CheckMethod"), QStringLiteral("酶标仪法"));
    record.set(QStringLiteral("SampleName"), QStringLiteral("猪肉"));
    record.set(QStringLiteral("CheckProject"), TdmCheckMeat::CheckProject());
    // The new record has no items yet; Save adds item_ as its first item.
    dm.Record = FoodCheckRecord{record, {}};

    // Rows the defaults do not name keep what they hold (after "continue": the previous record's values).
    CheckMeatValues &v = values;
    v.billNo = record.text(QStringLiteral("BillNo"));
    v.checkUnit = record.text(QStringLiteral("FarmID"));
    v.checker = record.text(QStringLiteral("CheckUser"));
    v.checkDate = today;
    v.checkTime = now.toString(QStringLiteral("hh:mm:ss"));
    v.produceDate = today;
    v.sampleDate = today;
    v.verdict = QString::number(FoodCheck::VerdictPass);
    v.greatKind = record.text(QStringLiteral("GreatKind"));
    v.littleKind = record.text(QStringLiteral("LittleKind"));
    v.checkMethod = record.text(QStringLiteral("CheckMethod"));
    v.sampleName = record.text(QStringLiteral("SampleName"));
    // The check-project row starts at the first project, 莱克多巴胺, while the record's own
    // CheckProject is 瘦肉精.
    v.checkProject = CheckProjects().first();
    v.checkValue.clear();
}

void TCheckMeatEntry::GreatKindChanged(const QString &greatKind)
{
    values.greatKind = greatKind;
    // A new great kind resets both unit choices to the first unit and reloads the little kinds for
    // it.
    units = EntryLists::UseUnits(QStringLiteral("1"));
    values.baseUnit = values.dealUnit = units.isEmpty() ? QString() : units.first().first;
    littleKinds = EntryLists::LittleKinds(greatKinds, greatKind);
}

bool TCheckMeatEntry::copyRows(QString &message)
{
    FoodCheckRow &r = dm.Record.record;
    const CheckMeatValues &v = values;
    // A blank date row gives an empty CheckDate whatever the time row holds; otherwise the date
    // and time are joined with a space.
    const QString checkDate =
        v.checkDate.trimmed().isEmpty() ? QString() : (v.checkDate.trimmed() + QLatin1Char(' ') + v.checkTime).trimmed();
    // Stored as amount@unit key, the form LoadRecord splits. Example: amount 5 with a unit whose
    // key is 3 gives "5@3".
    const QString baseAmount =
        v.baseAmount + QLatin1Char('@') + QString::number(EntryLists::UnitID(units, v.baseUnit));
    // Both dateOf calls run while this list is built, so a bad sample or production date throws
    // before any column is set.
    const QList<QPair<const char *, QString>> columns{
        {"GreatKind", v.greatKind},
        {"LittleKind", v.littleKind},
        {"BillNo", v.billNo},
        {"SampleName", v.sampleName},
        {"EarCode", v.earCode},
        {"CheckCardNo", v.cardNo},
        {"HabitType", v.habitType.trimmed().isEmpty() ? QStringLiteral("0") : v.habitType},
        {"HabitatName", v.habitat},
        {"CheckDate", checkDate},
        {"SONGJIANBASENUM", baseAmount},
        {"SampleAdress", v.sampleAddr},
        {"SONGJIANDATE", dateOf(v.sampleDate)},
        {"Company", v.company},
        {"CompanyProperty", v.companyType},
        {"farmer", v.farmer},
        {"Producer", v.producer},
        {"ProduceDate", dateOf(v.produceDate)},
        {"CheckMethod", v.checkMethod},
        {"VerdictID", v.verdict},
        {"FarmID", v.checkUnit},
        {"CheckUser", v.checker},
        {"checkmode", v.checkMode},
        {"DealWithResult", v.dealResult},
        {"DealWithAmount", v.dealAmount},
        {"DealWithUnitID", QString::number(EntryLists::UnitID(units, v.dealUnit))},
        {"Remark", v.remark},
    };
    // Columns are set in list order, and the first refusal stops the copy and names its column in
    // refusedColumn_; columns set before it stay changed in dm.Record.
    for (const auto &[column, text] : columns) {
        // set returns an empty text on success, or else the refusal message; labels, when present,
        // supplies the caption of the column.
        message = r.set(QLatin1String(column), text, labels ? labels(QLatin1String(column)) : QString());
        if (!message.isEmpty()) {
            refusedColumn_ = QLatin1String(column);
            return false;
        }
    }
    return true;
}

TCheckMeatEntry::SaveOutcome TCheckMeatEntry::Save(const std::function<void()> &remember)
{
    // Cleared first, so refusedColumn_ names only the column refused in this attempt, if any.
    refusedColumn_.clear();
    QString message;
    try {
        if (!copyRows(message)) {
            MyApp::ShowWarning(message);
            return SaveOutcome::Failed;
        }
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
        return SaveOutcome::Failed;
    }
    FoodCheckRow &record = dm.Record.record;
    // The module shows its own message for a blank value, so no warning is added here.
    if (!dm.BeforePostRecord(record, &refusedColumn_))
        return SaveOutcome::Failed;
    // The item always gets the unit mg/kg; BeforePostItem later replaces a blank check value with
    // the verdict's word.
    for (const auto &[column, text] : {qMakePair(QStringLiteral("CheckProject"), values.checkProject),
                                       qMakePair(QStringLiteral("ResultValue"), values.checkValue),
                                       qMakePair(QStringLiteral("Unit"), QStringLiteral("mg/kg"))}) {
        message = item_.set(column, text, labels ? labels(column) : QString());
        if (!message.isEmpty()) {
            refusedColumn_ = column;
            MyApp::ShowWarning(message);
            return SaveOutcome::Failed;
        }
    }
    dm.BeforePostItem(item_, record);

    // The store works on a copy, with item_ as its only or first item.
    FoodCheckRecord work = dm.Record;
    if (work.items.isEmpty())
        work.items << item_;
    else
        work.items.first() = item_;
    QString error;
    // An edit updates the existing record; a new record is inserted.
    const bool stored = IsEdit ? FoodCheckStore::Save(work, &error) : FoodCheckStore::Insert(work, &error);
    // The typed company and producer join their dictionaries whether or not the record was stored.
    AddMissingDictionaryEntries({values.company, values.producer, {}});
    if (!stored) {
        Mylog::WriteQuietly(error, QStringLiteral("TransExecuteError"));
        MyApp::ShowWarning(QStringLiteral("数据保存失败！"));
        return SaveOutcome::Failed;
    }
    // Only a stored save becomes the module's record, and item_ takes the stored item.
    dm.Record = work;
    item_ = work.items.first();
    // remember runs only after a successful store.
    if (remember)
        remember();
    // Records saved after "continue" go in without a word, as the first one's message said it all.
    if (firstSave_)
        MyApp::ShowInfo(QStringLiteral("数据保存成功!"));
    // Cleared after the first success, so later saves are silent.
    firstSave_ = false;
    return SaveOutcome::Saved;
}

bool TCheckMeatEntry::AskContinue() const
{
    // Editing never continues; for a new record the user is asked.
    return !IsEdit && MyApp::AskYesNo(QStringLiteral("您要继续添加新数据吗?"));
}
