/*
 * Fits a standard curve of concentration against OD for a microplate reading and turns measured
 * ODs back into concentrations. The linear fit maps both axes through one of ten LogFormats and
 * regresses a line from running sums, and logit-log does the same on a logit of the OD relative to
 * the zero-concentration OD. The polynomial fits concentration directly from OD through orthogonal
 * polynomials, and the four-parameter logistic models 5 and 6 are solved with Eigen's
 * Levenberg–Marquardt. The arithmetic helpers raise a local ArithmeticError on undefined or
 * non-finite results: the fits catch it and clear their results, while the matrix conversions
 * record the cell and go on. Each inversion reads the Coefficients (and B0 or OD0) that a
 * successful Fit left behind, so Fit must run first.
 */
#include "microplate/CurveFitting.h"

#include "foundation/settings/MyApp.h"
#include "foundation/text/NumberText.h"
#include "microplate/MBYCalcError.h"
#include "microplate/SolutionRules.h"

#include <Eigen/Core>
#include <unsupported/Eigen/LevenbergMarquardt>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// An arithmetic failure: where the fit's own arithmetic would have raised.
struct ArithmeticError {};

// Every helper below ends here, so NaN or infinity from any step becomes the same ArithmeticError.
double finiteValue(double v)
{
    if (!std::isfinite(v))
        throw ArithmeticError{};
    return v;
}

double lg(double v)
{
    // The negated test also rejects NaN, which a plain `v <= 0` would let through.
    if (!(v > 0))
        throw ArithmeticError{};
    return finiteValue(std::log10(v));
}

double ln(double v)
{
    if (!(v > 0))
        throw ArithmeticError{};
    return finiteValue(std::log(v));
}

double divide(double a, double b)
{
    // Only an exact zero is refused here; a tiny divisor whose quotient overflows is caught by
    // finiteValue.
    if (b == 0)
        throw ArithmeticError{};
    return finiteValue(a / b);
}

double pow10(double e)
{
    // For example pow10(400) overflows to infinity and throws.
    return finiteValue(std::pow(10.0, e));
}

double expOf(double e)
{
    return finiteValue(std::exp(e));
}

// The axis transform of one LogFormat: how x comes from the concentration and y from the OD, the x of a zero
// concentration where it is replaced, and the texts.
struct Transform {
    // The row index in kTransforms is the LogFormat; zeroAsThousandth is set on every row with a
    // logarithmic x except row 9, whose zero standard is taken out of the points instead.
    enum Axis { Plain, Lg, Ln };
    Axis x, y;
    bool zeroAsThousandth;
    const char *note, *xTitle, *yTitle;
};

// The order must match the cases of clsLinearFitting::InvertMatrix, which undoes the same
// transform per LogFormat.
const Transform kTransforms[10] = {
    {Transform::Plain, Transform::Plain, false, "X=浓度,Y=OD", "X(浓度)", "Y(OD)"},
    {Transform::Lg, Transform::Plain, true, "X=Lg(浓度),Y=OD", "X(Lg(浓度))", "Y(OD)"},
    {Transform::Plain, Transform::Lg, false, "X=浓度,Y=Lg(OD)", "X(浓度)", "Y(LgOD)"},
    {Transform::Lg, Transform::Lg, true, "X=Lg(浓度),Y=Lg(OD)", "X(Lg浓度)", "Y(LgOD)"},
    {Transform::Ln, Transform::Plain, true, "X=Ln(浓度),Y=OD", "X(Ln浓度)", "Y(OD)"},
    {Transform::Plain, Transform::Ln, false, "X=浓度,Y=Ln(OD)", "X(浓度)", "Y(LnOD)"},
    {Transform::Ln, Transform::Ln, true, "X=Ln(浓度),Y=Ln(OD)", "X(Ln浓度)", "Y(LnOD)"},
    {Transform::Lg, Transform::Ln, true, "X=Lg(浓度),Y=Ln(OD)", "X(Lg浓度)", "Y(LnOD)"},
    {Transform::Ln, Transform::Lg, true, "X=Ln(浓度),Y=Lg(OD)", "X(Ln浓度)", "Y(LogOD)"},
    {Transform::Ln, Transform::Ln, false, "X=Ln(浓度),Y=Ln(B/B0)", "X(Ln浓度)", "Y(LnB/B0)"},
};

