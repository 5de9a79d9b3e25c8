#include "reports/ReportVariables.h"

#include <QRegularExpression>

ReportVariables::ReportVariables(const QStringList &names)
    : names_(names)
{
    for (const QString &n : names)
        values_.insert(n.toLower(), QString());
}

bool ReportVariables::has(const QString &name) const
{
    return values_.contains(name.toLower());
}

QString ReportVariables::literalOf(const QString &expression)
{
    if (expression.size() >= 2 && expression.startsWith(QLatin1Char('\'')) && expression.endsWith(QLatin1Char('\'')))
        return expression.mid(1, expression.size() - 2);
    return expression;
}

bool ReportVariables::setNarrow(const QString &name, const QString &expression)
{
    return setWide(name, literalOf(expression));
}

bool ReportVariables::setWide(const QString &name, const QString &value)
{
    const QString key = name.toLower();
    if (!values_.contains(key))
        return false;
    values_[key] = value;
    set_.insert(key);
    return true;
}

QString ReportVariables::value(const QString &name) const
{
    return values_.value(name.toLower());
}

bool ReportVariables::isSet(const QString &name) const
{
    return set_.contains(name.toLower());
}

QString ReportVariables::fill(const QString &pattern) const
{
    static const QRegularExpression mark(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    QString out;
    qsizetype last = 0;
    auto it = mark.globalMatch(pattern);
    while (it.hasNext()) {
        const auto m = it.next();
        out += pattern.mid(last, m.capturedStart() - last);
        const QString key = m.captured(1).toLower();
        out += values_.contains(key) ? values_.value(key) : m.captured(0);
        last = m.capturedEnd();
    }
    out += pattern.mid(last);
    return out;
}
