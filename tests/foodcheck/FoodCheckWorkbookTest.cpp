// The food-check workbooks: the export read back with the spreadsheet reader, and the import of records and items
// with its counts, its refusals and a second import of the same file.
#include "tests/foodcheck/QueryFixture.h"

#include "foodcheck/FoodCheckImport.h"
#include "foodcheck/FoodCheckWorkbook.h"
#include "foundation/query/QueryListModel.h"
#include "foundation/settings/Mylog.h"
#include "platform/ShellOpen.h"
#include "platform/SpreadsheetReader.h"
#include "platform/XlsxWriter.h"
#include "tests/support/OpenpyxlReader.h"
#include "tests/support/Tasks.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {

// The texts of a sheet's rows, cells joined by "|"; every cell must be a text cell.
QStringList sheetTexts(const Spreadsheet::Sheet &sheet)
{
    // Each row becomes one string; empty cells add empty parts, so every row has columnCount
    // parts.
    QStringList out;
    for (int r = 0; r < sheet.rowCount; ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.columnCount; ++c) {
            const Spreadsheet::Cell cell = sheet.cell(r, c);
            // A cell of another kind fails the test but its text is still joined, so the row
            // comparison shows where it went wrong.
            EXPECT_TRUE(cell.kind == Spreadsheet::Cell::Text || cell.isEmpty()) << r << "," << c;
            cells << cell.text;
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

using SheetCells = QList<QStringList>;  // rows of texts; "" leaves a cell empty

// Adds one sheet per entry; empty strings are skipped, so those cells stay empty. An ASSERT
// failure returns from this helper only, and the caller goes on.
void writeWorkbook(const QString &file, const QList<SheetCells> &sheets)
{
    XlsxWriter w(file);
    for (const SheetCells &rows : sheets) {
        ASSERT_TRUE(w.addSheet());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    ASSERT_TRUE(w.writeText(r, c, rows[r][c]));
    }
    ASSERT_TRUE(w.close()) << w.errorText().toStdString();
}

// The record sheet has 8 titles and the item sheet 5; both start with the sample number, which
// links items to records.
const QStringList RecordHeader{QStringLiteral("样本编号（检测编号）"), QStringLiteral("样品大类"),
                               QStringLiteral("样品名称"), QStringLiteral("检测日期"), QStringLiteral("检测单位"),
                               QStringLiteral("检测结果"), QStringLiteral("是否上传"), QStringLiteral("送检日期")};
const QStringList ItemHeader{QStringLiteral("样本编号（检测编号）"), QStringLiteral("检测项目"),
                             QStringLiteral("实测值"), QStringLiteral("检测结论"), QStringLiteral("是否上传")};

}  // namespace

class FoodCheckWorkbookTest : public FoodCheckQueryTest
{
protected:
    void TearDown() override
    {
        // Resets the opener so a fake installed by one test does not reach later tests.
        ShellOpen::SetOpener({});
        FoodCheckQueryTest::TearDown();
    }
    QString import(const QList<SheetCells> &sheets)
    {
        // The workbook is written anew each time, and the presenter is cleared so only this
        // import's messages are returned.
        const QString file = path(QStringLiteral("in.xlsx"));
        writeWorkbook(file, sheets);
        presenter.clear();
        FoodCheckImport::ImportWorkbook(file, FoodCheck::GCType);
        // The record sheet's message comes before the item sheet's, joined by "/".
        return presenter.texts().join(QLatin1Char('/'));
    }
    // A workbook of three new records (one without a sample name), one blank row and one already stored record,
    // and items for two of them, one of an unknown sample, one without a value and one repeated.
    QList<SheetCells> mixedWorkbook()
    {
        // On the record sheet the 5 data rows give 1 existing (OLD), 2 incomplete (N3 and the
        // blank row) and 2 imported (N1, N2).
        return {{RecordHeader,
                 {"N1", "蔬菜类", "白菜", "2026/3/1", "站1", "1", "0", "2026-02-28 08:00"},
                 {"N2", "水果类", "苹果", "2026-03-02 10:00:00", "站1", "2", "", ""},
                 {"N3", "水果类", "", "2026-03-02", "站1", "1", "", ""},
                 {},
                 {"OLD", "水果类", "梨", "2026-03-02", "站1", "1", "", ""}},
                {ItemHeader,
                 {"N1", "铅", "0.1", "1", "0"},
                 {"N1", "铅", "0.2", "1", ""},
                 {"NOPE", "铅", "0.1", "1", ""},
                 {"N2", "镉", "", "2", ""},
                 {"N2", "汞", "0.5", "2", ""}}};
    }
};

TEST_F(FoodCheckWorkbookTest, ExportReadBack)
{
    // The checker kept by the user's ID, as a record made outside the forms keeps it.
    exec(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('261215070028287', '张三', 'zs')"));
    addRecord(QStringLiteral("{R1}"), QStringLiteral("B1"), QStringLiteral("2026-03-01 08:00:00"),
              {{QStringLiteral("SampleName"), QStringLiteral("白菜")}, {QStringLiteral("VerdictID"), 1},
               {QStringLiteral("FarmID"), QStringLiteral("站1")}, {QStringLiteral("CheckUser"), QStringLiteral("261215070028287")}});
    addItem(QStringLiteral("{R1}"), QStringLiteral("铅"), QStringLiteral("0.1"));
    addItem(QStringLiteral("{R1}"), QStringLiteral("镉"), QStringLiteral(""));
    addRecord(QStringLiteral("{R2}"), QStringLiteral("B2"), QStringLiteral("2026-03-02"),
              {{QStringLiteral("VerdictID"), 2}});
    addItem(QStringLiteral("{R2}"), QStringLiteral("汞"), QStringLiteral("0.5"), 2);
    // A second record with the sample number B1 shares its row.
    addRecord(QStringLiteral("{R3}"), QStringLiteral("B1"), QStringLiteral("2026-03-03"),
              {{QStringLiteral("VerdictID"), 1}});
    addItem(QStringLiteral("{R3}"), QStringLiteral("砷"), QStringLiteral("0.01"));
    // Listed, but without items: only on the first sheet.
    addRecord(QStringLiteral("{R4}"), QStringLiteral("B0"), QStringLiteral("2026-03-04"));

    QueryListModel list;
    // The list's order sets the row order of the first sheet: B0, B1 (R1, then R3), B2.
    list.open(QStringLiteral("select * from T_FoodCheck order by BillNo ASC, FoodCheckID"));
    QString opened;
    // The fake opener records the file and reports success, so Export shows no message.
    ShellOpen::SetOpener([&](const QString &target) {
        opened = target;
        return true;
    });
    // Export starts the work on the task runner; WaitAll blocks until the workbook is written and
    // opened.
    ASSERT_TRUE(FoodCheckWorkbook::Export(Tasks::Runner(), ListStatement::Of(list)));
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_TRUE(presenter.texts().isEmpty());
    ASSERT_TRUE(opened.startsWith(path(QStringLiteral("TMP/")))) << opened.toStdString();

    const auto book = Spreadsheet::Read(opened);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->sheets.size(), 2);
    EXPECT_EQ(book->sheets[0].name, QStringLiteral("检测数据"));
    const QStringList records = sheetTexts(book->sheets[0]);
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0], FoodCheckWorkbook::RecordTitles().join(QLatin1Char('|')));
    EXPECT_EQ(records[0].split(QLatin1Char('|')).size(), 21);
    EXPECT_TRUE(records[1].startsWith(QStringLiteral("B0|")));
    EXPECT_TRUE(records[2].startsWith(QStringLiteral("B1|白菜||2026-03-01 08:00:00|")));
    EXPECT_EQ(records[2].split(QLatin1Char('|'))[11], QStringLiteral("站1"));
    EXPECT_EQ(records[2].split(QLatin1Char('|'))[17], QStringLiteral("1"));  // the verdict as its number
    EXPECT_EQ(records[2].split(QLatin1Char('|'))[12], QStringLiteral("张三"));  // the checker by name

    EXPECT_EQ(book->sheets[1].name, QStringLiteral("检测结果"));
    // A project without a value, or not measured in that row, shows 未检出. B2's record and item
    // carry verdict 2, and its row is rated 不合格.
    EXPECT_EQ(sheetTexts(book->sheets[1]),
              QStringList({QStringLiteral("样本编号（检测编号）|铅|镉|砷|汞|综合评定"),
                           QStringLiteral("B1|0.1|未检出|0.01|未检出|合格"),
                           QStringLiteral("B2|未检出|未检出|未检出|0.5|不合格")}));

    // A real consumer reads the same sheets and cells, the checker's name among them.
    QString error;
    // A second, independent reader must see the same sheet names, titles and cells.
    const auto consumed = OpenpyxlReader::Read(opened, &error);
    ASSERT_TRUE(consumed) << error.toStdString();
    ASSERT_EQ(consumed->size(), 2);
    EXPECT_EQ((*consumed)[0].name, QStringLiteral("检测数据"));
    EXPECT_EQ((*consumed)[0].rows.value(0), FoodCheckWorkbook::RecordTitles());
    EXPECT_EQ((*consumed)[0].rows.value(2).value(12), QStringLiteral("张三"));
    EXPECT_EQ((*consumed)[1].rows.value(2).join(QLatin1Char('|')), QStringLiteral("B2|未检出|未检出|未检出|0.5|不合格"));
}

