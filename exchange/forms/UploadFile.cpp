/*
 * Runs the batch upload dialog. The upload button starts kind 1; startKind writes that kind's
 * package for the date range and hands it to a DataTransThread. UploadResult then marks the packed
 * keys and moves on to the next kind until KindCount is reached. kind_ holds the current kind, or
 * -1 once the batch has stopped, and batch_ numbers each button press so a late result from an
 * earlier batch is ignored. A 50 ms timer copies the shared chip counters of DataTransThread into
 * the kind's gauge, while the total gauge counts finished kinds.
 */
#include "exchange/forms/UploadFile.h"

#include "exchange/BatchUpload.h"
#include "exchange/DataTransThread.h"
#include "exchange/SentMarks.h"
#include "exchange/UploadPackage.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/widgets/OptionalDateEdit.h"
#include "foundation/shell/forms/PlayAudio.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

TfrmUploadFile::PromptPlayer &promptPlayer()
{
    // A function-local static, created on first use. SetPromptPlayer replaces it for the rest of
    // the program.
    static TfrmUploadFile::PromptPlayer player = [](QWidget *owner, const QString &name) {
        TfrmPlayAudio::PlayAudioPrompt(owner, name);
    };
    return player;
}

QString quoted(const BatchUpload::Kind &kind)
{
    // Wraps the kind's name in single quotes for the memo lines.
    return QLatin1Char('\'') + kind.name + QLatin1Char('\'');
}

}  // namespace

std::function<void(TfrmUploadFile &)> TfrmUploadFile::beforeExec;

void TfrmUploadFile::SetPromptPlayer(PromptPlayer player)
{
    // Calling an empty std::function would throw, so an empty player puts back the default, which
    // plays through TfrmPlayAudio.
    promptPlayer() = player ? std::move(player) : [](QWidget *owner, const QString &name) {
        TfrmPlayAudio::PlayAudioPrompt(owner, name);
    };
}