double apply(Transform::Axis axis, double v)
{
    // Plain returns v unchanged, with no finiteness check of its own.
    switch (axis) {
    case Transform::Lg:
        return lg(v);
    case Transform::Ln:
        return ln(v);
    case Transform::Plain:
        break;
    }
    return v;
}

// Converts in place: a cell whose conversion throws keeps its old value, its (row, column) is
// listed, and the walk continues over the remaining cells.
template <typename Convert>
CellList convertEach(array2d &values, Convert convert)
{
    CellList failed;
    for (int r = 0; r < values.size(); ++r) {
        for (int c = 0; c < values[r].size(); ++c) {
            try {
                values[r][c] = finiteValue(convert(values[r][c]));
            } catch (const ArithmeticError &) {
                failed.append({r, c});
            }
        }
    }
    return failed;
}

}  // namespace

void LineRegression::ClearSums()
{
    Sxx = Sxy = Syy = 0;
    SumX = SumX2 = SumXY = SumY = SumY2 = 0;
}

// Only raw sums are kept; Regress derives the centred sums from them and the point count it is
// given.
void LineRegression::AddPoint(double x, double y)
{
    SumX += x;
    SumX2 += x * x;
    SumXY += x * y;
    SumY += y;
    SumY2 += y * y;
}

// Example: points (0,1) and (1,3) give Sxx 0.5, Sxy 1, Syy 2, so slope 2, intercept 1, R2 1 and
// SSE 0. Equal x values make Sxx zero, and equal y values make Syy zero; either throws through
// divide.
void LineRegression::Regress(int n)
{
    Sxx = finiteValue(SumX2 - SumX * SumX / n);
    Sxy = finiteValue(SumXY - SumX * SumY / n);
    Syy = finiteValue(SumY2 - SumY * SumY / n);
    const double slope = divide(Sxy, Sxx);
    const double intercept = finiteValue((SumY - slope * SumX) / n);
    Coefficients = arrayd{intercept, slope};
    R2 = divide(Sxy * Sxy, Sxx * Syy);
    SSE = finiteValue(Syy - divide(Sxy * Sxy, Sxx));
}

// Zero terms are left out, and a negative intercept first appears as "+-", which becomes "-". With
// both coefficients zero only the prefix remains.
QString LineRegression::LineEquation(const QString &prefix) const
{
    QString text = prefix;
    if (Coefficients[1] != 0)
        text += NumberText::fixed(Coefficients[1], 5) + QStringLiteral("X+");
    if (Coefficients[0] != 0)
        text += NumberText::fixed(Coefficients[0], 5);
    return text.replace(QStringLiteral("+-"), QStringLiteral("-"));
}

void LineRegression::ClearResults(arrayPointF &curve)
{
    curve.clear();
    // Two zeros rather than an empty array keep indexes 0 and 1 valid for InvertMatrix after a
    // failed fit.
    Coefficients = arrayd(2, 0.0);
    Equation.clear();
    R2 = SSE = 0;
}

