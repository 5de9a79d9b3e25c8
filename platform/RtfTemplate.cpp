/*
 * Fills an RTF template whose bracketed marks stand for values. fill() parses the bytes into a
 * tree of Node (text, marks, SCAN and IF blocks), and render() walks that tree, copying text as it
 * stands and writing each mark's value escaped for RTF. Values come from evaluate(), which tries
 * the Arithmetic parser and falls back to valueOf for quoted texts, numbers, function calls,
 * set:field references and variables. Variables and data sets are registered before filling.
 * During a SCAN, visible_ and current_ hold the scanned set's rows and current row, which field
 * references and linked detail sets read. generate() reads a template file and writes the result
 * through DurableFile.
 */
#include "platform/RtfTemplate.h"

#include "platform/DurableFile.h"
#include "platform/RtfText.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <optional>

// A piece of the parsed template: children is the body of a Scan or an If, and otherwise is the
// part of an If after ELSE.
struct RtfTemplate::Node {
    enum class Kind { Text, Mark, Scan, If };
    Kind kind = Kind::Text;
    QByteArray text;  // Text: bytes as they stand
    QString expr;     // Mark: expression; Scan: set name; If: condition
    QList<Node> children;
    QList<Node> otherwise;
};

namespace {

const QRegularExpression &identifier()
{
    // A name, optionally followed by ':' or '.' and a field, made of letters, digits, underscores
    // and CJK ideographs; the first character is no digit.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_\\x{4e00}-\\x{9fff}][\\w\\x{4e00}-\\x{9fff}]*([:.][\\w\\x{4e00}-\\x{9fff}]+)?$"));
    return re;
}

const QRegularExpression &call()
{
    // A function name and everything between its first '(' and the final ')'; the arguments may
    // span lines.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_]\\w*)\\s*\\((.*)\\)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

bool isArithmetic(const QString &text);

// Decides whether a bracketed text is a template mark; any other bracketed text stays in the
// output as written.
bool isMark(const QString &inner)
{
    const QString t = inner.trimmed();
    if (t.isEmpty())
        return false;
    const QString upper = t.toUpper();
    // Keywords match in any case, and SCAN and IF need a space before their argument.
    if (upper == QLatin1String("ENDSCAN") || upper == QLatin1String("ELSE") || upper == QLatin1String("ENDIF")
        || upper.startsWith(QLatin1String("SCAN ")) || upper.startsWith(QLatin1String("IF ")))
        return true;
    return identifier().match(t).hasMatch() || call().match(t).hasMatch() || isArithmetic(t);
}

// Splits "a, 'b,c', F(x, y)" at the top-level commas.
QStringList splitArguments(const QString &text)
{
    QStringList out;
    QString current;
    int depth = 0;
    bool quoted = false;
    // Quotes and parentheses stay in the pieces; only commas outside both split. Example: "a,
    // 'b,c', F(x, y)" gives "a", "'b,c'" and "F(x, y)".
    for (QChar c : text) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('(')) {
            ++depth;
        } else if (!quoted && c == QLatin1Char(')')) {
            --depth;
        } else if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // An empty text gives no arguments, while "a," gives "a" and an empty last argument.
    if (!current.trimmed().isEmpty() || !out.isEmpty())
        out << current.trimmed();
    return out;
}

QString numberText(double value)
{
    // Up to 15 significant digits, so 3.0 gives "3" and 0.1 + 0.2 gives "0.3".
    return QString::number(value, 'g', 15);
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Arithmetic on the values of a mark: + - * / and parentheses over operands (names, fields, 'texts', numbers and
// function calls). An expression without an operator keeps its operand's text; with one, operands are read as
// numbers (an empty value counts 0) and the result is written in the general form. A text that is no number or a
// division by 0 gives an empty result.
class Arithmetic
{
public:
    Arithmetic(const QString &text, std::function<QString(const QString &)> operand)
        : text_(text)
        , operand_(std::move(operand))
    {
    }

    // The value, or nothing when the text is not an expression.
    std::optional<QString> run()
    {
        pos_ = 0;
        const auto v = sum();
        skip();
        // The whole text must be consumed: "a b" parses a, stops at b, and is no expression.
        if (!v || pos_ != text_.size())
            return std::nullopt;
        // Example: "(a)" keeps a's text, while "1+2" gives "3".
        return v->arithmetic ? (v->valid ? numberText(v->number) : QString()) : v->text;
    }
    bool sawOperator() const { return operators_ > 0; }

private:
    struct Val {
        QString text;
        bool arithmetic = false;
        bool valid = true;
        double number = 0;
    };

    // An empty text counts 0; any other text must convert wholly to a number.
    static double number(const Val &v, bool &ok)
    {
        if (v.arithmetic) {
            ok = v.valid;
            return v.number;
        }
        const QString t = v.text.trimmed();
        ok = true;
        return t.isEmpty() ? 0 : t.toDouble(&ok);
    }

    Val combine(const Val &l, const Val &r, QChar op)
    {
        // The count rises even when the result is invalid, so sawOperator reports the form of the
        // text, not its outcome.
        ++operators_;
        bool okl = false, okr = false;
        const double a = number(l, okl), b = number(r, okr);
        Val v;
        v.arithmetic = true;
        // A non-number operand or a division by 0 makes the result invalid, which run() writes as
        // an empty text.
        v.valid = okl && okr && !(op == QLatin1Char('/') && b == 0);
        if (v.valid)
            v.number = op == QLatin1Char('+') ? a + b : op == QLatin1Char('-') ? a - b : op == QLatin1Char('*') ? a * b : a / b;
        return v;
    }

    void skip()
    {
        while (pos_ < text_.size() && text_.at(pos_).isSpace())
            ++pos_;
    }
    bool at(char c)
    {
        skip();
        return pos_ < text_.size() && text_.at(pos_) == QLatin1Char(c);
    }

    // Precedence comes from the descent (sums over products over unary terms), and each loop is
    // left-associative, so "8-2-1" is 5.
    std::optional<Val> sum()
    {
        auto l = product();
        while (l && (at('+') || at('-'))) {
            const QChar op = text_.at(pos_++);
            const auto r = product();
            if (!r)
                return std::nullopt;
            l = combine(*l, *r, op);
        }
        return l;
    }

    std::optional<Val> product()
    {
        auto l = unary();
        while (l && (at('*') || at('/'))) {
            const QChar op = text_.at(pos_++);
            const auto r = unary();
            if (!r)
                return std::nullopt;
            l = combine(*l, *r, op);
        }
        return l;
    }

    std::optional<Val> unary()
    {
        // A sign is an operation on an empty value, which counts 0: "-x" is 0 - x and counts as an
        // operator.
        if (at('-') || at('+')) {
            const QChar op = text_.at(pos_++);
            const auto v = unary();
            if (!v)
                return std::nullopt;
            return combine(Val{}, *v, op);
        }
        if (at('(')) {
            ++pos_;
            const auto v = sum();
            if (!v || !at(')'))
                return std::nullopt;
            ++pos_;
            return v;
        }
        return operand();
    }

    std::optional<Val> operand()
    {
        skip();
        const qsizetype start = pos_;
        if (pos_ >= text_.size())
            return std::nullopt;
        const QChar c = text_.at(pos_);
        if (c == QLatin1Char('\'')) {
            // A quoted text runs to the next quote, and the operand keeps its quotes, which
            // valueOf removes.
            const qsizetype end = text_.indexOf(QLatin1Char('\''), pos_ + 1);
            if (end < 0)
                return std::nullopt;
            pos_ = end + 1;
        } else if (c.isDigit() || c == QLatin1Char('.')) {
            // Digits and dots only, so a text such as "1.2.3" is taken whole as one operand.
            while (pos_ < text_.size() && (text_.at(pos_).isDigit() || text_.at(pos_) == QLatin1Char('.')))
                ++pos_;
        } else if (isNameChar(c)) {
            while (pos_ < text_.size() && isNameChar(text_.at(pos_)))
                ++pos_;
            // A set and a field joined by ':' or '.' form one operand.
            if (pos_ + 1 < text_.size() && (text_.at(pos_) == QLatin1Char(':') || text_.at(pos_) == QLatin1Char('.'))
                && isNameChar(text_.at(pos_ + 1))) {
                ++pos_;
                while (pos_ < text_.size() && isNameChar(text_.at(pos_)))
                    ++pos_;
            } else if (at('(')) {
                // A call: up to the matching parenthesis outside quotes.
                int depth = 0;
                // at('(') has already skipped spaces, so "F (x)" is a call too.
                bool quoted = false;
                for (; pos_ < text_.size(); ++pos_) {
                    const QChar k = text_.at(pos_);
                    if (k == QLatin1Char('\''))
                        quoted = !quoted;
                    else if (!quoted && k == QLatin1Char('('))
                        ++depth;
                    else if (!quoted && k == QLatin1Char(')') && --depth == 0)
                        break;
                }
                if (pos_ >= text_.size())
                    return std::nullopt;
                ++pos_;
            }
        } else {
            return std::nullopt;
        }
        // The slice may end in spaces skipped while looking for '(' after a name; valueOf trims
        // them.
        return Val{operand_(text_.mid(start, pos_ - start))};
    }

    QString text_;
    std::function<QString(const QString &)> operand_;
    qsizetype pos_ = 0;
    int operators_ = 0;
};

// A mark that is an arithmetic expression (and not a plain name, which the other forms cover).
bool isArithmetic(const QString &text)
{
    // Only the form is checked here, so every operand resolves to an empty text.
    Arithmetic a(text, [](const QString &) { return QString(); });
    // A lone operand fails sawOperator, so "a" stays a name and "F(x)" stays a call.
    return a.run().has_value() && a.sawOperator();
}

}  // namespace

void RtfTemplate::addVariableLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        // The value is everything after the first '=', untrimmed; a line without '=' or beginning
        // with it is skipped.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq > 0)
            setVariable(line.left(eq).trimmed(), line.mid(eq + 1));
    }
}

