#include "foodcheck/EntryLists.h"

#include "foundation/AppError.h"
#include "foundation/Mylog.h"
#include "foundation/PublicDM.h"

#include <QSqlQuery>

namespace EntryLists {

namespace {

// The rows of a statement on the calling thread's connection, `columns` texts each; empty when it fails.
QList<QStringList> rows(const QString &sql, const QVariantList &params, int columns)
{
    QList<QStringList> out;
    QSqlQuery q;
    if (!dmPublic || !dmPublic->OpenQuery(q, sql, true, params))
        return out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << q.value(i).toString();
        out << row;
    }
    return out;
}

QStringList column(const QString &sql, const QVariantList &params = {})
{
    QStringList out;
    for (const QStringList &row : rows(sql, params, 1))
        out << row[0];
    return out;
}

}  // namespace

QList<TStringsAssistant> GreatKinds()
{
    QList<TStringsAssistant> items;
    if (!dmPublic)
        return items;
    try {
        dmPublic->FillCodeNameList(items, {QStringLiteral("GreatKind"), QStringLiteral("GreatKindID"), QString()},
                                   QStringLiteral("(IsLock is null or IsLock = 0) order by rowid"),
                                   QStringLiteral("T_GreatKind"));
    } catch (const AppError &e) {
        Mylog::WriteQuietly(e.message(), QStringLiteral("FillStringsError"));
        items.clear();
    }
    return items;
}

QString GreatKindCode(const QList<TStringsAssistant> &greatKinds, const QString &greatKind)
{
    if (greatKind.isEmpty())
        return {};
    for (const TStringsAssistant &item : greatKinds)
        if (item.Name == greatKind)
            return item.Code;
    return {};
}

QStringList LittleKinds(const QList<TStringsAssistant> &greatKinds, const QString &greatKind)
{
    const QString code = GreatKindCode(greatKinds, greatKind);
    if (code.isEmpty())
        return column(QStringLiteral("select LittleKind from T_LittleKind where (IsLock is null or IsLock=0)"));
    return column(QStringLiteral("select LittleKind from T_LittleKind where GreatKindID = ? and "
                                 "(IsLock is null or IsLock=0)"),
                  {code});
}

QString LittleKindID(const QString &littleKind)
{
    return column(QStringLiteral("select LittleKindID from T_LittleKind where LittleKind = ?"), {littleKind}).value(0);
}

QString UnitTypeOf(const QList<TStringsAssistant> &greatKinds, const QString &greatKind)
{
    const QString code = GreatKindCode(greatKinds, greatKind);
    if (code.isEmpty())
        return QStringLiteral("1");
    const QString type =
        column(QStringLiteral("select UseUnitTypeID from T_GreatKind where GreatKindID = ?"), {code}).value(0);
    return type.trimmed().isEmpty() ? QStringLiteral("1") : type.trimmed();
}

QList<QPair<QString, int>> UseUnits(const QString &unitType)
{
    QList<QPair<QString, int>> units;
    for (const QStringList &row : rows(QStringLiteral("select UseUnitName, UseUnitID from T_UseUnit "
                                                      "where UseUnitTypeID = ? order by IsStdUnit desc"),
                                       {unitType}, 2))
        units << qMakePair(row[0], row[1].toInt());
    return units;
}

QString UnitName(const QList<QPair<QString, int>> &units, int id)
{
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
    return 0;
}

QStringList InspectedCompanyTypes()
{
    return column(QStringLiteral("SELECT ICTNames FROM T_InspectedCompanyType WHERE ISLOCK=0 OR ISLOCK IS NULL"));
}

QStringList DisposeResults()
{
    return QStringList{QString()} + column(QStringLiteral("select DisposeResultName from T_DisposeResult"));
}

QList<QPair<int, QString>> CheckVerdicts()
{
    QList<QPair<int, QString>> verdicts;
    for (const QStringList &row : rows(QStringLiteral("select VerdictID, VerdictName from T_CheckVerdict "
                                                      "where IsLock is null or IsLock=0 order by rowid"),
                                       {}, 2))
        verdicts << qMakePair(row[0].toInt(), row[1]);
    return verdicts;
}

QString FirstVerdictID()
{
    return column(QStringLiteral("select VerdictID from T_CheckVerdict order by rowid limit 1")).value(0);
}

}  // namespace EntryLists
