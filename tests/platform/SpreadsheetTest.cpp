/*
 * Checks the spreadsheet reader against .xlsx packages assembled here part by part, against .xls
 * fixtures and the files several programs save, and checks the .xlsx writer by reading back what
 * it writes. The XML parts in the anonymous namespace are zipped by WorkbookParts::WriteZip, and
 * Spreadsheet::Read then yields a book of sheets whose cells are looked up by zero-based row and
 * column. Hostile inputs must be refused whole, with an error that names the file and gives a
 * Chinese reason, while memory growth stays under a bound. The .xls cases swap the external reader
 * program through SetXlsReaderProgram and put the default back when they end.
 */
#include "foundation/data/ExcelExchange.h"
#include "platform/SpreadsheetReader.h"
#include "platform/XlsxWriter.h"
#include "tests/support/InputCost.h"
#include "tests/support/WorkbookParts.h"

#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Spreadsheet::Cell;

namespace {

using WorkbookParts::WriteZip;

// The relationships list rId7 before rId2. One target is relative to xl/ and the other is absolute
// from the package root, so the reader must resolve both forms. The sheet order still follows
// workbook.xml.
const QByteArray Rels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId7" Type="x" Target="worksheets/data.xml"/>
<Relationship Id="rId2" Type="x" Target="/xl/worksheets/first.xml"/>
</Relationships>)";

// Sheet order comes from workbook.xml, not from the part names; the 1904 date system is on.
const QByteArray Workbook1904 = R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr date1904="1"/>
<sheets><sheet name="结果" sheetId="1" r:id="rId2"/><sheet name="Data" sheetId="2" r:id="rId7"/></sheets>
</workbook>)";

// A cell's s attribute indexes cellXfs, not cellStyleXfs. s=1 is built-in format 14, s=2 the
// custom date-time 164, and s=3 the scientific 165. s=4 is 166, whose letters d, a, y and s sit
// inside quotes and so must not make it a date.
const QByteArray Styles = R"(<?xml version="1.0"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy/m/d\ h:mm"/><numFmt numFmtId="165" formatCode="0.00E+00"/>
<numFmt numFmtId="166" formatCode="[Red]&quot;days&quot;0.0"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/></cellXfs>
</styleSheet>)";

// Rich text runs are joined; phonetic runs are not part of the text.
const QByteArray Shared = R"(<?xml version="1.0"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>样品编号</t></si>
<si><r><t>青</t></r><r><rPr><b/></rPr><t xml:space="preserve">菜 </t></r><rPh sb="0" eb="1"><t>qing</t></rPh></si>
<si><t/></si>
</sst>)";

// Row 1 is absent, so row index 0 is empty. The last row carries no r and its cells carry no
// references, so it lands on row 4 and its cells fill columns A to D in turn. The widest row
// reaches F, which gives 4 rows by 6 columns.
const QByteArray First = R"(<?xml version="1.0"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="2"><c r="A2" t="s"><v>0</v></c><c r="C2" t="inlineStr"><is><t>内联</t></is></c></row>
<row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3"><v>1.5000000000000002</v></c><c r="C3" s="1"><v>1</v></c>
<c r="D3" s="2"><v>1.5</v></c><c r="E3" s="3"><v>12345</v></c><c r="F3" s="4"><v>2</v></c></row>
<row><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="str"><f>A1</f><v>公式</v></c><c s="1"/></row>
</sheetData></worksheet>)";

// The cell reference AB10 decides where the value lands although its row says r="1". It becomes
// row index 9, column index 27, and the sheet grows to 10 rows by 28 columns.
const QByteArray Data = R"(<?xml version="1.0"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="AB10"><v>-7</v></c></row></sheetData></worksheet>)";

}  // namespace

