/*
 * Implements the other-method record entry: rule functions for dye factors, dye results and item
 * verdicts, and the entry that keeps one record and its items as texts by column. Show reads the
 * device kind and lists; OpenRecord, or NewRecord followed by FinishNewRecord, prepares a record.
 * Kind changes refill the unit and little-kind lists and may rescale the current dye item, and
 * item edits re-judge that item and can raise the record verdict to fail. Save checks the record
 * and then every item, derives the record verdict from all items, inserts or saves, and runs
 * `remember` before telling the operator. currentItem is state shared by the item methods, and
 * most of them set it before working.
 */
#include "foodcheck/CheckOthersEntry.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/EntryValues.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/dictionaries/DictionaryEntries.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/PublicUnit.h"
#include "foundation/text/StrDeal.h"


// ---- rules

namespace CheckOthersRules {

// Projects are matched with contains, so any project text holding "合成色素1" takes the first branch.
// Example: project "合成色素2" with kind "饮料" falls through both branches and gives 0.
double DyeFactor(const QString &checkProject, const QString &kindText)
{
    if (checkProject.contains(QStringLiteral("合成色素1"))) {
        if (kindText == QStringLiteral("饮料"))
            return 13.0;
        if (kindText == QStringLiteral("糖果制品"))
            return 11.0;
        if (kindText == QStringLiteral("酒类"))
            return 2.4;
    }
    if (checkProject.contains(QStringLiteral("合成色素2")) && kindText == QStringLiteral("果冻"))
        return 4.0;
    return 0;
}

// Example: remark "1;2;3;4" with factor 13 gives "13;26;39;52". The first reading that is no
// number throws, so no partial result is returned.
std::optional<QString> DyeResult(const QString &remark, double factor)
{
    const QStringList readings = StrDeal::Split(remark, QStringLiteral(";"));
    if (readings.size() != 4)
        return std::nullopt;
    QStringList products;
    for (const QString &reading : readings) {
        const auto value = NumberText::toDouble(reading);
        if (!value)
            throw AppError::InvalidNumber(reading);
        products << NumberText::general(*value * factor);
    }
    return products.join(QLatin1Char(';'));
}

// Both dye projects match "合成色素" here. Example: "50;120;10;5" fails on its second value (120 >
// 100), "10;10;10;30" fails on its fourth (30 > 25), and a three-value result cannot be judged.
int ItemVerdict(int deviceKind, const QString &checkProject, const QString &standardValue, const QString &resultValue)
{
    if (deviceKind == OptizenDeviceKind && checkProject.contains(QStringLiteral("合成色素"))) {
        const QStringList values = StrDeal::Split(resultValue, QStringLiteral(";"));
        if (values.size() != 4)
            return StrDeal::CannotJudge;
        for (int i = 0; i < 4; ++i) {
            const auto v = NumberText::toDouble(values[i]);
            if (!v)
                return StrDeal::CannotJudge;
            if (*v > (i < 3 ? 100.0 : 25.0))
                return FoodCheck::VerdictFail;
        }
        return FoodCheck::VerdictPass;
    }
    return StrDeal::JudgeAgainstLimit(standardValue.trimmed(), resultValue.trimmed());
}

QString ItemRemarkMessage()
{
    return QStringLiteral("备注最多只能容纳50个字符，超长的部分将自动截断。");
}

}  // namespace CheckOthersRules

// ---- entry

namespace {

const QString VerdictID = QStringLiteral("VerdictID");
const QString ResultValue = QStringLiteral("ResultValue");
const QString StandardValue = QStringLiteral("StandardValue");
const QString CheckProject = QStringLiteral("CheckProject");
const QString Remark = QStringLiteral("Remark");
// The base amount is stored in the column SONGJIANBASENUM.
const QString BaseAmount = QStringLiteral("SONGJIANBASENUM");


}  // namespace

QStringList TCheckOthersEntry::TaskSources()
{
    return {QStringLiteral("自产自销"), QStringLiteral("本市批发市场"), QStringLiteral("其他")};
}

