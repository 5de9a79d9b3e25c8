// The RTF template filler: variables, fields, nested scans, conditions and the template functions.
#include "platform/RtfTemplate.h"
#include "platform/RtfText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Div gives a over b as a percentage at the given precision: 1 / 3 is 33.333…, printed with two
// decimals as 33.33. A zero divisor gives N/A instead of a number. GetCaptionNum turns each digit
// into its Chinese numeral but writes zero as 0.
TEST(RtfTemplateTest, TemplateFunctions)
{
    EXPECT_EQ(RtfTemplate::GetCaptionNum(QStringLiteral("2010")), QStringLiteral("二0一0"));
    EXPECT_EQ(RtfTemplate::Div(1, 3, 2), QStringLiteral("33.33"));
    EXPECT_EQ(RtfTemplate::Div(5, 0, 2), QStringLiteral("N/A"));
    RtfTemplate t;
    t.setVariable(QStringLiteral("n"), 4);
    t.setVariable(QStringLiteral("Unit"), QStringLiteral("KG"));
    // GenIndex raises n and prints the new value, so 4 gives 5 and then 6. InitIndex sets n back
    // to 0 and prints that. SameText ignores case, so KG matches 'kg'. Div(2, 8, 1) is 25.0.
    // InitVar both stores KG and prints it. Only the non-ASCII caption comes out RTF-escaped.
    EXPECT_EQ(t.fill("[GenIndex(n)] [GenIndex(n)] [InitIndex(n)] [n] [SameText(Unit, 'kg')] [Div(2, 8, 1)] "
                     "[InitVar(copy, Unit)][copy] [GetCaptionNum('2026')]"),
              QByteArray("5 6 0 0 true 25.0 KGKG ") + RtfText::escape(QStringLiteral("二0二六")));
}

TEST(RtfTemplateTest, VariablesFieldsAndNestedScansAreFilledAndEscaped)
{
    RtfTemplate t;
    // The line without an equals sign adds no variable. Values keep their braces and backslash
    // until the fill escapes them.
    t.addVariableLines({QStringLiteral("Title=检测{报告}\\"), QStringLiteral("no equals sign"),
                        QStringLiteral("Unit.Name=站")});
    t.addDataSet({QStringLiteral("rec"), {QStringLiteral("ID"), QStringLiteral("Sample")},
                  {{QStringLiteral("1"), QStringLiteral("白菜")}, {QStringLiteral("2"), QStringLiteral("芹菜")}}});
    // The last three arguments tie item to rec. A nested scan of item yields only the rows whose
    // RecID equals the current rec's ID, so record 1 gets A and C, and record 2 gets B.
    t.addDataSet({QStringLiteral("item"),
                  {QStringLiteral("RecID"), QStringLiteral("Project")},
                  {{QStringLiteral("1"), QStringLiteral("A")}, {QStringLiteral("2"), QStringLiteral("B")},
                   {QStringLiteral("1"), QStringLiteral("C")}},
                  QStringLiteral("rec"), QStringLiteral("ID"), QStringLiteral("RecID")});
    // Fields are named with a colon or a dot alike. rec:ID is not empty here, so the ELSE branch
    // prints. [1] and [x y] name nothing and stay as written.
    const QByteArray out = t.fill("{\\rtf1 [Title] [Unit.Name] [SCAN rec]<[rec:Sample]:[SCAN item][item.Project]"
                                  "[ENDSCAN]>[ENDSCAN] [IF SameText(rec:ID, '')]none[ELSE]some[ENDIF] [1] [x y]}");
    EXPECT_EQ(out, QByteArray("{\\rtf1 ") + RtfText::escape(QStringLiteral("检测{报告}\\")) + " "
                       + RtfText::escape(QStringLiteral("站")) + " <" + RtfText::escape(QStringLiteral("白菜"))
                       + ":AC><" + RtfText::escape(QStringLiteral("芹菜")) + ":B> some [1] [x y]}");
    EXPECT_TRUE(out.contains("\\{"));  // a brace in a value never opens a group
}

TEST(RtfTemplateTest, GenerateWritesTheDocumentAndReportsMissingFiles)
{
    QTemporaryDir dir;
    QFile tpl(dir.filePath(QStringLiteral("t.rtf")));
    ASSERT_TRUE(tpl.open(QIODevice::WriteOnly));
    tpl.write("{\\rtf1 [Name]}");
    tpl.close();
    RtfTemplate t;
    // The variable is set as name but filled into [Name]: names match without regard to case.
    t.setVariable(QStringLiteral("name"), QStringLiteral("x"));
    QString error;
    ASSERT_TRUE(t.generate(tpl.fileName(), dir.filePath(QStringLiteral("out.doc")), &error)) << error.toStdString();
    QFile out(dir.filePath(QStringLiteral("out.doc")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("{\\rtf1 x}"));
    EXPECT_FALSE(t.generate(dir.filePath(QStringLiteral("missing.rtf")), dir.filePath(QStringLiteral("o.doc")), &error));
    // Writing into a directory that does not exist fails; the directory is not created.
    EXPECT_FALSE(t.generate(tpl.fileName(), dir.filePath(QStringLiteral("no/dir/o.doc")), &error));
}

TEST(RtfTemplateTest, ArithmeticAddsUpOverAScanWithoutPrinting)
{
    RtfTemplate t;
    // total sums n over the rows: 3, plus 0 for the empty value, plus 2.5, gives 5.5. bad starts
    // unset and sums 1 + 0 + 1 to 2.
    t.setVariable(QStringLiteral("total"), 0.0);
    t.setVariable(QStringLiteral("Prec"), 2.0);
    t.addDataSet({QStringLiteral("r"),
                  {QStringLiteral("n"), QStringLiteral("bad")},
                  {{QStringLiteral("3"), QStringLiteral("1")}, {QString(), QString()}, {QStringLiteral("2.5"), QStringLiteral("1")}}});
    // Empty values count 0; "bad" starts unset.
    EXPECT_EQ(t.fill("[SCAN r][IF InitVar(total, total + r:n)][ENDIF][IF InitVar(bad, bad + r.bad)][ENDIF][ENDSCAN]"
                     "<[total]> <[bad]> <[Div(bad, total, Prec)]> <[(total - 1.5) * 2 / 4]> <[-total + 10]> "
                     "<[total / 0]> <[total + 'x']> <[InitVar(s, 'a-b')]> <[1-2]> <[GenIndex(i) * 10]> <[0.1 + 0.2]>"),
              QByteArray("<5.5> <2> <36.36> <2> <4.5> <> <> <a-b> <-1> <10> <0.3>"));
    // Brackets that hold no expression stay as they are.
    EXPECT_EQ(t.fill("[1] [x y] [a +] [(b]"), QByteArray("[1] [x y] [a +] [(b]"));
}
