#include "foundation/shell/ShowReport.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "platform/Presenter.h"
#include "platform/ReportBoundary.h"
#include "platform/ReportViewer.h"
#include "platform/WorkProgress.h"

#include "foundation/data/SavedDocument.h"
#include "platform/DurableFile.h"
#include "platform/HeapPolicy.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <memory>
#include <vector>

namespace {

std::function<void()> &terminateHandler()
{
    static std::function<void()> handler;
    return handler;
}

extern "C" void requestTerminate()
{
    if (terminateHandler()) {
        terminateHandler()();
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

extern "C" int64_t programClock()
{
    return Clock::isFrozen() ? Clock::now().toMSecsSinceEpoch() : -1;
}

// The library's steps become the calling work's (a window's worker shows them beside its bar).
extern "C" void libraryProgress(int64_t done, int64_t total)
{
    WorkProgress::Step(done, total);
}

extern "C" void libraryDescribe(const char *steps)
{
    WorkProgress::Describe(QString::fromUtf8(steps));
}

// Libraries stay loaded once found; keyed by the file's canonical path.
QLibrary *loadLibrary()
{
    static QHash<QString, QLibrary *> loaded;
    const QString path = TShowReport::LibraryPath();
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty())
        throw EDLLLoadError();
    if (QLibrary *lib = loaded.value(key))
        return lib;
    auto *lib = new QLibrary(key);
    lib->setLoadHints(QLibrary::PreventUnloadHint);
    if (!lib->load()) {
        qWarning("report library: %s", qPrintable(lib->errorString()));
        delete lib;
        throw EDLLLoadError();
    }
    loaded.insert(key, lib);
    return lib;
}

// Runs the library's start before and its exit after a call, also when the call throws.
class LibrarySession
{
public:
    LibrarySession(QLibrary &lib, const ReportHost &host)
        : exit_(reinterpret_cast<ReportLibraryExit>(lib.resolve(ReportBoundary::ExitName)))
    {
        if (auto start = reinterpret_cast<ReportLibraryStart>(lib.resolve(ReportBoundary::StartName)))
            start(&host);
    }
    ~LibrarySession()
    {
        if (exit_)
            exit_();
    }

private:
    ReportLibraryExit exit_;
};

// The library's documents are opened by the program, which tells the operator where one lies when no program takes
// it. A document of a cancelled work is left where it was written.
class ProgramDocumentOpener : public DocumentOpener
{
public:
    bool open(const QString &path) override { return DurableFile::Cancelled() || SavedDocument::Open(path); }
};
ProgramDocumentOpener programOpener;

// A report the library prepares on a worker waits for the end of the worker; the main thread's preview shows it.
class WorkerViewer : public ReportViewer
{
public:
    void preview(PreparedReport &report) override { reports.push_back(std::make_shared<PreparedReport>(report)); }
    std::vector<std::shared_ptr<PreparedReport>> reports;
};

// The library keeps one data module and one set of seams: one call at a time, from any thread. The main thread
// waits for a worker's call without blocking what the worker asks of it (a box), which it serves meanwhile; a
// worker's work that is cancelled while it waits for its turn gives it up.
QMutex libraryCalls;
class LibraryTurn
{
public:
    LibraryTurn()
    {
        QCoreApplication *app = QCoreApplication::instance();
        const bool main = app && QThread::currentThread() == app->thread();
        while (!(held_ = libraryCalls.tryLock(20))) {
            if (main)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            else if (DurableFile::Cancelled())
                return;
        }
    }
    ~LibraryTurn()
    {
        if (held_)
            libraryCalls.unlock();
    }
    bool held() const { return held_; }
    LibraryTurn(const LibraryTurn &) = delete;
    LibraryTurn &operator=(const LibraryTurn &) = delete;

private:
    bool held_ = false;
};

bool onWorker()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

}  // namespace

QString TShowReport::LibraryPath()
{
    const QString name = QString::fromLatin1(ReportBoundary::LibraryFileName);
    const QString inFolder = MyApp::AppPath() + name;
    if (QFileInfo::exists(inFolder) || !QCoreApplication::instance())
        return inFolder;
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    return QFileInfo::exists(beside) ? beside : inFolder;
}

void TShowReport::SetTerminateHandler(std::function<void()> handler)
{
    terminateHandler() = std::move(handler);
}

template <typename Fn, typename... Args> void TShowReport::call(const char *exportName, Args... args)
{
    // On a worker (a long report of a window's task), the boxes go through the worker's presenter, which asks the
    // main thread, and the previews wait for the end of the worker.
    const bool worker = onWorker();
    WorkerViewer previews;
    DocumentOpener *opener = DocumentOpener::installed();
    const ReportHost host{ReportBoundary::HostVersion,
                          &Presenter::current(),
                          worker ? &previews : ReportViewer::installed(),
                          opener ? opener : &programOpener,
                          &requestTerminate,
                          &programClock,
                          &libraryProgress,
                          &libraryDescribe,
                          DurableFile::CancelFlag()};
    {
        LibraryTurn turn;
        if (!turn.held())
            return;
        QLibrary *lib = loadLibrary();
        auto fn = reinterpret_cast<Fn>(lib->resolve(exportName));
        if (!fn)
            return;
        LibrarySession session(*lib, host);
        fn(args...);
    }
    if (DurableFile::Cancelled())
        return;  // the operator no longer waits for it
    // The previews open once the worker has ended: its last step hands its heap back to the system, which keeps the
    // program's own allocations (the preview's first page among them) waiting while it goes through them.
    for (const std::shared_ptr<PreparedReport> &report : previews.reports)
        QObject::connect(
            QThread::currentThread(), &QThread::finished, QCoreApplication::instance(),
            [report] {
                ReportViewer::show(*report);
                // The rows a long report keeps were read on the worker, and the heap keeps their pages once freed;
                // they are freed with this call, and their pages go back to the system on the next turn, from a
                // thread of the pool: handing back a heap of scattered free pages takes a few hundred milliseconds
                // that the window does not wait for.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [] { QThreadPool::globalInstance()->start(&HeapPolicy::HandBackFreePages); }, Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
}

void TShowReport::ShowRpCheckResult(const QStringList &names, const QStringList &values)
{
    const ReportBoundary::NarrowTexts n(names), v(values);
    call<ExportShowRpCheckResult>("ShowRpCheckResult", static_cast<void *>(nullptr), n.data(), n.highIndex(),
                                  v.data(), v.highIndex());
}

void TShowReport::BatchPrintCheckResult(const QStringList &names, const QList<QStringList> &values)
{
    const ReportBoundary::WideTexts n(names);
    const ReportBoundary::WideRows v(values);
    call<ExportNamesValues>("BatchPrintCheckResult", n.get(), v.get());
}

void TShowReport::showfrSmallReportBatch(const QStringList &names, const QList<QStringList> &values)
{
    const ReportBoundary::WideTexts n(names);
    const ReportBoundary::WideRows v(values);
    call<ExportNamesValues>("showfrSmallReportBatch", n.get(), v.get());
}

void TShowReport::showfrlargeReportBatch(const QStringList &names, const QList<QStringList> &values)
{
    const ReportBoundary::WideTexts n(names);
    const ReportBoundary::WideRows v(values);
    call<ExportNamesValues>("showfrlargeReportBatch", n.get(), v.get());
}

void TShowReport::ShowRpUniversalCheckResult(const QStringList &ids, const QString &title)
{
    const ReportBoundary::NarrowTexts keys(ids);
    const QByteArray t = title.toUtf8();
    call<ExportKeysTitle>("ShowRpUniversalCheckResult", keys.keys(), t.constData());
}

void TShowReport::ShowRpGCCheckResult(const QStringList &ids)
{
    const ReportBoundary::NarrowTexts keys(ids);
    call<ExportKeys>("ShowRpGCCheckResult", keys.keys());
}

// The statistics exports take the dates and rate first, the unit and company last.
void TShowReport::callStatistics(const char *exportName, const QString &checkUnit, const QString &company,
                                 double dateFrom, double dateTo, double rate)
{
    const QByteArray unit = checkUnit.toUtf8(), comp = company.toUtf8();
    call<ExportStatistics>(exportName, dateFrom, dateTo, rate, unit.constData(), comp.constData());
}

void TShowReport::ShowCheckStat(const QString &checkUnit, const QString &company, double dateFrom, double dateTo, double rate)
{
    callStatistics("ShowCheckStat", checkUnit, company, dateFrom, dateTo, rate);
}

void TShowReport::ShowCheckStatUnit(const QString &checkUnit, const QString &company, double dateFrom, double dateTo, double rate)
{
    callStatistics("ShowCheckStatUnit", checkUnit, company, dateFrom, dateTo, rate);
}

void TShowReport::ShowCheckStatUnitType(const QString &checkUnit, const QString &company, double dateFrom, double dateTo, double rate)
{
    callStatistics("ShowCheckStatUnitType", checkUnit, company, dateFrom, dateTo, rate);
}

void TShowReport::ShowCheckStatWord(const QString &checkUnit, const QString &company, double dateFrom, double dateTo, double rate)
{
    callStatistics("ShowCheckStatWord", checkUnit, company, dateFrom, dateTo, rate);
}

void TShowReport::ShowCheckStatUnitWord(const QString &checkUnit, const QString &company, double dateFrom, double dateTo, double rate)
{
    callStatistics("ShowCheckStatUnitWord", checkUnit, company, dateFrom, dateTo, rate);
}

void TShowReport::ShowCheckStatUnitTypeWord(const QString &checkUnit, const QString &company, double dateFrom, double dateTo, double rate)
{
    callStatistics("ShowCheckStatUnitTypeWord", checkUnit, company, dateFrom, dateTo, rate);
}

void TShowReport::ShowCheckConsign(const QString &checkProxyID, const QString &checkUnitID)
{
    const QByteArray a = checkProxyID.toUtf8(), b = checkUnitID.toUtf8();
    call<ExportTwoTexts>("ShowCheckConsign", a.constData(), b.constData());
}

void TShowReport::ShowRpCheckTran(const QString &checkProxyID)
{
    const QByteArray a = checkProxyID.toUtf8();
    call<ExportText>("ShowRpCheckTran", a.constData());
}

void TShowReport::ShowSampleRegistTable(const QString &prefix, const QString &fromNo, const QString &toNo,
                                        int perRow)
{
    const QByteArray p = prefix.toUtf8(), f = fromNo.toUtf8(), t = toNo.toUtf8();
    call<ExportSampleRegistTable>("ShowSampleRegistTable", p.constData(), f.constData(), t.constData(),
                                  int32_t(perRow));
}

void TShowReport::ShowRpCheckResultTQVL(const QString &companyName, const QString &sql)
{
    const QByteArray c = companyName.toUtf8(), s = sql.toUtf8();
    call<ExportTwoTexts>("ShowRpCheckResultTQVL", c.constData(), s.constData());
}
