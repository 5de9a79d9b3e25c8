#pragma once
// The Tab chain of a window as an operator meets it: walked with real Tab key events from a start widget until the
// focus comes back round, each stop recorded with its name, class and place in the window. Two faults are told:
// - an invisible stop: the focus on a widget that is hidden, has no size, or whose centre lies outside what the
//   window shows of it (cut off by the window, a scroll area or another parent), on a bare container that draws no
//   focus (a plain widget, frame, group box or scroll area), on a widget under 10 pixels across (a splitter's bar)
//   or one that looks the same with the focus as without it (a grid with no cell), or the focus gone nowhere;
// - a control out of screen order: the next stop lies above the one before it, or on the same row to its left
//   (rows are tops within a tolerance). Containers a test declares as blocks (a group box, a page, one of two
//   side-by-side columns) are taken as one piece in that order: a stop is compared with stops outside its block
//   by the block's place, and with stops inside it by its own. A scroll area is always such a block.
// Places inside a scroll area are taken with its scrolling undone, so that a form that scrolls while it is walked
// keeps its rows apart. Declare the blocks before the walk or after it, as long as their widgets live.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

struct FocusStop {
    QPointer<QWidget> widget;
    QString name;       // the object name, else the nearest named parent's and the class ("form/QLineEdit")
    QString className;
    QRect rect;         // mapped to the window, as it was when the stop had the focus
    QRect place;        // the same with the scroll areas' scrolling undone: the place in the reading order
    QString invisible;  // why the stop could not be seen; empty when it could
    QList<QPointer<QWidget>> parents;  // up to the window, nearest first (a grid's cell editor is gone soon)
};

class FocusChain
{
public:
    explicit FocusChain(QWidget *window);

    // The contents of `container` count as one block in the screen order.
    FocusChain &block(QWidget *container);
    // How far apart (pixels) two tops may be and still be one row; 8 unless set.
    FocusChain &rowTolerance(int pixels);

    // Gives `start` the focus and presses Tab, one key at a time at the focused widget, until the focus is back at
    // `start`, has left the window, has gone nowhere, has gone back to an earlier stop, or has made `limit` moves;
    // a widget that keeps the focus over `limit` Tabs (one that takes Tab for itself) ends the walk too. Returns the
    // stops, `start` first.
    const QList<FocusStop> &walk(QWidget *start, int limit = 300);
    const QList<FocusStop> &stops() const { return stops_; }

    // One line for each invisible stop.
    QStringList invisibleStops() const;
    // One line for each step into a control that lies before the one it came from ("a → b").
    QStringList outOfOrder() const;
    // Both of the above and how the walk ended when it did not come back round; empty when the chain holds.
    QStringList problems() const;
    // The stops' names in order.
    QStringList names() const;
    // The chain for a failure message: one stop a line with its class and place.
    QString describe() const;

    // Why the window does not show `w` with the focus (hidden, cut off, a container, too small); empty when it does.
    QString whyInvisible(QWidget *w) const;

private:
    FocusStop stopOf(QWidget *w) const;
    QRect placeOf(QWidget *w) const;
    // The declared blocks that hold the stop, outermost first.
    QList<QWidget *> blocksOf(const FocusStop &stop) const;
    // True when `next` may follow `previous` in the reading order.
    bool follows(const FocusStop &previous, const FocusStop &next) const;

    QPointer<QWidget> window_;
    QList<QPointer<QWidget>> blocks_;
    int tolerance_ = 8;
    QList<FocusStop> stops_;
    QString ending_;  // how the walk ended when not back at its start
};

// Why the keys are not in `field` in sight of the operator: the focus elsewhere, or the field hidden, cut off or
// scrolled out of what its window shows; empty when they are.
QString KeysNotInSight(const QWidget *field);
