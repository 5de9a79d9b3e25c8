/*
 * Stores downloaded kinds through a fresh TdmCheckMeat on the calling thread's connection, then
 * announces the change through the shared notifier.
 */
#include "foodcheck/CheckKindStore.h"

#include "foodcheck/CheckKindNotifier.h"
#include "foodcheck/CheckMeatDM.h"

bool CheckKindStore::StoreCheckKinds(const QList<Kind> &kinds, const std::function<void(int, int)> &progress)
{
    TdmCheckMeat own;  // on the calling thread's connection
    return own.ReplaceCheckKinds(kinds, progress);
}

void CheckKindStore::CheckKindsStored()
{
    emit CheckKindNotifier::instance().CheckKindsReplaced();
}
