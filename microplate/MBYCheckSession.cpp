/*
 * Keeps the window's test state beside the model and the grid cells. TakeReading either stores a
 * first reading or passes the OD plate to calculate, which runs the model's calculation, appends
 * the raw reading to the cells and, for a valid run, recolours every numbered sample's wells
 * through judgeWells. Cell edits are made on a snapshot of cells_ and written back with restore,
 * so a calculation that throws leaves the grid untouched. The flags read_, saved_ and stale_ are
 * cleared together by a reset or a stored test, and set by a finished calculation. After that,
 * MarkSaved and layoutChanged change them, the latter called from AssignSample and FreeSample, and
 * SaveRefusal reads them in a fixed order.
 */
#include "microplate/MBYCheckSession.h"

#include "foundation/text/NumberText.h"
#include "foundation/text/StrDeal.h"
#include "microplate/CurveFitting.h"
#include "microplate/MBYCheckProject.h"
#include "microplate/MBYVerdict.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

// calc_ is built on the same model that model_ refers to, so both work on one sample matrix; the
// model, held by reference, must outlive the session.
MBYCheckSession::MBYCheckSession(MBYMod &model)
    : model_(model)
    , calc_(model)
{
}

namespace {

// The grid type that shows a sample's verdict as decided.
quint8 verdictType(const sample &s)
{
    // Verdict 1 is negative and 2 positive; any other value of a sample that has a verdict, 0
    // included, shows as doubtful.
    if (!s.HasVerdict())
        return TGridCell::NoVerdict;
    switch (s.Verdict) {
    case 1: return TGridCell::JudgedNegative;
    case 2: return TGridCell::JudgedPositive;
    default: return TGridCell::JudgedDoubtful;
    }
}

// Why a sample's value is a bound, and that its range straddles a threshold: "（吸光度超出标准品范围）",
// "（标准曲线换算的浓度超出标准品浓度范围，范围跨越判定阈值）"; empty for a measured value.
QString boundNote(const sample &s)
{
    // A measured value adds nothing to the memo line; a bound adds its cause, and the straddling
    // remark only when it straddles.
    if (s.Bound == ValueBound::None)
        return {};
    QString note = MBYVerdict::BoundCauseText(s.Cause);
    if (s.Straddles)
        note += QStringLiteral("，范围跨越判定阈值");
    return QStringLiteral("（%1）").arg(note);
}

}  // namespace

void MBYCheckSession::ResetForScheme()
{
    viewingStored_ = false;
    // All three read flags drop together, so nothing calculated for an earlier layout can be saved
    // on the new grid.
    read_ = saved_ = stale_ = false;
    cells_.ResetForScheme(model_.Solution);
    model_.SetSampleCount();
    // No curve belongs to the new test until it is read.
    model_.CurveFlag = false;
    // Only a scheme that reads a curve has a unit; otherwise unit_ is empty and the memo heading
    // and the no-value report show none.
    unit_ = model_.Solution.ReadsCurve() ? MBYCheckProject::Read(model_.Solution.CheckProjectID).unit : QString();
}

