#include "foundation/widgets/MdiHost.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
QPointer<QMdiArea> &current()
{
    static QPointer<QMdiArea> area;
    return area;
}
}  // namespace

namespace MdiHost {

void setArea(QMdiArea *area)
{
    current() = area;
}

QMdiArea *area()
{
    return current().data();
}

QMdiSubWindow *add(QWidget *window)
{
    if (!window)
        return nullptr;
    QMdiArea *mdi = area();
    if (!mdi) {
        window->show();
        return nullptr;
    }
    // Closing the child frees it, as the windows are single instances freed on close.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = mdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    sub->show();
    return sub;
}

void showMaximized(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        if (QMdiArea *mdi = sub->mdiArea())
            mdi->setActiveSubWindow(sub);
        sub->showMaximized();
        return;
    }
    if (QMdiSubWindow *sub = add(window))
        sub->showMaximized();
    else
        window->showMaximized();
}

}  // namespace MdiHost
