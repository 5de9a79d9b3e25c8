/*
 * Reads and writes the [DNM9602] standards settings, maps plate cells to samples, and turns a
 * reader's plate into concentrations and display texts. Evaluate lays the reader's values into a
 * Reading, averages each row's two standard wells into B, fits the line with FitLine, then
 * converts each sample's mean with Concentration. DNM9602Grid keeps the last successful Reading,
 * each cell's saved, selected and standard flags, and the chosen column pair. CanSave,
 * ChosenSample and MarkSaved act on the pair that Choose set last.
 */
#include "microplate/DNM9602Plate.h"

#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"

#include <cmath>

namespace {

const QString DnmSection = QStringLiteral("DNM9602");

QString dnmKey(int standard)
{
    // Standard i + 1 is stored under "B1" .. "B7"; reading and writing share this key so the two
    // stay in step.
    return QStringLiteral("B%1").arg(standard);
}

// The logarithm where it can be taken; 0 for 0 and for anything below, as the assay's zeros count.
double dnmLog(double value)
{
    return value > 0 ? std::log(value) : 0;
}

// Whether a difference of sums is nothing but rounding: the sums behind it are `scale` in size.
bool dnmCancels(double value, double scale)
{
    return std::abs(value) <= 1e-12 * scale;
}

}  // namespace

DNM9602Options LoadDNM9602Options()
{
    DNM9602Options o;
    const auto read = [](const QString &key) {
        return MyReg::ReadString(DnmSection, key, false, QString());
    };
    // A BNum that is not an integer in 3 .. 8 leaves the default 8 in place.
    if (const auto n = NumberText::toInteger(read(QStringLiteral("BNum"))); n && *n >= 3 && *n <= 8)
        o.BNum = int(*n);
    for (int i = 0; i < DNM9602Options::Standards; ++i) {
        const QString text = read(dnmKey(i + 1));
        if (const auto c = NumberText::toDouble(text)) {
            // The text is kept only with a parsed number, so BText always repeats the value in B.
            o.B[i] = *c;
            o.BText[i] = text;
        }
    }
    if (const auto f = NumberText::toDouble(read(QStringLiteral("F"))))
        o.F = *f;
    return o;
}

bool WriteDNM9602Options(const QString &bnum, const std::array<double, DNM9602Options::Standards> &b,
                         const QString &f)
{
    QList<IniFile::Entry> entries{{DnmSection, QStringLiteral("BNum"), bnum}};
    for (int i = 0; i < DNM9602Options::Standards; ++i)
        entries << IniFile::Entry{DnmSection, dnmKey(i + 1), NumberText::fixed(b[i], 3)};
    entries << IniFile::Entry{DnmSection, QStringLiteral("F"), f};
    return MyReg::WriteIniStrings(MyReg::SysSetupFile(), entries);
}

