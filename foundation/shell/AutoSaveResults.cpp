/*
 * Builds the list query for results that instruments saved on their own, chooses for each row's
 * instrument type the window kind and arguments that complete it, and deletes a completed row by
 * its ID.
 */
#include "foundation/shell/AutoSaveResults.h"

#include "foundation/data/PublicDM.h"
#include "foundation/shell/WindowRegistry.h"

namespace AutoSaveResults {

QStringList ProviderTypes()
{
    return {QStringLiteral("TAVONT"), QStringLiteral("RP410"), QStringLiteral("PR202"), QStringLiteral("YXXPR8T")};
}

QueryCondition Condition(const QDate &begin, const QDate &end, const QString &providerType)
{
    QueryCondition c;
    // Both bounds go on TIMEDO. The type filter is added only for a non-empty type, so an empty
    // type lists every instrument.
    c.fromDate(QStringLiteral("TIMEDO"), begin).toDate(QStringLiteral("TIMEDO"), end);
    if (!providerType.isEmpty())
        c.equals(QStringLiteral("ProviderType"), providerType);
    return c;
}

QString Select(const QueryCondition &condition)
{
    return QStringLiteral("select * from T_AUTOSAVE_VRESULT") + condition.where() +
           QStringLiteral(" order by TimeDo, IndexNo");
}

EntryCall EntryFor(const QString &providerType, int channel, const QString &userID, double rate,
                   const QDateTime &checkTime)
{
    // The comparison uses the upper-cased type, so a lower-case type still matches. Any type not
    // listed, including the first entry of ProviderTypes, falls to the auto-saved result form, the
    // only call that receives the user ID.
    const QString type = providerType.toUpper();
    if (type == QLatin1String("RP410"))
        // A new result (record key -1) of the RP-410 (provider kind 3), check mode 0.
        return {WindowKind::CheckResult, {channel, false, rate, -1, 3, 0}};
    if (type == QLatin1String("PR202"))
        return {WindowKind::InstrumentResult, {channel, 4, rate, checkTime}};
    if (type == QLatin1String("YXXPR8T"))
        return {WindowKind::InstrumentResult, {channel, 9, rate, checkTime}};
    return {WindowKind::AutoSavedResult, {channel, userID, rate, checkTime}};
}

bool Remove(qint64 vresultId)
{
    return dmPublic->ExecSQL(QStringLiteral("delete from T_AUTOSAVE_VRESULT where VResultID = ?"), true,
                             {vresultId});
}

}  // namespace AutoSaveResults
