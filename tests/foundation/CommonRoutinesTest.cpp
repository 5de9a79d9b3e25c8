/*
 * Checks small shared helpers: date parts of a fixed moment, today's date and time digits under a
 * fixed clock, hex text to numbers, and swapping byte pairs.
 */
#include "foundation/settings/Clock.h"
#include "foundation/settings/DateDeal.h"
#include "foundation/settings/PublicUnit.h"

#include <gtest/gtest.h>

TEST(CommonRoutines, DatePartsAndToday)
{
    const QDateTime m(QDate(2026, 3, 7), QTime(14, 5, 9, 321));
    // Kinds 0 to 6 give year, month, day, hour, minute, second and millisecond; kind 7 and any
    // out-of-range kind such as -1 give 0.
    const int expected[] = {2026, 3, 7, 14, 5, 9, 321, 0};
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(DateDeal::DatePart(kind, m), expected[kind]) << kind;
    EXPECT_EQ(DateDeal::DatePart(-1, m), 0);

    // The fixed clock feeds the Today helpers and TimeDigits; resetting it afterwards keeps the
    // fixed moment out of later tests.
    Clock::setNow(m);
    EXPECT_EQ(DateDeal::TodayYear(), 2026);
    EXPECT_EQ(DateDeal::TodayMonth(), 3);
    EXPECT_EQ(DateDeal::TodayDay(), 7);
    // Hours, minutes and seconds as two digits each, with the milliseconds dropped.
    EXPECT_EQ(TimeDigits(), QStringLiteral("140509"));
    Clock::reset();
}

TEST(CommonRoutines, HexadecimalText)
{
    const struct {
        char c;
        int v;
    } chars[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'f', 15}, {'g', 0}, {' ', 0}};
    for (const auto &c : chars)
        EXPECT_EQ(HexCharValue(QLatin1Char(c.c)), c.v) << c.c;
    // Only ASCII hex digits count, so the fullwidth letter gives 0.
    EXPECT_EQ(HexCharValue(QChar(u'Ａ')), 0);
    // Digits build up in base 16: "1A" is 1*16+10 = 26.
    EXPECT_EQ(HexToInt(QStringLiteral("1A")), 26);
    EXPECT_EQ(HexToInt(QStringLiteral("ff")), 255);
    EXPECT_EQ(HexToInt(QStringLiteral("1Z")), 16);  // a non-hex character counts as 0
    EXPECT_EQ(HexToInt({}), 0);
    // The result is an int, so eight F digits set all 32 bits and read back as -1.
    EXPECT_EQ(HexToInt(QStringLiteral("FFFFFFFF")), -1);
}

TEST(CommonRoutines, SwapBytePairsLeavesAnOddTail)
{
    QByteArray b("ABCDE");
    SwapBytePairs(b);
    EXPECT_EQ(b, QByteArray("BADCE"));
    QByteArray c("ABCD");
    // The length counts bytes, so 2 swaps only the first pair.
    SwapBytePairs(c.data(), 2);
    EXPECT_EQ(c, QByteArray("BACD"));
    KillProcessByName(QStringLiteral("excel.exe"));  // nothing to end, and nothing happens
}
