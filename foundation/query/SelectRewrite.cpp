#include "foundation/query/SelectRewrite.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

namespace SelectRewrite {

namespace {

// The place of the select's final ORDER BY outside parentheses and quotes (-1 when it has none), and whether a
// LIMIT follows it.
struct FinalOrder {
    qsizetype at = -1;
    bool limited = false;
};

FinalOrder finalOrder(const QString &select)
{
    const QString lower = select.toLower();
    FinalOrder found;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c == QLatin1Char('o') && i > 0 && lower[i - 1].isSpace() &&
                 QStringView(lower).mid(i).startsWith(QLatin1String("order by")))
            found.at = i;
    }
    if (found.at >= 0)
        found.limited = QStringView(lower).mid(found.at).contains(QLatin1String("limit"));
    return found;
}

// The terms of an ORDER BY, split at the commas outside parentheses and quotes.
QStringList orderTerms(const QString &terms)
{
    QStringList out;
    int depth = 0;
    bool quoted = false;
    qsizetype from = 0;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        const QChar c = terms[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        else if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            out << terms.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    out << terms.mid(from).trimmed();
    return out;
}

// A term of an ORDER BY: its expression, its direction and where it puts NULLs when it says so.
struct WrittenTerm {
    QString expr;
    bool desc = false;
    int nulls = 0;  // 1 first, -1 last, 0 as the direction puts them (SQLite's NULLs are the smallest values)
};

WrittenTerm writtenTerm(QString term)
{
    static const QRegularExpression direction(QStringLiteral("^(.*?)\\s+(asc|desc)$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nulls(QStringLiteral("^(.*?)\\s+nulls\\s+(first|last)$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    WrittenTerm t;
    if (const QRegularExpressionMatch m = nulls.match(term); m.hasMatch()) {
        term = m.captured(1);
        t.nulls = m.captured(2).compare(QLatin1String("first"), Qt::CaseInsensitive) == 0 ? 1 : -1;
    }
    if (const QRegularExpressionMatch m = direction.match(term); m.hasMatch()) {
        term = m.captured(1);
        t.desc = m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    }
    t.expr = term.trimmed();
    return t;
}

// The place of a keyword of `lower` (a statement in lower case) as a whole word at its top level, outside
// parentheses and quotes, from `from` on; -1 when there is none.
qsizetype topLevelWord(const QString &lower, QLatin1StringView word, qsizetype from = 0)
{
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && i >= from && QStringView(lower).mid(i).startsWith(word) &&
                   (i == 0 || !wordChar(lower[i - 1])) &&
                   (i + word.size() >= lower.size() || !wordChar(lower[i + word.size()]))) {
            return i;
        }
    }
    return -1;
}

}  // namespace

QString CountedPart(const QString &select)
{
    // The last ORDER BY outside parentheses, unless a LIMIT follows it (then the order decides the rows).
    const FinalOrder order = finalOrder(select);
    if (order.at < 0 || order.limited)
        return select;
    return select.left(order.at);
}

QString OrderedBy(const QString &select, int column, Qt::SortOrder order)
{
    // By the result column's number: a column of any table of the select, or a calculated one, without its name.
    const QString term = QString::number(column + 1) + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    const FinalOrder final = finalOrder(select);
    if (final.limited)
        return QStringLiteral("SELECT * FROM (") + select + QStringLiteral(") ORDER BY ") + term;
    if (final.at < 0)
        return select + QStringLiteral(" ORDER BY ") + term;
    return select.left(final.at) + QStringLiteral("ORDER BY ") + term + QStringLiteral(", ") +
           select.mid(final.at + 8).trimmed();
}

QString Reversed(const QString &select)
{
    const FinalOrder final = finalOrder(select);
    if (final.at < 0 || final.limited)
        return {};
    QStringList reversed;
    for (const QString &term : orderTerms(select.mid(final.at + 8))) {
        const WrittenTerm t = writtenTerm(term);
        reversed << t.expr + (t.desc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) +
                        (t.nulls > 0 ? QStringLiteral(" NULLS LAST")
                                     : t.nulls < 0 ? QStringLiteral(" NULLS FIRST") : QString());
    }
    return select.left(final.at) + QStringLiteral("ORDER BY ") + reversed.join(QStringLiteral(", "));
}

OrderTerm ReversedTerm(OrderTerm t)
{
    t.desc = !t.desc;
    t.nullsFirst = !t.nullsFirst;
    return t;
}

QString TermOrder(const QString &ref, bool desc, bool nullsFirst)
{
    QString out = ref + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (nullsFirst == desc)
        out += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    return out;
}

QString IndexStart(const QString &bound)
{
    return QStringLiteral("likelihood(") + bound + QStringLiteral(", 0.001)");
}

QString QuotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

