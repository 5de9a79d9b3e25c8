// A microplate test under a power cut (tests/support/PowerCut): the test row with a food-check record and item per
// sample is on the disk once it is saved, and whole or absent at every sync inside the save.
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "microplate/MBYModel.h"
#include "tests/support/PowerCut.h"
#include "tests/support/ProgramFolderFixture.h"


namespace {

// Adds a PowerCut over the program folder. It also seeds what the save needs: project P01, a
// registration ID and a pinned clock.
class MicroplatePowerCutTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        cut = std::make_unique<PowerCut>(folder());
        // Without this T_CheckProject row, the Solution's CheckProjectID "P01" would name no
        // project.
        db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject, Unit) values "
                                    "('P01', '克伦特罗', 'μg/kg')"),
                     false);
        MyReg::WriteSystemString(QStringLiteral("MyRegID"), QStringLiteral("3301000042"));
        // Pins Clock's current time, so every replay of the save under a cut sees the same time.
        Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(9, 30, 5)));
    }
    void TearDown() override
    {
        ProgramFolderTest::TearDown();
        cut.reset();
    }
    std::unique_ptr<PowerCut> cut;
};

}  // namespace

TEST_F(MicroplatePowerCutTest, ASavedTestIsWholeAfterItAndWholeOrAbsentAtEachSync)
{
    MBYMod model;
    model.SolutionName = QStringLiteral("克伦特罗");
    model.Solution.CheckProjectID = QStringLiteral("P01");
    model.Solution.RowSNum = 6;
    // Two standards as {OD, concentration} and a constant-first linear coefficient pair. They
    // agree with the curve text that is passed to the save.
    model.Standards = {{0.5, 0}, {0.25, 15.625}};
    model.Coefficients = {0.1, 2.5};
    model.SetSampleCount();
    // Fills three samples down column 0, numbered S1 to S3, with values 0.5, 1.0 and 1.5 and a
    // verdict of 1.
    for (int s = 0; s < 3; ++s) {
        sample &one = model.Samples[s][0];
        one.SampleNo = QStringLiteral("S%1").arg(s + 1);
        one.Value = 0.5 * (s + 1);
        one.Verdict = 1;
        one.Wells = QStringLiteral("A%1,B%1").arg(s + 1);
    }
    // One query joins the three row counts as "records|food checks|items", so a single string
    // states the whole database.
    const QString counts = QStringLiteral("select (select count(*) from T_CheckRecord) || '|' || "
                                          "(select count(*) from T_FoodCheck) || '|' || "
                                          "(select count(*) from T_FoodCheckItem);");
    // CheckCuts runs the save, and at every sync it checks the disk image against both the full
    // state "1|3|3" and the empty state "0|0|0". An empty result means no cut left a partial
    // state.
    EXPECT_EQ(cut->CheckCuts([&] { return model.SaveMBYTest(QStringLiteral("标准曲线：Y=2.5X+0.1")); },
                               [&](const QString &disk) {
                                   return PowerCut::DatabaseHeld(disk + QStringLiteral("/NORVEXdb.mdb"), counts,
                                                                 QStringLiteral("1|3|3"), QStringLiteral("0|0|0"));
                               }), "");
}
