// Whole plates through the calculation, the sample wells and the verdicts, one per model and layout, with their
// means, cut-off, curve, values, validity, verdicts and information text.
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "microplate/CurveFitting.h"
#include "microplate/MBYCalcError.h"
#include "tests/microplate/MicroplateFixture.h"
#include "tests/microplate/PolynomialReference.h"

#include <cmath>

namespace {

// Adds a common control layout and a way to look up a sample by well name to the plate fixture;
// the tests below set `model.Solution` fields on top of `ordinaryScheme` before each run.
class PlateCalculationTest : public MicroplateTest
{
protected:
    // Row mode, 12 samples per row, a blank, two negative and two positive controls.
    void ordinaryScheme(int dataFitting)
    {
        // The scheme is reset to its defaults first, so a case in a loop never inherits lists or
        // expressions from the one before.
        stSysSolution &s = model.Solution;
        s = stSysSolution();
        s.DataFitting = dataFitting;
        // H11/H12 are the blanks (vB), G11/G12 the negatives (vN) and F11/F12 the positives (vP);
        // with two wells each, AvgClass 1 gives their plain mean.
        s.ABSList = QStringLiteral("H11,H12");
        s.AvgClass = 1;
        s.NCList = QStringLiteral("G11,G12");
        s.PCList = QStringLiteral("F11,F12");
    }
    // Samples is indexed by the well's own row and column, which names the well's sample only in
    // the one-well-per-sample layouts used with `at`; the well name must parse, because the
    // optional is dereferenced unchecked.
    const sample &at(const QString &well)
    {
        const auto cell = Plate::ParseWell(well);
        return model.Samples[cell->Row][cell->Column];
    }
};

// MeanOfWells is called directly on fixed ODs 0.1 to 0.4 in A1 to D1, every other well 0.
TEST_F(PlateCalculationTest, MeansOfWells)
{
    setPlate([](int, int) { return 0.0; });
    setWell(QStringLiteral("A1"), 0.10);
    setWell(QStringLiteral("B1"), 0.20);
    setWell(QStringLiteral("C1"), 0.30);
    setWell(QStringLiteral("D1"), 0.40);
    struct Case {
        const char *wells;
        int avgClass;
        double mean;
    };
    const Case cases[] = {
        {"A1,B1,C1,D1", 0, 0.25},   // the mean without the extremes: (0.2 + 0.3) / 2
        {"A1,B1,D1", 0, 0.2},       // three wells: the middle one
        {"A1,B1", 0, 0.15},         // two wells: nothing to drop, their mean
        {"D1", 0, 0.4},             // one well: its OD
        {"A1,B1,C1,D1", 1, 0.25},
        {"A1,B1,C1,D1", 2, 1.0},    // any other: the sum
        {"", 1, 0},
        {"A1,Q1", 1, 0},            // a malformed well
        {"A1,", 1, 0},
    };
    // An empty list, an unparsable well or a trailing comma gives 0 for the whole list, not a mean
    // of the wells that did parse.
    for (const Case &c : cases)
        EXPECT_NEAR(ModCalculate::MeanOfWells(QString::fromUtf8(c.wells), model.ODMatrix, c.avgClass), c.mean, 1e-15)
            << c.wells << " " << c.avgClass;
}

// Row mode with six two-well samples per row: each sample's value is its mean OD over the cut-off,
// then judged by the negative, positive and suspect rules.
TEST_F(PlateCalculationTest, SampleOverCutOff)
{
    ordinaryScheme(1);
    model.Solution.RowSNum = 6;  // samples of two wells
    model.Solution.CutOffExpression = QStringLiteral(" vN * 2.1");
    model.Solution.NCExpression = QStringLiteral(" S < 1");
    model.Solution.PCExpression = QStringLiteral(" S >= 1");
    model.Solution.DistrustfulExpression = QStringLiteral(" S >= 0.9 And S < 1.1");
    // A1 is 0.1 and A2 0.11, so row A's first sample averages 0.105; 0.105 / 0.23457 ≈ 0.448 is
    // below 1, so it is negative.
    setPlate([](int r, int c) { return 0.1 * (r + 1) + 0.01 * c; });
    setWell(QStringLiteral("H11"), 0.05);
    setWell(QStringLiteral("H12"), 0.07);
    setWell(QStringLiteral("G11"), 0.10);
    // vN 0.111725 reaches the cut-off expression rounded to four places, so CO is 0.1117 · 2.1 =
    // 0.23457, not 0.111725 · 2.1.
    setWell(QStringLiteral("G12"), 0.12345);  // vN 0.111725 goes in as "0.1117"
    setWell(QStringLiteral("F11"), 1.2);
    setWell(QStringLiteral("F12"), 1.4);
    ASSERT_TRUE(runPlate());
    EXPECT_DOUBLE_EQ(calc.vB, 0.06);
    EXPECT_DOUBLE_EQ(calc.vN, 0.111725);
    EXPECT_DOUBLE_EQ(calc.vP, 1.3);
    EXPECT_DOUBLE_EQ(calc.CO, 0.1117 * 2.1);
    EXPECT_TRUE(model.CurveFlag);
    // TestValidity 0 is a valid test; the invalid and doubtful cases below give 1 and 2.
    EXPECT_EQ(model.TestValidity, 0);

    const sample &a = model.Samples[0][0];  // A1, A2: 0.1 and 0.11
    EXPECT_EQ(a.Wells, QStringLiteral("A1,A2"));
    EXPECT_EQ(a.ODs, QStringLiteral("0.1,0.11"));
    EXPECT_DOUBLE_EQ(a.Value, (0.1 + 0.11) / 2 / calc.CO);
    EXPECT_EQ(a.Verdict, 1);
    const sample &c = model.Samples[2][0];  // C1, C2: mean 0.305 → 1.30...
    EXPECT_EQ(c.Verdict, 2);
    // B1, B2: mean 0.205 → 0.874; C's 1.30 is positive; a sample between 0.9 and 1.1 is suspect.
    model.ODMatrix[1][0] = model.ODMatrix[1][1] = 0.235;
    ASSERT_TRUE(runPlate());
    EXPECT_NEAR(model.Samples[1][0].Value, 0.235 / 0.23457, 1e-12);
    EXPECT_EQ(model.Samples[1][0].Verdict, 0);
    // The means appear at full precision and the cut-off through NumberText::general; with no
    // curve, only the line breaks follow.
    EXPECT_EQ(calc.Information,
              QStringLiteral("阴性均值：0.111725阳性均值：1.3空白均值：0.06\tCutoff值：") + NumberText::general(calc.CO)
                  + QStringLiteral("\r\n\r\n\r\n"));
}

// A cut-off of 0 leaves each sample's value at its mean OD instead of dividing by it, and the run
// does not touch CurveFlag, whichever way it was set.
TEST_F(PlateCalculationTest, SampleOverAZeroCutOffKeepsTheMeanODs)
{
    ordinaryScheme(1);
    model.Solution.CutOffExpression = QStringLiteral(" vN * 0");
    setPlate([](int r, int c) { return 0.5 + r * 0.01 + c * 0.001; });
    model.CurveFlag = true;
    ASSERT_TRUE(runPlate());
    EXPECT_EQ(calc.CO, 0);
    EXPECT_TRUE(model.CurveFlag);  // left as it was
    EXPECT_DOUBLE_EQ(model.Samples[3][4].Value, model.ODMatrix[3][4]);
    model.CurveFlag = false;
    ASSERT_TRUE(runPlate());
    EXPECT_FALSE(model.CurveFlag);
}

// Linear fit with X = lg(concentration): AvgClass 0 with two wells per standard simply averages
// them, and the zero standard is placed at lg 0.001 = −3.
TEST_F(PlateCalculationTest, LinearCurveWithLgXAndItsInformationText)
{
    ordinaryScheme(2);
    model.Solution.LogFormat = 1;
    model.Solution.AvgClass = 0;
    model.Solution.ABSList = QStringLiteral("G1");
    model.Solution.NCList = QStringLiteral("E1");
    model.Solution.PCList = QStringLiteral("F1");
    model.Solution.StdList = QStringLiteral("0:A1,A2|1:B1,B2|10:C1,C2|100:D1,D2");
    model.Solution.NCExpression = QStringLiteral(" S < 5");
    model.Solution.PCExpression = QStringLiteral(" S >= 5");
    model.Solution.DiluteF = 2;
    // The plate as a reader sends it, column by column: standards in columns 1 and 2 (rows A to D), the
    // negative and positive controls in E1 and F1, the blank in G1.
    const QVector<double> reading = {
        2.0, 1.5, 1.0, 0.5, 1.8, 0.3, 0.05, 0.2,  // A1..H1
        2.0, 1.5, 1.0, 0.5, 0.3, 0.3, 0.3, 0.3,   // A2..H2
        0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4,   0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6,   0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7,
        0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8,   0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9,
        1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,   1.1, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1,
        1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2,   1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3,
    };
    // FromSequence fills the plate column by column, eight values per column, so the seventh group
    // of eight is column 7 and F7 reads 0.8.
    model.ODMatrix = Plate::FromSequence(reading);
    ASSERT_TRUE(runPlate());

    // Points (−3, 2), (0, 1.5), (1, 1), (2, 0.5): Sxx 14, Sxy −4, Syy 1.25.
    const double slope = -4.0 / 14, intercept = 1.25;
    ASSERT_EQ(model.Coefficients.size(), 2);
    EXPECT_DOUBLE_EQ(model.Coefficients[1], slope);
    EXPECT_DOUBLE_EQ(model.Coefficients[0], intercept);
    // R² = Sxy² / (Sxx·Syy) = 16 / 17.5 and SSE = Syy − Sxy²/Sxx = 1.25 − 1.142857 = 0.107143,
    // printed below as ".10714".
    EXPECT_DOUBLE_EQ(model.R2, 16 / (14 * 1.25));
    EXPECT_DOUBLE_EQ(model.SSE, 1.25 - 16.0 / 14);
    EXPECT_TRUE(model.CurveFlag);
    // A0 stays 0 in this log form; only the B/B0 form below takes the zero standard's OD as A0.
    EXPECT_EQ(calc.A0, 0);
    EXPECT_EQ(model.Standards.size(), 4);
    EXPECT_DOUBLE_EQ(calc.vB, 0.05);  // one blank: its OD
    // Every sample converted: F · 10^((v − b)/a).
    EXPECT_DOUBLE_EQ(at(QStringLiteral("F7")).Value, 2 * std::pow(10, (0.8 - intercept) / slope));  // 75.2
    // With the threshold at 5, F7 (≈75.2) is positive and B12 (≈1.34) negative; every sample
    // converts, so none is left undecided.
    EXPECT_EQ(at(QStringLiteral("F7")).Verdict, 2);
    EXPECT_DOUBLE_EQ(at(QStringLiteral("B12")).Value, 2 * std::pow(10, (1.3 - intercept) / slope));  // 1.35
    EXPECT_EQ(at(QStringLiteral("B12")).Verdict, 1);
    EXPECT_TRUE(calc.UndecidedCells().isEmpty());

    EXPECT_EQ(calc.Information,
              QStringLiteral("阴性均值：1.8阳性均值：0.3空白均值：0.05\tCutoff值：0\r\n\r\n"
                             "标准曲线：Y=-0.28571X+1.25000\r\n"
                             "R2=0.91429 SSE=.10714\r\n"
                             "注：\tX=Lg(浓度),Y=OD\r\n\r\n"
                             "标准浓度：   \t0.000 1.000 10.000 100.000 \r\n"
                             "OD均值：     \t2.000 1.500 1.000 0.500 \r\n"
                             "曲线拟合X值：\t-3.000 0.000 1.000 2.000 \r\n"
                             "曲线拟合Y值：\t2.000 1.500 1.000 0.500 \r\n"));
}

// LogFormat 9 takes the zero standard's OD (2.0) as A0, which also meets the ` A0 > 1.5` validity
// rule; the other standards become points of OD·100/A0: 1.2 → 60 and 0.4 → 20.
TEST_F(PlateCalculationTest, LinearCurveOverTheZeroStandardsOD)
{
    ordinaryScheme(2);
    model.Solution.LogFormat = 9;
    model.Solution.StdList = QStringLiteral("0:A1|10:B1|100:C1");
    model.Solution.GoodExpression = QStringLiteral(" A0 > 1.5");
    model.Solution.DiluteF = 1;
    setPlate([](int, int) { return 0.8; });
    setWell(QStringLiteral("A1"), 2.0);
    setWell(QStringLiteral("B1"), 1.2);
    setWell(QStringLiteral("C1"), 0.4);
    ASSERT_TRUE(runPlate());
    EXPECT_EQ(calc.A0, 2.0);
    EXPECT_EQ(calc.CurvePoints, (arrayPointF{{10, 60}, {100, 20}}));
    // B1 sits on the curve at 10: F · e^(...) / 1000.
    EXPECT_NEAR(at(QStringLiteral("B1")).Value, 10.0 / 1000, 1e-15);
    // The zero standard makes no curve point, so the fitted X and Y rows open with an empty
    // column, an extra tab.
    EXPECT_TRUE(calc.Information.contains(QStringLiteral("标准浓度：   \t0.000 10.000 100.000 \r\n"
                                                         "OD均值：     \t2.000 1.200 0.400 \r\n"
                                                         "曲线拟合X值：\t\t10.000 100.000 \r\n"
                                                         "曲线拟合Y值：\t\t60.000 20.000 \r\n")))
        << calc.Information.toStdString();
}

// The cubic fits concentration as a function of OD (the X row lists ODs, the Y row
// concentrations), and its results ignore DiluteF, here 10.
TEST_F(PlateCalculationTest, CubicCurveTakesNoDilutionFactor)
{
    ordinaryScheme(3);
    model.Solution.StdList = QStringLiteral("0:A1|5:B1|20:C1|80:D1");
    model.Solution.DiluteF = 10;
    // E7 is 0.3 + 0.02·4 + 0.1·6 = 0.98, a sample between the standards' ODs.
    setPlate([](int r, int c) { return 0.3 + 0.02 * r + 0.1 * c; });
    setWell(QStringLiteral("A1"), 2.1);
    setWell(QStringLiteral("B1"), 1.4);
    setWell(QStringLiteral("C1"), 0.8);
    setWell(QStringLiteral("D1"), 0.3);
    ASSERT_TRUE(runPlate());
    // The cubic through the four standards, by Eigen; E7 (OD 0.98) on it is 11.0451468531..., worked out with
    // fractions, and not ten times that.
    const Eigen::VectorXd reference = ReferencePolynomial(model.Standards, 3);
    ASSERT_EQ(model.Coefficients.size(), 4);
    // The tolerance is relative to the reference coefficients' size, since they reach the
    // hundreds.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(model.Coefficients[k], reference(k), 1e-9 * CoefficientScale(reference)) << "a" << k;
    // The whole cubic, its constant 64472/429 included.
    EXPECT_EQ(calc.Equation, QStringLiteral("Y=-40.349X^3+187.235X^2-286.820X^1+150.284"));
    EXPECT_TRUE(calc.Information.contains(QStringLiteral("标准曲线：Y=-40.349X^3+187.235X^2-286.820X^1+150.284\r\n")));
    EXPECT_NEAR(model.ODMatrix[4][6], 0.98, 1e-12);
    EXPECT_NEAR(at(QStringLiteral("E7")).Value, 11.045146853146854, 1e-9);
    EXPECT_NEAR(at(QStringLiteral("C1")).Value, 20, 1e-9);
    EXPECT_TRUE(calc.Information.contains(QStringLiteral("曲线拟合X值：\t2.100 1.400 0.800 0.300 \r\n"
                                                         "曲线拟合Y值：\t0.000 5.000 20.000 80.000 \r\n")));

    // All standards at one OD: the run ends with the error, to be shown by the window.
    setPlate([](int, int) { return 1.0; });
    // With every standard at the same OD, the cubic fit cannot be made and runPlate propagates
    // MBYCalcError rather than returning false.
    EXPECT_THROW(runPlate(), MBYCalcError);
}

// Logit-log: ln(OD/(A0 − OD)) is linear in lg c, with A0 the zero standard's OD; the lambda builds
// ODs that lie exactly on a = −1.3, b = 0.4.
TEST_F(PlateCalculationTest, LogitLogCurve)
{
    ordinaryScheme(4);
    model.Solution.StdList = QStringLiteral("0:A1,A2|1:B1,B2|4:C1,C2|16:D1,D2");
    model.Solution.DiluteF = 1;
    model.Solution.NCExpression = QStringLiteral(" S < 2");
    model.Solution.PCExpression = QStringLiteral(" S >= 2");
    const double a = -1.3, b = 0.4, od0 = 2.0;
    const auto onCurve = [&](double c) {
        const double y = a * std::log10(c) + b;
        return od0 * std::exp(y) / (1 + std::exp(y));
    };
    // Every sample well reads the curve's OD at 3, so samples such as E7 come back as 3 and are
    // positive against the threshold 2.
    setPlate([&](int, int) { return onCurve(3); });
    setWell(QStringLiteral("A1"), od0);
    setWell(QStringLiteral("A2"), od0);
    for (const auto &[row, c] : std::initializer_list<std::pair<char, double>>{{'B', 1.0}, {'C', 4.0}, {'D', 16.0}}) {
        setWell(QString(QChar(row)) + QStringLiteral("1"), onCurve(c));
        setWell(QString(QChar(row)) + QStringLiteral("2"), onCurve(c));
    }
    setWell(QStringLiteral("E5"), 2.5);   // above OD0: below the lowest standard
    setWell(QStringLiteral("E6"), -0.01); // no logarithm: undecided
    ASSERT_TRUE(runPlate());
    EXPECT_EQ(calc.A0, od0);
    EXPECT_NEAR(model.Coefficients[1], a, 1e-12);
    EXPECT_NEAR(at(QStringLiteral("E7")).Value, 3, 1e-9);
    EXPECT_EQ(at(QStringLiteral("E7")).Verdict, 2);
    EXPECT_EQ(at(QStringLiteral("E5")).Bound, ValueBound::Below);
    // E5 lies above OD0, where no logit exists, so it is reported as "<1", the lowest non-zero
    // standard; 1 is under 2, hence negative.
    EXPECT_EQ(at(QStringLiteral("E5")).Value, 1);
    EXPECT_EQ(at(QStringLiteral("E5")).Verdict, 1);
    EXPECT_TRUE(at(QStringLiteral("E6")).Undecided());
    // A negative OD gives neither a value nor a bound: the sample keeps its raw OD, verdict 0, and
    // is the only cell listed, as (row 4, column 5).
    EXPECT_EQ(at(QStringLiteral("E6")).Value, -0.01);
    EXPECT_EQ(at(QStringLiteral("E6")).Verdict, 0);
    EXPECT_EQ(calc.UndecidedCells(), (CellList{{4, 5}}));
    // The zero standard has no curve point.
    EXPECT_TRUE(calc.Information.contains(QStringLiteral("曲线拟合X值：\t\t0.000 0.602 1.204 \r\n")))
        << calc.Information.toStdString();
}

// Concentration mode: each sample is a block of a column, and its value is the concentration tied
// to the last row of the block whose OD is at or above vB (0.5 from A12).
TEST_F(PlateCalculationTest, ConcentrationMode)
{
    model.Solution = stSysSolution();
    model.Solution.ConCheck = 1;
    model.Solution.ColSNum = 1;
    model.Solution.AvgClass = 1;
    model.Solution.ABSList = QStringLiteral("A12");
    model.Solution.ConList = QStringLiteral("A1:2,B1:4,C1:8,D1:16,E1:32,F1:64,G1:128,H1:256,A1:512");
    model.Solution.NCExpression = QStringLiteral(" S < 32");
    model.Solution.PCExpression = QStringLiteral(" S >= 32");
    setPlate([](int, int) { return 0.1; });
    setWell(QStringLiteral("A12"), 0.5);
    // A1 to F1 read 0.9 down to 0.65, all at or above 0.5, so column 1's value is F's
    // concentration, 64; column 2 never reaches vB and gives 0, negative.
    for (int r = 0; r < 6; ++r)
        model.ODMatrix[r][0] = 0.9 - 0.05 * r;  // A to F at or above vB, G and H below
    model.ODMatrix[1][2] = 0.6;                 // only B and D of column 3 pass: the later row wins
    model.ODMatrix[3][2] = 0.5;
    ASSERT_TRUE(runPlate());
    ASSERT_EQ(model.Samples.size(), 1);
    EXPECT_EQ(model.Samples[0][0].Value, 64);
    EXPECT_EQ(model.Samples[0][0].Verdict, 2);
    EXPECT_EQ(model.Samples[0][1].Value, 0);
    EXPECT_EQ(model.Samples[0][1].Verdict, 1);
    EXPECT_EQ(model.Samples[0][2].Value, 16);
    EXPECT_EQ(model.Samples[0][0].Wells, QStringLiteral("A1,B1,C1,D1,E1,F1,G1,H1"));
    EXPECT_FALSE(model.CurveFlag);

    // Two samples per column: rows A to D and E to H.
    model.Solution.ColSNum = 2;
    model.ODMatrix[6][4] = 0.7;  // G5
    ASSERT_TRUE(runPlate());
    ASSERT_EQ(model.Samples.size(), 2);
    EXPECT_EQ(model.Samples[0][0].Value, 16);
    EXPECT_EQ(model.Samples[1][0].Value, 64);
    EXPECT_EQ(model.Samples[1][4].Value, 128);
    EXPECT_EQ(model.Samples[1][4].Wells, QStringLiteral("E5,F5,G5,H5"));

    // Another model: each sample's mean OD, then the model.
    model.Solution.DataFitting = 1;
    model.Solution.CutOffExpression = QStringLiteral("0.2");
    ASSERT_TRUE(runPlate());
    EXPECT_DOUBLE_EQ(model.Samples[1][4].Value, (0.1 + 0.1 + 0.7 + 0.1) / 4 / 0.2);
}

// CType 1 takes `|`-separated control pairs and judges each two-well sample by the first well's OD
// minus the second's, with the pair means vPN, vNN and vPP in place of vN and vP.
TEST_F(PlateCalculationTest, PrrsNhcControls)
{
    model.Solution = stSysSolution();
    model.Solution.CType = 1;
    model.Solution.RowSNum = 6;
    model.Solution.NCList = QStringLiteral("A1,A2|B1,B2");
    model.Solution.PCList = QStringLiteral("C1,C2|D1,D2");
    model.Solution.CutOffExpression = QStringLiteral("vPN*2");
    model.Solution.NCExpression = QStringLiteral(" PNS < CO");
    model.Solution.PCExpression = QStringLiteral(" PNS >= CO");
    // Even-numbered columns (A1, A3…) read 1.0 + 0.1·row and odd ones 0.5; A1/A2 are then set to
    // 0.2 and 0.4, so vPN = 0.3 and CO = 0.6.
    setPlate([](int r, int c) { return c % 2 == 0 ? 1.0 + 0.1 * r : 0.5; });
    setWell(QStringLiteral("A1"), 0.2);
    setWell(QStringLiteral("A2"), 0.4);
    ASSERT_TRUE(runPlate());
    EXPECT_DOUBLE_EQ(calc.vPN, 0.3);
    EXPECT_DOUBLE_EQ(calc.vNN, 0.5 * (1.1 + 0.5));
    EXPECT_DOUBLE_EQ(calc.vPP, 0.5 * (1.2 + 0.5));
    EXPECT_EQ(calc.vN, 0);
    EXPECT_EQ(calc.vP, 0);
    EXPECT_DOUBLE_EQ(calc.CO, 0.6);
    ASSERT_EQ(model.Samples[4].size(), 6);
    const sample &s = model.Samples[4][2];  // E5 − E6
    EXPECT_EQ(s.Wells, QStringLiteral("E5,E6"));
    EXPECT_DOUBLE_EQ(s.Value, 1.4 - 0.5);
    EXPECT_EQ(s.Verdict, 2);
    // A1 − A2 = −0.2 is below CO, so the first sample of row A is negative.
    EXPECT_DOUBLE_EQ(model.Samples[0][0].Value, 0.2 - 0.4);
    EXPECT_EQ(model.Samples[0][0].Verdict, 1);
}

// A test that fails its validity rule returns false, shows one message and keeps the coefficients
// of the last valid run.
TEST_F(PlateCalculationTest, InvalidAndDoubtfulTestsKeepThePreviousCurve)
{
    ordinaryScheme(2);
    model.Solution.StdList = QStringLiteral("0:A1|10:B1");
    model.Solution.GoodExpression = QStringLiteral(" vN > 1");
    setPlate([](int, int) { return 0.5; });
    setWell(QStringLiteral("A1"), 2.0);
    setWell(QStringLiteral("B1"), 1.0);
    setWell(QStringLiteral("G11"), 1.5);
    setWell(QStringLiteral("G12"), 1.5);
    ASSERT_TRUE(runPlate());
    const arrayd coefficients = model.Coefficients;
    // The valid run's line through (0, 2.0) and (10, 1.0) has slope −0.1.
    EXPECT_DOUBLE_EQ(coefficients[1], -0.1);

    setWell(QStringLiteral("B1"), 0.5);  // another curve, but the negative controls fail the test
    setWell(QStringLiteral("G11"), 0.5);
    setWell(QStringLiteral("G12"), 0.5);
    presenter.clear();
    EXPECT_FALSE(runPlate());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("试验无效")});
    EXPECT_EQ(model.TestValidity, 1);
    EXPECT_EQ(model.Coefficients, coefficients);
    // The information text is cleared on an invalid run, so nothing from the valid run is shown.
    EXPECT_TRUE(calc.Information.isEmpty());

    // Doubtful is judged before valid.
    model.Solution.DubietyExpression = QStringLiteral(" vP < 1");
    presenter.clear();
    EXPECT_FALSE(runPlate());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("试验可疑")});
    EXPECT_EQ(model.TestValidity, 2);
    EXPECT_EQ(model.Coefficients, coefficients);
}