// Refusals for too few points or a bad format show a message; an arithmetic failure during the fit
// returns false silently.
bool clsLinearFitting::Fit(const arraystStd &standards, arrayPointF &curve, int logFormat)
{
    ClearSums();
    ClearResults(curve);
    B0 = 0;
    if (standards.size() < 2) {
        MyApp::ShowWarning(QStringLiteral("数据点不能少于2个！"));
        return false;
    }
    if (logFormat < 0 || logFormat > 9) {
        MyApp::ShowError(QStringLiteral("参数错误"));
        return false;
    }
    const Transform &t = kTransforms[logFormat];
    Note = QString::fromUtf8(t.note);
    XTitle = QString::fromUtf8(t.xTitle);
    YTitle = QString::fromUtf8(t.yTitle);
    int first = 0;
    // Format 9 needs the first standard to be the zero-concentration one; its OD becomes B0 and it
    // is left out of the regression.
    if (logFormat == 9) {
        if (standards[0].Concentration != 0) {
            MyApp::ShowWarning(QStringLiteral("必须设置一个0浓度标准品"));
            return false;
        }
        B0 = standards[0].OD;
        first = 1;
    }
    try {
        for (int i = first; i < standards.size(); ++i) {
            const double c = standards[i].Concentration;
            const double od = standards[i].OD;
            if (logFormat == 9) {
                // The OD as a percentage of B0: OD 0.5 with B0 1.0 gives 50, and y = ln 50.
                const double ratio = divide(od * 100, B0);
                const double x = ln(c), y = ln(ratio);
                // For format 9 the curve holds the concentration and the percentage,
                // untransformed, while the regression uses their logarithms.
                curve.append(QPointF(c, ratio));
                AddPoint(x, y);
                continue;
            }
            // A zero concentration on a logarithmic x axis is fitted at 0.001, e.g. lg gives −3.
            const double x = (c == 0 && t.zeroAsThousandth) ? apply(t.x, 0.001) : apply(t.x, c);
            const double y = apply(t.y, od);
            curve.append(QPointF(x, y));
            AddPoint(x, y);
        }
        // The point count excludes the B0 standard for format 9.
        Regress(int(standards.size()) - first);
        Equation = LineEquation(QStringLiteral("Y="));
        return true;
    } catch (const ArithmeticError &) {
        ClearResults(curve);
        return false;
    }
}

// Solves Y = aX + b for X, undoes the format's x transform and multiplies by the dilution factor.
// Example format 1, a = 2, b = 1, OD 3: (3 − 1)/2 = 1, 10^1 = 10, then × F. The logFormat must be
// the one the curve was fitted with.
CellList clsLinearFitting::InvertMatrix(array2d &values, int logFormat, double diluteF) const
{
    const double a = Coefficients[1], b = Coefficients[0], F = diluteF;
    const double b0 = B0;
    return convertEach(values, [&](double v) -> double {
        switch (logFormat) {
        case 0:
            return divide(F * (v - b), a);
        case 1:
            return F * pow10(divide(v - b, a));
        case 2:
            return divide(F * (lg(v) - b), a);
        case 3:
            return F * pow10(divide(lg(v) - b, a));
        case 4:
            return F * expOf(divide(v - b, a));
        case 5:
            return divide(F * (ln(v) - b), a);
        case 6:
            return F * expOf(divide(ln(v) - b, a));
        case 7:
            return F * pow10(divide(ln(v) - b, a));
        case 8:
            return F * expOf(divide(lg(v) - b, a));
        case 9:
            // The OD is turned into its percentage of B0 as in Fit, then back-transformed and
            // divided by 1000.
            return F * expOf(divide(ln(divide(v * 100, b0)) - b, a)) / 1000;
        default:
            throw ArithmeticError{};
        }
    });
}

// count is the number of coefficients (degree + 1), at least one. An MBYCalcError thrown by Fit
// leaves this method without setting Equation.
bool clsPolynomial::BuildEquationText(const arraystStd &points, arrayPointF &curve, int count)
{
    Coefficients = arrayd(std::max(count, 1), 0.0);
    R2 = Fit(points, curve);
    // The whole polynomial, its constant term included: an equation shown without it gives other concentrations
    // than the curve the results come from.
    QString text = QStringLiteral("Y=");
    // Terms run from the highest power down, each with a leading "+"; for 0.5X³ − 2X + 1 the text
    // starts "=+" and holds "+-", both cleaned below.
    for (int k = int(Coefficients.size()) - 1; k >= 0; --k) {
        if (Coefficients[k] != 0)
            text += QStringLiteral("+") + NumberText::fixed(Coefficients[k], 3)
                + (k > 0 ? QStringLiteral("X^") + QString::number(k) : QString());
    }
    text.replace(QStringLiteral("=+"), QStringLiteral("="));
    text.replace(QStringLiteral("+-"), QStringLiteral("-"));
    Equation = text;
    Note = QStringLiteral("X=OD,Y=浓度");
    XTitle = QStringLiteral("X(OD)");
    YTitle = QStringLiteral("Y(浓度)");
    return true;
}

