#pragma once
// The calculation and judgement of one plate reading by the model's current scheme: control means and cut-off,
// the scheme's model (none, S/CO, or a standard curve), the test's validity and every sample's verdict.
//
// A test window owns one ModCalculate and calls, after each complete reading, RunMBYCalculation, then
// MBYMod::AssignSampleWells and ClassifySamples. A formula or condition that cannot be evaluated, and standards
// the cubic cannot be fitted to, end the run with MBYCalcError, whose text the caller shows.
//
// Samples without a value: a curve model (2 to 6) without its curve leaves every sample without one, a value its
// curve cannot convert (logged) leaves that sample without one, and so does an OD between two neighbouring
// standards' ODs where the curve turns back (a cubic may: it then gives one OD two concentrations, and a
// concentration inside the standards' range that lies outside the two standards around the OD). Such a sample keeps
// its unconverted value, carries the reason (MBYMod::Missing) and gets no verdict. Every model's curve is checked
// the same way, through its own conversion.
//
// Bounds: with a curve, a sample whose mean OD lies beyond the standards' ODs, or that the curve puts beyond the
// standards' concentrations (at or below concentration 0, below the lowest standard when none is at 0, above the
// highest, or past a four-parameter curve's ends), gets a bound (MBYMod::Bounds, why in MBYMod::BoundCauses) for
// its value: the lowest standard concentration above 0 or the highest one, scaled as the model scales its results
// (the dilution factor; a thousandth of it over B/B0; none for the cubic). A regression need not pass through its
// end standards, so an OD inside their ODs can be put far beyond them: it is bounded as an OD beyond them is. Its
// verdict is the one the scheme's conditions give throughout the range the bound stands for; where they differ
// within it the sample gets none (sample::Straddles).
#include "microplate/CurveFitting.h"
#include "microplate/MBYFormula.h"
#include "microplate/MBYModel.h"

#include <QHash>
#include <QString>
#include <functional>

class ModCalculate
{
public:
    explicit ModCalculate(MBYMod &model);

    arrayd Coefficients;
    double vB = 0;          // blank mean
    QString XTitle, YTitle;
    QString Information;    // the run's summary shown under the plate
    double CO = 0;          // cut-off
    arrayPointF CurvePoints;
    QString Equation, Note;
    double vN = 0;          // negative-control mean
    double vPN = 0;         // PRRS negative mean
    double vNN = 0;         // NHC negative mean
    double A0 = 0;          // zero-standard OD
    double S = 0;           // sample value (S, PNS); set before TestMBYCondition
    double AS = 0;          // sample concentration; set before TestMBYCondition
    QString ExtraText;      // appended to the information
    double vP = 0;          // positive-control mean
    double vPP = 0;         // PRRS positive mean
    double vNP = 0;         // NHC positive mean
    double R2 = 0, SSE = 0;

    // True when the test is valid. Throws MBYCalcError.
    bool RunMBYCalculation();
    // The control means and the cut-off over the model's OD matrix. Throws MBYCalcError.
    void CalcCutOff();
    // AvgClass 1: the mean; 0: the mean without the highest and the lowest well (the plain mean of one or two
    // wells); any other: the sum. No wells, a malformed well or a result that is not finite give 0.
    static double MeanOfWells(const QString &wells, const array2d &matrix, int avgClass);
    // Fills the model's standards when the standards rule accepts StdList; false (and no standards) otherwise, or
    // when a concentration or well is malformed.
    bool ReadStandards(const stSysSolution &solution);
    // 0 valid, 1 invalid (GoodExpression false), 2 doubtful (DubietyExpression true).
    int JudgeValidity();
    void ClassifySamples();
    // A formula whose names are already replaced by numbers.
    static double EvaluateMBYExpression(const QString &text);
    // A condition with the run's values; S and AS are set by the caller.
    bool TestMBYCondition(const QString &text);
    // The text from the "(" at `start` up to and including its matching ")"; throws MBYCalcError without one.
    static QString ExtractBracketText(const QString &text, int start);
    // The combined OD of two readings by the scheme's ODExpression ("OD1", "OD2").
    double EvaluateODExpression(double od1, double od2);

    // The cells of the value matrix the last run left undecided.
    CellList UndecidedCells() const;

private:
    void ClearResults();
    void PrepareValues();
    void FitAndConvert();
    void MarkUndecided(const QVector<MissingCell> &cells);
    // `ods`: the values the curve was given.
    void MarkBounds(const array2d &ods);
    // A sample whose OD lies between two neighbouring standards' ODs where the curve turns back (`convert`: the
    // model's conversion of values in place; `turns`: the ODs where its curve may turn) gets no value.
    void MarkNotMonotonic(const array2d &ods, const std::function<QVector<MissingCell>(array2d &)> &convert,
                          const QVector<double> &turns);
    void MarkAllUndecided();
    void BuildInformation();
    // The names' values, rounded as their texts are put in.
    void BindSlots(double *values) const;
    void BindSample(double *values) const;
    const MBYFormula::Condition &CompiledCondition(const QString &text);
    bool Test(const MBYFormula::Condition &condition, const QString &text, double *values) const;

    MBYMod &model_;
    QHash<QString, MBYFormula::Condition> conditions_;
    QHash<QString, MBYFormula::Formula> odFormulas_;
};
