// Upload speed: writing a pesticide package of 100,000 rows beside a bare select of the same rows written with one
// fprintf a line, and sending a 10 MB package in chips to a loopback file service beside one plain HTTP POST of the
// same bytes to the same server. Marking 30,000 uploaded rows sent by their keys, beside the same update by a date
// range on the same file.
#include "exchange/DataTransThread.h"
#include "exchange/SentMarks.h"
#include "exchange/UploadPackage.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/data/PublicDM.h"
#include "resources/ProgramFolder.h"
#include "tests/support/LoopbackSoapServer.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

// Holds the temporary program folder and the connected data module that every benchmark in this
// file shares; the database file stays on disk as long as this object lives.
struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<TdmPublic> dm;
    Folder()
    {
        qputenv("QUILLFIELD_HOME", dir.path().toUtf8());
        // The registry file sits inside the same temporary folder, so it is removed along with it.
        qputenv("QUILLFIELD_REGISTRY", (dir.path() + QStringLiteral("/.registry.conf")).toUtf8());
        ProgramFolder::Layout(dir.path());
        HostLaunched = true;  // no compaction
        dm = std::make_unique<TdmPublic>();
        dm->ConnectDatabase();
    }
};

// Function-local static: the Folder is built on the first call, from whichever benchmark runs
// first, and that same one serves every later benchmark until the program exits.
Folder &folder()
{
    static Folder f;
    return f;
}