// Here x is the OD and y the concentration, the reverse of the other fits. At most the first 20
// standards enter the fit, while the curve lists them all.
double clsPolynomial::Fit(const arraystStd &points, arrayPointF &curve)
{
    curve.clear();
    for (const stStd &p : points)
        curve.append(QPointF(p.OD, p.Concentration));
    const int m = int(Coefficients.size());
    const int n = std::min<int>(int(points.size()), 20);
    std::fill(Coefficients.begin(), Coefficients.end(), 0.0);
    const QString subject = QStringLiteral("三次四项式回归");
    const auto degenerate = [&subject] {
        return MBYCalcError(subject, QStringLiteral("标准品不能确定曲线（平方和为0）"));
    };
    try {
        // The orthogonal polynomials P0 = 1, P1 = x − α1, P(k+1) = (x − α(k+1))·Pk − βk·P(k−1), both as values at
        // the points and as power-basis coefficients; each ck·Pk joins the result.
        QVector<double> x(n), y(n), pPrev(n, 0.0), pCur(n, 1.0), pNext(n);
        for (int i = 0; i < n; ++i) {
            x[i] = points[i].OD;
            y[i] = points[i].Concentration;
        }
        // Power-basis coefficients of P(k−1), Pk and P(k+1); m slots hold every polynomial the
        // loop builds, since the last has degree m − 1.
        arrayd cPrev(m, 0.0), cCur(m, 0.0), cNext(m);
        cCur[0] = 1;
        double sumP2Prev = 0;
        for (int k = 0; k < m; ++k) {
            double sumP2 = 0, sumYP = 0, sumXP2 = 0;
            for (int i = 0; i < n; ++i) {
                sumP2 += pCur[i] * pCur[i];
                sumYP += y[i] * pCur[i];
                sumXP2 += x[i] * (pCur[i] * pCur[i]);
            }
            // Because the Pk are orthogonal over the points, each least-squares coefficient is
            // Σy·Pk / ΣPk² on its own.
            const double ck = divide(sumYP, sumP2);
            for (int j = 0; j < m; ++j)
                Coefficients[j] = finiteValue(Coefficients[j] + ck * cCur[j]);
            // The last polynomial needs no successor, so the recurrence stops here.
            if (k == m - 1)
                break;
            // Recurrence terms: α = Σx·Pk²/ΣPk², β = ΣPk²/ΣP(k−1)². With fewer distinct ODs than
            // coefficients some ΣPk² becomes zero and divide throws.
            const double alpha = divide(sumXP2, sumP2);
            const double beta = k == 0 ? 0 : divide(sumP2, sumP2Prev);
            for (int i = 0; i < n; ++i)
                pNext[i] = finiteValue((x[i] - alpha) * pCur[i] - beta * pPrev[i]);
            for (int j = 0; j < m; ++j)
                cNext[j] = finiteValue((j > 0 ? cCur[j - 1] : 0) - alpha * cCur[j] - beta * cPrev[j]);
            // The swaps rotate the three buffers without copying; pNext and cNext are overwritten
            // on the next pass.
            std::swap(pPrev, pCur);
            std::swap(pCur, pNext);
            std::swap(cPrev, cCur);
            std::swap(cCur, cNext);
            sumP2Prev = sumP2;
        }
        double sse = 0, sumY = 0, sumY2 = 0;
        for (int i = 0; i < n; ++i) {
            // The residuals use the summed power-basis result, i.e. what Evaluate will give later.
            const double d = Evaluate(x[i]) - y[i];
            sse += d * d;
            sumY += y[i];
            sumY2 += y[i] * y[i];
        }
        SSE = finiteValue(sse);
        const double mean = sumY / n;
        // R2 = 1 − SSE / total sum of squares; if all concentrations are equal that total is zero
        // and divide throws.
        return finiteValue(1 - divide(SSE, sumY2 - n * (mean * mean)));
    } catch (const ArithmeticError &) {
        // Any arithmetic failure becomes one MBYCalcError for the caller, not a false return.
        throw degenerate();
    }
}

double clsPolynomial::Evaluate(double x) const
{
    // With no coefficients the value is 0; powers of x are built up step by step.
    double value = Coefficients.isEmpty() ? 0 : Coefficients[0];
    double power = 1;
    for (int k = 1; k < Coefficients.size(); ++k) {
        power *= x;
        value += Coefficients[k] * power;
    }
    return value;
}

