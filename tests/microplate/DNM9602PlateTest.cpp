// The DNM-9602 plate: its settings, the line through the standards, the concentrations, the texts of the grid and
// of a saved sample, and the grid's cell states.
#include "microplate/DNM9602Plate.h"
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/MyReg.h"

#include <cmath>

namespace {

using namespace DNM9602Plate;

// A plate in the reader's order from a function of (column 1..12, row 1..8).
QVector<double> dnmPlate(const std::function<double(int, int)> &od)
{
    // Values run column by column: index i lands at column i / Rows + 1 and row i % Rows + 1. With
    // the 8 rows used here, i = 9 is column 2, row 2.
    QVector<double> values(Rows * Columns);
    for (int i = 0; i < values.size(); ++i)
        values[i] = od(i / Rows + 1, i % Rows + 1);
    return values;
}

// Standards lying exactly on ln(B × 100 / B0) = slope · ln(c) + intercept (B0 = 1), samples given per cell.
QVector<double> dnmLinePlate(const DNM9602Options &o, double slope, double intercept,
                             const std::function<double(int, int)> &sample = {})
{
    // Columns 1 and 2 hold the standards: row 1 is B0 at 1.0, and row r from 2 on is the line's
    // value at B[r − 2] divided by 100, so ln(OD × 100 / B0) falls exactly on the line. With slope
    // −0.8, intercept 4.2 and B[0] = 15.625: ln 15.625 ≈ 2.749, and −0.8 × 2.749 + 4.2 ≈ 2.001.
    // Then exp ≈ 7.40, so row 2 reads about 0.0740. Other columns take the sample function, or 0.5
    // without one.
    return dnmPlate([&](int column, int row) {
        if (column > 2)
            return sample ? sample(column, row) : 0.5;
        if (row == 1)
            return 1.0;
        return std::exp(slope * std::log(o.B[row - 2]) + intercept) / 100;
    });
}

}  // namespace

class DNM9602PlateTest : public ProgramFolderTest
{
};

TEST_F(DNM9602PlateTest, TheTestPlateAgainstAHandComputation)
{
    // A fixed seed makes TestPlate give the same plate on each run, so the hand-computed numbers
    // below hold.
    QRandomGenerator random(7);
    const QVector<double> plate = TestPlate(random);
    ASSERT_EQ(plate.size(), 96);
    // Columns 5 to 12 are random thousandths below 1.
    for (int i = 32; i < 96; ++i) {
        // Indices 32 to 95 are columns 5 to 12, since each column takes eight values in the
        // reader's order.
        EXPECT_GE(plate[i], 0.0);
        EXPECT_LT(plate[i], 1.0);
        // Rounding to three decimals leaves the value unchanged only if it is already a whole
        // number of thousandths.
        EXPECT_DOUBLE_EQ(std::round(plate[i] * 1000) / 1000, plate[i]);
    }
    const Evaluation e = Evaluate(plate, 96, DNM9602Options());
    ASSERT_TRUE(e.reading) << e.message.toStdString();
    const Reading &r = *e.reading;
    // B[0] is the mean of row A's two standard cells, 0.122 and 0.093.
    EXPECT_DOUBLE_EQ(r.B[0], (0.122 + 0.093) / 2);
    EXPECT_NEAR(r.line.slope, 0.47824418945426217, 1e-12);
    EXPECT_NEAR(r.line.intercept, 3.3875256485420535, 1e-12);
    // Columns 3 and 4, rows A to H: samples 1 to 8.
    const double expected[8] = {0.011903844727288879, 0.006967736637085478, 0.008196089496718866,
                                0.16295793022538435,  0.06751375580064847,  0.14040045315963853,
                                0.31673495907748134,  0.06990305937479857};
    // Samples 0 to 7 sit in columns 3 and 4, rows A to H, and each must match its hand-computed
    // concentration to 1e-12.
    for (int s = 0; s < 8; ++s)
        EXPECT_NEAR(r.concentration[s], expected[s], 1e-12) << s;
    // The line's text rounds both numbers to four decimals.
    EXPECT_EQ(LineText(r.line), QStringLiteral("Slope:0.4782, Ordinate at zero:3.3875"));
}

