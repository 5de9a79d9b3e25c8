#include "foundation/data/BackgroundTask.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/StationDatabase.h"
#include "foundation/settings/AppError.h"
#include "foundation/text/NumberText.h"
#include "platform/DurableFile.h"
#include "platform/HeapPolicy.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<BackgroundTask::Observer *> taskObserver{nullptr};
// Read while an observer sees a step: a change of the observer waits for the steps it is seeing, so that one that
// goes is never called once it has been removed.
QReadWriteLock observerCalls;

// Tasks not yet delivered; touched on the main thread only.
QSet<BackgroundTask *> &runningTasks()
{
    static QSet<BackgroundTask *> tasks;
    return tasks;
}

// A box the work asks for is shown by the main thread's presenter; the work waits for the answer, or gives up with
// the answer of a closed box once it is cancelled.
class WorkerPresenter : public Presenter
{
public:
    explicit WorkerPresenter(TaskControl &control)
        : control_(control)
    {
    }
    bool message(const MessageRequest &request) override
    {
        return ask<bool>(false, [request] { return Presenter::current().message(request); });
    }
    SaveAnswer askSave(const MessageRequest &request) override
    {
        return ask<SaveAnswer>(SaveAnswer::Cancel, [request] { return Presenter::current().askSave(request); });
    }
    QString openFileName(const FileRequest &request) override
    {
        return ask<QString>({}, [request] { return Presenter::current().openFileName(request); });
    }
    QString saveFileName(const FileRequest &request) override
    {
        return ask<QString>({}, [request] { return Presenter::current().saveFileName(request); });
    }
    QString directory(const QString &title, const QString &start) override
    {
        return ask<QString>({}, [title, start] { return Presenter::current().directory(title, start); });
    }
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) override
    {
        return ask<std::optional<QString>>(std::nullopt, [caption, prompt, value] {
            return Presenter::current().inputText(caption, prompt, value);
        });
    }
    std::optional<int> chooseColor(int color) override
    {
        return ask<std::optional<int>>(std::nullopt, [color] { return Presenter::current().chooseColor(color); });
    }

private:
    template <typename T> T ask(T closed, std::function<T()> question)
    {
        // The answer lives apart from this stack: a box still open when the work gives up answers into it.
        auto answer = std::make_shared<T>(closed);
        if (!control_.onMainThread([answer, question] { *answer = question(); }))
            return closed;
        return *answer;
    }
    TaskControl &control_;
};

// The worker's share of a core the window's thread wants too: a fifth of it.
constexpr int WorkerNice = 7;
// The counts beside the bar change this often at most between changes of the percent.
constexpr int CountsEveryMs = 250;

QString stepText(const QString &steps, qint64 done, qint64 total)
{
    if (steps.isEmpty())
        return steps;
    QString text = steps;
    // A statement may count a few rows more than it keeps (a term read from an index before the table's).
    text.replace(QLatin1String("%1"), NumberText::grouped(total > 0 ? qMin(done, total) : done));
    text.replace(QLatin1String("%2"), NumberText::grouped(qMax<qint64>(total, 0)));
    return text;
}
}  // namespace

TaskControl::TaskControl(BackgroundTask *task)
    : task_(task)
{
}

void TaskControl::check() const
{
    if (cancelled())
        throw TaskCancelled();
}

void TaskControl::progress(qint64 done, qint64 total)
{
    WorkProgress::Step(done, total);
}

void TaskControl::describe(const QString &steps)
{
    WorkProgress::Describe(steps);
}

void TaskControl::stepped(qint64 done, qint64 total)
{
    done_ = done;
    total_ = total;
    const int percent = total > 0 ? int(qBound(qint64(0), done * 100 / total, qint64(100))) : -1;
    if (percent != lastPercent_ || described_ || (!steps_.isEmpty() && sinceReport_.elapsed() >= CountsEveryMs))
        report(percent);
    // After the window has heard of it: a test that holds the step looks at the window as it shows the step.
    if (taskObserver.load()) {
        QReadLocker seeing(&observerCalls);
        if (BackgroundTask::Observer *o = taskObserver.load())
            o->stepped(done, total);
    }
}

void TaskControl::described(const QString &steps)
{
    // Shown with the stage's first step.
    steps_ = steps;
    described_ = true;
}

void TaskControl::report(int percent)
{
    lastPercent_ = percent;
    described_ = false;
    sinceReport_.start();
    BackgroundTask *task = task_;
    const QString text = stepText(steps_, done_, total_);
    QMetaObject::invokeMethod(task, [task, percent, text] { task->reportPercent(percent, text); }, Qt::QueuedConnection);
}

QSqlDatabase TaskControl::database()
{
    // Opened inside the work's CancelScope, the connection ends its statements once the work is cancelled, also one
    // that starts after the cancel (StationDatabase::Durable).
    return dmPublic ? dmPublic->Database() : QSqlDatabase();
}

void TaskControl::watch(const QSqlDatabase &db)
{
    borrowed_ = BulkStatement::Handle(db);
    if (borrowed_)
        StationDatabase::StopWhen(borrowed_, &cancelled_);
}