TEST_F(FoodCheckWorkbookTest, ExportRefusals)
{
    QueryListModel list;
    // An empty list is refused at once, with a message and no task started.
    EXPECT_FALSE(FoodCheckWorkbook::Export(Tasks::Runner(), ListStatement::Of(list)));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("您还没有选定数据！"));

    // A station without a program for workbooks: the workbook is saved, and the operator learns where.
    addRecord(QStringLiteral("{R1}"), QStringLiteral("B1"), QStringLiteral("2026-03-01"));
    list.open(QStringLiteral("select * from T_FoodCheck"));
    // An opener that returns false means no program opens the file; Export still succeeds and
    // tells where the file was saved.
    ShellOpen::SetOpener([](const QString &) { return false; });
    presenter.clear();
    EXPECT_TRUE(FoodCheckWorkbook::Export(Tasks::Runner(), ListStatement::Of(list)));
    ASSERT_TRUE(Tasks::WaitAll());
    const QStringList saved = QDir(path(QStringLiteral("TMP"))).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    const QString workbook = path(QStringLiteral("TMP/")) + saved[0];
    EXPECT_TRUE(Spreadsheet::Read(workbook));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("文件已保存：%1\n本机没有设置打开.xlsx文件的程序。")
                                                 .arg(QDir::toNativeSeparators(workbook))});

    // A workbook that cannot be written (TMP is a file) is a failure.
    QDir(path(QStringLiteral("TMP"))).removeRecursively();
    QFile blocker(path(QStringLiteral("TMP")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    presenter.clear();
    // Export still returns true because the task was started; the write failure is reported by the
    // task, with a message and an ExcelError log entry.
    EXPECT_TRUE(FoodCheckWorkbook::Export(Tasks::Runner(), ListStatement::Of(list)));
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("转存Excel失败！")});
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("ExcelError"));
}

