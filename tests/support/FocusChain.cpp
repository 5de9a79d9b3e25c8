/*
 * Walks a window's Tab chain with real key events and judges each stop it reaches. walk puts the
 * focus on the start widget and then presses Tab at whichever widget holds the focus. For each new
 * widget, stopOf builds a FocusStop with its name, parents, rect, scroll-corrected place and
 * whyInvisible's verdict. When the walk does not end back at its start, the reason goes into
 * ending_. The reports read stops_ afterwards: outOfOrder checks each pair of neighbours with
 * follows, which compares them by the places of the outermost blocks where they part.
 * KeysNotInSight reuses whyInvisible outside any walk.
 */
#include "tests/support/FocusChain.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>

namespace {
// Formats a rect as "x,y wxh", for example "10,20 100x30".
QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
}  // namespace

FocusChain::FocusChain(QWidget *window)
    : window_(window)
{
}

FocusChain &FocusChain::block(QWidget *container)
{
    // Blocks are held as QPointer, so a container deleted later turns null and matches no stop's
    // parent.
    blocks_ << container;
    return *this;
}

FocusChain &FocusChain::rowTolerance(int pixels)
{
    tolerance_ = pixels;
    return *this;
}

const QList<FocusStop> &FocusChain::walk(QWidget *start, int limit)
{
    // Each walk starts afresh, discarding earlier stops and the earlier ending.
    stops_.clear();
    ending_.clear();
    QApplication::setActiveWindow(window_);
    // Arrived at by Tab: the window shows the focus as it does after a key moved it.
    window_->setAttribute(Qt::WA_KeyboardFocusChange);
    start->setFocus(Qt::TabFocusReason);
    // The widget that took the focus can differ from start (its focus proxy), so the walk closes
    // on this widget, not on start.
    const QPointer<QWidget> first = QApplication::focusWidget();
    if (!first) {
        ending_ = QStringLiteral("%1 took no focus").arg(start->objectName());
        return stops_;
    }
    stops_ << stopOf(first);
    // How the current stop looks while it has the focus, kept to compare once the focus has moved
    // on.
    QImage withFocus = first->grab().toImage();
    // kept counts Tabs in a row that left the focus in place, while moves counts only Tabs that
    // moved it, so limit bounds each separately.
    int kept = 0;
    for (int moves = 0; moves < limit;) {
        const QPointer<QWidget> before = QApplication::focusWidget();
        // The key goes to the widget with the focus, as from a real keyboard, so a widget that
        // takes Tab for itself keeps the focus.
        QTest::keyClick(before, Qt::Key_Tab);
        // What entering a control sets going runs before the next key, as between two keys of a person.
        QCoreApplication::processEvents();
        QWidget *now = QApplication::focusWidget();
        // A stop that looks the same once the focus has left it never showed the focus.
        if (now != before && before && stops_.last().widget == before && stops_.last().invisible.isEmpty() &&
            before->grab().toImage() == withFocus)
            stops_.last().invisible = QStringLiteral("draws no focus");
        if (!now) {
            FocusStop lost;
            lost.name = QStringLiteral("(nothing)");
            lost.invisible = QStringLiteral("no widget has the focus");
            stops_ << lost;
            // The (nothing) stop is last, so stops_[size - 2] is the last real stop, the one the
            // focus was lost from.
            ending_ = QStringLiteral("the focus went nowhere after %1").arg(stops_[stops_.size() - 2].name);
            return stops_;
        }
        // A focus in another window ends the walk without adding a stop.
        if (now->window() != window_) {
            ending_ = QStringLiteral("the focus left the window for %1").arg(stopOf(now).name);
            return stops_;
        }
        if (now == before) {
            // A grid moving between its cells keeps the focus; a widget that takes every Tab is a trap.
            if (++kept > limit) {
                ending_ = QStringLiteral("%1 keeps the focus over %2 Tabs").arg(stopOf(now).name).arg(limit);
                return stops_;
            }
            // continue skips ++moves, so Tabs that stay inside one widget do not use up the move
            // limit.
            continue;
        }
        kept = 0;
        ++moves;
        // Back at the widget that first took the focus: the chain is closed and ending_ stays
        // empty.
        if (now == first)
            return stops_;
        // Grabbed while the new stop has the focus, for the comparison after the next Tab.
        withFocus = now->grab().toImage();
        // A return to any earlier stop but the first is a loop that never closes. The stop is
        // appended so the report shows where the focus turned back.
        for (const FocusStop &seen : stops_)
            if (seen.widget == now) {
                ending_ = QStringLiteral("the focus went back to %1 instead of on").arg(seen.name);
                stops_ << stopOf(now);
                return stops_;
            }
        stops_ << stopOf(now);
    }
    ending_ = QStringLiteral("the focus did not come back round in %1 moves").arg(limit);
    return stops_;
}

