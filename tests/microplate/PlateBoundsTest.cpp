// Samples beyond the standards for every curve model: the concentration of a sample on the curve, the bound of a
// sample beyond each end ("<" the lowest standard above 0, ">" the highest, in the scale of the model's results)
// and the verdict the scheme's threshold gives over the bound's range, or none where the range straddles it. The
// expected values are computed by hand from standards that lie exactly on each model's curve. A curve that misses
// its end standards puts some ODs inside the standards' ODs beyond their concentrations: those get the bound too,
// and say why. A curve that turns back between the two standards around an OD gives that OD no value; where it
// turns is checked against Eigen's roots of the reference cubic's derivative.
#include "foundation/text/NumberText.h"
#include "microplate/MBYVerdict.h"
#include "tests/microplate/MicroplateFixture.h"
#include "tests/microplate/PolynomialReference.h"

#include <cmath>

namespace {

class PlateBoundsTest : public MicroplateTest
{
protected:
    // One sample per well (12 per row), the standards down column 12, a threshold T: negative below, positive at
    // or above.
    void scheme(int dataFitting, int logFormat, double dilute, const QVector<std::pair<double, double>> &standards,
                double threshold)
    {
        stSysSolution &s = model.Solution;
        s = stSysSolution();
        s.DataFitting = dataFitting;
        s.LogFormat = qint16(logFormat);
        s.DiluteF = dilute;
        s.NCExpression = QStringLiteral(" S < ") + NumberText::general(threshold);
        s.PCExpression = QStringLiteral(" S >= ") + NumberText::general(threshold);
        QStringList list;
        setPlate([](int, int) { return 0.5; });
        for (int i = 0; i < standards.size(); ++i) {
            list << NumberText::general(standards[i].first) + QStringLiteral(":") + Plate::WellName(i, 11);
            model.ODMatrix[i][11] = standards[i].second;
        }
        s.StdList = list.join(QLatin1Char('|'));
    }
    // A sample's line as the plate shows it, without a unit: its result and its verdict.
    QString line(const QString &well)
    {
        const auto cell = Plate::ParseWell(well);
        const sample &s = model.Samples[cell->Row][cell->Column];
        return MBYVerdict::SampleLine(MBYVerdict::ResultText(s.Value, s.Bound), QString(), MBYVerdict::LineVerdict(s),
                                      s.Missing);
    }
};

TEST_F(PlateBoundsTest, EveryCurveModelGivesValuesOnTheCurveAndBoundsBeyondIt)
{
    const auto logitLog = [](double c) { return 2.0 / (c + 1); };  // ln(OD/(OD0 − OD)) = −ln c, OD0 = 2
    const auto fourPL = [](double c) { return (1.85 - 0.12) / (1 + std::pow(c / 0.6, 1.1)) + 0.12; };
    const auto logistic = [](double c) { return 1.85 - 1.7 / (1 + std::exp(-2 * (c - 1))); };
    const struct Case {
        const char *name;
        int model, logFormat;
        double dilute;
        QVector<std::pair<double, double>> standards;
        double threshold;
        double onCurve, below, above;  // the ODs of C1, D1 and E1
        const char *c1, *d1, *e1;
    } cases[] = {
        // OD = 2 − 0.05c.
        {"linear, falling", 2, 0, 1, {{0, 2.0}, {10, 1.5}, {20, 1.0}}, 12, 1.75, 2.2, 0.8,
         "5.000 阴性", "<10 阴性", ">20 阳性"},
        // OD = 0.1 + 0.04c (a sandwich assay); the threshold above the top standard.
        {"linear, rising", 2, 0, 1, {{0, 0.1}, {10, 0.5}, {20, 0.9}}, 25, 0.3, 0.05, 1.2,
         "5.000 阴性", "<10 阴性", ">20 未判定"},
        // OD = 1.25 − 0.25·lg c, the zero standard at lg 0.001; 2-fold: 2·10^0.5; the threshold below 1·2.
        {"lgX", 2, 1, 2, {{0, 2.0}, {1, 1.25}, {10, 1.0}, {100, 0.75}}, 1, 1.125, 2.1, 0.5,
         "6.325 阳性", "<2 未判定", ">200 阳性"},
        // ln(OD·100/B0) falls from 80 at 10 to 20 at 1000; 40 lies at 100; the results are a thousandth.
        {"lnXYOD0", 2, 9, 1, {{0, 2.0}, {10, 1.6}, {1000, 0.4}}, 0.05, 0.8, 2.2, 0.3,
         "0.100 阳性", "<0.01 阴性", ">1 阳性"},
        // Concentration = 100 − 50·OD, reproduced by the cubic; no dilution factor on its results or bounds.
        {"cubic", 3, 0, 10, {{0, 2.0}, {20, 1.6}, {40, 1.2}, {80, 0.4}}, 90, 1.0, 2.3, 0.2,
         "50.000 阴性", "<20 阴性", ">80 未判定"},
        // At OD0 and above the logit cannot be taken: below the lowest standard.
        {"logit-log", 4, 0, 1, {{0, 2.0}, {1, logitLog(1)}, {4, logitLog(4)}, {16, logitLog(16)}}, 0.5,
         logitLog(2), 2.0, 0.1, "2.000 阳性", "<1 未判定", ">16 阳性"},
        {"four-parameter 1", 5, 0, 1,
         {{0, logistic(0)}, {0.25, logistic(0.25)}, {0.5, logistic(0.5)}, {1, logistic(1)}, {2, logistic(2)},
          {4, logistic(4)}},
         0.1, 1.0, 1.7, 0.1, "1.000 阳性", "<0.25 未判定", ">4 阳性"},
        {"four-parameter 2", 6, 0, 1,
         {{0, fourPL(0)}, {0.05, fourPL(0.05)}, {0.15, fourPL(0.15)}, {0.45, fourPL(0.45)}, {1.35, fourPL(1.35)},
          {4.05, fourPL(4.05)}},
         3, fourPL(1), 1.95, 0.1, "1.000 阴性", "<0.05 阴性", ">4.05 阳性"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scheme(c.model, c.logFormat, c.dilute, c.standards, c.threshold);
        setWell(QStringLiteral("C1"), c.onCurve);
        setWell(QStringLiteral("D1"), c.below);
        setWell(QStringLiteral("E1"), c.above);
        ASSERT_TRUE(runPlate());
        ASSERT_TRUE(model.CurveFlag) << presenter.texts().join(',').toStdString();
        EXPECT_EQ(line(QStringLiteral("C1")), QString::fromUtf8(c.c1));
        EXPECT_EQ(line(QStringLiteral("D1")), QString::fromUtf8(c.d1));
        EXPECT_EQ(line(QStringLiteral("E1")), QString::fromUtf8(c.e1));
        // The standards themselves lie within: each gets its own concentration, no bound.
        EXPECT_EQ(model.Samples[1][11].Bound, ValueBound::None);
    }
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(PlateBoundsTest, EveryLogFormOfTheLineBoundsTheSameStandards)
{
    // Falling standards, 2-fold diluted; the bounds do not depend on the axes, only their scale does (a thousandth
    // over B/B0). The threshold lies below the lowest bound: the low one straddles it, the high one is positive.
    for (int logFormat = 0; logFormat <= 9; ++logFormat) {
        SCOPED_TRACE(logFormat);
        const double scale = logFormat == 9 ? 2.0 / 1000 : 2.0;
        scheme(2, logFormat, 2, {{0, 2.0}, {1, 1.5}, {10, 1.0}, {100, 0.5}}, 0.5 * scale);
        setWell(QStringLiteral("D1"), 2.5);
        setWell(QStringLiteral("E1"), 0.25);
        ASSERT_TRUE(runPlate());
        ASSERT_TRUE(model.CurveFlag);
        const sample &below = model.Samples[3][0], &above = model.Samples[4][0];
        EXPECT_EQ(below.Bound, ValueBound::Below);
        EXPECT_DOUBLE_EQ(below.Value, 1 * scale);
        EXPECT_TRUE(below.Straddles);
        EXPECT_FALSE(below.HasVerdict());
        EXPECT_EQ(above.Bound, ValueBound::Above);
        EXPECT_DOUBLE_EQ(above.Value, 100 * scale);
        EXPECT_EQ(above.Verdict, 2);
        EXPECT_TRUE(above.HasVerdict());
    }
}

TEST_F(PlateBoundsTest, AnODInsideTheStandardsThatTheCurvePutsBeyondThemGetsTheBound)
{
    // Falling standards that no curve of these models passes through exactly. The values in the comments are each
    // curve's concentration at the sample's OD, worked out by hand from the least-squares line (or cubic) through
    // the standards; the four-parameter curves' are checked below from their fitted parameters.
    using Standards = QVector<std::pair<double, double>>;
    const Standards a{{0, 2.0}, {1, 1.6}, {5, 1.1}, {20, 0.42}};
    const Standards b{{0, 2.0}, {5, 1.95}, {10, 1.8}, {20, 0.4}};
    const Standards noZero{{1, 1.8}, {5, 1.5}, {20, 0.5}};
    const auto logistic = [](double c) { return 1.85 - 1.7 / (1 + std::exp(-2 * (c - 1))); };
    const auto fourPL = [](double c) { return (1.85 - 0.12) / (1 + std::pow(c / 0.6, 1.1)) + 0.12; };
    // The top standard read 0.1 low: the fitted curve passes above it.
    Standards logistic4, fourPL4;
    for (double c : {0.0, 0.25, 0.5, 1.0, 2.0, 4.0})
        logistic4.append({c, logistic(c) - (c == 4 ? 0.1 : 0)});
    for (double c : {0.0, 0.05, 0.15, 0.45, 1.35, 4.05})
        fourPL4.append({c, fourPL(c) - (c == 4.05 ? 0.1 : 0)});
    const QString concentrations = QStringLiteral("标准曲线换算的浓度超出标准品浓度范围");
    const QString notPositive = QStringLiteral("标准曲线换算的浓度不大于0");
    const struct Case {
        const char *name;
        int model, logFormat;
        double dilute;
        Standards standards;
        double threshold, od;
        const char *line;
        QString cause;
    } cases[] = {
        // Slope -0.0826, intercept 2.26: 21.92.
        {"无, above", 2, 0, 1, b, 10, 0.45, ">20 阳性", concentrations},
        // Slope -0.0692, intercept 1.730: -3.18.
        {"无, at or below 0", 2, 0, 1, a, 10, 1.95, "<1 阴性", notPositive},
        // Without a zero standard the lowest one is the end: slope -0.0679, intercept 1.855: 0.964.
        {"无, below the lowest", 2, 0, 1, noZero, 10, 1.79, "<1 阴性", concentrations},
        // lg c = (OD − 1.2021)/−0.31147 (the zero at lg 0.001): 241.4, twice that with the dilution.
        {"lgX", 2, 1, 2, a, 20, 0.46, ">40 阳性", concentrations},
        // lg OD = −0.036020 c + 0.42727: 21.49.
        {"lgY, above", 2, 2, 1, b, 10, 0.45, ">20 阳性", concentrations},
        // lg OD = −0.032014 c + 0.25054: -1.23.
        {"lgY, at or below 0", 2, 2, 1, a, 10, 1.95, "<1 阴性", notPositive},
        // lg OD = −0.12093 lg c + 0.012216: 776.0 for an OD between the top standard's and the next one's.
        {"lgXY", 2, 3, 1, a, 10, 0.46, ">20 阳性", concentrations},
        {"lnX", 2, 4, 1, a, 10, 0.46, ">20 阳性", concentrations},     // 241.4
        {"lnY, above", 2, 5, 1, b, 10, 0.45, ">20 阳性", concentrations},  // 21.49
        {"lnY, at or below 0", 2, 5, 1, a, 10, 1.95, "<1 阴性", notPositive},  // -1.23
        {"lnXY", 2, 6, 1, a, 10, 0.46, ">20 阳性", concentrations},    // 776.0
        {"lgXlnY", 2, 7, 1, a, 10, 0.46, ">20 阳性", concentrations},  // 776.0
        {"lnXlgY", 2, 8, 1, a, 10, 0.46, ">20 阳性", concentrations},  // 776.0
        // ln(OD·100/B0) = −0.44078 ln c + 4.4879 over the standards after the zero: 21.5, a thousandth: 0.0215.
        {"lnXYOD0", 2, 9, 1, a, 0.01, 0.46, ">0.02 阳性", concentrations},
        // c = 2.9208 OD³ − 0.3207 OD² − 29.9936 OD + 38.2351: 25.51, no dilution factor. The curve turns only
        // between the two lowest concentrations (at OD 1.887), not between the top two standards.
        {"cubic, above", 3, 0, 10, {{0, 2.06}, {2, 1.75}, {4, 1.29}, {10, 0.99}, {20, 0.71}, {25, 0.42}}, 10, 0.43,
         ">25 阳性", concentrations},
        // c = −18.9375 OD³ + 85.5057 OD² − 129.2615 OD + 67.9135, falling throughout: -0.0148.
        {"cubic, at or below 0", 3, 0, 1, {{0, 2.0}, {2, 1.5}, {5, 1.1}, {10, 0.75}, {20, 0.55}}, 10, 1.995,
         "<2 阴性", notPositive},
        // ln(OD/(2 − OD)) = −2.0736 lg c + 1.4697: 21.54.
        {"logit-log", 4, 0, 1, a, 10, 0.43, ">20 阳性", concentrations},
        {"four-parameter 1", 5, 0, 1, logistic4, 1, 0.055, ">4 阳性", concentrations},
        {"four-parameter 2", 6, 0, 1, fourPL4, 1, 0.211, ">4.05 阳性", concentrations},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scheme(c.model, c.logFormat, c.dilute, c.standards, c.threshold);
        double lowOD = c.standards[0].second, highOD = lowOD;
        for (const auto &[concentration, od] : c.standards) {
            lowOD = std::min(lowOD, od);
            highOD = std::max(highOD, od);
        }
        ASSERT_TRUE(c.od > lowOD && c.od < highOD);  // the OD lies inside the standards' ODs
        setWell(QStringLiteral("C1"), c.od);
        ASSERT_TRUE(runPlate());
        ASSERT_TRUE(model.CurveFlag) << presenter.texts().join(',').toStdString();
        const sample &s = model.Samples[2][0];
        EXPECT_EQ(line(QStringLiteral("C1")), QString::fromUtf8(c.line));
        EXPECT_EQ(MBYVerdict::BoundCauseText(s.Cause), c.cause);
        EXPECT_FALSE(s.Straddles);
        if (c.model == 5 || c.model == 6) {
            // The fitted curve passes above the top standard: the OD lies between the two, beyond the top's
            // concentration on the curve.
            const arrayd &k = model.Coefficients;
            ASSERT_EQ(k.size(), 4);
            const double top = c.standards.last().first;
            const double atTop = c.model == 5 ? k[0] + k[2] / (1 + std::exp(-k[1] * (top - k[3])))
                                              : (k[0] - k[3]) / (1 + std::pow(top / k[2], k[1])) + k[3];
            EXPECT_GT(atTop, c.od);
        }
    }
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(PlateBoundsTest, ACurveThatTurnsBackBetweenTwoStandardsGivesNoMeasurementThere)
{
    // The cubic through 0, 1, 5 and 20 at the ODs 1.80, 1.20, 0.60 and 0.30 is
    // c = −29.3210 OD³ + 109.7222 OD² − 130.2778 OD + 50 (it passes through the four). It rises from 0 at 1.80 to
    // 2.500 at 1.50 before falling to 1 at 1.20 (its turn at 1.5210), and falls from 1 to 0.250 at 0.90 before
    // rising to 5 at 0.60 (its turn at 0.9737): both values lie inside the standards' range, outside the two
    // standards around their ODs. From 0.60 to 0.30 it falls throughout: 0.45 gives 10.921875.
    const QVector<std::pair<double, double>> turning{{0, 1.80}, {1, 1.20}, {5, 0.60}, {20, 0.30}};
    // A least-squares cubic over six standards, turning at 0.6676 between the two highest concentrations' ODs
    // (0.38 and 1.36) and at 1.8673 between the two lowest (1.78 and 1.94).
    const QVector<std::pair<double, double>> leastSquares{{0, 1.94}, {1, 1.78}, {2.5, 1.62},
                                                          {5, 1.5},  {10, 1.36}, {20, 0.38}};
    const QString turns = QStringLiteral("标准曲线在标准品之间不单调");
    const struct {
        QVector<std::pair<double, double>> standards;
        double od;
        const char *line;
    } cases[] = {
        {turning, 1.50, "标准曲线在标准品之间不单调"},
        {turning, 0.90, "标准曲线在标准品之间不单调"},
        {turning, 1.20, "标准曲线在标准品之间不单调"},  // at a standard between two turns
        {turning, 0.45, "10.922 阳性"},
        {turning, 0.30, "20.000 阳性"},
        {leastSquares, 0.40, "标准曲线在标准品之间不单调"},
        {leastSquares, 1.55, "4.294 阴性"},  // between 1.5 and 1.62, where it falls throughout: 4.2937
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.od);
        scheme(3, 0, 1, c.standards, 10);
        setWell(QStringLiteral("C1"), c.od);
        ASSERT_TRUE(runPlate());
        ASSERT_TRUE(model.CurveFlag);
        EXPECT_EQ(line(QStringLiteral("C1")), QString::fromUtf8(c.line));
        const sample &s = model.Samples[2][0];
        EXPECT_EQ(s.HasVerdict(), MBYVerdict::NoValueText(s.Missing) != turns);
        // The reference: a turn of the independently fitted cubic between two neighbouring standards around the OD.
        arraystStd reference;
        std::vector<double> ods;
        for (const auto &[concentration, od] : c.standards) {
            reference.append(stStd{od, concentration});
            ods.push_back(od);
        }
        std::sort(ods.begin(), ods.end());
        bool turnsAround = false;
        for (double t : ReferenceTurns(ReferencePolynomial(reference, 3)))
            for (size_t i = 0; i + 1 < ods.size(); ++i)
                turnsAround = turnsAround || (ods[i] <= c.od && c.od <= ods[i + 1] && ods[i] < t && t < ods[i + 1]);
        EXPECT_EQ(s.Missing == NoValue::NotMonotonic, turnsAround);
    }
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(PlateBoundsTest, ABoundIsJudgedOverItsWholeRange)
{
    // "<10" stands for 0 up to 10 (not 10 itself), ">20" for anything above 20.
    const struct {
        const char *nc, *pc, *suspect;
        const char *below, *above;
    } cases[] = {
        {" S < 10", " S >= 10", "", "<10 阴性", ">20 阳性"},            // thresholds at the bounds
        {" S <= 0", " S > 0", "", "<10 未判定", ">20 阳性"},            // only 0 itself is negative
        {" S < 30", " S >= 30", "", "<10 阴性", ">20 未判定"},
        {" S < 5 And S > 1", " S >= 5", "", "<10 未判定", ">20 阳性"},  // a window inside the range
        {" S < 100", "", " S > 15", "<10 阴性", ">20 可疑"},             // the suspect rule throughout
        {"", "", "", "<10 可疑", ">20 可疑"},                             // no rule holds: kept (0)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nc);
        scheme(2, 0, 1, {{0, 2.0}, {10, 1.5}, {20, 1.0}}, 0);
        model.Solution.NCExpression = QString::fromUtf8(c.nc);
        model.Solution.PCExpression = QString::fromUtf8(c.pc);
        model.Solution.DistrustfulExpression = QString::fromUtf8(c.suspect);
        setWell(QStringLiteral("D1"), 2.2);
        setWell(QStringLiteral("E1"), 0.8);
        ASSERT_TRUE(runPlate());
        EXPECT_EQ(line(QStringLiteral("D1")), QString::fromUtf8(c.below));
        EXPECT_EQ(line(QStringLiteral("E1")), QString::fromUtf8(c.above));
    }
}

}  // namespace
