// The query lists on a station after ten years, each window's path beside the plain SQLite statements reading the
// same rows:
//  - the first screen for a range (the window's default, a month, a year, everything): the click on "查询" (the
//    list's statement and its count on the window's worker while its event loop runs, then the rows landing: the
//    window's count and column widths) and the cells of the rows the grid shows, asked for as the grid's delegate
//    asks when it draws them (every role it reads), without drawing the glyphs, and the calls the window queued
//    for once they are drawn (its columns widened to the rows read); beside the count and the first screen's rows
//    of the same statements;
//  - a click on a column's caption (ascending, then the next click descending): the sorted list's first screen,
//    landed the same way, beside the same statement with that order (its count does not change);
//  - scrolling to the end: the grid's scroll bar from top to bottom in 100 steps, as dragging its thumb goes, each
//    step a turn of the event loop that asks for the cells then shown, then Ctrl+End; beside one pass of the
//    statement over every row that reads the rows of those screens. It reports the longest stall of the event loop
//    (stall_ms) and how much resident memory grew from the opened list to its peak (rss_growth_mb);
//  - a jump back into the middle after Ctrl+End: the scroll bar's thumb dropped at the middle, as a drag ends, then
//    ten pages back up the scroll bar, each a turn of the event loop that asks for the cells then shown; beside the
//    plain statement reading the rows of those screens from its middle (LIMIT and OFFSET), with the same counters;
//  - the microplate record query: opening it (window, tests of 30 days and the first test's records) and a click on
//    another test (its records);
//  - opening a window as its show routine does, to its first screen: the history (its 60 days), the inspected
//    companies' dictionary (every company, to its first turn of the event loop), the microplate record query.
// Every path of a window reports the longest time its event loop did not run meanwhile (stall_ms).
#include "bench/DecadeStation.h"

#include "foodcheck/forms/QueryCheckGC.h"
#include "foodcheck/forms/QueryCheckOthers.h"
#include "foodcheck/forms/QueryStatDaily.h"
#include "foodcheck/queries/GCCheckQuery.h"
#include "foodcheck/queries/OthersCheckQuery.h"
#include "foodcheck/queries/StatDailyQuery.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/query/SelectRewrite.h"
#include "foundation/widgets/DateEdit.h"
#include "microplate/MBYRecordQuery.h"
#include "microplate/forms/MBYCheckQuery.h"
#include "pesticide/ResultHistory.h"
#include "pesticide/forms/Statistics.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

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

// ---- the bare side: plain SQLite on a connection of its own

// A statement prepared with its values bound, as a plain program would run it.
class BareStatement
{
public:
    BareStatement(const QString &sql, const QVariantList &values)
        : s_(DecadeStation::BarePrepare(sql, values, kept_))
    {
    }
    ~BareStatement() { sqlite3_finalize(s_); }
    bool step() { return sqlite3_step(s_) == SQLITE_ROW; }
    // Every column of the current row as SQLite holds it.
    void readRow()
    {
        const int columns = sqlite3_column_count(s_);
        for (int c = 0; c < columns; ++c)
            switch (sqlite3_column_type(s_, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(s_, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(s_, c)); break;
            case SQLITE_NULL: break;
            default: benchmark::DoNotOptimize(sqlite3_column_text(s_, c)); break;
            }
    }
    int integer(int column) { return sqlite3_column_int(s_, column); }
    QString text(int column) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s_, column))); }

private:
    std::vector<QByteArray> kept_;
    sqlite3_stmt *s_ = nullptr;
};

// Up to `rows` rows of a statement with every column; the rows read.
int bareRead(const QString &sql, const QVariantList &values, int rows)
{
    BareStatement s(sql, values);
    int read = 0;
    while (read < rows && s.step()) {
        s.readRow();
        ++read;
    }
    return read;
}

int bareCount(const QString &sql, const QVariantList &values)
{
    BareStatement s(sql, values);
    return s.step() ? s.integer(0) : -1;
}

QString countOf(const QString &select)
{
    return QStringLiteral("select count(*) from (") + SelectRewrite::CountedPart(select) + QLatin1Char(')');
}

// ---- the program's side

