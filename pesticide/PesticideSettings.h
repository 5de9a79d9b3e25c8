#pragma once
// The settings of the pesticide test: [CheckPesticideOptions] of SysSetup.ini (environment, analysis time, pass
// standard), the reagents of Reagent.ini and each channel's raw 0 % and 100 % values in [System].
#include "instruments/DeviceOptionsRules.h"

#include <QString>
#include <QVector>
#include <optional>

namespace PesticideSettings {

inline QString Section() { return QStringLiteral("CheckPesticideOptions"); }
// The key of the analysis time is this resource text.
inline QString AnalysisTimeKey() { return QStringLiteral("检测时间"); }
inline QString ReagentFile() { return QStringLiteral("Reagent.ini"); }
inline QString ReagentSection() { return QStringLiteral("ReagentOption"); }

constexpr int DefaultAnalysisMinutes = 3;
constexpr int MinAnalysisMinutes = 1;
// The time dialog's arrows stop here; a longer time may be typed or stored.
constexpr int MaxArrowMinutes = 20;
// The longest time whose milliseconds an int timer interval holds (about 24 days); a longer one reads as this.
constexpr int LongestAnalysisMinutes = 2147483647 / 60000;
// A whole number of minutes of at least 1 (blanks around it allowed), at most LongestAnalysisMinutes; anything else
// is no analysis time.
std::optional<int> ParseAnalysisMinutes(const QString &text);
// The stored analysis time, as every test window reads it; a value that is not such a number reads as 3.
int ReadAnalysisMinutes();
qint64 ReadAnalysisTimeMs();
bool WriteAnalysisMinutes(const QString &text);

// RateNow as a pass threshold: a text that is not a number, or lies outside 0..100, gives 50.
double ParsePassRateThreshold(const QString &text);
double ReadPassRateThreshold();
// A rate passes when it lies below the threshold; a rate equal to it fails.
inline bool IsPassed(double rate, double threshold) { return threshold > rate; }

struct Reagent {
    QString index;   // position in ReagentList, 0-based, as text; empty for the built-in reagent
    QString name;
    QString factor;  // the factor as written in the list
};
// The built-in reagent followed by the items "name=factor" of a ReagentList text (separated by ";"). Empty items
// are skipped; an item without "=" has an empty factor.
QVector<Reagent> ParseReagentList(const QString &list);
QVector<Reagent> ReadReagents();
// [ReagentOption] ReagentA as a number (default 1); throws AppError when it is not a number.
double ReadReagentFactor();

// The options dialog's values.
struct Options {
    QString temperature = QStringLiteral("25");
    QString humidity = QStringLiteral("40");
    QString analysisMinutes = QStringLiteral("3");
    QString baseNumUnit = QStringLiteral("公斤");
    int reagentIndex = 0;
    int rateIndex = 0;               // 0 national, 1 industry, 2 local
    QString rateNow;                 // RateNow as stored; empty when missing (each standard has its default)
};
Options ReadOptions();
// Writes every value; RateNow is "50" for the national standard whatever rateNow holds. ReagentA becomes the chosen
// reagent's factor ("1" for the built-in one).
void WriteOptions(const Options &options, const QVector<Reagent> &reagents);

using DeviceOptionsRules::AdjustKey;
struct AdjustValues {
    double value0 = 0;
    double value100 = 100;
};
// Throws AppError when a stored value is not a number.
AdjustValues LoadAdjustValues(int channel);
// which "0": the raw value becomes the 0 value; "100": the raw value becomes the 100 value; anything else (the
// combined adjustment): the 100 value becomes raw and the 0 value stays value0.
void SaveAdjustValues(int channel, const QString &which, double value0, double raw);
// Resets the channel to 0 and 100 (a control start on a miscalibrated channel).
void ResetAdjustValues(int channel);

}  // namespace PesticideSettings