void RtfTemplate::setVariable(const QString &name, const QString &value)
{
    // Keys are lower-case with '.' turned into ':', so "A.b" and "a:B" name the same variable.
    variables_.insert(QString(name).replace(QLatin1Char('.'), QLatin1Char(':')).toLower(), value);
}

void RtfTemplate::setVariable(const QString &name, double number)
{
    setVariable(name, numberText(number));
}

QString RtfTemplate::variable(const QString &name) const
{
    return variables_.value(QString(name).replace(QLatin1Char('.'), QLatin1Char(':')).toLower());
}

void RtfTemplate::addDataSet(const RtfDataSet &set)
{
    // A set of the same name in any case is replaced in place, keeping its position.
    for (int i = 0; i < sets_.size(); ++i)
        if (sets_[i].name.compare(set.name, Qt::CaseInsensitive) == 0) {
            sets_[i] = set;
            return;
        }
    sets_.append(set);
}

QString RtfTemplate::GetCaptionNum(const QString &text)
{
    static const QString numerals = QStringLiteral("0一二三四五六七八九");
    QString out = text;
    // Each digit 1 to 9 becomes the character at its index in numerals; 0 and all other characters
    // stay.
    for (QChar &c : out)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            c = numerals.at(c.unicode() - '0');
    return out;
}

