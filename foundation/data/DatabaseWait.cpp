/*
 * Hands out the one DatabaseWait object, made on first use.
 */
#include "foundation/data/DatabaseWait.h"

DatabaseWait &DatabaseWait::instance()
{
    static DatabaseWait notifier;
    return notifier;
}