TEST_F(FoodCheckWorkbookTest, MoreRecordsThanSQLiteBindsAtOnce)
{
    // The connection takes only a few bound values, so that a value per listed record would fail.
    auto *handle = *static_cast<sqlite3 *const *>(db().adoConn().driver()->handle().data());
    // sqlite3_limit returns the previous limit, kept here to be restored after the write.
    const int limit = sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, 8);
    // Twenty records against a limit of 8 bound values: binding one value per record would fail.
    for (int i = 0; i < 20; ++i)
        addRecord(QStringLiteral("K%1").arg(i), QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')),
                  QStringLiteral("2026-03-01"));
    addItem(QStringLiteral("K19"), QStringLiteral("铅"), QStringLiteral("0.1"));
    QueryListModel list;
    list.open(QStringLiteral("select * from T_FoodCheck"));
    EXPECT_NO_THROW(FoodCheckWorkbook::Write(ListStatement::Of(list), path(QStringLiteral("many.xlsx"))));
    // The limit is restored before anything else uses the connection.
    sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, limit);
    const auto book = Spreadsheet::Read(path(QStringLiteral("many.xlsx")));
    ASSERT_TRUE(book);
    EXPECT_EQ(sheetTexts(book->sheets.value(1)).value(1), QStringLiteral("B19|0.1|不合格"));
}

