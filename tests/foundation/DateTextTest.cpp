#include "foundation/text/DateText.h"

#include <gtest/gtest.h>

TEST(DateText, NormalisesWhatInstrumentsFilesAndServersSend)
{
    const std::pair<const char *, const char *> cases[] = {
        {"2024-5-1 8:3:4", "2024-05-01 08:03:04"},   {"2024/05/01", "2024-05-01 00:00:00"},
        {" 20240501 ", "2024-05-01 00:00:00"},       {"2024-05-01T23:59:58", "2024-05-01 23:59:58"},
        {"2024-05-01 10:20", "2024-05-01 10:20:00"}, {"2024.12.31 01:02:03.5", "2024-12-31 01:02:03"},
        {"2024-02-30", ""},                          {"yesterday", ""},
        {"", ""},                                    {"2024-05-01 25:00:00", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(DateText::NormalizeDateTime(QString::fromLatin1(in)).toStdString(), out) << in;
    EXPECT_EQ(DateText::NormalizeDate(QStringLiteral("2024-5-1 8:3:4")), QStringLiteral("2024-05-01"));
}

TEST(DateText, DayCountsRoundTrip)
{
    const QDateTime t(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_DOUBLE_EQ(DateText::ToDayCount(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateText::ToDayCount(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(DateText::FromDayCount(DateText::ToDayCount(t)), t);
}
