// The exports, statistics and 打印所有 of the result history on a station after ten years: each from the click to the
// delivered result (the workbook written, the file saved, the tables shown, the preview's first page drawn), with the
// longest stall of the window's event loop meanwhile and the growth of resident memory at its peak and once the work
// has ended (打印所有: while its preview is open); beside the plain SQLite (and libxlsxwriter) loop doing the same
// reads and writes on the calling thread.
#include "bench/DecadeStation.h"

#include "foodcheck/TavExport.h"
#include "foundation/data/PublicDM.h"
#include "foundation/widgets/DateEdit.h"
#include "pesticide/HistoryExports.h"
#include "pesticide/ResultCertificate.h"
#include "pesticide/ResultHistory.h"
#include "pesticide/forms/Stat.h"
#include "pesticide/forms/Statistics.h"
#include "platform/Presenter.h"
#include "platform/ReportViewer.h"
#include "platform/ShellOpen.h"
#include "platform/TextRows.h"
#include "platform/forms/ReportPageView.h"
#include "platform/forms/ReportPreview.h"
#include "reports/RpCheckResult.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>
#include <xlsxwriter.h>

namespace {

// The history's year: the last twelve months of the station.
std::pair<QDate, QDate> exportYear()
{
    const QDate last = DecadeStation::LastDay();
    return {last.addYears(-1).addDays(1), last};
}

// The history's condition of that year, at the default threshold.
QueryCondition yearCondition()
{
    ResultHistory::Filter f;
    std::tie(f.begin, f.end) = exportYear();
    return ResultHistory::Condition(f, 50);
}

// Answers the save dialog with the benchmark's file and every box with OK, as an operator would.
class ExportsPresenter : public HeadlessPresenter
{
public:
    QString file;
    bool message(const MessageRequest &) override { return true; }
    QString saveFileName(const FileRequest &) override { return file; }
};

ExportsPresenter &exportsPresenter()
{
    static ExportsPresenter presenter;
    return presenter;
}

QTemporaryDir &scratch()
{
    static QTemporaryDir dir(DecadeStation::Folder() + QStringLiteral("bench-exports-XXXXXX"));
    return dir;
}

// The history window listing the year, as the operator leaves it before an export.
TFrmStatistics &yearWindow()
{
    static TFrmStatistics *w = [] {
        DecadeStation::Open();
        Presenter::install(&exportsPresenter());
        // A written workbook counts as opened: no program is started.
        ShellOpen::SetOpener([](const QString &) { return true; });
        auto *made = new TFrmStatistics;
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        made->resize(1280, 800);
        made->show();
        const auto [begin, end] = exportYear();
        made->deBegin->setValue(begin);
        made->deEnd->setValue(end);
        made->btnQuery->click();
        DecadeStation::WaitWhile([made] { return made->ADOQuery1->isBusy(); });
        DecadeStation::AtClose([made] {
            delete made;
            ShellOpen::SetOpener({});
            Presenter::install(nullptr);
        });
        return made;
    }();
    return *w;
}

// Runs `start` and the window's event loop until its work is delivered; the meters' counters on the state.
void measureWork(benchmark::State &state, TFrmStatistics &w, const std::function<void()> &start,
                 const std::function<bool()> &running)
{
    double stall = 0, peak = 0, after = 0;
    for (auto _ : state) {
        StallMeter stallMeter;
        RssMeter rss;
        rss.start();
        stallMeter.start();
        start();
        DecadeStation::WaitWhile(running);
        stallMeter.stop();
        stall = std::max(stall, stallMeter.stallMs());
        peak = std::max(peak, rss.peakGrowthMb());
        after = std::max(after, rss.growthMb());
        state.PauseTiming();
        for (const QString &name : QDir(DecadeStation::Folder() + QStringLiteral("TMP")).entryList({QStringLiteral("Export*.xlsx")}))
            QFile::remove(DecadeStation::Folder() + QStringLiteral("TMP/") + name);
        QFile::remove(exportsPresenter().file);
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = stall;
    state.counters["rss_growth_mb"] = peak;
    state.counters["rss_after_mb"] = after;
    state.counters["rows"] = w.RecordCount();
}

// ---- the bare loops

int bareColumn(sqlite3_stmt *s, const char *name)
{
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        if (qstricmp(sqlite3_column_name(s, c), name) == 0)
            return c;
    throw std::runtime_error(name);
}

// A cell of the workbook as text: texts as SQLite holds them, numbers printed.
void bareCell(lxw_worksheet *sheet, lxw_format *text, int row, int column, sqlite3_stmt *s, int field)
{
    char number[32];
    switch (sqlite3_column_type(s, field)) {
    case SQLITE_NULL: return;
    case SQLITE_INTEGER:
        std::snprintf(number, sizeof number, "%lld", sqlite3_column_int64(s, field));
        worksheet_write_string(sheet, row, lxw_col_t(column), number, text);
        return;
    case SQLITE_FLOAT:
        std::snprintf(number, sizeof number, "%.15g", sqlite3_column_double(s, field));
        worksheet_write_string(sheet, row, lxw_col_t(column), number, text);
        return;
    default:
        worksheet_write_string(sheet, row, lxw_col_t(column),
                               reinterpret_cast<const char *>(sqlite3_column_text(s, field)), text);
    }
}

lxw_worksheet *bareSheet(lxw_workbook *book, lxw_format *text, const char *name, const QStringList &labels)
{
    lxw_worksheet *sheet = workbook_add_worksheet(book, name);
    worksheet_set_column(sheet, 0, 16383, LXW_DEF_COL_WIDTH, text);
    for (int c = 0; c < labels.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), labels[c].toUtf8().constData(), text);
    return sheet;
}

// ---- the workbook of a year

void BM_HistoryWorkbookYear(benchmark::State &state)
{
    TFrmStatistics &w = yearWindow();
    measureWork(
        state, w, [&w] { w.ExcelClick(); }, [&w] { return w.IsTaskRunning(); });
}

// The list's select of the year and the summary's two statements read through SQLite; the same cells written by
// libxlsxwriter row by row (its constant-memory mode) into a workbook of the same three sheets.
void BM_BareHistoryWorkbookYear(benchmark::State &state)
{
    const QueryCondition c = yearCondition();
    const QString file = scratch().filePath(QStringLiteral("bare.xlsx"));
    const QByteArray folder = QFile::encodeName(scratch().path());
    const char *const dataFields[] = {"VresultID", "SpecialsID", "UserID", "CHECKUNIT", "RATE", "TIMEDO",
                                      "UPLOADDATE", "PRODUCER", "BARCODE", "ProducePlaceID", "COMPANY"};
    const char *const resultFields[] = {"Specials", "RATE", "TIMEDO", "COMPANY", "BARCODE", "PRODUCEDATE",
                                        "PRODUCER", "ProducePlace", "CHECKUNIT", "UserName", "UPLOADDATE"};
    const QString company = QStringLiteral("coalesce(nullif(T_VRESULT.COMPANY, ''), '空')");
    int rows = 0;
    double peak = 0;
    for (auto _ : state) {
        RssMeter rss;
        rss.start();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char *>(folder.constData());
        lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        lxw_format *text = workbook_add_format(book);
        format_set_num_format(text, "@");
        lxw_worksheet *data = bareSheet(book, text, "检测数据", HistoryExports::CheckDataLabels());
        lxw_worksheet *results = bareSheet(book, text, "检测结果", HistoryExports::CheckResultLabels());

        std::vector<QByteArray> kept;
        sqlite3_stmt *list = DecadeStation::BarePrepare(ResultHistory::Select(c), c.values(), kept);
        int from[11], to[11];
        for (int i = 0; i < 11; ++i) {
            from[i] = bareColumn(list, dataFields[i]);
            to[i] = bareColumn(list, resultFields[i]);
        }
        const int name = bareColumn(list, "UserName");
        rows = 0;
        while (sqlite3_step(list) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < 11; ++i) {
                const bool named = i == 2 && sqlite3_column_type(list, name) == SQLITE_TEXT;
                bareCell(data, text, rows, i, list, named ? name : from[i]);
            }
            for (int i = 0; i < 11; ++i)
                bareCell(results, text, rows, i, list, to[i]);
        }
        sqlite3_finalize(list);

        // The cross table: its companies, then the counts by species and company.
        sqlite3_stmt *companies = DecadeStation::BarePrepare(QStringLiteral("SELECT DISTINCT ") + company + QStringLiteral(" AS com FROM ") +
                                                  ResultHistory::Joins() + c.where() + QStringLiteral(" ORDER BY com LIMIT 400"),
                                              c.values(), kept);
        QHash<QByteArray, int> columnOf;
        QStringList labels{QStringLiteral("品名")};
        while (sqlite3_step(companies) == SQLITE_ROW) {
            const QByteArray com(reinterpret_cast<const char *>(sqlite3_column_text(companies, 0)));
            columnOf.insert(com, int(labels.size()));
            for (const char *part : {"(合格)", "(不合格)", "(总数)", "(合格率%)"})
                labels << QString::fromUtf8(com) + QString::fromUtf8(part);
        }
        sqlite3_finalize(companies);
        QVariantList values{50.0, 50.0};
        values += c.values();
        sqlite3_stmt *counts = DecadeStation::BarePrepare(
            QStringLiteral("SELECT coalesce(s.Specials, T_VRESULT.SpecialsID, '') AS sp, ") + company +
                QStringLiteral(" AS com, sum(case when T_VRESULT.RATE < ? then 1 else 0 end), "
                               "sum(case when T_VRESULT.RATE >= ? then 1 else 0 end), count(*) FROM ") +
                ResultHistory::Joins() + c.where() + QStringLiteral(" GROUP BY sp, com ORDER BY sp"),
            values, kept);
        // A species' row is written once the next species begins (the counts come sorted by species).
        lxw_worksheet *summary = bareSheet(book, text, "结果汇总", labels);
        QVector<QByteArray> row;
        int summaryRow = 0;
        const auto flush = [&] {
            ++summaryRow;
            for (int col = 0; col < row.size(); ++col)
                worksheet_write_string(summary, lxw_row_t(summaryRow), lxw_col_t(col), row[col].constData(), text);
        };
        while (sqlite3_step(counts) == SQLITE_ROW) {
            const auto col = columnOf.constFind(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(counts, 1))));
            if (col == columnOf.cend())
                continue;
            const char *sp = reinterpret_cast<const char *>(sqlite3_column_text(counts, 0));
            if (row.isEmpty() || row[0] != sp) {
                if (!row.isEmpty())
                    flush();
                row = QVector<QByteArray>(labels.size(), QByteArrayLiteral("0"));
                row[0] = sp;
            }
            const int passed = sqlite3_column_int(counts, 2), all = sqlite3_column_int(counts, 4);
            row[*col] = QByteArray::number(passed);
            row[*col + 1] = QByteArray::number(sqlite3_column_int(counts, 3));
            row[*col + 2] = QByteArray::number(all);
            row[*col + 3] = all > 0 ? QByteArray::number(passed * 100.0 / all, 'f', 2) : QByteArray("0");
        }
        if (!row.isEmpty())
            flush();
        sqlite3_finalize(counts);
        if (workbook_close(book) != LXW_NO_ERROR)
            throw std::runtime_error("cannot write the workbook");
        peak = std::max(peak, rss.peakGrowthMb());
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = 0;  // nothing of it runs through an event loop
    state.counters["rss_growth_mb"] = peak;
    state.counters["rows"] = rows;
}

