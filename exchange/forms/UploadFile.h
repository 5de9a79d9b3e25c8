#pragma once
// "数据上传": uploads the four kinds of records of a date range one after the other to the first server (and a copy
// of each package to the second server when it is on), logging every step in the memo. A kind starts when the
// previous one has reported; a failure other than "no data" stops the batch. Only the rows a package carried are
// marked sent, and only when the first server accepted it.
#include <QDialog>
#include <QStringList>
#include <functional>

class OptionalDateEdit;
class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmUploadFile : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUploadFile(QWidget *owner = nullptr);
    ~TfrmUploadFile() override;

    // Runs before the dialog's modal loop (tests drive it through it).
    static std::function<void(TfrmUploadFile &)> beforeExec;
    using PromptPlayer = std::function<void(QWidget *owner, const QString &name)>;
    // Replaces the voice prompt (tests); an empty player restores the program's.
    static void SetPromptPlayer(PromptPlayer player);

    void cxButton1Click();
    // The first server's result of the current kind's package.
    void UploadResult(int code);
    void Timer1Timer();
    int CurrentKind() const { return kind_; }

    OptionalDateEdit *cxDateEdit1 = nullptr, *cxDateEdit2 = nullptr;
    QCheckBox *cxCheckBox1 = nullptr;
    QPushButton *cxButton1 = nullptr, *cxButton2 = nullptr;
    QProgressBar *Gauge1 = nullptr, *Gauge_Total = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QTimer *Timer1 = nullptr;

    void done(int result) override;

private:
    void startKind(int number);
    void stopBatch();
    void add(const QString &line);

    int kind_ = -1;
    int batch_ = 0;          // a result of an earlier batch is not this batch's
    QStringList packedKeys_;  // the current kind's first-server package
    bool closed_ = false;
};

void ShowUploadFileForm(QWidget *owner);