QVector<double> clsPolynomial::StationaryPoints() const
{
    // The derivative a1 + 2·a2·x + 3·a3·x² of the cubic (a lower degree has at most one root).
    const double c = Coefficients.value(1), b = 2 * Coefficients.value(2), a = 3 * Coefficients.value(3);
    // With no cubic term the derivative is linear, with a single root −c/b, or none if it is
    // constant.
    if (a == 0)
        return b == 0 ? QVector<double>() : QVector<double>{-c / b};
    const double discriminant = b * b - 4 * a * c;
    // A double root touches 0 without a change of sign: no turn.
    if (!(discriminant > 0))
        return {};
    // The root of the larger size without cancellation, the other from their product.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    // Example 0.5X³-free case a1 = −3, a3 = 1: c = −3, b = 0, a = 3, discriminant 36, q = −3,
    // roots −1 and 1.
    QVector<double> roots{q / a, c / q};
    std::sort(roots.begin(), roots.end());
    return roots;
}

CellList clsPolynomial::EvaluateMatrix(array2d &values) const
{
    // ODs are replaced by concentrations in place; no dilution factor is applied here.
    return convertEach(values, [this](double v) { return Evaluate(v); });
}

// When several standards have concentration 0, OD0 is the OD of the last one.
bool clsLogit_logFitting::Fit(const arraystStd &standards, arrayPointF &curve)
{
    ClearSums();
    ClearResults(curve);
    OD0 = 0;
    Note = QStringLiteral("X=Lg(浓度),Y=Ln(p/(1-p));p=OD/OD_0");
    XTitle = QStringLiteral("X(Lg浓度)");
    YTitle = QStringLiteral("Y(Ln(p/q))");
    if (standards.size() < 3) {
        MyApp::ShowWarning(QStringLiteral("数据点不能少于3个！"));
        return false;
    }
    bool hasZero = false;
    for (const stStd &s : standards) {
        if (s.Concentration == 0) {
            OD0 = s.OD;
            hasZero = true;
        }
    }
    if (!hasZero) {
        MyApp::ShowWarning(QStringLiteral("参数中未包含0浓度样本！"));
        return false;
    }
    try {
        for (int i = 1; i < standards.size(); ++i) {
            const double od = standards[i].OD;
            const double x = lg(standards[i].Concentration);
            double y = 0;
            // Example OD0 = 2, OD 0.5: 0.5 / 1.5 = 1/3, y = ln(1/3) ≈ −1.10. An OD equal to OD0
            // uses od / 0.001 in place of the zero difference.
            if (OD0 > od) {
                y = ln(divide(od, OD0 - od));
            } else if (OD0 == od) {
                y = ln(od / 0.001);
            } else {
                // An OD above OD0 stops the fit with a warning, since the logit would be
                // undefined.
                MyApp::ShowWarning(QStringLiteral("0浓度标准品OD值低于其他标准品，拟合不能完成!"));
                ClearResults(curve);
                return false;
            }
            curve.append(QPointF(x, y));
            AddPoint(x, y);
        }
        Regress(int(standards.size()) - 1);
        Equation = LineEquation(QStringLiteral("Y ="));
        return true;
    } catch (const ArithmeticError &) {
        ClearResults(curve);
        return false;
    }
}

// Undoes Y = aX + b with X = lg(concentration). Example a = −1, b = 0, OD0 = 2, OD 1: ln(1/1) = 0,
// X = 0, concentration 10^0 × F = F.
CellList clsLogit_logFitting::InvertMatrix(array2d &values, double diluteF) const
{
    const double a = Coefficients[1], b = Coefficients[0], F = diluteF, od0 = OD0;
    return convertEach(values, [&](double v) -> double {
        // ODs at or above OD0 give concentration 0 instead of a failed cell.
        if (v >= od0)
            return 0;
        return F * pow10(divide(ln(divide(v, od0 - v)) - b, a));
    });
}

