#include "foundation/data/SchemaUpgrade.h"
#include "resources/ProgramFolder.h"
#include "tests/support/EarlierSchemas.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Parts = QList<SchemaUpgrade::Part>;

// Wraps one SQL text as a single part named "test.sql", the name an error in it comes back
// prefixed with, as the broken-schema check below expects.
Parts schema(const char *sql)
{
    return {{QStringLiteral("test.sql"), QByteArray(sql)}};
}

// A database file of the test's own folder, opened with the raw handle the upgrade works on.
class Station
{
public:
    // sqlite3_open creates the file when it is not there, so each case starts from an empty
    // database in the temporary folder.
    explicit Station(const QString &file)
        : file_(file)
    {
        open();
    }
    // db_ is null after closedBytes, and sqlite3_close on a null handle does nothing, so
    // destruction also works when no reopen followed.
    ~Station() { sqlite3_close(db_); }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    sqlite3 *db() const { return db_; }
    // sqlite3_exec runs every statement in sql in turn, so a whole schema or several inserts go in
    // one string; on failure the assertion prints SQLite's message and the text.
    void exec(const char *sql)
    {
        char *err = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &err), SQLITE_OK) << err << " in " << sql;
    }
    // The rows of a query, one text per row with the columns joined by "|".
    QStringList rows(const char *sql) const
    {
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        // Only the first statement of sql is prepared, so callers split off leading statements
        // themselves; a prepare error comes back as one row starting "error: " and makes the
        // comparison fail with the reason shown.
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db_))};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
            out << columns.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
        return out;
    }
    QString one(const char *sql) const { return rows(sql).value(0); }
    // Closes the file (its write-ahead log folded in) and gives its bytes.
    QByteArray closedBytes()
    {
        sqlite3_close(db_);
        // Cleared so a later open() or the destructor does not touch the closed handle.
        db_ = nullptr;
        QFile f(file_);
        // An unreadable file yields empty bytes, which differ from any real snapshot.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // foreign_keys is set per connection, so it is set again on every open, including the reopen
    // after closedBytes.
    void open()
    {
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file_).constData(), &db_), SQLITE_OK);
        exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON");
    }

private:
    QString file_;
    sqlite3 *db_ = nullptr;
};

// One scenario of the table-driven test below; conflicts must match Upgrade's list exactly and in
// the same order.
struct UpgradeCase {
    const char *name;
    const char *earlier;  // the schema the station was laid out with
    const char *station;  // what the station did with it since
    const char *current;  // the schema of the running build
    bool succeeds;
    QStringList conflicts;                     // what the upgrade leaves alone
    // A query may carry statements before it, separated by ";", which run first; only the part
    // after the last ";" is read as rows.
    std::vector<std::pair<const char *, const char *>> expected;  // query, rows joined by ";"
};

// The earlier layout most cases start from; its Name column is NOCASE, which the non-additive case
// drops from the schema to raise a conflict.
const char *const Results = "CREATE TABLE R (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Rate REAL);";

}  // namespace

