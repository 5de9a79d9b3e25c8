#pragma once
// The 96-well inhibition test: every chosen well is a pesticide channel, one well is the blank, the plate is read
// twice a fixed time apart and each channel's inhibition rate is the fall of its OD change against the blank's.
// The rules are plain functions and MK3Session keeps one plate's state (wells, readings, cell texts, result rows);
// TfrmMK3Check (microplate/forms/MK3Check.h) only draws it and talks to the reader.
//
// Coordinates are grid cells: column 1..12, row 1..8 (A..H). Readings arrive row by row (value i: row i div 12,
// column i mod 12) while channels count down the columns: (column - 1) * 8 + row, so A1 = 1, H1 = 8, A2 = 9.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace MK3Plate {

constexpr int Rows = 8;
constexpr int Columns = 12;
constexpr int Wells = Rows * Columns;

int ChannelOf(int column, int row);
// "%.2d": "01" .. "96".
QString ChannelText(int channel);
// The key of a well: column + "," + row.
QString WellKey(int column, int row);
// Column 1 is headed "1", the others with two blanks before the number; rows "  A" .. "  H".
QString ColumnHeader(int column);
QString RowHeader(int row);

struct Rate {
    QString text;   // as shown and stored, without "%": "60.0", "0.00", "100.00", "0"
    double value;   // the number the verdict is judged on
    QString result; // "阳性*" at or above the threshold, else "阴性"
};
// blankDiff: second - first of the blank; diff: the channel's. A rate below 0 is written "0.00", above 100
// "100.00"; a blank that did not change gives "0" (the rate then counts 0).
Rate RateOf(double blankDiff, double diff, double threshold);
// The rate of a finished channel cell: the text before "%" on its last line that holds one (a species line may
// follow it); nothing when there is none or it is no number.
std::optional<double> RateOfCellText(const QString &cellText);
// A channel's rate is shown in red when it is at or above the threshold, or not above 0.
bool IsRedRate(double rate, double threshold);

// [CheckPesticideOptions] RateNow read as the window takes it: a text that is no number reads 50; any number is
// taken as stored, inside 0..100 or not.
double ReadThreshold();

// [System] MBYParameter "p1,p2,p3,p4,p5" (default "0,0,0,0,0") of the HZTM96H and SF-510 readers: exactly five
// whole numbers 0..255, else nothing (the readers then run with zeros, mode 0, and the SF-510 does not shake).
std::optional<std::array<int, 5>> ReaderParameters(const QString &text);
std::optional<std::array<int, 5>> ReadReaderParameters();
// [System] MK3Parameter (default "1,10"): the MK-3 shake speed from its first character (0, 1 or 2; any other
// character: none) and the shake time, its last two characters as they stand.
QString ReadMK3Parameter();
std::optional<int> MK3ShakeSpeed(const QString &parameter);
QString MK3ShakeTime(const QString &parameter);

}  // namespace MK3Plate

// One row of the result list: a channel of the finished plate.
struct MK3ResultRow {
    QString Channel;  // "%.2d"
    QString one;      // the first reading as the cell showed it
    QString two;      // the second reading
    QString rate;     // with "%"
    QString result;
    int vresultid = 0;  // the stored T_VRESULT row; 0 until stored
    int column = 0, row = 0;
};

class MK3Session
{
public:
    enum class Mode { Blank, Channel, Unselect };
    enum class Outcome { FirstReading, Finished, Error };

    MK3Session();

    // Applies a rectangle of cells (corners in any order, clipped to the plate) in the mode: Blank makes each cell
    // the blank in turn (the last one wins), Channel adds cells that are neither listed nor the blank, Unselect
    // removes them.
    void Select(Mode mode, int column1, int row1, int column2, int row2);
    bool IsChannel(int column, int row) const;
    bool IsBlank(int column, int row) const;
    bool HasBlank() const { return blankColumn_ > 0; }
    int BlankColumn() const { return blankColumn_; }
    int BlankRow() const { return blankRow_; }
    const QStringList &ChannelKeys() const { return channels_; }

    QString CellText(int column, int row) const;
    void AppendCellLine(int column, int row, const QString &line);

    // A check starts: every cell emptied, the result list closed, any earlier reading forgotten, testing set.
    void StartCheck();
    bool Testing() const { return testing_; }
    // The second reading is asked for: no longer testing.
    void SecondReadingRequested() { testing_ = false; }
    // The reading was abandoned (silence, an unreadable plate): the kept first reading is forgotten.
    void AbandonReading();
    void ClearTesting() { testing_ = false; }

    // A plate of the reader (row by row). While testing it is the first reading, kept and shown in the channel and
    // blank cells. Otherwise it is the second: the rates of every channel against the kept first reading, the
    // cells' further lines and the result list. A plate of other than 96 values, or a second reading with no first
    // one kept, is an error (`error` says why): nothing is computed.
    Outcome TakePlate(const QVector<double> &values, int count, double threshold, QString *error = nullptr);
    // A plate has been finished (its rates shown) since the last start or clearing.
    bool Finished() const { return finished_; }

    const QList<MK3ResultRow> &Results() const { return results_; }
    bool ResultsOpen() const { return resultsOpen_; }
    const MK3ResultRow *ResultOf(int column, int row) const;

    // Stores every result row not stored yet in T_VRESULT through TCheckResultProc: one sample-number prefix and
    // test time for the plate (taken at its first store), the entry defaults, the rate, the channel and the
    // provider type; the new keys go into the rows. Stops at the first row the database refuses (false); the rows
    // stored before stay, and a later call stores the rest under the same prefix and time.
    bool StoreResults(const QString &providerType, const QDateTime &now);
    // A finished plate has rows that are not stored.
    bool HasUnstoredResults() const;

    // Empties the cells, closes the result list and forgets the channels and the blank.
    void Clear();

private:
    QString &cell(int column, int row) { return cells_[(row - 1) * MK3Plate::Columns + (column - 1)]; }

    QStringList channels_;
    int blankColumn_ = -1, blankRow_ = -1;
    QVector<QString> cells_;
    QVector<double> first_;
    bool hasFirst_ = false;
    bool testing_ = false;
    bool finished_ = false;
    bool resultsOpen_ = false;
    QList<MK3ResultRow> results_;
    QString samplePrefix_;  // the plate's sample-number prefix once it was first stored
    QDateTime storedAt_;
};