FocusStop FocusChain::stopOf(QWidget *w) const
{
    FocusStop stop;
    stop.widget = w;
    stop.className = QString::fromLatin1(w->metaObject()->className());
    stop.name = w->objectName();
    // An unnamed widget takes its nearest named ancestor's name, so a QLineEdit inside "form"
    // becomes "form/QLineEdit". The search stops at the window and uses its name even when empty,
    // which gives "/QLineEdit".
    if (stop.name.isEmpty()) {
        QWidget *named = w->parentWidget();
        while (named && named->objectName().isEmpty() && named != window_)
            named = named->parentWidget();
        stop.name = (named ? named->objectName() : QString()) + QLatin1Char('/') + stop.className;
    }
    // Parents are kept nearest first and exclude the window; blocksOf reads them to find the
    // enclosing blocks.
    for (QWidget *p = w->parentWidget(); p && p != window_; p = p->parentWidget())
        stop.parents << p;
    stop.rect = QRect(w->mapTo(window_, QPoint(0, 0)), w->size());
    stop.place = placeOf(w);
    stop.invisible = whyInvisible(w);
    return stop;
}

QString FocusChain::whyInvisible(QWidget *w) const
{
    // A container takes the focus without showing it: what is typed there goes nowhere.
    const QMetaObject *kind = w->metaObject();
    const auto *group = qobject_cast<QGroupBox *>(w);
    // QWidget and QFrame are matched by exact class, so their subclasses, such as labels and
    // buttons, are not containers. Scroll areas count unless they are item views or text editors.
    const bool container = kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject ||
                           qobject_cast<QStackedWidget *>(w) || (group && !group->isCheckable()) ||
                           (qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QAbstractItemView *>(w) &&
                            !qobject_cast<QTextEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w));
    if (container)
        return QStringLiteral("a container that draws no focus");
    // isVisible is also false when an ancestor is hidden, so a widget on a hidden page counts as
    // hidden.
    if (!w->isVisible())
        return QStringLiteral("hidden");
    if (w->width() <= 0 || w->height() <= 0)
        return QStringLiteral("no size");
    // Its focus could show as a line at most.
    if (w->width() < 10 || w->height() < 10)
        return QStringLiteral("too small to show its focus");
    // What of it the window shows: cut by each parent up to the window.
    QRect shown(w->mapTo(window_, QPoint(0, 0)), w->size());
    // The centre is taken before clipping, and the widget counts as shown only when its middle
    // survives. A 200-pixel-tall field with only its top 80 pixels in view fails.
    const QPoint centre = shown.center();
    // Each ancestor's rect, mapped to the window, cuts what remains, so a scroll area's viewport
    // clips the children that reach past it.
    for (QWidget *p = w->parentWidget(); p && p != window_; p = p->parentWidget())
        shown &= QRect(p->mapTo(window_, QPoint(0, 0)), p->size());
    shown &= window_->rect();
    if (!shown.contains(centre))
        return QStringLiteral("outside what the window shows (%1 shown)").arg(rectText(shown));
    return {};
}

