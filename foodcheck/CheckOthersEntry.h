#pragma once
// The logic of the other-method record entry (TFrmCheckOthersResult): one T_FoodCheck record of CheckType 1 with
// its items, new, edited or prefilled with one instrument reading. The record and its items are kept as texts by
// column in memory; the save checks them and writes the record with its items in one transaction, so leaving the
// dialog writes nothing. Items are judged against their limits as their values change, and the raw readings of the
// Optizen 2120A dye items become results by a food-kind factor.
#include "foodcheck/EntryValues.h"
#include "foodcheck/FoodCheckItemModel.h"
#include "foundation/text/StringsAssistant.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace CheckOthersRules {
// [System] DeviceIndicator of the Optizen 2120A photometer.
constexpr int OptizenDeviceKind = 24;
// The factor of a dye item's readings for the kind text just chosen; 0 when none applies. "合成色素1": "饮料" 13,
// "糖果制品" 11, "酒类" 2.4; "合成色素2": "果冻" 4 (kind texts compared exactly).
double DyeFactor(const QString &checkProject, const QString &kindText);
// The four ";"-separated readings of a remark times the factor, in the shortest decimal text, joined by ";";
// nullopt unless there are exactly four. A reading that is no number throws AppError::InvalidNumber.
std::optional<QString> DyeResult(const QString &remark, double factor);
// The verdict of an item: 1 pass, 2 fail, -1 nothing decided. A dye item of the Optizen 2120A fails when one of its
// first three values is above 100 or the fourth above 25; any other item is judged against its limit.
int ItemVerdict(int deviceKind, const QString &checkProject, const QString &standardValue, const QString &resultValue);
// The longest item remark (GBK bytes) and its message.
constexpr int ItemRemarkBytes = 50;
QString ItemRemarkMessage();
}  // namespace CheckOthersRules

class TCheckOthersEntry : public TEntryMemory
{
public:
    struct PrefilledReading {
        QString sampleName, checkDate, billNo, checkProject, resultValue, unit, standardValue, verdictText;
    };

    // Dialog state.
    bool Prefilled = false;
    PrefilledReading Reading;
    int DeviceKind = 0;
    bool ResultEditable = true;
    // An instrument's record: its check time, items, projects, results and units stay as the instrument gave them.
    bool InstrumentLocked = false;

    // The choice lists (the units for both unit lists).
    static QStringList TaskSources();
    static QStringList CheckModes();

    // Showing: DeviceIndicator and the lists that do not follow the kinds.
    void Show();
    // Edit: the stored record with its items, the instrument lock, the unit lists and the little kinds. False when
    // the record cannot be read (shown and logged); nothing is then loaded.
    bool OpenRecord();
    // New, before the remembered rows are restored: key, result key, bill number, station, checker, dates.
    void NewRecord();
    // New, after the remembered rows: type, check time, verdict, unit lists, first units; then the prefilled
    // reading when there is one, and the little kinds.
    void FinishNewRecord();

    // The kinds changed: lists follow and the dye factor applies to the current item.
    void GreatKindChanged(const QString &greatKind);
    void LittleKindChanged(const QString &littleKind);
    void FillLittleKinds();
    // Nothing while the great kind is empty; else the units of its unit type.
    void FillUnitLists();

    // Items.
    // A user's change of one value; the limit judgement, the remark cut and the verdict rule follow.
    void SetItemText(int row, const QString &column, const QString &value) override;
    bool itemEditable(const QString &column) const override;
    // The item checks in order, each failure shown; then the item is judged.
    bool PostItem(int row) override;
    void JudgeItem();
    void ApplyDyeFactor(const QString &kindText);

    // Entering the item grid: the record becomes a sample record and is checked.
    bool EnterItems();
    // The record checks in order, each failure shown and its column refused.
    bool PostRecord();

    // The save: checks, the record verdict from the items, one transaction for record and items, the new company
    // and producer names. Refused: a check or a value stopped it before anything was written; Failed: the
    // database did not take the record.
    // `remember` (the form's remembered values) runs once the database has answered, committed or rolled back, before
    // the operator is told: what a success box announces is on the disk with the values.
    SaveOutcome Save(const std::function<void()> &remember = {});

protected:
    // Each template item is judged as it comes.
    void templateItemAppended() override { JudgeItem(); }

private:
    void setItemVerdict(int row, int verdict);

    std::optional<QString> storedBaseAmount_;  // SONGJIANBASENUM as loaded
};

// The item grid's model over the entry (the two keys hidden by the view).
using TCheckOthersItemModel = TFoodCheckItemModel;
