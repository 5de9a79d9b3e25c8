/*
 * Stores one report's declared names, each with a value and a set flag at the same place, and
 * prints them into layout text. Every lookup goes through indexOf. setNarrow strips quotes with
 * literalOf and then stores the value as setWide does. fill reads only the pattern, never the
 * values it inserts.
 */
#include "reports/ReportVariables.h"

// Values start empty and unset at the names' places, so a declared name that was never set reads
// as empty, and fill still replaces it with nothing.
ReportVariables::ReportVariables(const QStringList &names)
    : names_(names)
    , values_(names.size())
    , set_(names.size(), false)
{
}

qsizetype ReportVariables::indexOf(QStringView name) const
{
    // Lengths are compared first, so only names of equal length reach the case-insensitive
    // compare.
    for (qsizetype i = 0; i < names_.size(); ++i)
        if (names_[i].size() == name.size() && QStringView(names_[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ReportVariables::has(const QString &name) const
{
    return indexOf(name) >= 0;
}

QString ReportVariables::literalOf(const QString &expression)
{
    // At least two characters: a lone "'" stays as it is, and "''" gives an empty value.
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
    const qsizetype i = indexOf(name);
    // An undeclared name changes nothing and reports false.
    if (i < 0)
        return false;
    values_[i] = value;
    set_[i] = true;
    return true;
}

QString ReportVariables::value(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QString() : values_[i];
}

bool ReportVariables::isSet(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i >= 0 && set_[i];
}

QString ReportVariables::fill(const QString &pattern) const
{
    // Each "[Name]" (a letter or "_", then letters, digits and "_") of a declared name takes its value; any other
    // text stays as it stands.
    const auto nameStart = [](QChar c) { return (c.isLetter() && c.unicode() < 128) || c == QLatin1Char('_'); };
    const auto nameGoesOn = [&](QChar c) { return nameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); };
    QString out;
    qsizetype last = 0;
    for (qsizetype open = pattern.indexOf(QLatin1Char('[')); open >= 0;
         open = pattern.indexOf(QLatin1Char('['), open + 1)) {
        qsizetype end = open + 1;
        if (end >= pattern.size() || !nameStart(pattern[end]))
            continue;
        while (end < pattern.size() && nameGoesOn(pattern[end]))
            ++end;
        if (end >= pattern.size() || pattern[end] != QLatin1Char(']'))
            continue;
        const qsizetype i = indexOf(QStringView(pattern).sliced(open + 1, end - open - 1));
        if (i < 0)
            continue;
        // Example: "NO [RecheckNo]!" with RecheckNo "R7" copies "NO ", then "R7", and resumes
        // after the ']' to end as "NO R7!".
        out += QStringView(pattern).sliced(last, open - last);
        // Values go to out and are never scanned, so a value that holds "[Name]" prints as it
        // stands.
        out += values_[i];
        last = end + 1;
        open = end;
    }
    // Nothing was replaced: the pattern is returned whole.
    if (last == 0)
        return pattern;
    out += QStringView(pattern).sliced(last);
    return out;
}
