/*
 * A single notifier shared by every caller, built on first use.
 */
#include "microplate/MBYSchemeNotifier.h"

MBYSchemeNotifier &MBYSchemeNotifier::instance()
{
    static MBYSchemeNotifier notifier;
    return notifier;
}
