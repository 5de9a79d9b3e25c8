#include "foundation/text/Gbk.h"
#include "foundation/text/Pinyin.h"

#include <gtest/gtest.h>

namespace {
// The character at an area-position code of GB2312.
QString charAt(int code)
{
    const char bytes[] = {char(code / 100 + 160), char(code % 100 + 160)};
    return Gbk::decode(QByteArray(bytes, 2));
}
}  // namespace

TEST(PinyinTest, InitialsOfMixedTexts)
{
    const struct {
        const char *text;
        const char *initials;
    } cases[] = {
        {"张三", "ZS"},
        {"ABC张", "ABCZ"},
        {"a1 张-b", "a1 Z-b"},
        {"亍丌兀", ""},           // level-2 characters
        {"Ａ，。", ""},            // full-width symbols
        {"丂亐", ""},              // GBK characters outside GB2312: their second byte is no letter
        {"北京市农产品", "BJSNCP"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPYFunc::PinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials)) << c.text;
}

TEST(PinyinTest, EveryRangeBoundaryOfTheLevelOneBlock)
{
    const struct {
        int first, last;
        char letter;
    } ranges[] = {
        {1601, 1636, 'A'}, {1637, 1832, 'B'}, {1833, 2077, 'C'}, {2078, 2273, 'D'}, {2274, 2301, 'E'},
        {2302, 2432, 'F'}, {2433, 2593, 'G'}, {2594, 2786, 'H'}, {2787, 3105, 'J'}, {3106, 3211, 'K'},
        {3212, 3471, 'L'}, {3472, 3634, 'M'}, {3635, 3722, 'N'}, {3723, 3729, 'O'}, {3730, 3857, 'P'},
        {3858, 4026, 'Q'}, {4027, 4085, 'R'}, {4086, 4389, 'S'}, {4390, 4557, 'T'}, {4558, 4683, 'W'},
        {4684, 4924, 'X'}, {4925, 5248, 'Y'}, {5249, 5589, 'Z'},
    };
    for (const auto &r : ranges) {
        EXPECT_EQ(TPYFunc::PinyinInitials(charAt(r.first)), QString(QLatin1Char(r.letter))) << r.first;
        EXPECT_EQ(TPYFunc::PinyinInitials(charAt(r.last)), QString(QLatin1Char(r.letter))) << r.last;
    }
    EXPECT_EQ(TPYFunc::PinyinInitials(charAt(1594)), QString());  // row 15, before the block
    EXPECT_EQ(TPYFunc::PinyinInitials(charAt(5601)), QString());  // first level-2 character
}

TEST(PinyinTest, LeaderFitsTheLibraryBuffer)
{
    EXPECT_EQ(GetPinYinLeader(QStringLiteral("张三")), QStringLiteral("ZS"));
    EXPECT_EQ(GetPinYinLeader(QString(150, QChar(0x5F20))), QString(99, QLatin1Char('Z')));
}

TEST(PinyinTest, TheLeaderGivesEveryChineseCharacterAnInitial)
{
    // Level-1 characters by their place in GB2312 (长 stands among the C's), the level-2 ones and those GBK adds by
    // their readings.
    const struct {
        const char *text;
        const char *leader;
    } cases[] = {
        {"苋菜", "XC"}, {"茼蒿", "TH"}, {"枇杷", "PP"}, {"山楂", "SZ"}, {"亍丌兀", "CJW"},
        {"丂亐", "KY"},    // GBK/3
        {"藠头鮰鱼", "JTHY"},   // GBK/4
        {"长", "C"},     {"a1 苋-b", "a1 X-b"}, {"Ａ，。", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPinYinLeader(QString::fromUtf8(c.text)), QString::fromUtf8(c.leader)) << c.text;
    // The combo box's search keeps to the level-1 block.
    EXPECT_EQ(TPYFunc::PinyinInitials(QStringLiteral("枇杷山楂")), QStringLiteral("S"));
}
