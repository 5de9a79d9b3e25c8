// The shared pieces of the report library: variables, the pass threshold, the list join and the empty-field mark.
#include "tests/reports/ReportsFixture.h"

#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "reports/PublicDM.h"
#include "reports/ReportLib.h"
#include "reports/ReportVariables.h"
#include "reports/WordDocument.h"

// Narrow values drop only the first and last character when both are single quotes, so "''x''"
// keeps its inner pair and "'a' + 'b'" becomes "a' + 'b" rather than being evaluated. A lone "'"
// is too short to strip and stays. Names match without regard to case, so a value set as
// "specials" reads back as "SPECIALS".
TEST(ReportVariablesTest, NarrowValuesLoseOneOuterPairOfQuotesAndNamesIgnoreCase)
{
    ReportVariables v({QStringLiteral("Specials"), QStringLiteral("Rate")});
    struct Case {
        QString expression, printed;
    };
    // Each case overwrites the same variable, so after the loop it holds the last printed value,
    // "a' + 'b", which the fill below prints.
    for (const Case &c : {Case{"'白菜'", "白菜"}, Case{"''x''", "'x'"}, Case{"'", "'"}, Case{"12.5", "12.5"}, Case{"", ""},
                          Case{"'a' + 'b'", "a' + 'b"}}) {
        ASSERT_TRUE(v.setNarrow(QStringLiteral("specials"), c.expression));
        EXPECT_EQ(v.value(QStringLiteral("SPECIALS")), c.printed) << c.expression.toStdString();
    }
    // A name outside the constructor's list is rejected and nothing is stored.
    EXPECT_FALSE(v.setNarrow(QStringLiteral("Unknown"), QStringLiteral("'x'")));
    // Wide values are kept verbatim, quotes included, so "'5'" prints as '5'.
    v.setWide(QStringLiteral("rate"), QStringLiteral("'5'"));
    // Fill replaces only bracketed known names, in any case, and leaves "[Unknown]" untouched.
    EXPECT_EQ(v.fill(QStringLiteral("[Rate]% [Unknown] [specials]")), QStringLiteral("'5'% [Unknown] a' + 'b"));
}

// The threshold is read from CheckPesticideOptions/RateNow. Text that is not a number, negative,
// above 100 or empty falls back to 50. The bounds 0 and 100 are accepted, surrounding spaces are
// trimmed, and a fraction such as 45.5 is kept.
TEST_F(ReportsTest, PassThresholdFallsBackToFiftyAndAnEqualRateFails)
{
    struct Case {
        const char *setting;
        double threshold;
    };
    for (const Case &c : {Case{"abc", 50}, Case{"-1", 50}, Case{"150", 50}, Case{"", 50}, Case{"60", 60},
                          Case{"0", 0}, Case{"100", 100}, Case{" 45.5 ", 45.5}}) {
        MyReg::WriteString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false,
                           QString::fromUtf8(c.setting));
        EXPECT_DOUBLE_EQ(reportslib::PassThreshold(), c.threshold) << c.setting;
    }
    MyReg::WriteString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false, QStringLiteral("50"));
    // A rate equal to the threshold fails, and only a rate below it, such as 49.9, passes.
    EXPECT_EQ(reportslib::Verdict(50), QStringLiteral("不合格"));
    EXPECT_EQ(reportslib::Verdict(49.9), QStringLiteral("合格"));
    EXPECT_EQ(reportslib::PassThresholdText(), QStringLiteral("50"));
}

