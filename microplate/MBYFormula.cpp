/*
 * Compiles formula and condition text into a tree of nodes and evaluates it against an array of
 * slot values. Text becomes Items made of characters, value slots and groups. Substitute swaps
 * names for slots, and the Compiler replaces bracketed groups and splits recursively at operators
 * into a shared node vector. The Evaluator walks that vector from the root with the values of one
 * evaluation. Faults found while compiling become Fail nodes and are reported only when evaluation
 * reaches them, as MBYCalcError with the source text as subject. Condition splits its text into
 * parts joined by " And ", each a comparison of two Formulas, and Test requires all of them.
 */
#include "microplate/MBYFormula.h"

#include "foundation/text/NumberText.h"
#include "microplate/MBYCalcError.h"

#include <cmath>

namespace MBYFormula {

// Nodes live in one vector and refer to each other by index; a node's children are added to the
// vector before the node itself.
struct Formula::Node {
    enum Kind : quint8 { Number, Value, Group, Text, Fail, Add, Sub, Mul, Div, Pow, Neg };
    Kind kind = Number;
    double number = 0;
    // a and b index the children in the node vector; for a Value, a is the slot read from the
    // values array.
    int a = -1, b = -1;  // children; the slot of a Value
    Items text;          // Text: characters and values read as one number
    QString reason;      // Fail
};

namespace {

using Node = Formula::Node;

bool isBlank(const Item &item)
{
    return item.kind == Item::Char && item.ch.isSpace();
}

bool isChar(const Item &item, char16_t c)
{
    return item.kind == Item::Char && item.ch == c;
}

// An operator after which "(" opens a group and "-" is a sign.
bool isOperator(const Item &item)
{
    // Neither '^' nor ')' is in the set, so a "(" directly after a value, a group or "^" is not
    // opened as a group at that level.
    return item.kind == Item::Char
        && (item.ch == u'(' || item.ch == u'*' || item.ch == u'+' || item.ch == u'-' || item.ch == u'/');
}

// The index of the last non-blank item before `pos`, or -1.
int lastNonBlank(const Items &items, int pos)
{
    for (int i = pos - 1; i >= 0; --i)
        if (!isBlank(items[i]))
            return i;
    return -1;
}

int find(const Items &items, char16_t c, int from = 0)
{
    for (int i = from; i < items.size(); ++i)
        if (isChar(items[i], c))
            return i;
    return -1;
}

// The first `c` with something other than blanks before it.
int findAfterContent(const Items &items, char16_t c)
{
    for (int i = 0; i < items.size(); ++i)
        if (isChar(items[i], c) && lastNonBlank(items, i) >= 0)
            return i;
    return -1;
}

int matchingClose(const Items &items, int open)
{
    // Nesting is counted from the opening bracket; -1 when it is never closed.
    int depth = 0;
    for (int i = open; i < items.size(); ++i) {
        if (isChar(items[i], u'('))
            ++depth;
        else if (isChar(items[i], u')') && --depth == 0)
            return i;
    }
    return -1;
}

Items trimmed(const Items &items)
{
    int begin = 0, end = int(items.size());
    while (begin < end && isBlank(items[begin]))
        ++begin;
    while (end > begin && isBlank(items[end - 1]))
        --end;
    return items.mid(begin, end - begin);
}

bool startsAt(const Items &items, int pos, QStringView text)
{
    if (pos + text.size() > items.size())
        return false;
    for (int k = 0; k < text.size(); ++k)
        if (!isChar(items[pos + k], text[k].unicode()))
            return false;
    return true;
}

// The pieces between the separators (textual, left to right).
QVector<Items> split(const Items &items, QStringView separator)
{
    QVector<Items> pieces;
    int start = 0;
    // A separator matches characters only; slots and groups never match, and matches do not
    // overlap because the scan jumps past each one.
    for (int i = 0; i + separator.size() <= items.size();) {
        if (startsAt(items, i, separator)) {
            pieces << items.mid(start, i - start);
            i += int(separator.size());
            start = i;
        } else {
            ++i;
        }
    }
    // The text after the last separator is always added, so there is always at least one piece, an
    // empty one for empty input.
    pieces << items.mid(start);
    return pieces;
}

class Compiler
{
public:
    explicit Compiler(std::vector<Node> &nodes) : nodes_(nodes) {}

