// The measuring core of the channel windows: slopes, the common window, the rate and the pass threshold.
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "instruments/DATACheckerTypes.h"
#include "pesticide/ChannelReadings.h"
#include "pesticide/CurvePoints.h"
#include "pesticide/InhibitionRate.h"
#include "pesticide/PesticideSettings.h"
#include "tests/support/ProgramFolderFixture.h"

#include <gtest/gtest.h>

using namespace InhibitionRate;

namespace {
// Builds n points spaced step apart from x = 0, with y = start + slope·x; for example, line(-0.2,
// 90, 37) runs from 0 to 180 s in 5 s steps, falling from 90 to 54.
QVector<QPointF> line(double slope, double start, int n, double step = 5)
{
    QVector<QPointF> points;
    for (int i = 0; i < n; ++i)
        points << QPointF(i * step, start + slope * i * step);
    return points;
}
// A window from 0 to 180 s. The control-failure cases show that an empty, reversed or
// negative-start window fails the control even when its slope falls, so this is the window the
// rate cases rely on.
const Window Valid{0, 180};
}  // namespace

TEST(InhibitionRate, RateFromTheSlopesOfControlAndSample)
{
    struct Case {
        const char *what;
        double kc, ks;
        double s0;
        bool pigment;
        double factor;
        double rate;
    } cases[] = {
        {"sample falls a quarter as fast", -2.0, -0.5, 80, false, 1, 75},
        {"a rising sample counts as flat", -2.0, 0.3, 80, false, 1, 100},
        {"equal slopes: no inhibition", -2.0, -2.0, 80, false, 1, 0},
        {"the sample falls faster: no inhibition, never a made-up number", -2.0, -2.5, 80, false, 1, 0},
        {"pigment correction doubles the slope at S0 25", -2.0, -0.5, 25, true, 1, 50},
        {"pigment correction multiplies by 50 below S0 1", -2.0, -0.01, 0.5, true, 1, 75},
        {"pigment correction leaves S0 60 alone", -2.0, -0.5, 60, true, 1, 75},
        {"pigment correction off leaves S0 25 alone", -2.0, -0.5, 25, false, 1, 75},
        {"the reagent factor scales the sample", -2.0, -0.5, 80, false, 2, 50},
        {"the clamp comes before the factors", -2.0, 0.5, 25, true, 3, 100},
    };
    // Each case expects the rate to be 100·(1 − ks/kc) after the sample slope has been adjusted. A
    // kc of -2 with a ks of -0.5 gives 100·(1 − 0.25) = 75. A rising ks is clamped to 0 first, so
    // 0.3 gives 100, and in the last case the clamped 0 stays 0 under a pigment factor of 2 and a
    // reagent factor of 3. The pigment factor of 2 at S0 25 and a reagent factor of 2 each turn
    // -0.5 into -1, giving 50.
    for (const Case &c : cases) {
        Inputs in;
        in.controlSlope = c.kc;
        in.sampleSlope = c.ks;
        in.window = Valid;
        in.firstSampleT = c.s0;
        in.pigmentCorrection = c.pigment;
        in.reagentFactor = c.factor;
        const Outcome out = Compute(in);
        EXPECT_FALSE(out.controlFailed) << c.what;
        EXPECT_NEAR(out.rate, c.rate, 1e-9) << c.what;
    }
}

TEST(InhibitionRate, AControlThatDoesNotFallFailed)
{
    struct Case {
        double kc;
        Window window;
        bool failed;
    } cases[] = {
        {0, Valid, true},
        {0.4, Valid, true},
        {0, Window{50, 20}, true},    // reversed window with a flat control: no division by zero
        {0, Window{}, true},          // empty window
        {0, Window{-1, 20}, true},
        // A rising control over an empty or reversed window: the sample would "fall faster" and pass at 0.
        {0.4, Window{50, 20}, true},
        {0.4, Window{}, true},
        {1e-9, Window{-1, 20}, true},
        {-1, Window{50, 20}, false},
    };
    // The sample slope is fixed at -0.5, so only the control slope and the window decide the
    // outcome. Every failed control must report -1, and no case may yield NaN or infinity,
    // including the reversed and empty windows.
    for (const Case &c : cases) {
        Inputs in;
        in.controlSlope = c.kc;
        in.sampleSlope = -0.5;
        in.window = c.window;
        const Outcome out = Compute(in);
        EXPECT_EQ(out.controlFailed, c.failed) << c.kc << " " << c.window.xFrom << ".." << c.window.xTo;
        if (c.failed)
            EXPECT_EQ(out.rate, -1);
        EXPECT_TRUE(std::isfinite(out.rate));
    }
}

// The factor is 1 from S0 50 upward and 50 at S0 1 or below; the S0 25 rate case shows a value
// between the two.
TEST(InhibitionRate, PigmentFactorBoundaries)
{
    EXPECT_DOUBLE_EQ(PigmentFactor(50.01), 1);
    EXPECT_DOUBLE_EQ(PigmentFactor(50), 1);
    EXPECT_DOUBLE_EQ(PigmentFactor(1), 50);
    EXPECT_DOUBLE_EQ(PigmentFactor(0.99), 50);
}