TEST_F(DNM9602PlateTest, TheLineAndItsRefusals)
{
    const DNM9602Options defaults;
    // Builds default options with only the seven standard concentrations replaced.
    const auto withB = [&](std::array<double, 7> b) {
        DNM9602Options o;
        o.B = b;
        return o;
    };
    DNM9602Options three;
    three.BNum = 3;
    // A null message marks a case that must give a reading; only then is expected compared, for
    // the sample index given.
    const struct {
        const char *name;
        DNM9602Options options;
        QVector<double> plate;
        int sample;         // whose concentration is checked
        double expected;    // when no message
        const char16_t *message;
    } cases[] = {
        // A sample at row B's mean lies at B1: B1 × F / 1000.
        {"on the line", defaults, dnmLinePlate(defaults, -0.8, 4.2, [&](int, int) {
             // The sample OD is the line's value at 15.625, so its concentration is B1 × F / 1000
             // = 15.625 × 1 / 1000 = 0.015625.
             return std::exp(-0.8 * std::log(15.625) + 4.2) / 100;
         }), 0, 0.015625, nullptr},
        // BNum 3 fits rows B and C only: rows D to H off the line change nothing.
        {"BNum 3", three, dnmPlate([&](int column, int row) {
             // Every sample lies on the line at 31.25, which gives 31.25 / 1000 = 0.03125.
             if (column > 2)
                 return std::exp(-0.8 * std::log(31.25) + 4.2) / 100;
             if (row == 1)
                 return 1.0;
             // Only rows 2 and 3 follow the line; row 4 reads 0.86 and row 8 reads 0.82, far from
             // it.
             return row <= 3 ? std::exp(-0.8 * std::log(three.B[row - 2]) + 4.2) / 100 : 0.9 - row * 0.01;
         }), 5, 0.03125, nullptr},
        {"both ODs 0", defaults, dnmLinePlate(defaults, -0.8, 4.2, [](int, int) { return 0.0; }), 12, 0, nullptr},
        {"B0 = 0", defaults, dnmPlate([](int column, int row) { return row == 1 ? 0.0 : 0.1 * column; }), 0, 0,
         u"无效的标准样品检测值！"},
        {"equal concentrations: d = 0", withB({10, 10, 10, 10, 10, 10, 10}), dnmLinePlate(defaults, -0.8, 4.2), 0, 0,
         u"无效的检测值！"},
        {"no concentrations: d = 0", withB({0, 0, 0, 0, 0, 0, 0}), dnmLinePlate(defaults, -0.8, 4.2), 0, 0,
         u"无效的检测值！"},
        {"equal standards: slope 0", defaults, dnmPlate([](int, int) { return 0.4; }), 0, 0, u"无效的检测值！"},
    };
    // In the remaining cases, a pair with both ODs 0 gives a concentration of 0, and a row A of 0
    // refuses the standards. Equal or all-zero concentrations leave the logarithms no spread, and
    // one OD everywhere gives a flat line; each of these refusals carries its own message.
    for (const auto &c : cases) {
        const Evaluation e = Evaluate(c.plate, 96, c.options);
        // A refused plate must carry no reading at all, besides giving the exact message.
        if (c.message) {
            EXPECT_FALSE(e.reading) << c.name;
            EXPECT_EQ(e.message, QString::fromUtf16(c.message)) << c.name;
            continue;
        }
        ASSERT_TRUE(e.reading) << c.name << " " << e.message.toStdString();
        EXPECT_NEAR(e.reading->concentration[c.sample], c.expected, 1e-12) << c.name;
    }
    // BNum 8 sees the rows off the line.
    const Evaluation all = Evaluate(cases[1].plate, 96, defaults);
    // With the default BNum of 8, rows D to H enter the fit and move sample 5 more than 1e-3 away
    // from 0.03125.
    ASSERT_TRUE(all.reading);
    EXPECT_GT(std::abs(all.reading->concentration[5] - 0.03125), 1e-3);
}

