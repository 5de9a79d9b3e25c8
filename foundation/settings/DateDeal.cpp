/*
 * Picks one field out of a date-time by a numeric kind, and reads today's year, month and day
 * through Clock::now(), so a frozen test clock fixes them too.
 */
#include "foundation/settings/DateDeal.h"

#include "foundation/settings/Clock.h"

int DateDeal::DatePart(int kind, const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    switch (kind) {
    case 0: return d.year();
    case 1: return d.month();
    case 2: return d.day();
    case 3: return t.hour();
    case 4: return t.minute();
    case 5: return t.second();
    case 6: return t.msec();
    default: return 0;
    }
}

int DateDeal::TodayYear() { return Clock::now().date().year(); }
int DateDeal::TodayMonth() { return Clock::now().date().month(); }
int DateDeal::TodayDay() { return Clock::now().date().day(); }