TEST(Spreadsheet, ReadsWhatOtherProgramsWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.xlsx"));
    // The content-types part is a bare element, and the read goes ahead without its entries.
    WriteZip(path, {{"[Content_Types].xml", "<Types/>"},
                    {"xl/workbook.xml", Workbook1904},
                    {"xl/_rels/workbook.xml.rels", Rels},
                    {"xl/styles.xml", Styles},
                    {"xl/sharedStrings.xml", Shared},
                    {"xl/worksheets/first.xml", First},
                    {"xl/worksheets/data.xml", Data}});
    QString error;
    const auto book = Spreadsheet::Read(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheets.size(), 2);
    const Spreadsheet::Sheet &s = book->sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("结果"));
    EXPECT_EQ(s.rowCount, 4);
    EXPECT_EQ(s.columnCount, 6);
    // Indices are zero-based: (0, 0) is A1, which sits in the row that is not there.
    EXPECT_EQ(s.cell(0, 0).kind, Cell::Empty);
    EXPECT_EQ(s.cell(1, 0).text, QStringLiteral("样品编号"));
    EXPECT_EQ(s.cell(1, 2).text, QStringLiteral("内联"));
    // The rich-text runs 青 and "菜 " are joined with their preserved trailing space, and the
    // phonetic run is left out.
    EXPECT_EQ(s.cell(2, 0).text, QStringLiteral("青菜 "));
    EXPECT_EQ(s.cell(2, 1).kind, Cell::Number);
    // The number comes back bit for bit, not rounded to 1.5.
    EXPECT_EQ(s.cell(2, 1).number, 1.5000000000000002);
    // 1904 system: serial 1 is 1904-01-02; 1.5 is noon of that day.
    EXPECT_EQ(s.cell(2, 2).kind, Cell::Date);
    EXPECT_EQ(s.cell(2, 2).date, QDateTime(QDate(1904, 1, 2), QTime(0, 0)));
    EXPECT_EQ(s.cell(2, 3).date, QDateTime(QDate(1904, 1, 2), QTime(12, 0)));
    EXPECT_EQ(s.cell(2, 4).kind, Cell::Number);  // scientific is no date
    EXPECT_EQ(s.cell(2, 5).kind, Cell::Number);  // a quoted "days" is no date either
    EXPECT_EQ(s.cell(3, 0).kind, Cell::Boolean);
    // A truth value keeps 1 as its number.
    EXPECT_EQ(s.cell(3, 0).number, 1);
    EXPECT_EQ(s.cell(3, 1).kind, Cell::Error);
    EXPECT_EQ(s.cell(3, 1).text, QStringLiteral("#N/A"));
    // A str formula cell yields its cached result, not the formula A1.
    EXPECT_EQ(s.cell(3, 2).text, QStringLiteral("公式"));
    EXPECT_EQ(s.cell(3, 3).kind, Cell::Empty);  // style only

    const Spreadsheet::Sheet &d = book->sheets[1];
    EXPECT_EQ(d.rowCount, 10);
    EXPECT_EQ(d.columnCount, 28);
    EXPECT_EQ(d.cell(9, 27).number, -7);
}

TEST(Spreadsheet, DateFormatsAndSerials)
{
    const struct {
        int id;
        const char *code;
        bool date;
    } formats[] = {{0, "General", false}, {14, "", true}, {22, "", true}, {46, "", true}, {2, "0.00", false},
                   {164, "yyyy\"年\"m\"月\"d\"日\"", true}, {165, "[h]:mm", true}, {166, "[$-804]0.00", false},
                   {167, "0.00E+00", false}, {168, "#,##0\\ \"mg/kg\"", false}, {169, "hh:mm:ss AM/PM", true},
                   {170, "@", false}, {171, "[Blue]General", false}};
    // In the table, built-in ids 14, 22 and 46 count as dates with no code at all. Quoted text
    // such as 年 or mg/kg neither makes nor breaks a date. [h]:mm and AM/PM times count as dates.
    // Locale or colour brackets, scientific notation, @ and General do not.
    for (const auto &f : formats)
        EXPECT_EQ(Spreadsheet::IsDateFormat(f.id, QString::fromUtf8(f.code)), f.date) << f.code;

    // The fraction .3541666667 of a day is 8.5 hours. The few millionths of a second left over
    // round away, giving 8:30 exactly.
    EXPECT_EQ(Spreadsheet::SerialToDateTime(46088.3541666667), QDateTime(QDate(2026, 3, 7), QTime(8, 30)));
    // The 1900 system counts a leap day that its year did not have as serial 60, so 61 is the
    // first day of March.
    EXPECT_EQ(Spreadsheet::SerialToDateTime(61), QDateTime(QDate(1900, 3, 1), QTime(0, 0)));
    // In the 1904 system serial 1 is one day past the epoch day, so 1.5 is noon of that day.
    EXPECT_EQ(Spreadsheet::SerialToDateTime(1.5, true), QDateTime(QDate(1904, 1, 2), QTime(12, 0)));
    // Under a day it is a time of day in either date system, on the day that shows no date.
    for (const bool date1904 : {false, true})
        EXPECT_EQ(Spreadsheet::SerialToDateTime(0.3541666666666667, date1904), QDateTime(QDate(1899, 12, 30), QTime(8, 30)));
}