// The rows a grid shows at once.
int screenRows(const QTableView &grid)
{
    return grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize() + 1;
}

// The cells of the rows the grid shows from `top` on, asked for with the roles its delegate reads to draw them,
// then the calls the window queued for once the grid has drawn them (the columns widened to the rows read): the
// window's work for a click ends with them.
int askScreen(const QTableView &grid, int top = 0)
{
    static const int roles[] = {Qt::FontRole,     Qt::TextAlignmentRole, Qt::ForegroundRole, Qt::CheckStateRole,
                                Qt::DecorationRole, Qt::DisplayRole,     Qt::BackgroundRole};
    const QAbstractItemModel *m = grid.model();
    const int last = qMin(m->rowCount(), top + screenRows(grid));
    int asked = 0;
    for (int row = top; row < last; ++row)
        for (int column = 0; column < m->columnCount(); ++column) {
            if (grid.isColumnHidden(column))
                continue;
            const QModelIndex cell = m->index(row, column);
            for (const int role : roles)
                benchmark::DoNotOptimize(cell.data(role));
            ++asked;
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return asked;
}

// A window made once, shown at a station's screen size, kept until the station closes.
template <class Window, class... Args>
Window &keptWindow(Args... args)
{
    static Window *w = [&] {
        DecadeStation::Open();
        auto *made = new Window(args...);
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        made->resize(1280, 800);
        made->show();
        QCoreApplication::processEvents();
        DecadeStation::AtClose([made] { delete made; });
        return made;
    }();
    return *w;
}

void setRange(TcxDateEdit *begin, TcxDateEdit *end, const std::pair<QDate, QDate> &days)
{
    begin->setValue(days.first);
    end->setValue(days.second);
}

// In every run: `click`, the window's event loop until its lists have landed (`busy` ends), and the first screens
// of the grids asked for; the longest stall of the event loop over the runs goes on the state. The window draws
// nothing meanwhile: the cells asked for stand for its drawing, as in the bare loops.
void measureClicks(benchmark::State &state, const std::function<void()> &click, const std::function<bool()> &busy,
                   const QList<const QTableView *> &grids)
{
    QWidget *window = grids.front()->window();
    window->setUpdatesEnabled(false);
    StallMeter meter;
    meter.start();
    for (auto _ : state) {
        click();
        DecadeStation::WaitWhile(busy);
        for (const QTableView *grid : grids)
            benchmark::DoNotOptimize(askScreen(*grid));
    }
    meter.stop();
    window->setUpdatesEnabled(true);
    state.counters["stall_ms"] = meter.stallMs();
}

// Runs a window's query for a range and asks for its first screen.
template <class Window>
void firstScreen(benchmark::State &state, Window &w, const std::pair<QDate, QDate> &days)
{
    setRange(w.deBegin, w.deEnd, days);
    measureClicks(
        state, [&w] { w.btnQuery->click(); }, [&w] { return w.ADOQuery1->isBusy(); }, {w.cxGrid1});
    state.counters["rows"] = w.RecordCount();
    state.SetLabel(rangeName(int(state.range(0))));
}

// A click on the caption of the list's column of `field`.
void clickCaption(QTableView &grid, int column)
{
    QHeaderView *header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
}

// ---- the result history

TFrmStatistics &historyWindow()
{
    return keptWindow<TFrmStatistics>();
}

QueryCondition historyCondition(int range)
{
    ResultHistory::Filter f;
    std::tie(f.begin, f.end) = rangeDays(range, 60);
    return ResultHistory::Condition(f, 50);
}

void queryHistory(int range)
{
    TFrmStatistics &w = historyWindow();
    setRange(w.deBegin, w.deEnd, rangeDays(range, 60));
    w.btnQuery->click();
    DecadeStation::WaitWhile([&w] { return w.ADOQuery1->isBusy(); });
}

void BM_HistoryFirstScreen(benchmark::State &state)
{
    firstScreen(state, historyWindow(), rangeDays(int(state.range(0)), 60));
}

void BM_BareHistoryFirstScreen(benchmark::State &state)
{
    const QueryCondition c = historyCondition(int(state.range(0)));
    const QString count = ResultHistory::Count(c);
    const QString select = ResultHistory::Select(c);
    const int screen = screenRows(*historyWindow().cxGrid1);
    int rows = 0;
    for (auto _ : state) {
        rows = bareCount(count, c.values());
        benchmark::DoNotOptimize(bareRead(select, c.values(), screen));
    }
    state.counters["rows"] = rows;
    state.SetLabel(rangeName(int(state.range(0))));
}

// The column sorted by: the inspected company, a text of no index.
const QString SortedField = QStringLiteral("COMPANY");

void BM_HistorySortByColumn(benchmark::State &state)
{
    TFrmStatistics &w = historyWindow();
    queryHistory(int(state.range(0)));
    const int column = w.ADOQuery1->columnOfField(SortedField);
    // Ascending, then descending, by turns.
    measureClicks(
        state, [&w, column] { clickCaption(*w.cxGrid1, column); }, [&w] { return w.ADOQuery1->isBusy(); },
        {w.cxGrid1});
    state.counters["rows"] = w.RecordCount();
    state.SetLabel(rangeName(int(state.range(0))));
}

void BM_BareHistorySortByColumn(benchmark::State &state)
{
    const QueryCondition c = historyCondition(int(state.range(0)));
    const QString select = ResultHistory::Select(c);
    const int index = historyWindow().ADOQuery1->fieldIndex(SortedField);
    const QString sorted[] = {SelectRewrite::OrderedBy(select, index, Qt::AscendingOrder),
                              SelectRewrite::OrderedBy(select, index, Qt::DescendingOrder)};
    const int screen = screenRows(*historyWindow().cxGrid1);
    int turn = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(sorted[turn++ % 2], c.values(), screen));
    state.SetLabel(rangeName(int(state.range(0))));
}