namespace {

// 1 / (1 + e^−z) without overflow.
double logistic(double z)
{
    // Both branches keep exp's argument at or below zero: z = −1000 gives e^z ≈ 0 and a result of
    // 0 instead of exp(1000) overflowing.
    if (z >= 0)
        return 1 / (1 + std::exp(-z));
    const double e = std::exp(z);
    return e / (1 + e);
}

// The solver's parameters q: model 5 (A, B, C, D) as they are; model 6 (A, B, ln C, D), so that C stays positive
// and (X/C)^B is always defined. Each standard is one residual, the curve's value less its OD.
struct Logistic4Residuals : Eigen::DenseFunctor<double> {
    // Four parameters and one residual per standard. The standards are held by reference and must
    // outlive the functor, as they do in clsLM_Logistic4_A::Fit.
    Logistic4Residuals(int dataFitting, const arraystStd &standards)
        : Eigen::DenseFunctor<double>(4, int(standards.size()))
        , model(dataFitting)
        , points(standards)
    {
    }

    // The curve at x and its derivatives by q; false when it is not finite.
    bool at(const InputType &q, double x, double &y, double *d) const
    {
        const double a = q[0], b = q[1], d3 = q[3];
        if (model == 5) {
            // Model 5: y = A + C·σ(B(x − D)); slope is C·s(1 − s), the derivative of the sigmoid
            // term by its argument.
            const double s = logistic(b * (x - d3));
            y = a + q[2] * s;
            if (d) {
                const double slope = q[2] * s * (1 - s);
                d[0] = 1;
                d[1] = slope * (x - d3);
                d[2] = s;
                d[3] = -slope * b;
            }
        } else {
            // w = 1 / (1 + (x/C)^B); at x = 0 its limit, which B's sign decides.
            double w = b > 0 ? 1 : (b < 0 ? 0 : 0.5);
            double logX = 0;
            if (x > 0) {
                logX = std::log(x);
                // With q[2] = ln C this equals 1/(1 + (x/C)^B) without forming the power.
                w = logistic(-b * (logX - q[2]));
            }
            y = (a - d3) * w + d3;
            if (d) {
                // At x = 0 w is constant in B and ln C, so their derivatives are zero.
                const double slope = x > 0 ? -(a - d3) * w * (1 - w) : 0;
                d[0] = w;
                d[1] = slope * (logX - q[2]);
                d[2] = -slope * b;
                d[3] = 1 - w;
            }
        }
        // A non-finite value or derivative returns false, which the callers turn into −1 to stop
        // the solver.
        return std::isfinite(y) && (!d || (std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2])
                                            && std::isfinite(d[3])));
    }

    // Returning −1 makes Eigen end minimize with UserAsked, which Fit refuses.
    int operator()(const InputType &q, ValueType &residuals) const
    {
        for (int i = 0; i < points.size(); ++i) {
            double y = 0;
            if (!at(q, points[i].Concentration, y, nullptr))
                return -1;
            residuals[i] = y - points[i].OD;
        }
        return 0;
    }

    int df(const InputType &q, JacobianType &jacobian) const
    {
        for (int i = 0; i < points.size(); ++i) {
            double y = 0, d[4];
            if (!at(q, points[i].Concentration, y, d))
                return -1;
            for (int k = 0; k < 4; ++k)
                jacobian(i, k) = d[k];
        }
        return 0;
    }

    int model;
    const arraystStd &points;
};

// The solver's starting point, read off the standards sorted by concentration (the ODs of one concentration
// averaged): the two ends are the ODs at the lowest and the highest concentration, the middle is where the OD
// passes half-way between them (on a logarithmic concentration axis for model 6), and model 5's steepness
// follows the slope there.
Eigen::VectorXd logistic4Start(int model, const std::map<double, double> &meanODs)
{
    // The map keys are ordered, so points run from the lowest to the highest concentration.
    const QVector<std::pair<double, double>> points(meanODs.begin(), meanODs.end());
    const double xLow = points.first().first, xHigh = points.last().first;
    const double yLow = points.first().second, yHigh = points.last().second;
    const double half = (yLow + yHigh) / 2;
    double xMiddle = std::nan(""), slope = 0;
    for (int i = 0; i + 1 < points.size() && std::isnan(xMiddle); ++i) {
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[i + 1];
        // Skips segments that do not cross the half-way OD and flat ones, which would divide by
        // zero.
        if ((y0 - half) * (y1 - half) > 0 || y0 == y1)
            continue;
        const double t = (half - y0) / (y1 - y0);
        // Model 6 interpolates geometrically: x0 = 1, x1 = 100, t = 0.5 gives 10 instead of 50.5.
        xMiddle = model == 6 && x0 > 0 ? x0 * std::pow(x1 / x0, t) : x0 + t * (x1 - x0);
        slope = (y1 - y0) / (x1 - x0);
    }
    // No crossing, or a crossing at zero concentration, falls back to halfway between the second
    // and the highest concentration: with 0, 1, 10 and 100 that is 50.5.
    if (!(xMiddle > 0))
        xMiddle = points.size() > 1 ? (points[1].first + xHigh) / 2 : xHigh;
    Eigen::VectorXd q(4);
    if (model == 6) {
        q << yLow, 1.0, std::log(xMiddle), yHigh;
        return q;
    }
    const double range = yHigh - yLow;
    // The sigmoid term rises with slope B·C/4 at its middle, so B = 4·slope / range. Example slope
    // 0.02, range 1: B = 0.08. A non-positive or non-finite result falls back to 4 over the
    // concentration span.
    double b = 4 * slope / range;
    if (!(b > 0) || !std::isfinite(b))
        b = 4 / (xHigh - xLow);
    q << yLow, b, range, xMiddle;
    return q;
}

