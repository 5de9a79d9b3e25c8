#pragma once
// The logic of the daily check report dialog (TfrmStatDaily): one T_StatDaily row, new or edited, kept as texts by
// column until it is saved. The save checks the row in a fixed order (the first failure is shown) and writes it in
// one statement, so a refused or cancelled dialog writes nothing.
#include "foundation/text/StringsAssistant.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class TStatDailyEntry
{
public:
    using Values = QMap<QString, QString>;  // column -> text; CheckDate "yyyy-MM-dd"

    // The most samples a report may count.
    static constexpr double MaxAmount = 999999;

    bool IsEdit = false;
    QString RecordID;
    Values record;

    // The choice lists.
    QList<TStringsAssistant> greatKinds;
    QStringList littleKinds;
    QList<QPair<QString, int>> units;      // (UseUnitName, UseUnitID)
    QList<QPair<int, QString>> verdicts;   // unlocked (VerdictID, VerdictName)
    QStringList disposeResults;

    QString text(const QString &column) const { return record.value(column); }
    void setText(const QString &column, const QString &value) { record.insert(column, value); }

    // Showing: the lists that do not follow the great kind.
    void Show();
    // Edit: the stored report; false when there is none (nothing loaded).
    bool OpenRecord();
    // New: a braced GUID key, the station ([System] MyRegID), the user, today, not sent.
    void NewRecord();
    // The great kind changed (or was restored): units and little kinds follow, and a chosen unit the new list lacks
    // is no longer chosen.
    void GreatKindChanged(const QString &greatKind);
    // Every unit, or, for a great kind of the list, the units of its unit type (none when it has no type).
    void FillUnits();
    void FillLittleKinds();

    // The report as it is now counts as nothing entered; Changed() tells whether anything was entered since.
    void MarkUnchanged() { marked_ = record; }
    bool Changed() const { return record != marked_; }

    // The checks in order; the first failure's message, or an empty text when the report may be saved. `column`,
    // when given, gets the column the message asks for.
    QString PostMessage(QString *column = nullptr) const;
    // Checks (the message shown), then inserts or updates the row. Saved shows "数据保存成功！".
    enum class SaveOutcome { Refused, Failed, Saved };
    // `remember` (the form's remembered values) runs after a durable commit, before the operator is told: what a
    // success box announces is on the disk with the values.
    SaveOutcome Save(const std::function<void()> &remember = {});
    // The column the last refused save asked for; empty after any other save.
    QString refusedColumn() const { return refusedColumn_; }

private:
    Values marked_;
    QString refusedColumn_;
};