TEST(InhibitionRate, SeriesSlopeExcludesTheBoundsAndNeedsTwoTimes)
{
    // SlopeOfPoints uses open bounds. (0, 10) keeps only the 5 s point, and one point gives a
    // slope of 0. Moving the 0 s point leaves the slope over (0, 180) unchanged because that point
    // is excluded.
    const auto points = line(-0.2, 90, 37);  // 0..180 s
    EXPECT_NEAR(SlopeOfPoints(points, 0, 180), -0.2, 1e-12);
    // Bounds are exclusive: (0, 10) holds only the point at 5 s.
    EXPECT_EQ(SlopeOfPoints(points, 0, 10), 0);
    QVector<QPointF> bent = points;
    bent[0].setY(0);  // the excluded first point would change the slope
    EXPECT_NEAR(SlopeOfPoints(bent, 0, 180), -0.2, 1e-12);
    // All three points share the time 0.1, so least squares has no spread in time, and
    // LeastSquaresSlope must report no slope.
    SlopeSums same;
    same.add(0.1, 5);
    same.add(0.1, 6);
    same.add(0.1, 7);
    EXPECT_FALSE(LeastSquaresSlope(same));
}

TEST(InhibitionRate, CommonWindowOfStoredControlAndLiveSample)
{
    // The sample spans 0 to 90 s. A stored range inside it is kept as it is, while 0 to 180 is cut
    // to 0 to 90. A missing stored range or an empty sample gives an invalid window.
    const auto sample = line(-0.1, 90, 10, 10);  // 0..90 s
    Window w = CommonWindow(std::pair<double, double>{5, 60}, sample);
    EXPECT_DOUBLE_EQ(w.xFrom, 5);
    EXPECT_DOUBLE_EQ(w.xTo, 60);
    w = CommonWindow(std::pair<double, double>{0, 180}, sample);
    EXPECT_DOUBLE_EQ(w.xFrom, 0);
    EXPECT_DOUBLE_EQ(w.xTo, 90);
    EXPECT_FALSE(CommonWindow(std::nullopt, sample).valid());
    EXPECT_FALSE(CommonWindow(std::pair<double, double>{0, 180}, {}).valid());
}

TEST(InhibitionRate, ProviderByDriverType)
{
    // Each driver type maps to a provider kind and name; KRVZ517H and FourChannels both come out
    // as kind 0 under the name TAVONT.
    EXPECT_EQ(ProviderForDriver(int(TDriverType::RuiXin2)).kind, 5);
    EXPECT_EQ(ProviderForDriver(int(TDriverType::RuiXin8)).name, QStringLiteral("RUIXIN"));
    EXPECT_EQ(ProviderForDriver(int(TDriverType::YXXPR8T)).kind, 9);
    EXPECT_EQ(ProviderForDriver(int(TDriverType::XMLA)).kind, 14);
    EXPECT_EQ(ProviderForDriver(int(TDriverType::KRVZ517H)).kind, 0);
    EXPECT_EQ(ProviderForDriver(int(TDriverType::KRVZ517H)).name, QStringLiteral("TAVONT"));
    EXPECT_EQ(ProviderForDriver(int(TDriverType::FourChannels)).name, QStringLiteral("TAVONT"));
}

TEST(PassThreshold, TextsOutsideZeroToHundredGiveFifty)
{
    // Non-numeric, out-of-range, empty and blank texts all fall back to 50, while both ends 0 and
    // 100 and fractions are kept. IsPassed holds only for rates strictly below the threshold, so
    // exactly 50 fails at 50.
    for (const char *text : {"abc", "-5", "101", "", " "})
        EXPECT_EQ(PesticideSettings::ParsePassRateThreshold(QString::fromUtf8(text)), 50) << text;
    EXPECT_EQ(PesticideSettings::ParsePassRateThreshold(QStringLiteral("0")), 0);
    EXPECT_EQ(PesticideSettings::ParsePassRateThreshold(QStringLiteral("100")), 100);
    EXPECT_EQ(PesticideSettings::ParsePassRateThreshold(QStringLiteral("45.5")), 45.5);
    EXPECT_FALSE(PesticideSettings::IsPassed(50.0, 50));
    EXPECT_TRUE(PesticideSettings::IsPassed(49.99, 50));
}

TEST(ChannelReadings, TimeRoundedToMillisecondsAndTransmittance)
{
    // add rounds x in place to milliseconds, so 12.34567 becomes 12.346, and leaves y alone.
    // Transmittance places the raw value between its two ends as a percentage, with 20000 halfway
    // between 0 and 40000. RawOf goes the other way: 1000 + 50% of 40000 = 21000. The calibration
    // pair shows 13 is rejected and 13.01 accepted against 10.
    ChannelReadings::Averager a;
    double x = 12.34567, y = 20000;
    ASSERT_TRUE(a.add(x, y));
    EXPECT_DOUBLE_EQ(x, 12.346);
    EXPECT_DOUBLE_EQ(y, 20000);
    EXPECT_DOUBLE_EQ(ChannelReadings::Transmittance(20000, 0, 40000), 50);
    EXPECT_DOUBLE_EQ(ChannelReadings::RawOf(50, 1000, 41000), 21000);
    EXPECT_FALSE(ChannelReadings::CalibrationUsable(10, 13));
    EXPECT_TRUE(ChannelReadings::CalibrationUsable(10, 13.01));
}

