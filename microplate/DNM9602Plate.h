#pragma once
// The competitive enzyme-immunoassay of the DNM-9602 readers on their fixed plate: columns 1 and 2 hold eight
// standards in duplicate (row A the zero standard B0, rows B to H the standards B1 to B7 of [DNM9602]), columns 3 to
// 12 hold 40 samples in duplicate, one per row of each column pair. A straight line through
// x = ln(standard concentration) and y = ln(B × 100 / B0) gives every sample's concentration:
// e^((ln(mean × 100 / B0) − intercept) / slope) × F / 1000.
//
// Plate cells are addressed as the window's grid shows them: column 1..12, row 1..8 (row 1 = A).
#include <QRandomGenerator>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

// The standards settings, [DNM9602] of SysSetup.ini.
struct DNM9602Options {
    static constexpr int Standards = 7;  // B1 .. B7
    int BNum = 8;                        // standards including B0, 3 .. 8
    std::array<double, Standards> B{15.625, 31.25, 62.5, 125, 250, 500, 1000};  // µg/L
    // The concentrations' texts as stored; what the standards text of a saved sample repeats.
    std::array<QString, Standards> BText{QStringLiteral("15.625"), QStringLiteral("31.250"),
                                         QStringLiteral("62.500"), QStringLiteral("125.000"),
                                         QStringLiteral("250.000"), QStringLiteral("500.000"),
                                         QStringLiteral("1000.000")};
    double F = 1;  // dilution factor
};

// Reads the nine values; one that is missing, no number, or (BNum) outside 3 .. 8 takes its default above.
DNM9602Options LoadDNM9602Options();
// Writes BNum and F as given and B1 .. B7 formatted "%.3f", all in one rewrite of the file; false (logged by the
// settings layer) when nothing could be written.
bool WriteDNM9602Options(const QString &bnum, const std::array<double, DNM9602Options::Standards> &b,
                         const QString &f);

namespace DNM9602Plate {

constexpr int Rows = 8;
constexpr int Columns = 12;
constexpr int Samples = 40;

struct Line {
    double slope = 0;
    double intercept = 0;
};

// The two cells of a sample: its left (odd) and right plate columns and its row.
struct SampleCells {
    int left;
    int right;
    int row;
};
SampleCells CellsOf(int sample);  // sample 0 .. 39
// The sample in a plate cell; -1 for the standard columns and cells off the plate.
int SampleAt(int column, int row);
// The pair a cell belongs to: the column to its left for an even column, to its right for an odd one.
int PartnerColumn(int column);

// One evaluated plate.
struct Reading {
    std::array<std::array<double, Columns>, Rows> od{};  // [row 0..7][column 0..11]
    std::array<double, Rows> B{};                         // standard means; B[0] is B0 (row A)
    Line line;
    std::array<double, Samples> concentration{};

    double OD(int column, int row) const { return od[row - 1][column - 1]; }
    double SampleMean(int sample) const;
};

// The line of the standards, or the message that stops the plate: "无效的标准样品检测值！" for B0 = 0,
// "无效的检测值！" when the points have no line (all at one x) or a flat one (slope 0).
struct LineFit {
    std::optional<Line> line;
    QString message;
};
LineFit FitLine(const std::array<double, Rows> &B, const DNM9602Options &options);
// A sample's concentration; 0 for a mean of 0 (or any mean whose logarithm cannot be taken).
double Concentration(double mean, double B0, const Line &line, double F);

struct Evaluation {
    std::optional<Reading> reading;
    QString message;  // when there is no reading
};
// A plate as the reader sends it: value i belongs to row i mod 8, column i div 8; values beyond `count` (or the
// vector) read as 0.
Evaluation Evaluate(const QVector<double> &values, int count, const DNM9602Options &options);

// "Slope:%.4f, Ordinate at zero:%.4f".
QString LineText(const Line &line);
// A plate cell: the OD "%.3f", a line break and its label ("标样" + row for the standards, "样品" + number and the
// concentration "%.2f" on the odd sample columns, nothing on the even ones).
QString CellText(const Reading &reading, int column, int row);
// The grid's headers: two blanks and the row letter (column 0) or the column number (row 0).
QString HeaderText(int gridColumn, int gridRow);
// For each standard i = 1 .. BNum − 1: its concentration text as stored, "|", B[i] "%.3f", "|", its two ODs "%.3f"
// joined by "|", and ",".
QString StandardsText(const Reading &reading, const DNM9602Options &options);
// The sample's mean, left OD and right OD, each "%.3f", joined by "|".
QString SampleText(const Reading &reading, int sample);

// The plate of "生成测试数据": fixed standards and columns 3 and 4, random wells (a whole number below 1000 divided
// by 1000) in columns 5 to 12; in the reader's order.
QVector<double> TestPlate(QRandomGenerator &random);

}  // namespace DNM9602Plate

// The window's plate: the last evaluated reading, every cell's state and the chosen pair.
struct TGridCellState {
    bool Saved = false;
    bool Selected = false;
    bool Standard = false;
};

class DNM9602Grid
{
public:
    DNM9602Grid() { Reset(); }

    // Every cell emptied with a fresh state (standard for columns 1 and 2), no pair chosen, no reading.
    void Reset();
    // Evaluates a plate: an empty text when it replaced the reading (the cells keep their saved and selected
    // flags), else the message, with the grid as it was.
    QString Receive(const QVector<double> &values, int count, const DNM9602Options &options);
    // The user released the mouse on a plate cell: that cell and its partner become the chosen pair. Cells off the
    // plate (the headers) change nothing.
    void Choose(int column, int row);

    // A sample pair is chosen, its record not saved, and there is a reading to save from.
    bool CanSave() const;
    int ChosenSample() const;  // -1 when none
    void MarkSaved();
    // A reading is shown and a sample of it is not saved.
    bool HasUnsavedSample() const;

    // The grid's text: headers in row 0 and column 0, plate cells 1..12 × 1..8.
    QString Text(int gridColumn, int gridRow) const;
    TGridCellState State(int column, int row) const { return state_[row - 1][column - 1]; }
    const std::optional<DNM9602Plate::Reading> &reading() const { return reading_; }
    int PairLeft() const { return left_; }
    int PairRight() const { return right_; }
    int PairRow() const { return row_; }

private:
    std::array<std::array<TGridCellState, DNM9602Plate::Columns>, DNM9602Plate::Rows> state_;
    std::optional<DNM9602Plate::Reading> reading_;
    int left_ = -1, right_ = -1, row_ = -1;
};
