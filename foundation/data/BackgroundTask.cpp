#include "foundation/data/BackgroundTask.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/AppError.h"
#include "platform/DurableFile.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <malloc.h>
#include <sqlite3.h>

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


// SQLite asks now and then while a statement runs; a cancelled work's statement ends with SQLITE_INTERRUPT, also one
// that starts after the cancel.
int stopWhenCancelled(void *flag)
{
    return static_cast<const std::atomic_bool *>(flag)->load() ? 1 : 0;
}
constexpr int OpcodesBetweenLooks = 1000;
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
    if (taskObserver.load()) {
        QReadLocker seeing(&observerCalls);
        if (BackgroundTask::Observer *o = taskObserver.load())
            o->stepped(done, total);
    }
    const int percent = total > 0 ? int(qBound(qint64(0), done * 100 / total, qint64(100))) : -1;
    if (lastPercent_.exchange(percent) == percent)
        return;
    BackgroundTask *task = task_;
    QMetaObject::invokeMethod(task, [task, percent] { task->reportPercent(percent); }, Qt::QueuedConnection);
}

QSqlDatabase TaskControl::database()
{
    QSqlDatabase db = dmPublic ? dmPublic->Database() : QSqlDatabase();
    // Set on the worker, which owns the connection; it goes with the connection when the work ends.
    if (sqlite3 *handle = BulkStatement::Handle(db); handle && handle != handle_) {
        handle_ = handle;
        sqlite3_progress_handler(handle, OpcodesBetweenLooks, &stopWhenCancelled, &cancelled_);
    }
    return db;
}

void TaskControl::watch(const QSqlDatabase &db)
{
    borrowed_ = BulkStatement::Handle(db);
    if (borrowed_)
        sqlite3_progress_handler(borrowed_, OpcodesBetweenLooks, &stopWhenCancelled, &cancelled_);
}

void TaskControl::release()
{
    for (sqlite3 *handle : {handle_, borrowed_})
        if (handle)
            sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    handle_ = borrowed_ = nullptr;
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

void BackgroundTask::run()
{
    TaskControl &control = *control_;
    // A file the work writes never takes its name once the work is cancelled.
    DurableFile::CancelScope scope(&control.cancelled_);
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
    // The rows, texts and buffers of a long work leave the heap fragmented and its arenas large: the free pages go
    // back to the system here, on the worker, so that the program's size returns to what it was without the
    // window waiting for it.
    if (!control.keepHeap_)
        malloc_trim(0);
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

void BackgroundTask::reportPercent(int percent)
{
    percent_ = percent;
    emit progressed(percent);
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
