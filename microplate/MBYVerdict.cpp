/*
 * Maps verdict numbers, reasons for a missing value and causes of a bound to their Chinese words,
 * and turns a result value with its bound into the text that is shown and stored, and that text
 * back into its bound. SampleLine joins these into the one line a sample shows.
 */
#include "microplate/MBYVerdict.h"

#include "foundation/text/NumberText.h"

#include <QStringList>

namespace MBYVerdict {

QString Name(int verdict)
{
    switch (verdict) {
    case 0: return QStringLiteral("可疑");
    case 1: return QStringLiteral("阴性");
    case 2: return QStringLiteral("阳性");
    default: return {};
    }
}

QString NoVerdictName()
{
    return QStringLiteral("未判定");
}

QString NoValueText(NoValue why)
{
    switch (why) {
    case NoValue::None: break;
    case NoValue::NoCurve: return QStringLiteral("无标准曲线");
    case NoValue::NotConvertible: return QStringLiteral("无法换算");
    case NoValue::BelowRange: return QStringLiteral("低于曲线范围");
    case NoValue::AboveRange: return QStringLiteral("高于曲线范围");
    case NoValue::InvalidTest: return QStringLiteral("试验无效");
    case NoValue::NotMonotonic: return QStringLiteral("标准曲线在标准品之间不单调");
    case NoValue::NotRead: return QStringLiteral("未读取");
    }
    return {};
}

QString BoundCauseText(BoundCause why)
{
    switch (why) {
    case BoundCause::None: break;
    case BoundCause::ODBeyondStandards: return QStringLiteral("吸光度超出标准品范围");
    case BoundCause::BeyondCurve: return QStringLiteral("吸光度超出标准曲线范围");
    case BoundCause::NotPositive: return QStringLiteral("标准曲线换算的浓度不大于0");
    case BoundCause::BeyondConcentrations: return QStringLiteral("标准曲线换算的浓度超出标准品浓度范围");
    }
    return {};
}

// Only numbers in the span from NoCurve to NotMonotonic are converted; any other reads as None, so
// an unknown stored number shows no reason.
NoValue NoValueOf(int stored)
{
    return stored >= int(NoValue::NoCurve) && stored <= int(NoValue::NotMonotonic) ? NoValue(stored) : NoValue::None;
}

// A bound keeps the number's shortest form after its sign (Below with 0.5 gives "<0.5"), while a
// measured 0.8 gives "0.800"; BoundOf reads the sign back.
QString ResultText(double value, ValueBound bound)
{
    switch (bound) {
    case ValueBound::Below: return QLatin1Char('<') + NumberText::general(value);
    case ValueBound::Above: return QLatin1Char('>') + NumberText::general(value);
    case ValueBound::None: break;
    }
    return NumberText::fixed(value, 3);
}

ValueBound BoundOf(const QString &result)
{
    // Leading blanks are trimmed, so " <0.5" still reads as Below.
    const QString text = result.trimmed();
    if (text.startsWith(QLatin1Char('<')))
        return ValueBound::Below;
    if (text.startsWith(QLatin1Char('>')))
        return ValueBound::Above;
    return ValueBound::None;
}

// A reason for no value replaces everything else; otherwise the result and unit come first, then
// the verdict name, or "未判定" only when there is a result and no known verdict. "<0.5", "μg/kg", 1
// gives "<0.5 μg/kg 阴性"; an empty result with verdict -1 gives an empty line.
QString SampleLine(const QString &result, const QString &unit, int verdict, NoValue why)
{
    if (why != NoValue::None)
        return NoValueText(why);
    QStringList parts;
    if (!result.isEmpty()) {
        parts << result;
        if (!unit.isEmpty())
            parts << unit;
    }
    const QString name = Name(verdict);
    if (!name.isEmpty())
        parts << name;
    else if (!result.isEmpty())
        parts << NoVerdictName();
    return parts.join(QLatin1Char(' '));
}

}  // namespace MBYVerdict
