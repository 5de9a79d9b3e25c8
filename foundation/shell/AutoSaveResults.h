#pragma once
// The results that instruments stored without the entry form (T_AUTOSAVE_VRESULT): the list's filter, which entry
// routine completes a row, and the removal of a completed row. The auto-saved results window binds these.
#include "foundation/query/QueryCondition.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace AutoSaveResults {

// The instrument types of the window's type list, in their order (the show routine selects by index).
QStringList ProviderTypes();

// Start inclusive, end exclusive (the whole end day); the type only when its text is not empty.
QueryCondition Condition(const QDate &begin, const QDate &end, const QString &providerType);
// The list's statement for a condition: oldest first ("TimeDo, IndexNo").
QString Select(const QueryCondition &condition);

// The entry routine (a WindowRegistry kind) and its arguments for a row, chosen by its type in upper case.
struct EntryCall {
    QString kind;
    QVariantList args;
};
EntryCall EntryFor(const QString &providerType, int channel, const QString &userID, double rate,
                   const QDateTime &checkTime);

// Deletes a completed row; false when the statement failed (shown and logged).
bool Remove(qint64 vresultId);

}  // namespace AutoSaveResults
