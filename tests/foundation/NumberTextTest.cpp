/*
 * Checks NumberText's formatting and strict text reading, and GBK encoding, against literal
 * expectations. The formatting covered is the general form, thousands grouping and fixed decimals.
 * The GBK tests compare the reusable Encoder with the one-shot encode and check that truncation
 * keeps whole characters.
 */
#include "foundation/text/Gbk.h"
#include "foundation/text/NumberText.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(NumberText, GeneralForm)
{
    // Fifteen significant digits are kept, so 1/3 shows fifteen threes and 0.1 + 0.2 shows 0.3.
    // Fifteen-digit integers stay plain while 1e15 switches to exponent form, as 0.00001 does
    // below 0.0001.
    const std::pair<double, const char *> cases[] = {
        {0, "0"},          {1, "1"},         {-2.5, "-2.5"},        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},      {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},    {0.0001, "0.0001"}, {0.00001, "1E-5"},    {52.345, "52.345"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(NumberText::general(value).toStdString(), text) << value;
}

TEST(NumberText, GroupedCountsTheirThousands)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {135350, "135,350"}, {1000000, "1,000,000"}, {-1234567, "-1,234,567"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(NumberText::grouped(count).toStdString(), text) << count;
}

TEST(NumberText, GeneralRoundedIsWhatTheGeneralFormReadsBackAs)
{
    // generalRounded must equal the general text read back, so a stored rounded value prints
    // unchanged.
    for (double v : {0.1 + 0.2, 1.0 / 3, -2.0 / 3, 1e-5 / 3, 123456789.123456789, 1e20 / 3, 0.30000000000000004,
                     999999999999999.9, 0.1, -7.0, 1e300 * 7})
        EXPECT_EQ(NumberText::generalRounded(v), NumberText::general(v).toDouble()) << v;
    EXPECT_TRUE(std::isnan(NumberText::generalRounded(std::nan(""))));
}

TEST(NumberText, FixedRoundsTiesAwayFromZero)
{
    // 2.675 is held just below 2.675 in binary yet gives 2.68. -0.0004 rounds to "0.000" with no
    // minus sign.
    const std::tuple<double, int, const char *> cases[] = {
        {0.0625, 3, "0.063"}, {2.675, 2, "2.68"}, {-0.0625, 3, "-0.063"}, {-0.0004, 3, "0.000"},
        {9.9995, 3, "10.000"}, {12, 2, "12.00"}, {0.5, 0, "1"}, {1234.5678, 1, "1234.6"},
    };
    for (const auto &[value, decimals, text] : cases)
        EXPECT_EQ(NumberText::fixed(value, decimals).toStdString(), text) << value;
    EXPECT_DOUBLE_EQ(NumberText::rounded(0.0625, 3), 0.063);
}

TEST(NumberText, StrictReading)
{
    EXPECT_EQ(NumberText::toDouble(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_EQ(NumberText::toDouble(QStringLiteral("-.5")), -0.5);
    EXPECT_EQ(NumberText::toDouble(QStringLiteral("1e3")), 1000.0);
    // Blank text, inf, nan, hexadecimal, a decimal comma and trailing or repeated characters are
    // all rejected.
    for (const char *bad : {"", " ", "inf", "nan", "0x10", "1,5", "12abc", "--1", "1.2.3"})
        EXPECT_FALSE(NumberText::toDouble(QString::fromLatin1(bad))) << bad;
    // Non-integer text such as "2.5" gives the fallback, while surrounding spaces are trimmed.
    EXPECT_EQ(NumberText::toIntOr(QStringLiteral("2.5"), 3), 3);
    EXPECT_EQ(NumberText::toIntOr(QStringLiteral(" 7 "), 3), 7);
}

// A file's encoder, used line after line, writes the bytes of encode() for each line, whatever came before.
TEST(Gbk, EncoderKeptForAFileEncodesEachTextAsEncodeDoes)
{
    Gbk::Encoder encoder;
    for (const QString &text : {QStringLiteral("农药残留 O'Brien\x14"), QStringLiteral("😀 不能编码"), QString(),
                                QString(QChar(0xD800)), QStringLiteral("检测a")})
        EXPECT_EQ(encoder(text), Gbk::encode(text)) << text.toStdString();
}

TEST(Gbk, TruncatesOnWholeCharacters)
{
    // 检 and 测 take two bytes each and "a" one; a 3-byte limit keeps only 检 rather than half of 测.
    EXPECT_EQ(Gbk::byteLength(QStringLiteral("检测a")), 5);
    EXPECT_EQ(Gbk::truncatedBytes(QStringLiteral("检测a"), 3), Gbk::encode(QStringLiteral("检")));
    EXPECT_EQ(Gbk::decode(Gbk::encode(QStringLiteral("农药残留"))), QStringLiteral("农药残留"));
}