// Replaces everything in T_VRESULT with generated rows, so each benchmark sees exactly that many
// rows whatever ran before it. RATE is 12.5 + (i % 800) / 10, from 12.5 to 92.4. TIMEDO's minute
// and second come from i, so i = 3725 gives 08:02:05, and the times repeat every 3,600 rows.
void fillResults(int rows)
{
    QSqlDatabase db = dmPublic->Database();
    QSqlQuery q(db);
    q.exec(QStringLiteral("DELETE FROM T_VRESULT"));
    // One transaction around all the inserts, so the fill commits once instead of once per row.
    db.transaction();
    q.prepare(QStringLiteral(
        "INSERT INTO T_VRESULT (CHECKUNIT, SpecialsID, ProducePlaceID, UserID, RATE, TIMEDO, PRODUCER, COMPANY, "
        "PROVIDERTYPE, SampleNo, VResultGUID, Descript) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < rows; ++i) {
        q.addBindValue(QStringLiteral("检测站"));
        q.addBindValue(QStringLiteral("0001"));
        q.addBindValue(QStringLiteral("01"));
        q.addBindValue(QStringLiteral("admin"));
        q.addBindValue(12.5 + (i % 800) / 10.0);
        q.addBindValue(QStringLiteral("2024-05-01 08:%1:%2").arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("某某合作社"));
        q.addBindValue(QStringLiteral("农贸市场第%1摊位").arg(i % 97));
        q.addBindValue(QStringLiteral("QCARD"));
        q.addBindValue(QString::number(2405000000 + i));
        // The GUID's last three digits are i % 1000, so GUIDs repeat every 1,000 rows: i = 1234
        // and i = 234 both end in 234.
        q.addBindValue(QStringLiteral("99999240501080304%1").arg(i % 1000, 3, 10, QLatin1Char('0')));
        // The description has a CR LF inside the field, so every row holds a line break within one
        // of its values.
        q.addBindValue(QStringLiteral("备注\r\n第二行"));
        q.exec();
    }
    db.commit();
}

void BM_WritePesticidePackage(benchmark::State &state)
{
    // Called only for its side effect, so the folder and the database exist before the fill.
    folder();
    const int rows = int(state.range(0));
    // The fill runs before the timed loop, so only the package writing is measured.
    fillResults(rows);
    const QString file = folder().dir.path() + QStringLiteral("/bench.txt");
    for (auto _ : state) {
        const PackageResult r = WritePesticidePackage(QStringLiteral("S001"), QStringLiteral("pw"), file, QString());
        benchmark::DoNotOptimize(r.packedKeys.size());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_WritePesticidePackage)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows bare: the package's select through SQLite on the same connection, each row written with one fprintf
// of its values as SQLite gives them.
void BM_BarePesticideSelect(benchmark::State &state)
{
    folder();
    const int rows = int(state.range(0));
    fillResults(rows);
    const QString file = folder().dir.path() + QStringLiteral("/bare.txt");
    // With the QSQLITE driver the handle QVariant holds a sqlite3 pointer; it is read out so the
    // select runs through the C API on the same connection as the Qt queries.
    const QVariant handle = dmPublic->Database().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    const QByteArray select = UploadPackage::PesticideSelect().toUtf8();
    QByteArray format;
    // Builds one format with 27 %s conversions, the separator byte between them and CR LF at the
    // end, so each whole row goes out in a single fprintf call.
    for (int c = 0; c < 27; ++c)
        format += c > 0 ? "\x14%s" : "%s";
    format += "\r\n";
    for (auto _ : state) {
        FILE *out = std::fopen(QFile::encodeName(file).constData(), "wb");
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, select.constData(), -1, &s, nullptr);
        const char *v[27];
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < 27; ++c) {
                const unsigned char *text = sqlite3_column_text(s, c);
                v[c] = text ? reinterpret_cast<const char *>(text) : "";
            }
            // Column text pointers stay valid only until the next sqlite3_step, so the row is
            // written before stepping again.
            std::fprintf(out, format.constData(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                         v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23],
                         v[24], v[25], v[26]);
        }
        sqlite3_finalize(s);
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_BarePesticideSelect)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 60,000 results over two days; the first day's 30,000 are the ones marked.
QStringList fillTwoDays()
{
    QSqlDatabase db = dmPublic->Database();
    QSqlQuery q(db);
    q.exec(QStringLiteral("DELETE FROM T_VRESULT"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO T_VRESULT (VRESULTID, CHECKUNIT, RATE, TIMEDO) VALUES (?, '检测站', 12.5, ?)"));
    QStringList firstDay;
    for (int i = 1; i <= 60000; ++i) {
        // s is the second of the day, shared by i and i + 30000: i = 3725 gives 01:02:05 on May 1
        // and i = 33725 the same time on May 2, while i = 30000 maps to s = 0, 00:00:00.
        const int s = i % 30000;
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("2024-05-0%1 %2:%3:%4")
                           .arg(i <= 30000 ? 1 : 2)
                           .arg(s / 3600, 2, 10, QLatin1Char('0'))
                           .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(s % 60, 2, 10, QLatin1Char('0')));
        q.exec();
        // Only the first day's keys, 1 to 30000 as strings, are returned for marking.
        if (i <= 30000)
            firstDay << QString::number(i);
    }
    db.commit();
    return firstDay;
}

void BM_MarkKeysSent30000(benchmark::State &state)
{
    folder();
    const QStringList keys = fillTwoDays();
    const QDateTime at(QDate(2024, 5, 3), QTime(9, 0));
    for (auto _ : state) {
        if (!MarkKeysSent(QStringLiteral("T_VRESULT"), QStringLiteral("VRESULTID"), keys, at))
            state.SkipWithError("mark failed");
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_MarkKeysSent30000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MarkDateRangeSent30000(benchmark::State &state)
{
    folder();
    fillTwoDays();
    for (auto _ : state) {
        // The range is compared as text: every first-day TIMEDO starts with 2024-05-01, so it
        // sorts at or above the lower bound and below 2024-05-02. That makes exactly the 30,000
        // first-day rows match, the count used for items processed.
        if (!dmPublic->ExecSQL(QStringLiteral("UPDATE T_VRESULT SET UPLOADDATE = ?, ISSEND = 1 WHERE TIMEDO >= ? "
                                              "AND TIMEDO < ?"),
                               false, {QStringLiteral("2024-05-03 09:00:00"), QStringLiteral("2024-05-01"),
                                       QStringLiteral("2024-05-02")}))
            state.SkipWithError("update failed");
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}
BENCHMARK(BM_MarkDateRangeSent30000)->Unit(benchmark::kMillisecond)->Iterations(5);

QByteArray tenMegabytes()
{
    QByteArray bytes(10 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same 10 MB on every call, so the chunked upload and the plain POST
    // send identical bytes.
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

void BM_ChunkedUpload10MB(benchmark::State &state)
{
    folder();
    // The server lives until the benchmark returns; its host and port are written to the settings
    // before any upload thread is created.
    LoopbackSoapServer server;
    MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false, server.hostAndPort());
    const QString file = folder().dir.path() + QStringLiteral("/datatrans/UDFbench.txt");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(tenMegabytes());
    }
    for (auto _ : state) {
        int code = 0;
        bool done = false;
        QEventLoop loop;
        auto *thread = new DataTransThread;
        thread->SetServer(1);
        thread->SetExportType(1);
        thread->SetTimeout(120);
        thread->SetFileName(file);
        thread->SetOnResult([&](int c) {
            code = c;
            done = true;
            loop.quit();
        });
        thread->start();
        // quit() on a loop that is not yet running does not stop a later exec(), so done is
        // checked first in case the result came before the wait began.
        if (!done)
            loop.exec();
        if (code < 0)
            state.SkipWithError("upload failed");
    }
    state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
}
// UseRealTime reports wall-clock time, since most of each iteration is spent waiting in the event
// loop.
BENCHMARK(BM_ChunkedUpload10MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PlainPost10MB(benchmark::State &state)
{
    LoopbackSoapServer server;
    const QByteArray bytes = tenMegabytes();
    QNetworkAccessManager network;
    const QUrl url(QStringLiteral("http://%1/upload").arg(server.hostAndPort()));
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        QNetworkReply *reply = network.post(request, bytes);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The finished check covers a reply that completed before the loop started, for the same
        // reason as in the chunked upload.
        if (!reply->isFinished())
            loop.exec();
        if (reply->error() != QNetworkReply::NoError)
            state.SkipWithError("post failed");
        reply->deleteLater();
    }
    state.SetBytesProcessed(state.iterations() * qint64(bytes.size()));
}
BENCHMARK(BM_PlainPost10MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
