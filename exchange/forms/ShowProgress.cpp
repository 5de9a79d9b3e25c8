/*
 * Runs the two-server upload window. Once the window is shown, a queued FormShow starts a TUpData
 * for the second server. When that thread reports its row count, a DataTransThread sends the
 * package to the first server. Both workers report back through callbacks that hold a QPointer and
 * check closed_, so reports that arrive after the window is gone or finished are dropped. A
 * one-second timer ends the window when both servers show done, or gives up after GiveUpTicks
 * ticks. Every ending goes through finish or done, which stop the timer and interrupt the second
 * server's thread.
 */
#include "exchange/forms/ShowProgress.h"

#include "exchange/DataTransThread.h"
#include "exchange/SentMarks.h"
#include "exchange/UpData.h"
#include "exchange/UploadPackage.h"
#include "foundation/data/BackgroundTask.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"

#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>

namespace {
// Points at the most recently constructed window. The QPointer turns null when that window is
// destroyed, so Instance reports nullptr after the window is deleted.
QPointer<TfrmShowProgress> openWindow;
}  // namespace

std::function<void(TfrmShowProgress &)> TfrmShowProgress::beforeExec;

TfrmShowProgress::TfrmShowProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmShowProgress"));
    setWindowTitle(QStringLiteral("上传进度"));
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("第一服务器上传进度"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("第二服务器上传进度"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Lbl1 = new QLabel(QStringLiteral("（完成）"), this);
    Lbl1->setObjectName(QStringLiteral("Lbl1"));
    Lbl2 = new QLabel(QStringLiteral("（完成）"), this);
    Lbl2->setObjectName(QStringLiteral("Lbl2"));
    pgbFirstServer = new QProgressBar(this);
    pgbFirstServer->setObjectName(QStringLiteral("pgbFirstServer"));
    pgbSecondServer = new QProgressBar(this);
    pgbSecondServer->setObjectName(QStringLiteral("pgbSecondServer"));
    for (QProgressBar *bar : {pgbFirstServer, pgbSecondServer}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setMinimumWidth(320);
    }
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Lbl1, 0, 1);
    grid->addWidget(pgbFirstServer, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Lbl2, 2, 1);
    grid->addWidget(pgbSecondServer, 3, 0, 1, 2);
    Lbl1->hide();
    Lbl2->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmShowProgress::Timer1Timer);
    // Set on construction, so ShowUploadProgress refuses a second upload while this window exists.
    openWindow = this;
}

TfrmShowProgress::~TfrmShowProgress()
{
    // Interrupts the second server's thread if it is still alive; its later callbacks find the
    // window's QPointer null and do nothing.
    if (upData_)
        upData_->requestInterruption();
}

TfrmShowProgress *TfrmShowProgress::Instance()
{
    return openWindow;
}

void TfrmShowProgress::SetUpload(const QString &firstFile, const QString &secondFile, const QString &whereClause,
                                 const QVariantList &whereValues, int mode, const QString &callerName,
                                 const QStringList &firstKeys)
{
    firstFile_ = firstFile;
    secondFile_ = secondFile;  // kept: the second server receives rows, not a package
    mode_ = mode;
    callerName_ = callerName;
    firstKeys_ = firstKeys;
    whereClause_ = mode == 1 ? whereClause : QString();
    whereValues_ = mode == 1 ? whereValues : QVariantList();
}

void TfrmShowProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Inside the modal loop, so that a failure can close the window.
    if (!started_)
        QMetaObject::invokeMethod(this, &TfrmShowProgress::FormShow, Qt::QueuedConnection);
}

