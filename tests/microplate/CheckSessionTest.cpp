// The enzyme-immunoassay test without its window: the grid of a scheme, the sample walk, the reading orders and
// what readings write into the cells.
#include "microplate/MBYCalcError.h"
#include "microplate/MBYCheckSession.h"
#include "microplate/MBYPlateCells.h"
#include "tests/microplate/MicroplateFixture.h"

#include <QAbstractItemModelTester>
#include <cmath>

namespace {

class CheckSessionTest : public MicroplateTest
{
protected:
    void SetUp() override
    {
        MicroplateTest::SetUp();
        model.SolutionName = QStringLiteral("t");
    }
    const TGridCell &at(const QString &well) const
    {
        static const TGridCell none;
        const auto w = Plate::ParseWell(well);
        const TGridCell *c = w ? session.Cells().well(*w) : nullptr;
        return c ? *c : none;
    }
    void assign(int row, int column, const QString &number)
    {
        sample entry;
        entry.SampleNo = number;
        session.AssignSample({row, column}, entry);
    }
    // A plate of `base` with some wells set.
    static array2d plate(double base, std::initializer_list<std::pair<const char *, double>> wells = {})
    {
        array2d p(Plate::Rows, arrayd(Plate::Columns, base));
        for (const auto &[name, v] : wells) {
            const auto w = Plate::ParseWell(QString::fromLatin1(name));
            p[w->Row][w->Column] = v;
        }
        return p;
    }

