/*
 * Accumulates SQL filter clauses with "?" marks together with their bound values, in call order.
 * Every builder returns the same object, so calls chain, and text() and where() join the clauses
 * with " and ". Values are kept flat in clause order, so they pair with the marks as long as each
 * clause brings as many values as it has "?" marks.
 */
#include "foundation/query/QueryCondition.h"

#include "foundation/text/DateText.h"

bool QueryCondition::IsChosen(const QString &text)
{
    const QString t = text.trimmed();
    // Example: "  全部 " trims to "全部" and is not chosen; "" and "   " are not chosen either.
    return !t.isEmpty() && t != QStringLiteral("全部");
}

QueryCondition &QueryCondition::add(const QString &clause, const QVariantList &values)
{
    // In parentheses, so that a clause with "or" stays one term among the others.
    return push(QLatin1Char('(') + clause + QLatin1Char(')'), values);
}

QueryCondition &QueryCondition::push(const QString &clause, const QVariantList &values)
{
    clauses_ << clause;
    // The values are appended one by one, keeping values_ a flat list matched to the marks across
    // all clauses.
    values_ << values;
    return *this;
}

QueryCondition &QueryCondition::fromDate(const QString &column, const QDate &date)
{
    if (date.isValid())
        push(column + QStringLiteral(" >= ?"), {DateText::FormatDate(date)});
    return *this;
}

QueryCondition &QueryCondition::toDate(const QString &column, const QDate &date)
{
    if (date.isValid())
        push(column + QStringLiteral(" < ?"), {DateText::FormatDate(date.addDays(1))});
    return *this;
}

QueryCondition &QueryCondition::equals(const QString &column, const QVariant &value)
{
    return push(column + QStringLiteral(" = ?"), {value});
}

QueryCondition &QueryCondition::contains(const QString &column, const QString &text)
{
    return push(column + QStringLiteral(" like ?"), {QLatin1Char('%') + text + QLatin1Char('%')});
}

QueryCondition &QueryCondition::equalsIfChosen(const QString &column, const QString &text)
{
    return IsChosen(text) ? equals(column, text) : *this;
}

QueryCondition &QueryCondition::containsIfChosen(const QString &column, const QString &text)
{
    return IsChosen(text) ? contains(column, text) : *this;
}

QueryCondition &QueryCondition::append(const QueryCondition &other)
{
    // Both lists are appended in step, so the pairing of marks and values carries over.
    clauses_ << other.clauses_;
    values_ << other.values_;
    return *this;
}

QString QueryCondition::text() const
{
    return clauses_.join(QStringLiteral(" and "));
}

QString QueryCondition::where() const
{
    return clauses_.isEmpty() ? QString() : QStringLiteral(" where ") + text();
}
