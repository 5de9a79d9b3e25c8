// The report library's own connection under a power cut (tests/support/PowerCut): what the library writes (the
// dates of an entrustment's task notice) is on the disk when its statement returns, as the program's writes are.
#include "tests/reports/ReportsFixture.h"

#include "tests/support/PowerCut.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

class LibraryPowerCutTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        cut = std::make_unique<PowerCut>(folder());
    }
    void TearDown() override
    {
        ReportsTest::TearDown();
        cut.reset();
    }
    std::unique_ptr<PowerCut> cut;
};

}  // namespace

TEST_F(LibraryPowerCutTest, TheLibrarysWritesAreWholeAfterThemAndWholeOrAbsentAtEachSync)
{
    exec(QStringLiteral("INSERT INTO T_CheckProxy (CheckProxyID, CheckProxyNo, TaskMemo) VALUES ('{P1}', 'W1', '旧')"));
    startLibrary();
    const auto save = [] {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("NORVEXreports"), false));
        return q.exec(QStringLiteral("update T_CheckProxy set GiveTaskDate = '2026-03-05', TaskMemo = '三日内完成' "
                                     "where CheckProxyID = '{P1}'"));
    };
    EXPECT_EQ(cut->CheckCuts(save,
                             [](const QString &disk) {
                                 return PowerCut::DatabaseHeld(
                                     disk + QStringLiteral("/NORVEXdb.mdb"),
                                     QStringLiteral("select TaskMemo from T_CheckProxy where CheckProxyID = '{P1}';"),
                                     QStringLiteral("三日内完成"), QStringLiteral("旧"));
                             }),
              "");
    exitLibrary();
}