class SchemaUpgradeTest : public ::testing::Test
{
protected:
    // Every file lives in the QTemporaryDir, removed with the fixture, so no two tests share a
    // database.
    QString file(const QString &name = QStringLiteral("station.db")) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(SchemaUpgradeTest, UpgradeCases)
{
    // Traced outcomes: one insert into M fires the trigger and lifts Rate from 12.5 to 13.5; added
    // columns fill the old row with 0, 'new' and NULL; seed rows (3,'open') and ('P','2') are
    // added while the edited row 1, row 9, '0.9' and the existing ('P','1') stay single; Added and
    // Score land after Rate; the last case fails because the unique index meets two rows named
    // 'same'.
    const std::vector<UpgradeCase> cases = {
        {"a missing table with its index and trigger", Results, "INSERT INTO R VALUES (1, 'kept', 12.5);",
         "CREATE TABLE R (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Rate REAL);"
         "CREATE TABLE M (Title TEXT COLLATE NOCASE CHECK (length(Title) <= 5), At TEXT);"
         "CREATE INDEX IX_M ON M (At);"
         "CREATE TRIGGER TR_M AFTER INSERT ON M BEGIN UPDATE R SET Rate = Rate + 1; END;",
         true, {},
         {{"SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master ORDER BY name)", "IX_M,M,R,TR_M"},
          {"INSERT INTO M VALUES ('abc', '2026'); SELECT Rate FROM R", "13.5"},
          {"SELECT * FROM R", "1|kept|13.5"}}},
        {"missing columns with a default, a collation and a check", Results,
         "INSERT INTO R VALUES (1, 'kept', 12.5);",
         "CREATE TABLE R (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Rate REAL,\n"
         "  -- added later\n"
         "  IsSend INTEGER DEFAULT 0, Tag TEXT(10) COLLATE NOCASE DEFAULT 'new',\n"
         "  Note TEXT CONSTRAINT Note_width CHECK (length(Note) <= 3));",
         true, {},
         {{"SELECT * FROM R", "1|kept|12.5|0|new|"},
          {"SELECT count(*) FROM R WHERE Tag = 'NEW'", "1"},
          {"SELECT count(*) FROM pragma_table_info('R')", "6"}}},
        {"a missing index and trigger on an existing table", Results, "INSERT INTO R VALUES (1, 'a', 1);",
         "CREATE TABLE R (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Rate REAL);"
         "CREATE INDEX IX_R_NAME ON R (Name);"
         "CREATE TRIGGER TR_R BEFORE DELETE ON R BEGIN SELECT RAISE(ABORT, 'kept'); END;",
         true, {},
         {{"SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') ORDER BY name", "IX_R_NAME;TR_R"}}},
        {"missing seed rows beside the station's own",
         "CREATE TABLE V (ID INTEGER PRIMARY KEY, Name TEXT); INSERT INTO V VALUES (1, 'pass'), (2, 'fail');"
         "CREATE TABLE Version (SoftID TEXT, FitVersion TEXT); INSERT INTO Version VALUES ('P', '1');",
         "UPDATE V SET Name = 'passed' WHERE ID = 1; INSERT INTO V VALUES (9, 'own');"
         "INSERT INTO Version VALUES ('P', '0.9');",
         "CREATE TABLE V (ID INTEGER PRIMARY KEY, Name TEXT);"
         "INSERT INTO V VALUES (1, 'pass'), (2, 'fail'), (3, 'open');"
         "CREATE TABLE Version (SoftID TEXT, FitVersion TEXT); INSERT INTO Version VALUES ('P', '2'), ('P', '1');",
         true, {},
         {{"SELECT * FROM V ORDER BY ID", "1|passed;2|fail;3|open;9|own"},
          {"SELECT * FROM Version ORDER BY rowid", "P|1;P|0.9;P|2"}}},
        {"changes that are not additive are left alone", Results,
         "INSERT INTO R VALUES (1, 'kept', 12.5); CREATE TABLE Own (X);",
         "CREATE TABLE R (ID INTEGER PRIMARY KEY, Added TEXT, Name TEXT, Score REAL);", true,
         {QStringLiteral("R.name: comes after the new column added (new columns go at the end of their table)"),
          QStringLiteral("R.name: 'name text collate nocase' in the database, 'name text' in the schema"),
          QStringLiteral("R.rate: not in the schema"), QStringLiteral("Own: a table not in the schema")},
         {{"SELECT * FROM R", "1|kept|12.5||"},
          {"SELECT group_concat(name || ' ' || type, ',') FROM pragma_table_info('R')",
           "ID INTEGER,Name TEXT,Rate REAL,Added TEXT,Score REAL"}}},
        {"a failure in the middle changes nothing", Results,
         "INSERT INTO R VALUES (1, 'same', 1), (2, 'same', 2);",
         "CREATE TABLE R (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Rate REAL, Extra INTEGER DEFAULT 1);"
         "CREATE TABLE N (X);"
         "CREATE UNIQUE INDEX UX_R_NAME ON R (Name);",
         false, {}, {}},
    };
    for (const UpgradeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Spaces in the case name become dashes, giving each case its own file.
        const QString path = file(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        Station station(path);
        station.exec(c.earlier);
        station.exec(c.station);
        // The snapshot is taken from the closed file so it holds all the station wrote, then the
        // handle is reopened for the upgrade.
        const QByteArray before = station.closedBytes();
        station.open();

        QString error;
        QStringList conflicts;
        const bool ok = SchemaUpgrade::Upgrade(station.db(), schema(c.current), &error, &conflicts);
        EXPECT_EQ(ok, c.succeeds) << error.toStdString();
        if (!ok) {
            EXPECT_TRUE(error.contains(QLatin1String("UNIQUE constraint failed"))) << error.toStdString();
            // Extra and table N come before the failing index in the schema, yet none of them may
            // remain.
            EXPECT_EQ(station.closedBytes(), before) << "a failed upgrade must leave the file as it was";
            continue;
        }
        EXPECT_EQ(conflicts, c.conflicts);
        EXPECT_EQ(station.one("PRAGMA user_version").toInt(), SchemaUpgrade::Stamp(schema(c.current)));
        for (const auto &[query, rows] : c.expected) {
            QStringList got;
            // Statements before the last query run first (a trigger's effect).
            const QString sql = QString::fromUtf8(query);
            // For "INSERT INTO M VALUES ('abc', '2026'); SELECT Rate FROM R" split is the index of
            // the ";", the insert runs and " SELECT Rate FROM R" is read; with no ";" split is -1
            // and mid(0) is the whole query.
            const qsizetype split = sql.lastIndexOf(QLatin1Char(';'));
            if (split > 0)
                station.exec(sql.left(split).toUtf8().constData());
            got = station.rows(sql.mid(split + 1).toUtf8().constData());
            EXPECT_EQ(got.join(QLatin1Char(';')), QString::fromUtf8(rows)) << query;
        }
        // Once stamped, the same schema finds nothing more to do, and seed rows are not added twice.
        station.exec("PRAGMA user_version = 0");
        SchemaUpgrade::Plan again;
        ASSERT_TRUE(SchemaUpgrade::Compare(station.db(), schema(c.current), &again, &error));
        EXPECT_TRUE(again.statements.isEmpty()) << again.statements.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(SchemaUpgrade::Upgrade(station.db(), schema(c.current), &error));
        for (const auto &[query, rows] : c.expected) {
            // Queries with leading statements are skipped, since running them again would repeat
            // the insert and fire the trigger once more, making Rate 14.5.
            if (!QByteArray(query).contains(';'))
                EXPECT_EQ(station.rows(query).join(QLatin1Char(';')), QString::fromUtf8(rows)) << query;
        }
    }
}

// The first Upgrade stamps the new file; a second Upgrade on the stamped, up-to-date file must
// change neither its bytes nor its modification time.
TEST_F(SchemaUpgradeTest, AnUpToDateDatabaseIsOnlyRead)
{
    const Parts current = schema("CREATE TABLE R (ID INTEGER PRIMARY KEY, Name TEXT); INSERT INTO R VALUES (1, 'a');");
    {
        Station station(file());
        station.exec(current.first().sql.constData());
        QString error;
        ASSERT_TRUE(SchemaUpgrade::Upgrade(station.db(), current, &error)) << error.toStdString();
    }
    // An old modification time shows any write, however soon it comes.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    {
        QFile f(file());
        // setFileTime works only on an open file, hence the open before it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();

    Station station(file());
    QString error;
    EXPECT_TRUE(SchemaUpgrade::Upgrade(station.db(), current, &error));
    EXPECT_EQ(station.closedBytes(), bytes);
    EXPECT_EQ(QFileInfo(file()).lastModified().toUTC(), past);

    // A schema that cannot be built is reported before anything is touched.
    Station again(file());
    // A part that does not parse makes Upgrade return false, and the closed bytes below show the
    // file kept its content.
    EXPECT_FALSE(SchemaUpgrade::Upgrade(again.db(), schema("CREATE TABLE broken ("), &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("test.sql: "))) << error.toStdString();
    EXPECT_EQ(again.closedBytes(), bytes);
}

// The build's own schema: a new database is stamped with it, and every layout of an earlier build upgrades to it
// without conflict and ends exactly like a new database. A schema.sql change that is not additive fails here.
TEST_F(SchemaUpgradeTest, EveryEarlierLayoutUpgradesToTheBuildSchema)
{
    // EmbeddedSchema gives the parts built into the program; an empty list would let every check
    // below pass without testing anything.
    const Parts current = SchemaUpgrade::EmbeddedSchema();
    ASSERT_FALSE(current.isEmpty());
    ProgramFolder::CreateDatabase(file(QStringLiteral("new.db")));
    Station fresh(file(QStringLiteral("new.db")));
    // A database from CreateDatabase already carries the stamp, so it serves as the reference
    // layout each upgraded one must equal.
    EXPECT_EQ(fresh.one("PRAGMA user_version").toInt(), SchemaUpgrade::Stamp(current));
    // One row per column of every table, as table.column type notnull default pk, in table and
    // column order, so a column in another place, type or default shows as a difference.
    const char *const everyColumn =
        "SELECT m.name || '.' || c.name || ' ' || c.type || ' ' || c.\"notnull\" || ' ' || ifnull(c.dflt_value, '-')"
        " || ' ' || c.pk FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table' ORDER BY m.name, c.cid";
    const char *const everyObject = "SELECT type, name FROM sqlite_master ORDER BY name";

    const QStringList earlier = EarlierSchemas::Names();
    ASSERT_FALSE(earlier.isEmpty());
    for (const QString &name : earlier) {
        SCOPED_TRACE(name.toStdString());
        const QString path = file(name + QStringLiteral(".db"));
        EarlierSchemas::MakeDatabase(path, name);
        Station station(path);
        SchemaUpgrade::Plan plan;
        QString error;
        ASSERT_TRUE(SchemaUpgrade::Compare(station.db(), current, &plan, &error)) << error.toStdString();
        EXPECT_TRUE(plan.conflicts.isEmpty()) << plan.conflicts.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(SchemaUpgrade::Upgrade(station.db(), current, &error)) << error.toStdString();
        EXPECT_EQ(station.rows(everyColumn), fresh.rows(everyColumn));
        EXPECT_EQ(station.rows(everyObject), fresh.rows(everyObject));
        SchemaUpgrade::Plan after;
        ASSERT_TRUE(SchemaUpgrade::Compare(station.db(), current, &after, &error));
        EXPECT_TRUE(after.statements.isEmpty() && after.conflicts.isEmpty())
            << (after.statements + after.conflicts).join(QLatin1Char('\n')).toStdString();
    }
}

// The earlier layout gets one result row; after Layout on the folder, which returns an empty list
// here, the row survives, the stamp is the build's and T_Messages exists with no rows.
TEST_F(SchemaUpgradeTest, LayoutUpgradesTheDatabaseOfAnExistingFolder)
{
    EarlierSchemas::MakeDatabase(file(QStringLiteral("NORVEXdb.mdb")), EarlierSchemas::Names().first(),
                                 "INSERT INTO T_VRESULT (SampleNo, RATE) VALUES ('26030001', 61.5)");
    EXPECT_TRUE(ProgramFolder::Layout(dir.path()).isEmpty());
    Station station(file(QStringLiteral("NORVEXdb.mdb")));
    EXPECT_EQ(station.one("SELECT SampleNo, RATE FROM T_VRESULT"), QStringLiteral("26030001|61.5"));
    EXPECT_EQ(station.one("PRAGMA user_version").toInt(), SchemaUpgrade::Stamp(SchemaUpgrade::EmbeddedSchema()));
    EXPECT_EQ(station.one("SELECT count(*) FROM T_Messages"), QStringLiteral("0"));
}
