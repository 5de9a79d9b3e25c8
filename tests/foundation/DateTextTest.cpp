#include "foundation/text/DateText.h"

#include <gtest/gtest.h>
#include <ctime>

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

// The stored forms are read without the general patterns: the same results, also for a time the local clock skips
// (a change to summer time) or shows twice, and for texts that only look like a stored form.
TEST(DateText, StoredFormsReadAsTheGeneralPatternsReadThem)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    struct Case {
        const char *text;
        const char *stored;  // NormalizeDateTime
        bool read;           // ReadStored answers: a stored form of a moment the clock shows
        const char *day;     // ParseDay: the day, also of a time the clock skips
    };
    const Case cases[] = {
        {"2031-03-09 02:30:00", "", false, "2031-03-09"},                    // skipped: clocks go from 02:00 to 03:00
        {"2031-03-09 03:30:00", "2031-03-09 03:30:00", true, "2031-03-09"},  // the same day, after the change
        {"2031-03-09 01:59:59", "2031-03-09 01:59:59", true, "2031-03-09"},
        {"2031-11-02 01:30:00", "2031-11-02 01:30:00", true, "2031-11-02"},  // shown twice
        {"2031-06-01", "2031-06-01 00:00:00", true, "2031-06-01"},
        {"2031-02-29 10:00:00", "", false, ""},
        {"2031-06-01 24:00:00", "", false, ""},
        {"2031-06-01 08:3:04", "2031-06-01 08:03:04", false, "2031-06-01"},  // no stored form: the general patterns
        {"\uFF12031-06-01 08:03:04", "", false, ""},                         // a wide digit is no stored form either
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(DateText::NormalizeDateTime(text).toStdString(), c.stored) << c.text;
        const auto parsed = DateText::Parse(text);
        EXPECT_EQ(parsed && parsed->isValid() ? DateText::Format(*parsed).toStdString() : std::string(), c.stored)
            << c.text;
        EXPECT_EQ(DateText::ReadStored(text).has_value(), c.read) << c.text;
        const auto day = DateText::ParseDay(text);
        EXPECT_EQ(day ? DateText::FormatDate(*day).toStdString() : std::string(), c.day) << c.text;
    }
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
}

TEST(DateText, DayCountsRoundTrip)
{
    const QDateTime t(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_DOUBLE_EQ(DateText::ToDayCount(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateText::ToDayCount(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(DateText::FromDayCount(DateText::ToDayCount(t)), t);
}