TEST_F(DNM9602PlateTest, ValuesWithoutALogarithmCountAsZero)
{
    // A negative concentration (a hand-edited setting) counts as 0, as a concentration of 0 does.
    const QVector<double> plate = dnmLinePlate(DNM9602Options(), -0.8, 4.2);
    DNM9602Options negative, zero;
    negative.B[6] = -5;
    zero.B[6] = 0;
    const Evaluation a = Evaluate(plate, 96, negative), b = Evaluate(plate, 96, zero);
    ASSERT_TRUE(a.reading && b.reading);
    // The fits under −5 and 0 must agree bit for bit, hence EXPECT_EQ rather than a tolerance.
    EXPECT_EQ(a.reading->line.slope, b.reading->line.slope);
    EXPECT_EQ(a.reading->line.intercept, b.reading->line.intercept);
    // So do a standard of 0 and a sample whose logarithm cannot be taken.
    EXPECT_EQ(Concentration(-0.2, 1.0, {-0.8, 4.2}, 1), 0);
    // A first argument of −0.2 or 0 has no logarithm, and both give 0.
    EXPECT_EQ(Concentration(0.0, 1.0, {-0.8, 4.2}, 1), 0);
    // Values the reader did not send read as 0.
    const Evaluation cut = Evaluate(plate, 40, DNM9602Options());
    // Only 40 values are sent, five columns of 8. plate[39] is column 5, row 8, and from column 6
    // onward every OD reads 0.
    ASSERT_TRUE(cut.reading);
    EXPECT_EQ(cut.reading->OD(5, 8), plate[39]);
    EXPECT_EQ(cut.reading->OD(6, 1), 0);
    // Sample 39 sits in columns 11 and 12, both unsent, so its ODs are 0 and so is its
    // concentration.
    EXPECT_EQ(cut.reading->concentration[39], 0);
}

TEST_F(DNM9602PlateTest, TheTextsOfAPlate)
{
    // Columns 1 to 4 match those under seed 7 (0.122 in A1); only columns 5 to 12 come from the
    // generator.
    QRandomGenerator random(1);
    const Evaluation e = Evaluate(TestPlate(random), 96, DNM9602Options());
    ASSERT_TRUE(e.reading);
    const Reading &r = *e.reading;
    // A standard's cell shows its OD to three decimals and its label. A sample's left cell adds
    // its concentration to two decimals, so 0.0119 shows as 0.01.
    EXPECT_EQ(CellText(r, 1, 1), QStringLiteral("0.122\n标样1"));
    EXPECT_EQ(CellText(r, 2, 8), QStringLiteral("0.824\n标样8"));
    EXPECT_EQ(CellText(r, 3, 1), QStringLiteral("0.114\n样品1\n0.01"));
    EXPECT_EQ(CellText(r, 3, 7), QStringLiteral("0.540\n样品7\n0.32"));
    // The right cell of a pair shows only its OD, followed by an empty line.
    EXPECT_EQ(CellText(r, 4, 4), QStringLiteral("0.332\n"));
    // Column 5, row 1 holds the ninth sample, since columns 3 and 4 hold samples 1 to 8; column
    // 11, row 8 holds the fortieth.
    EXPECT_TRUE(CellText(r, 5, 1).contains(QStringLiteral("\n样品9\n")));
    EXPECT_TRUE(CellText(r, 11, 8).contains(QStringLiteral("\n样品40\n")));
    // Column 0 gives the row letters and row 0 the column numbers, both after two blanks; the
    // corner is empty.
    EXPECT_EQ(HeaderText(0, 1), QStringLiteral("  A"));
    EXPECT_EQ(HeaderText(0, 8), QStringLiteral("  H"));
    EXPECT_EQ(HeaderText(12, 0), QStringLiteral("  12"));
    EXPECT_EQ(HeaderText(0, 0), QString());

    DNM9602Options three;
    three.BNum = 3;
    // BText is written out as stored, while the other concentrations come with three decimals.
    three.BText[0] = QStringLiteral("15.6");  // repeated as stored
    // Each standard from row B on gives "concentration|mean|left|right,", and 0.137 is (0.154 +
    // 0.120) / 2. BNum 3 lists two standards and the default of 8 lists seven; row A is never
    // listed.
    EXPECT_EQ(StandardsText(r, three), QStringLiteral("15.6|0.137|0.154|0.120,31.250|0.164|0.186|0.142,"));
    EXPECT_EQ(StandardsText(r, DNM9602Options()).count(QLatin1Char(',')), 7);
    EXPECT_TRUE(StandardsText(r, DNM9602Options()).endsWith(QStringLiteral("1000.000|0.911|0.997|0.824,")));
    // A sample's text is mean|left|right: (0.114 + 0.094) / 2 = 0.104.
    EXPECT_EQ(SampleText(r, 0), QStringLiteral("0.104|0.114|0.094"));
    EXPECT_EQ(SampleText(r, 3), QStringLiteral("0.364|0.395|0.332"));

    // Sample numbering: column pair by column pair, then row.
    EXPECT_EQ(CellsOf(0).left, 3);
    // Each column pair holds 8 samples, so 0-based index 8 starts the pair at column 5. SampleAt
    // maps back, (4, 2) to 1, and gives −1 on a standards column.
    EXPECT_EQ(CellsOf(8).left, 5);
    EXPECT_EQ(CellsOf(39).right, 12);
    EXPECT_EQ(CellsOf(39).row, 8);
    EXPECT_EQ(SampleAt(4, 2), 1);
    EXPECT_EQ(SampleAt(12, 8), 39);
    EXPECT_EQ(SampleAt(2, 1), -1);
}