    MBYCheckSession session{model};
};

TEST_F(CheckSessionTest, TheGridOfASchemeAndOfTheLayoutEditor)
{
    MBYPlateCells &cells = session.Cells();
    QAbstractItemModelTester tester(&cells, QAbstractItemModelTester::FailureReportingMode::Fatal);
    stSysSolution &s = model.Solution;
    s.ConCheck = 1;
    s.ColSNum = 2;
    s.ConList = QStringLiteral("A1:4,B1:64,Z1:9");
    s.ABSList = QStringLiteral("H12");
    s.NCList = QStringLiteral("G12,F12");
    s.PCList = QStringLiteral("E12");
    s.StdList = QStringLiteral("0:A11,B11|15.625:C11");
    s.ABSColor = 255;
    session.ResetForScheme();
    EXPECT_EQ(cells.text(0, 0), QString());
    EXPECT_EQ(cells.text(0, 1), QStringLiteral("浓度"));
    EXPECT_EQ(cells.text(0, 2), QStringLiteral("  1"));
    EXPECT_EQ(cells.text(0, 13), QStringLiteral("  12"));
    EXPECT_EQ(cells.text(8, 0), QStringLiteral("  H"));
    EXPECT_EQ(cells.text(1, 1), QStringLiteral("1:4"));
    EXPECT_EQ(cells.cellAt(2, 1)->Type, TGridCell::Concentration);
    EXPECT_EQ(cells.text(3, 1), QString());  // no row C in the list; "Z1" is no row
    EXPECT_EQ(at("H12").Type, TGridCell::Blank);
    EXPECT_EQ(at("H12").Label, QStringLiteral("空白"));
    EXPECT_EQ(at("F12").Label, QStringLiteral("阴性"));
    EXPECT_EQ(at("E12").Type, TGridCell::Positive);
    EXPECT_EQ(at("B11").Label, QStringLiteral("标准0"));
    EXPECT_EQ(at("C11").Label, QStringLiteral("标准15.625"));
    EXPECT_EQ(at("C11").Type, TGridCell::Standard);
    EXPECT_EQ(at("A1").Type, TGridCell::Free);
    EXPECT_EQ(cells.data(cells.index(8, 13), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(cells.data(cells.index(1, 2), Qt::BackgroundRole).value<QBrush>().color(), QColor(128, 128, 128));
    EXPECT_EQ(model.Samples.size(), 2);  // the sample matrix of the scheme, empty

    // PRRS/NHC controls: two groups each.
    s = stSysSolution();
    s.CType = 1;
    s.RowSNum = 6;
    s.NCList = QStringLiteral("A1|B1");
    s.PCList = QStringLiteral("C1|D1,D2");
    session.ResetForScheme();
    EXPECT_EQ(cells.text(0, 1), QString());
    EXPECT_EQ(at("A1").Label, QStringLiteral("阴性PRRS"));
    EXPECT_EQ(at("B1").Label, QStringLiteral("阴性NHC"));
    EXPECT_EQ(at("C1").Label, QStringLiteral("阳性PRRS"));
    EXPECT_EQ(at("D2").Label, QStringLiteral("阳性NHC"));

    // The layout editor: every well a sample well, both groups plain controls, no standards.
    s.StdList = QStringLiteral("0:E5");
    cells.DrawLayout(s);
    EXPECT_EQ(at("A1").Label, QStringLiteral("阴性"));
    EXPECT_EQ(at("B1").Type, TGridCell::Negative);
    EXPECT_EQ(at("D2").Label, QStringLiteral("阳性"));
    EXPECT_EQ(at("E5").Type, TGridCell::Sample);
    EXPECT_TRUE(cells.ToggleConcentration({4, 4}));
    EXPECT_EQ(at("E5").Type, TGridCell::Concentration);
    EXPECT_TRUE(cells.ToggleConcentration({4, 4}));
    EXPECT_EQ(at("E5").Type, TGridCell::Sample);
    EXPECT_FALSE(cells.ToggleConcentration({0, 0}));  // a control stays
}

TEST_F(CheckSessionTest, TheWalkPassesOverControlsAndLeavesThePlate)
{
    stSysSolution &s = model.Solution;
    s.RowSNum = 12;
    s.ABSList = QStringLiteral("A1");
    s.NCList = QStringLiteral("B1");
    session.ResetForScheme();
    EXPECT_EQ(session.WalkPositions(3), (CellList{{2, 0}, {3, 0}, {4, 0}}));  // C1, D1, E1
    // Each walk starts at A1 again and takes assigned wells again.
    assign(2, 0, QStringLiteral("7"));
    EXPECT_EQ(session.WalkPositions(1), (CellList{{2, 0}}));
    EXPECT_EQ(session.WalkPositions(9)->last(), (MatrixCell{2, 1}));  // on to column 2 after H1
    EXPECT_TRUE(session.WalkPositions(94));
    EXPECT_FALSE(session.WalkPositions(95));

    // Three columns per sample: the first well of each group decides.
    s = stSysSolution();
    s.RowSNum = 4;
    s.ABSList = QStringLiteral("A2");
    s.PCList = QStringLiteral("B1");
    session.ResetForScheme();
    EXPECT_EQ(session.WalkPositions(2), (CellList{{0, 0}, {2, 0}}));
    EXPECT_EQ(session.WalkPositions(31)->last(), (MatrixCell{7, 3}));
    EXPECT_FALSE(session.WalkPositions(32));

    // Concentration mode: down by the sample's rows, then one column on.
    s = stSysSolution();
    s.ConCheck = 1;
    s.ColSNum = 2;
    s.ConList = QStringLiteral("A1:1");
    s.StdList = QStringLiteral("0:A1");
    session.ResetForScheme();
    EXPECT_EQ(session.WalkPositions(3), (CellList{{1, 0}, {0, 1}, {1, 1}}));
    EXPECT_FALSE(session.WalkPositions(24));
}

TEST_F(CheckSessionTest, AssigningAndFreeingSamples)
{
    model.Solution.RowSNum = 6;
    session.ResetForScheme();
    sample entry;
    entry.SampleNo = QStringLiteral("S8");
    entry.Reagent = QStringLiteral("试剂");
    entry.KitMaker = QStringLiteral("厂家");
    entry.KitBatch = QStringLiteral("B1");
    session.AssignSample({2, 1}, entry);  // C3, C4
    const sample &s = model.Samples[2][1];
    EXPECT_EQ(s.SampleNo, QStringLiteral("S8"));
    EXPECT_EQ(s.KitBatch, QStringLiteral("B1"));
    EXPECT_EQ(at("C3").Type, TGridCell::Sample);
    EXPECT_EQ(at("C4").Label, QStringLiteral("S8"));
    EXPECT_EQ(session.SampleOfWell({2, 3}), (MatrixCell{2, 1}));
    EXPECT_TRUE(model.HasAssignedSamples());
    session.FreeSample({2, 1});
    EXPECT_TRUE(s.SampleNo.isEmpty());
    EXPECT_EQ(at("C4").Type, TGridCell::Free);
    EXPECT_EQ(at("C4").Label, QString());

    const struct {
        const char *current, *next;
    } numbers[] = {
        {"5", "6"}, {"009", "10"}, {"99", "100"}, {"1.5", "2.5"}, {"A12", "A12"}, {"0", "0"}, {"-3", "-3"},
        {"", ""},   {"12345678901234567899", "12345678901234567900"},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(MBYCheckSession::NextSampleNo(QString::fromLatin1(n.current)), QString::fromLatin1(n.next))
            << n.current;
}

TEST_F(CheckSessionTest, ReadingsComeColumnByColumnOrRowByRowAndAre96Values)
{
    QVector<double> values(96);
    for (int i = 0; i < 96; ++i)
        values[i] = i;
    const auto columns = MBYCheckSession::ReadingMatrix(values, 96, false);
    ASSERT_TRUE(columns);
    EXPECT_EQ((*columns)[1][0], 1);   // B1
    EXPECT_EQ((*columns)[0][1], 8);   // A2
    const auto rows = MBYCheckSession::ReadingMatrix(values, 96, true);
    EXPECT_EQ((*rows)[0][1], 1);      // A2
    EXPECT_EQ((*rows)[1][0], 12);     // B1
    EXPECT_EQ((*rows)[7][11], 95);
    EXPECT_FALSE(MBYCheckSession::ReadingMatrix(values.mid(0, 95), 95, false));
    EXPECT_FALSE(MBYCheckSession::ReadingMatrix(values, 95, true));
}

TEST_F(CheckSessionTest, AValidAnInvalidAndARepeatedReadingInTheCells)
{
    stSysSolution &s = model.Solution;
    s.RowSNum = 12;
    s.NCList = QStringLiteral("A1");
    s.PCList = QStringLiteral("B1");
    s.NCExpression = QStringLiteral(" S < 0.5");
    s.PCExpression = QStringLiteral(" S >= 0.5");
    s.GoodExpression = QStringLiteral(" N < 0.5");
    session.ResetForScheme();
    assign(2, 0, QStringLiteral("1"));
    assign(3, 0, QStringLiteral("2"));
    assign(4, 0, QString());  // a cancelled dialog: a sample well without number

    ASSERT_EQ(session.TakeReading(plate(0.1, {{"C1", 0.2}, {"D1", 0.8}, {"E1", 0.7}})),
              MBYCheckSession::Outcome::Valid);
    EXPECT_EQ(at("C1").Type, TGridCell::JudgedNegative);
    // The verdict in words below the reading, as the sample is stored.
    EXPECT_EQ(at("C1").Text(), QStringLiteral("1\r0.200\r0.200 阴性"));
    EXPECT_EQ(at("D1").Type, TGridCell::JudgedPositive);
    EXPECT_EQ(at("D1").Text(), QStringLiteral("2\r0.800\r0.800 阳性"));
    // A well without a sample number has no verdict to show.
    EXPECT_EQ(at("E1").Type, TGridCell::Sample);
    EXPECT_EQ(at("E1").Text(), QStringLiteral("\r0.700"));
    EXPECT_EQ(at("A1").Text(), QStringLiteral("阴性\r0.100"));
    EXPECT_EQ(at("F1").Text(), QString());  // free wells take nothing
    EXPECT_EQ(model.Samples[2][0].Verdict, 1);
    EXPECT_EQ(model.Samples[3][0].Verdict, 2);

    // Again without a new test: a further line, and the colour of the new verdict that the last line names.
    ASSERT_EQ(session.TakeReading(plate(0.1, {{"C1", 0.9}})), MBYCheckSession::Outcome::Valid);
    EXPECT_EQ(at("C1").Text(), QStringLiteral("1\r0.200\r0.200 阴性\r0.900\r0.900 阳性"));
    EXPECT_EQ(at("C1").Type, TGridCell::JudgedPositive);
    EXPECT_EQ(model.Samples[2][0].Verdict, 2);

    // An invalid test: readings shown, nothing judged, the samples undecided.
    session.ResetForScheme();
    assign(2, 0, QStringLiteral("1"));
    ASSERT_EQ(session.TakeReading(plate(0.1, {{"A1", 0.6}, {"C1", 0.2}})), MBYCheckSession::Outcome::Invalid);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("试验无效"));
    EXPECT_EQ(at("C1").Type, TGridCell::Sample);
    EXPECT_EQ(at("C1").Text(), QStringLiteral("1\r0.200"));
    EXPECT_EQ(model.Samples[2][0].Missing, NoValue::InvalidTest);
    EXPECT_EQ(model.Samples[2][0].ODs, QStringLiteral("0.2"));
}

TEST_F(CheckSessionTest, SeveralWellsPerSampleTakeTheSamplesVerdict)
{
    stSysSolution &s = model.Solution;
    s.RowSNum = 6;
    s.NCExpression = QStringLiteral(" S < 0.5");
    s.PCExpression = QStringLiteral(" S >= 0.5");
    session.ResetForScheme();
    assign(2, 0, QStringLiteral("1"));  // C1, C2
    ASSERT_EQ(session.TakeReading(plate(0.1, {{"C1", 0.4}, {"C2", 0.8}})), MBYCheckSession::Outcome::Valid);
    EXPECT_EQ(at("C1").Text(), QStringLiteral("1\r0.400\r0.600 阳性"));
    EXPECT_EQ(at("C1").Type, TGridCell::JudgedPositive);
    EXPECT_EQ(at("C2").Text(), QStringLiteral("1\r0.800"));
    EXPECT_EQ(at("C2").Type, TGridCell::JudgedPositive);  // not negative by its own OD

    // A sample neither rule judges is doubtful, and shown so.
    s.PCExpression = QStringLiteral(" S >= 0.7");
    session.ResetForScheme();
    assign(2, 0, QStringLiteral("1"));
    ASSERT_EQ(session.TakeReading(plate(0.1, {{"C1", 0.4}, {"C2", 0.8}})), MBYCheckSession::Outcome::Valid);
    EXPECT_EQ(at("C1").Text(), QStringLiteral("1\r0.400\r0.600 可疑"));
    EXPECT_EQ(at("C1").Type, TGridCell::JudgedDoubtful);
    EXPECT_EQ(at("C2").Type, TGridCell::JudgedDoubtful);
}

TEST_F(CheckSessionTest, ConcentrationModeColoursEveryWellOfASampleByItsVerdict)
{
    stSysSolution &s = model.Solution;
    s.ConCheck = 1;
    s.ColSNum = 1;
    s.ConList = QStringLiteral("A1:2,B1:4,C1:8,D1:16,E1:32,F1:64,G1:128,H1:256");
    s.ABSList = QStringLiteral("H12");
    s.AvgClass = 1;
    s.NCExpression = QStringLiteral(" S < 10");
    s.PCExpression = QStringLiteral(" S >= 10");
    session.ResetForScheme();
    assign(0, 0, QStringLiteral("1"));  // A1 to H1
    ASSERT_EQ(session.TakeReading(plate(0.3, {{"A1", 0.8}, {"B1", 0.8}, {"H12", 0.5}})),
              MBYCheckSession::Outcome::Valid);
    EXPECT_EQ(model.Samples[0][0].Value, 4);  // the last row at or above the blanks
    EXPECT_EQ(at("A1").Text(), QStringLiteral("1\r0.800\r4.000 阴性"));  // the sample's line on its first well
    EXPECT_EQ(at("H1").Text(), QStringLiteral("1\r0.300"));
    // Wells below the blanks too: the colour is the sample's verdict, not a well's OD against vB.
    for (const char *well : {"A1", "B1", "C1", "H1"})
        EXPECT_EQ(at(well).Type, TGridCell::JudgedNegative) << well;
}

TEST_F(CheckSessionTest, TheMemoAndTheBoxSayWhyAResultIsABound)
{
    // The line through the standards (slope -0.068, intercept 1.88) misses both end standards: it puts 1.95, inside
    // the standards' ODs, at -1.03 and 0.45 at 21.03. A threshold of 3 lies inside "<5".
    stSysSolution &s = model.Solution;
    s.RowSNum = 12;
    s.DataFitting = 2;
    s.StdList = QStringLiteral("0:A12|5:B12|15:C12|20:D12");
    s.NCExpression = QStringLiteral(" S < 3");
    s.PCExpression = QStringLiteral(" S >= 3");
    session.ResetForScheme();
    for (int row = 2; row < 6; ++row)
        assign(row, 0, QString::number(row - 1));
    ASSERT_EQ(session.TakeReading(plate(1.0, {{"A12", 2.0}, {"B12", 1.3}, {"C12", 1.1}, {"D12", 0.4}, {"C1", 1.95},
                                              {"D1", 0.45}, {"E1", 2.2}, {"F1", 0.3}})),
              MBYCheckSession::Outcome::Valid);
    EXPECT_EQ(session.NoValueReport(),
              QStringLiteral("以下样品的结果是界限值，其范围跨越判定阈值，不作判定：\n"
                             "样品1（C1）：<5 未判定（标准曲线换算的浓度不大于0）\n"
                             "样品3（E1）：<5 未判定（吸光度超出标准品范围）"));
    EXPECT_TRUE(session.InformationText().endsWith(
        QStringLiteral("样品结果：\r\n"
                       "样品1（C1）：<5 未判定（标准曲线换算的浓度不大于0，范围跨越判定阈值）\r\n"
                       "样品2（D1）：>20 阳性（标准曲线换算的浓度超出标准品浓度范围）\r\n"
                       "样品3（E1）：<5 未判定（吸光度超出标准品范围，范围跨越判定阈值）\r\n"
                       "样品4（F1）：>20 阳性（吸光度超出标准品范围）")))
        << session.InformationText().toStdString();
    EXPECT_EQ(at("D1").Lines.last(), QStringLiteral(">20 阳性"));
    EXPECT_EQ(at("D1").Type, TGridCell::JudgedPositive);
    EXPECT_EQ(at("C1").Type, TGridCell::NoVerdict);
}

TEST_F(CheckSessionTest, UndecidedSamplesShowThatTheyHaveNoVerdict)
{
    stSysSolution &s = model.Solution;
    s.RowSNum = 12;
    s.DataFitting = 2;  // a line, but no standards to fit it
    s.NCExpression = QStringLiteral(" S < 0.5");
    s.PCExpression = QStringLiteral(" S >= 0.5");
    session.ResetForScheme();
    assign(2, 0, QStringLiteral("1"));
    ASSERT_EQ(session.TakeReading(plate(0.1)), MBYCheckSession::Outcome::Valid);
    EXPECT_EQ(at("C1").Type, TGridCell::NoVerdict);
    EXPECT_EQ(at("C1").Text(), QStringLiteral("1\r0.100\r无标准曲线"));
    EXPECT_EQ(model.Samples[2][0].Missing, NoValue::NoCurve);
    EXPECT_EQ(model.Samples[2][0].Verdict, 0);
    EXPECT_EQ(session.NoValueReport(), QStringLiteral("标准曲线不能完成拟合，样品都没有浓度值，不作判定"));
    presenter.clear();
}

TEST_F(CheckSessionTest, TwoReadingsCombineTheODsAndShowTheSecond)
{
    stSysSolution &s = model.Solution;
    s.RowSNum = 12;
    s.IsTwiceOD = 1;
    s.ODExpression = QStringLiteral("OD2-OD1");
    s.NCExpression = QStringLiteral(" S < 0.5");
    session.ResetForScheme();
    assign(2, 0, QStringLiteral("1"));
    const auto before = session.Cells().snapshot();
    EXPECT_EQ(session.TakeReading(plate(0.1, {{"C1", 0.25}})), MBYCheckSession::Outcome::FirstReading);
    EXPECT_TRUE(session.WaitingForSecondReading());
    EXPECT_EQ(session.Cells().snapshot(), before);
    EXPECT_EQ(session.TakeReading(plate(0.4, {{"C1", 0.9}})), MBYCheckSession::Outcome::Valid);
    EXPECT_FALSE(session.WaitingForSecondReading());
    EXPECT_DOUBLE_EQ(model.ODMatrix[2][0], 0.65);
    EXPECT_DOUBLE_EQ(model.ODMatrix[0][0], 0.3);
    EXPECT_EQ(at("C1").Text(), QStringLiteral("1\r0.900\r0.650 可疑"));  // the second reading; the combined OD's value
    // Cancelled wait: the next reading is a first one again.
    EXPECT_EQ(session.TakeReading(plate(0.1)), MBYCheckSession::Outcome::FirstReading);
    session.CancelSecondReading();
    EXPECT_EQ(session.TakeReading(plate(0.1)), MBYCheckSession::Outcome::FirstReading);
}

TEST_F(CheckSessionTest, AFormulaThatCannotBeEvaluatedLeavesTheCells)
{
    stSysSolution &s = model.Solution;
    s.RowSNum = 12;
    s.NCExpression = QStringLiteral(" S < X");
    session.ResetForScheme();
    assign(2, 0, QStringLiteral("1"));
    const auto before = session.Cells().snapshot();
    EXPECT_THROW(session.TakeReading(plate(0.1)), MBYCalcError);
    EXPECT_EQ(session.Cells().snapshot(), before);
    EXPECT_TRUE(model.Samples[2][0].Undecided());
}

TEST(CheckSessionCharts, TheFittedCurveOfEveryModel)
{
    // Each curve at 101 points from the lowest curve point to the highest, whatever their order; the points at
    // 0, 1 (the 50th) and 2 as the model gives them.
    const arrayPointF points{{2, 0}, {0, 0}};
    const auto at = [](const arrayPointF &curve, int i) { return curve.value(i, QPointF(-1, -1)); };
    const struct {
        const char *name;
        arrayPointF curve;
        QPointF first, middle, last;
    } cases[] = {
        {"line", MBYCheckSession::FittedCurve(2, 0, {1, 3}, points), {0, 1}, {1, 4}, {2, 7}},
        // All four coefficients of the cubic, 1 + 2x − 3x² + x³, which turns between 0 and 2: the curve shows it.
        {"cubic", MBYCheckSession::FittedCurve(3, 0, {1, 2, -3, 1}, points), {0, 1}, {1, 1}, {2, 1}},
        // The logit-log line over lg c, whatever the LogFormat.
        {"logit-log", MBYCheckSession::FittedCurve(4, 9, {1, 3}, points), {0, 1}, {1, 4}, {2, 7}},
        // Y = (2 − 0) / (1 + x) + 0.
        {"four-parameter", MBYCheckSession::FittedCurve(6, 0, {2, 1, 1, 0}, {{2, 0.4}, {0, 2}, {1, 1}}), {0, 2},
         {1, 1}, {2, 2.0 / 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.curve.size(), MBYCheckSession::CurveSteps + 1);
        EXPECT_EQ(at(c.curve, 0), c.first);
        EXPECT_DOUBLE_EQ(at(c.curve, 50).x(), c.middle.x());
        EXPECT_DOUBLE_EQ(at(c.curve, 50).y(), c.middle.y());
        EXPECT_DOUBLE_EQ(at(c.curve, 100).y(), c.last.y());
    }
    // The cubic's turn between 0 and 2: above 1 at 0.5 (1.375), below it at 1.5 (0.625).
    const arrayPointF cubic = MBYCheckSession::FittedCurve(3, 0, {1, 2, -3, 1}, points);
    EXPECT_DOUBLE_EQ(at(cubic, 25).y(), 1.375);
    EXPECT_DOUBLE_EQ(at(cubic, 75).y(), 0.625);
    // LogFormat 9: x' = ln x; points without a value (ln 0) are left out.
    const arrayPointF logLine = MBYCheckSession::FittedCurve(2, 9, {1, 3}, {{std::exp(1.0), 0}, {0, 0}});
    ASSERT_EQ(logLine.size(), MBYCheckSession::CurveSteps);
    EXPECT_DOUBLE_EQ(logLine.last().y(), 4);
    EXPECT_TRUE(MBYCheckSession::FittedCurve(1, 0, {1, 2}, points).isEmpty());
    EXPECT_TRUE(MBYCheckSession::FittedCurve(5, 0, {1, 2}, points).isEmpty());  // not four coefficients
}

}  // namespace
