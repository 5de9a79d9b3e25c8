#include "foundation/widgets/TaskPanel.h"

#include "foundation/data/BackgroundTask.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

TTaskPanel::TTaskPanel(QWidget *parent, QWidget *scope)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlTask"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    lblTask = new QLabel(this);
    lblTask->setObjectName(QStringLiteral("lblTask"));
    pbTask = new QProgressBar(this);
    pbTask->setObjectName(QStringLiteral("pbTask"));
    pbTask->setRange(0, 100);
    pbTask->setMinimumWidth(120);
    btnTaskCancel = new QPushButton(QStringLiteral("取消"), this);
    btnTaskCancel->setObjectName(QStringLiteral("btnTaskCancel"));
    row->addWidget(lblTask);
    row->addWidget(pbTask, 1);
    row->addWidget(btnTaskCancel);
    connect(btnTaskCancel, &QPushButton::clicked, this, &TTaskPanel::cancel);
    // Only while a work runs: otherwise Escape keeps its meaning in the window (a dialog closes).
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), scope ? scope : parent, this, &TTaskPanel::cancel,
                            Qt::WidgetWithChildrenShortcut);
    escape_->setEnabled(false);
    // Its room stays when it hides: the window's layout does not move when a work starts or ends.
    QSizePolicy keep = sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    setSizePolicy(keep);
    hide();
}

void TTaskPanel::follow(BackgroundTask *task, const QString &caption)
{
    task_ = task;
    caption_ = caption;
    cancelling_ = false;
    showPercent(task->percent(), task->steps());
    connect(task, &BackgroundTask::progressed, this, &TTaskPanel::showPercent);
    connect(task, &BackgroundTask::finished, this, &TTaskPanel::ended);
    btnTaskCancel->setEnabled(true);
    escape_->setEnabled(true);
    show();
    emit busyChanged(true);
}

void TTaskPanel::cancel()
{
    if (!task_)
        return;
    task_->cancel();
    // The work stops at its next step; the panel stays until it has.
    btnTaskCancel->setEnabled(false);
    cancelling_ = true;
    showCaption();
}

void TTaskPanel::showCaption()
{
    QString text = caption_;
    if (!steps_.isEmpty())
        text += QStringLiteral("  ") + steps_;
    if (cancelling_)
        text += QStringLiteral("（正在取消）");
    lblTask->setText(text);
}

void TTaskPanel::showPercent(int percent, const QString &steps)
{
    steps_ = steps;
    showCaption();
    // Without a measure the bar runs to and fro.
    if (percent < 0) {
        pbTask->setRange(0, 0);
    } else {
        pbTask->setRange(0, 100);
        pbTask->setValue(percent);
    }
}

void TTaskPanel::ended()
{
    task_ = nullptr;
    escape_->setEnabled(false);
    hide();
    emit busyChanged(false);
}
