// The food-check saves under a power cut (tests/support/PowerCut): the other-method and qualitative/quantitative
// records with their items, the daily report and the result export file are whole on the disk once the program
// says they are saved, and whole or absent at every sync inside the save.
#include "tests/foodcheck/QueryFixture.h"

#include "foodcheck/CheckOthersEntry.h"
#include "foodcheck/GCCheckEntry.h"
#include "foodcheck/StatDailyEntry.h"
#include "foodcheck/TavExport.h"
#include "foundation/query/QueryListModel.h"
#include "tests/support/PowerCut.h"


namespace {

class FoodCheckPowerCutTest : public FoodCheckQueryTest
{
protected:
    void SetUp() override
    {
        FoodCheckQueryTest::SetUp();
        // The fixture's connection closes (its data synced) and opens again on the watched disk.
        db().CloseAll();
        cut = std::make_unique<PowerCut>(folder());
    }
    void TearDown() override
    {
        // The fixture is torn down first, closing its connections while the cut still watches, and
        // only then is the cut released.
        FoodCheckQueryTest::TearDown();
        cut.reset();
    }
    std::unique_ptr<PowerCut> cut;
};

// A record and its items on a disk after a cut: "1|<items>" whole, "0|0" absent, anything else half.
Held recordHeld(const QString &disk, const QString &table, const QString &keyColumn, const QString &key,
                const QString &itemTable, int items)
{
    // Builds one SELECT that returns the record count, '|', and the item count; without an item
    // table the second part is a literal 0. For a record with 2 items, "1|2" is whole and "0|0" is
    // absent, while something like "1|1" is half.
    const QString count = QStringLiteral("(select count(*) from %1 where %2 = '%3')");
    const QString itemCount = itemTable.isEmpty() ? QStringLiteral("0") : count.arg(itemTable, keyColumn, key);
    const QString sql = QStringLiteral("select ") + count.arg(table, keyColumn, key) + QStringLiteral(" || '|' || ") +
                        itemCount + QLatin1Char(';');
    return PowerCut::DatabaseHeld(disk + QStringLiteral("/NORVEXdb.mdb"), sql,
                                  QStringLiteral("1|%1").arg(itemTable.isEmpty() ? 0 : items), QStringLiteral("0|0"));
}

}  // namespace

TEST_F(FoodCheckPowerCutTest, EverySaveIsWholeAfterItAndWholeOrAbsentAtEachSync)
{
    // The entries live for the whole test, so each held check reads the RecordID its save
    // produced.
    TCheckOthersEntry others;
    TGCCheckEntry gc;
    TStatDailyEntry daily;
    const QString exported = path(QStringLiteral("检测结果.tav"));
    struct SavePath {
        const char *name;
        std::function<bool()> save;
        std::function<Held(const QString &disk)> held;
    };
    // Each path pairs a save, which returns true only once the program reports it saved, with a
    // check that judges one disk image as whole, absent or half.
    const QList<SavePath> paths = {
        {"an other-method record with two items",
         [&] {
             // The record is finished before items are entered. If EnterItems refuses, the path
             // returns false.
             others.Show();
             others.NewRecord();
             others.setText(QStringLiteral("GreatKind"), QStringLiteral("饮料"));
             others.setText(QStringLiteral("LittleKind"), QStringLiteral("果汁"));
             others.setText(QStringLiteral("SampleName"), QStringLiteral("橙汁"));
             others.setText(QStringLiteral("Company"), QStringLiteral("新店"));
             others.FinishNewRecord();
             if (!others.EnterItems())
                 return false;
             others.AppendItem();
             others.SetItemText(0, QStringLiteral("CheckProject"), QStringLiteral("铅"));
             others.AppendItem();
             others.SetItemText(1, QStringLiteral("CheckProject"), QStringLiteral("镉"));
             return others.Save() == TCheckOthersEntry::SaveOutcome::Saved;
         },
         [&](const QString &disk) {
             return recordHeld(disk, QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"), others.RecordID,
                               QStringLiteral("T_FoodCheckItem"), 2);
         }},
        {"a qualitative/quantitative record with its item",
         [&] {
             gc.Show();
             gc.NewRecord();
             gc.FinishNewRecord();
             // Unlike the other-method record, these fields are filled after FinishNewRecord.
             for (const char *column :
                  {"GreatKind", "LittleKind", "SampleName", "Company", "SampleAdress", "HabitatName"})
                 gc.setText(QLatin1String(column), QStringLiteral("甲"));
             gc.AppendItem();
             gc.SetItemText(0, QStringLiteral("CheckProject"), QStringLiteral("敌敌畏"));
             return gc.Save() == TGCCheckEntry::SaveOutcome::Saved;
         },
         [&](const QString &disk) {
             return recordHeld(disk, QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"), gc.RecordID,
                               QStringLiteral("T_FoodCheckItem"), 1);
         }},
        {"a daily report",
         [&] {
             daily.Show();
             daily.NewRecord();
             for (const auto &[column, value] : {std::pair{"GreatKind", "其它类"}, {"SampleName", "杂项"},
                                                 {"Amount", "30"}, {"VerdictID", "1"}, {"Result", "销毁"},
                                                 {"UseUnitID", "5"}})
                 daily.setText(QLatin1String(column), QString::fromUtf8(value));
             return daily.Save() == TStatDailyEntry::SaveOutcome::Saved;
         },
         [&](const QString &disk) {
             return recordHeld(disk, QStringLiteral("T_StatDaily"), QStringLiteral("StatDailyID"), daily.RecordID, {},
                               0);
         }},
        {"a result export file",
         [&] {
             QueryListModel list;
             // The paths run in list order, so by now T_FoodCheck holds the two records saved by
             // the first two paths. The export depends on that.
             list.open(QStringLiteral("select * from T_FoodCheck order by BillNo"));
             TavExport::Write(exported, TavExport::FoodCheck(list));
             return true;
         },
         [&](const QString &disk) {
             const QString file = disk + QStringLiteral("/检测结果.tav");
             // A file not yet on the disk counts as absent.
             if (!QFile::exists(file))
                 return Held::absent();
             // Both records saved above, their three items: the file is whole or it is half.
             const QString counts = QStringLiteral("select (select count(*) from EXPORTFOODCHECK) || '|' || "
                                                   "(select count(*) from EXPORTFOODCHECKITEM);");
             // The export file is itself read as a database: whole is 2 records and 3 items. The
             // absent marker "none" is text the counts can never produce, so an existing file is
             // never taken as absent.
             return PowerCut::DatabaseHeld(file, counts, QStringLiteral("2|3"), QStringLiteral("none"));
         }},
    };
    for (const SavePath &p : paths) {
        SCOPED_TRACE(p.name);
        // The test expects empty text from CheckCuts for every path.
        EXPECT_EQ(cut->CheckCuts(p.save, p.held), "");
    }
}
