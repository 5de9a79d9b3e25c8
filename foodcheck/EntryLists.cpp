/*
 * Reads the entry forms' choice lists from the dictionary tables through dmPublic and looks values
 * up in lists already read. The helpers column and pairs return an empty list when dmPublic is
 * absent or the statement does not open. The lookups (GreatKindCode, UnitName, UnitID) search a
 * list the caller passed in rather than the database. They expect GreatKinds or UseUnits output,
 * so UnitTypeOf and LittleKinds read the table only after the great kind's name has been found in
 * that list.
 */
#include "foodcheck/EntryLists.h"

#include "foodcheck/FoodCheckRecord.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/dictionaries/Dictionary.h"

#include <QSqlQuery>

namespace EntryLists {

namespace {

// One column of a statement; empty (logged) when it fails.
QStringList column(const QString &sql, const QString &name, const QVariantList &params = {})
{
    return dmPublic ? dmPublic->GetValueList(sql, name, params) : QStringList();
}

// Pairs of of a statement's first two columns; empty (logged) when it fails.
template <typename First, typename Second>
QList<QPair<First, Second>> pairs(const QString &sql, const QVariantList &params = {})
{
    // value<First>() converts each cell, so a cell that does not convert comes back as the type's
    // default (0 for an int).
    QList<QPair<First, Second>> out;
    QSqlQuery q;
    if (!dmPublic || !dmPublic->OpenQuery(q, sql, true, params))
        return out;
    while (q.next())
        out << qMakePair(q.value(0).value<First>(), q.value(1).value<Second>());
    return out;
}

}  // namespace

QList<TStringsAssistant> GreatKinds()
{
    QList<TStringsAssistant> items;
    if (!dmPublic)
        return items;
    try {
        // The empty third name asks for no third column; the condition text is put after the where
        // of T_GreatKind, and rowid keeps the table order.
        dmPublic->FillCodeNameList(items, {QStringLiteral("GreatKind"), QStringLiteral("GreatKindID"), QString()},
                                   QStringLiteral("(IsLock is null or IsLock = 0) order by rowid"),
                                   QStringLiteral("T_GreatKind"));
    } catch (const AppError &e) {
        Mylog::WriteQuietly(e.message(), QStringLiteral("FillStringsError"));
        // A list half filled before the error is dropped, so the form gets either every kind or
        // none.
        items.clear();
    }
    return items;
}

QString GreatKindCode(const QList<TStringsAssistant> &greatKinds, const QString &greatKind)
{
    if (greatKind.isEmpty())
        return {};
    // The first item whose Name equals the text exactly gives the code; a kind of the same name
    // later in the list is never reached.
    for (const TStringsAssistant &item : greatKinds)
        if (item.Name == greatKind)
            return item.Code;
    return {};
}

QStringList LittleKinds(const QList<TStringsAssistant> &greatKinds, const QString &greatKind)
{
    const QString code = GreatKindCode(greatKinds, greatKind);
    // With no code (empty or unknown great kind) the list is every unlocked little kind rather
    // than none.
    if (code.isEmpty())
        return column(QStringLiteral("select LittleKind from T_LittleKind where (IsLock is null or IsLock=0)"),
                      QStringLiteral("LittleKind"));
    return column(QStringLiteral("select LittleKind from T_LittleKind where GreatKindID = ? and "
                                 "(IsLock is null or IsLock=0)"),
                  QStringLiteral("LittleKind"), {code});
}

QString LittleKindID(const QString &littleKind)
{
    // value(0) gives the first ID when several kinds share the name, and an empty text when none
    // has it.
    return column(QStringLiteral("select LittleKindID from T_LittleKind where LittleKind = ?"),
                  QStringLiteral("LittleKindID"), {littleKind})
        .value(0);
}

QString UnitTypeOf(const QList<TStringsAssistant> &greatKinds, const QString &greatKind)
{
    const QString code = GreatKindCode(greatKinds, greatKind);
    // Without a known great kind, and also when its UseUnitTypeID is blank, unit type "1" is used,
    // so UseUnits always gets a type.
    if (code.isEmpty())
        return QStringLiteral("1");
    const QString type =
        column(QStringLiteral("select UseUnitTypeID from T_GreatKind where GreatKindID = ?"),
               QStringLiteral("UseUnitTypeID"), {code})
            .value(0);
    return type.trimmed().isEmpty() ? QStringLiteral("1") : type.trimmed();
}

QList<QPair<QString, int>> UseUnits(const QString &unitType)
{
    // IsStdUnit descending puts the standard units (the larger IsStdUnit) at the head of the list.
    return pairs<QString, int>(QStringLiteral("select UseUnitName, UseUnitID from T_UseUnit "
                                              "where UseUnitTypeID = ? order by IsStdUnit desc"),
                               {unitType});
}

QList<QPair<QString, int>> AllUseUnits()
{
    return pairs<QString, int>(QStringLiteral("select UseUnitName, UseUnitID from T_UseUnit order by rowid"), {});
}

QString UnitName(const QList<QPair<QString, int>> &units, int id)
{
    // The first unit with that ID gives its name; an ID not in the list gives an empty name.
    for (const auto &unit : units)
        if (unit.second == id)
            return unit.first;
    return {};
}

int UnitID(const QList<QPair<QString, int>> &units, const QString &name)
{
    for (const auto &unit : units)
        if (unit.first == name)
            return unit.second;
    // 0 is the answer when no unit has the name, so a caller cannot tell it from a unit whose key
    // is 0.
    return 0;
}

QStringList InspectedCompanyTypes()
{
    return column(QStringLiteral("SELECT ICTNames FROM T_InspectedCompanyType WHERE ISLOCK=0 OR ISLOCK IS NULL"),
                  QStringLiteral("ICTNames"));
}

QStringList DisposeResults()
{
    // The empty first entry lets the form show no disposal result chosen.
    return QStringList{QString()} +
           column(QStringLiteral("select DisposeResultName from T_DisposeResult"), QStringLiteral("DisposeResultName"));
}

QList<QPair<int, QString>> CheckVerdicts()
{
    return pairs<int, QString>(QStringLiteral("select VerdictID, VerdictName from T_CheckVerdict "
                                              "where IsLock is null or IsLock=0 order by rowid"));
}

QList<QPair<int, QString>> NegativePositiveVerdicts()
{
    QList<QPair<int, QString>> out;
    for (const auto &verdict : CheckVerdicts())
        out << qMakePair(verdict.first, verdict.first == FoodCheck::VerdictPass ? QStringLiteral("阴性")
                                                                                : QStringLiteral("阳性"));
    return out;
}

QStringList LivestockSampleNames()
{
    return {QStringLiteral("猪尿"), QStringLiteral("猪肉"), QStringLiteral("猪肾"), QStringLiteral("猪肝"),
            QStringLiteral("其它")};
}

QList<QPair<int, QString>> HabitTypes()
{
    // The numbers are the HabitType values stored with a record; the texts are what the list
    // shows.
    return {{0, QStringLiteral("本市")}, {1, QStringLiteral("本省外市")}, {2, QStringLiteral("外省")}};
}

QString FirstVerdictID()
{
    // Unlike CheckVerdicts this has no IsLock filter, so a locked verdict can be the first one.
    return column(QStringLiteral("select VerdictID from T_CheckVerdict order by rowid limit 1"),
                  QStringLiteral("VerdictID"))
        .value(0);
}

QList<QMap<QString, QString>> TemplateItems(const QString &modelId)
{
    static const QStringList fields{QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                                    QStringLiteral("StandardValue"), QStringLiteral("Unit"),
                                    QStringLiteral("CheckProjectType")};
    QList<QMap<QString, QString>> out;
    QSqlQuery q;
    if (!dmPublic->OpenQuery(q, QStringLiteral("select CheckProject, CheckStandard, StandardValue, Unit, "
                                               "CheckProjectType from t_modelitem where modelid = ? order by rowid"),
                             true, {modelId}))
        return out;
    while (q.next()) {
        QMap<QString, QString> item;
        // The key at index i names the i-th selected column, so fields must keep the select's
        // column order.
        for (int i = 0; i < fields.size(); ++i)
            item.insert(fields[i], q.value(i).toString());
        out << item;
    }
    return out;
}

std::optional<QMap<QString, QString>> CheckProjectNamed(const QString &typed)
{
    static const QStringList fields{QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                                    QStringLiteral("StandardValue"), QStringLiteral("Unit"),
                                    QStringLiteral("CheckProjectType")};
    // RowNamed is given the same field list, so value(i) of the row it returns is the field at
    // index i.
    const auto row = TDictionary::RowNamed({DictionaryKind::CheckProject, QStringLiteral("CheckProject"), fields},
                                           typed);
    if (!row)
        return std::nullopt;
    QMap<QString, QString> project;
    for (int i = 0; i < fields.size(); ++i)
        project.insert(fields[i], row->value(i));
    return project;
}

QStringList CheckModes()
{
    return {QStringLiteral("例行监测"), QStringLiteral("执法抽检"), QStringLiteral("监督抽查"), QStringLiteral("专项抽检")};
}

}  // namespace EntryLists
