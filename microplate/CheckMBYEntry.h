#pragma once
// The logic of the microplate result entry (TfrmCheckMBYResult): one sample of the DNM-9602 window completed by the
// user and stored as a food-check record of CheckType 1 with one item. The rows are kept as texts in memory; the
// save checks them and writes the record, its item and the new company and producer names in one transaction, so
// leaving the dialog writes nothing.
#include "foodcheck/EntryLists.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// The rows as texts (dates "yyyy-MM-dd", time "hh:mm:ss", numbers in their general form; list rows hold the value
// of their item, units by their name).
struct CheckMBYValues {
    QString greatKind, littleKind;
    QString billNo;
    QString sampleName;
    QString habitType;  // "0" 本市, "1" 本省外市, "2" 外省; empty when none is chosen
    QString habitat;
    QString checkDate, checkTime;
    QString baseAmount, baseUnit;
    QString sampleSource;  // shown, never stored
    QString sampleAddr;
    QString sampleDate;
    QString company, companyType;
    QString producer, produceDate;
    QString checker;
    QString reagent, rgtProduce, rgtBatch;
    QString checkProject, checkStandard, standardValue;
    QString standardA, dilute, sampleA;
    QString resultValue;
    QString verdict;  // VerdictID
    QString dealResult;
    QString dealAmount, dealUnit;
    QString remark;
    QString fk, fz;  // slope and intercept
};

// The lists: both unit rows, the verdicts (VerdictID, "阴性" for 1, "阳性" for any other).
class TCheckMBYEntry : public EntryChoices
{
public:
    // The list fillers of the dialog, all values bound.
    // The unlocked great kinds with their GreatKindID codes.
    static QList<TStringsAssistant> FillGreatKindList();
    // The unlocked little kinds of the great kind, or all unlocked ones for a name not in the great-kind list.
    static QStringList FillLittleKindList(const QString &greatKind, const QList<TStringsAssistant> &greatKinds);
    // The units of type 1, standard units first: (UseUnitName, UseUnitID); a row shows the first.
    static QList<QPair<QString, int>> FillUseUnitList();
    static QStringList FillInspectedCompanyTypeList();
    // An empty item, then the disposal results.
    static QStringList FillDisposeResultList();

    // What the DNM-9602 window hands over.
    void SetSample(const QString &standardsText, const QString &sampleText, double concentration, double slope,
                   double intercept);

    CheckMBYValues values;
    QString FoodCheckID;

    // Showing, before the remembered rows: a new key, checker, check date and time now, sampling and production
    // dates today.
    void NewRecord();
    // Showing, after the remembered rows: verdict 1, the dilution factor of [DNM9602], the lists, both unit rows on
    // the first unit.
    void FinishNewRecord();
    // The great kind changed: its little kinds.
    void GreatKindChanged(const QString &greatKind);

    // The required rows in order (kinds, name, number, project), the first missing one shown; focusRow() and
    // focusEditor() name its editor.
    bool CheckRequired();
    QString focusRow() const { return focusRow_; }
    int focusEditor() const { return focusEditor_; }

    // Refused: a check or a value stopped it before anything was written; Failed: the database did not take it
    // (shown, logged, nothing stored).
    enum class SaveOutcome { Refused, Failed, Saved };
    // `remember` (the form's remembered values) runs after a durable commit, before the operator is told: what a
    // success box announces is on the disk with the values.
    SaveOutcome Save(const std::function<void()> &remember = {});

private:
    QString focusRow_;
    int focusEditor_ = 0;
    QString farmId_;  // [System] MyRegID when the record was made
    double slope_ = 0, intercept_ = 0;
};