TEST_F(FoodCheckWorkbookTest, ImportCountsAndASecondImport)
{
    // The dictionary entry for 铅 supplies the standard, limit and unit copied into the imported 铅
    // item.
    exec(QStringLiteral("INSERT INTO T_CheckProject (CheckProjectID, CheckProject, CheckStandard, StandardValue, Unit) "
                        "VALUES ('P1', '铅', 'GB 2762', '<=0.3', 'mg/kg')"));
    addRecord(QStringLiteral("{OLD}"), QStringLiteral("OLD"), QStringLiteral("2026-03-01"));

    // The second message is the item sheet's counts for the rows of mixedWorkbook.
    EXPECT_EQ(import(mixedWorkbook()),
              QStringLiteral("检测数据共5条，已存在1条，不完整数据2条，导入2条/检测数据共5条，已存在1条，不完整数据1条，导入2条"));
    // Records: the family, a time-stamp key, dates in the stored form, the raw sent flag.
    EXPECT_EQ(column(QStringLiteral("select BillNo || '|' || CheckType || '|' || length(FoodCheckID) || '|' || CheckDate "
                                    "|| '|' || ifnull(SONGJIANDATE, '-') || '|' || ifnull(IsSend, '-') from T_FoodCheck "
                                    "where BillNo like 'N%' order by BillNo")),
              QStringList({QStringLiteral("N1|2|17|2026-03-01 00:00:00|2026-02-28 08:00:00|0"),
                           QStringLiteral("N2|2|17|2026-03-02 10:00:00|-|-")}));
    EXPECT_EQ(column(QStringLiteral("select FoodCheckID from T_FoodCheck where BillNo = 'N1'")).value(0),
              QStringLiteral("20260305090807654"));
    // Items: the project's limits from the dictionary (none for an unknown project).
    EXPECT_EQ(column(QStringLiteral("select f.BillNo || '|' || i.CheckProject || '|' || i.ResultValue || '|' || "
                                    "ifnull(i.CheckStandard, '-') || '|' || ifnull(i.StandardValue, '-') || '|' || "
                                    "ifnull(i.Unit, '-') || '|' || i.VerdictID || '|' || length(i.FoodCheckItemID) "
                                    "from T_FoodCheckItem i join T_FoodCheck f on f.FoodCheckID = i.FoodCheckID "
                                    "order by f.BillNo")),
              QStringList({QStringLiteral("N1|铅|0.1|GB 2762|<=0.3|mg/kg|1|17"),
                           QStringLiteral("N2|汞|0.5|-|-|-|2|17")}));

    // The same file again: every complete row exists now.
    EXPECT_EQ(import(mixedWorkbook()),
              QStringLiteral("检测数据共5条，已存在3条，不完整数据2条，导入0条/检测数据共5条，已存在3条，不完整数据1条，导入0条"));
    // This fixture's count takes a table name: the 3 records are OLD, N1 and N2.
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 3);
    EXPECT_EQ(count(QStringLiteral("T_FoodCheckItem")), 2);
}

TEST_F(FoodCheckWorkbookTest, ImportRefusals)
{
    const QString failed = QStringLiteral("数据导入失败，请重试");
    QList<SheetCells> noResult = mixedWorkbook();
    // Renaming the 检测结果 title makes every record row incomplete, so no record and hence no item is
    // imported.
    noResult[0][0][5] = QStringLiteral("结果");
    struct {
        const char *name;
        QList<SheetCells> sheets;
        QString texts;
    } cases[] = {
        {"a header without 检测结果 imports no record", noResult,
         QStringLiteral("检测数据共5条，已存在0条，不完整数据5条，导入0条/检测数据共5条，已存在0条，不完整数据0条，导入0条")},
        {"empty sheets", {{RecordHeader}, {}},
         QStringLiteral("没有导入检测数据！/没有导入检测结果！")},
        {"text under 是否上传 refuses the record sheet",
         {{RecordHeader, {"N1", "蔬菜类", "白菜", "2026-03-01", "站1", "1", "是"}}, {ItemHeader}}, failed},
        {"text under 检测结论 refuses the item sheet",
         {{RecordHeader, {"N1", "蔬菜类", "白菜", "2026-03-01", "站1", "1"}}, {ItemHeader, {"N1", "铅", "0", "合格"}}},
         QStringLiteral("检测数据共1条，已存在0条，不完整数据0条，导入1条/") + failed},
        {"a date that is no date",
         {{RecordHeader, {"N9", "蔬菜类", "白菜", "三月一日", "站1", "1"}}, {ItemHeader}}, failed},
        {"one sheet", {{RecordHeader, {"N8", "蔬菜类", "白菜", "2026-03-01", "站1", "1"}}}, failed},
    };
    for (const auto &c : cases) {
        // Each case starts from empty tables, so its counts and the zero-record check are its own.
        exec(QStringLiteral("delete from T_FoodCheckItem"));
        exec(QStringLiteral("delete from T_FoodCheck"));
        EXPECT_EQ(import(c.sheets), c.texts) << c.name;
        // A failed sheet writes no records and logs an ExcelError entry.
        if (c.texts == failed) {
            EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0) << c.name;
            EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("ExcelError")) << c.name;
        }
    }
    // The refusal names the sheet's row and title in the log.
    exec(QStringLiteral("delete from T_FoodCheck"));
    import({{RecordHeader, {"N1", "蔬菜类", "白菜", "2026-03-01", "站1", "1", "是"}}, {ItemHeader}});
    const QString logged = Mylog::ReadLast(0).value(0).message;
    EXPECT_TRUE(logged.contains(QStringLiteral("第2行")) && logged.contains(QStringLiteral("是否上传")))
        << logged.toStdString();

    // A file that is no workbook.
    writeFile(QStringLiteral("junk.xls"), QByteArray("not a workbook"));
    presenter.clear();
    FoodCheckImport::ImportWorkbook(path(QStringLiteral("junk.xls")), FoodCheck::GCType);
    EXPECT_EQ(presenter.texts(), QStringList{failed});
}
