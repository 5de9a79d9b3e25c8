// "打印所有" of the result history on a station after ten years: from the click to the rows of values handed to the
// report library on the window's worker (the library's own layout of the pages is not part of it: the benchmark
// takes the rows where the library would), with the longest stall of the window's event loop meanwhile and the
// growth of resident memory; beside the plain SQLite loop reading the same columns of the same rows and making the
// same fourteen texts of each on the calling thread.
#include "bench/DecadeStation.h"

#include "pesticide/ResultHistory.h"
#include "pesticide/forms/Statistics.h"
#include "foundation/widgets/DateEdit.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The history's year: the last twelve months of the station.
std::pair<QDate, QDate> printYear()
{
    const QDate last = DecadeStation::LastDay();
    return {last.addYears(-1).addDays(1), last};
}

// The rows the library would have been handed by the last print.
std::atomic<qsizetype> printedRows{0};

// The history window listing the year, as the operator leaves it before printing every row.
TFrmStatistics &printWindow()
{
    static TFrmStatistics *w = [] {
        DecadeStation::Open();
        TFrmStatistics::printReport = [](const ResultHistory::PrintRequest &request) {
            printedRows = request.values.size();
        };
        auto *made = new TFrmStatistics;
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        made->resize(1280, 800);
        made->show();
        const auto [begin, end] = printYear();
        made->deBegin->setValue(begin);
        made->deEnd->setValue(end);
        made->btnQuery->click();
        DecadeStation::AtClose([made] {
            delete made;
            TFrmStatistics::printReport = [](const ResultHistory::PrintRequest &r) { ResultCertificate::Print(r); };
        });
        return made;
    }();
    return *w;
}

void BM_HistoryPrintAllYear(benchmark::State &state)
{
    TFrmStatistics &w = printWindow();
    double stall = 0, peak = 0, after = 0;
    for (auto _ : state) {
        StallMeter stallMeter;
        RssMeter rss;
        rss.start();
        stallMeter.start();
        printedRows = 0;
        w.tbPrintAll->click();
        while (w.IsTaskRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        stallMeter.stop();
        stall = std::max(stall, stallMeter.stallMs());
        peak = std::max(peak, rss.peakGrowthMb());
        after = std::max(after, rss.growthMb());
    }
    state.counters["stall_ms"] = stall;
    state.counters["rss_growth_mb"] = peak;
    state.counters["rss_after_mb"] = after;
    state.counters["rows"] = double(printedRows.load());
}

// ---- the bare loop

sqlite3 *barePrintStation()
{
    static sqlite3 *db = [] {
        DecadeStation::Open();
        sqlite3 *opened = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(DecadeStation::DatabaseFile()).constData(), &opened,
                            SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the station");
        return opened;
    }();
    return db;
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
// unit and the sample number), kept for the library as the program keeps them.
void BM_BareHistoryPrintAllYear(benchmark::State &state)
{
    ResultHistory::Filter f;
    std::tie(f.begin, f.end) = printYear();
    const QueryCondition c = ResultHistory::Condition(f, 50);
    sqlite3 *db = barePrintStation();
    const QByteArray sql = ResultHistory::Select(c).toUtf8();
    const char *const fields[] = {"CHECKUNIT", "Specials", "ProducePlace", "COMPANY", "UserName", "SampleNo",
                                  "UseUnitName", "RATE", "TIMEDO", "SONGJIANDATE", "SONGJIANBASENUM", "PROVIDERTYPE"};
    std::size_t rows = 0;
    double peak = 0;
    for (auto _ : state) {
        RssMeter rss;
        rss.start();
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        std::vector<QByteArray> kept;
        const QVariantList values = c.values();
        for (int i = 0; i < values.size(); ++i) {
            kept.push_back(values[i].toString().toUtf8());
            sqlite3_bind_text(s, i + 1, kept.back().constData(), int(kept.back().size()), SQLITE_STATIC);
        }
        int at[std::size(fields)];
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            at[i] = -1;
            for (int col = 0; col < sqlite3_column_count(s); ++col)
                if (qstricmp(sqlite3_column_name(s, col), fields[i]) == 0)
                    at[i] = col;
        }
        std::vector<std::array<std::string, 14>> batch;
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
        peak = std::max(peak, rss.peakGrowthMb());
        benchmark::DoNotOptimize(batch.data());
    }
    state.counters["stall_ms"] = 0;  // nothing of it runs through an event loop
    state.counters["rss_growth_mb"] = peak;
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_HistoryPrintAllYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareHistoryPrintAllYear)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
