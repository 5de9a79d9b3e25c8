#pragma once
// The microplate model: the current test scheme, the plate's ODs, the standards, the per-sample values and the
// samples of the test in progress. One model lives for the whole process (Instance()); tests and benchmarks make
// their own.
//
// Plate coordinates: a well is its row letter A to H and its column number 1 to 12; matrices are [row][column]
// from 0. The plate's 96 values as one sequence run column by column (A1, B1, ... H1, A2, ... H12).
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

using arrayd = QVector<double>;
using array2d = QVector<arrayd>;
using arrayPointF = QVector<QPointF>;

// One standard: the mean OD of its wells and its concentration.
struct stStd {
    double OD = 0;
    double Concentration = 0;
};
using arraystStd = QVector<stStd>;

// Why a sample has no value of its scheme's model, and so no verdict. The numbers are stored with a saved test.
enum class NoValue : qint8 {
    None = 0,
    NoCurve = 1,         // the standard curve could not be made
    NotConvertible = 2,  // the curve gives no number for the OD (a logarithm of a value <= 0, ...)
    // Tests saved before samples beyond the standards got a bound hold these two (with no result): the OD lay
    // beyond the four-parameter curve's zero-concentration end, or at or beyond its other asymptote.
    BelowRange = 3,
    AboveRange = 4,
    InvalidTest = 5,     // the test is invalid or doubtful, so no sample is judged
    // The standard curve turns back between the two standards whose ODs bracket the sample's OD: the curve gives
    // that OD more than one concentration there, so its value is no measurement.
    NotMonotonic = 6,
    // The sample was assigned after the plate was read: the reading holds nothing of it. Never stored (a test is
    // saved only after a read of its whole layout).
    NotRead = 7,
};

// A sample whose mean OD lies beyond the standards' ODs, or that the curve puts beyond the standards'
// concentrations (at or below concentration 0, below the lowest standard or above the highest, or past a
// four-parameter curve's ends) is no measurement: its value is a bound, the lowest standard concentration above 0
// (Below, "<0.5") or the highest one (Above, ">20"), in the unit and scale of the model's results.
enum class ValueBound : qint8 { None = 0, Below = 1, Above = 2 };

// Why a sample's value is a bound. A standard curve need not pass through its end standards, so an OD inside the
// standards' ODs can still be put beyond their concentrations: that is the same extrapolation as an OD beyond them.
enum class BoundCause : qint8 {
    None = 0,
    ODBeyondStandards = 1,     // the mean OD lies beyond the standards' ODs
    BeyondCurve = 2,           // beyond the four-parameter curve's range (its zero end or its other asymptote)
    NotPositive = 3,           // the curve puts the OD at or below concentration 0
    BeyondConcentrations = 4,  // the curve puts the OD beyond the standards' concentrations
};

// One sample of the test.
struct sample {
    qint32 Verdict = 0;   // 0 undecided or doubtful, 1 negative (pass), 2 positive (fail)
    double Value = 0;     // from the value matrix: concentration, S/CO ratio or mean OD, by the scheme's model
    QString ODs;          // the ODs of its wells, shortest texts joined by ","
    QString SampleNo;     // takes part in the test only when not empty
    QString Wells;        // its well names joined by ","
    QString Reagent;      // kit name
    QString KitMaker;     // kit producer
    QString KitBatch;     // kit batch number
    // Why the calculation gave this sample no value of the scheme's model; then Value is the unconverted one and
    // no verdict is given.
    NoValue Missing = NoValue::None;
    // Value is a bound, not a measurement, and why.
    ValueBound Bound = ValueBound::None;
    BoundCause Cause = BoundCause::None;
    // A bound whose range the scheme's conditions judge differently in parts: no verdict.
    bool Straddles = false;
    bool Undecided() const { return Missing != NoValue::None; }
    // The sample has a verdict (Verdict, 0 to 2); without one it is stored with none.
    bool HasVerdict() const { return !Undecided() && !Straddles; }
};
using arraySample = QVector<QVector<sample>>;

// A cell of the value matrix.
struct MatrixCell {
    int Row = 0;
    int Column = 0;
    friend bool operator==(const MatrixCell &a, const MatrixCell &b) { return a.Row == b.Row && a.Column == b.Column; }
};
using CellList = QVector<MatrixCell>;

namespace Plate {
constexpr int Rows = 8;
constexpr int Columns = 12;
constexpr int Wells = Rows * Columns;
// "A1" for [0][0]; empty outside the plate.
QString WellName(int row, int column);
// The [row][column] of a well name: a letter A to H followed by a whole number 1 to 12; nullopt otherwise.
std::optional<MatrixCell> ParseWell(const QString &name);
// Value i of the column-by-column sequence belongs to row i mod 8, column i div 8.
inline int RowOf(int index) { return index % Rows; }
inline int ColumnOf(int index) { return index / Rows; }
inline int IndexOf(int row, int column) { return column * Rows + row; }
// The 8 x 12 matrix of a 96-value sequence (missing values 0), and back.
array2d FromSequence(const QVector<double> &values);
QVector<double> ToSequence(const array2d &matrix);
}  // namespace Plate

