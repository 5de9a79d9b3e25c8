/*
 * Turns the dialogs' choices into a where text plus bound values. PeriodCondition writes the whole
 * condition for T_VRESULT, while KindCondition adds " and" parts to a kind's fixed start clause.
 * KindOf looks kinds up in a table built once, and PackageCount counts records in a written
 * package by its lines.
 */
#include "exchange/BatchUpload.h"

#include "foundation/text/DateText.h"

#include <QFile>

namespace BatchUpload {

Condition PeriodCondition(Period period, std::optional<QDate> begin, std::optional<QDate> end, bool includeSent,
                          const QDateTime &now)
{
    Condition c;
    // The upper bound is exclusive and falls on tomorrow's date, so every row of today is inside.
    // With now at 2024-05-10 14:00, Week gives TIMEDO >= "2024-05-03" and < "2024-05-11".
    const QString tomorrow = DateText::FormatDate(now.addDays(1).date());
    auto from = [&](const QDate &first) {
        c.where = QStringLiteral("where TIMEDO >= ? and TIMEDO < ?");
        c.values = {DateText::FormatDate(first), tomorrow};
    };
    switch (period) {
    case Period::Today: from(now.date()); break;
    case Period::Week: from(now.addDays(-7).date()); break;
    // For the month, Qt's addMonths clamps to a valid day, so 2024-03-31 goes back to 2024-02-29.
    case Period::Month: from(now.addMonths(-1).date()); break;
    case Period::Range:
        if (begin && end) {
            c.where = QStringLiteral("where TIMEDO >= ? and TIMEDO < ?");
            // The end day is included by bounding below the day after it: an end of 2024-05-31
            // binds "2024-06-01".
            c.values = {DateText::FormatDate(*begin), DateText::FormatDate(end->addDays(1))};
        } else if (begin) {
            c.where = QStringLiteral("where TIMEDO >= ?");
            c.values = {DateText::FormatDate(*begin)};
        } else if (end) {
            c.where = QStringLiteral("where TIMEDO < ?");
            c.values = {DateText::FormatDate(end->addDays(1))};
        }
        break;
    }
    // A range with neither side set leaves where empty and adds no unsent filter, so it selects
    // every row, sent ones too.
    if (!includeSent && !c.where.isEmpty())
        c.where += QStringLiteral(" and (T_VRESULT.ISSEND=0 or T_VRESULT.ISSEND IS NULL)");
    return c;
}

const Kind &KindOf(int number)
{
    // The static local is built on the first call only. Kinds 2 and 3 share T_FoodCheck and are
    // told apart by checktype.
    static const Kind kinds[KindCount] = {
        {1, QStringLiteral("农残检测"), QStringLiteral("T_VRESULT"), QStringLiteral("VRESULTID"),
         QStringLiteral(" where 1=1 "), QStringLiteral("TimeDo"),
         QStringLiteral(" and (T_VRESULT.ISSEND=0 or T_VRESULT.ISSEND IS NULL)"), &WritePesticidePackage, 3},
        {2, QStringLiteral("通用检测"), QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"),
         QStringLiteral(" where checktype=1 "), QStringLiteral("CheckDate"),
         QStringLiteral(" and (T_FoodCheck.ISSEND=0 or T_FoodCheck.ISSEND IS NULL)"), &WriteOthersPackage, 4},
        {3, QStringLiteral("气相色谱仪检测"), QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"),
         QStringLiteral(" where checktype=2 "), QStringLiteral("CheckDate"),
         QStringLiteral(" and (T_FoodCheck.ISSEND=0 or T_FoodCheck.ISSEND IS NULL)"), &WriteGCPackage, 4},
        {4, QStringLiteral("检测日报"), QStringLiteral("T_StatDaily"), QStringLiteral("StatDailyID"),
         QStringLiteral(" where 1=1 "), QStringLiteral("CheckDate"),
         QStringLiteral(" and (T_StatDaily.ISSEND=0 or T_StatDaily.ISSEND IS NULL)"), &WriteDailyReportPackage, 3},
    };
    // Out-of-range numbers are clamped rather than refused: 0 gives kind 1 and 9 gives kind 4.
    return kinds[qBound(1, number, KindCount) - 1];
}

Condition KindCondition(const Kind &kind, std::optional<QDate> start, std::optional<QDate> end, bool includeSent)
{
    // Each start clause ends in "1=1" or a test, so every added part can begin with " and".
    Condition c{kind.start, {}};
    if (start) {
        c.where += QStringLiteral(" and ( ") + kind.dateColumn + QStringLiteral(" > ?) ");
        c.values << DateText::FormatDate(*start);
    }
    if (end) {
        c.where += QStringLiteral(" and ( ") + kind.dateColumn + QStringLiteral(" < ?) ");
        c.values << DateText::FormatDate(end->addDays(1));
    }
    if (!includeSent)
        c.where += kind.sentTest;
    return c;
}

// A file that cannot be opened gives -uncountedLines, a negative count. A last line with no
// newline still counts. For example, 10 lines with 3 uncounted gives 7.
int PackageCount(const QString &file, int uncountedLines)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -uncountedLines;
    int lines = 0;
    while (!f.atEnd()) {
        f.readLine();
        ++lines;
    }
    return lines - uncountedLines;
}

}  // namespace BatchUpload
