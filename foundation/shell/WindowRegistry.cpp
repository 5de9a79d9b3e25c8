/*
 * Keeps one process-wide registry of two hashes, kind to show routine and kind to a guarded
 * pointer of its open window; show runs a routine by kind and yields nullopt when none or an empty
 * one is stored.
 */
#include "foundation/shell/WindowRegistry.h"

WindowRegistry &WindowRegistry::instance()
{
    // A function-local static, built on the first call and shared by every later caller.
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::registerShow(const QString &kind, ShowRoutine routine)
{
    // insert replaces an earlier routine of the same kind, so registering twice keeps the last.
    routines_.insert(kind, std::move(routine));
}

void WindowRegistry::unregisterShow(const QString &kind)
{
    routines_.remove(kind);
}

bool WindowRegistry::hasShow(const QString &kind) const
{
    return routines_.contains(kind);
}

std::optional<QVariant> WindowRegistry::show(const QString &kind, QObject *owner, const QVariantList &args)
{
    const auto it = routines_.constFind(kind);
    if (it == routines_.constEnd() || !*it)
        return std::nullopt;
    // A copy: the routine may register or unregister kinds while it runs.
    const ShowRoutine routine = *it;
    return routine(owner, args);
}

void WindowRegistry::markOpen(const QString &kind, QObject *window)
{
    open_.insert(kind, QPointer<QObject>(window));
}

void WindowRegistry::markClosed(const QString &kind, QObject *window)
{
    const auto it = open_.find(kind);
    // Erases only when the entry is already cleared or still names this window, so a closing old
    // window never drops a newer instance marked under the same kind.
    if (it != open_.end() && (it->isNull() || it->data() == window))
        open_.erase(it);
}

QObject *WindowRegistry::window(const QString &kind) const
{
    const auto it = open_.constFind(kind);
    return it == open_.constEnd() ? nullptr : it->data();
}

QStringList WindowRegistry::registeredKinds() const
{
    QStringList kinds = routines_.keys();
    kinds.sort();
    return kinds;
}

void WindowRegistry::clear()
{
    routines_.clear();
    open_.clear();
}
