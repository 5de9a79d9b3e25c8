/*
 * Exercises the export of item models to xlsx workbooks and the import of xlsx and xls workbooks
 * into a TMemDataSet, checking the written cells, what the operator is shown and what the log
 * records. The fixture swaps the shell opener for a lambda that records each target and answers
 * with openResult, and it pins the clock so export file names can be predicted. lastLog joins the
 * newest log entry's category and message with a bar, so a failure can be checked to land under
 * ExcelError. TearDown puts the default opener back before the base fixture is torn down.
 */
#include "foundation/settings/Clock.h"
#include "foundation/data/ExcelExchange.h"
#include "foundation/settings/Mylog.h"
#include "platform/ShellOpen.h"
#include "platform/SpreadsheetReader.h"
#include "platform/XlsxWriter.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/WorkbookParts.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSqlQueryModel>

class ExcelExchangeTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The lambda captures this, so TearDown must clear it before the fixture goes away; a test
        // sets openResult to false to act like a station without a program for workbooks.
        ShellOpen::SetOpener([this](const QString &target) {
            opened << target;
            return openResult;
        });
        // The time, down to its 120 ms, makes the export name Export20260307083005120 that the
        // first test expects.
        Clock::setNow(QDateTime(QDate(2026, 3, 7), QTime(8, 30, 5, 120)));
    }
    void TearDown() override
    {
        ShellOpen::SetOpener({});
        ProgramFolderTest::TearDown();
    }
    QString lastLog() const
    {
        const auto r = Mylog::ReadLast(0);
        // An empty log gives an empty string instead of reading r[0], so the startsWith checks
        // fail rather than index past the list.
        return r.isEmpty() ? QString() : r[0].category + QLatin1Char('|') + r[0].message;
    }
    QStringList opened;
    bool openResult = true;
};

TEST_F(ExcelExchangeTest, ExportWritesTextCellsOfTaggedColumnsAndOpensTheFile)
{
    db().ExecSQL(QStringLiteral("create table T_X (Code text, Name text, Rate real, Hidden text, Made text)"), false);
    db().ExecSQL(QStringLiteral("insert into T_X values ('007', '青菜', 12.5, 's', '2026-03-07 08:00:00'), "
                                "('008', null, 0.30000000000000004, 's', null)"),
                 false);
    QSqlQueryModel first, second;
    first.setQuery(QStringLiteral("select Code, Name, Rate, Hidden, Made from T_X order by Code"), db().adoConn());
    first.setHeaderData(0, Qt::Horizontal, QStringLiteral("编号"));
    first.setHeaderData(2, Qt::Horizontal, QStringLiteral("抑制率(%)"));
    // Tag 1 on column 3 (Hidden) keeps that column out of the export, which is why the expected
    // sheet has four columns and no Hidden.
    SetFieldTag(first, 3, 1);
    // "where 0" gives a model with no rows, and its sheet is checked only by name.
    second.setQuery(QStringLiteral("select Name from T_X where 0"), db().adoConn());

    // The slash in the first name cannot stand in a sheet name and comes back as an underscore.
    const QString file = ExportDataSetsToExcel(QList<QAbstractItemModel *>{&first, &second}, {QStringLiteral("结果/1"), QStringLiteral("空")});
    ASSERT_EQ(file, path(QStringLiteral("TMP/Export20260307083005120.xlsx")));
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_TRUE(presenter.shown().isEmpty());

    const auto book = Spreadsheet::Read(file);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->sheets.size(), 2);
    const Spreadsheet::Sheet &s = book->sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("结果_1"));
    EXPECT_EQ(book->sheets[1].name, QStringLiteral("空"));
    // Header texts set on the model replace field names; the stored 0.30000000000000004 is
    // expected as 0.3, and nulls as empty cells.
    const QStringList expected[] = {{"编号", "Name", "抑制率(%)", "Made"},
                                    {"007", "青菜", "12.5", "2026-03-07 08:00:00"},
                                    {"008", "", "0.3", ""}};
    ASSERT_EQ(s.rowCount, 3);
    ASSERT_EQ(s.columnCount, 4);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const Spreadsheet::Cell cell = s.cell(r, c);
            EXPECT_EQ(cell.text, expected[r][c]) << r << "," << c;
            // Every non-empty cell must be stored as text, which is how 007 keeps its leading
            // zeros.
            EXPECT_TRUE(cell.kind == Spreadsheet::Cell::Text || expected[r][c].isEmpty());
        }
    }

    // Sheet names are only used when both lists are equally long; a second export the same millisecond gets a
    // name of its own; explicit tags win over the header's.
    const QString again = ExportDataSetsToExcel(QList<TExportDataSet>{{&first, {1, 1, 0, 0}}}, {"a", "b"});
    // The _2 suffix comes from the clock not having moved since the first export.
    EXPECT_EQ(again, path(QStringLiteral("TMP/Export20260307083005120_2.xlsx")));
    const auto book2 = Spreadsheet::Read(again);
    ASSERT_TRUE(book2);
    EXPECT_EQ(book2->sheets[0].name, QStringLiteral("Sheet1"));
    // With tags {1, 1, 0, 0}, Code and Name drop out, so Rate's header leads; Made lies past the
    // end of the list and is kept.
    EXPECT_EQ(book2->sheets[0].cell(0, 0).text, QStringLiteral("抑制率(%)"));
    EXPECT_EQ(book2->sheets[0].columnCount, 3);  // Rate, Hidden (tag 0 in the list), Made
}