QRect FocusChain::placeOf(QWidget *w) const
{
    QPoint at = w->mapTo(window_, QPoint(0, 0));
    // A scroll area moves its contents by its bars' values (pixels): add them back.
    for (QWidget *p = w->parentWidget(); p && p != window_; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    return QRect(at, w->size());
}

QList<QWidget *> FocusChain::blocksOf(const FocusStop &stop) const
{
    // prepend reverses the nearest-first parents, so the list runs outermost first. Only live
    // parents that were declared as blocks or are scroll areas count.
    QList<QWidget *> held;
    // The contents of a scroll area lie in a plane of their own: the area is their place in the window.
    for (const QPointer<QWidget> &p : stop.parents)
        if (p && (blocks_.contains(p) || qobject_cast<QScrollArea *>(p)))
            held.prepend(p);
    return held;
}

bool FocusChain::follows(const FocusStop &previous, const FocusStop &next) const
{
    // Compare at the level where the two part: the outermost block of each that the other is not in.
    const QList<QWidget *> a = blocksOf(previous);
    const QList<QWidget *> b = blocksOf(next);
    // Counts the blocks the two stops share, from the outside in.
    int shared = 0;
    while (shared < a.size() && shared < b.size() && a[shared] == b[shared])
        ++shared;
    // Where a list ends, the stop itself is used; otherwise the first unshared block stands for
    // it. A step from a field in column A to one in column B compares column A's place with column
    // B's.
    const QRect from = shared < a.size() ? placeOf(a[shared]) : previous.place;
    const QRect to = shared < b.size() ? placeOf(b[shared]) : next.place;
    // Tops within tolerance form one row, and left to right decides, with equal lefts passing.
    // With tolerance 8, tops 100 and 106 are one row, so a left of 50 after 200 is out of order;
    // tops 100 and 120 pass whatever the lefts.
    if (qAbs(to.top() - from.top()) <= tolerance_)
        return to.left() >= from.left();
    return to.top() > from.top();
}

QStringList FocusChain::invisibleStops() const
{
    QStringList lines;
    for (const FocusStop &s : stops_)
        if (!s.invisible.isEmpty())
            lines << QStringLiteral("%1 (%2) at %3: %4").arg(s.name, s.className, rectText(s.rect), s.invisible);
    return lines;
}

QStringList FocusChain::outOfOrder() const
{
    QStringList lines;
    for (int i = 1; i < stops_.size(); ++i) {
        const FocusStop &previous = stops_[i - 1];
        const FocusStop &next = stops_[i];
        // Stops with a null place are skipped, as the (nothing) stop after a lost focus keeps its
        // default rect.
        if (!previous.place.isNull() && !next.place.isNull() && !follows(previous, next))
            lines << QStringLiteral("%1 at %2 → %3 at %4")
                         .arg(previous.name, rectText(previous.place), next.name, rectText(next.place));
    }
    return lines;
}

QStringList FocusChain::problems() const
{
    QStringList all = invisibleStops() + outOfOrder();
    if (!ending_.isEmpty())
        all << ending_;
    return all;
}

QStringList FocusChain::names() const
{
    QStringList list;
    for (const FocusStop &s : stops_)
        list << s.name;
    return list;
}

QString FocusChain::describe() const
{
    QStringList lines;
    for (const FocusStop &s : stops_)
        lines << QStringLiteral("  %1 (%2) %3%4")
                     .arg(s.name, s.className, rectText(s.place),
                          s.invisible.isEmpty() ? QString() : QStringLiteral(" INVISIBLE: ") + s.invisible);
    if (!ending_.isEmpty())
        lines << QStringLiteral("  ") + ending_;
    return lines.join(QLatin1Char('\n'));
}

QString KeysNotInSight(const QWidget *field)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("no widget has the focus");
    // A null field, or a focus outside field and its children, is reported by where the focus is;
    // an unnamed focus widget is named after its parent.
    if (!field || (focus != field && !field->isAncestorOf(focus))) {
        const QString name = focus->objectName().isEmpty() && focus->parentWidget() ? focus->parentWidget()->objectName()
                                                                                    : focus->objectName();
        return QStringLiteral("the focus is in %1 (%2)").arg(name, QLatin1String(focus->metaObject()->className()));
    }
    // A temporary chain on the focus widget's window gives whyInvisible the window to clip
    // against, and the widget judged is the focused one, possibly a child of field.
    return FocusChain(focus->window()).whyInvisible(focus);
}
