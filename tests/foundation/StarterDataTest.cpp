#include "foundation/dictionaries/Dictionary.h"
#include "foundation/settings/Clock.h"
#include "resources/ProgramFolder.h"
#include "tests/support/EarlierSchemas.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The dictionaries a new folder fills, with the name of a row the station adds after them and the key it gets.
struct StarterDictionary {
    DictionaryKind kind;
    const char *nameField;
    const char *parentField;   // a field the new row needs, filled from the first starter row
    const char *nextKey;       // empty where the table numbers its rows itself
};
const StarterDictionary starterDictionaries[] = {
    {DictionaryKind::GreatKind, "GreatKind", nullptr, "100005"},
    {DictionaryKind::LittleKind, "LittleKind", "GreatKindID", "100022"},
    {DictionaryKind::Specials, "Specials", "LittleKindID", "10137"},
    {DictionaryKind::ProducePlace, "ProducePlace", nullptr, "10034"},
    {DictionaryKind::InspectedCompanyType, "ICTNames", nullptr, "1013"},
    {DictionaryKind::CheckProjectKind, "Names", nullptr, ""},
    {DictionaryKind::CheckProject, "CheckProject", nullptr, "100018"},
    {DictionaryKind::InspectedCompany, "CompanyName", nullptr, "20260305090807000"},
    {DictionaryKind::CheckUnit, "CheckUnit", nullptr, "20260305090807000"},
};

// Rows that break the consistency a station relies on; each query counts them.
const std::pair<const char *, const char *> starterFaults[] = {
    {"little kinds without their great kind",
     "select count(*) from T_LittleKind l where not exists (select 1 from T_GreatKind g where g.GreatKindID = l.GreatKindID)"},
    {"varieties without their little kind",
     "select count(*) from T_SPECIALS s where not exists (select 1 from T_LittleKind l where l.LittleKindID = s.LittleKindID)"},
    {"great kinds whose unit type has no name or no units",
     "select count(*) from T_GreatKind g where not exists (select 1 from T_UseUnitType t where "
     "t.UseUnitTypeID = g.UseUnitTypeID) or not exists (select 1 from T_UseUnit u where u.UseUnitTypeID = g.UseUnitTypeID)"},
    {"great kinds without little kinds, little kinds without varieties",
     "select (select count(*) from T_GreatKind g where not exists (select 1 from T_LittleKind l where "
     "l.GreatKindID = g.GreatKindID)) + (select count(*) from T_LittleKind l where not exists (select 1 from "
     "T_SPECIALS s where s.LittleKindID = l.LittleKindID))"},
    {"check projects without their type or unit",
     "select count(*) from T_CheckProject p where ifnull(p.Unit, '') = '' or not exists (select 1 from "
     "T_CheckProjectType t where t.Names = p.CheckProjectType)"},
    {"inspected companies of no kind",
     "select count(*) from T_INSPECTEDCOMPANY c where not exists (select 1 from T_InspectedCompanyType t where "
     "t.ICTNames = c.CompanyType)"},
    {"locked rows",
     "select (select count(*) from T_GreatKind where IsLock <> 0) + (select count(*) from T_LittleKind where IsLock <> 0)"
     " + (select count(*) from T_SPECIALS where IsLock <> 0) + (select count(*) from T_PRODUCEPLACE where IsLock <> 0)"
     " + (select count(*) from T_InspectedCompanyType where IsLock <> 0) + (select count(*) from T_CheckProjectType "
     "where IsLock <> 0) + (select count(*) from T_CheckProject where IsLock <> 0) + (select count(*) from "
     "T_INSPECTEDCOMPANY where IsLock <> 0) + (select count(*) from T_CHECKUNIT where IFNULL(IsLock, 0) <> 0)"},
    {"origins that are not domestic", "select count(*) from T_PRODUCEPLACE where ProducePlaceType <> 1"},
};

// The tables the starter rows go into.
const char *const starterTables[] = {"T_GreatKind",        "T_LittleKind",           "T_SPECIALS",
                                     "T_PRODUCEPLACE",     "T_InspectedCompanyType", "T_CheckProjectType",
                                     "T_CheckProject",     "T_INSPECTEDCOMPANY",     "T_CHECKUNIT"};

