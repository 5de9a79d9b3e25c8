// The scheme editor's checks before a save, what a save does to the values, and the printed plate's pages.
#include "microplate/MBYPlateCells.h"
#include "microplate/MBYPlatePrint.h"
#include "microplate/SolutionRules.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Sets the two verdict formulas and the project, which CheckForSave refuses when empty. With every
// other field at its default the scheme passes, so each test changes only the field it probes.
stSysSolution savableSolution()
{
    stSysSolution s;
    s.NCExpression = QStringLiteral(" S < 0.5");
    s.PCExpression = QStringLiteral(" S >= 0.5");
    s.CheckProjectID = QStringLiteral("P01");
    return s;
}

// Accepted per-column counts in concentration mode are 1, 2, 4 and 8, so 3, 5, 6 and 7 are
// refused; 6 is even but a multiple of 3. In row mode a per-row count passes when it divides the
// 12 columns: 1, 2, 3, 4, 6 and 12 pass, and 5 is refused because 12 % 5 = 2.
TEST(SolutionRules, SamplesPerColumnAndPerRow)
{
    using SolutionRules::Field;
    for (int perColumn = 1; perColumn <= 8; ++perColumn) {
        stSysSolution s = savableSolution();
        s.ConCheck = 1;
        // Gives the concentration mode a layout so the layout refusal, which comes before the
        // column check, does not hide the per-column result.
        s.ConList = QStringLiteral("A1:4");
        s.ColSNum = perColumn;
        s.RowSNum = 5;  // not looked at in the concentration mode
        // The refusal is empty when the scheme is accepted; otherwise it carries the message, the
        // editor page to turn to and the field to focus.
        const auto refusal = SolutionRules::CheckForSave(s);
        const bool accepted = perColumn == 1 || perColumn == 2 || perColumn == 4 || perColumn == 8;
        EXPECT_EQ(!refusal, accepted) << perColumn;
        if (refusal) {
            EXPECT_EQ(refusal->message, QStringLiteral("每列样品数目必须是2的倍数，并且不能是3的倍数"));
            EXPECT_EQ(refusal->page, SolutionRules::Page::Layout);
            EXPECT_EQ(refusal->field, Field::ColSNum);
        }
    }
    for (int perRow = 1; perRow <= 12; ++perRow) {
        stSysSolution s = savableSolution();
        s.RowSNum = perRow;
        // A count of 3 would be refused in concentration mode, so an acceptance here shows the
        // column rule is skipped in row mode.
        s.ColSNum = 3;  // not looked at in row mode
        const auto refusal = SolutionRules::CheckForSave(s);
        EXPECT_EQ(!refusal, 12 % perRow == 0) << perRow;
        if (refusal) {
            EXPECT_EQ(refusal->message, QStringLiteral("每行样品数目必须是可以被12个孔位平均分配的"));
            EXPECT_EQ(refusal->field, Field::RowSNum);
        }
    }
}

// Each step removes the cause of the previous refusal and expects the next one. The order is
// negative formula, positive formula, concentration layout, per-column count, then project, and
// reordering the checks inside CheckForSave breaks this test.
TEST(SolutionRules, ChecksInTheirOrder)
{
    using SolutionRules::Field;
    using SolutionRules::Page;
    // Starts from a default scheme so both formulas and the project are empty; ConCheck 1 and
    // ColSNum 3 arm both layout checks.
    stSysSolution s;
    s.ConCheck = 1;
    s.ColSNum = 3;
    const struct {
        std::function<void(stSysSolution &)> mend;
        const char *message;
        Page page;
        Field field;
    } steps[] = {
        {[](stSysSolution &) {}, "请填写阴性判断公式", Page::Calculate, Field::NCExpression},
        {[](stSysSolution &x) { x.NCExpression = QStringLiteral(" S < 1"); }, "请填写阳性判断公式", Page::Calculate,
         Field::PCExpression},
        {[](stSysSolution &x) { x.PCExpression = QStringLiteral(" S > 1"); }, "请指定浓度布局", Page::Layout,
         Field::ConList},
        {[](stSysSolution &x) { x.ConList = QStringLiteral("A1:2"); }, "每列样品数目必须是2的倍数，并且不能是3的倍数",
         Page::Layout, Field::ColSNum},
        {[](stSysSolution &x) { x.ColSNum = 2; }, "请选择检测项目", Page::Other, Field::CheckProject},
    };
    // The mends build up on the same scheme, so each refusal also shows that every earlier check
    // now passes.
    for (const auto &step : steps) {
        step.mend(s);
        const auto refusal = SolutionRules::CheckForSave(s);
        ASSERT_TRUE(refusal) << step.message;
        EXPECT_EQ(refusal->message, QString::fromUtf8(step.message));
        EXPECT_EQ(refusal->page, step.page);
        EXPECT_EQ(refusal->field, step.field);
    }
    s.CheckProjectID = QStringLiteral("P01");
    EXPECT_FALSE(SolutionRules::CheckForSave(s));
}

