// The upload of a station's unsent results after ten years, to both servers: the result history's upload of every
// unsent result (the packages of both stations written, the first server's package sent in chips
// while the second server takes one document per row, the rows marked) through the two-server window, beside a bare
// loop that posts the same requests, byte for byte, to the same loopback servers (one thread per server, as the
// program sends to both at once) and reads no answer.
//
// The upload writes, so it works on a copy of the station; between runs its rows are made unsent again and the
// second server's marks dropped. The window checks for the end of both uploads on a one-second tick; here the check
// runs as soon as both are done, so that the tick's wait is not measured.
#include "bench/DecadeStation.h"

#include "exchange/DataTransThread.h"
#include "exchange/SentMarks.h"
#include "exchange/UpData.h"
#include "exchange/forms/ShowProgress.h"
#include "foodcheck/queries/QueryUpload.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/MyReg.h"
#include "pesticide/forms/Statistics.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/LoopbackSoapServer.h"
#include "tests/support/ScriptedPresenter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

// A request as the program sent it.
struct Request {
    QByteArray method, path, soapAction, body;
};

// The copy of the station the uploads work on, made once per run and removed when the station closes.
const QString &copyFolder()
{
    static const QString folder = [] {
        auto *dir = new QTemporaryDir;
        DecadeStation::Copy(dir->path());
        DecadeStation::AtClose([dir] { delete dir; });
        return dir->path() + QLatin1Char('/');
    }();
    return folder;
}

// The program on the copy of the station while it lives, with a loopback server for each of its servers; the
// station's own data module is the program's again afterwards.
class UploadStation
{
public:
    UploadStation()
    {
        DecadeStation::Open();
        const QString folder = copyFolder();
        home_ = qgetenv("QUILLFIELD_HOME");
        registry_ = qgetenv("QUILLFIELD_REGISTRY");
        qputenv("QUILLFIELD_HOME", QFile::encodeName(folder));
        qputenv("QUILLFIELD_REGISTRY", QFile::encodeName(folder + QStringLiteral(".registry.conf")));
        dm_ = std::make_unique<TdmPublic>();
        if (!dm_->ConnectDatabase())
            throw std::runtime_error("cannot connect to the copy of the station");
        Presenter::install(&presenter_);
        const auto system = [](const char *key, const QString &value) {
            MyReg::WriteString(QStringLiteral("System"), QString::fromLatin1(key), false, value);
        };
        system("MyRegID", QStringLiteral("330102000001"));
        system("MyRegPwd", QStringLiteral("pw1"));
        system("MyRegID1", QStringLiteral("330102000002"));
        system("MyRegPwd1", QStringLiteral("pw2"));
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false,
                           first.hostAndPort());
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress1"), false,
                           second.hostAndPort());
        MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("SecondServerActive"), false,
                           QStringLiteral("Y"));
        // The rows the station left unsent (a run before this one left them unsent again).
        unsent_ = dm_->GetValueList(QStringLiteral("select VRESULTID from T_VRESULT where ISSEND is null or ISSEND = 0"),
                                    QStringLiteral("VRESULTID"));
        first.recording = false;
        second.recording = false;
    }
    ~UploadStation()
    {
        reset();
        Presenter::install(nullptr);
        dm_.reset();
        qputenv("QUILLFIELD_HOME", home_);
        qputenv("QUILLFIELD_REGISTRY", registry_);
        dmPublic = &DecadeStation::Open();
    }

    int unsentRows() const { return int(unsent_.size()); }

    // The rows unsent again, the second server's marks gone, the packages of the last upload removed.
    void reset()
    {
        dm_->ExecSQL(QStringLiteral("UPDATE T_VRESULT SET ISSEND = 0 WHERE ") + SentMarks::KeyInArray(QStringLiteral("VRESULTID")),
                     false, {SentMarks::KeysArray(unsent_)});
        dm_->ExecSQL(QStringLiteral("DELETE FROM T_SecondServerSent"), false);
        QDir packages(copyFolder() + QStringLiteral("datatrans"));
        for (const QString &name : packages.entryList(QDir::Files))
            packages.remove(name);
        presenter_.clear();
    }

    // The history's upload of every unsent result to both servers; true when the window said it was done.
    bool upload()
    {
        const UploadKind kind = TFrmStatistics::HistoryUpload();
        QElapsedTimer preparing;
        preparing.start();
        const std::optional<UploadPlan> plan = QueryUpload::Prepare(kind, 0, {});
        prepareMs = double(preparing.elapsed());
        if (!plan || plan->secondFile.isEmpty())
            return false;
        TfrmShowProgress::beforeExec = [](TfrmShowProgress &w) {
            auto *poll = new QTimer(&w);
            QObject::connect(poll, &QTimer::timeout, &w, [&w] {
                if (!w.Lbl1->isHidden() && !w.Lbl2->isHidden())
                    w.Timer1Timer();
            });
            poll->start(1);
        };
        ShowUploadProgress(plan->firstFile, plan->secondFile, plan->selection.where(), plan->selection.values(), 0,
                           kind.callerName, plan->firstKeys);
        TfrmShowProgress::beforeExec = nullptr;
        // Both threads have ended, their connections closed.
        SpinUntil([] { return DataTransThread::Instances == 0 && TUpData::Instances == 0; });
        return presenter_.texts() == QStringList{QStringLiteral("数据上传完毕！")};
    }

    // What the program sent to each server in one upload, in order.
    std::pair<QList<Request>, QList<Request>> recordedUpload()
    {
        first.recording = second.recording = true;
        first.clearCalls();
        second.clearCalls();
        upload();
        first.recording = second.recording = false;
        const auto requests = [](const LoopbackSoapServer &server) {
            QList<Request> out;
            for (const LoopbackSoapServer::Call &c : server.calls())
                out << Request{c.method.toLatin1(), c.path.toUtf8(), c.headers.value("soapaction"), c.body};
            return out;
        };
        auto sent = std::make_pair(requests(first), requests(second));
        first.clearCalls();
        second.clearCalls();
        return sent;
    }

    LoopbackSoapServer first;
    LoopbackSoapServer second;
    double prepareMs = 0;  // the last upload's packages, before anything was sent

