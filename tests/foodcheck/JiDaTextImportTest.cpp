// The text import of check records: the parser's lines and problems, the applier's counts and rows from one small
// file that yields every count, and the action's file checks and report.
#include "foodcheck/JiDaTextImport.h"
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// A line of the format: 16 fields, with the given ones replaced.
QString jidaLine(const QMap<int, QString> &fields = {})
{
    // Default field values by position. 0 is the check date, 2 the method, 3 the standard, 4 the
    // project, 5 the great kind, 6 the sample name, 7 and 8 the value and unit, 9 to 13 the user,
    // company, producer, amount and instrument, and 15 the deal-with result. Fields 1 and 14
    // appear in no stored column.
    QStringList f = {"2026-03-01 09:30:00", "x",   "速测卡法", "GB/T 5009.199", "农药残留", "蔬菜类", "白菜",
                     "12.5",                "%",   "王五",     "东门市场",      "城郊农场", "2kg",    "TAVO-8",
                     "y",                   "合格"};
    // Each given index overwrites the default at that position.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        f[it.key()] = it.value();
    // Fields are joined by "#" with no trailing separator, which gives 16 fields.
    return f.join('#');
}

}  // namespace

class JiDaTextImportTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        WindowRegistry::instance().clear();
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        // MyRegID becomes FarmID of each imported record.
        MyReg::WriteSystemString(QStringLiteral("MyRegID"), QStringLiteral("3301000042"));
    }
    void TearDown() override
    {
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    int count(const QString &table) { return db().Scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // Lines 1..9: imported, blank, imported (a quote), duplicate of line 1, 15 fields, 17 fields, no date, a
    // sample name too long for its column, and again line 3 with other blanks around it.
    QByteArray sampleFile() const
    {
        const QStringList lines = {
            jidaLine(),
            "   ",
            jidaLine({{6, "O'Brien的菠菜"}, {15, ""}}),
            jidaLine(),
            QStringList(15, "a").join('#'),
            QStringList(17, "a").join('#'),
            jidaLine({{0, "三月一日"}}),
            jidaLine({{6, QString(41, u'长')}}),
            "  " + jidaLine({{6, "O'Brien的菠菜"}, {15, ""}}) + "\t",
        };
        // The file is GBK-encoded with CRLF endings. The final CRLF does not produce a tenth line.
        return Gbk::encode(lines.join("\r\n") + "\r\n");
    }
};

TEST_F(JiDaTextImportTest, TheParserNumbersLinesAndNamesTheirProblems)
{
    const QList<JiDaText::Line> lines = JiDaText::Parse(sampleFile());
    ASSERT_EQ(lines.size(), 8);
    QList<int> numbers;
    QStringList problems;
    for (const JiDaText::Line &l : lines) {
        numbers << l.number;
        problems << l.problem;
    }
    EXPECT_EQ(numbers, (QList<int>{1, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(problems[0], "");
    // A field-count problem names the line, the count found and the 16 required.
    EXPECT_EQ(problems[3], "第5行有15个字段，应为16个");
    EXPECT_EQ(problems[4], "第6行有17个字段，应为16个");
    EXPECT_EQ(problems[5], "第7行的检测日期不是有效的日期：三月一日");
    EXPECT_EQ(problems[6], "");  // the column's width is the applier's affair
    EXPECT_EQ(lines[1].fields[6], "O'Brien的菠菜");
}

TEST_F(JiDaTextImportTest, OneFileYieldsEveryCount)
{
    const JiDaText::Counts counts = JiDaText::Apply(JiDaText::Parse(sampleFile()));
    EXPECT_EQ(counts.read, 8);
    EXPECT_EQ(counts.imported, 2);
    EXPECT_EQ(counts.duplicates, 2);
    EXPECT_EQ(counts.nonConforming(), 4);
    EXPECT_EQ(JiDaText::Report(counts), "总共8条，导入2条，重复2条，不合规范4条");
    EXPECT_EQ(count("T_FoodCheck"), 2);
    EXPECT_EQ(count("T_FoodCheckItem"), 2);

    QSqlQuery q(db().adoConn());
    ASSERT_TRUE(q.exec("select f.VerdictID, f.FarmID, f.GreatKind, f.LittleKind, f.SampleName, f.CheckUser, "
                       "f.CheckDate, f.CheckType, f.CheckMethod, f.Company, f.Producer, f.SampleAmount, f.Instrument, "
                       "f.DealWithResult, i.VerdictID, i.CheckProject, i.ResultValue, i.Unit, i.CheckStandard "
                       "from T_FoodCheck f join T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID "
                       "order by f.SampleName"))
        << q.lastError().text().toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        // The bound 19 must match the number of columns selected above.
        for (int c = 0; c < 19; ++c)
            values << (q.value(c).isNull() ? "null" : q.value(c).toString());
        rows << values.join('|');
    }
    // LittleKind is "其他" in both rows, and field 6 goes to SampleName instead. The empty field 15
    // of the O'Brien line is stored as NULL. The ASCII-initial name sorts first.
    EXPECT_EQ(rows, (QStringList{
                        "1|3301000042|蔬菜类|其他|O'Brien的菠菜|王五|2026-03-01 09:30:00|1|速测卡法|东门市场|城郊农场|2kg|"
                        "TAVO-8|null|1|农药残留|12.5|%|GB/T 5009.199",
                        "1|3301000042|蔬菜类|其他|白菜|王五|2026-03-01 09:30:00|1|速测卡法|东门市场|城郊农场|2kg|"
                        "TAVO-8|合格|1|农药残留|12.5|%|GB/T 5009.199"}));

    // A second run finds every importable line stored already.
    const JiDaText::Counts again = JiDaText::Apply(JiDaText::Parse(sampleFile()));
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.duplicates, 4);
    EXPECT_EQ(again.nonConforming(), 4);
}

TEST_F(JiDaTextImportTest, TheActionChecksTheFileReportsAndOpensTheQuery)
{
    QStringList opened;
    // The query window is replaced by a recorder, so each opening only notes its first argument.
    WindowRegistry::instance().registerShow(WindowKind::QueryCheckOthers,
                                            [&](QObject *, const QVariantList &args) {
                                                opened << args.value(0).toString();
                                                return QVariant();
                                            });
    writeFile("day.txt", sampleFile());
    // A copy with an upper-case extension. The final count of two records shows that it imported
    // nothing.
    writeFile("day.TXT", sampleFile());

    presenter.answerFile(QString());  // cancelled
    JiDaText::Run(nullptr);
    presenter.answerFile(path("day.TXT"));
    JiDaText::Run(nullptr);
    presenter.answerFile(path("missing.txt"));
    JiDaText::Run(nullptr);
    presenter.answerFile(path("day.txt"));
    JiDaText::Run(nullptr);
    // Four runs produce three messages: the choose-a-file text, the missing-file text and the
    // import report.
    EXPECT_EQ(presenter.texts(), (QStringList{"请选择文本文档！", "文本文档不存在！", "总共8条，导入2条，重复2条，不合规范4条"}));
    EXPECT_EQ(presenter.fileRequests.last().filter, "文本文档(*.txt)|*.txt");
    // The query window was opened once, with "false" as its first argument.
    EXPECT_EQ(opened, QStringList{"false"});
    EXPECT_EQ(count("T_FoodCheck"), 2);
}
