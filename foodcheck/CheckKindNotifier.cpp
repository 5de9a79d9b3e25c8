/*
 * Provides the one notifier through a function-local static, created on first use.
 */
#include "foodcheck/CheckKindNotifier.h"

CheckKindNotifier &CheckKindNotifier::instance()
{
    static CheckKindNotifier notifier;
    return notifier;
}