TEST(SolutionRules, ALineIsSavedOnlyWithAnAxisTransformThatIsFitted)
{
    // The list offers "lgXD0" (10) beside the ten transforms; nothing fits a line with it.
    for (int logFormat = 0; logFormat <= 10; ++logFormat) {
        stSysSolution s = savableSolution();
        // Model 2 is the line, whose formula is "Y = aX + b"; transforms 0 to 9 save with it.
        s.DataFitting = 2;
        s.LogFormat = qint16(logFormat);
        const auto refusal = SolutionRules::CheckForSave(s);
        EXPECT_EQ(bool(refusal), logFormat == 10) << logFormat;
        if (refusal) {
            EXPECT_EQ(refusal->message, QStringLiteral("对数变换“lgXD0”没有拟合方法，不能计算浓度，请选择其它对数变换"));
            EXPECT_EQ(refusal->page, SolutionRules::Page::Calculate);
            EXPECT_EQ(refusal->field, SolutionRules::Field::LogFormat);
        }
    }
    // The other models do not use the transform.
    stSysSolution s = savableSolution();
    // Model 3 with transform 10 still saves, because the transform check applies only to the line
    // model.
    s.DataFitting = 3;
    s.LogFormat = 10;
    EXPECT_FALSE(SolutionRules::CheckForSave(s));
}

TEST(SolutionRules, ASaveStoresEightPerColumnInRowModeAndTheProjectAsDisease)
{
    stSysSolution s = savableSolution();
    s.ColSNum = 2;
    // In row mode (ConCheck 0) the save overwrites the per-column count with 8, so 2 becomes 8,
    // and copies CheckProjectID into DiseaseID.
    SolutionRules::PrepareForSave(s);
    EXPECT_EQ(s.ColSNum, 8);
    EXPECT_EQ(s.DiseaseID, QStringLiteral("P01"));
    s.ConCheck = 1;
    s.ColSNum = 2;
    // In concentration mode the per-column count is kept as it was, here 2.
    SolutionRules::PrepareForSave(s);
    EXPECT_EQ(s.ColSNum, 2);
    EXPECT_EQ(SolutionRules::ModelFormula(2), QStringLiteral("Y = aX + b"));
    EXPECT_EQ(SolutionRules::ModelFormula(4), QStringLiteral("ln(y) = alg(x) + b"));
    EXPECT_EQ(SolutionRules::ModelFormula(6), QStringLiteral("Y =(A - D)/[1 + (X/C)^B] + D"));
    // Model 1 has no formula, and ModelFormula returns an empty string for it.
    EXPECT_EQ(SolutionRules::ModelFormula(1), QString());
}