void TfrmShowProgress::FormShow()
{
    // Guards against a second queued call, for example when the window is shown again, and against
    // a window that already finished before the queued call ran.
    if (started_ || closed_)
        return;
    started_ = true;
    // The give-up count starts here, and the timer runs from now, before either upload has
    // reported anything.
    ticks_ = 0;
    Timer1->start();
    pgbFirstServer->setRange(0, 100);
    pgbFirstServer->setValue(0);
    const QPointer<TfrmShowProgress> self(this);
    try {
        // Select may throw while building the selection. In that case no second upload exists, the
        // first server's package is still started, and the window ends with the error.
        auto *second = new TUpData(  // deletes itself when its run has ended
            SecondServerUpload::Select(callerName_, mode_, whereClause_, whereValues_, firstKeys_));
        second->SetOnListed([self](int rows, const QString &error) {
            if (self)
                self->SecondServerListed(rows, error);
        });
        second->SetOnDone([self](int code) {
            if (self)
                self->SecondServerDone(code);
        });
        second->SetOnRowDone([self] {
            if (self)
                self->SecondServerRowDone();
        });
        second->SetOnFailure([self](bool timedOut, const QString &certificateRefusal) {
            if (self)
                self->SecondServerFailed(timedOut, certificateRefusal);
        });
        // Kept so that closing the window can interrupt this thread.
        upData_ = second;
        second->start();
    } catch (const std::exception &e) {
        startFirstServer();
        // startFirstServer may already have ended the window through finish, so the error is
        // reported only while the window is still open.
        if (!closed_)
            finish([&e] { UploadPackage::ReportFailure(e); });
    }
}

void TfrmShowProgress::SecondServerListed(int rows, const QString &error)
{
    if (closed_)
        return;
    // The first server's package goes once the second server's documents are listed: its marks cannot take an
    // unsent row out of that selection any more.
    startFirstServer();
    // startFirstServer can close the window through finish when its thread cannot be set up.
    if (closed_)
        return;
    // A negative count means the listing failed. The first server's package has already been
    // started at this point, but the window still ends with the listing's error.
    if (rows < 0) {
        finish([&error] { UploadPackage::ReportFailure(AppError(error)); });
        return;
    }
    // An empty selection keeps a plain bar (a range of 0 to 0 would show as busy).
    pgbSecondServer->setRange(0, qMax(rows, 1));
    pgbSecondServer->setValue(0);
}

void TfrmShowProgress::startFirstServer()
{
    const QPointer<TfrmShowProgress> self(this);
    try {
        auto *first = new DataTransThread;  // deletes itself when its run has ended
        first->SetServer(1);
        first->SetExportType(1);
        first->SetTimeout(120);
        first->SetFileName(firstFile_);
        first->SetOnResult([self](int code) {
            if (self)
                self->FirstServerDone(code);
        });
        first->SetOnProgress([self](int done, int total) {
            if (self)
                self->FirstServerProgress(done, total);
        });
        first->start();
    } catch (const std::exception &e) {
        finish([&e] { UploadPackage::ReportFailure(e); });
    }
}

void TfrmShowProgress::FirstServerProgress(int done, int total)
{
    if (closed_)
        return;
    // A report with nothing done yet restores the 0 to 100 range and hides the first server's done
    // label.
    if (done == 0) {
        pgbFirstServer->setRange(0, 100);
        Lbl1->hide();
    }
    // A zero total would divide by zero, so it leaves the bar unchanged. For example, 37 of 150
    // chips gives 37*100/150 = 24 percent; the product is taken in 64 bits so large chip counts
    // cannot overflow.
    if (total > 0)
        pgbFirstServer->setValue(qBound(0, int(qint64(done) * 100 / total), 100));
}

void TfrmShowProgress::FirstServerDone(int code)
{
    if (closed_)
        return;
    // A negative code is the first server's failure. The window ends and no rows are marked.
    if (code < 0) {
        finish([] { MyApp::ShowInfo(QStringLiteral("第一服务器上传失败！")); });
        return;
    }
    pgbFirstServer->setValue(pgbFirstServer->maximum());
    // Thousands of rows are marked beside the window, also when it has closed meanwhile; the first server is done
    // once they are.
    const QPointer<TfrmShowProgress> self(this);
    BackgroundTask::Start(
        nullptr, [caller = callerName_, keys = firstKeys_](TaskControl &) { MarkRowsSent(caller, keys); },
        [self](BackgroundTask::Outcome, const QString &) {
            // The done label is shown only once the marking task has ended, and only if the window
            // still exists and has not finished.
            if (!self || self->closed_)
                return;
            self->Lbl1->show();
            // Calling start on a running timer would restart its interval, so the timer is started
            // only when it is idle.
            if (!self->Timer1->isActive())
                self->Timer1->start();
        });
}