    int compile(Items items)
    {
        // Groups, left to right: a "(" at the start or after an operator is evaluated and becomes its value.
        for (int i = 0;;) {
            // The group's contents are compiled first, then the whole bracketed span is replaced
            // by one Group item holding the new node's index: "2*(1+3)" becomes "2*" followed by a
            // group item.
            const int open = find(items, u'(', i);
            if (open < 0)
                break;
            const int before = lastNonBlank(items, open);
            // A "(" after anything that is not an operator stays a character, and the search moves
            // past it.
            if (before >= 0 && !isOperator(items[before])) {
                i = open + 1;
                continue;
            }
            const int close = matchingClose(items, open);
            // An unclosed bracket makes the whole expression a Fail node, reported only when
            // evaluated.
            if (close < 0)
                return fail(QStringLiteral("“(”没有对应的“)”"));
            const int inner = compile(items.mid(open + 1, close - open - 1));
            Node group;
            group.kind = Node::Group;
            group.a = inner;
            const int g = add(std::move(group));
            items.remove(open, close - open + 1);
            items.insert(open, Item{Item::Group, QChar(), g});
            i = open + 1;
        }
        // Operators are split in the order + - * / ^, so those split later bind tighter: "2+3*4"
        // splits at '+' into 2 and 3*4, giving 14. Each split is at the first occurrence from the
        // left.
        if (const int plus = findAfterContent(items, u'+'); plus >= 0)
            return binary(Node::Add, items, plus);
        if (const int minus = findAfterContent(items, u'-'); minus >= 0) {
            // A '-' directly after an operator is a sign, as in "2*-3", and falls through to the
            // '*' split.
            if (!isOperator(items[lastNonBlank(items, minus)]))
                return binary(Node::Sub, items, minus);
        }
        if (const int star = find(items, u'*'); star >= 0)
            return binary(Node::Mul, items, star);
        if (const int slash = find(items, u'/'); slash >= 0)
            return binary(Node::Div, items, slash);
        if (const int caret = find(items, u'^'); caret >= 0)
            return binary(Node::Pow, items, caret);
        const Items operand = trimmed(items);
        // A leading '-' on what is left negates the rest.
        if (!operand.isEmpty() && isChar(operand[0], u'-')) {
            Node neg;
            neg.kind = Node::Neg;
            neg.a = compile(operand.mid(1));
            return add(std::move(neg));
        }
        return leaf(operand);
    }

private:
    int add(Node node)
    {
        nodes_.push_back(std::move(node));
        return int(nodes_.size()) - 1;
    }

    int fail(const QString &reason)
    {
        Node node;
        node.kind = Node::Fail;
        node.reason = reason;
        return add(std::move(node));
    }

    int binary(Node::Kind kind, const Items &items, int at)
    {
        const int left = compile(items.mid(0, at));
        const int right = compile(items.mid(at + 1));
        Node node;
        node.kind = kind;
        node.a = left;
        node.b = right;
        return add(std::move(node));
    }

    int leaf(const Items &operand)
    {
        // An empty operand, as on the right of "2+", becomes a Fail node.
        if (operand.isEmpty())
            return fail(QStringLiteral("缺少数值"));
        // A lone group item reuses the group's node instead of adding a new one.
        if (operand.size() == 1 && operand[0].kind == Item::Group)
            return operand[0].index;
        if (operand.size() == 1 && operand[0].kind == Item::Value) {
            Node node;
            node.kind = Node::Value;
            node.a = operand[0].index;
            return add(std::move(node));
        }
        // Plain characters are parsed now; a mix of characters with slots or groups becomes a Text
        // node parsed at evaluation, so "0." followed by a slot holding 5 reads as 0.5.
        bool plain = true;
        QString text;
        for (const Item &item : operand) {
            plain = plain && item.kind == Item::Char;
            text += item.ch;
        }
        if (!plain) {
            Node node;
            node.kind = Node::Text;
            node.text = operand;
            return add(std::move(node));
        }
        const auto number = NumberText::toDouble(text);
        // Text that is not a number becomes a Fail node that names it.
        if (!number)
            return fail(QStringLiteral("“%1”不是数值").arg(text));
        Node node;
        node.kind = Node::Number;
        node.number = *number;
        return add(std::move(node));
    }

