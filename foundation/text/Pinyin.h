#pragma once
// Pinyin initials of Chinese texts, so that a user finds a name by typing the first letters of its syllables.
// Only the level-1 characters of GB2312 (those ordered by pinyin) have an initial; level-2 characters and symbols
// give nothing. Single-byte characters (ASCII letters, digits, punctuation) are kept as they are.
#include <QString>

class TPYFunc
{
public:
    // "张三" -> "ZS", "ABC张" -> "ABCZ".
    static QString PinyinInitials(const QString &text);
};

// The pinyin library's entry point that the dictionary pickers call: the initials of `text` as they fit into the
// library's 100-byte output buffer (at most 99 bytes, the rest is cut).
QString GetPinYinLeader(const QString &text);
