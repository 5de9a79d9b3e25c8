// The testers' record files imported row by row under a power cut (tests/support/PowerCut): their rows commit
// without a wait for the disk each, and every row is on the disk before the import ends and says how many it took.
#include "foundation/settings/MyApp.h"
#include "instruments/RecordFiles.h"
#include "tests/instruments/RecordFileFixtures.h"
#include "tests/support/PowerCut.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>

namespace {

class RecordFilesPowerCutTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        cut = std::make_unique<PowerCut>(folder());
        db();
        MyApp::SetUserID(QStringLiteral("U1"));
    }
    void TearDown() override
    {
        ProgramFolderTest::TearDown();
        cut.reset();
    }
    std::unique_ptr<PowerCut> cut;
};

// Rows written one by one: the import holds when all are there; fewer are rows not yet synced, never half a row.
Held rowsHeld(const QString &disk, const QString &table, int rows)
{
    const QStringList counted =
        PowerCut::Shell(disk + QStringLiteral("/NORVEXdb.mdb"),
                        QStringLiteral("pragma integrity_check; select count(*) from %1;").arg(table));
    if (counted.size() != 2 || counted[0] != QLatin1String("ok") || counted[1].toInt() > rows)
        return Held::half(counted.join(QLatin1Char(' ')));
    return counted[1].toInt() == rows ? Held::whole() : Held::absent();
}

}  // namespace

TEST_F(RecordFilesPowerCutTest, AnImportedFileIsOnTheDiskWhenTheImportEnds)
{
    using namespace RecordFileFixtures;
    QByteArray dat;
    for (int n = 0; n < 20; ++n)
        dat += ncyRecord(NcyFields{});
    QByteArray day;
    for (int n = 0; n < 20; ++n)
        day += dayLine("35.2", "2026", QByteArray("08:30:") + QByteArray::number(10 + n), "C3 ") + "\r\n";
    writeFile(QStringLiteral("20261213.txt"), day);
    struct Import {
        const char *name;
        std::function<bool()> run;
        const char *table;
    };
    const QList<Import> imports = {
        {"an NCY-01 data file",
         [&] {
             const auto records = NcyDatFile::ParseAll(dat, 20);
             return records && NcyDatFile::Apply(*records).imported == 20;
         },
         "T_VRESULT"},
        {"a multi-channel day file",
         [&] { return DayFiles::Apply({path(QStringLiteral("20261213.txt"))}).saved == 20; }, "T_AUTOSAVE_VRESULT"},
    };
    for (const Import &i : imports) {
        SCOPED_TRACE(i.name);
        EXPECT_EQ(cut->CheckCuts(i.run, [&](const QString &disk) { return rowsHeld(disk, QLatin1String(i.table), 20); }),
                  "");
    }
}