// One test scheme: a field per key of its file in the Solutions folder. A default-made scheme holds every key's
// default (as a missing file loads).
class stSysSolution
{
public:
    qint32 ABSColor = 16777215;
    qint32 PCColor = 16777215;
    qint32 NCColor = 16777215;
    qint32 PSColor = 16777215;
    qint32 NSColor = 16777215;
    qint32 StdColor = 16777215;
    QString ABSList;
    QString CutOffExpression;
    qint32 DataFitting = 0;   // 0 none, 1 S/CO, 2 linear, 3 cubic, 4 logit-log, 5 and 6 four-parameter
    qint16 LogFormat = 0;     // axis transform of the linear model, 0 to 9
    QString NCExpression;
    QString NCList;
    QString PCExpression;
    QString PCList;
    QString StdList;
    qint32 AvgClass = 0;      // blanks: 0 drop highest and lowest, 1 plain mean
    QString GoodExpression;
    QString DubietyExpression;
    QString DistrustfulExpression;
    qint16 ConCheck = 0;      // 1: concentration mode
    QString ConList;
    qint32 ColSNum = 1;       // samples per column (concentration mode)
    qint32 RowSNum = 12;      // samples per row (row mode)
    qint32 CType = 0;         // 0 ordinary controls, 1 PRRS/NHC
    QString CheckProjectID;
    QString DiseaseID;
    double DiluteF = 1;
    qint16 IsTwiceOD = 0;
    QString ODExpression;
    // The colours of samples judged doubtful (verdict 0) and of samples without a verdict.
    qint32 DSColor = 16777215;
    qint32 USColor = 16777215;

    bool operator==(const stSysSolution &) const = default;

    static QString Folder() { return QStringLiteral("Solutions"); }
    // The scheme file of a name, relative to the program folder.
    static QString FileName(const QString &name);
    // A name is a file name inside the Solutions folder: not empty, without "/", "\" or ".".
    static bool IsValidName(const QString &name);

    // Reads every key of the scheme file into `solution`, whole or not at all: a value that is not a number where
    // one is expected, or a refused name, answers false and leaves `solution` as it was. A missing file loads as
    // all defaults.
    static bool LoadMBYSolution(stSysSolution &solution, const QString &name);
    // 1 the file existed, 0 a new one was created (holding the colours of NewScheme, every other key missing),
    // -1 it could not be created (or the name is refused).
    static int CreateSolutionFile(const QString &name);
    // A new scheme: every key's default, and colours an operator tells apart (a missing key still loads white).
    static stSysSolution NewScheme();

    // The layout is one the calculation is defined for: row mode with RowSNum dividing 12, concentration mode with
    // ColSNum 1, 2, 4 or 8, PRRS/NHC controls only in row mode with RowSNum 6, and no other mode or control type.
    bool HasDefinedLayout() const;
    bool ConcentrationMode() const { return ConCheck == 1; }
    // The model reads concentrations off a standard curve (linear, cubic, logit-log, four-parameter).
    bool ReadsCurve() const { return DataFitting >= 2 && DataFitting <= 6; }
};

class MBYMod
{
public:
    MBYMod() = default;

    // The program's one model, made by the start-up (or on first use).
    static MBYMod &Instance();
    static void CreateInstance();

    stSysSolution Solution;
    QString SolutionName;   // empty: no scheme loaded
    array2d ODMatrix = array2d(Plate::Rows, arrayd(Plate::Columns, 0.0));
    array2d ValueMatrix;    // per sample (row mode) or per row group and column (concentration mode)
    arraystStd Standards;
    bool CurveFlag = false;
    double R2 = 0;
    double SSE = 0;
    arrayd Coefficients;    // the last valid test's curve: [0] intercept, [1] slope for a line; four for the cubic
    qint8 TestValidity = 0; // 0 valid, 1 invalid, 2 doubtful
    arraySample Samples;
    // Why a cell of ValueMatrix has no value (same shape as ValueMatrix; NoValue::None where it has one).
    QVector<QVector<NoValue>> Missing;
    // Which cells of ValueMatrix hold a bound rather than a value, and why (same shape).
    QVector<QVector<ValueBound>> Bounds;
    QVector<QVector<BoundCause>> BoundCauses;

    // The scheme names of the Solutions folder: every file's name cut before its first "." (folders skipped),
    // sorted as an operator looks for them (Chinese names by pinyin, numbers by value, letters without case).
    static QStringList ListSolutions();
    // Loads the scheme of that name into Solution and sets SolutionName; a scheme that fails to load or whose
    // layout is not defined (HasDefinedLayout) leaves both as they were and answers false.
    bool LoadSolution(const QString &name);
    bool LoadSolution() { return LoadSolution(SolutionName); }
    // Writes every key into the scheme file of that name, whole (a copy is written and moved over the file).
    static bool SaveMBYSolution(const stSysSolution &solution, const QString &name);
    static bool DeleteSolution(const QString &name);
    // The standards rule: enough "|"-separated standards for the model (and a zero standard first for
    // logit-log); warns and answers false otherwise.
    static bool CheckStandardList(const QString &stdList, int dataFitting);
    // The minimum number of standards of a model.
    static int MinimumStandards(int dataFitting);

    // Shapes the sample matrix for the current scheme, all samples empty.
    void SetSampleCount();
    bool HasAssignedSamples() const;
    // Fills every sample's value, ODs and wells from the matrices, and marks the undecided ones and the bounds.
    void AssignSampleWells();
    // The wells of sample [i][j] under the current scheme's layout, in order.
    QVector<MatrixCell> SampleWells(int i, int j) const;

    // Stores the test on the main connection: one T_CheckRecord row (scheme, the 96 ODs, the time, the validity,
    // the information shown with it) and, for every sample with a number, a T_FoodCheck record with its
    // T_FoodCheckItem (the result in the unit of the scheme's check project, a bound as its text "<0.5"; a sample
    // without a verdict with VerdictID null) and its wells. Whole or not at all: a test without a numbered sample,
    // and any failure, store nothing, are logged under "SaveMBYTest" and answer false.
    bool SaveMBYTest(const QString &information = {}) const;
};