TfrmUploadFile::TfrmUploadFile(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmUploadFile"));
    setWindowTitle(QStringLiteral("数据上传"));
    auto *v = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const QDate today = Clock::now().date();
    // The range defaults to the last seven days, ending today by the app's clock.
    cxDateEdit1 = new OptionalDateEdit(today.addDays(-7), this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit2 = new OptionalDateEdit(today, this);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxCheckBox1 = new QCheckBox(QStringLiteral("上传已传数据(重新上传所有数据)"), this);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    grid->addWidget(new QLabel(QStringLiteral("数据起始日期"), this), 0, 0);
    grid->addWidget(cxDateEdit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据截止日期"), this), 1, 0);
    grid->addWidget(cxDateEdit2, 1, 1);
    grid->addWidget(cxCheckBox1, 2, 0, 1, 2);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge_Total = new QProgressBar(this);
    Gauge_Total->setObjectName(QStringLiteral("Gauge_Total"));
    // The overall bar has one step per kind and counts finished kinds.
    Gauge_Total->setRange(0, BatchUpload::KindCount);
    Gauge_Total->setValue(0);
    grid->addWidget(new QLabel(QStringLiteral("进度"), this), 3, 0);
    grid->addWidget(Gauge1, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("总体进度"), this), 4, 0);
    grid->addWidget(Gauge_Total, 4, 1);
    v->addLayout(grid);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    v->addWidget(Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("上传数据"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("关闭"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    v->addLayout(buttons);
    resize(480, 420);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TfrmUploadFile::Timer1Timer);
    // The timer runs from the moment the dialog is built, before any upload starts.
    Timer1->start();

    connect(cxButton1, &QPushButton::clicked, this, &TfrmUploadFile::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmUploadFile::~TfrmUploadFile() = default;

void TfrmUploadFile::add(const QString &line)
{
    Memo1->appendPlainText(line);
}

void TfrmUploadFile::cxButton1Click()
{
    // Station 0 must have an ID before anything is packed.
    if (MyApp::StationID(0).isEmpty()) {
        MyApp::ShowInfo(QStringLiteral("请您先到系统选项中填写注册ID号!"));
        return;
    }
    // A new batch number lets results from the previous batch's threads be recognised and ignored.
    ++batch_;
    kind_ = 1;
    startKind(kind_);
}

void TfrmUploadFile::stopBatch()
{
    // Setting -1 makes any later UploadResult treat the batch as stopped.
    kind_ = -1;
    Timer1->stop();
}

void TfrmUploadFile::startKind(int number)
{
    const BatchUpload::Kind &kind = BatchUpload::KindOf(number);
    const BatchUpload::Condition condition = BatchUpload::KindCondition(
        kind, cxDateEdit1->value(), cxDateEdit2->value(), cxCheckBox1->isChecked());
    QString file, copy;
    int count = 0;
    PackageResult packed;
    try {
        file = UploadPackage::NewPackagePath();
        // packed.packedKeys records which rows went into this package. Those rows are marked sent
        // only after the first server accepts it.
        packed = kind.writer(MyApp::StationID(0), MyApp::StationPassword(0), file, condition.where, condition.values);
        if (packed.result == 0) {
            // The user stopped the writer.
            add(QStringLiteral("已经停止上传:") + QString::number(number));
            stopBatch();
            return;
        }
        count = BatchUpload::PackageCount(file, kind.uncountedLines);
        add(QStringLiteral("  "));
        add(QStringLiteral("生成") + quoted(kind) + QStringLiteral("数据(") + QString::number(count) +
            QStringLiteral(" 条)"));
        // The second server's copy is written with station 1's credentials, but only when there
        // are rows and that server is active. A copy that was stopped (result 0) is dropped.
        if (count > 0 && MyApp::SecondServerActive()) {
            copy = UploadPackage::NewPackagePath();
            const PackageResult copied = kind.writer(MyApp::StationID(1), MyApp::StationPassword(1), copy,
                                                     condition.where, condition.values);
            if (copied.result == 0)
                copy.clear();
        }
    } catch (const std::exception &e) {
        // Any package already written is deleted before the failure is reported, and the batch
        // stops.
        for (const QString &f : {file, copy})
            if (!f.isEmpty())
                QFile::remove(f);
        UploadPackage::ReportFailure(e);
        stopBatch();
        return;
    }
    packedKeys_ = packed.packedKeys;

    if (count <= 0) {
        add(QStringLiteral("跳过上传 ") + quoted(kind));
        // Code 0 takes the success path in UploadResult, which advances to the next kind without
        // uploading anything.
        UploadResult(0);
        return;
    }
    auto *upload = new DataTransThread;  // deletes itself when its run has ended
    upload->SetServer(1);
    upload->SetExportType(1);
    upload->SetTimeout(120);
    upload->SetFileName(file);
    upload->SetOnResult([self = QPointer<TfrmUploadFile>(this), batch = batch_](int code) {
        // A result after the window has closed, or of an earlier batch, touches nothing.
        if (self && !self->closed_ && self->batch_ == batch)
            self->UploadResult(code);
    });
    upload->start();
    // Restarted here because Timer1Timer stops the timer once the gauge is full.
    Timer1->start();
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    add(QStringLiteral("开始上传 ") + quoted(kind) + QStringLiteral("数据"));
    if (!copy.isEmpty()) {
        // The second server's copy runs unobserved.
        auto *second = new DataTransThread;
        second->SetServer(2);
        second->SetExportType(1);
        second->SetTimeout(120);
        second->SetFileName(copy);
        second->start();
    }
}

void TfrmUploadFile::UploadResult(int code)
{
    // A kind outside 1 to KindCount means the batch was stopped (kind_ is -1) or no batch has
    // started.
    if (kind_ < 1 || kind_ > BatchUpload::KindCount) {
        add(QStringLiteral("已经停止上传:") + QString::number(kind_));
        stopBatch();
        return;
    }
    const BatchUpload::Kind &kind = BatchUpload::KindOf(kind_);
    // -101 counts as no data: nothing is marked, the total bar advances and the next kind starts.
    // After the last kind no prompt plays on this path.
    if (code == -101) {
        add(quoted(kind) + QStringLiteral(" 上传成功(无数据)!"));
        Gauge_Total->setValue(kind_);
        if (kind_ < BatchUpload::KindCount)
            startKind(++kind_);
        return;
    }
    // Any other negative code stops the batch, and this kind's rows stay unmarked.
    if (code < 0) {
        add(QStringLiteral("连接服务器失败! "));
        add(quoted(kind) + QStringLiteral(" 数据上传失败(") + QString::number(code) + QStringLiteral(")!"));
        stopBatch();
        return;
    }
    // Rows are marked with the current clock time, and the key list is then cleared so the same
    // keys cannot be marked twice.
    MarkKeysSent(kind.table, kind.keyColumn, packedKeys_, Clock::now());
    packedKeys_.clear();
    add(quoted(kind) + QStringLiteral(" 数据上传成功!"));
    Gauge_Total->setValue(kind_);
    // After the last kind, the voice prompt plays if audio is on; the dialog stays open.
    if (kind_ < BatchUpload::KindCount)
        startKind(++kind_);
    else if (MyApp::UseAudio())
        promptPlayer()(this, QStringLiteral("UploadFile"));
}

void TfrmUploadFile::Timer1Timer()
{
    // Once the gauge is full it is reset, and the timer stops until the next kind restarts it.
    if (Gauge1->value() >= Gauge1->maximum()) {
        Gauge1->setValue(0);
        Timer1->stop();
    }
    // Whichever upload wrote the shared counters last.
    const int total = DataTransThread::ChipsTotal;
    // For example, 30 of 120 chips shows 25 percent. A zero total leaves the gauge unchanged.
    if (total > 0)
        Gauge1->setValue(qBound(0, int(qint64(DataTransThread::ChipsDone) * 100 / total), 100));
}

void TfrmUploadFile::done(int result)
{
    // Set on every close, so a result still arriving from the first server's thread is dropped by
    // its callback.
    closed_ = true;
    QDialog::done(result);
}

void ShowUploadFileForm(QWidget *owner)
{
    // The dialog lives on the stack and is destroyed when exec returns; callbacks arriving after
    // that see a null QPointer.
    TfrmUploadFile dialog(owner);
    if (TfrmUploadFile::beforeExec)
        TfrmUploadFile::beforeExec(dialog);
    dialog.exec();
}
