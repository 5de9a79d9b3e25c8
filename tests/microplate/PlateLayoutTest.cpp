// Plate coordinates, the 96-value sequence, the standards rule and the sample layouts.
#include "tests/microplate/MicroplateFixture.h"

namespace {

// Adds nothing to MicroplateTest. The presenter and model that these tests use come from that base
// fixture.
class PlateLayoutTest : public MicroplateTest
{
};

// A plain TEST with no fixture. The coordinate helpers are called statically and need no model or
// presenter.
TEST(PlateCoordinates, WellNamesAndTheColumnByColumnSequence)
{
    EXPECT_EQ(Plate::WellName(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(Plate::WellName(7, 11), QStringLiteral("H12"));
    // Row index 8 lies past H, so WellName gives an empty string instead of wrapping to another
    // column.
    EXPECT_EQ(Plate::WellName(8, 0), QString());
    EXPECT_EQ(Plate::ParseWell(QStringLiteral("C10")), (MatrixCell{2, 9}));
    EXPECT_EQ(Plate::ParseWell(QStringLiteral("H12")), (MatrixCell{7, 11}));
    // A leading zero in the column number still parses, so "A01" is column index 0, the same as
    // "A1".
    EXPECT_EQ(Plate::ParseWell(QStringLiteral("A01")), (MatrixCell{0, 0}));
    // Each string breaks one rule: it is empty, lacks a column, has a row past H, a lowercase row,
    // column 0 or 13, trailing text, a leading space, a sign, reversed order or a negative column.
    for (const char *bad : {"", "A", "I1", "a1", "A0", "A13", "A1x", " A1", "A+1", "1A", "B-1"})
        EXPECT_FALSE(Plate::ParseWell(QString::fromUtf8(bad))) << bad;

    // Value i: row i mod 8, column i div 8 (A1, B1, ... H1, A2, ... H12).
    QVector<double> sequence(96);
    for (int i = 0; i < 96; ++i)
        sequence[i] = i;
    // FromSequence fills the plate column by column, so plate[row][col] holds row + 8 * col.
    const array2d plate = Plate::FromSequence(sequence);
    EXPECT_EQ(plate[0][0], 0);  // A1
    EXPECT_EQ(plate[1][0], 1);  // B1
    EXPECT_EQ(plate[0][1], 8);  // A2
    EXPECT_EQ(plate[7][11], 95);  // H12
    // ToSequence reads the plate back in the same column-by-column order, so the round trip gives
    // 0..95 unchanged.
    EXPECT_EQ(Plate::ToSequence(plate), sequence);
    // Row 2, column 3 gives 2 + 8 * 3 = 26, the same order that FromSequence uses.
    EXPECT_EQ(Plate::IndexOf(2, 3), 26);
}

TEST_F(PlateLayoutTest, TheStandardsRule)
{
    struct Case {
        const char *stdList;
        int dataFitting;
        bool accepted;
        // nullptr expects no warning, "logit" expects the zero-standard message, and any other
        // text is the minimum count put into the count message.
        const char *warning;
    };
    // %1 takes the minimum number of standards that the warning names for the chosen fitting mode.
    const QString few = QStringLiteral("标准品之间请用|隔开，并且不能少于%1个，否则无法完成数据的拟合");
    // As these cases pin them, modes 0 and 1 accept an empty list. Mode 2 needs 2 standards, modes
    // 3 and 6 need 4, and modes 4 and 7 need 3. Mode 5 passes with 3.
    const Case cases[] = {
        {"", 0, true, nullptr},
        {"", 1, true, nullptr},
        {"0:A1,A2|15.625:B1,B2", 2, true, nullptr},
        {"0:A1,A2", 2, false, "2"},
        {"0:A1,A2|15.625:B1,B2", 3, false, "4"},
        {"0:A1|1:B1|2:C1|3:D1", 3, true, nullptr},
        {"0:A1|1:B1|2:C1", 6, false, "4"},
        {"0:A1|1:B1|2:C1", 5, true, nullptr},
        {"0:A1|1:B1", 7, false, "3"},
        {"0:A1|1:B1|2:C1", 4, true, nullptr},
        {"0:A1|1:B1", 4, false, "3"},
        // The zero standard must come first; that is checked before the count.
        {"15.625:B1|0:A1|31.25:C1", 4, false, "logit"},
        {"15.625:B1", 4, false, "logit"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so every comparison below sees only the warnings raised by this
        // one CheckStandardList call.
        presenter.clear();
        EXPECT_EQ(MBYMod::CheckStandardList(QString::fromUtf8(c.stdList), c.dataFitting), c.accepted) << c.stdList;
        if (!c.warning) {
            EXPECT_TRUE(presenter.texts().isEmpty()) << c.stdList;
        } else if (QByteArray(c.warning) == "logit") {
            EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("做Logit-Log回归必须包含0浓度标准品!")});
        } else {
            EXPECT_EQ(presenter.texts(), QStringList{few.arg(QString::fromUtf8(c.warning))}) << c.stdList;
        }
    }
}

TEST_F(PlateLayoutTest, SampleLayoutsAndTheirWells)
{
    // Well (r, c) reads r + (c + 1) / 100, so A1 is 0.01 and H12 is 7.12, and each expected OD
    // names its own well.
    setPlate([](int r, int c) { return r + (c + 1) / 100.0; });
    struct Case {
        // The scheme fields that SetSampleCount reads, the sample grid they should produce, the
        // sample probed, and its expected wells and ODs.
        int conCheck, colSNum, rowSNum, ctype;
        int rows, columns;
        int i, j;
        const char *wells;
        const char *ods;
    };
    // Traced: plain mode with RowSNum 4 gives 8 x 4 samples of 12 / 4 = 3 wells each, so sample
    // (2, 1) covers C4 to C6. Concentration mode with ColSNum 2 stacks 8 / 2 = 4 rows per sample,
    // so sample (1, 0) covers E1 to H1. The ODs are written without trailing zeros, as in 7.1.
    const Case cases[] = {
        {0, 1, 12, 0, 8, 12, 1, 10, "B11", "1.11"},
        {0, 1, 4, 0, 8, 4, 2, 1, "C4,C5,C6", "2.04,2.05,2.06"},
        {0, 1, 1, 0, 8, 1, 7, 0, "H1,H2,H3,H4,H5,H6,H7,H8,H9,H10,H11,H12",
         "7.01,7.02,7.03,7.04,7.05,7.06,7.07,7.08,7.09,7.1,7.11,7.12"},
        {0, 1, 6, 1, 8, 6, 0, 5, "A11,A12", "0.11,0.12"},
        {1, 2, 12, 0, 2, 12, 1, 0, "E1,F1,G1,H1", "4.01,5.01,6.01,7.01"},
        {1, 1, 12, 0, 1, 12, 0, 11, "A12,B12,C12,D12,E12,F12,G12,H12",
         "0.12,1.12,2.12,3.12,4.12,5.12,6.12,7.12"},
        {1, 8, 12, 0, 8, 12, 3, 2, "D3", "3.03"},
    };
    for (const Case &c : cases) {
        model.Solution.ConCheck = qint16(c.conCheck);
        model.Solution.ColSNum = c.colSNum;
        model.Solution.RowSNum = c.rowSNum;
        model.Solution.CType = c.ctype;
        // Rebuilds Samples from the four scheme fields just set. It must run before ValueMatrix is
        // sized to match the grid.
        model.SetSampleCount();
        ASSERT_EQ(model.Samples.size(), c.rows) << c.wells;
        for (const auto &row : model.Samples)
            EXPECT_EQ(row.size(), c.columns) << c.wells;
        model.ValueMatrix = array2d(c.rows, arrayd(c.columns, 0.0));
        model.ValueMatrix[c.i][c.j] = 42;
        model.AssignSampleWells();
        const sample &s = model.Samples[c.i][c.j];
        EXPECT_EQ(s.Wells, QString::fromUtf8(c.wells));
        EXPECT_EQ(s.ODs, QString::fromUtf8(c.ods));
        EXPECT_EQ(s.Value, 42);
    }
}

TEST_F(PlateLayoutTest, AssignedSamplesAndUndecidedMarks)
{
    // Lays out samples for the fixture model's current scheme, with every sample still blank.
    model.SetSampleCount();
    EXPECT_FALSE(model.HasAssignedSamples());
    // One SampleNo on any sample is enough to count as assigned.
    model.Samples[3][4].SampleNo = QStringLiteral("2401");
    EXPECT_TRUE(model.HasAssignedSamples());
    model.ValueMatrix = array2d(8, arrayd(12, 1.0));
    // Missing parallels ValueMatrix cell for cell, and one cell is marked AboveRange.
    model.Missing = QVector<QVector<NoValue>>(8, QVector<NoValue>(12, NoValue::None));
    model.Missing[3][4] = NoValue::AboveRange;
    model.AssignSampleWells();
    // AssignSampleWells carries the Missing mark over to the sample at the same position.
    EXPECT_EQ(model.Samples[3][4].Missing, NoValue::AboveRange);
    // A neighbour with NoValue::None and value 1.0 is not undecided.
    EXPECT_FALSE(model.Samples[3][5].Undecided());
    // A new layout starts with empty samples.
    model.SetSampleCount();
    // The SampleNo given to sample (3, 4) is gone along with the grid it belonged to.
    EXPECT_FALSE(model.HasAssignedSamples());
}

}  // namespace