QStringList TCheckOthersEntry::CheckModes()
{
    return EntryLists::CheckModes();
}

void TCheckOthersEntry::Show()
{
    // 0 is passed as the default when the setting is absent. The Optizen dye rules only apply when
    // this equals OptizenDeviceKind.
    DeviceKind = MyReg::ReadSystemInteger(QStringLiteral("DeviceIndicator"), 0);
    ReadChoiceLists();
}

bool TCheckOthersEntry::OpenRecord()
{
    if (!ReadStoredRecord())
        return false;
    // Kept so PostRecord can tell whether the base amount was left untouched.
    storedBaseAmount_ = text(BaseAmount);
    InstrumentLocked = text(QStringLiteral("Instrument")) == QLatin1String("TMYQ808G") ||
                       text(QStringLiteral("CheckMethod")) == QStringLiteral("仪器检测");
    FillUnitLists();
    FillLittleKinds();
    // With no items, currentItem is -1, and JudgeItem and ApplyDyeFactor then do nothing.
    currentItem = items.isEmpty() ? -1 : 0;
    if (currentItem >= 0)
        JudgeItem();
    return true;
}

void TCheckOthersEntry::NewRecord()
{
    StartNewRecord(Clock::now().date());
    // With no stored value, PostRecord always strips "@" from the base amount of a new record.
    storedBaseAmount_.reset();
    setText(QStringLiteral("RecheckNo"), NewResultGUID());
    QString billNo;
    // The prefix is 'J' followed by the last two digits of the current year.
    dmPublic->NextCode(QStringLiteral("T_FoodCheck"), QStringLiteral("BillNo"), billNo, 4,
                       QLatin1Char('J') + Clock::now().toString(QStringLiteral("yy")));
    setText(QStringLiteral("BillNo"), billNo);
    setText(QStringLiteral("HabitType"), QStringLiteral("0"));
}

void TCheckOthersEntry::FinishNewRecord()
{
    // These rows are set after the remembered rows are restored, so a remembered type, date or
    // verdict never survives into a new record.
    setText(QStringLiteral("CheckType"), QString::number(FoodCheck::OtherMethods));
    setText(QStringLiteral("CheckDate"), DateText::Format(Clock::now()));
    setText(VerdictID, QString::number(FoodCheck::VerdictPass));
    FillUnitLists();
    if (!units.isEmpty()) {
        setText(QStringLiteral("UseUnitID"), QString::number(units.first().second));
        setText(QStringLiteral("DealWithUnitID"), QString::number(units.first().second));
    }
    if (Prefilled) {
        const PrefilledReading &r = Reading;
        const QString sampleName =
            r.sampleName.trimmed().isEmpty() ? QStringLiteral("样品") + r.billNo : r.sampleName;
        setText(QStringLiteral("SampleName"), sampleName);
        setText(QStringLiteral("BillNo"), r.billNo);
        // A check date that is no date leaves the row empty, so that the save asks for it.
        setText(QStringLiteral("CheckDate"), DateText::NormalizeDateTime(r.checkDate));
        const bool failed = r.verdictText.contains(QStringLiteral("阳性")) ||
                            r.verdictText.contains(QStringLiteral("不合格"));
        setText(VerdictID, QString::number(failed ? FoodCheck::VerdictFail : FoodCheck::VerdictPass));
        setText(QStringLiteral("SampleType"), QStringLiteral("1"));
        // The reading becomes the only item added here. Its verdict starts as the record's, and
        // JudgeItem may then replace it when the limit decides.
        Values item = EntryValues::NewItem(RecordID);
        item.insert(CheckProject, r.checkProject);
        item.insert(ResultValue, r.resultValue);
        item.insert(VerdictID, text(VerdictID));
        item.insert(StandardValue, r.standardValue);
        item.insert(QStringLiteral("Unit"), r.unit);
        items << item;
        currentItem = int(items.size()) - 1;
        JudgeItem();
    }
    FillLittleKinds();
}