// The coefficients of the solver's point, with B > 0 (both curves read the same with −B and the ends swapped).
arrayd logistic4Coefficients(int model, const Eigen::VectorXd &q)
{
    // Model 6 keeps ln C in the solver, so C is recovered with exp and is always positive.
    double a = q[0], b = q[1], c = model == 6 ? std::exp(q[2]) : q[2], d = q[3];
    if (b < 0) {
        if (model == 5) {
            // A + C·σ(−B(x − D)) equals (A + C) − C·σ(B(x − D)), hence the new A and C.
            a += c;
            c = -c;
        } else {
            // In model 6 negating B turns w into 1 − w, which is the same curve with A and D
            // exchanged.
            std::swap(a, d);
        }
        b = -b;
    }
    return arrayd{a, b, c, d};
}

}  // namespace

// Static evaluation for any coefficient set; a wrong size, or in model 6 a C that is not positive,
// yields NaN.
double clsLM_Logistic4_A::Value(int dataFitting, const arrayd &k, double x)
{
    if (k.size() != 4)
        return std::nan("");
    const double a = k[0], b = k[1], c = k[2], d = k[3];
    if (dataFitting == 5)
        return a + c * logistic(b * (x - d));
    if (!(c > 0))
        return std::nan("");
    if (x == 0)
        return b > 0 ? a : (b < 0 ? d : (a + d) / 2);
    return (a - d) * logistic(-b * (std::log(x) - std::log(c))) + d;
}

