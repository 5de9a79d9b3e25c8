#pragma once
// The check-task window as the windows that leave it a notice see it (the pesticide result's failed automatic
// upload). Found as WindowRegistry::instance().window<TaskNoticeReceiver>(WindowKind::CheckTask); null when the
// window is not open, and the notice is dropped.
#include <QString>

class TaskNoticeReceiver
{
public:
    virtual ~TaskNoticeReceiver() = default;
    // A line of the list: the notice's title and its text.
    virtual void AddTaskItem(const QString &title, const QString &text) = 0;
};
