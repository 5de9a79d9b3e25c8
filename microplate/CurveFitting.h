#pragma once
// The standard curves of a microplate test: a straight line through transformed axes (model 2, ten axis
// transforms), a cubic polynomial (model 3) and a logit-log line (model 4); models 5 and 6 fit nothing. Each fit
// object serves one calculation, which copies out what it keeps.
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

// The four-parameter models are offered by the scheme editor but fit nothing: no coefficients, no curve, no texts.
class clsLM_Logistic4_A
{
public:
    virtual ~clsLM_Logistic4_A() = default;
    virtual bool Fit(const arraystStd &, arrayPointF &) { return false; }
    virtual void InvertMatrix(array2d &) {}
    virtual double Evaluate(double) const { return 0; }
    virtual void Clear() {}

    arrayd Coefficients, X, Y;
    QString XTitle, YTitle, Equation, Note, Formula;
};

class clsLM_Logistic4_B : public clsLM_Logistic4_A
{
public:
    bool Fit(const arraystStd &standards, arrayPointF &curve) override
    {
        return clsLM_Logistic4_A::Fit(standards, curve);
    }
    void InvertMatrix(array2d &) override {}
    double Evaluate(double x) const override { return clsLM_Logistic4_A::Evaluate(x); }
    void Clear() override {}
};