// Each standard list here leaves no curve, but the run still succeeds: every one of the 96 wells
// is undecided with its raw OD and verdict 0, and at most one warning is shown.
TEST_F(PlateCalculationTest, WithoutACurveEverySampleIsUndecided)
{
    struct Case {
        int dataFitting;
        const char *stdList;
        const char *warning;
    };
    const Case cases[] = {
        {2, "0:A1|x:B1", nullptr},                 // a malformed concentration
        {2, "0:A1|10:Q1", nullptr},                // a malformed well: never an OD of 0
        {2, "0:A1", "标准品之间请用|隔开，并且不能少于2个，否则无法完成数据的拟合"},
        {4, "1:A1|0:B1|4:C1", "做Logit-Log回归必须包含0浓度标准品!"},
        {4, "0:A1|1:B1|4:C1", "0浓度标准品OD值低于其他标准品，拟合不能完成!"},
        {3, "0:A1|1:B1|4:C1", "标准品之间请用|隔开，并且不能少于4个，否则无法完成数据的拟合"},
    };
    for (const Case &c : cases) {
        ordinaryScheme(c.dataFitting);
        model.Solution.StdList = QString::fromUtf8(c.stdList);
        model.Solution.NCExpression = QStringLiteral(" S < 100");
        setPlate([](int, int) { return 1.0; });
        // A1 at 0.5 lies below the other ODs of 1.0, which sets off the logit-log check on the
        // zero standard's OD in its case.
        setWell(QStringLiteral("A1"), 0.5);  // a zero standard below the others
        presenter.clear();
        ASSERT_TRUE(runPlate()) << c.stdList;
        EXPECT_EQ(presenter.texts(), c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList());
        EXPECT_FALSE(model.CurveFlag);
        EXPECT_EQ(calc.UndecidedCells().size(), 96) << c.stdList;
        EXPECT_TRUE(at(QStringLiteral("D4")).Undecided());
        EXPECT_EQ(at(QStringLiteral("D4")).Value, 1.0);
        EXPECT_EQ(at(QStringLiteral("D4")).Verdict, 0);
        EXPECT_FALSE(calc.Information.contains(QStringLiteral("标准曲线")));
    }
}

