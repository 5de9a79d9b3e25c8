#pragma once
// The receiver of the check-kind download: the kinds replace the CheckKind dictionary through a clenbuterol data
// module on the download's own connection, and CheckKindNotifier announces the new dictionary on the main thread.
#include "exchange/CheckKindReceiver.h"

class CheckKindStore : public CheckKindReceiver
{
public:
    bool StoreCheckKinds(const QList<Kind> &kinds, const std::function<void(int, int)> &progress) override;
    void CheckKindsStored() override;
};