TEST(Spreadsheet, WriterRoundTripAndSheetNames)
{
    // Each of / : * ? [ ] and the backslash becomes an underscore, one for one, so c*?[ turns into
    // c___.
    EXPECT_EQ(XlsxWriter::SafeSheetName(QStringLiteral("a/b:c*?[d]\\"), {}), QStringLiteral("a_b_c___d__"));
    // The apostrophes around the name are dropped.
    EXPECT_EQ(XlsxWriter::SafeSheetName(QStringLiteral("'x'"), {}), QStringLiteral("x"));
    // Names are cut to 31 characters.
    EXPECT_EQ(XlsxWriter::SafeSheetName(QString(40, u'长'), {}).size(), 31);
    // A clash is found without regard to case and gets (2) appended.
    EXPECT_EQ(XlsxWriter::SafeSheetName(QStringLiteral("Data"), {QStringLiteral("DATA")}), QStringLiteral("Data(2)"));
    // A name made only of blanks yields an empty string.
    EXPECT_EQ(XlsxWriter::SafeSheetName(QStringLiteral("  "), {}), QString());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    {
        // The writer lives in its own block, so it is destroyed before the file is read back.
        // close() tells whether the package was finished.
        XlsxWriter w(path);
        ASSERT_TRUE(w.addSheet(QStringLiteral("检测/结果")));
        // With every column set to text, 007 keeps its leading zeros and reads back as a Text
        // cell.
        ASSERT_TRUE(w.setAllColumnsText());
        ASSERT_TRUE(w.writeText(0, 0, QStringLiteral("样品")));
        ASSERT_TRUE(w.writeText(0, 1, QStringLiteral("007")));
        ASSERT_TRUE(w.addSheet(QStringLiteral("检测_结果")));  // the same as the first, once made safe
        ASSERT_TRUE(w.writeNumber(2, 3, 0.1 + 0.2));
        ASSERT_TRUE(w.writeDateTime(3, 0, QDateTime(QDate(2026, 3, 7), QTime(8, 30, 5))));
        // With no name given, the sheet is named after its position: Sheet3.
        ASSERT_TRUE(w.addSheet());
        ASSERT_TRUE(w.close()) << w.errorText().toStdString();
    }
    const auto book = Spreadsheet::Read(path);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->sheets.size(), 3);
    // The slash in the first name became an underscore.
    EXPECT_EQ(book->sheets[0].name, QStringLiteral("检测_结果"));
    EXPECT_EQ(book->sheets[1].name, QStringLiteral("检测_结果(2)"));
    EXPECT_EQ(book->sheets[2].name, QStringLiteral("Sheet3"));
    EXPECT_EQ(book->sheets[0].cell(0, 1).kind, Cell::Text);
    EXPECT_EQ(book->sheets[0].cell(0, 1).text, QStringLiteral("007"));
    EXPECT_DOUBLE_EQ(book->sheets[1].cell(2, 3).number, 0.1 + 0.2);  // libxlsxwriter keeps 16 digits
    EXPECT_EQ(book->sheets[1].cell(3, 0).kind, Cell::Date);
    EXPECT_EQ(book->sheets[1].cell(3, 0).date, QDateTime(QDate(2026, 3, 7), QTime(8, 30, 5)));

    // A failure on the way is reported by close(), not lost.
    XlsxWriter bad(dir.filePath(QStringLiteral("bad.xlsx")));
    ASSERT_TRUE(bad.addSheet());
    // Text one character past MaxTextLength is refused by the write itself, which returns false.
    EXPECT_FALSE(bad.writeText(0, 0, QString(XlsxWriter::MaxTextLength + 1, u'x')));
    EXPECT_FALSE(bad.close());
    EXPECT_FALSE(bad.errorText().isEmpty());
}

