#include "microplate/MBYCalculate.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/StrDeal.h"
#include "microplate/CurveFitting.h"
#include "microplate/MBYCalcError.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using MBYFormula::Formula;
using MBYFormula::Items;

namespace {

const QString kComma = QStringLiteral(",");
const QString kBar = QStringLiteral("|");
const QString kCrLf = QStringLiteral("\r\n");

// The values of a well list, or nullopt when a well is malformed or outside the matrix.
std::optional<QVector<double>> wellValues(const QString &wells, const array2d &matrix)
{
    QVector<double> values;
    for (const QString &name : StrDeal::Split(wells, kComma)) {
        const auto cell = Plate::ParseWell(name);
        if (!cell || cell->Row >= matrix.size() || cell->Column >= matrix[cell->Row].size())
            return std::nullopt;
        values << matrix[cell->Row][cell->Column];
    }
    return values;
}

double odAt(const array2d &od, int row, int column)
{
    return row < od.size() && column < od[row].size() ? od[row][column] : 0;
}

// "0.00000" without the leading zero: ".12345", "-.50000", "12.30000".
QString withoutLeadingZero(const QString &text)
{
    if (text.startsWith(QStringLiteral("0.")))
        return text.mid(1);
    if (text.startsWith(QStringLiteral("-0.")))
        return QLatin1Char('-') + text.mid(2);
    return text;
}

QString fixed3(double v)
{
    return NumberText::fixed(v, 3) + QLatin1Char(' ');
}

// What a standard's concentration becomes when the model reads it off its curve: the dilution factor, less a
// thousandth for the linear model over B/B0 (LogFormat 9), nothing for the cubic (it takes no dilution factor).
double resultScale(const stSysSolution &s)
{
    if (s.DataFitting == 2 && s.LogFormat == 9)
        return s.DiluteF / 1000;
    if (s.DataFitting == 3)
        return 1;
    return s.DiluteF;
}

// The standards as the bounds see them: the span of their ODs, which way the ODs run with the concentration, and
// the lowest concentration above 0 and the highest one.
struct StandardsSpan {
    double lowOD = 0, highOD = 0;
    int direction = 0;  // -1 the ODs fall as the concentration rises, 1 they rise, 0 the ends' ODs are equal
    std::optional<double> lowest, highest;
    double lowestAny = 0;  // the lowest concentration, 0 included
};

StandardsSpan standardsSpan(const arraystStd &standards)
{
    StandardsSpan span;
    if (standards.isEmpty())
        return span;
    double cMin = standards[0].Concentration, cMax = cMin;
    span.lowOD = span.highOD = standards[0].OD;
    for (const stStd &s : standards) {
        span.lowOD = std::min(span.lowOD, s.OD);
        span.highOD = std::max(span.highOD, s.OD);
        cMin = std::min(cMin, s.Concentration);
        cMax = std::max(cMax, s.Concentration);
        if (s.Concentration > 0 && (!span.lowest || s.Concentration < *span.lowest))
            span.lowest = s.Concentration;
    }
    if (cMax > 0)
        span.highest = cMax;
    span.lowestAny = cMin;
    // The mean OD at the lowest and at the highest concentration decide the direction.
    double atLow = 0, atHigh = 0;
    int nLow = 0, nHigh = 0;
    for (const stStd &s : standards) {
        if (s.Concentration == cMin) {
            atLow += s.OD;
            ++nLow;
        }
        if (s.Concentration == cMax) {
            atHigh += s.OD;
            ++nHigh;
        }
    }
    atLow /= nLow;
    atHigh /= nHigh;
    span.direction = atLow > atHigh ? -1 : (atLow < atHigh ? 1 : 0);
    return span;
}

// The values a bound stands for, at which the scheme's conditions are tested: from 0 to just below the lowest
// standard, or from just above the highest one far up. A condition that holds at some and not at others splits
// the bound's range.
QVector<double> boundProbes(ValueBound bound, double limit)
{
    if (bound == ValueBound::Below)
        return {0, limit / 4, limit / 2, limit * 3 / 4, limit * (1 - 1e-9)};
    const double base = limit > 0 ? limit : 1;
    return {limit * (1 + 1e-9), base * 1.5, base * 2, base * 5, base * 10, base * 100, base * 1e3, base * 1e6};
}

// The curve runs one way from one standard's OD to the next: its values at both ends, at evenly spaced ODs between
// them and at the ODs where it may turn all rise or all fall (differences within the rounding of the values are
// no turn). ODs it gives no value for are passed over.
bool curveRunsOneWay(const std::function<QVector<MissingCell>(array2d &)> &convert, double low, double high,
                     const QVector<double> &turns)
{
    constexpr int Steps = 64;
    arrayd ods;
    for (int i = 0; i <= Steps; ++i)
        ods.append(low + (high - low) * i / Steps);
    for (double t : turns)
        if (t > low && t < high)
            ods.append(t);
    std::sort(ods.begin(), ods.end());
    array2d values{ods};
    QVector<bool> given(ods.size(), true);
    for (const MissingCell &m : convert(values))
        given[m.cell.Column] = false;
    double largest = 0;
    for (int i = 0; i < ods.size(); ++i)
        if (given[i])
            largest = std::max(largest, std::abs(values[0][i]));
    const double noise = largest * 1e-9;
    int direction = 0;
    std::optional<double> previous;
    for (int i = 0; i < ods.size(); ++i) {
        if (!given[i])
            continue;
        const double v = values[0][i];
        if (previous && std::abs(v - *previous) > noise) {
            const int step = v > *previous ? 1 : -1;
            if (direction != 0 && step != direction)
                return false;
            direction = step;
        }
        previous = v;
    }
    return true;
}

}  // namespace

