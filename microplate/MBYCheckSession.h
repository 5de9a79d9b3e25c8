#pragma once
// What the enzyme-immunoassay window does, without its widgets: the grid of the loaded scheme, the assignment of
// samples to wells, the two readings of a two-reading scheme and what a received plate writes into the cells. The
// window binds the grid to Cells(), asks its dialogs and forwards the instrument's plates here.
//
// Judging the grid: after a valid reading every well of a numbered sample takes the colour of the sample's verdict
// (negative, positive, doubtful, or none), the verdict its line names, that a save stores and that a stored test
// shows again; a reading taken again appends a line to every cell and colours the wells by the new verdicts. After
// each reading the first well of every numbered sample gets the sample's line: its value (a bound as "<0.5") and
// its verdict in words, or why it has no value; the unit of a curve model's concentrations is shown once, beside
// the plate (Unit()). The memo names why a value is a bound, and the box after a reading which bounds straddle a
// threshold and why.
//
// Saving: a read is saved only as it was seen. A sample assigned, removed or moved after the read makes the read
// stale: the changed wells lose what the read wrote in them, a sample assigned since says "未读取", and the save
// waits for the next read. A read without a numbered sample (a plate the reader sent unasked) is never saved.
#include "microplate/MBYCalculate.h"
#include "microplate/MBYModel.h"
#include "microplate/MBYPlateCells.h"
#include "microplate/MBYRecordQuery.h"

#include <QString>
#include <QVector>
#include <optional>

class MBYCheckSession
{
public:
    explicit MBYCheckSession(MBYMod &model);

    MBYMod &Model() { return model_; }
    const MBYMod &Model() const { return model_; }
    ModCalculate &Calc() { return calc_; }
    MBYPlateCells &Cells() { return cells_; }
    const MBYPlateCells &Cells() const { return cells_; }

    // The entry whose number, reagent, kit maker and kit batch prefill the sample dialog.
    sample CurrentEntry;

    bool HasScheme() const { return !model_.SolutionName.isEmpty(); }
    // The grid of the loaded scheme and an empty sample matrix.
    void ResetForScheme();
    // A stored test shown as it was saved, nothing calculated: every plate cell a sample well with its OD, each
    // stored sample labelled at its wells, in the colour of its verdict, and its first well with the stored result
    // and verdict. Ends any wait for a second reading.
    void ShowStoredTest(const MBYRecordQuery::StoredTest &test);
    // A stored test is shown: it is looked at, never read into or assigned to, until the grid is reset for the
    // scheme (a new test).
    bool ViewingStoredTest() const { return viewingStored_; }

    // The last read can be saved: it was calculated, is not saved yet, holds a numbered sample, and the layout has
    // not changed since.
    bool CanSave() const { return SaveRefusal().isEmpty(); }
    // Why the last read cannot be saved, in words; empty when it can.
    QString SaveRefusal() const;
    // A read of numbered samples (or a first reading waiting for its second) that was not saved.
    bool HasUnsavedRead() const;
    // A sample was assigned, removed or moved since the last read.
    bool ReadIsStale() const { return stale_; }
    // The last read was stored.
    void MarkSaved() { saved_ = true; }

    // The sample positions ([row][column group] in row mode, [row group][column] in the concentration mode) that
    // "指定样品" gives `count` samples, walking from A1 down the rows and on to the next column group and passing
    // over controls and standards (any type other than 0 and 9). nullopt when the walk leaves the plate first.
    std::optional<CellList> WalkPositions(int count) const;
    // The number after `current` when it reads as a positive number; otherwise `current` unchanged.
    static QString NextSampleNo(const QString &current);
    // The sample at the position takes the entry's number and kit data; its wells become sample wells labelled
    // with the number. After a read, a new number makes the read stale.
    void AssignSample(const MatrixCell &position, const sample &entry);
    // The sample loses its number; its wells become free. After a read, the read is stale.
    void FreeSample(const MatrixCell &position);
    // The position of the sample that holds a well.
    std::optional<MatrixCell> SampleOfWell(const MatrixCell &well) const;

    // The 8 x 12 plate of a reading: column by column, or row by row (the MK-3 reader's order). nullopt unless
    // there are exactly 96 values.
    static std::optional<array2d> ReadingMatrix(const QVector<double> &values, int count, bool rowByRow);

    enum class Outcome { FirstReading, Invalid, Valid };
    // One plate reading. A two-reading scheme keeps its first reading and waits; the second (or the only) reading
    // is calculated and written into the cells. Throws MBYCalcError (a formula that cannot be evaluated): the
    // cells are left as they were and the samples undecided.
    Outcome TakeReading(const array2d &reading);
    bool WaitingForSecondReading() const { return waiting_; }
    void CancelSecondReading() { waiting_ = false; }
    // The memo's text after a reading: the run's information, then its note, then (valid runs) every numbered
    // sample's result and verdict (and why a result is a bound), the unit in the heading.
    QString InformationText() const;
    // What the operator is told after a valid reading about the numbered samples that got no value (which wells,
    // and why), and about those whose bound straddles a threshold (and why it is a bound); empty when each has a
    // verdict.
    QString NoValueReport() const;
    // The unit of the concentrations shown: the scheme's check project's for a curve model, read when the grid is
    // reset for the scheme; a stored test's own.
    const QString &Unit() const { return unit_; }

    // The fitted curve of the charts, at CurveSteps + 1 evenly spaced points from the lowest to the highest curve
    // point: the straight line (linear and logit-log; x' = ln x for LogFormat 9), the cubic with all its
    // coefficients, the four-parameter curve. Points without a finite value are left out.
    static constexpr int CurveSteps = 100;
    static arrayPointF FittedCurve(int dataFitting, int logFormat, const arrayd &coefficients,
                                   const arrayPointF &curve);

private:
    void markSamplesUndecided(NoValue why);
    // After a read, the sample at the position changed: its wells lose the read's lines and the read is stale.
    void layoutChanged(const MatrixCell &position);
    void judgeWells(MBYPlateCells::Snapshot &cells);
    // The sample's line as its first well and the memo show it (the unit is shown once, beside the plate).
    QString SampleLine(const sample &s, const QString &unit = {}) const;
    // Calculates the plate's ODs and writes the reading just received into the cells.
    Outcome calculate(const array2d &od, const array2d &reading);

    MBYMod &model_;
    ModCalculate calc_;
    MBYPlateCells cells_;
    bool waiting_ = false;
    bool viewingStored_ = false;
    bool read_ = false;   // a read was calculated for the layout since the grid was reset
    bool saved_ = false;  // ... and stored
    bool stale_ = false;  // ... and the layout changed since
    array2d firstReading_;
    QString unit_;
};