TEST(Spreadsheet, ReadsXlsAndRefusesOtherFiles)
{
    QString error;
    // The fixture path comes from QUILLFIELD_TEST_DATA.
    const auto book = Spreadsheet::Read(QStringLiteral(QUILLFIELD_TEST_DATA "/sample.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheets.size(), 2);
    const Spreadsheet::Sheet &s = book->sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("检测结果"));
    EXPECT_EQ(s.rowCount, 5);
    EXPECT_EQ(s.columnCount, 5);
    EXPECT_EQ(s.cell(1, 0).text, QStringLiteral("样品编号"));
    EXPECT_EQ(s.cell(1, 2).kind, Cell::Empty);
    EXPECT_EQ(s.cell(2, 2).kind, Cell::Number);
    EXPECT_EQ(s.cell(2, 2).number, 1.5);
    EXPECT_EQ(s.cell(2, 3).kind, Cell::Date);
    // A date cell with no time part reads as midnight.
    EXPECT_EQ(s.cell(2, 3).date, QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    // 0.1 + 0.2 comes back from the .xls exactly as computed.
    EXPECT_EQ(s.cell(4, 2).number, 0.1 + 0.2);
    EXPECT_EQ(s.cell(4, 3).date, QDateTime(QDate(2026, 3, 7), QTime(8, 30, 5)));
    EXPECT_EQ(book->sheets[1].cell(2, 1).text, QStringLiteral("白菜"));

    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.xlsx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text");
    f.close();
    // Plain text under an .xlsx name is refused, and a reason is given.
    EXPECT_FALSE(Spreadsheet::Read(text, &error));
    EXPECT_FALSE(error.isEmpty());
    // A file that does not exist is refused as well.
    EXPECT_FALSE(Spreadsheet::Read(dir.filePath(QStringLiteral("missing.xls")), &error));
    // A zip that is no workbook.
    WriteZip(dir.filePath(QStringLiteral("other.xlsx")), {{"a.txt", "x"}});
    EXPECT_FALSE(Spreadsheet::Read(dir.filePath(QStringLiteral("other.xlsx")), &error));
}

TEST(Spreadsheet, WorkbooksBeyondTheBoundsAreRefusedWholeNamingTheFile)
{
    using WorkbookParts::Sheet;
    QByteArray manyStrings = "<?xml version=\"1.0\"?><sst>";
    // The loop runs MaxSharedStrings + 1 times, one entry over the bound.
    for (int i = 0; i <= Spreadsheet::MaxSharedStrings; ++i)
        manyStrings += "<si/>";
    manyStrings += "</sst>";
    // One part of 1 MiB that the workbook names as sheet after sheet: each read counts.
    QByteArray manySheets = "<?xml version=\"1.0\"?><workbook "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    for (int i = 0; i < 80; ++i)
        manySheets += "<sheet name=\"S" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    manySheets += "</sheets></workbook>";
    // The padded sheet is 1 MiB of spaces. The workbook names it 80 times, so reading every sheet
    // inflates 80 MiB in all.
    const QByteArray paddedSheet = Sheet(QByteArray(1 << 20, ' '));

    // Each case pairs a sheet body and extra parts with the Chinese reason the error must contain.
    // Row 0 is invalid because rows count from 1. 1048576 and XFD are the last row and column, so
    // an unnumbered row after 1048576, a cell at A1048577, column XFE and an unnumbered cell after
    // XFD each pass the bound by one.
    const struct {
        const char *what;
        QByteArray sheet;
        WorkbookParts::Parts more;
        const char *reason;
    } cases[] = {
        {"a row two billion down", Sheet(R"(<row r="2000000000"><c><v>1</v></c></row>)"), {}, "行号无效"},
        {"a row number that overflows", Sheet(R"(<row r="-2147483648"><c><v>1</v></c></row>)"), {}, "行号无效"},
        {"row zero", Sheet(R"(<row r="0"><c><v>1</v></c></row>)"), {}, "行号无效"},
        {"a row past the last by counting", Sheet(R"(<row r="1048576"/><row><c><v>1</v></c></row>)"), {}, "行号无效"},
        {"a cell below the last row", Sheet(R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)"), {}, "单元格引用无效"},
        {"a cell right of the last column", Sheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"), {}, "单元格引用无效"},
        {"a column past the last by counting", Sheet(R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)"), {},
         "列号超过"},
        {"too many shared strings", Sheet({}), {{"xl/sharedStrings.xml", manyStrings}}, "共享字符串超过"},
        {"shared strings cut short", Sheet({}), {{"xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><t>b"}},
         "共享字符串格式错误"},
        {"styles that are no XML", Sheet({}), {{"xl/styles.xml", "<styleSheet><cellXfs>"}}, "样式表格式错误"},
        {"more inflated bytes than the budget", paddedSheet, {{"xl/workbook.xml", manySheets}}, "解压后超过"},
    };
    QTemporaryDir dir;
    // cost measures from here on. Its peak growth over all the cases must stay under
    // InputCost::GenerousMb.
    InputCost cost;
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("hostile%1.xlsx").arg(++n));
        WorkbookParts::WriteWorkbook(path, c.sheet, c.more);
        QString error;
        EXPECT_FALSE(Spreadsheet::Read(path, &error)) << c.what;
        // The error must carry both the file's path and the case's reason.
        EXPECT_TRUE(error.contains(path)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
    }
    EXPECT_LT(cost.peakGrowthMb(), InputCost::GenerousMb);
}

TEST(Spreadsheet, AFarCellCostsOnlyItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.xlsx"));
    WorkbookParts::WriteWorkbook(
        path, WorkbookParts::Sheet(R"(<row r="2"><c r="A2"><v>1</v></c></row>)"
                                   R"(<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>)"));
    QString error;
    const auto book = Spreadsheet::Read(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    const Spreadsheet::Sheet &s = book->sheets[0];
    // The counts reach the far corner, while only the two rows that hold cells are stored.
    EXPECT_EQ(s.rowCount, 1048576);
    EXPECT_EQ(s.columnCount, 16384);
    EXPECT_EQ(s.rows.size(), 2);
    // rows is keyed by zero-based row index, and the last row holds only its one cell.
    EXPECT_EQ(s.rows.value(1048575).size(), 1);
    EXPECT_EQ(s.cell(1048575, 16383).number, 7);
    // A cell that was never stored reads as empty.
    EXPECT_TRUE(s.cell(1048575, 0).isEmpty());
}

// The same workbook (1904 date system; a formula cell, truth values, a time of day) as openpyxl, xlwt, LibreOffice
// and Gnumeric save it (tests/platform/data/make_producer_workbooks.py): each cell reads as its maker wrote it.
// openpyxl and xlwt store no result for a formula, so those cells are empty; LibreOffice and Gnumeric store them.
TEST(Spreadsheet, WorkbooksReadTheSameWhicheverProgramSavedThem)
{
    // These are columns B to F of rows 2 and 3 as CellText renders them. The empty strings are
    // formula cells that their maker saved without a result.
    const QStringList noResults2{"2", "", "True", "08:30:00", ""};
    const QStringList noResults3{"4", "", "False", "2026-03-07 08:30:05", ""};
    const QStringList results3{"4", "True", "False", "2026-03-07 08:30:05", "#DIV/0!"};
    const struct {
        const char *file;
        const char *sheet;
        QStringList row2, row3;
        // second is the text of B1 on the second sheet, a formula result. It is empty where no
        // result was saved.
        const char *second;
    } producers[] = {
        {"producer-openpyxl.xlsx", "结果", noResults2, noResults3, ""},
        {"producer-xlwt.xls", "结果", noResults2, noResults3, ""},
        {"producer-libreoffice.xlsx", "结果", {"2", "6", "True", "08:30:00", "S001件"}, results3, "3"},
        {"producer-libreoffice.xls", "结果", {"2", "6", "True", "08:30:00", "S001件"}, results3, "3"},
        {"producer-gnumeric95.xls", "Results", {"2", "6", "True", "08:30:00", "S001 pcs"}, results3, "3"},
    };
    for (const auto &p : producers) {
        QString error;
        const auto book = Spreadsheet::Read(QStringLiteral(QUILLFIELD_TEST_DATA "/") + QString::fromLatin1(p.file), &error);
        ASSERT_TRUE(book) << p.file << ": " << error.toStdString();
        ASSERT_EQ(book->sheets.size(), 2) << p.file;
        const Spreadsheet::Sheet &s = book->sheets[0];
        EXPECT_EQ(s.name, QString::fromUtf8(p.sheet)) << p.file;
        EXPECT_EQ(s.rowCount, 3) << p.file;
        // texts gives columns 1 to 5, B to F, of a zero-based row.
        const auto texts = [&](int row) {
            QStringList out;
            for (int c = 1; c <= 5; ++c)
                out << CellText(s.cell(row, c));
            return out;
        };
        EXPECT_EQ(texts(1), p.row2) << p.file;
        EXPECT_EQ(texts(2), p.row3) << p.file;
        EXPECT_EQ(CellText(s.cell(2, 0)), QStringLiteral("S002")) << p.file;
        EXPECT_EQ(s.cell(1, 3).kind, Cell::Boolean) << p.file;
        EXPECT_EQ(s.cell(1, 4).kind, Cell::Date) << p.file;
        // This applies only to producers that save no formula results: there the formula cell must
        // be absent, not empty text.
        if (p.row2[1].isEmpty())
            EXPECT_TRUE(s.cell(1, 2).isEmpty()) << p.file;  // a formula without a result is no cell
        EXPECT_EQ(CellText(book->sheets[1].cell(0, 1)), QString::fromLatin1(p.second)) << p.file;
    }
}

TEST(Spreadsheet, AnXlsThatCannotBeReadIsRefusedAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    // fixture reads a file from the test data directory. A failed open is an expectation failure,
    // not an abort, and it yields empty bytes.
    const auto fixture = [](const char *name) {
        QFile f(QStringLiteral(QUILLFIELD_TEST_DATA "/") + QString::fromLatin1(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    // Eight header bytes followed by filler make the first case.
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const QByteArray real = fixture("producer-xlwt.xls");
    // The workbook stream's records after its first: lengths that run past the stream.
    QByteArray scrambled = real;
    // bof is where that eight-byte pattern is found. The bytes from 12 to 399 past it become 0xFF.
    const qsizetype bof = scrambled.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
    ASSERT_GT(bof, 0);
    for (qsizetype i = bof + 12; i < bof + 400; ++i)
        scrambled[i] = char(0xFF);
    // A text cell naming a shared string far past the table.
    QByteArray farString = real;
    // label is the first match of that four-byte pattern. The four bytes from 10 past it become
    // 0xFF.
    const qsizetype label = farString.indexOf(QByteArray("\xFD\x00\x0A\x00", 4));
    ASSERT_GT(label, 0);
    farString.replace(label + 10, 4, QByteArray(4, char(0xFF)));

    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reader;  // a stand-in for the reader program, or null for the real one
    };
    // The reader cases keep the real bytes and swap in a shell script. One script kills itself,
    // one prints nonsense, one stops before its end line, one sends nan as a number, and one names
    // row 70000, past the last row an .xls holds.
    const Case cases[] = {
        {"garbage after the header", ole + QByteArray(5600, '\x5A'), nullptr},
        {"cut short", real.left(3000), nullptr},
        {"records scrambled", scrambled, nullptr},
        {"a shared string that is not there", farString, nullptr},
        {"a reader that crashes", real, "kill -SEGV $$"},
        {"a reader that answers nonsense", real, "echo hello"},
        {"a reader whose answer is cut short", real, "printf 'quillfield-xls 1\\n1904 0\\nS w a\\nC 0 0 0 n 1\\n'"},
        {"a reader that answers no number", real, "printf 'quillfield-xls 1\\nS w a\\nC 0 0 0 n nan\\nend\\n'"},
        {"a reader that answers a row past the last", real, "printf 'quillfield-xls 1\\nS w a\\nC 70000 0 0 n 1\\nend\\n'"},
    };
    // The guard puts the default reader back however the test leaves, so later tests do not run a
    // script.
    const auto restore = qScopeGuard([] { Spreadsheet::SetXlsReaderProgram({}); });
    int n = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("hostile%1.xls").arg(++n));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // The reader is reset before each case, so the previous case's script never reads this
        // file.
        Spreadsheet::SetXlsReaderProgram({});
        if (c.reader) {
            const QString reader = dir.filePath(QStringLiteral("reader%1").arg(n));
            QFile script(reader);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // The script reads and discards its standard input, then runs the case's command.
            script.write(QByteArray("#!/bin/sh\ncat >/dev/null\n") + c.reader + "\n");
            script.close();
            // Owner read, write and execute let the script be started as a program.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            Spreadsheet::SetXlsReaderProgram(reader);
        }
        QString error;
        EXPECT_FALSE(Spreadsheet::Read(path, &error)) << c.what;
        // Every refusal has the same shape, 无法读取Excel文件（reason）：path, whatever went wrong.
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取Excel文件（"))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("）：") + path)) << c.what << ": " << error.toStdString();
        // The reason is told in Chinese: the reader's and libgsf's English words are not shown.
        const qsizetype open = error.indexOf(QStringLiteral("（"));
        // reason is the text between the first full-width opening parenthesis and the closing
        // parenthesis that comes before the path.
        const QString reason = error.mid(open + 1, error.indexOf(QStringLiteral("）：")) - open - 1);
        // Two Latin words joined by a space would mean an English message got through.
        EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]+ [A-Za-z]+"))))
            << c.what << ": " << error.toStdString();
    }
}