ModCalculate::ModCalculate(MBYMod &model)
    : model_(model)
{
}

void ModCalculate::ClearResults()
{
    R2 = SSE = 0;
    vB = vN = vP = vPN = vNN = vPP = vNP = 0;
    CO = 0;
    A0 = 0;
    Coefficients.clear();
    CurvePoints.clear();
    Equation.clear();
    Note.clear();
    XTitle.clear();
    YTitle.clear();
    Information.clear();
    model_.Standards.clear();
}

bool ModCalculate::RunMBYCalculation()
{
    const stSysSolution &solution = model_.Solution;
    if (!solution.HasDefinedLayout())
        throw MBYCalcError(model_.SolutionName, QStringLiteral("方案的样品布局无法计算"));
    ClearResults();
    PrepareValues();
    switch (solution.DataFitting) {
    case 0:
        CalcCutOff();
        if (solution.ConcentrationMode()) {
            // Each row has its concentration; the last row of a sample whose OD reaches the blank mean wins.
            const int groupRows = Plate::Rows / solution.ColSNum;
            array2d &values = model_.ValueMatrix;
            values = array2d(solution.ColSNum, arrayd(Plate::Columns, 0.0));
            const QStringList items = StrDeal::Split(solution.ConList, kComma);
            const int rows = std::min<int>(int(items.size()), Plate::Rows);
            for (int c = 0; c < Plate::Columns; ++c)
                for (int i = 0; i < rows; ++i)
                    if (odAt(model_.ODMatrix, i, c) >= vB)
                        values[i / groupRows][c] = NumberText::toDoubleOr(items[i].mid(3), 0);
        }
        model_.CurveFlag = false;
        break;
    case 1:
        CalcCutOff();
        if (CO != 0) {
            for (arrayd &row : model_.ValueMatrix)
                for (double &v : row)
                    v = v / CO;
            model_.CurveFlag = true;
        }
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        FitAndConvert();
        break;
    default:
        CalcCutOff();
        model_.CurveFlag = false;
        break;
    }
    const int validity = JudgeValidity();
    model_.TestValidity = qint8(validity);
    if (validity == 1) {
        MyApp::ShowWarning(QStringLiteral("试验无效"));
        return false;
    }
    if (validity == 2) {
        MyApp::ShowWarning(QStringLiteral("试验可疑"));
        return false;
    }
    model_.R2 = R2;
    model_.SSE = SSE;
    model_.Coefficients = Coefficients;
    BuildInformation();
    return true;
}