void MBYCheckSession::ShowStoredTest(const MBYRecordQuery::StoredTest &test)
{
    // A stored test is never calculated, so a pending first reading is dropped.
    waiting_ = false;
    viewingStored_ = true;
    read_ = saved_ = stale_ = false;
    unit_.clear();
    // The unit is the first non-empty one among the stored samples; later samples, with or without
    // a unit, do not change it.
    for (const MBYRecordQuery::StoredSample &s : test.Samples)
        if (unit_.isEmpty())
            unit_ = s.Unit;
    model_.ODMatrix = Plate::FromSequence(test.Values);
    // Every well is overwritten on a copy and written back once by restore, so no control or
    // standard of the current scheme survives: each cell becomes a plain sample well with its OD
    // to three decimals.
    MBYPlateCells::Snapshot cells = cells_.snapshot();
    for (int r = 0; r < Plate::Rows; ++r)
        for (int c = 0; c < Plate::Columns; ++c) {
            TGridCell well;
            well.Type = TGridCell::Sample;
            well.Lines << NumberText::fixed(model_.ODMatrix[r][c], 3);
            cells[MBYPlateCells::SlotOfWell({r, c})] = well;
        }
    for (const MBYRecordQuery::StoredSample &s : test.Samples) {
        // A sample with a reason for no value or an empty result text is treated as having no
        // verdict (-1), even when one is stored.
        const bool hasResult = s.Missing == NoValue::None && !s.Result.isEmpty();
        const int verdict = hasResult && s.Verdict ? *s.Verdict : -1;
        // Every well of the sample in the colour of its verdict, as the plate showed it when it was read.
        quint8 type = TGridCell::Sample;
        // Colour by verdict: 1 negative, 2 positive, 0 doubtful; a sample with a result but no
        // verdict, or with a reason for no value, is NoVerdict; a sample with neither keeps the
        // plain sample colour.
        if (verdict == 1)
            type = TGridCell::JudgedNegative;
        else if (verdict == 2)
            type = TGridCell::JudgedPositive;
        else if (verdict == 0)
            type = TGridCell::JudgedDoubtful;
        else if (s.Missing != NoValue::None || hasResult)
            type = TGridCell::NoVerdict;
        // Well names that do not parse are skipped and do not count as the first well, so the line
        // goes to the first parseable well.
        bool first = true;
        for (const QString &name : StrDeal::Split(s.Wells, QStringLiteral(","))) {
            const auto well = Plate::ParseWell(name);
            if (!well)
                continue;
            auto &cell = cells[MBYPlateCells::SlotOfWell(*well)];
            cell->Label = s.SampleNo;
            cell->Type = type;
            if (!first)
                continue;
            first = false;
            // The stored result is already text, so it is passed with no unit; an empty line adds
            // nothing to the cell.
            const QString line = MBYVerdict::SampleLine(s.Result, QString(), verdict, s.Missing);
            if (!line.isEmpty())
                cell->Lines << line;
        }
    }
    cells_.restore(cells);
}

std::optional<CellList> MBYCheckSession::WalkPositions(int count) const
{
    const stSysSolution &s = model_.Solution;
    CellList positions;
    // Zero or a negative count gives an empty list, not a failure; only a walk that runs out of
    // positions returns nullopt.
    if (count <= 0)
        return positions;
    if (!s.HasDefinedLayout())
        return std::nullopt;
    // Example, row mode with RowSNum 3: down is 8, across 3, each sample one row by four columns,
    // so positions run (0,0) to (7,0) and then (0,1), checking wells A1 to H1 and then A5.
    // Concentration mode with ColSNum 4: down 4, across 12, each sample two rows high, checking
    // rows 0, 2, 4 and 6 of each column.
    const bool concentration = s.ConcentrationMode();
    const int down = concentration ? s.ColSNum : Plate::Rows;            // positions down a column group
    const int across = concentration ? Plate::Columns : s.RowSNum;       // column groups
    const int height = concentration ? Plate::Rows / s.ColSNum : 1;      // rows of one sample
    const int width = concentration ? 1 : Plate::Columns / s.RowSNum;    // columns of one sample
    for (int group = 0; group < across; ++group) {
        for (int step = 0; step < down; ++step) {
            // Only a position's first well is checked: a Sample or Free well, or no cell at all,
            // keeps the position; controls, standards and wells already coloured by a verdict pass
            // it by.
            const TGridCell *first = cells_.well({step * height, group * width});
            if (first && first->Type != TGridCell::Sample && first->Type != TGridCell::Free)
                continue;
            positions.append({step, group});
            if (positions.size() == count)
                return positions;
        }
    }
    return std::nullopt;
}

