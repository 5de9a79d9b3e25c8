#pragma once
// The logic of the clenbuterol record entry (TFrmCheckMeatResult): the texts of its unbound rows, the defaults of a
// new record, the lists, and the save that copies the rows into the data module's record and item and writes them
// in one transaction. After a new record is saved the dialog may go straight on with the next one.
#include "foodcheck/CheckMeatDM.h"
#include "foodcheck/EntryLists.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// The rows as texts (dates "yyyy-MM-dd", time "hh:mm:ss"; list rows hold the value of their item).
struct CheckMeatValues {
    QString greatKind, littleKind;
    QString billNo;
    QString sampleName;
    QString earCode, cardNo;
    QString habitType;  // "0" 本市, "1" 本省外市, "2" 外省; empty when none is chosen
    QString habitat;
    QString checkDate, checkTime;
    QString baseAmount, baseUnit;  // the unit by its name
    QString sampleAddr;
    QString sampleDate;
    QString company, companyType;
    QString farmer;
    QString producer, produceDate;
    QString checkProject;
    QString checkValue;
    QString checkMethod;
    QString verdict;  // VerdictID
    QString checkUnit;  // FarmID
    QString checker;
    QString checkMode;
    QString dealResult;
    QString dealAmount, dealUnit;  // the unit by its name
    QString remark;
};

// The lists: both unit lists always of unit type 1, the verdicts (VerdictID, "阴性" for 1, "阳性" for any other).
class TCheckMeatEntry : public EntryChoices
{
public:
    bool IsEdit = false;
    QString RecordID;
    bool ValueEditable = true;

    TdmCheckMeat dm;
    CheckMeatValues values;

    static QStringList CheckProjects();
    static QStringList CheckMethods();
    static QStringList CheckModes();

    // Showing: the lists, each unit row on the first unit.
    void Show();
    // Edit: the stored record into the rows; false when it cannot be read (shown and logged).
    bool OpenRecord();
    // A new record (also after "continue"): defaults of the module and of the dialog, before the remembered rows.
    void NewRecord();
    // The great kind changed: both unit rows back on the first unit, the little kinds refilled.
    void GreatKindChanged(const QString &greatKind);

    enum class SaveOutcome { Failed, Saved };
    // Copies the rows into the record and item, checks them and writes both in one transaction; the new company
    // and producer names join their dictionaries.
    // `remember` (the form's remembered values) runs after a durable commit, before the operator is told: what a
    // success box announces is on the disk with the values.
    SaveOutcome Save(const std::function<void()> &remember = {});
    // After a save: asks whether to go on with a new record (never for an edit).
    bool AskContinue() const;
    // The column the last failed save asked for or refused (of the record, or the item's CheckProject); empty when
    // it failed otherwise or saved.
    QString refusedColumn() const { return refusedColumn_; }
    // The captions the window shows the columns under, for the messages of refused values (the table's labels
    // where it gives none).
    std::function<QString(const QString &column)> labels;

private:
    QString refusedColumn_;
    // False with the message of the first value its column refuses (the column in refusedColumn_).
    bool copyRows(QString &message);
    FoodCheckRow item_{FoodCheckRow::Table::Item};
    bool firstSave_ = true;
};
