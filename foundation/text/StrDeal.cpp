/*
 * Implements StrDeal's text routines on QString code units: quoting and LIKE escaping for SQL, a
 * left-to-right replacement in which ASCII letters match regardless of case, splitting, digit
 * tests, and the judgement of a measured value against a limit. The judgement trims both texts and
 * maps "不得检出" and "未检出" to fixed cases. It then cuts the limit at its first digit into an operator
 * word, looked up in a table of spellings, and a number, reads that number and the value with
 * NumberText, and compares the two as doubles.
 */
#include "foundation/text/StrDeal.h"

#include "foundation/text/NumberText.h"

#include <optional>

namespace {

char16_t foldAscii(char16_t c)
{
    // Only A to Z are folded, so full-width or accented letters still differ by case; for example
    // 'Q' (0x51) becomes 'q' (0x71).
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool matchesAt(const QString &text, qsizetype at, const QString &word)
{
    // A word that would run past the end cannot match, which also keeps text[at + i] in range.
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (foldAscii(text[at + i].unicode()) != foldAscii(word[i].unicode()))
            return false;
    }
    return true;
}

enum class Op { GreaterEqual, LessEqual, Greater, Less, Equal };

// The operator words a limit may begin with, in the half-width, full-width and small-form spellings the
// dictionaries and instruments use. A word must match exactly.
std::optional<Op> operatorOf(const QString &word)
{
    struct Entry {
        const char16_t *word;
        Op op;
    };
    // Matches are whole-word, so the order of the entries decides nothing: ">" never matches the
    // text ">=".
    static const Entry table[] = {
        {u">=", Op::GreaterEqual}, {u"≥", Op::GreaterEqual}, {u"﹥=", Op::GreaterEqual},
        {u">＝", Op::GreaterEqual}, {u"﹥＝", Op::GreaterEqual}, {u"大于等于", Op::GreaterEqual},
        {u"不小于", Op::GreaterEqual},
        {u"<=", Op::LessEqual}, {u"≤", Op::LessEqual}, {u"﹤=", Op::LessEqual},
        {u"<＝", Op::LessEqual}, {u"﹤＝", Op::LessEqual}, {u"小于等于", Op::LessEqual},
        {u"不大于", Op::LessEqual},
        {u">", Op::Greater}, {u"﹥", Op::Greater}, {u"大于", Op::Greater},
        {u"<", Op::Less}, {u"﹤", Op::Less}, {u"小于", Op::Less},
        {u"=", Op::Equal}, {u"＝", Op::Equal}, {u"等于", Op::Equal},
    };
    for (const Entry &e : table) {
        // A word with leftover characters or an unlisted spelling gives nullopt, and the judgement
        // then returns CannotJudge.
        if (word == QString::fromUtf16(e.word))
            return e.op;
    }
    return std::nullopt;
}

}  // namespace

QString StrDeal::QuoteSQL(const QString &text)
{
    return ReplaceText(text, QStringLiteral("'"), QStringLiteral("''"));
}

QString StrDeal::EscapeLike(const QString &text)
{
    QString out = text;
    // The backslash is doubled first, because doing it later would double the backslashes just put
    // before "%" and "_"; "5%_\" becomes "5\%\_\\".
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return out;
}

QString StrDeal::ReplaceText(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // After a match the scan jumps past it in the source, so inserted text is never rescanned;
        // ReplaceText("aAa", "aa", "b") matches "aA" at 0, copies the last "a" and gives "ba".
        if (matchesAt(text, i, oldText)) {
            out += newText;
            i += oldText.size();
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

QStringList StrDeal::Split(const QString &text, const QString &separator)
{
    // An empty text gives an empty list rather than one empty piece.
    if (text.isEmpty())
        return {};
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

bool StrDeal::IsDigits(const QString &text)
{
    // The loop never runs for an empty text, so it counts as digits.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int StrDeal::FirstDigitPosition(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The result is 1-based: for "≤0.05" the digit is at index 1, so 2 is returned.
        if (text[i] >= u'0' && text[i] <= u'9')
            return int(i) + 1;
    }
    return -1;
}

int StrDeal::JudgeAgainstLimit(const QString &limit, const QString &value)
{
    QString limitText = limit.trimmed();
    if (limitText == QStringLiteral("不得检出"))
        limitText = QStringLiteral("<=0");
    const QString valueText = value.trimmed();
    if (valueText == QStringLiteral("未检出"))
        return Meets;

    const std::optional<double> measured = NumberText::toDouble(valueText);
    if (!measured)
        return CannotJudge;
    // With "≤0.05", digit is 2, so left(1) gives the operator "≤" and mid(1) the bound "0.05".
    const int digit = FirstDigitPosition(limitText);
    if (digit < 0)
        return CannotJudge;
    const std::optional<Op> op = operatorOf(limitText.left(digit - 1).trimmed());
    const std::optional<double> bound = NumberText::toDouble(limitText.mid(digit - 1).trimmed());
    if (!op || !bound)
        return CannotJudge;

    const double v = *measured, l = *bound;
    bool meets = false;
    switch (*op) {
    case Op::GreaterEqual: meets = v >= l; break;
    case Op::LessEqual: meets = v <= l; break;
    case Op::Greater: meets = v > l; break;
    case Op::Less: meets = v < l; break;
    // Equal compares the doubles exactly, with no tolerance.
    case Op::Equal: meets = v == l; break;
    }
    return meets ? Meets : Fails;
}
