// The result export file: 20,000 qualitative/quantitative records with three items each, listed by the query's
// statement and exported into a new .tav file, beside a bare SQLite loop doing the same reads and writes: the list's
// rows and each record's items read through SQLite on the same file, every value handed straight to the inserts
// into a new file with the same four tables.
#include "foodcheck/TavExport.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/query/QueryListModel.h"
#include "resources/ProgramFolder.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// The seeded record count, also reported as the "records" counter. Each record gets three items,
// so 60,000 item rows are seeded.
constexpr int Records = 20000;

// Holds a temporary program folder with its data module connected, seeded once with records and
// items. Both benchmarks reach it through tavBenchFolder, and dm keeps the connection open for the
// whole run.
struct TavBenchFolder {
    QTemporaryDir dir;
    std::unique_ptr<TdmPublic> dm;
    TavBenchFolder()
    {
        // These variables are set before the folder is laid out and the database connected, so
        // both steps see the temporary paths.
        qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
        qputenv("QUILLFIELD_REGISTRY", (dir.path() + QStringLiteral("/.registry.conf")).toUtf8());
        ProgramFolder::Layout(dir.path());
        HostLaunched = true;  // no compaction
        dm = std::make_unique<TdmPublic>();
        dm->ConnectDatabase();
        QSqlDatabase db = dm->Database();
        // A single transaction wraps all 80,000 inserts (20,000 records and 60,000 items) instead
        // of committing each one separately.
        db.transaction();
        QSqlQuery r(db), i(db);
        // CheckType is fixed at 2, which matches the checktype = 2 filter both benchmarks select
        // with, so every seeded record is listed.
        r.prepare(QStringLiteral(
            "insert into T_FoodCheck (FoodCheckID, FarmID, BillNo, CheckType, GreatKind, LittleKind, SampleName, "
            "CheckUser, CheckDate, SONGJIANDATE, Company, Producer, IsSend, CheckProject, Instrument, StartCheckDate, "
            "VerdictID) values (?, '3301000042', ?, 2, '蔬菜类', '叶菜', '白菜', '张三', ?, '2024-05-01', ?, "
            "'合作社', 0, '铅，镉，汞', '气相色谱仪', ?, 1)"));
        i.prepare(QStringLiteral("insert into T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, "
                                 "CheckStandard, StandardValue, ResultValue, Unit, VerdictID) values (?, ?, ?, "
                                 "'GB 2762', '<=0.3', ?, 'mg/kg', 1)"));
        const char *projects[] = {"铅", "镉", "汞"};
        for (int n = 0; n < Records; ++n) {
            // Keys have a fixed width of eight digits. For n = 42 the key is "{00000042}", and its
            // items are "{000000420}" to "{000000422}".
            const QString key = QStringLiteral("{%1}").arg(n, 8, 10, QLatin1Char('0'));
            // For n = 1500 the day is 1 + 16 and the hour is 25 % 24, giving "2024-05-17
            // 01:00:00". The same time is bound as CheckDate and as StartCheckDate.
            const QString time = QStringLiteral("2024-05-%1 %2:%3:00")
                                     .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                                     .arg(n / 60 % 24, 2, 10, QLatin1Char('0'))
                                     .arg(n % 60, 2, 10, QLatin1Char('0'));
            // The positional values follow the insert's five placeholders: FoodCheckID, BillNo,
            // CheckDate, Company and StartCheckDate.
            r.addBindValue(key);
            r.addBindValue(QStringLiteral("B%1").arg(n));
            r.addBindValue(time);
            r.addBindValue(QStringLiteral("农贸市场第%1摊位").arg(n % 97));
            r.addBindValue(time);
            r.exec();
            for (int p = 0; p < 3; ++p) {
                i.addBindValue(key + QString::number(p));
                i.addBindValue(key);
                i.addBindValue(QString::fromUtf8(projects[p]));
                // The result value is "0." followed by n % 9, so n = 42 gives "0.6".
                i.addBindValue(QStringLiteral("0.%1").arg(n % 9));
                i.exec();
            }
        }
        db.commit();
    }
};

// The function-local static builds and seeds the folder on the first call only. Both benchmarks
// call this before their timed loop, so the seeding is never timed.
TavBenchFolder &tavBenchFolder()
{
    static TavBenchFolder f;
    return f;
}

