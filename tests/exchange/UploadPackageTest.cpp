/*
 * Checks the upload package writers from start to finish. Rows are inserted into the fixture's
 * SQLite database, a writer copies the selected rows into a package file, and the file's bytes are
 * compared with what PackageLines' header() and line() build. Each value is written as
 * UploadPackage::ValueText makes it. Clock::setNow must come before a writer or NewPackagePath,
 * since the upload date and the file name both take the clock's time.
 */
#include "exchange/UploadPackage.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "tests/exchange/PackageLines.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

using namespace PackageLines;

class UploadPackageTest : public ProgramFolderTest
{
protected:
    // A failed statement is named in the failure message; the fatal assertion returns from this
    // helper only, as gtest does in any helper.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(db().ExecSQL(sql, false, params)) << sql.toStdString();
    }
    QString file() const { return path(QStringLiteral("package.txt")); }
    QByteArray written() const { return readFile(QStringLiteral("package.txt")); }
};

TEST_F(UploadPackageTest, DailyReportBytes)
{
    // The bound Source text holds CR, LF and a \x14 byte, and all of them are gone in the expected
    // line; the second row has NULLs and IsSend 1.
    exec(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID, CheckUnitID, GreatKind, LittleKind, SampleName, "
                        "VerdictID, Amount, UseUnitID, CheckDate, Result, CheckUser, Source, IsSend) VALUES "
                        "('{A}', 'S001', '蔬菜类', '叶菜', '白菜', 1, 12.5, 1, '2024-05-01', '销毁', '张三', "
                        "?, 0), ('{B}', 'S001', NULL, NULL, '萝卜', 2, 3.0, NULL, NULL, NULL, NULL, NULL, 1)"),
         {QStringLiteral("本地\r\n基地\n东\r区\x14一")});

    // An empty condition selects every row, so {B} is packed although its IsSend is already 1.
    const PackageResult r = WriteDailyReportPackage(QStringLiteral("S001"), QStringLiteral("pw"), file(), QString());

    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.packedKeys, (QStringList{QStringLiteral("{A}"), QStringLiteral("{B}")}));
    // A date-only CheckDate gains 00:00:00, a NULL date is written as Zero, other NULLs as empty
    // fields, and 3.0 as 3.
    EXPECT_EQ(written(),
              header("v1DayReport") +
                  line({"{A}", "S001", "蔬菜类", "叶菜", "白菜", "1", "12.5", "1", "2024-05-01 00:00:00", "销毁",
                        "张三", "本地基地东区一"}) +
                  line({"{B}", "S001", "", "", "萝卜", "2", "3", "", Zero, "", "", ""}));
    // The file carries the station password: the owner alone may read it.
    EXPECT_EQ(QFileInfo(file()).permissions() & 0x0077, QFile::Permissions{});
}

// The writer puts texts, numbers, NULL and stored date-times into a line straight from SQLite: each line is what
// ValueText() makes of the values QSqlQuery reads, whatever the storage class of a value; the upload date is the
// time the package is made.
TEST_F(UploadPackageTest, EveryStorageClassIsWrittenAsValueTextWritesIt)
{
    // The rows mix integer, real, text, blob and NULL values. The expected lines are read back
    // through QSqlQuery, so the test ties the writer to ValueText rather than to fixed strings.
    exec(QStringLiteral(
        "INSERT INTO T_VRESULT (VRESULTID, CHECKUNIT, RATE, TIMEDO, UPLOADDATE, PRODUCEDATE, SONGJIANDATE, PRODUCER, "
        "COMPANY, SONGJIANBASENUM, UseUnitID, Descript, DealWithAmount, DealWithUnitID, SampleNo) VALUES "
        "(1, '检测站', 12.5, '2024-05-01 08:03:04', NULL, '2024-05-01', NULL, '', '  ', 3.0, 'abc', ?, 1e-5, x'41', "
        "'0012'), "
        "(2, NULL, NULL, NULL, '2024-05-02 00:00:00', NULL, '2024-05-03', 'O''Brien', ?, 1e20, 7, NULL, -0.5, 3, "
        "NULL)"),
         {QStringLiteral("备注\r\n第二行\x14完"), QStringLiteral("😀 农贸市场")});

    Clock::setNow(QDateTime(QDate(2024, 5, 4), QTime(10, 11, 12)));
    WritePesticidePackage(QStringLiteral("S001"), QStringLiteral("pw"), file(), QStringLiteral("ORDER BY VRESULTID"));

    QByteArray expected = header("v2010_1");
    // UPLOADDATE is the one value the writer does not take from the row.
    const int uploadDate = int(UploadPackage::PesticideColumnNames().indexOf(QStringLiteral("UPLOADDATE")));
    QSqlQuery q(dmPublic->Database());
    ASSERT_TRUE(q.exec(UploadPackage::PesticideSelect() + QStringLiteral(" ORDER BY VRESULTID")));
    while (q.next()) {
        QStringList values;
        // Each expected line is built from the first 27 columns of the select.
        for (int i = 0; i < 27; ++i)
            values << (i == uploadDate ? QStringLiteral("2024-05-04 10:11:12")
                                       : UploadPackage::ValueText(q.value(i), UploadPackage::PesticideColumnIsDate(i)));
        expected += line(values);
    }
    EXPECT_EQ(written(), expected);
    // Only the header's and the rows' own breaks are counted here, so the CR/LF inside the bound
    // Descript text was not written.
    EXPECT_EQ(written().count("\r\n"), 5);
}

