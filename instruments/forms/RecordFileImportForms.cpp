/*
 * Three modal windows import testers' record files. Each show routine runs its dialog and frees
 * it. Each button handler asks for a file, hands its bytes or folder to a parser and an applier,
 * and reports the outcome in a message box. readRecordFile is the shared reader, with a size limit
 * and logging. The progress callbacks call processEvents so the bar and the label repaint while
 * records are applied. The day-file window first lists the files of a date range and later imports
 * that whole list.
 */
#include "instruments/forms/RecordFileImportForms.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/DateBox.h"
#include "foundation/widgets/Myform.h"
#include "instruments/RecordFiles.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename Dialog>
void showRecordFileDialog(QObject *owner)
{
    // If the dialog is destroyed during exec, the QPointer reads null and the delete does nothing.
    QPointer<Dialog> dialog = new Dialog(qobject_cast<QWidget *>(owner));
    dialog->exec();
    delete dialog.data();
}

QPushButton *recordFileButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

enum class Beyond { Refuse, Ignore };

// The whole file, or nullopt (logged) when it cannot be read or is larger than `limit`; with Beyond::Ignore its
// first `limit` bytes, whatever follows them.
std::optional<QByteArray> readRecordFile(const QString &name, qint64 limit, const QString &category,
                                         Beyond beyond = Beyond::Refuse)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        Mylog::WriteQuietly(name + QStringLiteral(": ") + file.errorString(), category);
        return std::nullopt;
    }
    // Reading one byte past the limit tells a file that is too big from one that fits exactly.
    // With limit 4096, a 4097-byte file reads 4097 bytes and is refused, while 4096 bytes pass.
    // With Ignore only limit bytes are read, so the size test cannot fail and a shorter file comes
    // back whole.
    QByteArray bytes = file.read(beyond == Beyond::Ignore ? limit : limit + 1);
    if (bytes.size() > limit) {
        Mylog::WriteQuietly(name + QStringLiteral(": larger than such a file can be"), category);
        return std::nullopt;
    }
    // A readable empty file returns an empty array, not nullopt; the parsers decide what that
    // means.
    return bytes;
}

}  // namespace

// ---- GDYQ-501MA2 ----

void TfrmImportCheckResultGDYQ501MA2::ShowImportCheckResultGDYQ501MA2Form(QObject *owner)
{
    showRecordFileDialog<TfrmImportCheckResultGDYQ501MA2>(owner);
}

