#pragma once
// The words of a microplate sample's result, one place for the plate, the memo, the record query and its print:
// the verdict's name ("阴性" 1, "阳性" 2, "可疑" 0, "未判定" for none), the result as a number or a bound, why a
// sample has no value, and the line a sample's first well shows.
#include "microplate/MBYModel.h"

#include <QString>

namespace MBYVerdict {
// "阴性", "阳性", "可疑" for 1, 2 and 0; empty for anything else.
QString Name(int verdict);
// What a sample with a result but no verdict shows for it: "未判定".
QString NoVerdictName();
// "无标准曲线", "无法换算", "低于曲线范围", "高于曲线范围", "试验无效", "标准曲线在标准品之间不单调", "未读取"; empty
// for NoValue::None.
QString NoValueText(NoValue why);
// Why a sample's value is a bound: "吸光度超出标准品范围", "吸光度超出标准曲线范围", "标准曲线换算的浓度不大于0",
// "标准曲线换算的浓度超出标准品浓度范围"; empty for BoundCause::None.
QString BoundCauseText(BoundCause why);
// NoValue of its stored number; NoValue::None for a number it does not know (NotRead is never stored).
NoValue NoValueOf(int stored);
// A result as it is shown and stored: a value with three decimals ("0.800"), a bound as its sign and the number
// in its shortest form ("<0.5", ">20").
QString ResultText(double value, ValueBound bound);
// The bound of a stored or shown result ("<..." or ">..."); ValueBound::None for a measured value.
ValueBound BoundOf(const QString &result);
// A sample's line: its result, the unit when there is one and its verdict's name ("0.800 μg/kg 阴性",
// "<0.5 μg/kg 阴性"); a result without a verdict (verdict < 0) says "未判定"; a sample without a value says why.
QString SampleLine(const QString &result, const QString &unit, int verdict, NoValue why);
// The verdict a sample's line gives (-1 for none).
inline int LineVerdict(const sample &s) { return s.HasVerdict() ? s.Verdict : -1; }
}  // namespace MBYVerdict
