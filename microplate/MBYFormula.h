#pragma once
// The formulas and conditions of a test scheme ("vB * 2.1", " S < CO", "N < 0.1 And S > 0"), as the scheme
// editor builds them from tokens each preceded by a blank.
//
// A formula is split, after its groups, at the first operator of the first kind that applies: "+", then "-"
// (only when what stands before it is no operator), "*", "/", "^", a leading "-", else a number. So 10-3-2 is
// 10 − (3 − 2) = 9 and 8/4/2 is 8 ÷ (4 ÷ 2): the stored schemes were written against that rule.
//
// Names are put in textually, in a fixed order, as values: a value (a name's, or a group's result) counts as one
// signed number rounded to 15 significant digits, never as the characters of its text, so a negative value or a
// small one (1E-5) cannot split a formula. Blanks do not count: operands are read trimmed, and the look-behind
// before "(" and "-" sees the last non-blank character.
//
// A text is compiled once into a tree and evaluated with the values of its names; a text that cannot be evaluated
// (a name not replaced, an empty operand, a "(" without ")", a division by zero, a result not finite) raises
// MBYCalcError when it is evaluated, not before.
#include <QString>
#include <QStringView>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

namespace MBYFormula {

// The names a formula or condition may hold; a value is put in for each.
enum Slot { vPN, vPP, vNP, vNN, vB, vN, vP, CO, A0, AS, S, Well, OD1, OD2, SlotCount };

// One item of a formula text: a character, or a value put in (a name's slot, or an evaluated group).
struct Item {
    enum Kind : quint8 { Char, Value, Group };
    Kind kind = Char;
    QChar ch;
    int index = 0;  // slot (Value) or node (Group)
};
using Items = QVector<Item>;

Items FromText(QStringView text);
// Replaces every occurrence of `name` among the characters, left to right, by the value of `slot`; a slot < 0
// removes the name (a name whose text is empty).
void Substitute(Items &items, QStringView name, int slot);

// The value as its 15-digit text gives it (what a value put into a formula is worth); NaN stays NaN.
double Rounded(double value);
// The 15-digit text of a value in positional notation ("0.00001" rather than "1E-5").
QString PlainText(double value);

class Formula
{
public:
    // `subject` names the text in an error (the scheme's formula or condition).
    static Formula Compile(const Items &items, const QString &subject);
    static Formula Compile(const QString &text) { return Compile(FromText(text), text); }
    // `values` holds SlotCount values, each already Rounded(); throws MBYCalcError.
    double Evaluate(const double *values) const;

    struct Node;

private:
    std::shared_ptr<const std::vector<Node>> nodes_;
    int root_ = -1;
    QString subject_;
};

// A condition: comparisons (" > ", " < ", " = ", " >= ", " <= ") joined by " And ", tested either once for the
// sample or once per negative or positive control well (the word N or P).
class Condition
{
public:
    enum class Each { Sample, NegativeWell, PositiveWell };

    // The names vPN, vPP, vNP, vNN, vB, vN, vP, CO, A0, AS are put in first, then N or P (per well), then PNS
    // (PRRS/NHC controls) or S.
    static Condition Compile(const QString &text, bool prrsControls);
    Each each() const { return each_; }
    // Throws MBYCalcError.
    bool Test(const double *values) const;

private:
    struct Comparison {
        int op = 0;  // index into " > ", " < ", " = ", " >= ", " <= "
        Formula left, right;
    };
    Each each_ = Each::Sample;
    // Joined by And; a part without a comparison (nullopt) is false.
    QVector<std::optional<Comparison>> parts_;
};

}  // namespace MBYFormula