TfrmImportCheckResultGDYQ501MA2::TfrmImportCheckResultGDYQ501MA2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportCheckResultGDYQ501MA2"));
    setWindowTitle(QStringLiteral("导入GDYQ-501MA2数据"));
    auto *layout = new QVBoxLayout(this);
    Label2 = new QLabel(QStringLiteral("准备导入"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    BitBtn1 = recordFileButton(QStringLiteral("BitBtn1"), QStringLiteral("导入"), this);
    BitBtn2 = recordFileButton(QStringLiteral("BitBtn2"), QStringLiteral("关闭"), this);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmImportCheckResultGDYQ501MA2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    Myform::ScaleToScreen(this);
}

void TfrmImportCheckResultGDYQ501MA2::BitBtn1Click()
{
    const QString name = Presenter::current().openFileName(
        {QString(), QString(), QString(), QStringLiteral("GDY(*.gdy)|*.gdy"), QString()});
    // An empty name means the file dialog was cancelled.
    if (name.isEmpty())
        return;
    const auto bytes = readRecordFile(name, GdyFile::MaxFileBytes, QStringLiteral("ImportGDYQ501MA2"));
    // Each step runs only if the one before produced a value. An unreadable or oversize file and a
    // file Parse rejects all end as Outcome::Damaged.
    const auto content = bytes ? GdyFile::Parse(*bytes) : std::nullopt;
    const GdyFile::Outcome outcome =
        content ? GdyFile::Apply(*content,
                                 [this](int done, int total) {
                                     ProgressBar1->setMaximum(total);
                                     ProgressBar1->setValue(done);
                                     Label2->setText(QStringLiteral("%1/%2").arg(done).arg(total));
                                     // Apply runs on the UI thread; processEvents lets the new bar
                                     // value and "done/total" text paint between records.
                                     QCoreApplication::processEvents();
                                 })
                : GdyFile::Outcome::Damaged;
    // The record count is 0 when nothing was parsed.
    const QString text = GdyFile::Message(outcome, content ? int(content->records.size()) : 0);
    // Only a damaged file gets an error box; every other outcome gets an information box.
    if (outcome == GdyFile::Outcome::Damaged)
        MyApp::ShowError(text);
    else
        MyApp::ShowInfo(text);
}

// ---- NCY-01 / PCC ----

void TFrmImportCheckResultWQSR::ShowImportCheckResultWQSRForm(QObject *owner)
{
    showRecordFileDialog<TFrmImportCheckResultWQSR>(owner);
}

TFrmImportCheckResultWQSR::TFrmImportCheckResultWQSR(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmImportCheckResultWQSR"));
    setWindowTitle(QStringLiteral("NCY-01/PCC型检测数据导入"));
    auto *layout = new QVBoxLayout(this);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->hide();
    btnImport = recordFileButton(QStringLiteral("btnImport"), QStringLiteral("导入"), this);
    btnClose = recordFileButton(QStringLiteral("btnClose"), QStringLiteral("关闭"), this);
    layout->addWidget(lblProgress);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnImport, &QPushButton::clicked, this, &TFrmImportCheckResultWQSR::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Myform::ScaleToScreen(this);
}

void TFrmImportCheckResultWQSR::progress(const QString &format, int done, int total)
{
    // A bar whose maximum is 0 shows a busy indicator; qMax keeps a normal bar when total is 0.
    ProgressBar1->setMaximum(qMax(total, 1));
    ProgressBar1->setValue(done);
    // The format's %1 takes done and %2 takes total.
    lblProgress->setText(format.arg(done).arg(total));
    QCoreApplication::processEvents();
}

void TFrmImportCheckResultWQSR::btnImportClick()
{
    const QString category = QStringLiteral("ImportWQSR");
    const QString name = Presenter::current().openFileName(
        {QString(), QString(), QString(), QStringLiteral("数据文件(*.dat)|*.dat"), QString()});
    if (name.isEmpty())
        return;
    // Without its count file the tester's folder is incomplete: the import ends without a word, as it always has.
    const auto cnt = readRecordFile(QFileInfo(name).absoluteDir().filePath(QStringLiteral("UserInfoCount.cnt")),
                                    4096, category);
    // Missing the count file ends the import with no message and no log entry beyond
    // readRecordFile's.
    if (!cnt)
        return;
    const auto count = NcyDatFile::CountFromCnt(*cnt);
    // Records 1 to the count are read; what the tester left after them is not.
    const auto dat = count ? readRecordFile(name, qint64(*count) * NcyDatFile::RecordSize, category, Beyond::Ignore)
                           : std::nullopt;
    QString problem;
    // A zero count is treated like a missing one: nothing is parsed and the same message is shown.
    // A parse problem is logged only when its text is non-empty.
    const auto records = dat && *count > 0 ? NcyDatFile::ParseAll(*dat, *count, &problem) : std::nullopt;
    if (!records) {
        if (!problem.isEmpty())
            Mylog::WriteQuietly(name + QStringLiteral(": ") + problem, category);
        MyApp::ShowInfo(QStringLiteral("数据文件不正确或数据为空！"));
        return;
    }
    Memo1->clear();
    // Every record's dump goes to the hidden Memo1 and moves the bar through an analysis pass
    // before any record is applied.
    for (int n = 0; n < records->size(); ++n) {
        Memo1->appendPlainText(records->at(n).dump());
        progress(QStringLiteral("正在分析数据文件(%1/%2)"), n + 1, int(records->size()));
    }
    const auto applied = NcyDatFile::Apply(
        *records, [this](int done, int total) { progress(QStringLiteral("正在导入检测数据(%1/%2)"), done, total); });
    // The final line shows the number imported over the number of records parsed.
    progress(QStringLiteral("导入数据完成(%1/%2)"), applied.imported, int(records->size()));
    QString text = QStringLiteral("导入NCY-01/PCC型检测数据成功！");
    // The refused count is appended on a new line only when at least one record was refused.
    if (applied.refused > 0)
        text += QStringLiteral("\r\n有%1条数据未能导入，详见日志。").arg(applied.refused);
    MyApp::ShowInfo(text);
}

// ---- multi-channel tester day files ----

void TfrmLoadTMFileData::ShowLoadTMFileDataForm(QObject *owner)
{
    showRecordFileDialog<TfrmLoadTMFileData>(owner);
}

TfrmLoadTMFileData::TfrmLoadTMFileData(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoadTMFileData"));
    setWindowTitle(QStringLiteral("导入多通道检测仪数据"));
    auto *layout = new QVBoxLayout(this);
    const QDate today = Clock::now().date();
    // Both date boxes start on today, so a first query without changes covers a single day.
    const auto dateEdit = [&](const QString &objectName) {
        auto *edit = new DateBox(today, this);
        edit->setObjectName(objectName);
        return edit;
    };
    dtpBegin = dateEdit(QStringLiteral("dtpBegin"));
    dtpEnd = dateEdit(QStringLiteral("dtpEnd"));
    btnQuery = recordFileButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), this);
    auto *period = new QHBoxLayout;
    period->addWidget(dtpBegin);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    period->addWidget(dtpEnd);
    period->addWidget(btnQuery);
    layout->addLayout(period);
    lbxDataFile = new QListWidget(this);
    lbxDataFile->setObjectName(QStringLiteral("lbxDataFile"));
    layout->addWidget(lbxDataFile);
    btnImport = recordFileButton(QStringLiteral("btnImport"), QStringLiteral("导入数据"), this);
    btnClose = recordFileButton(QStringLiteral("btnClose"), QStringLiteral("关 闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmLoadTMFileData::btnQueryClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmLoadTMFileData::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Myform::ScaleToScreen(this);
}

void TfrmLoadTMFileData::btnQueryClick()
{
    const QString name = Presenter::current().openFileName(
        {QString(), QString(), QString(), QStringLiteral("数据文件|*.txt"), QString()});
    if (name.isEmpty())
        return;
    lbxDataFile->clear();
    // Only the folder of the chosen file is used; DayFiles::List picks that folder's files within
    // the two dates. Clearing first makes each query replace the list.
    lbxDataFile->addItems(DayFiles::List(QFileInfo(name).absolutePath(), dtpBegin->date(), dtpEnd->date()));
    if (lbxDataFile->count() == 0)
        MyApp::ShowWarning(QStringLiteral("仪器内没有指定时间段的数据"));
}

void TfrmLoadTMFileData::btnImportClick()
{
    QStringList files;
    // Every listed file is imported, not only the selected ones. An empty list still reaches Apply
    // and still shows "数据导入完毕".
    for (int i = 0; i < lbxDataFile->count(); ++i)
        files << lbxDataFile->item(i)->text();
    const auto applied = DayFiles::Apply(files);
    // The action that opened this window hid the channel panel; the stored results show in the auto-save list.
    if (applied.lines > 0)
        WindowRegistry::instance().show(WindowKind::AutoSaveHistory, parent(), {0});
    MyApp::ShowInfo(QStringLiteral("数据导入完毕"));
}