constexpr int ScrollSteps = 100;

// The counters of a scroll over its runs: the longest stall of the event loop and the peak growth of resident memory.
class ScrollCounters
{
public:
    void start()
    {
        memory_.start();
        meter_ = std::make_unique<StallMeter>();
        meter_->start();
    }
    void stop()
    {
        meter_->stop();
        stall_ = std::max(stall_, meter_->stallMs());
        growth_ = std::max(growth_, memory_.peakGrowthMb());
    }
    void report(benchmark::State &state) const
    {
        state.counters["stall_ms"] = stall_;
        state.counters["rss_growth_mb"] = growth_;
        state.SetLabel(rangeName(int(state.range(0))));
    }

private:
    RssMeter memory_;
    std::unique_ptr<StallMeter> meter_;
    double stall_ = 0;
    double growth_ = 0;
};

// Runs `step` for 0 .. steps - 1, each in a turn of the event loop of its own, and returns when all have run.
void runSteps(int steps, const std::function<void(int)> &step)
{
    QEventLoop loop;
    int next = 0;
    std::function<void()> post;
    post = [&] {
        QTimer::singleShot(0, &loop, [&] {
            step(next++);
            if (next < steps)
                post();
            else
                loop.quit();
        });
    };
    post();
    loop.exec();
}

// Before a measured scroll: the history queried for the benchmark's range, its grid focused (at its last row after
// Ctrl+End when `fromEnd`), the event loop's work done, the counters started.
void startScroll(benchmark::State &state, ScrollCounters &counters, bool fromEnd)
{
    state.PauseTiming();
    queryHistory(int(state.range(0)));
    QTableView &grid = *historyWindow().cxGrid1;
    grid.setFocus();
    if (fromEnd) {
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        benchmark::DoNotOptimize(askScreen(grid, grid.rowAt(0)));
    }
    QCoreApplication::processEvents();
    counters.start();
    state.ResumeTiming();
}

void BM_HistoryScrollToEnd(benchmark::State &state)
{
    TFrmStatistics &w = historyWindow();
    QTableView &grid = *w.cxGrid1;
    ScrollCounters counters;
    for (auto _ : state) {
        startScroll(state, counters, false);
        QScrollBar *bar = grid.verticalScrollBar();
        runSteps(ScrollSteps + 1, [&](int step) {
            if (step < ScrollSteps) {
                bar->setValue(int(qint64(bar->maximum()) * (step + 1) / ScrollSteps));
                benchmark::DoNotOptimize(askScreen(grid, grid.rowAt(0)));
            } else {
                QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
                benchmark::DoNotOptimize(askScreen(grid, grid.rowAt(0)));
            }
        });
        counters.stop();
        if (w.currentRow() != w.RecordCount() - 1)
            state.SkipWithError("Ctrl+End did not reach the last row");
    }
    state.counters["rows"] = w.RecordCount();
    counters.report(state);
}

