#pragma once
// Long work of a window (an export, a statistic, a report over years of results) on a thread of its own, so that
// the window keeps repainting and answering while it runs, shows how far it got and may cancel it.
//
// The work gets a TaskControl: its own connection to the station database (the data module's connection of the
// worker thread, durable as every connection, closed when the work ends; the main thread's connection never
// crosses), the progress it reports, and whether the operator cancelled. A cancel ends the running statement (and
// any later one) with SQLITE_INTERRUPT, makes the next check() throw, and keeps any file written on the way from taking its name
// (DurableFile::CancelScope): a cancelled export leaves nothing under the chosen name. A box the work asks for
// (through Presenter::current()) is shown by the main thread while the work waits for the answer.
//
// The end is delivered on the main thread: `done` runs with the outcome unless its context object is gone (a
// context that goes cancels the work). What the work produced travels in whatever the two functions share (a
// shared_ptr captured by both); the memory freed by the work is handed back to the system afterwards.
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

struct sqlite3;
class QThread;

// Thrown by TaskControl::check() once the work is cancelled.
class TaskCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

class TaskControl
{
public:
    TaskControl(const TaskControl &) = delete;
    TaskControl &operator=(const TaskControl &) = delete;

    bool cancelled() const { return cancelled_.load(); }
    // Throws TaskCancelled once the work is cancelled.
    void check() const;
    // How far the work got: `done` of `total` steps (a total of 0 or less: no measure, the bar only moves). Cheap
    // to call for every row: the window hears only of changes of a whole percent.
    void progress(qint64 done, qint64 total);
    // The worker's own connection to the station database; once the work is cancelled its statements end.
    QSqlDatabase database();
    // A connection the work borrows (a list's own reader, which its list leaves alone meanwhile): once the work is
    // cancelled its statements end too.
    void watch(const QSqlDatabase &db);
    // The work frees little (a list's query): the heap is not handed back after it, which on a large heap takes
    // longer than such a work and holds the window's allocations meanwhile.
    void keepHeap() { keepHeap_ = true; }
    // Runs `fn` on the main thread and waits for it; false, without waiting any longer, when the work is cancelled
    // meanwhile (`fn` then does not run if it has not started).
    bool onMainThread(const std::function<void()> &fn);

private:
    friend class BackgroundTask;
    explicit TaskControl(class BackgroundTask *task);
    void release();

    BackgroundTask *task_;
    std::atomic_bool cancelled_{false};
    std::atomic<int> lastPercent_{-2};
    sqlite3 *handle_ = nullptr;    // the worker's connection, touched on the worker only
    sqlite3 *borrowed_ = nullptr;  // the one it borrows
    bool keepHeap_ = false;
};

class BackgroundTask : public QObject
{
    Q_OBJECT
public:

    enum class Outcome { Done, Cancelled, Failed };
    using Work = std::function<void(TaskControl &control)>;
    // The error is the text of what the work threw (an AppError's message), empty unless it failed.
    using Done = std::function<void(Outcome outcome, const QString &error)>;

    // Starts `work` on a thread of its own. `done` runs on the main thread once the work has ended and its
    // connection is closed, unless `context` (when given) is gone by then; `context` going away cancels the work.
    // The task deletes itself after `done`.
    static BackgroundTask *Start(QObject *context, Work work, Done done);

    ~BackgroundTask() override;

    void cancel();
    bool isCancelled() const;
    // The last progress reported: 0 to 100, or -1 while the work has no measure.
    int percent() const { return percent_; }

    // Tasks whose work has not yet been delivered.
    static int RunningCount();
    // Cancels every task and waits for their threads to end (the data module does so before it closes, and so does
    // the end of the program); their `done` does not run.
    static void CancelAndWaitAll();

    // Sees every step a work reports, on the worker, before the window hears of it: a test holds a work there to
    // look at the window while the work runs.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void stepped(qint64 done, qint64 total) = 0;
    };
    // Null removes it. Returns once no work is in a step the observer it replaces is seeing (an observer that holds
    // a step lets it go first).
    static void SetObserver(Observer *observer);

signals:
    // 0 to 100, or -1 while the work has no measure.
    void progressed(int percent);
    // On the main thread, just before `done`.
    void finished(BackgroundTask::Outcome outcome);

private:
    BackgroundTask(Work work, Done done);
    void run();
    void deliver();
    void reportPercent(int percent);

    friend class TaskControl;
    Work work_;
    Done done_;
    bool abandoned_ = false;  // nothing to deliver to any more
    QThread *thread_ = nullptr;
    std::unique_ptr<TaskControl> control_;
    Outcome outcome_ = Outcome::Done;
    QString error_;
    int percent_ = 0;
    bool delivered_ = false;
};

// How a window starts its long work (TFrmQueryForm::RunTask, with its progress panel); false when it did not start
// (another one runs).
using TaskRunner = std::function<bool(const QString &caption, BackgroundTask::Work work, BackgroundTask::Done done)>;