void TaskControl::release()
{
    if (borrowed_)
        StationDatabase::StopWhen(borrowed_, nullptr);
    borrowed_ = nullptr;
    TdmPublic::CloseThreadConnection();
}

bool TaskControl::onMainThread(const std::function<void()> &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    struct Call {
        QMutex mutex;
        QWaitCondition ended;
        bool started = false, ran = false, abandoned = false;
    };
    auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        app,
        [call, fn] {
            {
                QMutexLocker lock(&call->mutex);
                if (call->abandoned)
                    return;
                call->started = true;
            }
            fn();
            QMutexLocker lock(&call->mutex);
            call->ran = true;
            call->ended.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&call->mutex);
    while (!call->ran) {
        if (cancelled()) {
            call->abandoned = true;
            return false;
        }
        // A cancel sets only a flag: look at it now and then.
        call->ended.wait(&call->mutex, 50);
    }
    return true;
}

BackgroundTask::BackgroundTask(Work work, Done done)
    : work_(std::move(work))
    , done_(std::move(done))
    , control_(new TaskControl(this))
{
}

BackgroundTask::~BackgroundTask()
{
    runningTasks().remove(this);
}

BackgroundTask *BackgroundTask::Start(QObject *context, Work work, Done done)
{
    auto *task = new BackgroundTask(std::move(work), std::move(done));
    runningTasks().insert(task);
    if (context)
        connect(context, &QObject::destroyed, task, [task] {
            task->abandoned_ = true;
            task->cancel();
        });
    task->thread_ = QThread::create([task] { task->run(); });
    // The end is heard on the main thread, where the task lives.
    connect(task->thread_, &QThread::finished, task, &BackgroundTask::deliver, Qt::QueuedConnection);
    task->thread_->start();
    return task;
}

BackgroundTask::Outcome BackgroundTask::RunAndWait(Work work, QString *error,
                                                   const std::function<void(BackgroundTask *)> &started)
{
    QEventLoop loop;
    bool ended = false;
    Outcome outcome = Outcome::Failed;
    BackgroundTask *task = Start(nullptr, std::move(work), [&](Outcome o, const QString &e) {
        ended = true;
        outcome = o;
        if (error)
            *error = e;
        loop.quit();
    });
    if (started)
        started(task);
    if (!ended)
        loop.exec();
    return outcome;
}

void BackgroundTask::run()
{
    // Where the window and the work want the one core, the window comes first: the worker yields to it (a nice
    // value of the worker's thread alone), and takes every cycle the window leaves.
    setpriority(PRIO_PROCESS, gettid(), WorkerNice);
    TaskControl &control = *control_;
    // A file the work writes never takes its name once the work is cancelled.
    DurableFile::CancelScope scope(&control.cancelled_);
    WorkProgress::Scope steps(&control);
    WorkerPresenter presenter(control);
    Presenter::installForThread(&presenter);
    try {
        work_(control);
        outcome_ = Outcome::Done;
    } catch (const TaskCancelled &) {
        outcome_ = Outcome::Cancelled;
    } catch (const std::exception &e) {
        outcome_ = control.cancelled() ? Outcome::Cancelled : Outcome::Failed;
        error_ = ErrorText(e);
    } catch (...) {
        outcome_ = control.cancelled() ? Outcome::Cancelled : Outcome::Failed;
        error_ = QStringLiteral("unknown exception");
    }
    Presenter::installForThread(nullptr);
    control.release();
    work_ = nullptr;  // what the work held goes before the memory is handed back
    // The rows, texts and buffers of a long work leave the heap fragmented and large: the free pages go back to the
    // system here, on the worker, so that the program's size returns to what it was without the
    // window waiting for it.
    if (!control.keepHeap_)
        HeapPolicy::HandBackFreePages();
}

void BackgroundTask::deliver()
{
    if (delivered_)
        return;
    delivered_ = true;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    runningTasks().remove(this);
    // What `done` holds goes once it has run, or before the end is heard when nobody waits for it any more.
    Done done = std::move(done_);
    if (abandoned_)
        done = nullptr;
    emit finished(outcome_);
    if (done)
        done(outcome_, outcome_ == Outcome::Failed ? error_ : QString());
    deleteLater();
}

void BackgroundTask::cancel()
{
    control_->cancelled_ = true;
}

bool BackgroundTask::isCancelled() const
{
    return control_->cancelled();
}

void BackgroundTask::reportPercent(int percent, const QString &steps)
{
    percent_ = percent;
    steps_ = steps;
    emit progressed(percent, steps);
}

int BackgroundTask::RunningCount()
{
    return int(runningTasks().size());
}

void BackgroundTask::CancelAndWaitAll()
{
    const QSet<BackgroundTask *> tasks = runningTasks();
    for (BackgroundTask *task : tasks) {
        task->abandoned_ = true;  // nothing is delivered any more
        task->cancel();
    }
    for (BackgroundTask *task : tasks) {
        if (task->thread_)
            task->thread_->wait();
        task->deliver();
    }
}

void BackgroundTask::SetObserver(Observer *observer)
{
    QWriteLocker changing(&observerCalls);
    taskObserver = observer;
}
