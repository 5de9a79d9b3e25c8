#pragma once
// The standard curves of a microplate test: a straight line through transformed axes (model 2, ten axis
// transforms), a cubic polynomial (model 3), a logit-log line (model 4) and two four-parameter logistic curves
// (models 5 and 6). Each fit object serves one calculation, which copies out what it keeps.
//
// The arithmetic follows the stored results' own order of operations (sums, then Sxx, Sxy, Syy; the cubic through
// orthogonal polynomials), so that stored slopes and intercepts keep every digit. A logarithm of a value <= 0, a
// division by zero or a result that is not finite is the arithmetic failure of a fit or of a conversion.
#include "microplate/MBYModel.h"

#include <QString>

// Sums and line of the two straight-line fits.
struct LineRegression {
    double Sxx = 0, Sxy = 0, Syy = 0;
    double SumX = 0, SumX2 = 0, SumXY = 0, SumY = 0, SumY2 = 0;
    arrayd Coefficients = arrayd(2, 0.0);  // [0] intercept, [1] slope
    QString XTitle, YTitle, Equation, Note;
    double R2 = 0, SSE = 0;

protected:
    void ClearSums();
    void AddPoint(double x, double y);
    // Slope, intercept, R² and SSE over the n points added; throws on an arithmetic failure.
    void Regress(int n);
    // "Y=" (or `prefix`), the slope "0.00000" and "X+" when not 0, the intercept when not 0; "+-" becomes "-".
    QString LineEquation(const QString &prefix) const;
    void ClearResults(arrayPointF &curve);
};

class clsLinearFitting : public LineRegression
{
public:
    double B0 = 0;  // LogFormat 9: the OD of the zero standard

    // Fewer than 2 standards, an unknown LogFormat and (LogFormat 9) a first standard not at 0 are warned about;
    // an arithmetic failure answers false silently.
    bool Fit(const arraystStd &standards, arrayPointF &curve, int logFormat);
    // Converts every value in place through the line, times the dilution factor; the cells it cannot convert
    // keep their value and are returned.
    CellList InvertMatrix(array2d &values, int logFormat, double diluteF) const;
};

class clsPolynomial
{
public:
    arrayd Coefficients;  // [k]: the coefficient of X^k
    QString XTitle, YTitle, Equation, Note;
    double R2 = 0, SSE = 0;

    // The least-squares polynomial of `count` coefficients (always 4) giving concentration from OD, over the first
    // 20 standards; the curve gets every standard. Throws MBYCalcError when the standards are degenerate (a sum of
    // squares of 0).
    bool BuildEquationText(const arraystStd &points, arrayPointF &curve, int count = 4);
    double Fit(const arraystStd &points, arrayPointF &curve);
    double Evaluate(double x) const;
    // The ODs where the polynomial stops rising or falling (the real roots of its derivative where it changes
    // sign), in order; none for a line or a flat curve.
    QVector<double> StationaryPoints() const;
    // Every value becomes the polynomial's value (no dilution factor); cells without a finite result are returned
    // unchanged.
    CellList EvaluateMatrix(array2d &values) const;
};

class clsLogit_logFitting : public LineRegression
{
public:
    double OD0 = 0;  // the OD of the (last) zero standard

    bool Fit(const arraystStd &standards, arrayPointF &curve);
    // v becomes F·10^((ln(v/(OD0 − v)) − b)/a) for 0 < v < OD0 and 0 for v >= OD0; other cells (v <= 0, a slope
    // of 0, a result not finite) keep their value and are returned.
    CellList InvertMatrix(array2d &values, double diluteF) const;
};

// Where an OD falls on a four-parameter curve: its concentration (before the dilution factor), or why it has none.
struct CurveInverse {
    double concentration = 0;
    NoValue why = NoValue::None;
};

// A cell of the value matrix that got no value, and why.
struct MissingCell {
    MatrixCell cell;
    NoValue why = NoValue::NotConvertible;
};

// The four-parameter logistic curves, fitted to the standards (X the concentration, Y the mean OD, one point per
// standard) by nonlinear least squares. Model 5 (clsLM_Logistic4_A): Y = A + C / (1 + exp(−B(X − D))); model 6
// (clsLM_Logistic4_B): Y = (A − D) / (1 + (X / C)^B) + D.
//
// The solver is the Levenberg–Marquardt method of Eigen's LevenbergMarquardt module: MINPACK's lmder, the method
// of the reference fits (scipy's curve_fit); header-only, so the program gains no library, and under the MPL 2.0
// and MINPACK's BSD-like licence, which a closed program may carry (GSL's GPL would not allow it). It starts from
// values read off the standards: the ODs at the lowest and the highest concentration for the two ends, the
// concentration where the OD passes their middle, and the slope there.
//
// Each curve has two parameter sets (B and −B); the coefficients are kept with B > 0, so that for model 6 A is the
// OD at concentration 0 and D the OD at an infinite one. The curve's range runs from its value at concentration 0
// to its other asymptote: an OD beyond the zero end is below the range, one at or beyond the asymptote above it.
class clsLM_Logistic4_A
{
public:
    virtual ~clsLM_Logistic4_A() = default;

    // Fits the curve; the curve gets every standard as (concentration, OD). Fewer than four different
    // concentrations, standards that all have one OD, a solution that does not converge and a flat curve are
    // warned about and answer false (no coefficients).
    bool Fit(const arraystStd &standards, arrayPointF &curve);
    double Evaluate(double x) const { return Value(Coefficients, x); }
    CurveInverse Invert(double od) const;
    // Every value (a mean OD) becomes F × its concentration; cells without one keep their value and are returned.
    QVector<MissingCell> InvertMatrix(array2d &values, double diluteF) const;

    // The curve of the model with its coefficients at x (the model's own formula; NaN without four coefficients).
    static double Value(int dataFitting, const arrayd &coefficients, double x);

    arrayd Coefficients;  // A, B, C, D (B > 0)
    QString XTitle, YTitle, Equation, Note;
    double R2 = 0, SSE = 0;

protected:
    virtual int DataFitting() const { return 5; }
    double Value(const arrayd &coefficients, double x) const { return Value(DataFitting(), coefficients, x); }
};

class clsLM_Logistic4_B : public clsLM_Logistic4_A
{
protected:
    int DataFitting() const override { return 6; }
};
