#pragma once
// The choice lists of the food-check entry forms, read from the dictionaries with every value bound. A list whose
// statement fails comes back empty (the failure is logged), so a form still opens.
#include "foundation/text/StringsAssistant.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The choice lists an entry form offers, read from the lists below when it is shown.
struct EntryChoices {
    QList<TStringsAssistant> greatKinds;
    QStringList littleKinds;
    QList<QPair<QString, int>> units;     // (UseUnitName, UseUnitID)
    QStringList companyTypes;
    QList<QPair<int, QString>> verdicts;  // (VerdictID, the verdict's name)
    QStringList disposeResults;
};

namespace EntryLists {
// The unlocked great kinds in table order: Name the kind, Code its GreatKindID.
QList<TStringsAssistant> GreatKinds();
// The code of a great kind of the list; empty when the text is none of its names.
QString GreatKindCode(const QList<TStringsAssistant> &greatKinds, const QString &greatKind);
// The unlocked little kinds of the great kind, or all unlocked ones when the great kind is empty or not in the list.
QStringList LittleKinds(const QList<TStringsAssistant> &greatKinds, const QString &greatKind);
// The LittleKindID of a little kind by its name; empty when there is none.
QString LittleKindID(const QString &littleKind);
// The unit type of a great kind of the list: its UseUnitTypeID, or "1" when it is not in the list or has none.
QString UnitTypeOf(const QList<TStringsAssistant> &greatKinds, const QString &greatKind);
// (UseUnitName, UseUnitID) of a unit type, standard units first.
QList<QPair<QString, int>> UseUnits(const QString &unitType);
// (UseUnitName, UseUnitID) of every unit, in table order.
QList<QPair<QString, int>> AllUseUnits();
QString UnitName(const QList<QPair<QString, int>> &units, int id);
// The unit's key, or 0 when the name is none of the list's.
int UnitID(const QList<QPair<QString, int>> &units, const QString &name);
QStringList InspectedCompanyTypes();
// The disposal results with an empty entry first.
QStringList DisposeResults();
// The unlocked verdicts in table order: (VerdictID, VerdictName).
QList<QPair<int, QString>> CheckVerdicts();
// The unlocked verdicts in table order as the livestock tests name them: (VerdictID, "阴性" for a pass, "阳性" for
// any other).
QList<QPair<int, QString>> NegativePositiveVerdicts();
// The samples of the livestock tests (clenbuterol, microplate): "猪尿", "猪肉", "猪肾", "猪肝", "其它".
QStringList LivestockSampleNames();
// The habitat types (HabitType): 0 "本市", 1 "本省外市", 2 "外省".
QList<QPair<int, QString>> HabitTypes();
// The items of a check template in its order: CheckProject, CheckStandard, StandardValue, Unit and
// CheckProjectType by column.
QList<QMap<QString, QString>> TemplateItems(const QString &modelId);
// The unlocked check project that a text typed for one names: the project of that name (letters in any case),
// else the only one whose pinyin initials are the text. Its CheckProject, CheckStandard, StandardValue, Unit and
// CheckProjectType by column; nothing when the text names no project, or several by their initials.
std::optional<QMap<QString, QString>> CheckProjectNamed(const QString &typed);
// The monitoring modes (checkmode).
QStringList CheckModes();
// The first verdict of the table (locked or not); empty when the table is empty.
QString FirstVerdictID();
}  // namespace EntryLists