QString MBYCheckSession::NextSampleNo(const QString &current)
{
    // NaN, zero, negatives and text that is not a number fail this test and come back unchanged.
    const auto value = NumberText::toDouble(current);
    if (!value || !(*value > 0))
        return current;
    const QString digits = current.trimmed();
    // A number with a point, sign or exponent is counted on as a double: "2.5" becomes the general
    // text of 3.5.
    if (!StrDeal::IsDigits(digits))
        return NumberText::general(*value + 1);
    // A whole number counts on exactly, however long it is.
    QString next = digits;
    int i = int(next.size()) - 1;
    // Carry from the right: "0099" becomes "0100" and then "100" once leading zeros are stripped;
    // "999" carries past the front, becomes "000" and gets a leading 1, giving "1000".
    for (; i >= 0; --i) {
        if (next[i] != u'9') {
            next[i] = QChar(next[i].unicode() + 1);
            break;
        }
        next[i] = u'0';
    }
    if (i < 0)
        next.prepend(QLatin1Char('1'));
    while (next.size() > 1 && next[0] == u'0')
        next.remove(0, 1);
    return next;
}

void MBYCheckSession::AssignSample(const MatrixCell &position, const sample &entry)
{
    // A position outside the model's sample matrix is ignored, leaving both the model and the grid
    // as they were.
    if (position.Row >= model_.Samples.size() || position.Column >= model_.Samples[position.Row].size())
        return;
    sample &s = model_.Samples[position.Row][position.Column];
    // layoutChanged runs before the number is overwritten and only when it differs, so new kit
    // data under the same number leaves the read saveable.
    if (s.SampleNo != entry.SampleNo)
        layoutChanged(position);
    s.SampleNo = entry.SampleNo;
    s.Reagent = entry.Reagent;
    s.KitMaker = entry.KitMaker;
    s.KitBatch = entry.KitBatch;
    // Every well of the position becomes a labelled sample well; refresh runs once, after all of
    // them.
    for (const MatrixCell &w : model_.SampleWells(position.Row, position.Column)) {
        if (TGridCell *cell = cells_.well(w)) {
            cell->Type = TGridCell::Sample;
            cell->Label = entry.SampleNo;
        }
    }
    cells_.refresh();
}

void MBYCheckSession::FreeSample(const MatrixCell &position)
{
    if (position.Row >= model_.Samples.size() || position.Column >= model_.Samples[position.Row].size())
        return;
    // Freeing a position that had no number does not make the read stale.
    if (!model_.Samples[position.Row][position.Column].SampleNo.isEmpty())
        layoutChanged(position);
    model_.Samples[position.Row][position.Column].SampleNo.clear();
    for (const MatrixCell &w : model_.SampleWells(position.Row, position.Column)) {
        if (TGridCell *cell = cells_.well(w)) {
            cell->Type = TGridCell::Free;
            cell->Label.clear();
        }
    }
    cells_.refresh();
}

void MBYCheckSession::layoutChanged(const MatrixCell &position)
{
    // Before any calculation, or after a reset, a layout change marks nothing.
    if (!read_)
        return;
    stale_ = true;
    // The read wrote nothing for the sample as it is now: no value, no verdict, no lines in its wells.
    sample &s = model_.Samples[position.Row][position.Column];
    // The sample's result fields are reset so that its line and a save show it as not read instead
    // of the old value.
    s.Value = 0;
    s.Verdict = 0;
    s.Missing = NoValue::NotRead;
    s.Bound = ValueBound::None;
    s.Cause = BoundCause::None;
    s.Straddles = false;
    for (const MatrixCell &w : model_.SampleWells(position.Row, position.Column))
        if (TGridCell *cell = cells_.well(w))
            cell->Lines.clear();
}

QString MBYCheckSession::SaveRefusal() const
{
    // The checks run in this order, so the first reason that applies is the one shown; a stored
    // test is refused before any read flag is looked at.
    if (viewingStored_)
        return QStringLiteral("已保存的试验不能再次保存");
    if (waiting_)
        return QStringLiteral("还没有取得第二次吸光度，不能保存");
    if (!read_)
        return QStringLiteral("没有可保存的检测数据，请先读取数据");
    if (saved_)
        return QStringLiteral("试验已经保存");
    if (!model_.HasAssignedSamples())
        return QStringLiteral("试验没有指定样品，不能保存");
    if (stale_)
        return QStringLiteral("读取数据后样品布局已改变，请重新读取数据后再保存");
    return {};
}