TEST_F(UploadPackageTest, ConditionTakesBoundValuesAndAnEmptySelectionLeavesTheHeader)
{
    exec(QStringLiteral("INSERT INTO T_StatDaily (StatDailyID, CheckDate, IsSend) VALUES ('{A}', '2024-05-01', 1)"));
    // The list binds '2024-01-01' to the ? placeholder; the only row has IsSend 1, so just the
    // header is written.
    const PackageResult r = WriteDailyReportPackage(QStringLiteral("S001"), QStringLiteral("pw"), file(),
                                                    QStringLiteral("WHERE (IsSend = 0 OR IsSend IS NULL) AND "
                                                                   "CheckDate >= ?"),
                                                    {QStringLiteral("2024-01-01")});
    EXPECT_EQ(r.packedKeys, QStringList());
    EXPECT_EQ(written(), header("v1DayReport"));
}

TEST_F(UploadPackageTest, DatabaseErrorIsAFailureOfEveryWriter)
{
    db();
    for (auto writer : {WritePesticidePackage, WriteOthersPackage, WriteGCPackage, WriteDailyReportPackage,
                        WriteMBYPackage}) {
        // A condition on a missing column fails the query. Each writer throws AppError, and by
        // then the file already begins with its opening bytes.
        EXPECT_THROW(writer(QStringLiteral("S001"), QStringLiteral("pw"), file(), QStringLiteral("WHERE NoSuch = 1"), {}),
                     AppError);
        EXPECT_TRUE(written().startsWith("\x14\x13\x12\r\n"));
    }
    // A path inside a folder that does not exist cannot be opened, which is also an AppError.
    EXPECT_THROW(WriteGCPackage(QStringLiteral("S001"), QStringLiteral("pw"), path(QStringLiteral("none/x.txt")),
                                QString()),
                 AppError);
}

TEST_F(UploadPackageTest, NewPackagePathIsInAnOwnerOnlyWorkingFolder)
{
    // The name is UDF plus the clock as yyMMddhhmmsszzz, so 08:03:04.056 gives 080304056 after
    // 240501.
    Clock::setNow(QDateTime(QDate(2024, 5, 1), QTime(8, 3, 4, 56)));
    const QString p = UploadPackage::NewPackagePath();
    EXPECT_EQ(p, path(QStringLiteral("datatrans/UDF240501080304056.txt")));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("datatrans"))).permissions() & 0x0077, QFile::Permissions{});
}

// NULL or empty dates become 1899-12-30 00:00:00 and loose dates are padded. Doubles take their
// shortest text: 0.1 + 0.2 gives 0.3 and 0.00001 gives 1E-5. CR, LF and \x14 are dropped from
// texts.
TEST(UploadValueTest, ValueTexts)
{
    using UploadPackage::ValueText;
    EXPECT_EQ(ValueText(QVariant(), true), QStringLiteral("1899-12-30 00:00:00"));
    EXPECT_EQ(ValueText(QString(), true), QStringLiteral("1899-12-30 00:00:00"));
    EXPECT_EQ(ValueText(QStringLiteral("2024-5-1 8:3:4"), true), QStringLiteral("2024-05-01 08:03:04"));
    EXPECT_EQ(ValueText(QStringLiteral("2024-05-01"), true), QStringLiteral("2024-05-01 00:00:00"));
    EXPECT_EQ(ValueText(QVariant(), false), QString());
    EXPECT_EQ(ValueText(45.678, false), QStringLiteral("45.678"));
    EXPECT_EQ(ValueText(0.1 + 0.2, false), QStringLiteral("0.3"));
    EXPECT_EQ(ValueText(50.0, false), QStringLiteral("50"));
    EXPECT_EQ(ValueText(0.00001, false), QStringLiteral("1E-5"));
    EXPECT_EQ(ValueText(qlonglong(123), false), QStringLiteral("123"));
    EXPECT_EQ(ValueText(QStringLiteral("a\r\nb\nc\rd\x14"
                                       "e"),
                        false),
              QStringLiteral("abcde"));
}