    std::vector<Node> &nodes_;
};

class Evaluator
{
public:
    Evaluator(const std::vector<Node> &nodes, const double *values, const QString &subject)
        : nodes_(nodes), values_(values), subject_(subject)
    {
    }

    double value(int index) const
    {
        const Node &node = nodes_[std::size_t(index)];
        switch (node.kind) {
        case Node::Number:
            return node.number;
        case Node::Value:
            // Without a values array any slot fails with "缺少数值"; a non-finite slot value fails
            // through checked.
            return values_ ? checked(values_[node.a]) : error(QStringLiteral("缺少数值"));
        case Node::Group:
            // A bracketed value goes through Rounded before its parent uses it; an unbracketed
            // subexpression does not.
            return Rounded(value(node.a));
        case Node::Text: {
            QString text;
            for (const Item &item : node.text) {
                if (item.kind == Item::Char)
                    text += item.ch;
                else if (item.kind == Item::Value)
                    text += PlainText(values_ ? values_[item.index] : NAN);
                else
                    text += PlainText(value(item.index));
            }
            const auto number = NumberText::toDouble(text);
            return number ? *number : error(QStringLiteral("“%1”不是数值").arg(text.trimmed()));
        }
        case Node::Fail:
            return error(node.reason);
        case Node::Add:
            return checked(value(node.a) + value(node.b));
        case Node::Sub:
            return checked(value(node.a) - value(node.b));
        case Node::Mul:
            return checked(value(node.a) * value(node.b));
        case Node::Div: {
            const double left = value(node.a);
            const double right = value(node.b);
            // The divisor is tested for zero before dividing, so x/0 reports "除数为零" instead of a
            // non-finite result.
            if (right == 0)
                return error(QStringLiteral("除数为零"));
            return checked(left / right);
        }
        case Node::Pow: {
            // The left side is evaluated first here and in Div, so its failure is the one
            // reported.
            const double left = value(node.a);
            return checked(std::pow(left, value(node.b)));
        }
        case Node::Neg:
            return -value(node.a);
        }
        // Reached only for a kind not handled above; it throws with an empty reason.
        return error(QString());
    }

private:
    double checked(double v) const
    {
        // Any infinite or NaN result of an arithmetic step throws instead of spreading into later
        // steps.
        return std::isfinite(v) ? v : error(QStringLiteral("结果不是有效数值"));
    }

    [[noreturn]] double error(const QString &reason) const { throw MBYCalcError(subject_, reason); }