bool MBYCheckSession::HasUnsavedRead() const
{
    // A first reading waiting for its second counts as unsaved even though read_ is false, but
    // only when numbered samples exist.
    return model_.HasAssignedSamples() && (waiting_ || (read_ && !saved_));
}

std::optional<MatrixCell> MBYCheckSession::SampleOfWell(const MatrixCell &well) const
{
    const stSysSolution &s = model_.Solution;
    if (!s.HasDefinedLayout() || well.Row < 0 || well.Row >= Plate::Rows || well.Column < 0
        || well.Column >= Plate::Columns)
        return std::nullopt;
    // The inverse of the walk's layout: in concentration mode with ColSNum 4 samples are two rows
    // high, so well row 5 is sample row 2; in row mode with RowSNum 3 they are four columns wide,
    // so column 7 is group 1.
    const MatrixCell position = s.ConcentrationMode()
        ? MatrixCell{well.Row / (Plate::Rows / s.ColSNum), well.Column}
        : MatrixCell{well.Row, well.Column / (Plate::Columns / s.RowSNum)};
    if (position.Row >= model_.Samples.size() || position.Column >= model_.Samples[position.Row].size())
        return std::nullopt;
    return position;
}

std::optional<array2d> MBYCheckSession::ReadingMatrix(const QVector<double> &values, int count, bool rowByRow)
{
    // Both the reported count and the vector's size must be exactly Plate::Wells.
    if (values.size() != Plate::Wells || count != Plate::Wells)
        return std::nullopt;
    if (!rowByRow)
        return Plate::FromSequence(values);
    array2d plate(Plate::Rows, arrayd(Plate::Columns, 0.0));
    // Row by row, index i goes to row i / 12 and column i % 12, so value 13 lands in B2.
    for (int i = 0; i < Plate::Wells; ++i)
        plate[i / Plate::Columns][i % Plate::Columns] = values[i];
    return plate;
}

void MBYCheckSession::markSamplesUndecided(NoValue why)
{
    // Every sample, numbered or not, loses its verdict and records the reason.
    for (auto &row : model_.Samples)
        for (sample &s : row) {
            s.Missing = why;
            s.Verdict = 0;
        }
}

MBYCheckSession::Outcome MBYCheckSession::TakeReading(const array2d &reading)
{
    const stSysSolution &solution = model_.Solution;
    // First reading of a two-reading scheme: it is shown raw in ODMatrix and kept for the second;
    // no cell is written and nothing is calculated.
    if (solution.IsTwiceOD == 1 && !waiting_) {
        // The plate now holds a reading that is not calculated: nothing of it is saved before the second.
        read_ = false;
        model_.ODMatrix = reading;
        firstReading_ = reading;
        waiting_ = true;
        return Outcome::FirstReading;
    }
    // A one-reading scheme calculates on the reading itself and shows the same values in the
    // cells.
    if (solution.IsTwiceOD != 1)
        return calculate(reading, reading);
    // The wait ends before the formula runs, so after a throw the next plate is taken as a new
    // first reading.
    waiting_ = false;
    array2d od = reading;
    try {
        // Each well's OD comes from the scheme's expression of its first and second readings; one
        // well that cannot be evaluated fails the whole plate.
        for (int r = 0; r < Plate::Rows; ++r)
            for (int c = 0; c < Plate::Columns; ++c)
                od[r][c] = calc_.EvaluateODExpression(firstReading_[r][c], reading[r][c]);
    } catch (...) {
        markSamplesUndecided(NoValue::InvalidTest);
        throw;
    }
    // The calculation uses the combined ODs, while the cells show the second reading as received.
    return calculate(od, reading);
}