// ---- the result export file of a year

void BM_HistoryTavYear(benchmark::State &state)
{
    TFrmStatistics &w = yearWindow();
    exportsPresenter().file = scratch().filePath(QStringLiteral("year.tav"));
    measureWork(
        state, w, [&w] { w.TavClick(); }, [&w] { return w.IsTaskRunning(); });
}

// The list's select of the year read through SQLite, each row's values bound straight to the insert into a new file
// with the export's tables, in one transaction.
void BM_BareHistoryTavYear(benchmark::State &state)
{
    const QueryCondition c = yearCondition();
    const QString file = scratch().filePath(QStringLiteral("bare.tav"));
    // The export's columns and the list's fields they come from (FARMID and HARDWARENO are the same for every row).
    const char *const columns[] = {"VRESULTID", "FARMID", "HABITATNAME", "VEGETABLETYPENAME", "SPECIALSNAME", "USERS",
                                   "RATE", "TIMEDO", "UPLOADDATE", "PRODUCER", "PRODUCEADDRESS", "PRODUCEDATE",
                                   "BARCODE", "COMPANY", "PROVIDERTYPE", "HARDWARENO", "SONGJIANBASENUM",
                                   "SONGJIANDATE", "SONGJIANBASEUNITID", "ICTNames", "REMARK"};
    const char *const fields[] = {"VRESULTID", nullptr, "ProducePlace", "specialskind", "Specials", "UserName",
                                  "RATE", "TIMEDO", "UPLOADDATE", "PRODUCER", "PRODUCEADDRESS", "PRODUCEDATE",
                                  "BARCODE", "COMPANY", "PROVIDERTYPE", nullptr, "SONGJIANBASENUM",
                                  "SONGJIANDATE", "UseUnitID", "ICTNames", "Descript"};
    int rows = 0;
    double peak = 0;
    for (auto _ : state) {
        RssMeter rss;
        rss.start();
        QFile::remove(file);
        sqlite3 *out = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &out);
        sqlite3_exec(out, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        for (const QString &statement : TavExport::SchemaStatements())
            sqlite3_exec(out, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
        QStringList names, marks;
        for (const char *column : columns) {
            names << QLatin1String(column);
            marks << QStringLiteral("?");
        }
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(out,
                           (QStringLiteral("INSERT INTO ExportVresult (") + names.join(QLatin1Char(',')) +
                            QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'))
                               .toUtf8()
                               .constData(),
                           -1, &insert, nullptr);
        std::vector<QByteArray> kept;
        sqlite3_stmt *list = DecadeStation::BarePrepare(ResultHistory::Select(c), c.values(), kept);
        int from[21];
        for (int i = 0; i < 21; ++i)
            from[i] = fields[i] ? bareColumn(list, fields[i]) : -1;
        sqlite3_bind_text(insert, 2, "3301000042", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 16, "DISK0000000000000000", -1, SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(list) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < 21; ++i)
                if (from[i] >= 0)
                    sqlite3_bind_value(insert, i + 1, sqlite3_column_value(list, from[i]));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(list);
        sqlite3_finalize(insert);
        sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(out);
        peak = std::max(peak, rss.peakGrowthMb());
    }
    QFile::remove(file);
    state.counters["stall_ms"] = 0;
    state.counters["rss_growth_mb"] = peak;
    state.counters["rows"] = rows;
}

// ---- the statistics of every result

// The history listing everything, its statistics window opened: the tables by company and by species.
void BM_StatisticsAll(benchmark::State &state)
{
    DecadeStation::Open();
    const QueryCondition everything = ResultHistory::RowsOf(QueryCondition().add(QStringLiteral("1=1")));
    const QStringList parameters = ResultHistory::StatParameters({}, {}, {}, {}, {}, {}, {});
    double stall = 0, peak = 0, after = 0;
    int species = 0;
    for (auto _ : state) {
        StallMeter stallMeter;
        RssMeter rss;
        rss.start();
        stallMeter.start();
        TfrmStat stat(nullptr, parameters, 50, everything);
        DecadeStation::WaitWhile([&stat] { return stat.IsBusy(); });
        stallMeter.stop();
        stall = std::max(stall, stallMeter.stallMs());
        peak = std::max(peak, rss.peakGrowthMb());
        after = std::max(after, rss.growthMb());
        species = stat.species().rowCount();
    }
    state.counters["stall_ms"] = stall;
    state.counters["rss_growth_mb"] = peak;
    state.counters["rss_after_mb"] = after;
    state.counters["species"] = species;
}

// The same two grouped counts through SQLite.
void BM_BareStatisticsAll(benchmark::State &state)
{
    sqlite3 *db = DecadeStation::BareConnection();
    const char *const statements[] = {
        "SELECT nullif(T_VRESULT.COMPANY, ''), sum(case when T_VRESULT.RATE < 50 then 1 else 0 end), "
        "sum(case when T_VRESULT.RATE >= 50 then 1 else 0 end), count(*) FROM T_VRESULT WHERE (1=1) GROUP BY 1 "
        "ORDER BY 1",
        "SELECT coalesce(max(s.Specials), T_VRESULT.SpecialsID, ''), sum(case when T_VRESULT.RATE < 50 then 1 else 0 "
        "end), sum(case when T_VRESULT.RATE >= 50 then 1 else 0 end), count(*) FROM T_VRESULT LEFT JOIN T_SPECIALS AS "
        "s ON s.SpecialsID = T_VRESULT.SpecialsID WHERE (1=1) GROUP BY T_VRESULT.SpecialsID ORDER BY 1"};
    int groups = 0;
    double peak = 0;
    for (auto _ : state) {
        RssMeter rss;
        rss.start();
        for (const char *sql : statements) {
            sqlite3_stmt *s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            groups = 0;
            while (sqlite3_step(s) == SQLITE_ROW) {
                ++groups;
                benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
                benchmark::DoNotOptimize(sqlite3_column_int(s, 3));
            }
            sqlite3_finalize(s);
        }
        peak = std::max(peak, rss.peakGrowthMb());
    }
    state.counters["stall_ms"] = 0;
    state.counters["rss_growth_mb"] = peak;
    state.counters["species"] = groups;
}

// ---- 打印所有 of a year: from the click to the preview's first page drawn (the rows read on the window's worker, handed
// to the report library, the report's pages counted there, the preview opened on the main thread), with the growth
// of resident memory still held while the preview is open; beside the plain SQLite loop reading the same columns of
// the same rows, making the same fourteen texts of each and keeping them, then laying out the first certificate and
// drawing it.

// The preview as the program opens it, without its modal loop: it keeps the report while it is open, as the modal
// call does, and marks its first page drawn (the drawing is the next turn of the loop after its showing).
class FirstPageViewer : public QObject, public ReportViewer
{
public:
    void preview(PreparedReport &report) override
    {
        kept_ = std::make_unique<PreparedReport>(report);
        window_ = std::make_unique<TfrmReportPreview>(*kept_);
        window_->resize(900, 700);
        window_->previewWidget()->viewport()->installEventFilter(this);
        window_->show();
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        drawn = drawn || event->type() == QEvent::Paint;
        return false;
    }
    int pages() const { return kept_ ? kept_->pageCount() : 0; }
    bool counted() const { return kept_ && kept_->pagesCounted(); }
    void close()
    {
        window_.reset();
        kept_.reset();
        drawn = false;
    }
    bool drawn = false;

private:
    std::unique_ptr<PreparedReport> kept_;
    std::unique_ptr<TfrmReportPreview> window_;
};

void BM_HistoryPrintAllYear(benchmark::State &state)
{
    TFrmStatistics &w = yearWindow();
    FirstPageViewer viewer;
    ReportViewer *programViewer = ReportViewer::installed();
    ReportViewer::install(&viewer);
    double stall = 0, peak = 0, held = 0, countMs = 0;
    int pages = 0;
    for (auto _ : state) {
        StallMeter stallMeter;
        RssMeter rss;
        rss.start();
        stallMeter.start();
        w.tbPrintAll->click();
        // The preview opens once the window's work has ended; a work that ends without one fails within seconds.
        QElapsedTimer ended;
        DecadeStation::WaitWhile([&] {
            if (w.IsTaskRunning())
                return !viewer.drawn;
            if (!ended.isValid())
                ended.start();
            return !viewer.drawn && !ended.hasExpired(5000);
        });
        stallMeter.stop();
        state.PauseTiming();
        if (!viewer.drawn) {
            state.SkipWithError("no preview");
            break;
        }
        stall = std::max(stall, stallMeter.stallMs());
        // What is held while the preview stays open: the window's work has ended, the count of pages goes on.
        DecadeStation::WaitWhile([&w] { return w.IsTaskRunning(); });
        QCoreApplication::processEvents();
        held = std::max(held, rss.growthMb());
        peak = std::max(peak, rss.peakGrowthMb());
        // The count of the others' pages, the preview open.
        QElapsedTimer counting;
        counting.start();
        DecadeStation::WaitWhile([&viewer] { return !viewer.counted(); });
        countMs = std::max(countMs, double(counting.elapsed()));
        pages = viewer.pages();
        viewer.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    ReportViewer::install(programViewer);
    state.counters["stall_ms"] = stall;
    state.counters["rss_growth_mb"] = peak;
    state.counters["rss_held_mb"] = held;
    state.counters["pages"] = pages;
    state.counters["count_ms"] = countMs;
}

std::string columnText(sqlite3_stmt *s, int column)
{
    const unsigned char *text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char *>(text)) : std::string();
}

// "yyyy 年 MM 月 dd 日" of a stored "yyyy-MM-dd ..." text; empty for none.
std::string dateWords(const std::string &stored)
{
    if (stored.size() < 10)
        return {};
    return stored.substr(0, 4) + " 年 " + stored.substr(5, 2) + " 月 " + stored.substr(8, 2) + " 日";
}

// The list's select of the year through SQLite, and per row the batch report's fourteen texts (the options, the
// names, the rate with two decimals or "——" for a quick card, the verdict at 50, the dates in words, the amount, its
// unit and the sample number), kept as the program keeps them; then the first row's certificate laid out by the
// library's layout and drawn at the preview's size.
void BM_BareHistoryPrintAllYear(benchmark::State &state)
{
    ResultHistory::Filter f;
    std::tie(f.begin, f.end) = exportYear();
    const QueryCondition c = ResultHistory::Condition(f, 50);
    const QString sql = ResultHistory::Select(c);
    const char *const fields[] = {"CHECKUNIT", "Specials", "ProducePlace", "COMPANY", "UserName", "SampleNo",
                                  "UseUnitName", "RATE", "TIMEDO", "SONGJIANDATE", "SONGJIANBASENUM", "PROVIDERTYPE"};
    // The count the window's list holds before the click, which the program's batch is reserved for.
    std::size_t listed = 0;
    {
        std::vector<QByteArray> kept;
        const QString count = QStringLiteral("select count(*) from (") + sql + QLatin1Char(')');
        sqlite3_stmt *s = DecadeStation::BarePrepare(count, c.values(), kept);
        if (sqlite3_step(s) == SQLITE_ROW)
            listed = std::size_t(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    std::size_t rows = 0;
    double peak = 0, held = 0;
    for (auto _ : state) {
        RssMeter rss;
        rss.start();
        std::vector<QByteArray> kept;
        sqlite3_stmt *s = DecadeStation::BarePrepare(sql, c.values(), kept);
        int at[std::size(fields)];
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            at[i] = -1;
            for (int col = 0; col < sqlite3_column_count(s); ++col)
                if (qstricmp(sqlite3_column_name(s, col), fields[i]) == 0)
                    at[i] = col;
        }
        std::vector<std::array<std::string, 14>> batch;
        batch.reserve(listed);
        char number[32];
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::array<std::string, 14> v;
            v[0] = "25";
            v[1] = "40";
            for (int i = 0; i < 4; ++i)
                v[2 + i] = columnText(s, at[i]);
            const double rate = sqlite3_column_double(s, at[7]);
            if (columnText(s, at[11]) == "QCARD") {
                v[6] = "——";
            } else {
                std::snprintf(number, sizeof number, "%.2f", rate);
                v[6] = number;
            }
            v[7] = rate < 50 ? "合格" : "不合格";
            v[8] = columnText(s, at[4]);
            v[9] = dateWords(columnText(s, at[8]));
            v[10] = dateWords(columnText(s, at[9]));
            if (sqlite3_column_type(s, at[10]) != SQLITE_NULL) {
                std::snprintf(number, sizeof number, "%g", sqlite3_column_double(s, at[10]));
                v[11] = number;
            }
            v[12] = columnText(s, at[6]);
            v[13] = columnText(s, at[5]);
            batch.push_back(std::move(v));
        }
        sqlite3_finalize(s);
        rows = batch.size();
        if (!batch.empty()) {
            auto first = std::make_shared<TextRows>();
            first->startRow();
            for (const std::string &text : batch.front())
                first->add(QString::fromStdString(text));
            const PreparedReport certificate = reportslib::BuildBatchReport(
                QStringLiteral("frReportBatch"), ResultCertificate::BatchNames(), std::move(first));
            QImage drawn(860, 1200, QImage::Format_RGB32);
            drawn.fill(Qt::white);
            QPainter painter(&drawn);
            ReportPaint::paintPage(painter, certificate.page(0), 96);
            benchmark::DoNotOptimize(drawn.constBits());
        }
        peak = std::max(peak, rss.peakGrowthMb());
        held = std::max(held, rss.growthMb());
        benchmark::DoNotOptimize(batch.data());
    }
    state.counters["stall_ms"] = 0;  // nothing of it runs through an event loop
    state.counters["rss_growth_mb"] = peak;
    state.counters["rss_held_mb"] = held;
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_HistoryWorkbookYear)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareHistoryWorkbookYear)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HistoryTavYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareHistoryTavYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StatisticsAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareStatisticsAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryPrintAllYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareHistoryPrintAllYear)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