void ModCalculate::PrepareValues()
{
    const stSysSolution &solution = model_.Solution;
    const array2d &od = model_.ODMatrix;
    array2d &values = model_.ValueMatrix;
    if (solution.ConcentrationMode()) {
        // Each sample's plain mean OD down its rows.
        const int g = Plate::Rows / solution.ColSNum;
        values = array2d(solution.ColSNum, arrayd(Plate::Columns, 0.0));
        for (int i = 0; i < solution.ColSNum; ++i) {
            for (int c = 0; c < Plate::Columns; ++c) {
                double sum = 0;
                for (int k = i * g; k < i * g + g; ++k)
                    sum += odAt(od, k, c);
                values[i][c] = sum / g;
            }
        }
    } else if (solution.CType == 1) {
        // PRRS/NHC: six pairs of adjacent columns per row; the value is the first well's OD less the second's.
        values = array2d(Plate::Rows, arrayd(Plate::Columns / 2, 0.0));
        for (int r = 0; r < Plate::Rows; ++r)
            for (int k = 0; k < Plate::Columns / 2; ++k)
                values[r][k] = odAt(od, r, 2 * k) - odAt(od, r, 2 * k + 1);
    } else {
        const int g = Plate::Columns / solution.RowSNum;
        values = array2d(Plate::Rows, arrayd(solution.RowSNum, 0.0));
        for (int r = 0; r < Plate::Rows; ++r) {
            for (int k = 0; k < solution.RowSNum; ++k) {
                double sum = 0;
                for (int c = k * g; c < k * g + g; ++c)
                    sum += odAt(od, r, c);
                values[r][k] = sum / g;
            }
        }
    }
    model_.Missing.clear();
    model_.Bounds.clear();
    model_.BoundCauses.clear();
    for (const arrayd &row : values) {
        model_.Missing.append(QVector<NoValue>(row.size(), NoValue::None));
        model_.Bounds.append(QVector<ValueBound>(row.size(), ValueBound::None));
        model_.BoundCauses.append(QVector<BoundCause>(row.size(), BoundCause::None));
    }
}