MBYCheckSession::Outcome MBYCheckSession::calculate(const array2d &od, const array2d &reading)
{
    // read_ stays false until every step has succeeded, so a throw leaves nothing saveable.
    read_ = false;
    try {
        model_.ODMatrix = od;
        const bool valid = calc_.RunMBYCalculation();
        // Sample wells are assigned after the calculation and before the samples are classified or
        // the cells written.
        model_.AssignSampleWells();
        if (!valid)
            markSamplesUndecided(NoValue::InvalidTest);
        else
            calc_.ClassifySamples();

        MBYPlateCells::Snapshot cells = cells_.snapshot();
        for (int r = 0; r < Plate::Rows; ++r)
            for (int c = 0; c < Plate::Columns; ++c) {
                auto &cell = cells[MBYPlateCells::SlotOfWell({r, c})];
                // Each existing, non-free cell gets one more line per reading, so a repeat reading
                // stacks lines instead of replacing them.
                if (cell && cell->Type != TGridCell::Free)
                    cell->Lines << NumberText::fixed(reading[r][c], 3);
            }
        // An invalid run writes the raw values but keeps the wells' colours and adds no sample
        // lines.
        if (valid)
            judgeWells(cells);
        cells_.restore(cells);
        read_ = true;
        // A fresh read is neither saved nor stale, whatever the previous read was.
        saved_ = stale_ = false;
        return valid ? Outcome::Valid : Outcome::Invalid;
    } catch (...) {
        markSamplesUndecided(NoValue::InvalidTest);
        throw;
    }
}

void MBYCheckSession::judgeWells(MBYPlateCells::Snapshot &cells)
{
    // Every well of a numbered sample takes the colour of the sample's verdict, the one its line names, the one
    // saved and the one the stored test shows again: a doubtful sample is doubtful in every well, whatever a
    // single well's OD would say against the conditions.
    const auto isSampleWell = [](quint8 type) {
        // Only sample wells, judged or not, are recoloured; controls, standards and free wells
        // keep their type.
        return type == TGridCell::Sample || type == TGridCell::JudgedPositive || type == TGridCell::JudgedNegative
            || type == TGridCell::JudgedDoubtful || type == TGridCell::NoVerdict;
    };
    for (int i = 0; i < model_.Samples.size(); ++i)
        for (int j = 0; j < model_.Samples[i].size(); ++j) {
            const sample &s = model_.Samples[i][j];
            const QVector<MatrixCell> wells = model_.SampleWells(i, j);
            // Positions without a number or without wells are skipped.
            if (s.SampleNo.isEmpty() || wells.isEmpty())
                continue;
            for (const MatrixCell &w : wells) {
                auto &cell = cells[MBYPlateCells::SlotOfWell(w)];
                if (cell && isSampleWell(cell->Type))
                    cell->Type = verdictType(s);
            }
            // Each reading adds the sample's line, so the last line is the result a save stores.
            auto &first = cells[MBYPlateCells::SlotOfWell(wells.first())];
            if (first && first->Type != TGridCell::Free)
                first->Lines << SampleLine(s);
        }
}

QString MBYCheckSession::SampleLine(const sample &s, const QString &unit) const
{
    return MBYVerdict::SampleLine(MBYVerdict::ResultText(s.Value, s.Bound), unit, MBYVerdict::LineVerdict(s),
                                  s.Missing);
}

QString MBYCheckSession::InformationText() const
{
    // The note follows the information even when the information is empty, and in that case no
    // sample list follows.
    QString text = calc_.Information;
    if (!calc_.Note.isEmpty())
        text += QStringLiteral("\r\n") + calc_.Note;
    // A valid run lists its samples' results, the bounds among them, in the unit of the check project.
    if (calc_.Information.isEmpty())
        return text;
    QStringList lines;
    for (const auto &row : model_.Samples)
        for (const sample &s : row) {
            if (s.SampleNo.isEmpty())
                continue;
            // Each line reads "样品<number>（<wells>）：" followed by the result and verdict and then
            // the bound note, without the unit, which goes in the heading.
            lines << QStringLiteral("样品%1（%2）：").arg(s.SampleNo, s.Wells) + SampleLine(s) + boundNote(s);
        }
    if (lines.isEmpty())
        return text;
    const QString heading = unit_.isEmpty() ? QStringLiteral("样品结果：") : QStringLiteral("样品结果（%1）：").arg(unit_);
    const QString crLf = QStringLiteral("\r\n");
    return text + crLf + crLf + heading + crLf + lines.join(crLf);
}

