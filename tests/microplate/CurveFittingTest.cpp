// The standard-curve fits: the stated cases, a round trip through every axis transform, every failure, and
// agreement with an independent least-squares solution (Eigen) on random standards, the cubic's turns too.
#include "microplate/CurveFitting.h"
#include "microplate/MBYCalcError.h"
#include "tests/microplate/MicroplateFixture.h"
#include "tests/microplate/PolynomialReference.h"

#include <Eigen/Dense>
#include <cmath>
#include <random>

namespace {

// The fixture adds nothing of its own; the failure tests use the inherited `presenter` (`clear`,
// `texts`) to see which messages a fit showed.
class CurveFittingTest : public MicroplateTest
{
};

// Pairs are written as (concentration, OD) but each `stStd` is built as {OD, concentration}, the
// order used throughout. For example, {0, 2.0} becomes a standard with OD 2.0 at concentration 0.
arraystStd standards(std::initializer_list<std::pair<double, double>> concentrationAndOD)
{
    arraystStd out;
    for (const auto &[c, od] : concentrationAndOD)
        out.append(stStd{od, c});
    return out;
}

// The allowed gap scales with |expected|: expected 120 at tolerance 1e-9 allows 1.2e-7. The 1e-300
// floor keeps the bound above zero when expected is 0, so only a near-exact match passes then.
void expectRelative(double actual, double expected, double tolerance, const char *what)
{
    EXPECT_LE(std::abs(actual - expected), tolerance * std::max(1e-300, std::abs(expected)))
        << what << ": " << actual << " vs " << expected;
}

// Slope and intercept of the least-squares line through the points, by QR.
std::pair<double, double> eigenLine(const QVector<QPointF> &points)
{
    // Column 0 holds x and column 1 holds 1, so s(0) is the slope and s(1) the intercept, matching
    // the fits' `Coefficients[1]` and `Coefficients[0]`. Column-pivoted QR gives the least-squares
    // solution when there are more points than unknowns.
    Eigen::MatrixXd a(points.size(), 2);
    Eigen::VectorXd y(points.size());
    for (int i = 0; i < points.size(); ++i) {
        a(i, 0) = points[i].x();
        a(i, 1) = 1;
        y(i) = points[i].y();
    }
    const Eigen::Vector2d s = a.colPivHouseholderQr().solve(y);
    return {s(0), s(1)};
}

TEST_F(CurveFittingTest, LineThroughTwoStandards)
{
    clsLinearFitting fit;
    arrayPointF curve;
    // (0, 2.0) to (100, 0.5) gives slope (0.5 − 2.0)/100 = −0.015 and intercept 2.0. Two points
    // lie exactly on their line, so R² is 1 and SSE is 0. With LogFormat 0 the curve is the raw
    // (concentration, OD) points.
    ASSERT_TRUE(fit.Fit(standards({{0, 2.0}, {100, 0.5}}), curve, 0));
    EXPECT_DOUBLE_EQ(fit.Coefficients[1], -0.015);
    EXPECT_DOUBLE_EQ(fit.Coefficients[0], 2.0);
    EXPECT_DOUBLE_EQ(fit.R2, 1);
    EXPECT_NEAR(fit.SSE, 0, 1e-15);
    EXPECT_EQ(fit.Equation, QStringLiteral("Y=-0.01500X+2.00000"));
    EXPECT_EQ(fit.Note, QStringLiteral("X=浓度,Y=OD"));
    EXPECT_EQ(fit.XTitle, QStringLiteral("X(浓度)"));
    EXPECT_EQ(fit.YTitle, QStringLiteral("Y(OD)"));
    EXPECT_EQ(curve, (arrayPointF{{0, 2.0}, {100, 0.5}}));

    // An intercept of exactly 0 leaves the text ending in "X+".
    ASSERT_TRUE(fit.Fit(standards({{1, 2.0}, {2, 4.0}}), curve, 0));
    EXPECT_EQ(fit.Equation, QStringLiteral("Y=2.00000X+"));
}

TEST_F(CurveFittingTest, EachTransformPutsTheZeroStandardAndItsTexts)
{
    struct Case {
        int logFormat;
        double zeroX;       // x of the zero standard; NaN: it is not replaced
        const char *note, *xTitle, *yTitle;
    };
    const double nan = std::nan("");
    // A zero concentration has no logarithm. The expected x values show it enters as 0.001: lg
    // 0.001 = −3 for the lg formats and ln 0.001 for the ln formats. The formats with
    // untransformed x keep 0.
    const Case cases[] = {
        {0, 0, "X=浓度,Y=OD", "X(浓度)", "Y(OD)"},
        {1, -3, "X=Lg(浓度),Y=OD", "X(Lg(浓度))", "Y(OD)"},
        {2, 0, "X=浓度,Y=Lg(OD)", "X(浓度)", "Y(LgOD)"},
        {3, -3, "X=Lg(浓度),Y=Lg(OD)", "X(Lg浓度)", "Y(LgOD)"},
        {4, std::log(0.001), "X=Ln(浓度),Y=OD", "X(Ln浓度)", "Y(OD)"},
        {5, 0, "X=浓度,Y=Ln(OD)", "X(浓度)", "Y(LnOD)"},
        {6, std::log(0.001), "X=Ln(浓度),Y=Ln(OD)", "X(Ln浓度)", "Y(LnOD)"},
        {7, -3, "X=Lg(浓度),Y=Ln(OD)", "X(Lg浓度)", "Y(LnOD)"},
        {8, std::log(0.001), "X=Ln(浓度),Y=Lg(OD)", "X(Ln浓度)", "Y(LogOD)"},
        {9, nan, "X=Ln(浓度),Y=Ln(B/B0)", "X(Ln浓度)", "Y(LnB/B0)"},
    };
    for (const Case &c : cases) {
        clsLinearFitting fit;
        arrayPointF curve;
        ASSERT_TRUE(fit.Fit(standards({{0, 2.0}, {10, 1.2}, {100, 0.4}}), curve, c.logFormat)) << c.logFormat;
        EXPECT_EQ(fit.Note, QString::fromUtf8(c.note));
        EXPECT_EQ(fit.XTitle, QString::fromUtf8(c.xTitle));
        EXPECT_EQ(fit.YTitle, QString::fromUtf8(c.yTitle));
        if (c.logFormat == 9) {
            // Only the standards after the zero one are points, drawn as (c, OD·100/B0).
            EXPECT_EQ(fit.B0, 2.0);
            ASSERT_EQ(curve.size(), 2);
            EXPECT_DOUBLE_EQ(curve[0].x(), 10);
            EXPECT_DOUBLE_EQ(curve[0].y(), 60);
            EXPECT_DOUBLE_EQ(curve[1].x(), 100);
            EXPECT_DOUBLE_EQ(curve[1].y(), 20);
            continue;
        }
        ASSERT_EQ(curve.size(), 3);
        EXPECT_DOUBLE_EQ(curve[0].x(), c.zeroX) << c.logFormat;
        if (c.logFormat == 7)
            EXPECT_DOUBLE_EQ(curve[0].y(), std::log(2.0));
    }
}

TEST_F(CurveFittingTest, EveryTransformRoundTripsItsStandards)
{
    // Standards lying exactly on a line in the transformed axes convert back to their concentrations.
    const double a = -0.8, b = 1.7;
    const QVector<double> concentrations = {0.5, 2, 8, 30, 120};
    for (int lf = 0; lf <= 9; ++lf) {
        arraystStd stds;
        const double b0 = 2.5;
        if (lf == 9)
            stds.append(stStd{b0, 0});
        for (double c : concentrations) {
            // These flags mirror which formats the case table above shows taking lg or ln of
            // concentration.
            const bool lgX = lf == 1 || lf == 3 || lf == 7;
            const bool lnX = lf == 4 || lf == 6 || lf == 8 || lf == 9;
            const double x = lgX ? std::log10(c) : lnX ? std::log(c) : c;
            // Formats 0, 2 and 5 get the slope scaled by 0.01. For c = 120 that gives y =
            // 0.01·(−0.8·120) + 1.7 = 0.74.
            const double y = (lf == 0 || lf == 2 || lf == 5) ? 0.01 * (a * x) + b : a * x + b;
            double od = y;
            // Each branch undoes that format's y transform: 10^y for lg OD, e^y for ln OD, and
            // e^y·B0/100 for format 9, so that OD·100/B0 gives e^y back.
            if (lf == 2 || lf == 3 || lf == 8)
                od = std::pow(10, y);
            else if (lf == 5 || lf == 6 || lf == 7)
                od = std::exp(y);
            else if (lf == 9)
                od = std::exp(y) * b0 / 100;
            stds.append(stStd{od, c});
        }
        clsLinearFitting fit;
        arrayPointF curve;
        ASSERT_TRUE(fit.Fit(stds, curve, lf)) << lf;
        EXPECT_NEAR(fit.R2, 1, 1e-12) << lf;
        array2d values(1);
        for (const stStd &s : stds)
            values[0].append(s.OD);
        const double diluteF = lf == 9 ? 1000 : 1;
        EXPECT_TRUE(fit.InvertMatrix(values, lf, diluteF).isEmpty()) << lf;
        // For format 9 the zero standard at index 0 is converted too, but its result is not
        // checked.
        for (int i = lf == 9 ? 1 : 0; i < stds.size(); ++i)
            expectRelative(values[0][i], stds[i].Concentration, 1e-9, "round trip");
    }
}

TEST_F(CurveFittingTest, LineFailures)
{
    struct Case {
        arraystStd stds;
        int logFormat;
        const char *message;  // nullptr: fails silently
    };
    const Case cases[] = {
        {standards({{0, 2.0}}), 0, "数据点不能少于2个！"},
        // Counted before LogFormat 9 drops the zero standard; one point then has no slope.
        {standards({{0, 2.0}, {10, 1.0}}), 9, nullptr},
        {standards({{5, 2.0}, {10, 1.0}, {20, 0.5}}), 9, "必须设置一个0浓度标准品"},
        {standards({{0, 2.0}, {10, 1.0}}), 10, "参数错误"},
        {standards({{0, 2.0}, {10, 1.0}}), -1, "参数错误"},
        {standards({{1, 0.0}, {10, 1.0}}), 2, nullptr},   // lg of an OD of 0
        {standards({{-1, 1.5}, {10, 1.0}}), 1, nullptr},  // lg of a negative concentration
        {standards({{5, 1.5}, {5, 1.0}}), 0, nullptr},    // Sxx = 0
        {standards({{1, 1.0}, {5, 1.0}}), 0, nullptr},    // Syy = 0: R² has no divisor
        {standards({{0, 0.0}, {10, 1.0}, {20, 0.5}}), 9, nullptr},  // B0 = 0
    };
    for (const Case &c : cases) {
        presenter.clear();
        clsLinearFitting fit;
        // The curve starts non-empty so the test can see that a failed fit clears it.
        arrayPointF curve{{1, 1}};
        EXPECT_FALSE(fit.Fit(c.stds, curve, c.logFormat)) << c.logFormat;
        EXPECT_TRUE(curve.isEmpty());
        EXPECT_TRUE(fit.Equation.isEmpty());
        // Each failure shows exactly its one message, or nothing at all when the case has nullptr.
        EXPECT_EQ(presenter.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    }
}

TEST_F(CurveFittingTest, ValuesTheLineCannotConvertKeepTheirValue)
{
    clsLinearFitting fit;
    arrayPointF curve;
    ASSERT_TRUE(fit.Fit(standards({{1, 1.0}, {10, 0.1}}), curve, 2));
    // Format 2 fits lg OD against c through (1, 0) and (10, −1), so OD 0.1 gives c = 10 and OD 1.0
    // gives c = 1. The values −0.2 and 0.0 have no lg.
    array2d values = {{0.5, -0.2, 0.0}, {0.1, 1.0, 2.0}};
    const CellList failed = fit.InvertMatrix(values, 2, 1);
    // Each entry is {row, column} of a cell that could not be converted, and such cells keep their
    // value.
    EXPECT_EQ(failed, (CellList{{0, 1}, {0, 2}}));
    EXPECT_EQ(values[0][1], -0.2);
    EXPECT_EQ(values[0][2], 0.0);
    EXPECT_NEAR(values[1][0], 10, 1e-12);
    EXPECT_NEAR(values[1][1], 1, 1e-12);

    // A flat line converts nothing.
    fit.Coefficients = {0.5, 0};
    array2d flat = {{0.5, 1.0}};
    EXPECT_EQ(fit.InvertMatrix(flat, 0, 1).size(), 2);
    EXPECT_EQ(flat, (array2d{{0.5, 1.0}}));
}

TEST_F(CurveFittingTest, CubicThroughFourPointsAndOnlyTheFirstTwenty)
{
    clsPolynomial fit;
    arrayPointF curve;
    const arraystStd four = standards({{0, 2.1}, {5, 1.4}, {20, 0.8}, {80, 0.3}});
    // The curve holds (OD, concentration) points, and `Coefficients[k]` multiplies OD^k.
    ASSERT_TRUE(fit.BuildEquationText(four, curve, 4));
    ASSERT_EQ(fit.Coefficients.size(), 4);
    // The cubic through the four points, solved with fractions: 64472/429, -2583965/9009, 1686800/9009 and
    // -363500/9009; Eigen's solution agrees.
    const double exact[] = {64472.0 / 429, -2583965.0 / 9009, 1686800.0 / 9009, -363500.0 / 9009};
    const Eigen::VectorXd reference = ReferencePolynomial(four, 3);
    for (int k = 0; k < 4; ++k) {
        // The tolerance of 287 × 1e-9 is scaled by the largest coefficient, |−2583965/9009| ≈
        // 286.8.
        EXPECT_NEAR(fit.Coefficients[k], exact[k], 1e-9 * 287) << "a" << k;
        EXPECT_NEAR(reference(k), exact[k], 1e-9 * 287) << "a" << k;
    }
    EXPECT_NEAR(fit.SSE, 0, 1e-18);
    EXPECT_NEAR(fit.R2, 1, 1e-15);
    // The text lists the highest power first, with three decimals and an explicit "X^1"; 64472/429
    // ≈ 150.284 is the constant.
    EXPECT_EQ(fit.Equation, QStringLiteral("Y=-40.349X^3+187.235X^2-286.820X^1+150.284"));
    EXPECT_EQ(fit.Note, QStringLiteral("X=OD,Y=浓度"));
    EXPECT_EQ(fit.XTitle, QStringLiteral("X(OD)"));
    EXPECT_EQ(fit.YTitle, QStringLiteral("Y(浓度)"));
    EXPECT_EQ(curve, (arrayPointF{{2.1, 0}, {1.4, 5}, {0.8, 20}, {0.3, 80}}));

    // The first 20 of 25 standards lie on 300x² − 10x (x = 0.1 i); the others far off it would pull any fit
    // that took them. The curve still lists all 25.
    arraystStd many;
    for (int i = 0; i < 25; ++i)
        many.append(stStd{0.1 * i, i < 20 ? 3.0 * i * i - i : 1000.0 * i});
    ASSERT_TRUE(fit.BuildEquationText(many, curve, 4));
    EXPECT_EQ(curve.size(), 25);
    const double quadratic[] = {0, -10, 300, 0};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(fit.Coefficients[k], quadratic[k], 1e-9 * 300) << "a" << k;
    // R² also comes out as 1, so the five far-off standards take no part in it either.
    EXPECT_NEAR(fit.R2, 1, 1e-12);
}

TEST_F(CurveFittingTest, DegenerateStandardsEndTheCubic)
{
    clsPolynomial fit;
    arrayPointF curve;
    // All standards at one OD: no orthogonal polynomial of degree 1.
    try {
        fit.BuildEquationText(standards({{0, 1.0}, {5, 1.0}, {10, 1.0}, {20, 1.0}}), curve, 4);
        ADD_FAILURE() << "a degenerate cubic must end the calculation";
    } catch (const MBYCalcError &e) {
        // The fit ends by throwing `MBYCalcError` rather than returning false, and the message
        // names the regression.
        EXPECT_TRUE(e.message().contains(QStringLiteral("三次四项式回归")));
    }
    // All standards at one concentration: R² has no divisor.
    EXPECT_THROW(fit.BuildEquationText(standards({{5, 0.1}, {5, 0.5}, {5, 1.0}, {5, 2.0}}), curve, 4),
                 MBYCalcError);
    // An empty standard list also throws instead of returning false.
    EXPECT_THROW(fit.BuildEquationText({}, curve, 4), MBYCalcError);
}

TEST_F(CurveFittingTest, LogitLogLineAndItsConversion)
{
    // OD0 = 2.0; y = ln(OD/(OD0 − OD)) against x = lg c.
    const double a = -1.3, b = 1.1;
    // The zero standard's OD, 2.0, becomes `OD0`.
    arraystStd stds = {stStd{2.0, 0}};
    for (double c : {1.0, 4.0, 16.0, 64.0}) {
        const double y = a * std::log10(c) + b;
        // This inverts y = ln(p/(1 − p)) with p = OD/OD0: p = e^y/(1 + e^y), then OD = OD0·p.
        const double od = 2.0 * std::exp(y) / (1 + std::exp(y));
        stds.append(stStd{od, c});
    }
    clsLogit_logFitting fit;
    arrayPointF curve;
    ASSERT_TRUE(fit.Fit(stds, curve));
    EXPECT_EQ(fit.OD0, 2.0);
    EXPECT_NEAR(fit.Coefficients[1], a, 1e-12);
    EXPECT_NEAR(fit.Coefficients[0], b, 1e-12);
    // The zero standard yields no point, so four standards give four points, and the first has x =
    // lg 1 = 0.
    ASSERT_EQ(curve.size(), 4);
    EXPECT_DOUBLE_EQ(curve[0].x(), 0);
    // Unlike the linear fit, this text puts a space after "Y".
    EXPECT_TRUE(fit.Equation.startsWith(QStringLiteral("Y =-1.30000X+1.10000"))) << fit.Equation.toStdString();
    EXPECT_EQ(fit.Note, QStringLiteral("X=Lg(浓度),Y=Ln(p/(1-p));p=OD/OD_0"));
    EXPECT_EQ(fit.XTitle, QStringLiteral("X(Lg浓度)"));
    EXPECT_EQ(fit.YTitle, QStringLiteral("Y(Ln(p/q))"));

    array2d values = {{stds[1].OD, stds[4].OD, 2.0, 2.5, 0.0, -0.1}};
    // With 3 as the second argument, the results are three times the standards' concentrations.
    const CellList failed = fit.InvertMatrix(values, 3);
    EXPECT_EQ(failed, (CellList{{0, 4}, {0, 5}}));
    expectRelative(values[0][0], 3 * 1.0, 1e-9, "c 1");
    expectRelative(values[0][1], 3 * 64.0, 1e-9, "c 64");
    // ODs at or above `OD0` become 0 without being reported. The values 0.0 and −0.1 are reported
    // and keep their values.
    EXPECT_EQ(values[0][2], 0);  // at OD0
    EXPECT_EQ(values[0][3], 0);  // above OD0
    EXPECT_EQ(values[0][4], 0.0);
    EXPECT_EQ(values[0][5], -0.1);

    // A standard at OD0 enters as ln(OD/0.001).
    ASSERT_TRUE(fit.Fit(standards({{0, 2.0}, {1, 2.0}, {10, 1.0}}), curve));
    // The standard at c = 1 has OD equal to `OD0`, so `OD0` − OD is 0 and 0.001 takes its place.
    // Its x is lg 1 = 0.
    EXPECT_DOUBLE_EQ(curve[0].y(), std::log(2.0 / 0.001));
}

TEST_F(CurveFittingTest, LogitLogFailures)
{
    struct Case {
        arraystStd stds;
        const char *message;
    };
    // The three message cases are: fewer than three standards, no standard at concentration 0, and
    // an OD (2.5) above the zero standard's OD (2.0). The last three cases fail silently.
    const Case cases[] = {
        {standards({{0, 2.0}, {1, 1.0}}), "数据点不能少于3个！"},
        {standards({{1, 2.0}, {2, 1.0}, {4, 0.5}}), "参数中未包含0浓度样本！"},
        {standards({{0, 2.0}, {1, 2.5}, {4, 0.5}}), "0浓度标准品OD值低于其他标准品，拟合不能完成!"},
        {standards({{0, 2.0}, {1, 1.0}, {0, 2.0}}), nullptr},   // a second zero standard: lg 0
        {standards({{0, 2.0}, {1, 0.0}, {4, 0.5}}), nullptr},   // ln 0
        {standards({{0, 2.0}, {4, 1.0}, {4, 0.5}}), nullptr},   // Sxx = 0
    };
    for (const Case &c : cases) {
        presenter.clear();
        clsLogit_logFitting fit;
        arrayPointF curve;
        EXPECT_FALSE(fit.Fit(c.stds, curve));
        EXPECT_TRUE(curve.isEmpty());
        EXPECT_EQ(presenter.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    }
}

TEST_F(CurveFittingTest, FitsAgreeWithAnIndependentLeastSquaresSolution)
{
    // A fixed seed makes every run draw the same standards. n cycles from 4 to 12.
    std::mt19937 random(19);
    std::uniform_real_distribution<double> od(0.1, 2.5), concentration(0.5, 200);
    for (int round = 0; round < 50; ++round) {
        const int n = 4 + round % 9;
        arraystStd stds;
        for (int i = 0; i < n; ++i)
            stds.append(stStd{od(random), concentration(random)});

        // These formats cover untransformed, lg–lg and ln–ln axes. The reference line is fitted to
        // the fit's own curve, which holds the transformed points.
        for (int lf : {0, 3, 6}) {
            clsLinearFitting line;
            arrayPointF curve;
            ASSERT_TRUE(line.Fit(stds, curve, lf));
            const auto [slope, intercept] = eigenLine(curve);
            expectRelative(line.Coefficients[1], slope, 1e-9, "slope");
            expectRelative(line.Coefficients[0], intercept, 1e-9, "intercept");
            // R² and SSE from the residuals.
            double sse = 0, mean = 0, total = 0;
            for (const QPointF &p : curve)
                mean += p.y() / curve.size();
            for (const QPointF &p : curve) {
                sse += std::pow(p.y() - (slope * p.x() + intercept), 2);
                total += std::pow(p.y() - mean, 2);
            }
            expectRelative(line.R2, 1 - sse / total, 1e-9, "R2");
            // SSE is compared against a tolerance scaled by the total sum of squares, since it can
            // be near 0.
            EXPECT_NEAR(line.SSE, sse, 1e-9 * total);
        }

        clsPolynomial cubic;
        arrayPointF curve;
        ASSERT_TRUE(cubic.BuildEquationText(stds, curve, 4));
        const Eigen::VectorXd coefficients = ReferencePolynomial(stds, 3);
        const double scale = CoefficientScale(coefficients);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(cubic.Coefficients[k], coefficients(k), 1e-9 * scale) << "cubic a" << k;
        // Where it turns.
        const std::vector<double> turns = ReferenceTurns(coefficients);
        const QVector<double> stationary = cubic.StationaryPoints();
        // The stationary points must match the reference turns in number and in order.
        ASSERT_EQ(stationary.size(), qsizetype(turns.size())) << "round " << round;
        for (size_t i = 0; i < turns.size(); ++i)
            EXPECT_NEAR(stationary[qsizetype(i)], turns[i], 1e-6 * std::max(1.0, std::abs(turns[i]))) << "turn " << i;

        // Logit-log: a zero standard above every other OD.
        arraystStd logit = {stStd{2.6, 0}};
        for (const stStd &s : stds)
            logit.append(stStd{s.OD, s.Concentration});
        clsLogit_logFitting ll;
        ASSERT_TRUE(ll.Fit(logit, curve));
        const auto [a, b] = eigenLine(curve);
        expectRelative(ll.Coefficients[1], a, 1e-9, "logit slope");
        expectRelative(ll.Coefficients[0], b, 1e-9, "logit intercept");
    }
}

}  // namespace
