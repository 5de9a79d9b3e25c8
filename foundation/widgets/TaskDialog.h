#pragma once
// A long step of an action that has no window of its own to show it (the main window's database backup): a small
// modal box over `owner` with the step's caption, its progress and "取消" (TaskPanel), while the windows behind go
// on repainting. Closing the box (Esc, its close button) cancels the work; the box goes once the work has ended.
#include "foundation/data/BackgroundTask.h"

class QWidget;

namespace TaskDialog {

// Returns once the work has ended, with its outcome and the error of a failed work.
BackgroundTask::Outcome Run(QWidget *owner, const QString &caption, BackgroundTask::Work work,
                            QString *error = nullptr);

}  // namespace TaskDialog