bool clsLM_Logistic4_A::Fit(const arraystStd &standards, arrayPointF &curve)
{
    const int model = DataFitting();
    Coefficients.clear();
    Equation.clear();
    R2 = SSE = 0;
    Note = QStringLiteral("X=浓度,Y=OD");
    XTitle = QStringLiteral("X(浓度)");
    YTitle = QStringLiteral("Y(OD)");
    curve.clear();
    const auto refuse = [](const QString &warning) {
        MyApp::ShowWarning(warning);
        return false;
    };

    std::map<double, double> sums, counts;
    for (const stStd &s : standards) {
        // Non-finite values are refused too, under the same warning text about negative
        // concentrations.
        if (!std::isfinite(s.Concentration) || !std::isfinite(s.OD) || s.Concentration < 0)
            return refuse(QStringLiteral("标准品浓度不能为负数，拟合不能完成!"));
        sums[s.Concentration] += s.OD;
        counts[s.Concentration] += 1;
    }
    if (sums.size() < 4)
        return refuse(QStringLiteral("四参数拟合至少需要4个不同浓度的标准品！"));
    std::map<double, double> meanODs;
    // Averaged ODs per concentration only feed the starting point; the solver fits every standard.
    for (const auto &[x, sum] : sums)
        meanODs[x] = sum / counts[x];
    const auto [lowest, highest] = std::minmax_element(standards.begin(), standards.end(),
                                                       [](const stStd &l, const stStd &r) { return l.OD < r.OD; });
    if (lowest->OD == highest->OD)
        return refuse(QStringLiteral("标准品OD值全部相同，拟合不能完成!"));

    Logistic4Residuals residuals(model, standards);
    Eigen::LevenbergMarquardt<Logistic4Residuals> solver(residuals);
    solver.setMaxfev(2000);
    Eigen::VectorXd q = logistic4Start(model, meanODs);
    const auto status = solver.minimize(q);
    const arrayd k = logistic4Coefficients(model, q);
    // A curve without rise (C = 0 in model 5, A = D in model 6) or with B = 0 cannot be inverted.
    const bool flat = model == 5 ? k[2] == 0 : k[0] == k[3];
    const bool finite = std::all_of(k.begin(), k.end(), [](double v) { return std::isfinite(v); });
    if (status == Eigen::LevenbergMarquardtSpace::UserAsked || solver.info() != Eigen::Success || !finite || flat
        || k[1] == 0)
        return refuse(QStringLiteral("四参数拟合不能收敛，拟合不能完成!"));

    Coefficients = k;
    double sumY = 0;
    for (const stStd &s : standards)
        sumY += s.OD;
    // R2 is computed over all standards; the refusal above guarantees the ODs differ, so total is
    // not zero.
    const double mean = sumY / standards.size();
    double sse = 0, total = 0;
    for (const stStd &s : standards) {
        const double r = Evaluate(s.Concentration) - s.OD;
        sse += r * r;
        total += (s.OD - mean) * (s.OD - mean);
        // The curve holds the raw standards, not points of the fitted line.
        curve.append(QPointF(s.Concentration, s.OD));
    }
    SSE = sse;
    R2 = 1 - sse / total;
    const auto number = [](double v) { return NumberText::fixed(v, 5); };
    Equation = SolutionRules::ModelFormula(model) + QStringLiteral("，A=") + number(k[0]) + QStringLiteral("，B=")
        + number(k[1]) + QStringLiteral("，C=") + number(k[2]) + QStringLiteral("，D=") + number(k[3]);
    return true;
}

// Reports why no concentration exists instead of throwing, so each cell can carry its own reason.
CurveInverse clsLM_Logistic4_A::Invert(double od) const
{
    if (Coefficients.size() != 4 || !std::isfinite(od))
        return {0, NoValue::NotConvertible};
    const double a = Coefficients[0], b = Coefficients[1], c = Coefficients[2], d = Coefficients[3];
    double x = 0;
    if (DataFitting() == 5) {
        // The share of the rise: at concentration 0 it is v0, at an infinite one 1.
        const double v = (od - a) / c;
        // Example A = 0, B = 1, C = 1, D = 0: the floor is 0.5; OD 0.731 gives v = 0.731, ln(v) −
        // ln(1 − v) ≈ 1.0, concentration 1.
        if (v < logistic(-b * d))
            return {0, NoValue::BelowRange};
        if (v >= 1)
            return {0, NoValue::AboveRange};
        x = std::max(0.0, d + (std::log(v) - std::log1p(-v)) / b);
    } else {
        // The share of the fall from A (concentration 0) to D (infinite).
        const double u = (od - d) / (a - d);
        // Example A = 2, D = 0, C = 10, B = 1: OD 1 gives u = 0.5 and concentration 10·(2 − 1) =
        // 10; u = 1 gives 0.
        if (u > 1)
            return {0, NoValue::BelowRange};
        if (!(u > 0))
            return {0, NoValue::AboveRange};
        x = c * std::pow(1 / u - 1, 1 / b);
    }
    if (!std::isfinite(x))
        return {0, NoValue::NotConvertible};
    return {x, NoValue::None};
}

// A cell that cannot be converted keeps its OD and is listed with its reason; the others become
// dilution × concentration.
QVector<MissingCell> clsLM_Logistic4_A::InvertMatrix(array2d &values, double diluteF) const
{
    QVector<MissingCell> missing;
    for (int r = 0; r < values.size(); ++r) {
        for (int c = 0; c < values[r].size(); ++c) {
            const CurveInverse inverse = Invert(values[r][c]);
            const double concentration = diluteF * inverse.concentration;
            if (inverse.why != NoValue::None)
                missing.append({{r, c}, inverse.why});
            else if (!std::isfinite(concentration))
                missing.append({{r, c}, NoValue::NotConvertible});
            else
                values[r][c] = concentration;
        }
    }
    return missing;
}