void ModCalculate::FitAndConvert()
{
    const stSysSolution &solution = model_.Solution;
    const bool haveStandards = ReadStandards(solution);
    // The run takes over what the fit produced, whether it succeeded or not.
    const auto takeOver = [this](const auto &fit) {
        R2 = fit.R2;
        Coefficients = fit.Coefficients;
        Equation = fit.Equation;
        Note = fit.Note;
        XTitle = fit.XTitle;
        YTitle = fit.YTitle;
        SSE = fit.SSE;
    };
    clsLinearFitting linear;
    clsPolynomial cubic;
    clsLogit_logFitting logitLog;
    std::unique_ptr<clsLM_Logistic4_A> fourParameter;
    // The model's conversion of values in place (the cells it cannot convert returned), and the ODs where its
    // curve may turn: the samples and the check of the curve between the standards go the same way.
    std::function<QVector<MissingCell>(array2d &)> convert;
    QVector<double> turns;
    const auto notConvertible = [](const CellList &cells) {
        QVector<MissingCell> missing;
        for (const MatrixCell &cell : cells)
            missing.append({cell, NoValue::NotConvertible});
        return missing;
    };
    bool fitted = false;
    if (solution.DataFitting == 2) {
        if (haveStandards) {
            fitted = linear.Fit(model_.Standards, CurvePoints, solution.LogFormat);
            takeOver(linear);
            A0 = linear.B0;
        }
        convert = [&](array2d &values) {
            return notConvertible(linear.InvertMatrix(values, solution.LogFormat, solution.DiluteF));
        };
    } else if (solution.DataFitting == 3) {
        if (haveStandards) {
            fitted = cubic.BuildEquationText(model_.Standards, CurvePoints, 4);
            takeOver(cubic);
            turns = cubic.StationaryPoints();
        }
        convert = [&](array2d &values) { return notConvertible(cubic.EvaluateMatrix(values)); };
    } else if (solution.DataFitting == 4) {
        if (haveStandards) {
            fitted = logitLog.Fit(model_.Standards, CurvePoints);
            takeOver(logitLog);
            A0 = logitLog.OD0;
        }
        convert = [&](array2d &values) { return notConvertible(logitLog.InvertMatrix(values, solution.DiluteF)); };
    } else {
        if (solution.DataFitting == 5)
            fourParameter = std::make_unique<clsLM_Logistic4_A>();
        else
            fourParameter = std::make_unique<clsLM_Logistic4_B>();
        if (haveStandards) {
            fitted = fourParameter->Fit(model_.Standards, CurvePoints);
            takeOver(*fourParameter);
        }
        convert = [&](array2d &values) { return fourParameter->InvertMatrix(values, solution.DiluteF); };
    }
    model_.CurveFlag = fitted;
    CalcCutOff();
    if (!fitted) {
        MarkAllUndecided();
        return;
    }
    // The ODs the curve is given, for the bounds.
    const array2d ods = model_.ValueMatrix;
    const QVector<MissingCell> missing = convert(model_.ValueMatrix);
    // A four-parameter curve that cannot place an OD (beyond its ends) gives a bound, as an OD beyond the
    // standards does.
    QVector<MissingCell> undecided;
    for (const MissingCell &m : missing) {
        if (m.why == NoValue::BelowRange)
            model_.Bounds[m.cell.Row][m.cell.Column] = ValueBound::Below;
        else if (m.why == NoValue::AboveRange)
            model_.Bounds[m.cell.Row][m.cell.Column] = ValueBound::Above;
        else
            undecided.append(m);
    }
    MarkUndecided(undecided);
    MarkNotMonotonic(ods, convert, turns);
    MarkBounds(ods);
}

void ModCalculate::MarkNotMonotonic(const array2d &ods,
                                    const std::function<QVector<MissingCell>(array2d &)> &convert,
                                    const QVector<double> &turns)
{
    QVector<double> edges;
    for (const stStd &s : model_.Standards)
        edges.append(s.OD);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Each stretch of the curve between two neighbouring standards' ODs is checked once.
    QVector<bool> oneWay;
    for (int i = 0; i + 1 < edges.size(); ++i)
        oneWay.append(curveRunsOneWay(convert, edges[i], edges[i + 1], turns));
    for (int r = 0; r < ods.size(); ++r) {
        for (int c = 0; c < ods[r].size(); ++c) {
            if (model_.Missing[r][c] != NoValue::None)
                continue;
            const double od = ods[r][c];
            // An OD at a standard's OD lies in the stretches on both of its sides.
            for (int i = 0; i < oneWay.size(); ++i) {
                if (od < edges[i] || od > edges[i + 1] || oneWay[i])
                    continue;
                model_.Missing[r][c] = NoValue::NotMonotonic;
                model_.Bounds[r][c] = ValueBound::None;
                break;
            }
        }
    }
}

