#pragma once
// Pinyin initials of Chinese texts, so that a user finds a name by typing the first letters of its syllables.
// Single-byte characters (ASCII letters, digits, punctuation) are kept as they are; symbols give nothing.
#include <QString>

class TPYFunc
{
public:
    // By the order of GB2312's level-1 block only: its level-2 characters, and those GBK adds, give nothing.
    // "张三" -> "ZS", "ABC张" -> "ABCZ".
    static QString PinyinInitials(const QString &text);
};

// The pinyin library's entry point that the dictionary pickers call: the initials of every Chinese character,
// those of the level-1 block as above, the others by their readings (HanInitials.inc: "枇杷" -> "PP"), as they fit
// into the library's 100-byte output buffer (at most 99 bytes, the rest is cut).
QString GetPinYinLeader(const QString &text);