TEST_F(ExcelExchangeTest, ExportFailureIsLoggedAndShown)
{
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("select 1 as A"), db().adoConn());
    // TMP is a file here, so no workbook can be written into it.
    QDir(folder()).rmdir(QStringLiteral("TMP"));
    writeFile(QStringLiteral("TMP"), "not a folder");
    // An empty return means no workbook was saved; the shown text and the ExcelError entry are
    // what the failure leaves.
    EXPECT_EQ(ExportDataSetsToExcel(QList<QAbstractItemModel *>{&model}, {}), QString());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("启动Excel失败！"));
    EXPECT_TRUE(lastLog().startsWith(QStringLiteral("ExcelError|")));
    // When writing fails, the opener is never asked.
    EXPECT_TRUE(opened.isEmpty());

    // On a station without a program for workbooks the workbook is saved all the same, and the operator is told
    // where.
    QFile::remove(path(QStringLiteral("TMP")));
    presenter.clear();
    openResult = false;
    const QString saved = ExportDataSetsToExcel(QList<QAbstractItemModel *>{&model}, {});
    // Exactly one file is in TMP: the workbook is written once, even though opening it fails.
    EXPECT_EQ(QDir(path(QStringLiteral("TMP"))).entryList(QDir::Files), QStringList{QFileInfo(saved).fileName()});
    // The path in the message uses native separators.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("文件已保存：%1\n本机没有设置打开.xlsx文件的程序。")
                                                 .arg(QDir::toNativeSeparators(saved))});
    EXPECT_TRUE(Spreadsheet::Read(saved));
}

