#include "foundation/widgets/MdiHost.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
QPointer<QMdiArea> &current()
{
    static QPointer<QMdiArea> area;
    return area;
}

struct Placement {
    QPointer<QMdiSubWindow> window;
    Qt::WindowStates state;
    QRect geometry;
};

// The windows of a work area, bottom to top, and the active one.
struct Arrangement {
    QList<Placement> windows;
    QPointer<QMdiSubWindow> active;
};

// The shown windows of the area but `except`, and the active one.
Arrangement arrangementOf(QMdiArea *mdi, const QMdiSubWindow *except = nullptr)
{
    Arrangement a;
    for (QMdiSubWindow *sub : mdi->subWindowList(QMdiArea::StackingOrder))
        if (!sub->isHidden() && sub != except)
            a.windows.append({sub, sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), sub->geometry()});
    if (mdi->activeSubWindow() != except)
        a.active = mdi->activeSubWindow();
    return a;
}

const QString KeeperName = QStringLiteral("mdiArrangementKeeper");

void restore(QMdiArea *mdi, const Arrangement &a)
{
    const QList<QMdiSubWindow *> present = mdi->subWindowList();
    QList<QMdiSubWindow *> alive, maximised;
    for (const Placement &p : a.windows)
        if (p.window && present.contains(p.window.data()) && !p.window->isHidden())
            alive << p.window.data();
    // The area maximises the window it activates after a maximised one closed; the arrangement says which are.
    const bool dontMaximise = mdi->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    for (const Placement &p : a.windows) {
        if (!alive.contains(p.window.data()))
            continue;
        QMdiSubWindow *sub = p.window.data();
        if (p.state & Qt::WindowMinimized) {
            sub->showMinimized();
            continue;
        }
        if (p.state & Qt::WindowMaximized) {
            maximised << sub;
            continue;
        }
        if (sub->isMaximized() || sub->isMinimized())
            sub->showNormal();
        sub->setGeometry(p.geometry);
    }
    // The area keeps its active window above the others: activate the one that was active before the order is
    // set again.
    QMdiSubWindow *active = a.active && alive.contains(a.active.data()) ? a.active.data() : nullptr;
    if (active)
        mdi->setActiveSubWindow(active);
    for (QMdiSubWindow *sub : alive)
        sub->raise();
    if (active)
        mdi->setActiveSubWindow(active);
    for (QMdiSubWindow *sub : maximised)
        sub->showMaximized();
    mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, dontMaximise);
}

// Kept by a window opened maximised: the arrangement of the work area before it, brought back after the window
// has closed if it covered the work area then. A window that no longer covers it when it closes (shown normal or
// minimised meanwhile, or under another window) leaves the work area as it is.
class ArrangementKeeper : public QObject
{
public:
    ArrangementKeeper(QMdiSubWindow *sub, QMdiArea *mdi, Arrangement before)
        : QObject(sub), sub_(sub), mdi_(mdi), before_(std::move(before))
    {
        setObjectName(KeeperName);
        sub->installEventFilter(this);
        if (QWidget *inner = sub->widget())
            inner->installEventFilter(this);
    }
    ~ArrangementKeeper() override
    {
        if (!coveredAtClose_ || !mdi_)
            return;
        // The frame is going: the area has let it go and activated another window; arrange them after that.
        QMetaObject::invokeMethod(
            mdi_.data(), [mdi = mdi_, before = before_] {
                if (mdi)
                    restore(mdi, before);
            },
            Qt::QueuedConnection);
    }

    // The windows beneath, as they are now; the one that was active stays the one to activate while it is there.
    void rememberPresent()
    {
        if (!mdi_)
            return;
        Arrangement present = arrangementOf(mdi_, sub_);
        bool activeThere = false;
        for (const Placement &p : present.windows)
            activeThere = activeThere || (before_.active && p.window == before_.active);
        if (activeThere)
            present.active = before_.active;
        else if (!present.windows.isEmpty())
            present.active = present.windows.last().window;
        before_ = std::move(present);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Decided at the first close, of the frame or of the window in it; again after a refused close, which
        // leaves the window shown.
        if (event->type() == QEvent::Close) {
            const QWidget *inner = sub_->widget();
            if (!closeSeen_ || (inner && inner->isVisible()))
                coveredAtClose_ = covers();
            closeSeen_ = true;
        }
        return false;
    }

private:
    bool covers() const
    {
        if (!sub_->isMaximized() || !mdi_)
            return false;
        const auto stacking = mdi_->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
            if (!(*it)->isHidden())
                return *it == sub_;
        return false;
    }

    QMdiSubWindow *sub_;
    QPointer<QMdiArea> mdi_;
    Arrangement before_;
    bool closeSeen_ = false;
    bool coveredAtClose_ = false;
};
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
    // A window that closes itself takes its frame with it (the frame's own close runs the window's close first).
    // Queued: a frame that is itself being freed drops the call.
    QObject::connect(window, &QObject::destroyed, sub, [sub] { sub->close(); }, Qt::QueuedConnection);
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
    QMdiArea *mdi = area();
    Arrangement before;
    if (mdi)
        before = arrangementOf(mdi);
    QMdiSubWindow *sub = add(window);
    if (!sub) {
        window->showMaximized();
        return;
    }
    sub->showMaximized();
    new ArrangementKeeper(sub, mdi, std::move(before));
}

bool keepsArrangement(const QMdiSubWindow *window)
{
    return window && window->findChild<QObject *>(KeeperName, Qt::FindDirectChildrenOnly);
}

void rememberArrangementUnder(QMdiSubWindow *window)
{
    if (!window)
        return;
    if (auto *keeper = window->findChild<QObject *>(KeeperName, Qt::FindDirectChildrenOnly))
        static_cast<ArrangementKeeper *>(keeper)->rememberPresent();
}

}  // namespace MdiHost
