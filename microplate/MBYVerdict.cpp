#include "microplate/MBYVerdict.h"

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

QString NoValueText(NoValue why)
{
    switch (why) {
    case NoValue::None: break;
    case NoValue::NoCurve: return QStringLiteral("无标准曲线");
    case NoValue::NotConvertible: return QStringLiteral("无法换算");
    case NoValue::BelowRange: return QStringLiteral("低于曲线范围");
    case NoValue::AboveRange: return QStringLiteral("高于曲线范围");
    case NoValue::InvalidTest: return QStringLiteral("试验无效");
    }
    return {};
}

NoValue NoValueOf(int stored)
{
    return stored >= int(NoValue::NoCurve) && stored <= int(NoValue::InvalidTest) ? NoValue(stored) : NoValue::None;
}

QString SampleLine(const QString &value, int verdict, NoValue why)
{
    if (why != NoValue::None)
        return NoValueText(why);
    const QString name = Name(verdict);
    if (value.isEmpty() || name.isEmpty())
        return value + name;
    return value + QLatin1Char(' ') + name;
}

}  // namespace MBYVerdict
