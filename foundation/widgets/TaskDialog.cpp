/*
 * Runs a work through BackgroundTask::RunAndWait under a modal box that holds a task panel. The
 * hook given to RunAndWait wires the task to the box, then blocks in exec until the task's
 * finished signal accepts the box.
 */
#include "foundation/widgets/TaskDialog.h"

#include "foundation/widgets/TaskPanel.h"

#include <QDialog>
#include <QVBoxLayout>

namespace TaskDialog {

namespace {
// Leaving the box cancels the work; the box stays until the work has ended.
class Box : public QDialog
{
public:
    explicit Box(QWidget *owner)
        : QDialog(owner)
    {
        setObjectName(QStringLiteral("frmTask"));
        auto *layout = new QVBoxLayout(this);
        panel = new TTaskPanel(this);
        panel->setMinimumWidth(420);
        layout->addWidget(panel);
    }
    void reject() override { panel->cancel(); }
    TTaskPanel *panel = nullptr;
};
}  // namespace

BackgroundTask::Outcome Run(QWidget *owner, const QString &caption, BackgroundTask::Work work, QString *error)
{
    Box box(owner);
    box.setWindowTitle(caption);
    return BackgroundTask::RunAndWait(std::move(work), error, [&box, &caption](BackgroundTask *task) {
        // The connection is made before exec starts its event loop, so the task's end, signalled
        // in that loop, is what returns from exec.
        QObject::connect(task, &BackgroundTask::finished, &box, &QDialog::accept);
        box.panel->follow(task, caption);
        box.exec();
    });
}

}  // namespace TaskDialog