// Row 3 has a null name, which tests the default text.
TEST_F(ReportsTest, JoinFieldValuesBreaksOnceAfterTheGivenRow)
{
    exec(QStringLiteral("CREATE TABLE N (i INTEGER, name TEXT)"));
    for (int i = 1; i <= 7; ++i)
        exec(QStringLiteral("INSERT INTO N VALUES (?, ?)"), {i, i == 3 ? QString() : QStringLiteral("n%1").arg(i)});
    reportslib::TdmPublic dm;
    ASSERT_TRUE(dm.ConnectDatabase());
    // Each value is single-quoted and the values are comma-joined. A CRLF follows the 5th value,
    // and the null of row 3 prints as the default "无".
    EXPECT_EQ(dm.JoinFieldValues(QStringLiteral("select name from N order by i"), QStringLiteral("name"), 5,
                                 QStringLiteral("无")),
              QStringLiteral("'n1','n2','无','n4','n5'\r\n'n6','n7'"));
    // A break row of 0 adds no line break, and the bound value 3 fills the "?".
    EXPECT_EQ(dm.JoinFieldValues(QStringLiteral("select name from N where i < ? order by i"), QStringLiteral("name"),
                                 0, QString(), {3}),
              QStringLiteral("'n1','n2'"));
    // An empty result yields an empty string.
    EXPECT_EQ(dm.JoinFieldValues(QStringLiteral("select name from N where 0"), QStringLiteral("name"), 5, QString()),
              QString());
    // Failing SQL also yields an empty string, but it leaves an ExecSQLQueryError in the log.
    EXPECT_EQ(dm.JoinFieldValues(QStringLiteral("select nothing from Missing"), QStringLiteral("name"), 5, QString()),
              QString());
    ASSERT_FALSE(Mylog::ReadLast(0).isEmpty());
    EXPECT_EQ(Mylog::ReadLast(0).first().category, QStringLiteral("ExecSQLQueryError"));
    // ExecSQL reports failure by returning false and logs under a different category than the
    // query path.
    EXPECT_FALSE(dm.ExecSQL(QStringLiteral("update Missing set a = 1"), false));
    EXPECT_EQ(Mylog::ReadLast(0).first().category, QStringLiteral("ExcelSQLQueryError"));
}

TEST(ReportLibTest, EmptyFieldMark)
{
    // Blank text and "0", after trimming, both print as the dash mark. "0.0" is not taken as zero.
    EXPECT_EQ(reportslib::EmptyFieldMark(QStringLiteral(" ")), QStringLiteral("───"));
    EXPECT_EQ(reportslib::EmptyFieldMark(QStringLiteral(" 0 ")), QStringLiteral("───"));
    EXPECT_EQ(reportslib::EmptyFieldMark(QStringLiteral("0.0")), QStringLiteral("0.0"));
    EXPECT_EQ(reportslib::EmptyFieldMark(QStringLiteral("白菜")), QStringLiteral("白菜"));
}

// The workbook is saved under TMP with the given title as a name prefix, and it is handed to the
// opener once.
TEST_F(ReportsTest, ExportToExcelWritesTheRowsAsTextAndOpensTheWorkbook)
{
    reportslib::TdmPublic dm;
    const QString file = dm.ExportToExcel({QStringLiteral("品名"), QStringLiteral("费用")},
                                          {{QStringLiteral("白菜"), QStringLiteral("007")}}, QStringLiteral("收费"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.startsWith(path(QStringLiteral("TMP/收费"))));
    // "PK" is the zip signature that a workbook file starts with.
    EXPECT_EQ(readFile(file.mid(folder().size())).left(2), QByteArray("PK"));
    EXPECT_EQ(opener.opened, QStringList{file});
}

TEST_F(ReportsTest, WordDocumentsAreFilledIntoTmpAndOpened)
{
    // [SCAN r]…[ENDSCAN] repeats once per row of data set r, and [r:n] prints field n of that row.
    writeFile(QStringLiteral("stat.rtf"), "{\\rtf1 [Unit] [SCAN r][r:n];[ENDSCAN]}");
    RtfTemplate filler;
    filler.addVariableLines({QStringLiteral("Unit=站")});
    filler.addDataSet({QStringLiteral("r"), {QStringLiteral("n")}, {{QStringLiteral("1")}, {QStringLiteral("2")}}});
    const QString doc = reportslib::GenerateWordDocument(QStringLiteral("stat"), QStringLiteral("统计"), filler);
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_TRUE(doc.startsWith(path(QStringLiteral("TMP/统计"))));
    EXPECT_TRUE(doc.endsWith(QStringLiteral(".doc")));
    EXPECT_EQ(opener.opened, QStringList{doc});
    // The variable's non-ASCII value is written as RTF \' hex escapes, and the scan prints "1;2;"
    // for the two rows.
    EXPECT_EQ(readFile(doc.mid(folder().size())), QByteArray("{\\rtf1 \\'d5\\'be 1;2;}"));

    // A missing template yields an empty path and the single message below, and nothing further is
    // opened.
    EXPECT_TRUE(reportslib::GenerateWordDocument(QStringLiteral("missing"), QStringLiteral("x"), filler).isEmpty());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("导出文件已经存在并被打开，请重试！")});
    EXPECT_EQ(opener.opened.size(), 1);
}
