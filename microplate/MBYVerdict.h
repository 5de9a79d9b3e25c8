#pragma once
// The words of a microplate sample's result, one place for the plate, the record query and its print: the
// verdict's name ("阴性" 1, "阳性" 2, "可疑" 0), why a sample has no value, and the line a sample's first well
// shows after a reading.
#include "microplate/MBYModel.h"

#include <QString>

namespace MBYVerdict {
// "阴性", "阳性", "可疑" for 1, 2 and 0; empty for anything else.
QString Name(int verdict);
// "无标准曲线", "无法换算", "低于曲线范围", "高于曲线范围", "试验无效"; empty for NoValue::None.
QString NoValueText(NoValue why);
// NoValue of its stored number; NoValue::None for a number it does not know.
NoValue NoValueOf(int stored);
// A sample's value as shown ("1.234") and its verdict's name: "1.234 阳性"; or why it has no value.
QString SampleLine(const QString &value, int verdict, NoValue why);
}  // namespace MBYVerdict