namespace DNM9602Plate {

SampleCells CellsOf(int sample)
{
    // Example: sample 13 gives 13 / 8 = 1, so left = 3 + 2 = 5, right = 6, and row = 13 % 8 + 1 =
    // 6.
    const int left = 3 + 2 * (sample / Rows);
    return {left, left + 1, sample % Rows + 1};
}

int SampleAt(int column, int row)
{
    if (column < 3 || column > Columns || row < 1 || row > Rows)
        return -1;
    // Integer division maps both columns of a pair to one sample: column 5 or 6 at row 6 gives (5
    // − 3) / 2 × 8 + 5 = 13.
    return (column - 3) / 2 * Rows + (row - 1);
}

int PartnerColumn(int column)
{
    // Standard columns 1 and 2 pair with each other like any odd/even pair.
    return column % 2 == 0 ? column - 1 : column + 1;
}

double Reading::SampleMean(int sample) const
{
    const SampleCells c = CellsOf(sample);
    return (OD(c.left, c.row) + OD(c.right, c.row)) / 2;
}

LineFit FitLine(const std::array<double, Rows> &B, const DNM9602Options &options)
{
    const double b0 = B[0];
    // B0 divides every standard's ratio below, so a zero B0 stops the fit.
    if (b0 == 0)
        return {std::nullopt, QStringLiteral("无效的标准样品检测值！")};
    // Standards B1 .. B(BNum − 1) sit in plate rows 2 .. BNum; B[i] is row i + 1's mean and
    // options.B[i − 1] its concentration.
    const int n = options.BNum - 1;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, sAbsXY = 0;
    for (int i = 1; i <= n; ++i) {
        const double x = dnmLog(options.B[i - 1]);
        const double y = B[i] == 0 ? 0 : dnmLog(B[i] * 100 / b0);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        // The sum of |x·y| sizes the terms of the slope's numerator, to tell real slope from
        // cancellation.
        sAbsXY += std::abs(x * y);
    }
    const double d = n * sxx - sx * sx;
    const double slopeTop = n * sxy - sx * sy;
    // Equal concentrations give no line and equal standards a flat one; either would divide by nothing.
    if (dnmCancels(d, n * sxx) || dnmCancels(slopeTop, n * sAbsXY + std::abs(sx * sy)))
        return {std::nullopt, QStringLiteral("无效的检测值！")};
    // Least-squares line: slope = (nΣxy − ΣxΣy) / d and intercept = (ΣyΣxx − ΣxyΣx) / d, with d =
    // nΣxx − (Σx)².
    return {Line{slopeTop / d, (sy * sxx - sxy * sx) / d}, QString()};
}

double Concentration(double mean, double B0, const Line &line, double F)
{
    if (mean == 0 || B0 == 0)
        return 0;
    const double ratio = mean * 100 / B0;
    if (ratio <= 0)
        return 0;
    // The line inverted: x = (y − intercept) / slope. FitLine never yields slope 0. Example: ratio
    // 50, intercept 7, slope −0.5 gives (3.912 − 7) / −0.5 = 6.176, e^6.176 ≈ 481, and with F = 1
    // the result is 0.481.
    return std::exp((std::log(ratio) - line.intercept) / line.slope) * F / 1000;
}

Evaluation Evaluate(const QVector<double> &values, int count, const DNM9602Options &options)
{
    Reading r;
    // count is clamped to 0 .. values.size(), so a negative or oversized count cannot index past
    // the vector.
    const int given = std::min<int>(std::max(count, 0), int(values.size()));
    for (int i = 0; i < Rows * Columns; ++i)
        r.od[i % Rows][i / Rows] = i < given ? values[i] : 0;
    for (int row = 0; row < Rows; ++row)
        r.B[row] = (r.od[row][0] + r.od[row][1]) / 2;
    const LineFit fit = FitLine(r.B, options);
    if (!fit.line)
        return {std::nullopt, fit.message};
    r.line = *fit.line;
    for (int s = 0; s < Samples; ++s)
        r.concentration[s] = Concentration(r.SampleMean(s), r.B[0], r.line, options.F);
    return {r, QString()};
}

QString LineText(const Line &line)
{
    return QStringLiteral("Slope:%1, Ordinate at zero:%2")
        .arg(NumberText::fixed(line.slope, 4), NumberText::fixed(line.intercept, 4));
}

QString CellText(const Reading &reading, int column, int row)
{
    QString text = NumberText::fixed(reading.OD(column, row), 3) + QLatin1Char('\n');
    // Standard cells are labelled by plate row, 1 .. 8.
    if (column <= 2)
        return text + QStringLiteral("标样") + QString::number(row);
    // Only the left cell of a pair carries the sample label and concentration; the right one shows
    // its OD alone.
    if (column % 2 == 1) {
        const int sample = SampleAt(column, row);
        text += QStringLiteral("样品") + QString::number(sample + 1) + QLatin1Char('\n') +
                NumberText::fixed(reading.concentration[sample], 2);
    }
    return text;
}

QString HeaderText(int gridColumn, int gridRow)
{
    if (gridColumn == 0 && gridRow >= 1 && gridRow <= Rows)
        return QStringLiteral("  ") + QChar(QLatin1Char('A').unicode() + gridRow - 1);
    if (gridRow == 0 && gridColumn >= 1 && gridColumn <= Columns)
        return QStringLiteral("  ") + QString::number(gridColumn);
    return {};
}

QString StandardsText(const Reading &reading, const DNM9602Options &options)
{
    QString text;
    // Standard i is plate row i + 1; row 1 (B0) is left out.
    for (int i = 1; i <= options.BNum - 1; ++i) {
        const int row = i + 1;
        text += options.BText[i - 1] + QLatin1Char('|') + NumberText::fixed(reading.B[i], 3) + QLatin1Char('|') +
                NumberText::fixed(reading.OD(1, row), 3) + QLatin1Char('|') + NumberText::fixed(reading.OD(2, row), 3) +
                QLatin1Char(',');
    }
    return text;
}

QString SampleText(const Reading &reading, int sample)
{
    const SampleCells c = CellsOf(sample);
    return NumberText::fixed(reading.SampleMean(sample), 3) + QLatin1Char('|') +
           NumberText::fixed(reading.OD(c.left, c.row), 3) + QLatin1Char('|') +
           NumberText::fixed(reading.OD(c.right, c.row), 3);
}

QVector<double> TestPlate(QRandomGenerator &random)
{
    static const double fixedColumns[4][Rows] = {
        {0.122, 0.154, 0.186, 0.231, 0.320, 0.470, 0.739, 0.997},
        {0.093, 0.120, 0.142, 0.182, 0.236, 0.380, 0.644, 0.824},
        {0.114, 0.091, 0.099, 0.395, 0.261, 0.349, 0.540, 0.250},
        {0.094, 0.070, 0.075, 0.332, 0.216, 0.328, 0.459, 0.235},
    };
    QVector<double> plate(Rows * Columns);
    for (int i = 0; i < plate.size(); ++i) {
        const int column = i / Rows;
        // Column indices 0 .. 3 take the fixed table; bounded(1000) yields 0 .. 999, so random
        // wells lie in 0.000 .. 0.999.
        plate[i] = column < 4 ? fixedColumns[column][i % Rows] : random.bounded(1000) / 1000.0;
    }
    return plate;
}

}  // namespace DNM9602Plate