QString RtfTemplate::Div(double a, double b, int precision)
{
    if (b == 0)
        return QStringLiteral("N/A");
    // The share of a in b as a percentage: Div(1, 3, 2) gives "33.33", and a negative precision
    // counts as 0.
    return QString::asprintf("%.*f", std::max(0, precision), a * 100 / b);
}

QList<QStringList> RtfTemplate::rowsOf(const RtfDataSet &set) const
{
    // A set without a master gives all its rows.
    if (set.masterSet.isEmpty())
        return set.rows;
    const QString master = set.masterSet.toLower();
    const RtfDataSet *m = nullptr;
    for (const RtfDataSet &s : sets_)
        if (s.name.toLower() == master)
            m = &s;
    // A detail set gives rows only while its master is being scanned: those whose linkField equals
    // the masterField of the master's current row.
    if (!m || !current_.contains(master))
        return {};
    const QList<QStringList> &masterRows = visible_.value(master);
    const int row = current_.value(master);
    // Field names match exactly here, unlike the case-insensitive lookup in valueOf.
    const int mf = int(m->fields.indexOf(set.masterField));
    const int lf = int(set.fields.indexOf(set.linkField));
    if (row < 0 || row >= masterRows.size() || mf < 0 || lf < 0)
        return {};
    const QString key = masterRows[row].value(mf);
    QList<QStringList> out;
    for (const QStringList &r : set.rows)
        if (r.value(lf) == key)
            out << r;
    return out;
}