Segments RowsAfter(const QVector<OrderTerm> &terms, const QVector<QVariant> &key, bool inclusive)
{
    QString rest = inclusive ? QStringLiteral("1") : QStringLiteral("0");
    QVariantList restValues;
    for (qsizetype i = key.size() - 1; i >= 1; --i) {
        const OrderTerm &t = terms[i];
        const QVariant &v = key[i];
        if (v.isNull()) {
            const QString after = t.nullsFirst ? t.ref + QStringLiteral(" IS NOT NULL") : QStringLiteral("0");
            rest = QStringLiteral("(%1 OR (%2 IS NULL AND %3))").arg(after, t.ref, rest);
            continue;
        }
        QString after = t.ref + (t.desc ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
        if (!t.nullsFirst)
            after = QStringLiteral("(%1 OR %2 IS NULL)").arg(after, t.ref);
        rest = QStringLiteral("(%1 OR (%2 = ? AND %3))").arg(after, t.ref, rest);
        restValues = QVariantList{v, v} + restValues;
    }
    const OrderTerm &t = terms[0];
    const QVariant &v = key[0];
    Segments out;
    if (v.isNull()) {
        if (rest != QLatin1String("0"))
            out.append({t.ref + QStringLiteral(" IS NULL") +
                            (rest == QLatin1String("1") ? QString() : QStringLiteral(" AND ") + rest),
                        restValues});
        if (t.nullsFirst)
            out.append({t.ref + QStringLiteral(" IS NOT NULL"), {}});
        return out;
    }
    const QString strict = t.ref + (t.desc ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
    const QString from = IndexStart(t.ref + (t.desc ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?")));
    if (rest == QLatin1String("0"))
        out.append({IndexStart(strict), {v}});
    else if (rest == QLatin1String("1"))
        out.append({from, {v}});
    else
        out.append({QStringLiteral("%1 AND (%2 OR (%3 = ? AND %4))").arg(from, strict, t.ref, rest),
                    QVariantList{v, v, v} + restValues});
    if (!t.nullsFirst)
        out.append({t.ref + QStringLiteral(" IS NULL"), {}});
    return out;
}

KeyedOrder KeyedOrder::Of(const QString &ordered, const QString &countStatement, bool unique)
{
    KeyedOrder o;
    o.ordered = ordered;
    o.count = countStatement;
    o.unique = unique;
    o.keyed = ordered;
    if (!unique)
        return o;
    const FinalOrder final = finalOrder(ordered);
    const QString lower = ordered.toLower();
    const qsizetype select = topLevelWord(lower, QLatin1String("select"));
    const qsizetype from = topLevelWord(lower, QLatin1String("from"));
    if (final.at < 0 || final.limited || select != 0 || from < 0)
        return o;
    // Only a plain select takes columns beside its own: a DISTINCT, a grouped or a compound one would give other
    // rows with them.
    for (const char *word : {"distinct", "group", "union", "intersect", "except", "window"})
        if (topLevelWord(lower, QLatin1String(word)) >= 0)
            return o;
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString columns = lower.mid(select, from - select);
    QStringList added;
    for (const QString &written : orderTerms(ordered.mid(final.at + 8))) {
        const WrittenTerm w = writtenTerm(written);
        const QString &term = w.expr;
        OrderTerm t;
        t.desc = w.desc;
        t.nullsFirst = w.nulls != 0 ? w.nulls > 0 : !t.desc;
        if (number.match(term).hasMatch()) {
            t.resultColumn = term.toInt() - 1;
        } else {
            // A name that is also a result column's alias means that column in an ORDER BY but a table's column
            // among the columns: such an order is not sought.
            if (name.match(term).hasMatch() &&
                QRegularExpression(QStringLiteral("\\bas\\s+") + QRegularExpression::escape(term.toLower()) +
                                   QStringLiteral("\\b"))
                    .match(columns)
                    .hasMatch())
                return o;
            t.added = int(added.size());
            t.ref = QStringLiteral("qlist_key%1").arg(t.added);
            added << term + QStringLiteral(" AS ") + t.ref;
        }
        o.terms << t;
    }
    o.added = int(added.size());
    if (!added.isEmpty())
        o.keyed = QStringView(ordered).left(from).trimmed().toString() + QStringLiteral(", ") + added.join(QStringLiteral(", ")) +
                  QLatin1Char(' ') + ordered.mid(from);
    o.inner = CountedPart(o.keyed);
    o.lookup = o.inner;
    // A count statement of the form "select count(*) from ..." reads the same rows without the joins that only add
    // columns: the keys are counted along it, with the terms as its columns.
    const QString count = countStatement.trimmed();
    const QString countLower = count.toLower();
    const qsizetype countFrom = topLevelWord(countLower, QLatin1String("from"));
    static const QRegularExpression counted(QStringLiteral("^select\\s+count\\(\\*\\)\\s+from\\b"));
    bool lean = counted.match(countLower).hasMatch() && countFrom > 0 && added.size() == o.terms.size();
    for (const char *word : {"distinct", "group", "union", "intersect", "except", "window", "order", "limit"})
        lean = lean && topLevelWord(countLower, QLatin1String(word)) < 0;
    if (lean)
        o.lookup = QStringLiteral("SELECT ") + added.join(QStringLiteral(", ")) + QLatin1Char(' ') + count.mid(countFrom);
    o.valid = true;
    return o;
}

}  // namespace SelectRewrite