void TCheckOthersEntry::GreatKindChanged(const QString &greatKind)
{
    setText(QStringLiteral("GreatKind"), greatKind);
    FillUnitLists();
    FillLittleKinds();
    // The text just chosen selects the factor: the great kind text here, the little kind text in
    // LittleKindChanged.
    ApplyDyeFactor(greatKind);
}

void TCheckOthersEntry::LittleKindChanged(const QString &littleKind)
{
    setText(QStringLiteral("LittleKind"), littleKind);
    ApplyDyeFactor(littleKind);
}

void TCheckOthersEntry::FillLittleKinds()
{
    littleKinds = EntryLists::LittleKinds(greatKinds, text(QStringLiteral("GreatKind")));
}

void TCheckOthersEntry::FillUnitLists()
{
    const QString greatKind = text(QStringLiteral("GreatKind"));
    // An empty great kind keeps the previous unit list rather than clearing it.
    if (greatKind.isEmpty())
        return;
    units = EntryLists::UseUnits(EntryLists::UnitTypeOf(greatKinds, greatKind));
}

// ---- items

void TCheckOthersEntry::SetItemText(int row, const QString &column, const QString &value)
{
    // Rows out of range are ignored. Setting currentItem first makes JudgeItem act on this row.
    if (row < 0 || row >= items.size())
        return;
    currentItem = row;
    QString stored = value;
    if (column == Remark && Gbk::byteLength(value) > CheckOthersRules::ItemRemarkBytes) {
        MyApp::ShowInfo(CheckOthersRules::ItemRemarkMessage());
        // A double-byte character the limit would halve is dropped whole.
        stored = Gbk::decode(Gbk::truncatedBytes(value, CheckOthersRules::ItemRemarkBytes));
    }
    items[row].insert(column, stored);
    // A typed fail raises the record verdict, but a typed pass does not lower it. Save recomputes
    // the record verdict from all items.
    if (column == StandardValue || column == ResultValue)
        JudgeItem();
    else if (column == VerdictID && stored.trimmed() == QString::number(FoodCheck::VerdictFail))
        setText(VerdictID, QString::number(FoodCheck::VerdictFail));
}

// Callers pass a row already checked to be in range. The record verdict only moves to fail here,
// never back to pass.
void TCheckOthersEntry::setItemVerdict(int row, int verdict)
{
    items[row].insert(VerdictID, QString::number(verdict));
    if (verdict == FoodCheck::VerdictFail)
        setText(VerdictID, QString::number(FoodCheck::VerdictFail));
}

void TCheckOthersEntry::JudgeItem()
{
    if (currentItem < 0 || currentItem >= items.size())
        return;
    const Values &item = items[currentItem];
    const int verdict = CheckOthersRules::ItemVerdict(DeviceKind, item.value(CheckProject), item.value(StandardValue),
                                                      item.value(ResultValue));
    // A result that cannot be judged (-1) leaves the item's verdict as it was typed.
    if (verdict == FoodCheck::VerdictPass || verdict == FoodCheck::VerdictFail)
        setItemVerdict(currentItem, verdict);
}

void TCheckOthersEntry::ApplyDyeFactor(const QString &kindText)
{
    // Only the Optizen device with a valid current item that has a project gets rescaled. A factor
    // of 0 means the kind has no rule.
    if (DeviceKind != CheckOthersRules::OptizenDeviceKind || currentItem < 0 || currentItem >= items.size())
        return;
    const QString project = items[currentItem].value(CheckProject);
    if (project.isEmpty())
        return;
    const double factor = CheckOthersRules::DyeFactor(project, kindText);
    if (factor == 0)
        return;
    std::optional<QString> result;
    try {
        // The remark holds the raw readings, and the result is overwritten with their products. A
        // non-numeric reading shows its error and leaves the item unchanged.
        result = CheckOthersRules::DyeResult(items[currentItem].value(Remark), factor);
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
        return;
    }
    if (!result)
        return;
    items[currentItem].insert(ResultValue, *result);
    PostItem(currentItem);
    JudgeItem();
}

