/*
 * Provides the task dialog of one entrustment. The constructor builds the widgets, the first show
 * loads the stored task, and the notice button stores the edited dates and memo, then accepts.
 * ShowRpCheckTran runs the dialog modally and generates the notice only after acceptance, and
 * limitMemo trims the memo on every change.
 */
#include "reports/forms/CheckTranDlg.h"

#include "foundation/settings/Clock.h"
#include "foundation/widgets/DateBox.h"
#include "reports/ProxyDocuments.h"

#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

TfrmCheckTran::TfrmCheckTran(const QString &checkProxyID, QWidget *owner)
    : QDialog(owner)
    , checkProxyID_(checkProxyID)
{
    setObjectName(QStringLiteral("frmCheckTran"));
    setWindowTitle(QStringLiteral("检测任务通知单"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);

    auto *v = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto dateEdit = [this](const char *name) {
        auto *edit = new DateBox(this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    dateStart = dateEdit("dateStart");
    dateOver = dateEdit("dateOver");
    grid->addWidget(new QLabel(QStringLiteral("下任务时间"), this), 0, 0);
    grid->addWidget(dateStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("完成任务时间"), this), 1, 0);
    grid->addWidget(dateOver, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注"), this), 2, 0, Qt::AlignTop);
    memMemo = new QPlainTextEdit(this);
    memMemo->setObjectName(QStringLiteral("memMemo"));
    memMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(memMemo, 2, 1);
    v->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("任务通知单"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取 消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With autoDefault off, pressing Enter in the dialog presses neither button.
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmCheckTran::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The memo column holds 200 characters; a longer memo would make the update fail and lose it.
    connect(memMemo, &QPlainTextEdit::textChanged, this, &TfrmCheckTran::limitMemo);

    resize(420, 260);
    // Centres the dialog in the primary screen's available area; without a screen it keeps its
    // default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmCheckTran::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The task loads on the first show only, so showing the dialog again keeps the user's edits.
    if (loaded_)
        return;
    loaded_ = true;
    const reportslib::CheckTranTask task = reportslib::ReadCheckTranTask(checkProxyID_, Clock::now().date());
    dateStart->setDate(task.start);
    dateOver->setDate(task.over);
    memMemo->setPlainText(task.memo);
}

void TfrmCheckTran::limitMemo()
{
    // The removal below fires textChanged again, and this check then returns at once, so the
    // trimming does not loop.
    if (memMemo->toPlainText().size() <= reportslib::TaskMemoWidth)
        return;
    QTextCursor cut(memMemo->document());
    // Everything from position TaskMemoWidth to the end is removed. For example, 205 characters
    // with a width of 200 lose the last five, including pasted text.
    cut.setPosition(reportslib::TaskMemoWidth);
    cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
}

void TfrmCheckTran::BitBtn1Click()
{
    // A failed update is logged only; the notice then shows what was stored before.
    reportslib::StoreCheckTranTask(checkProxyID_, {dateStart->date(), dateOver->date(), memMemo->toPlainText()});
    accept();
}

namespace reportslib {

void ShowRpCheckTran(const QString &checkProxyID)
{
    bool accepted = false;
    {
        // The form lives in its own block, so the dialog is destroyed before the notice is
        // generated.
        TfrmCheckTran form(checkProxyID);
        accepted = form.exec() == QDialog::Accepted;
    }
    if (accepted)
        GenerateCheckTran(checkProxyID);
}

}  // namespace reportslib