// With Y = lg OD, an OD of 0 has no logarithm: that sample alone is undecided, and a single log
// entry under MBYCalculate names its well.
TEST_F(PlateCalculationTest, AnODTheCurveCannotConvertLeavesOneSampleUndecided)
{
    ordinaryScheme(2);
    model.Solution.LogFormat = 2;
    model.Solution.StdList = QStringLiteral("1:A1|10:B1");
    model.Solution.NCExpression = QStringLiteral(" S < 100");
    setPlate([](int, int) { return 0.5; });
    setWell(QStringLiteral("A1"), 1.0);
    setWell(QStringLiteral("B1"), 0.1);
    setWell(QStringLiteral("C3"), 0.0);
    ASSERT_TRUE(runPlate());
    EXPECT_EQ(calc.UndecidedCells(), (CellList{{2, 2}}));
    EXPECT_TRUE(at(QStringLiteral("C3")).Undecided());
    EXPECT_EQ(at(QStringLiteral("C3")).Verdict, 0);
    EXPECT_FALSE(at(QStringLiteral("C4")).Undecided());
    // C4's 0.5 lies on the curve through (1, 1.0) and (10, 0.1): lg 0.5 gives about 3.71, under
    // 100, hence negative.
    EXPECT_EQ(at(QStringLiteral("C4")).Verdict, 1);
    const auto log = Mylog::ReadLast(0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].category, QStringLiteral("MBYCalculate"));
    EXPECT_TRUE(log[0].message.contains(QStringLiteral("C3"))) << log[0].message.toStdString();
}

