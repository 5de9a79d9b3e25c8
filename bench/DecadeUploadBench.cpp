// The upload of a station's unsent results after ten years, to both servers: the result history's "发送所有未发送的数据"
// (the packages of both stations written on the window's worker, the first server's package sent in chips while the
// second server takes one document per row, the rows marked) through the two-server window, from the click to the
// window's "数据上传完毕！", with the longest stall of the window's event loop meanwhile and the growth of resident
// memory at its peak and once the upload has ended (the program's hand-back of what the upload held included);
// beside a bare loop that posts the same requests, byte for byte, to the same loopback servers (one thread per
// server, as the program sends to both at once) and reads no answer.
//
// The servers answer on a thread of their own, as other machines would, and drop the files they received before
// what remains after the upload is read.
//
// The upload writes, so it works on a copy of the station; between runs its rows are made unsent again and the
// second server's marks dropped. The window checks for the end of both uploads on a one-second tick; here the check
// runs as soon as both are done, so that the tick's wait is not measured.
#include "bench/DecadeStation.h"

#include "exchange/DataTransThread.h"
#include "exchange/SentMarks.h"
#include "exchange/UpData.h"
#include "exchange/UploadMemory.h"
#include "exchange/forms/ShowProgress.h"
#include "foundation/data/BackgroundTask.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/MyReg.h"
#include "pesticide/forms/Statistics.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/LoopbackSoapServer.h"
#include "tests/support/ScriptedPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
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
        first.moveToThread(&serversThread_);
        second.moveToThread(&serversThread_);
        serversThread_.start();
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
        onServers([this] { first.recording = second.recording = false; });
        // The history as the operator leaves it before the upload.
        history_ = std::make_unique<TFrmStatistics>();
        history_->setAttribute(Qt::WA_DeleteOnClose, false);
        history_->resize(1280, 800);
        history_->show();
        history_->btnQuery->click();
        DecadeStation::WaitWhile([this] { return BackgroundTask::RunningCount() > 0; });
        QCoreApplication::processEvents();
        history_->repaint();  // drawn once, as the operator sees it
    }
    ~UploadStation()
    {
        history_.reset();
        reset();
        Presenter::install(nullptr);
        dm_.reset();
        qputenv("QUILLFIELD_HOME", home_);
        qputenv("QUILLFIELD_REGISTRY", registry_);
        dmPublic = &DecadeStation::Open();
        QThread *main = QThread::currentThread();
        onServers([this, main] {
            first.moveToThread(main);
            second.moveToThread(main);
        });
        serversThread_.quit();
        serversThread_.wait();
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

    // The history's upload of every unsent result to both servers, from the click to the end of sending; true when
    // the window said it was done.
    bool upload()
    {
        QElapsedTimer clicked;
        TfrmShowProgress::beforeExec = [this, &clicked](TfrmShowProgress &w) {
            prepareMs = double(clicked.elapsed());  // the packages, before anything was sent
            auto *poll = new QTimer(&w);
            QObject::connect(poll, &QTimer::timeout, &w, [&w] {
                if (!w.Lbl1->isHidden() && !w.Lbl2->isHidden())
                    w.Timer1Timer();
            });
            poll->start(1);
        };
        clicked.start();
        history_->pmiSendUnSendedData->trigger();
        // Sending has ended, both threads and the mark with it, their connections closed.
        DecadeStation::WaitWhile([this] {
            return history_->IsSending() || BackgroundTask::RunningCount() > 0 || DataTransThread::Instances > 0 ||
                   TUpData::Instances > 0;
        });
        TfrmShowProgress::beforeExec = nullptr;
        // The servers drop the packages they received; the program hands back what the upload held once it has
        // settled.
        onServers([this] {
            first.forgetFiles();
            second.forgetFiles();
        });
        DecadeStation::WaitWhile([] { return UploadMemory::Pending > 0; });
        return presenter_.texts() == QStringList{QStringLiteral("数据上传完毕！")};
    }

    // What the program sent to each server in one upload, in order.
    std::pair<QList<Request>, QList<Request>> recordedUpload()
    {
        onServers([this] {
            first.recording = second.recording = true;
            first.clearCalls();
            second.clearCalls();
        });
        upload();
        const auto requests = [](const LoopbackSoapServer &server) {
            QList<Request> out;
            for (const LoopbackSoapServer::Call &c : server.calls())
                out << Request{c.method.toLatin1(), c.path.toUtf8(), c.headers.value("soapaction"), c.body};
            return out;
        };
        std::pair<QList<Request>, QList<Request>> sent;
        onServers([&] {
            first.recording = second.recording = false;
            sent = std::make_pair(requests(first), requests(second));
            first.clearCalls();
            second.clearCalls();
        });
        return sent;
    }

    LoopbackSoapServer first;
    LoopbackSoapServer second;
    double prepareMs = 0;  // the last upload's packages, before anything was sent

private:
    // Runs `what` on the servers' thread, where they live, and waits for it.
    void onServers(const std::function<void()> &what) { QMetaObject::invokeMethod(&first, what, Qt::BlockingQueuedConnection); }

    QThread serversThread_;
    QByteArray home_, registry_;
    std::unique_ptr<TdmPublic> dm_;
    ScriptedPresenter presenter_;
    QStringList unsent_;
    std::unique_ptr<TFrmStatistics> history_;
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
    double peak = 0, after = 0, stall = 0;
    double preparing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        station.reset();
        StallMeter stallMeter;
        RssMeter rss;
        rss.start();
        stallMeter.start();
        state.ResumeTiming();
        if (!station.upload())
            state.SkipWithError("the upload did not end as done");
        stallMeter.stop();
        stall = std::max(stall, stallMeter.stallMs());
        peak = std::max(peak, rss.peakGrowthMb());
        after = std::max(after, rss.growthMb());
        preparing += station.prepareMs;
    }
    state.counters["rows"] = station.unsentRows();
    state.counters["stall_ms"] = stall;
    state.counters["rss_growth_mb"] = peak;
    state.counters["rss_after_mb"] = after;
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
