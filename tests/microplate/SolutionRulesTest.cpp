// The scheme editor's checks before a save, what a save does to the values, and the printed plate's pages.
#include "microplate/MBYPlateCells.h"
#include "microplate/MBYPlatePrint.h"
#include "microplate/SolutionRules.h"

#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

stSysSolution savableSolution()
{
    stSysSolution s;
    s.NCExpression = QStringLiteral(" S < 0.5");
    s.PCExpression = QStringLiteral(" S >= 0.5");
    s.CheckProjectID = QStringLiteral("P01");
    return s;
}

TEST(SolutionRules, SamplesPerColumnAndPerRow)
{
    using SolutionRules::Field;
    for (int perColumn = 1; perColumn <= 8; ++perColumn) {
        stSysSolution s = savableSolution();
        s.ConCheck = 1;
        s.ConList = QStringLiteral("A1:4");
        s.ColSNum = perColumn;
        s.RowSNum = 5;  // not looked at in the concentration mode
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
        s.ColSNum = 3;  // not looked at in row mode
        const auto refusal = SolutionRules::CheckForSave(s);
        EXPECT_EQ(!refusal, 12 % perRow == 0) << perRow;
        if (refusal) {
            EXPECT_EQ(refusal->message, QStringLiteral("每行样品数目必须是可以被12个孔位平均分配的"));
            EXPECT_EQ(refusal->field, Field::RowSNum);
        }
    }
}

TEST(SolutionRules, ChecksInTheirOrder)
{
    using SolutionRules::Field;
    using SolutionRules::Page;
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

TEST(SolutionRules, ASaveStoresEightPerColumnInRowModeAndTheProjectAsDisease)
{
    stSysSolution s = savableSolution();
    s.ColSNum = 2;
    SolutionRules::PrepareForSave(s);
    EXPECT_EQ(s.ColSNum, 8);
    EXPECT_EQ(s.DiseaseID, QStringLiteral("P01"));
    s.ConCheck = 1;
    s.ColSNum = 2;
    SolutionRules::PrepareForSave(s);
    EXPECT_EQ(s.ColSNum, 2);
    EXPECT_EQ(SolutionRules::ModelFormula(2), QStringLiteral("Y = aX + b"));
    EXPECT_EQ(SolutionRules::ModelFormula(4), QStringLiteral("ln(y) = alg(x) + b"));
    EXPECT_EQ(SolutionRules::ModelFormula(6), QStringLiteral("Y =(A - D)/[1 + (X/C)^B] + D"));
    EXPECT_EQ(SolutionRules::ModelFormula(1), QString());
}

TEST(PlatePrint, RowsPageByPage)
{
    using MBYPlatePrint::PageRows;
    const struct {
        int height;
        QVector<PageRows> pages;
    } cases[] = {
        {2100, {{0, 9}}},                              // landscape A4: all nine rows
        {1272, {{0, 9}}},                              // (1272 - 300) div 108 = 9
        {1271, {{0, 8}, {8, 1}}},
        {1000, {{0, 6}, {6, 3}}},
        {300, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},  // at least one a page
    };
    for (const auto &c : cases)
        EXPECT_EQ(MBYPlatePrint::Pages(c.height, 9), c.pages) << c.height;
}

TEST(PlatePrint, OnePrintIntoAPdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plate.pdf"));
    MBYPlateCells cells;
    stSysSolution s;
    s.ABSList = QStringLiteral("A1");
    cells.ResetForScheme(s);
    {
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QSizeF(297, 100), QPageSize::Millimeter));  // 1000: two pages
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        ASSERT_TRUE(MBYPlatePrint::Print(pdf, QStringLiteral("方案"), QDateTime(QDate(2026, 4, 1), QTime(9, 5, 7)),
                                         cells, QVector<int>(14, 64), QStringLiteral("阴性均值：0.1\r\n")));
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 2);
}

}  // namespace
