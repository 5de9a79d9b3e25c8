#pragma once
// Parts of a date-time, and today's date through the program's clock.
#include <QDateTime>

class DateDeal
{
public:
    // kind: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second, 6 millisecond; any other kind gives 0.
    static int DatePart(int kind, const QDateTime &moment);
    static int TodayYear();
    static int TodayMonth();
    static int TodayDay();
};