// The cut-off expression is evaluated per model; the expected CO shows how the model feeds the
// variables in, and some models end the run with an error.
TEST_F(PlateCalculationTest, CutOffTextsByModel)
{
    setPlate([](int, int) { return 0.5; });
    setWell(QStringLiteral("G11"), 0.123456);
    setWell(QStringLiteral("G12"), 0.123456);
    struct Case {
        int dataFitting;
        const char *cutOff;
        double co;  // NaN: the run ends with an error
    };
    const Case cases[] = {
        {0, " vN * 2", 0.246912},
        {1, " vN * 2", 0.247},  // vN goes in as "0.1235"
        {6, " vN + 1", 1},
        {5, " vN + 1", std::nan("")},
        {2, " vB * 2", std::nan("")},
        {3, " vPN + 0.2", 0.2},
        {0, "", 0},
        {0, "   ", 0},
    };
    for (const Case &c : cases) {
        ordinaryScheme(c.dataFitting);
        // A1 to D1 carry the standards at 2.0, 1.6, 1.2 and 0.8, so the curve models can fit
        // before the cut-off is reached.
        model.Solution.StdList = QStringLiteral("0:A1|1:B1|2:C1|3:D1");
        model.Solution.CutOffExpression = QString::fromUtf8(c.cutOff);
        for (int r = 0; r < 4; ++r)
            model.ODMatrix[r][0] = 2.0 - 0.4 * r;
        presenter.clear();
        // NaN marks the cases that throw; they are checked and skipped, since no CO can be
        // compared for them.
        if (std::isnan(c.co)) {
            EXPECT_THROW(runPlate(), MBYCalcError) << c.dataFitting;
            continue;
        }
        ASSERT_TRUE(runPlate()) << c.dataFitting;
        EXPECT_NEAR(calc.CO, c.co, 1e-15) << c.dataFitting << c.cutOff;
    }
}

}  // namespace
