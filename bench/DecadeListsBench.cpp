// The query lists on a station after ten years: each window's path from the click to the drawn rows, beside the
// plain SQLite statement reading the same rows (the count the window shows and the rows on its first screen).
#include "bench/DecadeStation.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "pesticide/ResultHistory.h"
#include "pesticide/forms/Statistics.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

#include "foundation/widgets/DateEdit.h"

namespace {

// The ranges a list is asked for: the window's default, a month, a year, everything.
enum ListRange { DefaultRange, MonthRange, YearRange, EverythingRange };

const char *rangeName(int range)
{
    static const char *const names[] = {"default", "month", "year", "everything"};
    return names[range];
}

// The first and last day of a range ending on the station's last day (null: open); `defaultDays` is the window's.
std::pair<QDate, QDate> rangeDays(int range, int defaultDays)
{
    const QDate last = DecadeStation::LastDay();
    switch (range) {
    case DefaultRange: return {last.addDays(-defaultDays), last};
    case MonthRange: return {last.addMonths(-1).addDays(1), last};
    case YearRange: return {last.addYears(-1).addDays(1), last};
    default: return {};
    }
}

// A plain SQLite connection to the station, for the bare loops.
sqlite3 *bareConnection()
{
    static sqlite3 *db = [] {
        sqlite3 *opened = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(DecadeStation::DatabaseFile()).constData(), &opened,
                            SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the station");
        return opened;
    }();
    return db;
}

// Runs a statement with its values bound, reading up to `rows` rows with every column as SQLite holds it; the rows
// read.
int bareRead(const QString &sql, const QVariantList &values, int rows)
{
    sqlite3 *db = bareConnection();
    sqlite3_stmt *s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::vector<QByteArray> kept;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(s, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(s, i + 1, v.toDouble());
        else {
            kept.push_back(v.toString().toUtf8());
            sqlite3_bind_text(s, i + 1, kept.back().constData(), int(kept.back().size()), SQLITE_STATIC);
        }
    }
    int read = 0;
    const int columns = sqlite3_column_count(s);
    while (read < rows && sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(s, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(s, c)); break;
            case SQLITE_NULL: break;
            default: benchmark::DoNotOptimize(sqlite3_column_text(s, c)); break;
            }
        ++read;
    }
    sqlite3_finalize(s);
    return read;
}

int bareCount(const QString &sql, const QVariantList &values)
{
    sqlite3 *db = bareConnection();
    sqlite3_stmt *s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::vector<QByteArray> kept;
    for (int i = 0; i < values.size(); ++i) {
        kept.push_back(values[i].toString().toUtf8());
        sqlite3_bind_text(s, i + 1, kept.back().constData(), int(kept.back().size()), SQLITE_STATIC);
    }
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return count;
}

// ---- the result history

TFrmStatistics &historyWindow()
{
    static TFrmStatistics *w = [] {
        DecadeStation::Open();
        auto *made = new TFrmStatistics;
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        made->resize(1280, 800);
        made->show();
        DecadeStation::AtClose([made] { delete made; });
        return made;
    }();
    return *w;
}

// The rows the history's grid shows at once.
int historyScreenRows()
{
    QTableView *grid = historyWindow().cxGrid1;
    return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize() + 1;
}

ResultHistory::Filter historyFilter(int range)
{
    ResultHistory::Filter f;
    std::tie(f.begin, f.end) = rangeDays(range, 60);
    return f;
}

void BM_HistoryFirstScreen(benchmark::State &state)
{
    TFrmStatistics &w = historyWindow();
    const auto [begin, end] = rangeDays(int(state.range(0)), 60);
    w.deBegin->setValue(begin);
    w.deEnd->setValue(end);
    for (auto _ : state) {
        w.btnQuery->click();
        benchmark::DoNotOptimize(w.cxGrid1->viewport()->grab());
    }
    state.counters["rows"] = w.RecordCount();
    state.SetLabel(rangeName(int(state.range(0))));
}

void BM_BareHistoryFirstScreen(benchmark::State &state)
{
    DecadeStation::Open();
    const QueryCondition c = ResultHistory::Condition(historyFilter(int(state.range(0))), 50);
    const QString count = ResultHistory::Count(c);
    const QString select = ResultHistory::Select(c);
    const int screen = historyScreenRows();
    int rows = 0;
    for (auto _ : state) {
        rows = bareCount(count, c.values());
        benchmark::DoNotOptimize(bareRead(select, c.values(), screen));
    }
    state.counters["rows"] = rows;
    state.SetLabel(rangeName(int(state.range(0))));
}

BENCHMARK(BM_HistoryFirstScreen)->DenseRange(DefaultRange, EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareHistoryFirstScreen)->DenseRange(DefaultRange, EverythingRange)->Unit(benchmark::kMillisecond);

}  // namespace
