#include "exchange/LedBoard.h"
#include "exchange/forms/LED.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/Mylog.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

class LedBoardTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        db().ExecSQL("insert into T_SPECIALS (SpecialsID, Specials) values ('S1', '白菜')", true);
    }
    void pesticide(const QString &time, const QVariant &rate, const QString &company = "甲市场")
    {
        db().ExecSQL("insert into T_VRESULT (SpecialsID, RATE, TIMEDO, COMPANY) values ('S1', ?, ?, ?)", true,
                     {rate, time, company});
    }
    void foodCheck(const QString &id, const QString &date, const QVariant &verdict, const QStringList &values)
    {
        db().ExecSQL("insert into T_FoodCheck (FoodCheckID, SampleName, CheckDate, VerdictID, Company) "
                     "values (?, '猪肉', ?, ?, '乙商行')",
                     true, {id, date, verdict});
        for (int i = 0; i < values.size(); ++i)
            db().ExecSQL("insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID, ResultValue) values (?, ?, ?)",
                         true, {id + QString::number(i), id, values[i]});
    }
    QStringList today()
    {
        QList<LedBoard::Row> rows;
        QString error;
        EXPECT_TRUE(LedBoard::TodayRows(Clock::now().date(), rows, &error)) << error.toStdString();
        QStringList out;
        for (const LedBoard::Row &r : rows)
            out << QStringList{r.name, r.value, r.verdict, r.company}.join('|');
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(LedBoardTest, TodaysRowsAtTheBoundaries)
{
    // The day window's ends, stored with and without a time.
    pesticide("2026-03-09 23:59:59", 10);  // out
    pesticide("2026-03-10", 20);
    pesticide("2026-03-10 00:00:00", 30);
    pesticide("2026-03-11 00:00:00", 50);    // the next midnight is in; 50 is no fail
    pesticide("2026-03-11", 50.1);           // a date-only next day sorts before its midnight
    pesticide("2026-03-11 00:00:01", 40);    // out
    pesticide("2026-03-10 12:00:00", 50, "甲市场");  // the same row again: once
    foodCheck("F1", "2026-03-10 08:00:00", 1, {"0.01", "阴性"});
    foodCheck("F2", "2026-03-10 09:00:00", 2, {});  // no items: one line, empty value
    foodCheck("F3", "2026-03-10 10:00:00", 7, {"1"});  // no known verdict: left out
    foodCheck("F4", "2026-03-10 11:00:00", QVariant(), {"2"});
    foodCheck("F5", "2026-03-11 00:00:00", 1, {"0.01"});  // the same as F1's first item: once
    QStringList expected{"白菜|20|合格|甲市场",  "白菜|30|合格|甲市场",  "白菜|50.1|不合格|甲市场", "白菜|50|合格|甲市场",
                         "猪肉|0.01|合格|乙商行", "猪肉||不合格|乙商行", "猪肉|阴性|合格|乙商行"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(today(), expected);
}

TEST_F(LedBoardTest, BoardFileFromTheTemplate)
{
    // The shipped template: a title and a caption row.
    const QByteArray shipped = readFile("leddata.csv");
    EXPECT_EQ(shipped, Gbk::encode(",今日检测结果公示,,,\r\n,样品名称,检测值,检测结论,被检单位\r\n"));

    // No result today: the template unchanged, byte for byte.
    writeFile("leddata.csv", Gbk::encode("No.,Title \"A\"\n,x"));  // even one the writer would quote otherwise
    LedBoard::Board empty;
    ASSERT_TRUE(empty.Load(LedBoard::TemplateFile()));
    empty.Fill({});
    ASSERT_TRUE(empty.Save(LedBoard::OutputFile()));
    EXPECT_EQ(readFile("nowcheck.csv"), Gbk::encode("No.,Title \"A\"\n,x"));

    // Rows from line 2 on, columns 1 to 4; column 0 kept; fields with a comma or quote quoted; template lines
    // beyond the rows dropped.
    writeFile("leddata.csv", Gbk::encode(",看板\r\n,名称,值,结论,单位,备注\r\n9,旧,,,,\r\n8,旧,,,,\r\n7,旧,,,,\r\n"));
    LedBoard::Board board;
    ASSERT_TRUE(board.Load(LedBoard::TemplateFile()));
    board.Fill({{"白菜", "50.1", "不合格", "张三,李四"}, {"\"好\"菜", "", "合格", "乙"}});
    ASSERT_TRUE(board.Save(LedBoard::OutputFile()));
    EXPECT_EQ(readFile("nowcheck.csv"), Gbk::encode(",看板,,,,\r\n,名称,值,结论,单位,备注\r\n"
                                                    "9,白菜,50.1,不合格,\"张三,李四\",\r\n"
                                                    "8,\"\"\"好\"\"菜\",,合格,乙,\r\n"));
}

TEST_F(LedBoardTest, WindowWritesTheBoard)
{
    pesticide("2026-03-10 09:00:00", 62.5);
    TfrmLED::beforeExec = [](TfrmLED &form) {
        EXPECT_EQ(form.windowTitle(), "今日显示数据");
        EXPECT_EQ(form.Button1->text(), "确 定");
        EXPECT_EQ(form.EasyGrid1->rowCount(), 3);
        EXPECT_EQ(form.EasyGrid1->item(2, 2)->text(), "62.5");
        EXPECT_EQ(form.EasyGrid1->item(2, 3)->text(), "不合格");
        EXPECT_EQ(form.EasyGrid1->rowHeight(2), 30);
        QTimer::singleShot(0, &form, [&form] { form.Button1->click(); });
    };
    TfrmLED::ShowLEDExportForm(nullptr);
    TfrmLED::beforeExec = {};
    EXPECT_EQ(presenter.texts(), QStringList{"更新成功"});
    EXPECT_EQ(readFile("nowcheck.csv"),
              Gbk::encode(",今日检测结果公示,,,\r\n,样品名称,检测值,检测结论,被检单位\r\n,白菜,62.5,不合格,甲市场\r\n"));

    // A board file that cannot be written: nothing shown, the window stays open, the cause logged.
    QFile::remove(path("nowcheck.csv"));
    QDir(folder()).mkdir("nowcheck.csv");
    TfrmLED form;
    form.show();
    form.Button1Click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(presenter.texts(), QStringList{"更新成功"});
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, "LEDExport");

    // A missing template: an empty board with today's rows, logged.
    QFile::remove(path("leddata.csv"));
    TfrmLED bare;
    EXPECT_EQ(bare.EasyGrid1->rowCount(), 3);
    EXPECT_EQ(bare.EasyGrid1->item(2, 1)->text(), "白菜");
}
