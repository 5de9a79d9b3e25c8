#include "microplate/CurveFitting.h"

#include "foundation/settings/MyApp.h"
#include "foundation/text/NumberText.h"
#include "microplate/MBYCalcError.h"

#include <algorithm>
#include <cmath>

namespace {

// An arithmetic failure: where the fit's own arithmetic would have raised.
struct ArithmeticError {};

double finiteValue(double v)
{
    if (!std::isfinite(v))
        throw ArithmeticError{};
    return v;
}

double lg(double v)
{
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
    if (b == 0)
        throw ArithmeticError{};
    return finiteValue(a / b);
}

double pow10(double e)
{
    return finiteValue(std::pow(10.0, e));
}

double expOf(double e)
{
    return finiteValue(std::exp(e));
}

// The axis transform of one LogFormat: how x comes from the concentration and y from the OD, the x of a zero
// concentration where it is replaced, and the texts.
struct Transform {
    enum Axis { Plain, Lg, Ln };
    Axis x, y;
    bool zeroAsThousandth;
    const char *note, *xTitle, *yTitle;
};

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

void LineRegression::AddPoint(double x, double y)
{
    SumX += x;
    SumX2 += x * x;
    SumXY += x * y;
    SumY += y;
    SumY2 += y * y;
}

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
    Coefficients = arrayd(2, 0.0);
    Equation.clear();
    R2 = SSE = 0;
}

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
                const double ratio = divide(od * 100, B0);
                const double x = ln(c), y = ln(ratio);
                curve.append(QPointF(c, ratio));
                AddPoint(x, y);
                continue;
            }
            const double x = (c == 0 && t.zeroAsThousandth) ? apply(t.x, 0.001) : apply(t.x, c);
            const double y = apply(t.y, od);
            curve.append(QPointF(x, y));
            AddPoint(x, y);
        }
        Regress(int(standards.size()) - first);
        Equation = LineEquation(QStringLiteral("Y="));
        return true;
    } catch (const ArithmeticError &) {
        ClearResults(curve);
        return false;
    }
}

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
            return F * expOf(divide(ln(divide(v * 100, b0)) - b, a)) / 1000;
        default:
            throw ArithmeticError{};
        }
    });
}

bool clsPolynomial::BuildEquationText(const arraystStd &points, arrayPointF &curve, int count)
{
    Coefficients = arrayd(std::max(count, 1), 0.0);
    R2 = Fit(points, curve);
    QString text = QStringLiteral("Y=");
    for (int k = int(Coefficients.size()) - 1; k >= 1; --k) {
        if (Coefficients[k] != 0)
            text += QStringLiteral("+") + NumberText::fixed(Coefficients[k], 3) + QStringLiteral("X^")
                + QString::number(k);
    }
    text.replace(QStringLiteral("=+"), QStringLiteral("="));
    text.replace(QStringLiteral("+-"), QStringLiteral("-"));
    Equation = text;
    Note = QStringLiteral("X=OD,Y=浓度");
    XTitle = QStringLiteral("X(OD)");
    YTitle = QStringLiteral("Y(浓度)");
    return true;
}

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
            const double ck = divide(sumYP, sumP2);
            for (int j = 0; j < m; ++j)
                Coefficients[j] = finiteValue(Coefficients[j] + ck * cCur[j]);
            if (k == m - 1)
                break;
            const double alpha = divide(sumXP2, sumP2);
            const double beta = k == 0 ? 0 : divide(sumP2, sumP2Prev);
            for (int i = 0; i < n; ++i)
                pNext[i] = finiteValue((x[i] - alpha) * pCur[i] - beta * pPrev[i]);
            for (int j = 0; j < m; ++j)
                cNext[j] = finiteValue((j > 0 ? cCur[j - 1] : 0) - alpha * cCur[j] - beta * cPrev[j]);
            std::swap(pPrev, pCur);
            std::swap(pCur, pNext);
            std::swap(cPrev, cCur);
            std::swap(cCur, cNext);
            sumP2Prev = sumP2;
        }
        double sse = 0, sumY = 0, sumY2 = 0;
        for (int i = 0; i < n; ++i) {
            const double d = Evaluate(x[i]) - y[i];
            sse += d * d;
            sumY += y[i];
            sumY2 += y[i] * y[i];
        }
        SSE = finiteValue(sse);
        const double mean = sumY / n;
        return finiteValue(1 - divide(SSE, sumY2 - n * (mean * mean)));
    } catch (const ArithmeticError &) {
        throw degenerate();
    }
}

double clsPolynomial::Evaluate(double x) const
{
    double value = Coefficients.isEmpty() ? 0 : Coefficients[0];
    double power = 1;
    for (int k = 1; k < Coefficients.size(); ++k) {
        power *= x;
        value += Coefficients[k] * power;
    }
    return value;
}

CellList clsPolynomial::EvaluateMatrix(array2d &values) const
{
    return convertEach(values, [this](double v) { return Evaluate(v); });
}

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
            if (OD0 > od) {
                y = ln(divide(od, OD0 - od));
            } else if (OD0 == od) {
                y = ln(od / 0.001);
            } else {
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

CellList clsLogit_logFitting::InvertMatrix(array2d &values, double diluteF) const
{
    const double a = Coefficients[1], b = Coefficients[0], F = diluteF, od0 = OD0;
    return convertEach(values, [&](double v) -> double {
        if (v >= od0)
            return 0;
        return F * pow10(divide(ln(divide(v, od0 - v)) - b, a));
    });
}