void ModCalculate::MarkBounds(const array2d &ods)
{
    const StandardsSpan span = standardsSpan(model_.Standards);
    const double scale = resultScale(model_.Solution);
    // The standards' concentrations in the scale of the results; a value is compared as it is shown ("0.000"), so
    // that a value shown as a standard's concentration is no bound of it.
    const std::optional<double> lowEnd = span.lowest && span.lowest == span.lowestAny
        ? std::optional<double>(NumberText::generalRounded(*span.lowest * scale)) : std::nullopt;
    const std::optional<double> highEnd =
        span.highest ? std::optional<double>(NumberText::generalRounded(*span.highest * scale)) : std::nullopt;
    array2d &values = model_.ValueMatrix;
    for (int r = 0; r < values.size(); ++r) {
        for (int c = 0; c < values[r].size(); ++c) {
            if (model_.Missing[r][c] != NoValue::None)
                continue;
            ValueBound &bound = model_.Bounds[r][c];
            BoundCause &cause = model_.BoundCauses[r][c];
            const double od = ods[r][c];
            // Beyond the standards' ODs on the side of low concentrations or on the other.
            const bool belowLowest = (span.direction < 0 && od > span.highOD)
                || (span.direction > 0 && od < span.lowOD);
            const bool aboveHighest = (span.direction < 0 && od < span.lowOD)
                || (span.direction > 0 && od > span.highOD);
            const double shown = NumberText::rounded(values[r][c], 3);
            if (bound != ValueBound::None) {
                // A four-parameter curve could not place the OD.
                cause = belowLowest || aboveHighest ? BoundCause::ODBeyondStandards : BoundCause::BeyondCurve;
            } else if (belowLowest || aboveHighest) {
                bound = belowLowest ? ValueBound::Below : ValueBound::Above;
                cause = BoundCause::ODBeyondStandards;
            } else if (!(values[r][c] > 0)) {
                // No concentration is negative.
                bound = ValueBound::Below;
                cause = BoundCause::NotPositive;
            } else if ((lowEnd && shown < *lowEnd) || (highEnd && shown > *highEnd)) {
                bound = lowEnd && shown < *lowEnd ? ValueBound::Below : ValueBound::Above;
                cause = BoundCause::BeyondConcentrations;
            }
            if (bound == ValueBound::None)
                continue;
            const std::optional<double> limit = bound == ValueBound::Below ? span.lowest : span.highest;
            if (!limit) {
                // Standards without a concentration above 0 give no bound: the curve's value stands.
                bound = ValueBound::None;
                cause = BoundCause::None;
                continue;
            }
            values[r][c] = NumberText::generalRounded(*limit * scale);
        }
    }
}

void ModCalculate::MarkUndecided(const QVector<MissingCell> &cells)
{
    for (const MissingCell &missing : cells) {
        const MatrixCell &cell = missing.cell;
        model_.Missing[cell.Row][cell.Column] = missing.why;
        // Only a value the curve should have converted is worth a record; one beyond its range is a result.
        if (missing.why != NoValue::NotConvertible)
            continue;
        QStringList wells;
        for (const MatrixCell &w : model_.SampleWells(cell.Row, cell.Column))
            wells << Plate::WellName(w.Row, w.Column);
        Mylog::WriteQuietly(QStringLiteral("样品值%1无法由标准曲线换算（%2）")
                                .arg(NumberText::general(model_.ValueMatrix[cell.Row][cell.Column]),
                                     wells.join(kComma)),
                            QStringLiteral("MBYCalculate"));
    }
}

void ModCalculate::MarkAllUndecided()
{
    for (QVector<NoValue> &row : model_.Missing)
        std::fill(row.begin(), row.end(), NoValue::NoCurve);
}

CellList ModCalculate::UndecidedCells() const
{
    CellList cells;
    for (int r = 0; r < model_.Missing.size(); ++r)
        for (int c = 0; c < model_.Missing[r].size(); ++c)
            if (model_.Missing[r][c] != NoValue::None)
                cells.append({r, c});
    return cells;
}