// Each expected page is {first row, row count}. 300 units of the height are never used for rows.
// At 1272 there are 972 units left, exactly 9 × 108; at 1271 only 8 rows fit, and the ninth starts
// a new page. At 300 nothing is left, yet every page still takes one row.
TEST(PlatePrint, RowsPageByPage)
{
    using MBYPlatePrint::PageRows;
    const QVector<int> even(9, 108);
    QVector<int> tall = even;
    // The 500-high fifth row: at 1272, rows 0 to 4 use 432 + 500 = 932 of 972, and a sixth row
    // would need 1040. At 600 the room is 300, so the 500 row gets a page of its own.
    tall[4] = 500;
    const struct {
        int height;
        QVector<int> rows;
        QVector<PageRows> pages;
    } cases[] = {
        {2100, even, {{0, 9}}},                              // landscape A4: all nine rows
        {1272, even, {{0, 9}}},                              // (1272 - 300) div 108 = 9
        {1271, even, {{0, 8}, {8, 1}}},
        {1000, even, {{0, 6}, {6, 3}}},
        {300, even, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},  // at least one a page
        {1272, tall, {{0, 5}, {5, 4}}},                      // a higher row takes more room
        {600, tall, {{0, 2}, {2, 2}, {4, 1}, {5, 2}, {7, 2}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MBYPlatePrint::Pages(c.height, c.rows), c.pages) << c.height;
}

TEST(PlatePrint, ThePlateAsAReport)
{
    MBYPlateCells cells;
    stSysSolution s;
    s.ABSList = QStringLiteral("A1");
    // The ABS list "A1" makes well A1 the blank once the grid is reset for the scheme.
    cells.ResetForScheme(s);
    // Wells are addressed as {row, column}, so {1, 0} is B1.
    TGridCell *b1 = cells.well({1, 0});
    b1->Type = TGridCell::Sample;
    b1->Label = QStringLiteral("12");
    b1->Lines = QStringList{"0.512", "0.498", "0.505", "1.234 阳性"};
    // Fourteen grid columns: the row header is 30 pixels wide, the concentration column is 0
    // pixels wide and therefore left out, and the 12 well columns are 100 pixels each.
    QVector<int> pixels(14, 100);
    pixels[0] = 30;
    pixels[1] = 0;  // the concentration column, hidden
    const PreparedReport report =
        MBYPlatePrint::Report(QStringLiteral("方案"), QDateTime(QDate(2026, 4, 1), QTime(9, 5, 7)), cells, pixels,
                              QStringLiteral("阴性均值：0.1\r\n标准曲线：\tY=2X"));
    EXPECT_EQ(report.caption, QStringLiteral("方案"));
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.pages[0].size, QSizeF(297, 210));
    const QStringList texts = report.pageTexts(0);
    EXPECT_EQ(texts.value(0), QStringLiteral("方案"));
    EXPECT_TRUE(texts.contains(QStringLiteral("2026年04月01日 09:05:07")));
    // A well prints as its label followed by its lines, joined by newlines.
    EXPECT_TRUE(texts.contains(QStringLiteral("12\n0.512\n0.498\n0.505\n1.234 阳性")));
    // The footer text has its CRLF turned into LF and its tab into four spaces.
    EXPECT_EQ(texts.last(), QStringLiteral("阴性均值：0.1\n标准曲线：    Y=2X"));

    // Thirteen columns across the page (no concentration column), in the grid's proportions; row B is as high as
    // its five lines need, the others 10.8 mm.
    QList<QRectF> header, rowA, rowB;
    for (const ReportItem &item : report.pages[0].items) {
        if (item.kind != ReportItem::Kind::Text || item.frame != ReportFrame::All)
            continue;
        // Cells are sorted by their top edge: the header row is at 11 mm and each row below is
        // 10.8 mm further down. Row C is not collected because row B's taller cells push it lower.
        if (std::abs(item.rect.top() - 11) < 1e-9)
            header << item.rect;
        else if (std::abs(item.rect.top() - 21.8) < 1e-9)
            rowA << item.rect;
        else if (std::abs(item.rect.top() - 32.6) < 1e-9)
            rowB << item.rect;
    }
    ASSERT_EQ(header.size(), 13);
    EXPECT_NEAR(header[0].left(), 2, 1e-9);
    EXPECT_NEAR(header[12].right(), 295, 1e-9);
    // 293 mm from 2 to 295 are shared in the pixel proportions 30 : 12 × 100, so the header cell
    // is about 7.15 mm wide and each well column is 100/30 of that.
    EXPECT_NEAR(header[1].width() / header[0].width(), 100.0 / 30, 1e-9);
    EXPECT_NEAR(header[0].height(), 10.8, 1e-9);
    ASSERT_EQ(rowA.size(), 13);
    ASSERT_EQ(rowB.size(), 13);
    // Row B's well holds five lines, so its row grows past the standard 10.8 mm.
    EXPECT_GT(rowB[0].height(), 10.8);
}

}  // namespace