// One pass over every row of the statement, reading the rows the 100 screens show.
void BM_BareHistoryScrollToEnd(benchmark::State &state)
{
    const QueryCondition c = historyCondition(int(state.range(0)));
    const QString select = ResultHistory::Select(c);
    const int rows = bareCount(ResultHistory::Count(c), c.values());
    const int screen = screenRows(*historyWindow().cxGrid1);
    for (auto _ : state) {
        BareStatement s(select, c.values());
        int step = 1;
        for (int row = 0; row < rows && s.step(); ++row) {
            const int top = int(qint64(rows - screen) * step / ScrollSteps);
            if (row >= top && row < top + screen) {
                s.readRow();
                if (row + 1 == top + screen && step < ScrollSteps)
                    ++step;
            }
        }
    }
    state.counters["rows"] = rows;
    state.SetLabel(rangeName(int(state.range(0))));
}

constexpr int PagesBack = 10;

void BM_HistoryScrollBackToMiddle(benchmark::State &state)
{
    TFrmStatistics &w = historyWindow();
    QTableView &grid = *w.cxGrid1;
    ScrollCounters counters;
    for (auto _ : state) {
        startScroll(state, counters, true);
        QScrollBar *bar = grid.verticalScrollBar();
        runSteps(PagesBack + 1, [&](int step) {
            if (step == 0)
                bar->setValue(bar->maximum() / 2);
            else
                bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            benchmark::DoNotOptimize(askScreen(grid, grid.rowAt(0)));
        });
        counters.stop();
        if (grid.rowAt(0) != bar->maximum() / 2 - PagesBack * bar->pageStep())
            state.SkipWithError("the grid is not where the scroll bar went");
    }
    state.counters["rows"] = w.RecordCount();
    counters.report(state);
}

// The rows of the same screens, read by the plain statement from the top of the highest one.
void BM_BareHistoryScrollBackToMiddle(benchmark::State &state)
{
    const QueryCondition c = historyCondition(int(state.range(0)));
    queryHistory(int(state.range(0)));
    const QScrollBar *bar = historyWindow().cxGrid1->verticalScrollBar();
    const int top = bar->maximum() / 2 - PagesBack * bar->pageStep();
    const int rows = PagesBack * bar->pageStep() + screenRows(*historyWindow().cxGrid1);
    const QString select = ResultHistory::Select(c) + QStringLiteral(" LIMIT ? OFFSET ?");
    ScrollCounters counters;
    for (auto _ : state) {
        counters.start();
        benchmark::DoNotOptimize(bareRead(select, c.values() + QVariantList{rows, top}, rows));
        counters.stop();
    }
    counters.report(state);
}

BENCHMARK(BM_HistoryFirstScreen)->DenseRange(DefaultRange, EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareHistoryFirstScreen)->DenseRange(DefaultRange, EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySortByColumn)->Arg(YearRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareHistorySortByColumn)->Arg(YearRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryScrollToEnd)->Arg(YearRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareHistoryScrollToEnd)->Arg(YearRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryScrollBackToMiddle)->Arg(YearRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareHistoryScrollBackToMiddle)->Arg(YearRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);

// ---- the food-check record queries and the daily reports

void bareFirstScreen(benchmark::State &state, const QString &select, const QString &count, const QVariantList &values,
                     const QTableView &grid)
{
    const int screen = screenRows(grid);
    int rows = 0;
    for (auto _ : state) {
        rows = bareCount(count, values);
        benchmark::DoNotOptimize(bareRead(select, values, screen));
    }
    state.counters["rows"] = rows;
    state.SetLabel(rangeName(int(state.range(0))));
}

void BM_OthersQueryAll(benchmark::State &state)
{
    firstScreen(state, keptWindow<TFrmQueryCheckOthers>(false), rangeDays(int(state.range(0)), 3));
}

