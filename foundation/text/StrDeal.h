#pragma once
// Text routines shared by every window: SQL quoting, case-blind replacement, splitting, digit tests, and the
// judgement of a measured value against a limit text such as "≤0.05" or "不得检出".
#include <QString>
#include <QStringList>

class StrDeal
{
public:
    enum Judgement { CannotJudge = -1, Meets = 1, Fails = 2 };

    // The text with every single quote doubled, for a text value inside single quotes.
    static QString QuoteSQL(const QString &text);
    // The text with "\", "%" and "_" escaped by a backslash, so that inside a pattern of "like ? escape '\'" it
    // matches only itself.
    static QString EscapeLike(const QString &text);
    // Every occurrence of oldText replaced, scanning from the left; ASCII letters match without regard to case
    // (other characters exactly); the inserted text is not scanned again. An empty oldText changes nothing.
    static QString ReplaceText(const QString &text, const QString &oldText, const QString &newText);
    // The pieces between the separators; an empty text gives no piece, a trailing separator an empty last piece.
    static QStringList Split(const QString &text, const QString &separator);
    // True when every character is one of "0" to "9" (also for an empty text).
    static bool IsDigits(const QString &text);
    // 1-based position of the first character "0" to "9", -1 when there is none.
    static int FirstDigitPosition(const QString &text);
    // 1 when the value meets the limit, 2 when it does not, -1 when either cannot be read.
    static int JudgeAgainstLimit(const QString &limit, const QString &value);
};
