/*
 * Checks StrDeal's text helpers through tables of cases. JudgeAgainstLimit compares a value with a
 * limit written as an operator word plus a number. It answers 1 when the value satisfies the
 * limit, 2 when it does not, and -1 when either side cannot be read. ReplaceText replaces matches
 * with case folding for ASCII letters only, and QuoteSQL doubles single quotes. Split, IsDigits
 * and FirstDigitPosition are probed on empty, edge and full-width input.
 */
#include "foundation/text/StrDeal.h"

#include <gtest/gtest.h>

namespace {
// One row of the limit table: the limit text, the value text and the verdict JudgeAgainstLimit
// must return for them.
struct JudgeCase {
    const char16_t *limit;
    const char16_t *value;
    int expected;
};
}  // namespace

TEST(StrDeal, JudgeAgainstLimitTable)
{
    // Example: ≤0.05 against 0.05 gives 1 and against 0.051 gives 2, so the bound is inclusive. In
    // these rows 不得检出 acts like ≤0: 0 and -0.5 pass, 0.01 fails, and spaces around the word are
    // ignored.
    const JudgeCase cases[] = {
        // The edges the dictionaries rely on.
        {u"≤0.05", u"0.05", 1}, {u"≤0.05", u"0.051", 2},
        {u"不得检出", u"0", 1}, {u"不得检出", u"0.01", 2}, {u" 不得检出 ", u"-0.5", 1},
        {u"0.05", u"0.01", -1},                      // a bare number has no operator
        {u"≤0.05mg/kg", u"0.01", -1},                // a unit behind the number
        {u"乱写", u"未检出", 1}, {u"≤0.05", u" 未检出 ", 1},  // not detected meets any limit
        {u"≤0.05", u"", -1}, {u"≤0.05", u"abc", -1},
        // Number reading is strict: no inf/nan/hex, "." only.
        {u"<=1", u"inf", -1}, {u"<=1", u"nan", -1}, {u"<=1", u"0x1", -1}, {u"<=1", u"0,5", -1},
        {u"<=1", u"1e-3", 1}, {u"<= 1", u" +0.5 ", 1},
        // Every operator word, half-width, full-width and small-form.
        {u">=2", u"2", 1}, {u"≥2", u"1.9", 2}, {u"﹥=2", u"2", 1}, {u">＝2", u"2", 1}, {u"﹥＝2", u"3", 1},
        {u"大于等于2", u"2", 1}, {u"不小于2", u"1", 2},
        {u"<=2", u"2", 1}, {u"﹤=2", u"2.1", 2}, {u"<＝2", u"2", 1}, {u"﹤＝2", u"1", 1},
        {u"小于等于2", u"2", 1}, {u"不大于2", u"3", 2},
        {u">2", u"2", 2}, {u"﹥2", u"2.01", 1}, {u"大于2", u"3", 1},
        {u"<2", u"2", 2}, {u"﹤2", u"1.99", 1}, {u"小于2", u"1", 1},
        {u"=2", u"2.0", 1}, {u"＝2", u"2.5", 2}, {u"等于2", u"2", 1},
        // Words must match exactly; an empty operator cannot judge.
        {u"=>2", u"3", -1}, {u"大于 等于2", u"3", -1}, {u"2", u"2", -1}, {u"≦2", u"1", -1},
        {u"", u"1", -1}, {u"<=", u"1", -1},
    };
    for (const JudgeCase &c : cases) {
        // fromUtf16 keeps the full-width and small-form operator characters exactly as written in
        // the literals.
        const QString limit = QString::fromUtf16(c.limit), value = QString::fromUtf16(c.value);
        // The streamed limit and value name the failing row, which the loop would otherwise hide
        // behind one source location.
        EXPECT_EQ(StrDeal::JudgeAgainstLimit(limit, value), c.expected)
            << limit.toStdString() << " / " << value.toStdString();
    }
}

TEST(StrDeal, ReplaceTextFoldsOnlyAsciiAndDoesNotRescan)
{
    struct Case {
        const char16_t *text, *oldText, *newText, *expected;
    };
    // Example: replacing a with aa in aaa gives six a's, because scanning resumes after each
    // original match and never inside the inserted text. Likewise aaaa with aa→a finds two matches
    // and leaves aa. An empty search text returns the input unchanged.
    const Case cases[] = {
        {u"aXbxc", u"x", u"-", u"a-b-c"},
        {u"Select SELECT", u"select", u"S", u"S S"},
        {u"ÄäÄ", u"ä", u"a", u"ÄaÄ"},              // only Latin ASCII letters fold
        {u"aaa", u"a", u"aa", u"aaaaaa"},          // the inserted text is not scanned again
        {u"aaaa", u"aa", u"a", u"aa"},
        {u"abc", u"", u"x", u"abc"},
        {u"中文中", u"中", u"文", u"文文文"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StrDeal::ReplaceText(QString::fromUtf16(c.text), QString::fromUtf16(c.oldText),
                                       QString::fromUtf16(c.newText)),
                  QString::fromUtf16(c.expected));
    }
    // it's 'x' holds three single quotes; each is doubled, so the result holds six.
    EXPECT_EQ(StrDeal::QuoteSQL(QStringLiteral("it's 'x'")), QStringLiteral("it''s ''x''"));
}

TEST(StrDeal, SplitDigitsAndPositions)
{
    // An empty input yields an empty list, whereas ",," yields three empty pieces.
    EXPECT_TRUE(StrDeal::Split({}, QStringLiteral(",")).isEmpty());
    // A trailing separator keeps a final empty element.
    EXPECT_EQ(StrDeal::Split(QStringLiteral("a,b,"), QStringLiteral(",")), QStringList({"a", "b", ""}));
    EXPECT_EQ(StrDeal::Split(QStringLiteral("ab"), QStringLiteral(",")), QStringList({"ab"}));
    EXPECT_EQ(StrDeal::Split(QStringLiteral(",,"), QStringLiteral(",")), QStringList({"", "", ""}));
    // A separator of two characters is matched as a whole.
    EXPECT_EQ(StrDeal::Split(QStringLiteral("a##b"), QStringLiteral("##")), QStringList({"a", "b"}));

    // Empty text counts as all digits.
    EXPECT_TRUE(StrDeal::IsDigits({}));
    EXPECT_TRUE(StrDeal::IsDigits(QStringLiteral("0123456789")));
    EXPECT_FALSE(StrDeal::IsDigits(QStringLiteral("12a")));
    EXPECT_FALSE(StrDeal::IsDigits(QStringLiteral("１２")));  // full-width digits are no decimal digits here
    // A minus sign is not a digit, so signed numbers are refused.
    EXPECT_FALSE(StrDeal::IsDigits(QStringLiteral("-1")));

    // Positions are one-based: the 0 in ≤0.05 sits at index 1 and is reported as 2, a lone 7 gives
    // 1, and -1 means no digit at all.
    EXPECT_EQ(StrDeal::FirstDigitPosition(QStringLiteral("≤0.05")), 2);
    EXPECT_EQ(StrDeal::FirstDigitPosition(QStringLiteral("abc")), -1);
    EXPECT_EQ(StrDeal::FirstDigitPosition(QStringLiteral("7")), 1);
}