void ModCalculate::CalcCutOff()
{
    const stSysSolution &solution = model_.Solution;
    const array2d &od = model_.ODMatrix;
    vB = MeanOfWells(solution.ABSList, od, solution.AvgClass);
    if (solution.CType == 1) {
        const QStringList nc = StrDeal::Split(solution.NCList, kBar);
        const QStringList pc = StrDeal::Split(solution.PCList, kBar);
        vPN = MeanOfWells(nc.value(0), od, 1);
        vNN = MeanOfWells(nc.value(1), od, 1);
        vPP = MeanOfWells(pc.value(0), od, 1);
        vNP = MeanOfWells(pc.value(1), od, 1);
    } else {
        vN = MeanOfWells(solution.NCList, od, 1);
        vP = MeanOfWells(solution.PCList, od, 1);
    }
    const QString &text = solution.CutOffExpression;
    if (text.trimmed().isEmpty()) {
        CO = 0;
        return;
    }
    // The means of model 0 go in as they are, those of model 1 as "0.0000", model 6's as "0.0000" (it has no
    // curve to convert them); the curve models have no text for them, so a cut-off using them cannot be computed.
    using namespace MBYFormula;
    double values[SlotCount] = {};
    values[MBYFormula::vPN] = Rounded(vPN);
    values[MBYFormula::vPP] = Rounded(vPP);
    values[MBYFormula::vNN] = Rounded(vNN);
    values[MBYFormula::vNP] = Rounded(vNP);
    Items items = FromText(text);
    Substitute(items, u"vPN", MBYFormula::vPN);
    Substitute(items, u"vPP", MBYFormula::vPP);
    Substitute(items, u"vNN", MBYFormula::vNN);
    Substitute(items, u"vNP", MBYFormula::vNP);
    const int model = solution.DataFitting;
    const bool hasText = model == 0 || model == 1 || model == 6;
    const auto meanText = [model](double v) {
        if (model == 0)
            return Rounded(v);
        if (model == 1)
            return Rounded(NumberText::rounded(v, 4));
        return 0.0;
    };
    values[MBYFormula::vB] = meanText(vB);
    values[MBYFormula::vN] = meanText(vN);
    values[MBYFormula::vP] = meanText(vP);
    Substitute(items, u"vB", hasText ? MBYFormula::vB : -1);
    Substitute(items, u"vN", hasText ? MBYFormula::vN : -1);
    Substitute(items, u"vP", hasText ? MBYFormula::vP : -1);
    CO = Formula::Compile(items, text).Evaluate(values);
}