bool TCheckOthersEntry::PostItem(int row)
{
    if (row < 0 || row >= items.size())
        return false;
    currentItem = row;
    static const Required required[] = {
        {"VerdictID", "请先填写检测结论！"}, {"CheckProject", "请先填写检测项目！"}, {"ResultValue", "请先填写实测值！"}};
    // Clearing first keeps a refusal from an earlier check from lingering on the form.
    clearRefusal();
    // The checks run in order verdict, project, result, and stop at the first blank.
    if (firstBlank(items[row], required, row))
        return false;
    JudgeItem();
    return true;
}

// ---- record

bool TCheckOthersEntry::EnterItems()
{
    // SampleType is set before the check, so it stays "1" even when PostRecord refuses.
    setText(QStringLiteral("SampleType"), QStringLiteral("1"));
    return PostRecord();
}

bool TCheckOthersEntry::PostRecord()
{
    clearRefusal();
    static const Required required[] = {{"GreatKind", "请先选择大类！"},
                                        {"LittleKind", "请先选择小类！"},
                                        {"SampleName", "请先填写样品名称！"},
                                        {"CheckDate", "请先填写检测日期！"}};
    // The checks run in order great kind, little kind, sample name, check date.
    if (firstBlank(record, required))
        return false;
    // A typed base amount is a plain amount. A stored "amount@unit key" (a clenbuterol record) that was not
    // touched is written back as it was: taking the "@" out would turn "20@3" into "203".
    if (!storedBaseAmount_ || text(BaseAmount) != *storedBaseAmount_)
        setText(BaseAmount, text(BaseAmount).remove(QLatin1Char('@')));
    return true;
}

TCheckOthersEntry::SaveOutcome TCheckOthersEntry::Save(const std::function<void()> &remember)
{
    clearRefusal();
    if (items.isEmpty()) {
        refuseItems(QStringLiteral("请添加检测项目明细！"));
        return SaveOutcome::Refused;
    }
    if (!PostRecord())
        return SaveOutcome::Refused;
    // The loop stops at the first refused item, and PostItem leaves currentItem on that row.
    for (int i = 0; i < items.size(); ++i)
        if (!PostItem(i))
            return SaveOutcome::Refused;
    // The record fails when one of its items does, whatever the verdict row shows.
    bool failed = false;
    for (const Values &item : items)
        failed = failed || item.value(VerdictID).trimmed() == QString::number(FoodCheck::VerdictFail);
    setText(VerdictID, QString::number(failed ? FoodCheck::VerdictFail : FoodCheck::VerdictPass));

    FoodCheckRecord work;
    if (!buildRecord(work))
        return SaveOutcome::Refused;
    QString error;
    // An edit updates the stored record, and a new record is inserted.
    const bool stored = IsEdit ? FoodCheckStore::Save(work, &error) : FoodCheckStore::Insert(work, &error);
    // The typed company and producer join their dictionaries whether or not the record was stored.
    AddMissingDictionaryEntries({text(QStringLiteral("Company")), text(QStringLiteral("Producer")), {}});
    // `remember` runs whatever the store answered, always before the success or failure message.
    if (remember)
        remember();
    if (!stored) {
        // The error is logged without a box of its own; the operator sees only the generic
        // warning.
        Mylog::WriteQuietly(error, QStringLiteral("TransExecuteError"));
        MyApp::ShowWarning(QStringLiteral("数据保存失败！"));
        return SaveOutcome::Failed;
    }
    MyApp::ShowInfo(QStringLiteral("数据保存成功！"));
    return SaveOutcome::Saved;
}

// ---- item model

bool TCheckOthersEntry::itemEditable(const QString &name) const
{
    // The base class's refusal comes first. ResultEditable off locks result and verdict, and an
    // instrument record also locks project and unit.
    if (!TEntryMemory::itemEditable(name))
        return false;
    if (!ResultEditable && (name == ResultValue || name == VerdictID))
        return false;
    return !(InstrumentLocked && (name == ResultValue || name == CheckProject || name == QLatin1String("Unit")));
}
