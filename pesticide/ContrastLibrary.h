#pragma once
// The control and standard curve library. A control curve costs a full analysis time, so a channel's control
// points (T_MIN2PLUS, "C" + channel) are kept in T_CONTRASTNOSTD/T_CONTRAST under a date or a name and can be
// copied back into any channel later; standard curves (T_CONTRASTSTANDARD/T_CSTANDARDDATA) give revise factors by
// which a stored control is scaled when it is loaded for another sample kind. Every change of the tables is whole
// or absent; questions and messages go through the message boxes of MyApp.
#include <QDate>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace ContrastLibrary {

// Settings: [systemOptions] AutoLoadContrast ("Y"/"N", default "Y"); [System] "C" + N + "LastLoadContrast" ("N" +
// key of a stored control, "S" + key of a standard), "C" + N + "RF" (the factor it was loaded with) and
// CanEditSTDContrast ("Y" lets the browser delete standards).
QString LastCurveKey(int channel);
QString FactorKey(int channel);
bool AutoLoadOn();
void SetAutoLoad(bool on);
bool CanEditStandards();

// A factor as loads use it: one not above 0 counts as 1.
double EffectiveFactor(double rf);
// A stored factor text: not a number, or not above 0, gives 1.
double ParseFactor(const QString &text);

struct CurveRef {
    QString id;
    bool isStandard = false;
    double rf = 1;
    bool missing = false;  // the library no longer holds that curve's points
};
// What a new channel window reloads: nothing unless AutoLoadContrast is "Y" and the channel has a last curve. The
// channel's stored factor applies to both kinds of entry, so a channel gets back the curve it had. A last curve
// the library no longer holds (deleted, or lost with a power cut before an earlier build made its saves durable)
// comes back `missing`, logged under "AutoLoadContrast": the window shows MissingCurveText and loads nothing.
std::optional<CurveRef> AutoLoadChoice(int channel);
QString MissingCurveText();

// A time-stamp key "yyyyMMddhhmmsszzz" of the clock that no row of the table holds yet (a later millisecond when
// the clock's one is taken).
QString NewKey(const QString &table, const QString &keyColumn);

// The REMARK of a stored control: the date or name, then ":第N检测仪，由<user>保存。" (":第N检测仪。" without a user).
QString Remark(const QString &dateOrName, int channel, const QString &userName);
constexpr int RemarkLength = 255;
// The longest name whose REMARK fits its 255 characters.
int MaxNameLength(int channel, const QString &userName);
// The names curves were stored under, distinct, without empty ones.
QStringList StoredNames();

struct SaveRequest {
    int channel = 1;
    bool byDate = true;
    QString name;     // by-name saves
    QDate date;       // by-date saves
    bool silent = false;  // no question and no success message (a control that ran its time)
};
enum class SaveOutcome { Saved, Cancelled, NothingToSave, Failed };
// Stores the channel's control points, replacing the channel's curves of that date or name (after the question
// unless silent) in the same piece of work, so that a failure keeps them. The channel's last curve becomes the
// new one, with factor 1. `key` receives the new key.
SaveOutcome SaveControl(const SaveRequest &request, QString *key = nullptr);

// The points (XI, YI / rf) of a stored control or a standard, in index order; nullopt when they cannot be read.
std::optional<QVector<QPointF>> ReadPoints(const QString &id, bool isStandard, double rf = 1);

struct LoadedCurve {
    QVector<QPointF> points;  // (XI, YI / rf)
    bool copied = false;      // the channel's C rows now hold them (its C and S rows were replaced)
};
// Copies a stored control or a standard into the channel's control rows of T_MIN2PLUS with YI and XIYI divided by
// rf (XI and XI2 kept), removing the channel's sample rows, and makes it the channel's last curve. nullopt, and
// nothing changed, when the curve cannot be read ("载入对照失败！") or has no points (silently).
std::optional<LoadedCurve> LoadCurve(int channel, const QString &id, bool isStandard, double rf);

// Standards. K = |(nΣxy − ΣxΣy) / (nΣx² − (Σx)²)| over the standard's points; no points, a zero slope or a
// slope that cannot be computed (logged under "CalculateSlopeError") give NoSlope.
constexpr double NoSlope = 0.00001;
double StandardSlope(const QString &standardId);
// A sample standard's factor Kb / K as "%.3f" (Kb: the standard blank's slope, NoSlope without one).
QString FactorText(double blankSlope, double slope);
// Sets the blank's factor to 1 and every sample standard's to its FactorText, all or nothing.
bool RecomputeReviseFactors();

// The number of the channel's control points in T_MIN2PLUS.
int ControlPointCount(int channel);
struct StandardEntry {
    QString species;
    QString region;
    QString season;
    QString enzyme;
    int temperature = 0;
    int duration = 0;  // minutes
    QDate date;
};
enum class StandardOutcome { Saved, Invalid, NoPoints, Failed };
// Stores the channel's control points as a sample standard (no factor until the factors are next recomputed).
// A missing species, enzyme source or date is refused with its message.
StandardOutcome SaveStandard(int channel, const StandardEntry &entry, QString *key = nullptr);

// Deletes a stored control or a standard with its points, all or nothing.
bool DeleteControl(const QString &id);
bool DeleteStandard(const QString &id);

}  // namespace ContrastLibrary