double ModCalculate::MeanOfWells(const QString &wells, const array2d &matrix, int avgClass)
{
    const auto values = wellValues(wells, matrix);
    if (!values || values->isEmpty())
        return 0;
    const int n = int(values->size());
    double sum = 0;
    double highest = values->first(), lowest = values->first();
    for (double v : *values) {
        sum += v;
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    double mean = sum;
    if (avgClass == 1 || (avgClass == 0 && n < 3))
        mean = sum / n;
    else if (avgClass == 0)
        mean = (sum - highest - lowest) / (n - 2);
    return std::isfinite(mean) ? mean : 0;
}

bool ModCalculate::ReadStandards(const stSysSolution &solution)
{
    model_.Standards.clear();
    if (!MBYMod::CheckStandardList(solution.StdList, solution.DataFitting))
        return false;
    arraystStd standards;
    for (const QString &item : StrDeal::Split(solution.StdList, kBar)) {
        const int colon = int(item.indexOf(QLatin1Char(':')));
        const auto concentration = colon < 0 ? std::nullopt : NumberText::toDouble(item.left(colon));
        const auto values = colon < 0 ? std::nullopt : wellValues(item.mid(colon + 1), model_.ODMatrix);
        if (!concentration || !values || values->isEmpty()) {
            Mylog::WriteQuietly(QStringLiteral("标准品“%1”无法读取").arg(item), QStringLiteral("MBYCalculate"));
            return false;
        }
        double sum = 0;
        for (double v : *values)
            sum += v;
        standards.append(stStd{sum / values->size(), *concentration});
    }
    model_.Standards = standards;
    return true;
}

int ModCalculate::JudgeValidity()
{
    const stSysSolution &solution = model_.Solution;
    if (!solution.DubietyExpression.trimmed().isEmpty() && TestMBYCondition(solution.DubietyExpression))
        return 2;
    if (!solution.GoodExpression.trimmed().isEmpty() && !TestMBYCondition(solution.GoodExpression))
        return 1;
    return 0;
}

void ModCalculate::ClassifySamples()
{
    const stSysSolution &solution = model_.Solution;
    // The three conditions are compiled and the run's values put in once; per sample only S and AS change.
    const MBYFormula::Condition &negative = CompiledCondition(solution.NCExpression);
    const MBYFormula::Condition &positive = CompiledCondition(solution.PCExpression);
    const MBYFormula::Condition &suspect = CompiledCondition(solution.DistrustfulExpression);
    double values[MBYFormula::SlotCount] = {};
    BindSlots(values);
    const auto judge = [&](double value, int verdict) {
        S = value;
        AS = value;
        BindSample(values);
        if (Test(negative, solution.NCExpression, values))
            verdict = 1;
        if (Test(positive, solution.PCExpression, values))
            verdict = 2;
        if (Test(suspect, solution.DistrustfulExpression, values))
            verdict = 0;
        return verdict;
    };
    for (auto &row : model_.Samples) {
        for (sample &s : row) {
            s.Straddles = false;
            if (s.Undecided()) {
                s.Verdict = 0;
                continue;
            }
            if (s.Bound == ValueBound::None) {
                s.Verdict = judge(s.Value, s.Verdict);
                continue;
            }
            // A bound is judged over the range it stands for: one verdict throughout, or none.
            const QVector<double> probes = boundProbes(s.Bound, s.Value);
            const int first = judge(probes[0], s.Verdict);
            for (int i = 1; i < probes.size() && !s.Straddles; ++i)
                s.Straddles = judge(probes[i], s.Verdict) != first;
            s.Verdict = s.Straddles ? 0 : first;
        }
    }
}

double ModCalculate::EvaluateMBYExpression(const QString &text)
{
    return Formula::Compile(text).Evaluate(nullptr);
}

void ModCalculate::BindSlots(double *values) const
{
    using MBYFormula::Rounded;
    values[MBYFormula::vPN] = Rounded(vPN);
    values[MBYFormula::vPP] = Rounded(vPP);
    values[MBYFormula::vNP] = Rounded(vNP);
    values[MBYFormula::vNN] = Rounded(vNN);
    values[MBYFormula::vB] = Rounded(vB);
    values[MBYFormula::vN] = Rounded(vN);
    values[MBYFormula::vP] = Rounded(vP);
    values[MBYFormula::CO] = Rounded(CO);
    values[MBYFormula::A0] = Rounded(A0);
    BindSample(values);
}

void ModCalculate::BindSample(double *values) const
{
    values[MBYFormula::AS] = MBYFormula::Rounded(AS);
    values[MBYFormula::S] = S == AS ? values[MBYFormula::AS] : MBYFormula::Rounded(S);
}

const MBYFormula::Condition &ModCalculate::CompiledCondition(const QString &text)
{
    const bool prrs = model_.Solution.CType == 1;
    const QString key = (prrs ? QStringLiteral("1") : QStringLiteral("0")) + text;
    auto it = conditions_.find(key);
    if (it == conditions_.end())
        it = conditions_.insert(key, MBYFormula::Condition::Compile(text, prrs));
    return *it;
}

bool ModCalculate::TestMBYCondition(const QString &text)
{
    double values[MBYFormula::SlotCount] = {};
    BindSlots(values);
    return Test(CompiledCondition(text), text, values);
}

bool ModCalculate::Test(const MBYFormula::Condition &condition, const QString &text, double *values) const
{
    using MBYFormula::Condition;
    if (condition.each() == Condition::Each::Sample)
        return condition.Test(values);
    const QString &list =
        condition.each() == Condition::Each::NegativeWell ? model_.Solution.NCList : model_.Solution.PCList;
    for (const QString &well : StrDeal::Split(list, kComma)) {
        const auto cell = Plate::ParseWell(well);
        if (!cell)
            throw MBYCalcError(text, QStringLiteral("孔位“%1”无效").arg(well));
        values[MBYFormula::Well] = MBYFormula::Rounded(odAt(model_.ODMatrix, cell->Row, cell->Column));
        if (!condition.Test(values))
            return false;
    }
    return true;
}

QString ModCalculate::ExtractBracketText(const QString &text, int start)
{
    int depth = 0;
    for (int i = start; i >= 0 && i < text.size(); ++i) {
        if (text[i] == u'(')
            ++depth;
        else if (text[i] == u')' && --depth == 0)
            return text.mid(start, i - start + 1);
        if (depth == 0)
            break;
    }
    throw MBYCalcError(text, QStringLiteral("“(”没有对应的“)”"));
}

double ModCalculate::EvaluateODExpression(double od1, double od2)
{
    const QString &text = model_.Solution.ODExpression;
    auto it = odFormulas_.find(text);
    if (it == odFormulas_.end()) {
        Items items = MBYFormula::FromText(text);
        MBYFormula::Substitute(items, u"OD1", MBYFormula::OD1);
        MBYFormula::Substitute(items, u"OD2", MBYFormula::OD2);
        it = odFormulas_.insert(text, Formula::Compile(items, text));
    }
    double values[MBYFormula::SlotCount] = {};
    values[MBYFormula::OD1] = MBYFormula::Rounded(od1);
    values[MBYFormula::OD2] = MBYFormula::Rounded(od2);
    return it->Evaluate(values);
}

void ModCalculate::BuildInformation()
{
    using NumberText::general;
    QString text = QStringLiteral("阴性均值：") + general(vN) + QStringLiteral("阳性均值：") + general(vP)
        + QStringLiteral("空白均值：") + general(vB) + QStringLiteral("\tCutoff值：") + general(CO) + kCrLf + kCrLf;
    if (!Equation.isEmpty()) {
        text += QStringLiteral("标准曲线：") + Equation + kCrLf;
        text += QStringLiteral("R2=") + NumberText::fixed(R2, 5) + QStringLiteral(" SSE=")
            + withoutLeadingZero(NumberText::fixed(SSE, 5)) + kCrLf;
        text += QStringLiteral("注：\t") + Note + kCrLf + kCrLf;
        // The zero standard has no curve point where it only gives the curve its reference OD.
        const stSysSolution &solution = model_.Solution;
        const bool zeroHasNoPoint = solution.DataFitting == 4 || (solution.DataFitting == 2 && solution.LogFormat == 9);
        QString concentrations = QStringLiteral("标准浓度：   \t");
        QString ods = QStringLiteral("OD均值：     \t");
        QString xs = QStringLiteral("曲线拟合X值：\t");
        QString ys = QStringLiteral("曲线拟合Y值：\t");
        int point = 0;
        for (const stStd &standard : model_.Standards) {
            concentrations += fixed3(standard.Concentration);
            ods += fixed3(standard.OD);
            if (zeroHasNoPoint && standard.Concentration == 0) {
                xs += QLatin1Char('\t');
                ys += QLatin1Char('\t');
            } else if (point < CurvePoints.size()) {
                // The four-parameter curve's points are the standards themselves: the fitted curve is read at
                // their concentrations.
                const double x = CurvePoints[point].x();
                const bool fourParameter = solution.DataFitting == 5 || solution.DataFitting == 6;
                xs += fixed3(x);
                ys += fixed3(fourParameter ? clsLM_Logistic4_A::Value(solution.DataFitting, Coefficients, x)
                                           : CurvePoints[point].y());
                ++point;
            }
        }
        text += concentrations + kCrLf + ods + kCrLf + xs + kCrLf + ys;
    }
    text += kCrLf + ExtraText;
    Information = text;
}
