#pragma once
// The live curve points of the channels in T_MIN2PLUS: one row per reading, indicator "C" (control) or "S"
// (sample) followed by the channel number. The control slope of the rate is summed over these rows, so a curve
// loaded from the library counts like a measured one.
#include "pesticide/InhibitionRate.h"

#include <QString>
#include <optional>
#include <utility>

namespace CurvePoints {

enum class Kind { Control = 1, Sample = 2 };
QString Indicator(Kind kind, int channel);
inline QString Indicator(const QString &letter, int channel) { return letter + QString::number(channel); }

// Appends the point (index in its series from 0). False when the database refused it (reported by the data module).
// Its commit does not wait for the disk (StationDatabase::RelaxedCommits): the next durable commit takes it along.
bool Store(Kind kind, int channel, int index, double x, double y);
bool Clear(Kind kind, int channel);
// The sums of the rows of that indicator with xFrom <= XI <= xTo (bounds inclusive), from the stored XI2 and XIYI.
std::optional<InhibitionRate::SlopeSums> Sums(const QString &indicator, double xFrom, double xTo);
// The least-squares slope over those rows; 0 (logged under "CheckCalcKError") when there is none.
double SlopeFromTable(const QString &indicator, double xFrom, double xTo);
// The first and last time of the indicator's rows; none without rows.
std::optional<std::pair<double, double>> TimeRange(const QString &indicator);

}  // namespace CurvePoints
