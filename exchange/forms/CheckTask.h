#pragma once
// The check-task window: the station's open check tasks, fetched anew each time it is shown and with its "刷新"
// button, and the notices other windows add (the pesticide entry's failed automatic uploads). One instance, kept
// open under WindowKind::CheckTask; closing frees it, and an answer that arrives later is dropped.
#include "foundation/shell/TaskNoticeReceiver.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmCheckTask : public QWidget, public TaskNoticeReceiver
{
    Q_OBJECT
public:
    // Creates the window when there is none and shows it without blocking; a failure while showing is swallowed.
    static void ShowCheckTaskForm(QWidget *owner);
    static TfrmCheckTask *Instance();

    // A line of the list: the kind (or the notice's title) and its text.
    void AddTaskItem(const QString &title, const QString &text) override;
    // An answer of the file service: the list is cleared, then filled as TDownTaskThread::ReadAnswer reads it.
    void ApplyAnswer(const QStringList &answer);
    // "刷新": starts a fetch.
    void Button1Click();

    QLabel *lblTaskTitle = nullptr;
    QTableWidget *ListView1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Esc closes the window, as 关闭 does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit TfrmCheckTask(QWidget *owner);
    ~TfrmCheckTask() override;
};