void DNM9602Grid::Reset()
{
    for (int row = 0; row < DNM9602Plate::Rows; ++row)
        for (int column = 0; column < DNM9602Plate::Columns; ++column)
            state_[row][column] = TGridCellState{false, false, column < 2};
    reading_.reset();
    left_ = right_ = row_ = -1;
}

QString DNM9602Grid::Receive(const QVector<double> &values, int count, const DNM9602Options &options)
{
    DNM9602Plate::Evaluation e = DNM9602Plate::Evaluate(values, count, options);
    // On failure the previous reading stays, so the grid keeps showing it.
    if (!e.reading)
        return e.message;
    reading_ = std::move(e.reading);
    return {};
}

void DNM9602Grid::Choose(int column, int row)
{
    if (column < 1 || column > DNM9602Plate::Columns || row < 1 || row > DNM9602Plate::Rows)
        return;
    // Only one pair is selected at a time; the earlier pair's flags are cleared first.
    for (auto &cells : state_)
        for (TGridCellState &cell : cells)
            cell.Selected = false;
    const int partner = DNM9602Plate::PartnerColumn(column);
    // Choosing a standard cell selects columns 1 and 2; CanSave and ChosenSample then reject that
    // pair.
    left_ = std::min(column, partner);
    right_ = std::max(column, partner);
    row_ = row;
    state_[row - 1][left_ - 1].Selected = true;
    state_[row - 1][right_ - 1].Selected = true;
}

bool DNM9602Grid::CanSave() const
{
    // left_ > 2 holds only after Choose, so row_ is a valid row when the state is indexed.
    return reading_ && left_ > 2 && !state_[row_ - 1][left_ - 1].Saved;
}

int DNM9602Grid::ChosenSample() const
{
    return DNM9602Plate::SampleAt(left_, row_);
}

void DNM9602Grid::MarkSaved()
{
    // Without a chosen pair, left_ is −1 and nothing is marked.
    if (left_ < 1)
        return;
    state_[row_ - 1][left_ - 1].Saved = true;
    state_[row_ - 1][right_ - 1].Saved = true;
}

bool DNM9602Grid::HasUnsavedSample() const
{
    if (!reading_)
        return false;
    for (int sample = 0; sample < DNM9602Plate::Samples; ++sample) {
        const DNM9602Plate::SampleCells cells = DNM9602Plate::CellsOf(sample);
        // Checking the left cell is enough, because MarkSaved flags both cells of the pair.
        if (!state_[cells.row - 1][cells.left - 1].Saved)
            return true;
    }
    return false;
}

QString DNM9602Grid::Text(int gridColumn, int gridRow) const
{
    // Headers come before the reading check, so they show even on an empty grid.
    if (gridColumn == 0 || gridRow == 0)
        return DNM9602Plate::HeaderText(gridColumn, gridRow);
    if (!reading_)
        return {};
    return DNM9602Plate::CellText(*reading_, gridColumn, gridRow);
}