void BM_BareOthersQueryAll(benchmark::State &state)
{
    OthersCheckQuery::Filter f;
    std::tie(f.begin, f.end) = rangeDays(int(state.range(0)), 3);
    const QueryCondition c = OthersCheckQuery::Condition(f);
    const QString select = OthersCheckQuery::ListSelect(c);
    bareFirstScreen(state, select, countOf(select), c.values(), *keptWindow<TFrmQueryCheckOthers>(false).cxGrid1);
}

void BM_GCQueryAll(benchmark::State &state)
{
    firstScreen(state, keptWindow<TFrmQueryGCCheck>(), rangeDays(int(state.range(0)), 3));
}

void BM_BareGCQueryAll(benchmark::State &state)
{
    GCCheckQuery::Filter f;
    std::tie(f.begin, f.end) = rangeDays(int(state.range(0)), 3);
    const QueryCondition c = GCCheckQuery::Condition(f);
    const QString select = GCCheckQuery::ListSelect(c);
    bareFirstScreen(state, select, countOf(select), c.values(), *keptWindow<TFrmQueryGCCheck>().cxGrid1);
}

// The daily reports' window always has both dates: everything is from the station's first day.
std::pair<QDate, QDate> dailyDays(int range)
{
    auto days = rangeDays(range, 3);
    if (range == EverythingRange)
        days = {DecadeStation::LastDay().addYears(-10), DecadeStation::LastDay()};
    return days;
}

void BM_DailyQueryAll(benchmark::State &state)
{
    firstScreen(state, keptWindow<TfrmQueryStatDaily>(), dailyDays(int(state.range(0))));
}

void BM_BareDailyQueryAll(benchmark::State &state)
{
    StatDailyQuery::Filter f;
    std::tie(f.begin, f.end) = dailyDays(int(state.range(0)));
    const QueryCondition c = StatDailyQuery::Condition(f);
    const QString select = StatDailyQuery::ListSelect(c);
    bareFirstScreen(state, select, countOf(select), c.values(), *keptWindow<TfrmQueryStatDaily>().cxGrid1);
}

BENCHMARK(BM_OthersQueryAll)->Arg(DefaultRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOthersQueryAll)->Arg(DefaultRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GCQueryAll)->Arg(DefaultRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGCQueryAll)->Arg(DefaultRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyQueryAll)->Arg(DefaultRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDailyQueryAll)->Arg(DefaultRange)->Arg(EverythingRange)->Unit(benchmark::kMillisecond);

// ---- the microplate record query

std::pair<QDate, QDate> microplateDays()
{
    return {DecadeStation::LastDay().addDays(-30), DecadeStation::LastDay()};
}

MBYRecordQuery::Filter microplateFilter()
{
    MBYRecordQuery::Filter f;
    std::tie(f.begin, f.end) = microplateDays();
    return f;
}

TFrmMBYCheckQuery &microplateWindow();

// The tests or the first one's records are read on the window's worker.
bool microplateBusy(const TFrmMBYCheckQuery &w)
{
    return w.ADOQuery1->isBusy() || w.qryCheckRecord->isBusy();
}

// What its show routine runs once the window is made: the tests of the last 30 days and the first test's records.
// (Making the window's widgets, a few milliseconds, reads nothing.)
void BM_MicroplateRecordOpen(benchmark::State &state)
{
    TFrmMBYCheckQuery &w = microplateWindow();
    measureClicks(state, [&w] { w.btnQuery->click(); }, [&w] { return microplateBusy(w); }, {w.cxGrid1, w.cxGrid2});
    state.counters["tests"] = w.RecordCount();
    state.counters["records"] = w.qryCheckRecord->recordCount();
}

void BM_BareMicroplateRecordOpen(benchmark::State &state)
{
    const QueryCondition c = MBYRecordQuery::MasterCondition(microplateFilter());
    const QString master = MBYRecordQuery::MasterSelect(c);
    const int screen = screenRows(*microplateWindow().cxGrid1);
    int tests = 0;
    int records = 0;
    for (auto _ : state) {
        tests = bareCount(countOf(master), c.values());
        BareStatement s(master, c.values());
        QString first;
        for (int row = 0; row < screen && s.step(); ++row) {
            s.readRow();
            if (row == 0)
                first = s.text(0);  // CheckRecordID
        }
        records = bareRead(MBYRecordQuery::DetailSelect(), {first}, 1000);
    }
    state.counters["tests"] = tests;
    state.counters["records"] = records;
}