    const std::vector<Node> &nodes_;
    const double *values_;
    // subject_ refers to the Formula's own text, so an Evaluator is used only within one Evaluate
    // call.
    const QString &subject_;
};

// The names put into a condition, in the order they are replaced.
struct Name {
    const char16_t *text;
    Slot slot;
};
// Longer names come before their prefixes, so "vPN" is replaced whole before "vP" or "vN" could
// take part of it.
const Name kConditionNames[] = {
    {u"vPN", vPN}, {u"vPP", vPP}, {u"vNP", vNP}, {u"vNN", vNN}, {u"vB", vB},
    {u"vN", vN},   {u"vP", vP},   {u"CO", CO},   {u"A0", A0},   {u"AS", AS},
};

// Each comparison includes its blanks, so " > " never matches inside " >= "; the index is the op
// that Test switches on (0 >, 1 <, 2 =, 3 >=, 4 <=).
const char16_t *const kComparisons[] = {u" > ", u" < ", u" = ", u" >= ", u" <= "};

// The letter stands as a word: blanks or the ends of the text on both sides.
bool hasWord(const Items &items, char16_t letter)
{
    for (int i = 0; i < items.size(); ++i) {
        if (!isChar(items[i], letter))
            continue;
        // The letter needs a blank or an end of the text on each side, so an N inside a longer
        // word does not count.
        const bool before = i == 0 || isBlank(items[i - 1]);
        const bool after = i + 1 == items.size() || isBlank(items[i + 1]);
        if (before && after)
            return true;
    }
    return false;
}

}  // namespace

Items FromText(QStringView text)
{
    Items items;
    items.reserve(text.size());
    for (QChar c : text)
        items.append(Item{Item::Char, c, 0});
    return items;
}

void Substitute(Items &items, QStringView name, int slot)
{
    // An empty name would match at every position without advancing, so it is ignored.
    if (name.isEmpty())
        return;
    Items out;
    out.reserve(items.size());
    for (int i = 0; i < items.size();) {
        if (startsAt(items, i, name)) {
            // A negative slot removes the name and puts nothing in its place.
            if (slot >= 0)
                out.append(Item{Item::Value, QChar(), slot});
            i += int(name.size());
        } else {
            out.append(items[i++]);
        }
    }
    items = std::move(out);
}

double Rounded(double value)
{
    return NumberText::generalRounded(value);
}

QString PlainText(double value)
{
    const QString text = NumberText::general(value);
    // Only an exponent form is rewritten: "1.5E-3" gives digits "15" and point -2, so "0.0015";
    // "1.5E3" gives point 4, so "1500"; "1.2345E2" gives "123.45".
    const int e = int(text.indexOf(QLatin1Char('E')));
    if (e < 0 || !std::isfinite(value))
        return text;
    QString mantissa = text.left(e);
    const int exponent = text.mid(e + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    const QString digits = QString(mantissa).remove(QLatin1Char('.'));
    const int point = 1 + exponent;  // digits before the decimal point
    QString out;
    if (point <= 0)
        out = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        out = digits + QString(point - digits.size(), QLatin1Char('0'));
    else
        out = digits.left(point) + QLatin1Char('.') + digits.mid(point);
    return negative ? QLatin1Char('-') + out : out;
}

Formula Formula::Compile(const Items &items, const QString &subject)
{
    // The nodes are held by a shared pointer, so copies of a Formula share one tree.
    auto nodes = std::make_shared<std::vector<Node>>();
    Formula f;
    f.root_ = Compiler(*nodes).compile(items);
    f.nodes_ = std::move(nodes);
    f.subject_ = subject;
    return f;
}

double Formula::Evaluate(const double *values) const
{
    // A default-constructed Formula has no nodes and fails when evaluated.
    if (!nodes_)
        throw MBYCalcError(subject_, QStringLiteral("缺少数值"));
    return Evaluator(*nodes_, values, subject_).value(root_);
}

Condition Condition::Compile(const QString &text, bool prrsControls)
{
    Condition c;
    Items items = FromText(text);
    // All named slots are replaced first, so a standalone N or P found afterwards is the well
    // under test; N wins when both stand as words.
    for (const Name &name : kConditionNames)
        Substitute(items, QStringView(name.text), name.slot);
    if (hasWord(items, u'N')) {
        c.each_ = Each::NegativeWell;
        Substitute(items, u"N", Well);
    } else if (hasWord(items, u'P')) {
        c.each_ = Each::PositiveWell;
        Substitute(items, u"P", Well);
    }
    // With PRRS controls the sample name is "PNS", otherwise "S".
    Substitute(items, prrsControls ? QStringView(u"PNS") : QStringView(u"S"), S);
    // Parts are separated by " And " with exactly that spacing and case.
    QVector<Items> parts = split(items, u" And ");
    for (const Items &part : parts) {
        std::optional<Comparison> comparison;
        // The first comparison that splits the part is used, with its first two sides; a part with
        // no comparison is kept as an empty entry.
        for (int op = 0; op < 5; ++op) {
            const QVector<Items> sides = split(part, QStringView(kComparisons[op]));
            if (sides.size() < 2)
                continue;
            comparison = Comparison{op, Formula::Compile(sides[0], text), Formula::Compile(sides[1], text)};
            break;
        }
        c.parts_.append(std::move(comparison));
    }
    return c;
}

bool Condition::Test(const double *values) const
{
    for (const auto &part : parts_) {
        // A part without a comparison makes the whole condition false.
        if (!part)
            return false;
        // Parts are tested in order and testing stops at the first that fails, so later parts are
        // not evaluated and cannot throw.
        const double left = part->left.Evaluate(values);
        const double right = part->right.Evaluate(values);
        bool holds = false;
        switch (part->op) {
        case 0:
            holds = left > right;
            break;
        case 1:
            holds = left < right;
            break;
        case 2:
            holds = left == right;
            break;
        case 3:
            holds = left >= right;
            break;
        default:
            holds = left <= right;
            break;
        }
        if (!holds)
            return false;
    }
    // A condition with no parts, such as a default one, is false; compiled text always has at
    // least one part.
    return !parts_.isEmpty();
}

}  // namespace MBYFormula