void TfrmShowProgress::MarkRowsSent(const QString &callerName, const QStringList &keys)
{
    // An unknown caller name marks nothing.
    if (const SecondServerUpload::Caller *caller = SecondServerUpload::FindCaller(callerName))
        MarkKeysSent(caller->table, caller->keyColumn, keys, Clock::now());
}

void TfrmShowProgress::SecondServerRowDone()
{
    if (closed_)
        return;
    // Capped at the maximum, so extra row reports keep the bar at its end rather than pushing it
    // past its range.
    pgbSecondServer->setValue(qMin(pgbSecondServer->value() + 1, pgbSecondServer->maximum()));
    // The silence count runs from the last row sent.
    ticks_ = 0;
}

void TfrmShowProgress::SecondServerDone(int code)
{
    // The code is not inspected. Any completion fills the bar and shows the second server's done
    // label; failures arrive separately through SecondServerFailed.
    Q_UNUSED(code)
    if (closed_)
        return;
    pgbSecondServer->setValue(pgbSecondServer->maximum());
    Lbl2->show();
    if (!Timer1->isActive())
        Timer1->start();
}

void TfrmShowProgress::SecondServerFailed(bool timedOut, const QString &certificateRefusal)
{
    if (closed_)
        return;
    // A timeout takes precedence over a certificate refusal; any other failure gets the plain
    // message.
    if (timedOut)
        finish([] { MyApp::ShowWarning(QStringLiteral("上传失败，有服务器响应超时！")); });
    else if (!certificateRefusal.isEmpty())
        finish([&] { MyApp::ShowError(QStringLiteral("上传第二服务器失败\n") + certificateRefusal); });
    else
        finish([] { MyApp::ShowError(QStringLiteral("上传第二服务器失败")); });
}

void TfrmShowProgress::Timer1Timer()
{
    if (closed_)
        return;
    // Both done labels are visible only when the first server's rows have been marked and the
    // second server has completed.
    if (!Lbl1->isHidden() && !Lbl2->isHidden()) {
        finish([] { MyApp::ShowInfo(QStringLiteral("数据上传完毕！")); });
        return;
    }
    // Otherwise each tick counts toward giving up. With a one-second interval and GiveUpTicks of
    // 20, about 20 seconds pass before the window ends. A second-server row report resets the
    // count, so the 20 seconds run from the last row sent.
    if (++ticks_ < GiveUpTicks)
        return;
    // A bar still at zero means that server never reported progress. This case gets the "no
    // response" message; a server that progressed but did not finish gets the timeout message.
    const bool silent = pgbFirstServer->value() == 0 || pgbSecondServer->value() == 0;
    finish([silent] {
        MyApp::ShowWarning(silent ? QStringLiteral("上传失败，有服务器没有响应！")
                                  : QStringLiteral("上传失败，有服务器响应超时！"));
    });
}

void TfrmShowProgress::finish(const std::function<void()> &message)
{
    // Closed before the message, so that no report arriving while it is shown shows another.
    closed_ = true;
    Timer1->stop();
    if (upData_)
        upData_->requestInterruption();
    message();
    // The window always ends as Rejected, also after the success message from Timer1Timer.
    QDialog::done(QDialog::Rejected);
}

void TfrmShowProgress::done(int result)
{
    // Every other close, such as reject, takes this path: it marks the window closed, stops the
    // timer and interrupts the second thread. Unlike finish, it shows no message.
    closed_ = true;
    Timer1->stop();
    if (upData_)
        upData_->requestInterruption();
    QDialog::done(result);
}

void ShowUploadProgress(const QString &firstFile, const QString &secondFile, const QString &whereClause,
                        const QVariantList &whereValues, int mode, const QString &callerName,
                        const QStringList &firstKeys)
{
    if (TfrmShowProgress::Instance()) {
        // One upload window at a time; the caller's rows stay unsent.
        Mylog::WriteQuietly(QStringLiteral("upload window already open for another upload"),
                            QStringLiteral("DataNetSendError"));
        return;
    }
    // The window is heap-allocated and deleted right after exec returns, so Instance stays
    // non-null for the whole upload.
    auto *window = new TfrmShowProgress;
    window->SetUpload(firstFile, secondFile, whereClause, whereValues, mode, callerName, firstKeys);
    if (TfrmShowProgress::beforeExec)
        TfrmShowProgress::beforeExec(*window);
    window->exec();
    delete window;
}
