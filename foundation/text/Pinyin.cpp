#include "foundation/text/Pinyin.h"

#include "foundation/text/Gbk.h"

namespace {

#include "foundation/text/HanInitials.inc"

// The first area-position code of each initial in the level-1 block of GB2312 (rows 16 to 55), which is ordered by
// pinyin. A range ends where the next begins; the block ends at 5589. No syllable begins with I, U or V.
struct Range {
    int first;
    char letter;
};
constexpr Range Ranges[] = {
    {1601, 'A'}, {1637, 'B'}, {1833, 'C'}, {2078, 'D'}, {2274, 'E'}, {2302, 'F'}, {2433, 'G'}, {2594, 'H'},
    {2787, 'J'}, {3106, 'K'}, {3212, 'L'}, {3472, 'M'}, {3635, 'N'}, {3723, 'O'}, {3730, 'P'}, {3858, 'Q'},
    {4027, 'R'}, {4086, 'S'}, {4390, 'T'}, {4558, 'W'}, {4684, 'X'}, {4925, 'Y'}, {5249, 'Z'},
};
constexpr int LevelOneEnd = 5589;

char initialOf(int code)
{
    if (code < Ranges[0].first || code > LevelOneEnd)
        return 0;
    char letter = 0;
    for (const Range &r : Ranges) {
        if (code < r.first)
            break;
        letter = r.letter;
    }
    return letter;
}

// The initial of a Chinese character by its reading (the level-2 characters of GB2312 and those GBK adds, which
// no order of the code tells).
char readingInitial(const QByteArray &gbkCharacter)
{
    const QString c = Gbk::decode(gbkCharacter);
    if (c.size() != 1)
        return 0;
    const int at = c.at(0).unicode() - HanInitialsFirst;
    if (at < 0 || at >= int(sizeof HanInitials) - 1 || HanInitials[at] == '-')
        return 0;
    return HanInitials[at];
}

// The initials by the level-1 ranges; with everyReading, the other Chinese characters by their readings too.
QString initials(const QString &text, bool everyReading)
{
    const QByteArray bytes = Gbk::encode(text);
    QString out;
    const int n = int(bytes.size());
    for (int i = 0; i < n;) {
        const uchar b = uchar(bytes[i]);
        const uchar next = i + 1 < n ? uchar(bytes[i + 1]) : 0;
        char letter = 0;
        if (b < 0x80) {
            out += QLatin1Char(char(b));
            ++i;
            continue;
        }
        if (b >= 0xA1 && next >= 0xA1) {
            // A GB2312 character: its area-position code decides the initial within the level-1 block.
            letter = initialOf((b - 160) * 100 + (next - 160));
        } else if (!(b >= 0x81 && b <= 0xFE && next >= 0x40 && next != 0x7F && next <= 0xFE)) {
            // A single byte of the code page above ASCII ("€"): kept like other single-byte characters.
            if (b < 0xA0)
                out += Gbk::decode(QByteArray(1, char(b)));
            ++i;
            continue;
        }
        // A double-byte character is taken whole, so that its second byte is never read as a letter.
        if (!letter && everyReading)
            letter = readingInitial(bytes.mid(i, 2));
        if (letter)
            out += QLatin1Char(letter);
        i += 2;
    }
    return out;
}

}  // namespace

QString TPYFunc::PinyinInitials(const QString &text)
{
    return initials(text, false);
}

QString GetPinYinLeader(const QString &text)
{
    return Gbk::decode(Gbk::truncatedBytes(initials(text, true), 99));
}