private:
    QByteArray home_, registry_;
    std::unique_ptr<TdmPublic> dm_;
    ScriptedPresenter presenter_;
    QStringList unsent_;
};

// Posts the requests to the server in order, each after the answer to the one before, on a thread of its own.
QThread *postInOrder(const QList<Request> &requests, quint16 port)
{
    return QThread::create([&requests, port] {
        QNetworkAccessManager network;
        for (const Request &r : requests) {
            QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromUtf8(r.path)));
            QNetworkReply *reply = nullptr;
            if (r.method == "GET") {
                reply = network.get(request);
            } else {
                request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
                request.setRawHeader("SOAPAction", r.soapAction);
                reply = network.post(request, r.body);
            }
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            benchmark::DoNotOptimize(reply->readAll());
            delete reply;
        }
    });
}

void BM_UploadUnsentYear(benchmark::State &state)
{
    UploadStation station;
    RssMeter rss;
    double peak = 0;
    double preparing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        station.reset();
        rss.start();
        state.ResumeTiming();
        if (!station.upload())
            state.SkipWithError("the upload did not end as done");
        peak = std::max(peak, rss.peakGrowthMb());
        preparing += station.prepareMs;
    }
    state.counters["rows"] = station.unsentRows();
    state.counters["rss_growth_mb"] = peak;
    state.counters["prepare_ms"] = preparing / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_BareUploadUnsentYear(benchmark::State &state)
{
    UploadStation station;
    station.reset();
    const auto [toFirst, toSecond] = station.recordedUpload();
    qint64 bytes = 0;
    for (const QList<Request> *requests : {&toFirst, &toSecond})
        for (const Request &r : *requests)
            bytes += r.body.size();
    RssMeter rss;
    double peak = 0;
    for (auto _ : state) {
        rss.start();
        std::unique_ptr<QThread> a(postInOrder(toFirst, station.first.port()));
        std::unique_ptr<QThread> b(postInOrder(toSecond, station.second.port()));
        a->start();
        b->start();
        SpinUntil([&] { return a->isFinished() && b->isFinished(); });
        peak = std::max(peak, rss.peakGrowthMb());
    }
    state.counters["rows"] = station.unsentRows();
    state.counters["requests"] = double(toFirst.size() + toSecond.size());
    state.counters["mb_posted"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["rss_growth_mb"] = peak;
}

BENCHMARK(BM_UploadUnsentYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_BareUploadUnsentYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