TFrmMBYCheckQuery &microplateWindow()
{
    static TFrmMBYCheckQuery *w = [] {
        TFrmMBYCheckQuery &made = keptWindow<TFrmMBYCheckQuery>();
        setRange(made.deBegin, made.deEnd, microplateDays());
        made.btnQuery->click();
        DecadeStation::WaitWhile([&made] { return microplateBusy(made); });
        return &made;
    }();
    return *w;
}

// A click on another test: its records follow.
void BM_MicroplateRecordDetail(benchmark::State &state)
{
    TFrmMBYCheckQuery &w = microplateWindow();
    int turn = 0;
    measureClicks(
        state, [&w, &turn] { w.setCurrentRow(1 + turn++ % 2); }, [&w] { return w.qryCheckRecord->isBusy(); },
        {w.cxGrid2});
    state.counters["records"] = w.qryCheckRecord->recordCount();
}

void BM_BareMicroplateRecordDetail(benchmark::State &state)
{
    TFrmMBYCheckQuery &w = microplateWindow();
    const QVariant tests[] = {w.ADOQuery1->value(1, QStringLiteral("CheckRecordID")),
                              w.ADOQuery1->value(2, QStringLiteral("CheckRecordID"))};
    int turn = 0;
    int records = 0;
    for (auto _ : state)
        records = bareRead(MBYRecordQuery::DetailSelect(), {tests[turn++ % 2]}, 1000);
    state.counters["records"] = records;
}

BENCHMARK(BM_MicroplateRecordOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMicroplateRecordOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MicroplateRecordDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMicroplateRecordDetail)->Unit(benchmark::kMillisecond);

// ---- opening windows

enum OpenedWindow { HistoryWindow, CompanyDictionary, MicroplateWindow };

// From the making of the window, as its show routine makes it (a window of its own beside those the benchmarks
// above keep), to its first screen shown and drawn; the window goes again between the runs.
void BM_OpenWindow(benchmark::State &state)
{
    DecadeStation::Open();
    StallMeter meter;
    meter.start();
    for (auto _ : state) {
        switch (state.range(0)) {
        case HistoryWindow: {
            auto *w = new TFrmStatistics;
            setRange(w->deBegin, w->deEnd, rangeDays(DefaultRange, 60));
            w->RunQuery();
            w->ShowMdiChild();
            DecadeStation::WaitWhile([w] { return w->ADOQuery1->isBusy(); });
            QCoreApplication::processEvents();  // shown and drawn
            benchmark::DoNotOptimize(askScreen(*w->cxGrid1));
            state.counters["rows"] = w->RecordCount();
            state.PauseTiming();
            delete w;
            state.ResumeTiming();
            break;
        }
        case CompanyDictionary:
            // Modal: its first turn of the event loop closes it.
            TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &form) {
                QTimer::singleShot(0, &form, [&form] { form.reject(); });
            };
            TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::InspectedCompany);
            TFrmPublicEdit::beforeExec = nullptr;
            break;
        case MicroplateWindow: {
            auto *w = new TFrmMBYCheckQuery;
            setRange(w->deBegin, w->deEnd, microplateDays());
            w->RunQuery();
            w->ShowMdiChild();
            DecadeStation::WaitWhile([w] { return microplateBusy(*w); });
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(askScreen(*w->cxGrid1));
            benchmark::DoNotOptimize(askScreen(*w->cxGrid2));
            state.PauseTiming();
            delete w;
            state.ResumeTiming();
            break;
        }
        }
    }
    meter.stop();
    state.counters["stall_ms"] = meter.stallMs();
    static const char *const names[] = {"history", "companies", "microplate"};
    state.SetLabel(names[state.range(0)]);
}

BENCHMARK(BM_OpenWindow)->DenseRange(HistoryWindow, MicroplateWindow)->Unit(benchmark::kMillisecond);

}  // namespace
