#pragma once
// The SPR-88 testers' batch, apart from its window. With the SPR-88C the program measures: a batch of stored
// result rows (one per sample channel) and a control channel, two absorbance readings a reaction time apart, and
// each sample's inhibition rate from the two drops. The SPR-88 measures by itself and sends result lines, each
// stored as a row of the batch.
//
// The batch is a list of T_VRESULT keys; every statement binds them (and every value of a line).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <optional>

namespace Spr88Rules {
enum class CommandKind { Read = 0, Shake = 1 };
// [System] SPRParameter: primary wave, second wave, shake mode, shake delay ("1,1,0,012"). The read command is
// "I1" + f1 + f2 + f3 + f4 + ",", the shake command "I1" + ",9,0" + f3 + f4 + ","; nothing for a parameter that
// is empty or has fewer than four fields.
std::optional<QString> BuildCommand(const QString &parameter, CommandKind kind);
QString ReadParameter();
// [System] REACTIONMIN in minutes (default 3; a value that is not a whole number of at least 1 reads as 3).
int ReadReactionMinutes();

// The rate (dC - dS) / dC x 100 with two decimals, dC = control1 - control2, dS = sample1 - sample2; nothing when
// dC is 0 (the rate stays as it was).
std::optional<double> Rate(double control1, double control2, double sample1, double sample2);

// One SPR-88 result line: 1 channel, 2 species, 4 rate, 8 check unit (1-based); a field counts only when a comma
// follows it. Nothing when the rate is not a number.
struct ResultLine {
    QString channel;
    QString species;
    double rate = 0;
    QString unit;
};
std::optional<ResultLine> ParseLine(const QString &line);

// The key of a species by its name; a new one is added (next "1____" key, little kind "0001", unlocked), and when
// that fails the key "00001" serves.
QString SpeciesKey(const QString &name);
}  // namespace Spr88Rules

struct Spr88Row {
    int key = 0;
    QString channel;
};

class Spr88Batch
{
public:
    QList<int> BatchIDs;
    QString ControlChannel;
    bool BatchActive = false;
    int ReadingStep = 0;
    double ControlAbsorbance = 0;
    QVector<double> FirstAbsorbances;

    // The list's select with its values bound ("-1" when the batch is empty).
    QString ListSelect(QVariantList &values) const;
    // A row joins the batch (a new batch when none is active).
    void Add(int key);
    // Deletes the batch's row of `channel`; false when the batch has none (nothing is deleted).
    bool DeleteChannel(const QList<Spr88Row> &rows, const QString &channel);
    // Deletes one row of the batch.
    bool DeleteRow(int key);
    // Deletes every row of the batch and clears it.
    bool DeleteAll();
    // Clears control, keys and the active flag (a new test).
    void Reset();
    // Whether a row of the batch uses the channel.
    bool ChannelUsed(const QString &channel) const;
    bool HasRows() const { return !BatchIDs.isEmpty(); }

    // The two readings (rows in list order); the memo lines they give. Nothing when the absorbances lack a
    // channel of the batch or the control, or a rate cannot be stored: the run failed.
    std::optional<QStringList> Receive(const QList<Spr88Row> &rows, const QVector<double> &data);

    // One SPR-88 result line stored as a row of the batch; its key, or nothing when the line was skipped.
    std::optional<int> StoreResultLine(const QString &line);

private:
    std::optional<QStringList> firstReading(const QList<Spr88Row> &rows, const QVector<double> &data);
    std::optional<QStringList> secondReading(const QList<Spr88Row> &rows, const QVector<double> &data);
    QString keyList(QVariantList &values) const;
};