QString RtfTemplate::valueOf(const QString &token)
{
    const QString t = token.trimmed();
    // Tried in this order: a quoted literal, a number, a function call, a set:field reference,
    // then a variable.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        return t.mid(1, t.size() - 2);
    bool number = false;
    t.toDouble(&number);
    if (number)
        return t;
    if (call().match(t).hasMatch())
        return callFunction(t);
    const QString name = QString(t).replace(QLatin1Char('.'), QLatin1Char(':'));
    const int colon = int(name.indexOf(QLatin1Char(':')));
    if (colon > 0) {
        const QString setName = name.left(colon).toLower();
        const QString field = name.mid(colon + 1);
        for (const RtfDataSet &s : sets_)
            if (s.name.toLower() == setName) {
                const int f = int(s.fields.indexOf(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(field)),
                                                                    QRegularExpression::CaseInsensitiveOption)));
                // Inside a scan of the set, the scanned rows and current row are read; outside
                // one, the rows from rowsOf and row 0.
                const QList<QStringList> rows = visible_.contains(setName) ? visible_.value(setName) : rowsOf(s);
                const int row = current_.value(setName, 0);
                if (f >= 0 && row >= 0 && row < rows.size())
                    return rows[row].value(f);
                // A known set with an unknown field or an out-of-range row gives an empty value
                // and never falls through to a variable.
                return {};
            }
    }
    // A name without a set, or whose set is unknown, is looked up as a variable; an unknown name
    // is empty.
    return variables_.value(name.toLower());
}

QString RtfTemplate::evaluate(const QString &expression)
{
    Arithmetic arithmetic(expression, [this](const QString &token) { return valueOf(token); });
    if (const auto value = arithmetic.run())
        return *value;
    // A text the arithmetic parser rejects is read whole as one token.
    return valueOf(expression);
}

QString RtfTemplate::callFunction(const QString &expression)
{
    const auto m = call().match(expression.trimmed());
    if (!m.hasMatch())
        return valueOf(expression);
    const QString fn = m.captured(1).toLower();
    const QStringList args = splitArguments(m.captured(2));
    // arg evaluates an argument, while varName takes it as written, as the name of a variable to
    // set.
    auto arg = [&](int i) { return i < args.size() ? evaluate(args[i]) : QString(); };
    auto varName = [&](int i) { return i < args.size() ? args[i].trimmed() : QString(); };
    // Example: GenIndex(n) with n at "4" sets n to "5" and writes it; an unset n gives "1".
    if (fn == QLatin1String("genindex")) {
        const QString v = numberText(arg(0).toDouble() + 1);
        setVariable(varName(0), v);
        return v;
    }
    if (fn == QLatin1String("initindex")) {
        setVariable(varName(0), QStringLiteral("0"));
        return QStringLiteral("0");
    }
    if (fn == QLatin1String("getcaptionnum"))
        return GetCaptionNum(arg(0));
    if (fn == QLatin1String("div"))
        return Div(arg(0).toDouble(), arg(1).toDouble(), arg(2).toInt());
    if (fn == QLatin1String("sametext"))
        return arg(0).compare(arg(1), Qt::CaseInsensitive) == 0 ? QStringLiteral("true") : QStringLiteral("false");
    if (fn == QLatin1String("initvar")) {
        const QString v = arg(1);
        setVariable(varName(0), v);
        return v;
    }
    // An unknown function is written back as the mark it came from, brackets included.
    return QStringLiteral("[") + expression + QStringLiteral("]");
}

bool RtfTemplate::truthy(const QString &value) const
{
    const QString v = value.trimmed().toLower();
    // Only an empty text, "false" and "0" are false, in any case and spacing, so "0.0" is true.
    return !v.isEmpty() && v != QLatin1String("false") && v != QLatin1String("0");
}

void RtfTemplate::render(const QList<Node> &nodes, QByteArray &out)
{
    for (const Node &node : nodes) {
        switch (node.kind) {
        case Node::Kind::Text:
            out += node.text;
            break;
        case Node::Kind::Mark:
            // Mark values are escaped for RTF, while template text is copied as it stands.
            out += RtfText::escape(evaluate(node.expr));
            break;
        case Node::Kind::If:
            render(truthy(evaluate(node.expr)) ? node.children : node.otherwise, out);
            break;
        case Node::Kind::Scan: {
            const QString key = node.expr.trimmed().toLower();
            const RtfDataSet *set = nullptr;
            for (const RtfDataSet &s : sets_)
                if (s.name.toLower() == key)
                    set = &s;
            // A SCAN of an unknown set writes nothing of its body.
            if (!set)
                break;
            const QList<QStringList> rows = rowsOf(*set);
            // The outer state of the same set is saved and restored, so a nested SCAN of that set
            // leaves the outer loop's row as it was.
            const bool hadRows = visible_.contains(key);
            const QList<QStringList> savedRows = visible_.value(key);
            const int savedRow = current_.value(key, 0);
            visible_.insert(key, rows);
            // A set without rows writes the body no times.
            for (int i = 0; i < rows.size(); ++i) {
                current_.insert(key, i);
                render(node.children, out);
            }
            if (hadRows) {
                visible_.insert(key, savedRows);
                current_.insert(key, savedRow);
            } else {
                visible_.remove(key);
                current_.remove(key);
            }
            break;
        }
        }
    }
}

