#pragma once
// How far a window's long work got (an export, a statistic, a report on its worker, BackgroundTask), with its
// "取消" button: shown while the work runs, hidden otherwise. The caption says what runs and, where the work says
// it, how far in its own steps ("正在转存Excel表格……  工作表“结果汇总”：1,200 / 5,000 个品种"). Escape anywhere in the window the panel serves cancels
// too, so that the operator cancels by key where he works (the focus stays where it was).
#include <QPointer>
#include <QWidget>

class BackgroundTask;
class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;

class TTaskPanel : public QWidget
{
    Q_OBJECT
public:
    // `scope`: the window whose Escape cancels the work (the panel's parent when null).
    explicit TTaskPanel(QWidget *parent, QWidget *scope = nullptr);

    // Shows the caption and the task's progress until it ends.
    void follow(BackgroundTask *task, const QString &caption);
    bool isBusy() const { return !task_.isNull(); }
    BackgroundTask *task() const { return task_; }
    // Cancels the running work (nothing when none runs).
    void cancel();

    QLabel *lblTask = nullptr;
    QProgressBar *pbTask = nullptr;
    QPushButton *btnTaskCancel = nullptr;

signals:
    // When a work starts and when it has ended.
    void busyChanged(bool busy);

private:
    void showPercent(int percent, const QString &steps);
    void showCaption();
    void ended();

    QPointer<BackgroundTask> task_;
    QString caption_, steps_;
    bool cancelling_ = false;
    QShortcut *escape_ = nullptr;
};
