// The result export file: 20,000 qualitative/quantitative records with three items each, listed by the query's
// statement and exported into a new .tav file, beside a bare SQLite loop inserting the same rows (read beforehand)
// into a new file with the same four tables.
#include "foodcheck/TavExport.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/query/QueryListModel.h"
#include "resources/ProgramFolder.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr int Records = 20000;

struct TavBenchFolder {
    QTemporaryDir dir;
    std::unique_ptr<TdmPublic> dm;
    TavBenchFolder()
    {
        qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
        qputenv("QUILLFIELD_REGISTRY", (dir.path() + QStringLiteral("/.registry.conf")).toUtf8());
        ProgramFolder::Layout(dir.path());
        HostLaunched = true;  // no compaction
        dm = std::make_unique<TdmPublic>();
        dm->ConnectDatabase();
        QSqlDatabase db = dm->Database();
        db.transaction();
        QSqlQuery r(db), i(db);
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
            const QString key = QStringLiteral("{%1}").arg(n, 8, 10, QLatin1Char('0'));
            const QString time = QStringLiteral("2024-05-%1 %2:%3:00")
                                     .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                                     .arg(n / 60 % 24, 2, 10, QLatin1Char('0'))
                                     .arg(n % 60, 2, 10, QLatin1Char('0'));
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
                i.addBindValue(QStringLiteral("0.%1").arg(n % 9));
                i.exec();
            }
        }
        db.commit();
    }
};

TavBenchFolder &tavBenchFolder()
{
    static TavBenchFolder f;
    return f;
}

// Every row of a statement as values.
QVector<QVariantList> tavBenchRows(const QString &sql)
{
    QVector<QVariantList> rows;
    QSqlQuery q(dmPublic->Database());
    q.setForwardOnly(true);
    q.exec(sql);
    while (q.next()) {
        QVariantList values;
        for (int c = 0; c < q.record().count(); ++c)
            values << q.value(c);
        rows << values;
    }
    return rows;
}

void tavBenchBind(sqlite3_stmt *s, int index, const QVariant &v)
{
    if (v.isNull()) {
        sqlite3_bind_null(s, index);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        sqlite3_bind_int64(s, index, v.toLongLong());
    } else {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

void tavBenchExec(sqlite3 *db, const QString &sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void tavBenchInsert(sqlite3 *db, const QString &table, int columns, const QVector<QVariantList> &rows)
{
    QStringList marks;
    for (int c = 0; c < columns; ++c)
        marks << QStringLiteral("?");
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, (QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (") +
                            marks.join(QLatin1Char(',')) + QLatin1Char(')')).toUtf8().constData(),
                       -1, &s, nullptr);
    for (const QVariantList &row : rows) {
        for (int c = 0; c < columns; ++c)
            tavBenchBind(s, c + 1, row.value(c));
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

void BM_TavExportFoodCheck(benchmark::State &state)
{
    TavBenchFolder &folder = tavBenchFolder();
    const QString file = folder.dir.path() + QStringLiteral("/bench.tav");
    for (auto _ : state) {
        QueryListModel list;
        list.open(QStringLiteral("select * from T_FoodCheck where checktype = 2 order by CheckDate DESC"));
        TavExport::Write(file, TavExport::FoodCheck(list));
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_TavExportFoodCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TavBareInsertLoop(benchmark::State &state)
{
    TavBenchFolder &folder = tavBenchFolder();
    // The same rows, read beforehand: only the inserts into a new file are timed.
    QStringList columns = TavExport::FoodCheckColumns();
    const QVector<QVariantList> records = tavBenchRows(QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                                                       QStringLiteral(" from T_FoodCheck order by CheckDate DESC"));
    const QVector<QVariantList> items = tavBenchRows(
        QStringLiteral("select FoodCheckItemID, FoodCheckID, CheckProject, VerdictID, CheckStandard, StandardValue, "
                       "ResultValue, Unit, Remark, IsSend from T_FoodCheckItem order by FoodCheckID, OrderNo"));
    const QString file = folder.dir.path() + QStringLiteral("/bare.db");
    for (auto _ : state) {
        QFile::remove(file);
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        tavBenchExec(db, QStringLiteral("PRAGMA journal_mode=OFF"));
        for (const QString &statement : TavExport::SchemaStatements())
            tavBenchExec(db, statement);
        tavBenchExec(db, QStringLiteral("BEGIN"));
        tavBenchInsert(db, QStringLiteral("EXPORTFOODCHECK"), int(columns.size()), records);
        tavBenchInsert(db, QStringLiteral("EXPORTFOODCHECKITEM"), 10, items);
        tavBenchExec(db, QStringLiteral("COMMIT"));
        sqlite3_close(db);
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_TavBareInsertLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