TEST_F(DNM9602PlateTest, SettingsTakeTheirDefaultsValueByValue)
{
    // Before any value is written, each field has its default.
    const DNM9602Options none = LoadDNM9602Options();
    EXPECT_EQ(none.BNum, 8);
    EXPECT_EQ(none.B, (std::array<double, 7>{15.625, 31.25, 62.5, 125, 250, 500, 1000}));
    EXPECT_EQ(none.BText[1], QStringLiteral("31.250"));
    EXPECT_EQ(none.F, 1);

    // Writes a mix: an accepted BNum, a decimal, a non-number, a negative number and a whole F.
    for (const auto &[key, value] : {std::pair{"BNum", "5"}, {"B1", "12.5"}, {"B2", "x"}, {"B3", "-4"}, {"F", "20"}})
        MyReg::WriteString(QStringLiteral("DNM9602"), QLatin1String(key), false, QLatin1String(value));
    const DNM9602Options read = LoadDNM9602Options();
    EXPECT_EQ(read.BNum, 5);
    EXPECT_EQ(read.B[0], 12.5);
    EXPECT_EQ(read.BText[0], QStringLiteral("12.5"));
    // "x" is no number, so B2 keeps both its default value and its default text; the negative B3
    // is kept as read.
    EXPECT_EQ(read.B[1], 31.25);  // no number
    EXPECT_EQ(read.BText[1], QStringLiteral("31.250"));
    EXPECT_EQ(read.B[2], -4);
    EXPECT_EQ(read.F, 20);
    // 9, 2 and 4.5 each fall back to the default of 8, while 5 above was taken.
    for (const char *bnum : {"9", "2", "4.5"}) {
        MyReg::WriteString(QStringLiteral("DNM9602"), QStringLiteral("BNum"), false, QLatin1String(bnum));
        EXPECT_EQ(LoadDNM9602Options().BNum, 8) << bnum;
    }

    // Concentrations are written with three decimals (3.0625 as 3.063); BNum and F are written as
    // given.
    ASSERT_TRUE(WriteDNM9602Options(QStringLiteral("6"), {1, 2.5, 3.0625, 4, 5, 6, 1000}, QStringLiteral("2")));
    // Reads back the raw key=value lines of the section from the setup file.
    const QStringList section = MyReg::ReadIniSection(QStringLiteral("DNM9602"), MyReg::SysSetupFile());
    EXPECT_TRUE(section.contains(QStringLiteral("BNum=6")));
    EXPECT_TRUE(section.contains(QStringLiteral("B1=1.000")));
    EXPECT_TRUE(section.contains(QStringLiteral("B3=3.063")));
    EXPECT_TRUE(section.contains(QStringLiteral("B7=1000.000")));
    EXPECT_TRUE(section.contains(QStringLiteral("F=2")));
}