void tavBenchExec(sqlite3 *db, const QString &sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_TavExportFoodCheck(benchmark::State &state)
{
    TavBenchFolder &folder = tavBenchFolder();
    // Each iteration writes to the same path.
    const QString file = folder.dir.path() + QStringLiteral("/bench.tav");
    for (auto _ : state) {
        QueryListModel list;
        list.open(QStringLiteral("select * from T_FoodCheck where checktype = 2 order by CheckDate DESC"));
        TavExport::Write(file, TavExport::FoodCheck(list));
    }
    state.counters["records"] = Records;
}
// Three fixed iterations, each writing 20,000 records and 60,000 items.
BENCHMARK(BM_TavExportFoodCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same reads and writes bare: the list's select and each record's items read through SQLite on the data
// module's connection (the item select inside the list's read, as the export reads them in one), every value handed
// straight to the inserts into a new file with the same four tables.
void BM_TavBareReadAndInsertLoop(benchmark::State &state)
{
    TavBenchFolder &folder = tavBenchFolder();
    const QStringList columns = TavExport::FoodCheckColumns();
    // The Qt SQLite driver's handle holds a sqlite3 pointer. The bare reads therefore use the data
    // module's own connection, as the opening comment of this benchmark states.
    const QVariant handle = dmPublic->Database().driver()->handle();
    sqlite3 *source = *static_cast<sqlite3 *const *>(handle.constData());
    const QString file = folder.dir.path() + QStringLiteral("/bare.db");
    for (auto _ : state) {
        // Removing the file first gives each iteration a new, empty database, so the schema
        // statements run against no existing tables.
        QFile::remove(file);
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        tavBenchExec(db, QStringLiteral("PRAGMA journal_mode=OFF"));
        for (const QString &statement : TavExport::SchemaStatements())
            tavBenchExec(db, statement);
        tavBenchExec(db, QStringLiteral("BEGIN"));
        sqlite3_stmt *records = nullptr, *items = nullptr, *insertRecord = nullptr, *insertItem = nullptr;
        sqlite3_prepare_v2(source, "select * from T_FoodCheck where checktype = 2 order by CheckDate DESC", -1,
                           &records, nullptr);
        sqlite3_prepare_v2(source,
                           "select FoodCheckItemID, FoodCheckID, CheckProject, VerdictID, CheckStandard, "
                           "StandardValue, ResultValue, Unit, Remark, IsSend from T_FoodCheckItem "
                           "where FoodCheckID = ? order by OrderNo",
                           -1, &items, nullptr);
        // One placeholder for each export column, so the record insert fills the whole
        // EXPORTFOODCHECK row in TavExport's column order.
        QStringList marks;
        for (int c = 0; c < columns.size(); ++c)
            marks << QStringLiteral("?");
        sqlite3_prepare_v2(db, (QStringLiteral("INSERT INTO EXPORTFOODCHECK VALUES (") + marks.join(QLatin1Char(',')) +
                                QLatin1Char(')')).toUtf8().constData(),
                           -1, &insertRecord, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO EXPORTFOODCHECKITEM VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insertItem,
                           nullptr);
        // Maps each export column, in export order, to its index in the select * row, matching
        // names case-insensitively. The code below takes from[0] as the FoodCheckID, so the first
        // export column must be that one.
        QVector<int> from;
        for (const QString &name : columns)
            for (int c = 0; c < sqlite3_column_count(records); ++c)
                if (name.compare(QString::fromUtf8(sqlite3_column_name(records, c)), Qt::CaseInsensitive) == 0)
                    from << c;
        // The item select is stepped while the record select is still open. This nests the reads
        // on one connection.
        while (sqlite3_step(records) == SQLITE_ROW) {
            for (int c = 0; c < from.size(); ++c)
                sqlite3_bind_value(insertRecord, c + 1, sqlite3_column_value(records, from[c]));
            sqlite3_step(insertRecord);
            // The reset lets the insert run again. The next record re-binds every placeholder.
            sqlite3_reset(insertRecord);
            sqlite3_bind_value(items, 1, sqlite3_column_value(records, from[0]));  // FoodCheckID
            while (sqlite3_step(items) == SQLITE_ROW) {
                // The ten columns of the item select line up one-to-one with the ten placeholders
                // of the item insert.
                for (int c = 0; c < 10; ++c)
                    sqlite3_bind_value(insertItem, c + 1, sqlite3_column_value(items, c));
                sqlite3_step(insertItem);
                sqlite3_reset(insertItem);
            }
            // The reset lets the item select be bound to the next record's FoodCheckID and run
            // again from its first row.
            sqlite3_reset(items);
        }
        // All four statements are finalized before COMMIT and close. sqlite3_close refuses to
        // close a connection that still has unfinalized statements.
        for (sqlite3_stmt *s : {records, items, insertRecord, insertItem})
            sqlite3_finalize(s);
        tavBenchExec(db, QStringLiteral("COMMIT"));
        sqlite3_close(db);
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_TavBareReadAndInsertLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
