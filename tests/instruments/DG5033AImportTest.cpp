// The DG5033A reader's export file: the CSV reader from small files, and the import through the open-file dialog
// and the plain message box of the scripted presenter.
#include "foundation/text/Gbk.h"
#include "foundation/settings/Mylog.h"
#include "instruments/DATAChecker.h"
#include "instruments/DG5033AFile.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// A DG5033A export: four lines of heading, then the eight plate rows with the row letter in column 1, the value of
// plate column c in column 2c and a well name in the columns between, then a trailing line.
QByteArray exportFile(const std::function<QString(int row, int column)> &cell)
{
    QStringList lines{"DG5033A型酶联免疫检测仪,,\"报告, 第1页\"", "日期,2026-12-14", "", "孔,1,,2"};
    for (int r = 0; r < 8; ++r) {
        QStringList fields{QString(QChar('A' + r))};
        for (int c = 0; c < 12; ++c)
            fields << cell(r, c) << QStringLiteral("%1%2").arg(QChar('A' + r)).arg(c + 1);
        lines << fields.join(',');
    }
    lines << "结束";
    return Gbk::encode(lines.join("\r\n") + "\r\n");
}

// The content with line `index` (0-based) cut to its first `fields` fields, or with the lines from `index` on
// left out when `fields` is 0.
QByteArray cutLine(const QByteArray &content, int index, int fields)
{
    QList<QByteArray> lines = content.split('\n');
    if (fields == 0)
        return lines.mid(0, index).join('\n') + '\n';
    lines[index] = lines[index].split(',').mid(0, fields).join(',') + '\r';
    return lines.join('\n');
}

QString od(int r, int c)
{
    return QString::number(0.1 + 0.01 * (c * 8 + r), 'f', 3);
}

}  // namespace

TEST(DG5033AFileTest, PlateColumnByColumnOrTheFirstBadCell)
{
    QVector<double> plate(96);
    for (int k = 0; k < 96; ++k)
        plate[k] = od(k % 8, k / 8).toDouble();
    QVector<double> withEmpty = plate;
    withEmpty[2 * 8 + 1] = 0;  // B3
    QVector<double> quoted = plate;
    quoted[8 * 11 + 7] = 1.5;  // H12

    struct Case {
        const char *what;
        QByteArray content;
        std::variant<QVector<double>, QString> expected;
    } cases[] = {
        {"the export", exportFile(od), plate},
        {"an empty cell reads 0, blanks are trimmed",
         exportFile([](int r, int c) { return r == 1 && c == 2 ? QString("  ") : " " + od(r, c) + " "; }), withEmpty},
        {"a quoted number",
         exportFile([](int r, int c) { return r == 7 && c == 11 ? QString("\"1.5\"") : od(r, c); }), quoted},
        {"a cell that is no number",
         exportFile([](int r, int c) { return r == 2 && c == 2 ? QString("阳性") : od(r, c); }),
         QString("row 7, column 6: '阳性' is not a number")},
        {"a quoted comma makes no new column",
         exportFile([](int r, int c) { return r == 0 && c == 0 ? QString("\"0,1\"") : od(r, c); }),
         QString("row 5, column 2: '0,1' is not a number")},
        {"too few rows", cutLine(exportFile(od), 9, 0), QString("row 10, column 2: the cell is missing")},
        {"a short row", cutLine(exportFile(od), 8, 23), QString("row 9, column 24: the cell is missing")},
        {"quotes doubled inside a quoted cell", exportFile([](int r, int c) {
             return r == 0 && c == 1 ? QString("\"\"\"0.2\"\"\"") : od(r, c);
         }),
         QString("row 5, column 4: '\"0.2\"' is not a number")},
        {"empty", QByteArray(), QString("row 5, column 2: the cell is missing")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DG5033AFile::Result result = DG5033AFile::parse(c.content);
        if (const auto *values = std::get_if<QVector<double>>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<QVector<double>>(result)) << std::get<1>(result).text().toStdString();
            EXPECT_EQ(std::get<QVector<double>>(result), *values);
        } else {
            ASSERT_TRUE(std::holds_alternative<DG5033AFile::Refusal>(result));
            EXPECT_EQ(std::get<DG5033AFile::Refusal>(result).text(), std::get<QString>(c.expected));
        }
    }
}

class DG5033AImport : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        title = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName("食品质量安全检测平台");
        checker.setDriverType(TDriverType::DG5033A);
        checker.OnReceiveDG5033AData = [this](const QVector<double> &v, int n) {
            values = v;
            count = n;
        };
    }
    void TearDown() override
    {
        QGuiApplication::setApplicationDisplayName(title);
        EXPECT_FALSE(presenter.pendingAnswers());
        ProgramFolderTest::TearDown();
    }
    // Imports the file the user picks; the plain box's texts.
    QStringList import(const QString &picked)
    {
        presenter.clear();
        presenter.answerFile(picked);
        checker.ImportDG5033AFile();
        for (const ScriptedPresenter::Shown &shown : presenter.shown()) {
            EXPECT_EQ(shown.caption, "食品质量安全检测平台");
            EXPECT_EQ(shown.icon, MessageIcon::None);
        }
        return presenter.texts();
    }

    QString title;
    TgzDATAChecker checker;  // the file import needs no link
    QVector<double> values;
    int count = -1;
};

TEST_F(DG5033AImport, FileDialogMessagesAndThePlate)
{
    writeFile("plate.csv", exportFile(od));
    writeFile("plate.CSV", exportFile(od));
    writeFile("bad.csv", exportFile([](int r, int c) { return r == 3 && c == 5 ? QString("x") : od(r, c); }));

    EXPECT_TRUE(import(QString()).isEmpty());  // cancelled
    EXPECT_EQ(presenter.fileRequests.last().filter, "DG5033A型酶联免疫检测仪数据(*.csv)|*.csv");
    EXPECT_EQ(import(path("plate.CSV")), QStringList{"请选择检测仪导出的数据文件！"});  // ".csv" as written
    EXPECT_EQ(import(path("gone.csv")), QStringList{"数据文件不存在！"});
    EXPECT_EQ(import(path("bad.csv")), QStringList{"请选择检测仪导出的数据文件！"});
    const LogRecord logged = Mylog::ReadLast(0).value(0);
    EXPECT_EQ(logged.category, "ImportDG5033AFile");
    EXPECT_TRUE(logged.message.endsWith("row 8, column 12: 'x' is not a number")) << logged.message.toStdString();
    EXPECT_EQ(count, -1);

    EXPECT_TRUE(import(path("plate.csv")).isEmpty());
    EXPECT_EQ(count, 96);
    ASSERT_EQ(values.size(), 96);
    EXPECT_EQ(values[0], 0.1);  // A1
    EXPECT_EQ(values[1], 0.11);  // B1: column by column
    EXPECT_EQ(values[95], od(7, 11).toDouble());
}