TEST_F(DNM9602PlateTest, TheGridsPairsAndFlags)
{
    // A new grid already marks columns 1 and 2 as standards and has headers, but has no cell text
    // before a plate.
    DNM9602Grid grid;
    EXPECT_TRUE(grid.State(2, 5).Standard);
    EXPECT_FALSE(grid.State(3, 5).Standard);
    EXPECT_EQ(grid.Text(0, 3), QStringLiteral("  C"));
    EXPECT_EQ(grid.Text(4, 3), QString());

    QRandomGenerator random(3);
    // Receive returns an empty text when it takes the plate, and the refusal otherwise.
    ASSERT_TRUE(grid.Receive(TestPlate(random), 96, DNM9602Options()).isEmpty());
    EXPECT_EQ(grid.Text(1, 1), QStringLiteral("0.122\n标样1"));
    EXPECT_FALSE(grid.CanSave());  // nothing chosen

    // A pair is chosen from either of its columns.
    for (const auto &[column, left] : {std::pair{4, 3}, {3, 3}, {12, 11}, {11, 11}}) {
        // Either column of a pair selects both cells, and choosing a new pair drops the old
        // selection.
        grid.Choose(column, 6);
        EXPECT_EQ(grid.PairLeft(), left);
        EXPECT_EQ(grid.PairRight(), left + 1);
        EXPECT_EQ(grid.PairRow(), 6);
        EXPECT_TRUE(grid.State(left, 6).Selected && grid.State(left + 1, 6).Selected);
        EXPECT_TRUE(grid.CanSave());
    }
    EXPECT_FALSE(grid.State(3, 6).Selected);  // the earlier pair let go
    // Column 0 is a header, so the last pair stays chosen.
    grid.Choose(0, 4);                        // a header: nothing changes
    EXPECT_EQ(grid.PairLeft(), 11);
    // For pair 11–12, row 6: (11 − 3) / 2 × 8 + (6 − 1) = 32 + 5 = 37.
    EXPECT_EQ(grid.ChosenSample(), 37);
    // Once both cells are saved, the pair can no longer be saved.
    grid.MarkSaved();
    EXPECT_TRUE(grid.State(11, 6).Saved && grid.State(12, 6).Saved);
    EXPECT_FALSE(grid.CanSave());
    // The standards pair can be chosen but never saved.
    grid.Choose(2, 1);  // the standards pair
    EXPECT_EQ(grid.PairLeft(), 1);
    EXPECT_FALSE(grid.CanSave());

    // A refused plate leaves the grid as it was; a new one keeps the flags.
    const QString before = grid.Text(5, 5);
    // An all-zero plate fails at row A, and the grid keeps the earlier plate's texts.
    EXPECT_EQ(grid.Receive(QVector<double>(96, 0.0), 96, DNM9602Options()), QStringLiteral("无效的标准样品检测值！"));
    EXPECT_EQ(grid.Text(5, 5), before);
    ASSERT_TRUE(grid.Receive(TestPlate(random), 96, DNM9602Options()).isEmpty());
    // Saved and selected flags survive a new plate, so the standards pair chosen above is still
    // selected.
    EXPECT_TRUE(grid.State(11, 6).Saved);
    EXPECT_TRUE(grid.State(1, 1).Selected);

    // Reset drops the flags, the pair and the texts; a pair chosen afterwards cannot be saved, as
    // there is no plate.
    grid.Reset();
    EXPECT_FALSE(grid.State(11, 6).Saved);
    EXPECT_FALSE(grid.State(1, 1).Selected);
    EXPECT_EQ(grid.PairLeft(), -1);
    EXPECT_EQ(grid.Text(5, 5), QString());
    grid.Choose(3, 1);
    EXPECT_FALSE(grid.CanSave());  // no plate since the reset
}