// A database file of the test's own, read and written through a connection of its own.
class StarterDatabase
{
public:
    explicit StarterDatabase(const QString &file)
        : name_(QStringLiteral("starter-") + file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~StarterDatabase() { QSqlDatabase::removeDatabase(name_); }
    StarterDatabase(const StarterDatabase &) = delete;
    StarterDatabase &operator=(const StarterDatabase &) = delete;

    QString one(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " in " << sql.toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
    void exec(const QString &script) const
    {
        for (const QString &sql : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (sql.trimmed().isEmpty())
                continue;
            QSqlQuery q(QSqlDatabase::database(name_, false));
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " in " << sql.toStdString();
        }
    }
    void close() { QSqlDatabase::database(name_, false).close(); }

private:
    QString name_;
};

}  // namespace

class StarterDataTest : public ProgramFolderTest
{
protected:
    StarterDataTest() { withStarterData = true; }
};

TEST_F(StarterDataTest, ANewFolderHoldsConsistentRowsEveryDictionaryTakesAsItsOwn)
{
    db();
    EXPECT_EQ(db().Scalar(QStringLiteral("select group_concat(GreatKind, ' ') from (select GreatKind from T_GreatKind "
                                         "order by SortNumber)")),
              QStringLiteral("蔬菜 水果 食用菌 茶叶 谷物"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_PRODUCEPLACE")), QStringLiteral("34"));
    // The type the market's sellers are registered under is one of the kinds.
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_InspectedCompanyType where ICTNames = '散户'")),
              QStringLiteral("1"));
    for (const auto &[what, sql] : starterFaults) {
        SCOPED_TRACE(what);
        EXPECT_EQ(db().Scalar(QString::fromUtf8(sql)), QStringLiteral("0"));
    }

    Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7)));
    for (const StarterDictionary &f : starterDictionaries) {
        SCOPED_TRACE(Dictionary(f.kind).caption.toStdString());
        TDictionary dict(f.kind);
        ASSERT_TRUE(dict.Open());
        const int rows = dict.qryMain().recordCount();
        ASSERT_GT(rows, 0);
        // Every row passes the dictionary's own checks (names, widths, unit types, unique varieties), so that the
        // station can edit any of them; a failing check would show a warning, which fails the test.
        for (int r = 0; r < rows; ++r) {
            ASSERT_TRUE(dict.qryMain().setCurrentRow(r));
            ASSERT_TRUE(dict.qryMain().edit());
            EXPECT_TRUE(dict.CheckBeforePost()) << dict.qryMain().fieldText(QLatin1String(f.nameField)).toStdString();
            dict.qryMain().cancel();
        }
        const QString parent = f.parentField ? dict.qryMain().text(0, QLatin1String(f.parentField)) : QString();
        // The keys have the dictionary's shapes: a new row takes the next one.
        ASSERT_TRUE(dict.qryMain().append());
        if (*f.nextKey)
            EXPECT_EQ(dict.qryMain().fieldText(dict.descriptor().keyField), QLatin1String(f.nextKey));
        dict.qryMain().setFieldValue(QLatin1String(f.nameField), QStringLiteral("本站新增"));
        if (f.parentField)
            dict.qryMain().setFieldValue(QLatin1String(f.parentField), parent);
        EXPECT_TRUE(dict.qryMain().post());
        // All of them are offered by the pickers.
        TDictionary picker(f.kind);
        picker.Mode = 9;
        ASSERT_TRUE(picker.Open());
        EXPECT_EQ(picker.qryMain().recordCount(), rows + 1);
    }
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join(QLatin1Char('\n')).toStdString();
}

// The starter rows are a new folder's alone: the upgrade of an existing database adds none, and once the online
// base-data update has replaced them an upgrade does not bring them back.
TEST(StarterData, TheUpgradeOfAnExistingDatabaseAddsNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString earlier = dir.filePath(QStringLiteral("earlier"));
    const QString updated = dir.filePath(QStringLiteral("updated"));
    ASSERT_TRUE(QDir().mkpath(earlier) && QDir().mkpath(updated));

    EarlierSchemas::MakeDatabase(earlier + QStringLiteral("/NORVEXdb.mdb"), EarlierSchemas::Names().first());
    ASSERT_TRUE(ProgramFolder::Layout(earlier).isEmpty());
    {
        StarterDatabase station(earlier + QStringLiteral("/NORVEXdb.mdb"));
        for (const char *table : starterTables)
            EXPECT_EQ(station.one(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))),
                      QStringLiteral("0"))
                << table;
        EXPECT_EQ(station.one(QStringLiteral("select UseUnitTypeName from T_UseUnitType where UseUnitTypeID = 1")),
                  QStringLiteral("重量"));
    }

    ASSERT_TRUE(ProgramFolder::Layout(updated).isEmpty());
    {
        StarterDatabase station(updated + QStringLiteral("/NORVEXdb.mdb"));
        ASSERT_NE(station.one(QStringLiteral("select count(*) from T_SPECIALS")), QStringLiteral("0"));
        // The update's files replace the dictionaries, the rows that others need last; its keys have the same
        // shapes as the starter rows'.
        station.exec(QStringLiteral(
            "delete from T_SPECIALS; delete from T_LittleKind; delete from T_GreatKind; delete from T_PRODUCEPLACE;"
            "delete from T_InspectedCompanyType; delete from T_CheckProject; delete from T_CheckProjectType;"
            "insert into T_GreatKind (GreatKindID, GreatKind, UseUnitTypeID, IsLock, SortNumber) values "
            "('100000', '蔬菜类', 1, 0, 1);"
            "insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind, IsLock, SortNumber) values "
            "('100000', '100000', '叶类', 0, 1);"
            "insert into T_SPECIALS (SpecialsID, LittleKindID, Specials, IsLock, SpecialsSort) values "
            "('10000', '100000', '青菜', 0, 10000);"
            "insert into T_PRODUCEPLACE (ProducePlaceID, ProducePlace, ProducePlaceType, PlaceSort, IsLock) values "
            "('10000', '本市', 1, 1, 0);"));
        // As if a later build started on it.
        station.exec(QStringLiteral("PRAGMA user_version = 0"));
        station.close();
    }
    ASSERT_TRUE(ProgramFolder::Layout(updated).isEmpty());
    StarterDatabase station(updated + QStringLiteral("/NORVEXdb.mdb"));
    EXPECT_EQ(station.one(QStringLiteral("select group_concat(Specials) from T_SPECIALS")), QStringLiteral("青菜"));
    EXPECT_EQ(station.one(QStringLiteral("select group_concat(GreatKind) || '/' || (select group_concat(LittleKind) "
                                         "from T_LittleKind) || '/' || (select group_concat(ProducePlace) from "
                                         "T_PRODUCEPLACE) from T_GreatKind")),
              QStringLiteral("蔬菜类/叶类/本市"));
    EXPECT_EQ(station.one(QStringLiteral("select (select count(*) from T_InspectedCompanyType) + (select count(*) from "
                                         "T_CheckProject) + (select count(*) from T_CheckProjectType)")),
              QStringLiteral("0"));
}