QByteArray RtfTemplate::fill(const QByteArray &templateText)
{
    // Parse into a tree of text, marks, scans and conditions.
    QList<Node> root;
    // stack holds the node list being filled at each level; open and inElse run parallel to it,
    // one entry per open block.
    QList<QList<Node> *> stack{&root};
    QList<Node *> open;  // the scan or if node of each level above the root
    QList<bool> inElse;
    qsizetype pos = 0;
    QByteArray text;
    auto flushText = [&] {
        if (!text.isEmpty()) {
            Node n;
            n.text = text;
            stack.last()->append(n);
            text.clear();
        }
    };
    while (pos < templateText.size()) {
        const qsizetype start = templateText.indexOf('[', pos);
        if (start < 0) {
            text += templateText.mid(pos);
            break;
        }
        const qsizetype end = templateText.indexOf(']', start + 1);
        const qsizetype nextOpen = templateText.indexOf('[', start + 1);
        // A '[' with no ']', or with another '[' before it, is kept as text, and the search
        // resumes after it, so "[[a]" yields "[" and the mark a.
        if (end < 0 || (nextOpen >= 0 && nextOpen < end)) {
            text += templateText.mid(pos, start + 1 - pos);
            pos = start + 1;
            continue;
        }
        const QString inner = QString::fromLatin1(templateText.mid(start + 1, end - start - 1));
        text += templateText.mid(pos, start - pos);
        pos = end + 1;
        if (!isMark(inner)) {
            // Brackets holding no mark stay in the output together with their contents.
            text += templateText.mid(start, end + 1 - start);
            continue;
        }
        flushText();
        const QString t = inner.trimmed();
        const QString upper = t.toUpper();
        if (upper.startsWith(QLatin1String("SCAN ")) || upper.startsWith(QLatin1String("IF "))) {
            Node n;
            n.kind = upper.startsWith(QLatin1String("SCAN ")) ? Node::Kind::Scan : Node::Kind::If;
            // The argument is the text after the keyword's space, so "SCAN Items" scans Items.
            n.expr = t.mid(t.indexOf(QLatin1Char(' ')) + 1).trimmed();
            stack.last()->append(n);
            // The block's body goes to its children until ELSE or an end mark; a block never
            // closed runs to the template's end.
            Node *added = &stack.last()->last();
            open.append(added);
            inElse.append(false);
            stack.append(&added->children);
        } else if ((upper == QLatin1String("ENDSCAN") || upper == QLatin1String("ENDIF")) && !open.isEmpty()) {
            // Any end mark closes the innermost block, whichever keyword it names.
            stack.removeLast();
            open.removeLast();
            inElse.removeLast();
        } else if (upper == QLatin1String("ELSE") && !open.isEmpty() && open.last()->kind == Node::Kind::If
                   && !inElse.last()) {
            // Only one ELSE is taken per IF; an ELSE inside a SCAN, or a second ELSE, falls to the
            // dropped branch below.
            stack.last() = &open.last()->otherwise;
            inElse.last() = true;
        } else if (upper == QLatin1String("ENDSCAN") || upper == QLatin1String("ENDIF") || upper == QLatin1String("ELSE")) {
            continue;  // unbalanced: dropped
        } else {
            Node n;
            n.kind = Node::Kind::Mark;
            n.expr = t;
            stack.last()->append(n);
        }
    }
    // Keeps the text after the last mark.
    flushText();
    QByteArray out;
    render(root, out);
    return out;
}

bool RtfTemplate::generate(const QString &templateFile, const QString &outputFile, QString *error)
{
    QFile in(templateFile);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = templateFile + QStringLiteral(": ") + in.errorString();
        return false;
    }
    // The template is read whole and filled in memory before anything is written.
    const QByteArray filled = fill(in.readAll());
    QString failure;
    if (!DurableFile::Write(outputFile, filled, std::nullopt, &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    return true;
}