QString MBYCheckSession::NoValueReport() const
{
    QStringList lines, straddling;
    // allWithoutCurve stays true only while every undecided sample lacks its value for want of a
    // curve; it chooses between the single sentence and the list of wells.
    bool allWithoutCurve = true;
    for (int i = 0; i < model_.Samples.size(); ++i)
        for (int j = 0; j < model_.Samples[i].size(); ++j) {
            const sample &s = model_.Samples[i][j];
            if (s.SampleNo.isEmpty())
                continue;
            // Straddling samples are gathered before the undecided test, so one sample can appear
            // in both lists; here the line carries unit_.
            if (s.Straddles)
                straddling << QStringLiteral("样品%1（%2）：%3").arg(s.SampleNo, s.Wells, SampleLine(s, unit_))
                        + QStringLiteral("（%1）").arg(MBYVerdict::BoundCauseText(s.Cause));
            if (!s.Undecided())
                continue;
            allWithoutCurve = allWithoutCurve && s.Missing == NoValue::NoCurve;
            lines << QStringLiteral("样品%1（%2）：%3").arg(s.SampleNo, s.Wells, MBYVerdict::NoValueText(s.Missing));
        }
    QStringList report;
    if (!lines.isEmpty())
        report << (allWithoutCurve ? QStringLiteral("标准曲线不能完成拟合，样品都没有浓度值，不作判定")
                                   : QStringLiteral("以下样品没有浓度值，不作判定：\n") + lines.join(QLatin1Char('\n')));
    if (!straddling.isEmpty())
        report << QStringLiteral("以下样品的结果是界限值，其范围跨越判定阈值，不作判定：\n")
                + straddling.join(QLatin1Char('\n'));
    // With neither list the report is empty; with both, a blank line separates them.
    return report.join(QStringLiteral("\n\n"));
}

arrayPointF MBYCheckSession::FittedCurve(int dataFitting, int logFormat, const arrayd &coefficients,
                                         const arrayPointF &curve)
{
    arrayPointF fitted;
    // Methods 5 and 6 are four-parameter curves and need four coefficients; 2, 3 and 4 need two;
    // any other method, or no curve points, gives an empty curve.
    const bool fourParameter = dataFitting == 5 || dataFitting == 6;
    if (curve.isEmpty() || dataFitting < 2 || dataFitting > 6 || coefficients.size() < (fourParameter ? 4 : 2))
        return fitted;
    const auto value = [&](double x) {
        if (fourParameter)
            return clsLM_Logistic4_A::Value(dataFitting, coefficients, x);
        // Method 3 is a polynomial in x using every coefficient: c0 + c1·x + c2·x² and so on.
        if (dataFitting == 3) {
            double y = 0, power = 1;
            for (double c : coefficients) {
                y += c * power;
                power *= x;
            }
            return y;
        }
        // Methods 2 and 4 are straight lines; only method 2 with LogFormat 9 uses ln x, where an x
        // of zero or less gives a non-finite value that is dropped below.
        const double xs = dataFitting == 2 && logFormat == 9 ? std::log(x) : x;
        return coefficients[0] + coefficients[1] * xs;
    };
    // The curve itself between the standards, not straight lines from one to the next: where it turns back, the
    // chart shows it.
    const auto [low, high] = std::minmax_element(curve.begin(), curve.end(),
                                                 [](const QPointF &l, const QPointF &r) { return l.x() < r.x(); });
    // The span runs from the smallest to the largest x, whatever the points' order; with x from 0
    // to 50 and 100 steps, a point falls every 0.5.
    const double x0 = low->x(), x1 = high->x();
    for (int i = 0; i <= CurveSteps; ++i) {
        const double x = x0 + (x1 - x0) * i / CurveSteps;
        const double y = value(x);
        if (std::isfinite(y))
            fitted.append(QPointF(x, y));
    }
    return fitted;
}
