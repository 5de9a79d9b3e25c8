#pragma once
// The logic of the 808G record editor (TFrmTMYQ808GCheckEdit): the rows' values prefilled from the record, the
// choice lists that follow the great kind, the input checks and the save as one food-check record with one item.
// The editor only binds its rows to TMYQ808GEditValues and forwards its buttons.
#include "instruments/TMYQ808GRecordList.h"

#include "foundation/text/StringsAssistant.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace TMYQ808GRules {
// The tester's weight as the handled amount: its leading run of digits and points as the number and the rest as
// the unit; empty: 0 "kg"; no leading number: 0 and the whole text; a number that cannot be read: 0 "kg".
struct Amount {
    double number = 0;
    QString unit;
};
Amount SplitWeight(const QString &weight);
// The tester's result as the item's value and unit: empty or "未检出": "0" "mg/kg"; a leading number in general
// form and the rest; no leading number: "0" and the whole text; a number that cannot be read: "0" "mg/kg".
struct Measured {
    QString value;
    QString unit;
};
Measured SplitResult(const QString &result);
// 2 (fail) when the judgement holds "不合格", else 1.
int VerdictOf(const QString &judgement);
}  // namespace TMYQ808GRules

// The rows of the editor.
struct TMYQ808GEditValues {
    QString greatKind, littleKind, sampleName, sampleNo;
    QString checkDate;  // "yyyy-MM-dd hh:mm:ss", read-only
    QString company, checkProject, checkStandard, resultValue, standardValue;
    int verdict = 0;    // VerdictID; 0 for none
    QString dealResult, dealAmount, dealUnit;
};

class TTMYQ808GEntry
{
public:
    // Row names, also what focusRow() gives.
    static QString GreatKindRow() { return QStringLiteral("cxVGGreatKind"); }
    static QString LittleKindRow() { return QStringLiteral("cxVGLittleKind"); }
    static QString SampleNameRow() { return QStringLiteral("cxVGSampleName"); }
    static QString VerdictRow() { return QStringLiteral("cxVGVerdict"); }
    static QString CheckProjectRow() { return QStringLiteral("cxVGCheckProject"); }

    // The choice lists: unlocked great kinds (Name, Code), the little kinds of the great kind, unlocked verdicts
    // (id, name), "" and the handlings, and the units of the great kind's unit type (name, UseUnitID), standard
    // unit first.
    QList<TStringsAssistant> greatKinds;
    QStringList littleKinds;
    QList<QPair<int, QString>> verdicts;
    QStringList disposeResults;
    QList<QPair<QString, int>> units;

    TTMYQ808GData data;
    TMYQ808GEditValues values;

    // The lists and the values of a record.
    void Load(const TTMYQ808GData &record);
    // The little kinds and units of the great kind now chosen (all unlocked little kinds and the units of type 1
    // when it is empty or not in its list); the great kinds again after their dictionary was edited.
    void GreatKindChanged();
    void ReloadGreatKinds();
    QString littleKindId() const;

    enum class SaveOutcome { Refused, Failed, Saved };
    // The checks in order (each shows its message and names the row to focus), then one insert of the record and
    // its item; the inspected company joins its dictionary after a commit or a failed commit.
    // `remember` (the form's remembered values) runs once the database has answered, committed or rolled back, before
    // the operator is told: what a success box announces is on the disk with the values.
    SaveOutcome Save(const std::function<void()> &remember = {});
    QString focusRow() const { return focusRow_; }

private:
    QString focusRow_;
};