TEST(ChannelReadings, Texts)
{
    // The difference shown is the first value minus the second. Without the sample flag,
    // StatusHint drops the sample part. LegendText strips commas, shows --- for zero or negative
    // values, and returns non-numeric text with only the commas removed.
    EXPECT_EQ(ChannelReadings::PhaseText(90, 81), QStringLiteral("90.00, 81.00 差值:9.00 ΔA:0.05"));
    EXPECT_EQ(ChannelReadings::PhaseText(0, 81), QStringLiteral("0.00, 81.00 差值:-81.00 ΔA:0.00"));
    EXPECT_EQ(ChannelReadings::MainStatusText(QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("对照：{a}  样品：{b}"));
    EXPECT_EQ(ChannelReadings::StatusHint(QStringLiteral("a"), QStringLiteral("b"), false), QStringLiteral("对照：a"));
    EXPECT_EQ(ChannelReadings::StatusHint(QStringLiteral("a"), QStringLiteral("b"), true),
              QStringLiteral("对照：a 样品：b"));
    EXPECT_EQ(ChannelReadings::LegendText(QStringLiteral("1,000")), QStringLiteral("A3.00"));
    EXPECT_EQ(ChannelReadings::LegendText(QStringLiteral("0")), QStringLiteral("---"));
    EXPECT_EQ(ChannelReadings::LegendText(QStringLiteral("-3")), QStringLiteral("---"));
    EXPECT_EQ(ChannelReadings::LegendText(QStringLiteral("x,y")), QStringLiteral("xy"));
}

class CurvePointsTest : public ProgramFolderTest
{
};

TEST_F(CurvePointsTest, StoredPointsGiveTheSlopeWithInclusiveBounds)
{
    // Opens the program folder's database before any points are stored.
    db();
    const auto points = line(-0.3, 95, 7, 10);  // 0..60 s
    for (int i = 0; i < points.size(); ++i)
        ASSERT_TRUE(CurvePoints::Store(CurvePoints::Kind::Control, 3, i, points[i].x(), points[i].y()));
    // The points stored for channel 13 and for the sample are there to show that "C3" sums only
    // control channel 3.
    CurvePoints::Store(CurvePoints::Kind::Control, 13, 0, 0, 0);  // another channel: not summed
    CurvePoints::Store(CurvePoints::Kind::Sample, 3, 0, 10, 99);
    // These sums use inclusive bounds, unlike SlopeOfPoints: 10 and 20 are both counted, so n = 2
    // and sumX2 = 100 + 400.
    const auto sums = CurvePoints::Sums(QStringLiteral("C3"), 10, 20);
    ASSERT_TRUE(sums);
    EXPECT_EQ(sums->n, 2);  // both bounds taken
    EXPECT_DOUBLE_EQ(sums->sumX2, 100 + 400);
    EXPECT_NEAR(CurvePoints::SlopeFromTable(QStringLiteral("C3"), 0, 60), -0.3, 1e-12);
    const auto range = CurvePoints::TimeRange(QStringLiteral("C3"));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 0);
    EXPECT_EQ(range->second, 60);
    EXPECT_FALSE(CurvePoints::TimeRange(QStringLiteral("C4")));

    // Too few times: 0, logged.
    EXPECT_EQ(CurvePoints::SlopeFromTable(QStringLiteral("C3"), 15, 25), 0);
    // Over 15 to 25 only the 20 s point remains, so the slope is 0 and the latest log entry is
    // CheckCalcKError.
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("CheckCalcKError"));

    // Clear removes only control channel 3, leaving channel 13 and the sample points of channel 3
    // in place.
    ASSERT_TRUE(CurvePoints::Clear(CurvePoints::Kind::Control, 3));
    EXPECT_FALSE(CurvePoints::TimeRange(QStringLiteral("C3")));
    EXPECT_TRUE(CurvePoints::TimeRange(QStringLiteral("C13")));
    EXPECT_TRUE(CurvePoints::TimeRange(QStringLiteral("S3")));
}

TEST(InhibitionRate, CalibrationRatesFromThirtyToSeventy)
{
    // Calibration rates from 30 to 70 inclusive are usable, and the failed-control rate of -1
    // counts as too low.
    EXPECT_EQ(JudgeCalibrationRate(70), CalibrationVerdict::Usable);
    EXPECT_EQ(JudgeCalibrationRate(30), CalibrationVerdict::Usable);
    EXPECT_EQ(JudgeCalibrationRate(70.01), CalibrationVerdict::TooHigh);
    EXPECT_EQ(JudgeCalibrationRate(29.99), CalibrationVerdict::TooLow);
    EXPECT_EQ(JudgeCalibrationRate(-1), CalibrationVerdict::TooLow);
}
