// The bridge into the real report library: loading, missing exports, start and exit around each call, and a
// database the library cannot open.
#include "tests/reports/ReportsFixture.h"

#include "foundation/settings/Mylog.h"
#include "foundation/shell/ShowReport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

namespace {
// Names and Values are parallel lists: each value is quoted as a SQL literal for the name at the
// same index.
const QStringList Names = {QStringLiteral("CheckUnit"), QStringLiteral("specials")};
const QStringList Values = {QStringLiteral("'城东检测站'"), QStringLiteral("'大白菜'")};
}  // namespace

TEST_F(ReportsTest, MissingLibraryRaisesLoadErrorAndShowsNothing)
{
    // With the link gone the bridge cannot load anything, so it throws before any viewer or
    // message box is reached.
    QFile::remove(path(QStringLiteral("libNORVEXreports.so")));
    try {
        TShowReport::ShowRpCheckResult(Names, Values);
        FAIL() << "no EDLLLoadError";
    } catch (const EDLLLoadError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("不能装载动态连接库!"));
    }
    EXPECT_TRUE(viewer.reports.isEmpty());
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(ReportsTest, UnloadableFileRaisesLoadError)
{
    QFile::remove(path(QStringLiteral("libNORVEXreports.so")));
    // A plain text file under the library's name fails to load in the same way as a missing one.
    writeFile(QStringLiteral("libNORVEXreports.so"), "not a library");
    EXPECT_THROW(TShowReport::ShowRpCheckTran(QStringLiteral("x")), EDLLLoadError);
}

TEST_F(ReportsTest, MissingExportDoesNothingAndRunsNoStart)
{
    // The stub exports only start and exit. Both counters start at "0" so the test can see whether
    // start ran.
    installLibrary(QStringLiteral(NORVEXSTUB_MODULE));
    qputenv("NORVEXSTUB_STARTS", "0");
    qputenv("NORVEXSTUB_EXITS", "0");
    TShowReport::ShowRpCheckResult(Names, Values);
    TShowReport::BatchPrintCheckResult(Names, {Values});
    // Start stays uncalled, so the bridge checks for the report export before it calls start.
    EXPECT_EQ(qEnvironmentVariableIntValue("NORVEXSTUB_STARTS"), 0);
    EXPECT_TRUE(presenter.shown().isEmpty());
    EXPECT_TRUE(viewer.reports.isEmpty());
}

TEST_F(ReportsTest, EachCallOpensAndClosesItsOwnConnection)
{
    // The program's own connection is opened first so the test can check that the library's
    // connection neither replaces nor closes it.
    db();
    TShowReport::ShowRpCheckResult(Names, Values);
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("NORVEXreports")));
    TShowReport::ShowRpCheckResult(Names, Values);
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("NORVEXreports")));
    ASSERT_EQ(viewer.reports.size(), 2);
    EXPECT_EQ(viewer.connectionOpen, QList<bool>({true, true}));
    // The program's own connection is untouched by the library's.
    EXPECT_TRUE(db().adoConn().isOpen());
    EXPECT_EQ(terminateRequests, 0);
}

TEST_F(ReportsTest, UnopenableDatabaseIsShownLoggedAndEndsTheProgramAfterTheReport)
{
    // The database file is removed, so the library's connection fails while the report itself
    // still runs.
    QFile::remove(path(QStringLiteral("NORVEXdb.mdb")));
    TShowReport::ShowRpCheckResult(Names, Values);
    ASSERT_FALSE(presenter.shown().isEmpty());
    // The operator reads in Chinese what is wrong with which file; the log keeps the driver's own text.
    const auto &box = presenter.shown().first();
    EXPECT_EQ(box.caption, QStringLiteral("错误提示"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("数据库配置错误！\r\n"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(path(QStringLiteral("NORVEXdb.mdb")))))
        << box.text.toStdString();
    EXPECT_EQ(terminateRequests, 1);
    // The export still ran.
    EXPECT_EQ(viewer.reports.size(), 1);
    const auto log = Mylog::ReadLast(0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().category, QStringLiteral("ConfigAccessError"));
    // The failed open must not leave a new empty database file behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("NORVEXdb.mdb")))) << "the library must not make a database";
}
