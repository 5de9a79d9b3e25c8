/*
 * Keeps one check-task window, held in a file-local pointer. ShowCheckTaskForm creates it the
 * first time and later only brings it forward. Each show event and each press of 刷新 start a
 * TDownTaskThread, whose answer reaches ApplyAnswer through a QPointer, so an answer that arrives
 * after the window is gone is skipped. ApplyAnswer clears the table and refills it, and
 * AddTaskItem also takes the lines other windows add. Closing deletes the window, and the
 * destructor resets the pointer so the next ShowCheckTaskForm builds a new one.
 */
#include "exchange/forms/CheckTask.h"

#include "exchange/DownTaskThread.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Null until ShowCheckTaskForm creates the window, and null again once the destructor runs.
TfrmCheckTask *frmCheckTask = nullptr;
}

TfrmCheckTask::TfrmCheckTask(QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmCheckTask"));
    setWindowTitle(QStringLiteral("检测任务"));
    // Closing, by 关闭 or by Esc, therefore deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(460, 300);
    auto *layout = new QVBoxLayout(this);
    lblTaskTitle = new QLabel(QStringLiteral("检测任务"), this);
    lblTaskTitle->setObjectName(QStringLiteral("lblTaskTitle"));
    layout->addWidget(lblTaskTitle);
    ListView1 = new QTableWidget(0, 2, this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHorizontalHeaderLabels({QStringLiteral("品种"), QStringLiteral("检测任务")});
    ListView1->setColumnWidth(1, 320);
    ListView1->setShowGrid(true);
    ListView1->verticalHeader()->hide();
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setTabKeyNavigation(false);   // Tab goes on to the buttons
    layout->addWidget(ListView1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("刷新"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("关闭"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    // Paired with markClosed in the destructor.
    WindowRegistry::instance().markOpen(WindowKind::CheckTask, this);
}

TfrmCheckTask::~TfrmCheckTask()
{
    WindowRegistry::instance().markClosed(WindowKind::CheckTask, this);
    // The pointer is reset only when it still holds this window.
    if (frmCheckTask == this)
        frmCheckTask = nullptr;
}

TfrmCheckTask *TfrmCheckTask::Instance()
{
    return frmCheckTask;
}

void TfrmCheckTask::ShowCheckTaskForm(QWidget *owner)
{
    try {
        // An existing window is reused rather than a second one created.
        if (!frmCheckTask)
            frmCheckTask = new TfrmCheckTask(owner);
        frmCheckTask->show();
        frmCheckTask->raise();
        // Opened after the login over the main window: the operator reads it and leaves it with Esc or 关闭.
        frmCheckTask->activateWindow();
        frmCheckTask->ListView1->setFocus();
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("CheckTask"));
    }
}

void TfrmCheckTask::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window that is already visible gets no show event, so calling ShowCheckTaskForm again on
    // it does not fetch again. Only 刷新 does.
    Button1Click();
}

void TfrmCheckTask::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Esc closes; Esc with a modifier goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmCheckTask::Button1Click()
{
    auto *fetch = new TDownTaskThread;  // deletes itself when its run has ended
    // The QPointer becomes null when the window is destroyed, so the callback never touches a
    // freed window.
    QPointer<TfrmCheckTask> window(this);
    fetch->SetOnAnswer([window](const QStringList &answer) {
        if (window)
            window->ApplyAnswer(answer);
    });
    // Each press starts an independent fetch. Several can overlap, and the answer that arrives
    // last decides the list, because ApplyAnswer clears it first.
    fetch->start();
}

void TfrmCheckTask::AddTaskItem(const QString &title, const QString &text)
{
    // Rows are appended, so they appear in the order of the calls.
    const int row = ListView1->rowCount();
    ListView1->insertRow(row);
    ListView1->setItem(row, 0, new QTableWidgetItem(title));
    ListView1->setItem(row, 1, new QTableWidgetItem(text));
}

void TfrmCheckTask::ApplyAnswer(const QStringList &answer)
{
    // Clearing also removes notice rows that other windows added through AddTaskItem, so a refresh
    // loses them.
    ListView1->setRowCount(0);
    const TDownTaskThread::TaskList list = TDownTaskThread::ReadAnswer(answer);
    // Without a title in the answer, the label keeps its previous text.
    if (list.title)
        lblTaskTitle->setText(*list.title);
    for (const auto &[kind, text] : list.items)
        AddTaskItem(kind, text);
}
