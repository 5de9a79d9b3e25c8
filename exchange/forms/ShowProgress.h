#pragma once
// The two-server upload window "上传进度": the caller's package goes to the first server through a DataTransThread
// while TUpData sends the same rows to the second service, one document per row. Rows are marked sent when the
// first server accepts its package, by the keys the package carried (on a worker: thousands of rows are marked
// beside the window); the second server's acceptance alone marks nothing (it keeps its own marks, so that it does
// not receive a row twice). Both bars move as the chips and the
// rows go. One window at a time; it is freed when it closes, and later reports of either upload are dropped.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;
class TUpData;

class TfrmShowProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmShowProgress(QWidget *parent = nullptr);
    ~TfrmShowProgress() override;

    // The open window, or nullptr.
    static TfrmShowProgress *Instance();
    // Runs before the window's modal loop (tests drive it through it).
    static std::function<void(TfrmShowProgress &)> beforeExec;

    // The arguments of ShowUploadProgress (the condition and its values are kept only in mode 1).
    void SetUpload(const QString &firstFile, const QString &secondFile, const QString &whereClause,
                   const QVariantList &whereValues, int mode, const QString &callerName, const QStringList &firstKeys);

    // Starts the second server's upload, and the first server's once the second one's documents are listed; runs
    // once, when the window has been shown.
    void FormShow();
    // rows: the second server's documents, -1 when they could not be read (error says why).
    void SecondServerListed(int rows, const QString &error);
    void FirstServerProgress(int done, int total);
    void FirstServerDone(int code);
    void SecondServerRowDone();
    void SecondServerDone(int code);
    // certificateRefusal: why the second server's certificate was refused, shown after the failure's message.
    void SecondServerFailed(bool timedOut, const QString &certificateRefusal = QString());
    // Marks the rows the first server's package carried (`keys`, of the caller's table), on the calling thread's
    // connection.
    static void MarkRowsSent(const QString &callerName, const QStringList &keys);
    // The completion and give-up check, every second.
    void Timer1Timer();

    bool IsClosed() const { return closed_; }
    int Ticks() const { return ticks_; }
    static constexpr int GiveUpTicks = 20;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Lbl1 = nullptr, *Lbl2 = nullptr;
    QProgressBar *pgbFirstServer = nullptr, *pgbSecondServer = nullptr;
    QTimer *Timer1 = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The first server's package goes even when the second server's share cannot (its reports are dropped once the
    // window has closed).
    void startFirstServer();
    // Ends the window: the uploads are no longer followed, then the message, then the window closes.
    void finish(const std::function<void()> &message);

    QString firstFile_, secondFile_, whereClause_, callerName_;
    QVariantList whereValues_;
    QStringList firstKeys_;
    int mode_ = 0;
    int ticks_ = 0;
    bool started_ = false;
    bool closed_ = false;
    QPointer<TUpData> upData_;
};

// Shows the window modally and returns when it has closed. Callers write the first package (for the first
// server's station) before calling and pass the keys it carried; whereValues are the condition's bound values.
void ShowUploadProgress(const QString &firstFile, const QString &secondFile, const QString &whereClause,
                        const QVariantList &whereValues, int mode, const QString &callerName,
                        const QStringList &firstKeys);