TEST_F(ExcelExchangeTest, ImportMapsByPositionAmongNamedHeaders)
{
    const QString file = path(QStringLiteral("in.xlsx"));
    {
        XlsxWriter w(file);
        ASSERT_TRUE(w.addSheet(QStringLiteral("一")));
        w.writeText(0, 0, QStringLiteral("标题行"));
        // Headers are read from the second row; the title in the first row does not become a
        // field.
        w.writeText(1, 0, QStringLiteral("样品编号"));
        w.writeText(1, 1, QStringLiteral("  "));       // blank header: later columns move up one name
        w.writeText(1, 2, QStringLiteral("抑制率"));
        w.writeText(1, 3, QStringLiteral("检测时间"));
        w.writeText(2, 0, QStringLiteral("S1"));
        w.writeText(2, 1, QStringLiteral("名称"));
        // This value is expected back as 1.5.
        w.writeNumber(2, 2, 1.5000000000000002);
        w.writeText(3, 0, QStringLiteral(" "));        // blank first cell: skipped
        w.writeText(3, 1, QStringLiteral("x"));
        w.writeText(4, 0, QStringLiteral("S2"));
        w.writeText(4, 1, QString(50, u'菜'));         // 100 GBK bytes, cut to 80
        w.writeDateTime(4, 2, QDateTime(QDate(2026, 3, 7), QTime(8, 30, 5)));
        ASSERT_TRUE(w.addSheet(QStringLiteral("二")));
        w.writeText(1, 0, QStringLiteral("不是表头"));
        w.writeText(2, 0, QStringLiteral("S3"));
        w.writeNumber(2, 1, 0.1 + 0.2);
        ASSERT_TRUE(w.close());
    }
    TMemDataSet data;
    ASSERT_TRUE(ImportExcelToDataSet(data, file));
    // Only non-blank headers become fields, in column order.
    EXPECT_EQ(data.fieldNames, QStringList({"样品编号", "抑制率", "检测时间"}));
    ASSERT_EQ(data.recordCount(), 3);
    EXPECT_EQ(data.records[0], QStringList({"S1", "名称", "1.5"}));
    // Column C's 1.5 is the third value in its row, and the third named header is 检测时间, so that is
    // where it lands, not under 抑制率 above it.
    EXPECT_EQ(data.value(0, QStringLiteral("检测时间")), QStringLiteral("1.5"));
    // The row with a blank first cell was dropped; the 50-character name is cut to 40 characters
    // (80 GBK bytes), and the date cell comes back as text.
    EXPECT_EQ(data.records[1], QStringList({"S2", QString(40, u'菜'), "2026-03-07 08:30:05"}));
    // S3 from the second sheet joins the same records under the first sheet's fields, and its
    // missing third value is empty.
    EXPECT_EQ(data.records[2], QStringList({"S3", "0.3", ""}));
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(ExcelExchangeTest, ImportVisitsOnlyTheRowsAndCellsThatExist)
{
    const QString file = path(QStringLiteral("sparse.xlsx"));
    // Rows jump from 3 to 1048576, the last row an xlsx sheet can have, and the import must get
    // there without walking the rows in between.
    WorkbookParts::WriteWorkbook(
        file, WorkbookParts::Sheet(R"(<row r="2"><c r="A2" t="inlineStr"><is><t>编号</t></is></c>)"
                                   R"(<c r="B2" t="inlineStr"><is><t>值</t></is></c></row>)"
                                   R"(<row r="3"><c r="A3" t="inlineStr"><is><t>S1</t></is></c></row>)"
                                   R"(<row r="1048576"><c r="A1048576" t="inlineStr"><is><t>S2</t></is></c>)"
                                   R"(<c r="B1048576"><v>7</v></c></row>)"));
    TMemDataSet data;
    ASSERT_TRUE(ImportExcelToDataSet(data, file));
    // A cell a row does not have reads as an empty string.
    EXPECT_EQ(data.records, (QVector<QStringList>{{"S1", ""}, {"S2", "7"}}));
}

TEST_F(ExcelExchangeTest, ImportsXlsDatesAsText)
{
    TMemDataSet data;
    ASSERT_TRUE(ImportExcelToDataSet(data, QStringLiteral(QUILLFIELD_PLATFORM_DATA "/sample.xls")));
    EXPECT_EQ(data.fieldNames, QStringList({"样品编号", "样品名称", "抑制率", "检测日期"}));
    ASSERT_EQ(data.recordCount(), 3);
    // Old-format dates come back as text: a date alone has no time part, and empty cells are empty
    // strings.
    EXPECT_EQ(data.records[0], QStringList({"S001", "青菜", "1.5", "2026-03-07"}));
    EXPECT_EQ(data.records[1], QStringList({"S002", "", "0.3", "2026-03-07 08:30:05"}));
    EXPECT_EQ(data.records[2], QStringList({"S003", "白菜", "", ""}));
}

TEST_F(ExcelExchangeTest, ImportFailuresLeaveTheDataSetAndSaySo)
{
    TMemDataSet data;
    // Prior content lets each failure show that it leaves the data set as it was.
    data.fieldNames = {QStringLiteral("keep")};
    data.records = {{QStringLiteral("me")}};
    const TMemDataSet before = data;

    // Content that cannot be read as a workbook.
    writeFile(QStringLiteral("bad.xlsx"), "PK\x03\x04 broken");
    writeFile(QStringLiteral("dup.xlsx"), {});
    {
        XlsxWriter w(path(QStringLiteral("dup.xlsx")));
        w.addSheet();
        w.writeText(1, 0, QStringLiteral("A"));
        w.writeText(1, 1, QStringLiteral("a"));  // field names compare without regard to case
        ASSERT_TRUE(w.close());
    }
    {
        XlsxWriter w(path(QStringLiteral("wide.xlsx")));
        w.addSheet();
        w.writeText(1, 0, QStringLiteral("A"));
        w.writeText(2, 0, QStringLiteral("1"));
        // A value past the last named header has no field, which fails the import.
        w.writeText(2, 1, QStringLiteral("no field for me"));
        ASSERT_TRUE(w.close());
    }
    // A row two billion down would have the import walk two billion rows.
    WorkbookParts::WriteWorkbook(path(QStringLiteral("far.xlsx")),
                                 WorkbookParts::Sheet(R"(<row r="2"><c r="A2" t="inlineStr"><is><t>A</t></is></c></row>)"
                                                      R"(<row r="2000000000"><c><v>1</v></c></row>)"));
    // An old-format workbook that its reader cannot read: the reader runs in a process of its own, and its
    // refusal is the import's.
    writeFile(QStringLiteral("hostile.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(5600, '\x5A'));
    // missing.xlsx is never written, so it stands for a file that does not exist.
    for (const char *name : {"bad.xlsx", "missing.xlsx", "dup.xlsx", "wide.xlsx", "far.xlsx", "hostile.xls"}) {
        presenter.clear();
        EXPECT_FALSE(ImportExcelToDataSet(data, path(QString::fromLatin1(name)))) << name;
        EXPECT_EQ(presenter.lastText(), QStringLiteral("数据导入失败，请重试")) << name;
        EXPECT_TRUE(lastLog().startsWith(QStringLiteral("ExcelError|"))) << name;
        // For these two, the log entry must also name the file.
        if (QByteArray(name) == "far.xlsx" || QByteArray(name) == "hostile.xls")
            EXPECT_TRUE(lastLog().contains(path(QString::fromLatin1(name)))) << lastLog().toStdString();
        // Each failure leaves fieldNames and records exactly as they were before the call.
        EXPECT_EQ(data.fieldNames, before.fieldNames);
        EXPECT_EQ(data.records, before.records);
    }
}
