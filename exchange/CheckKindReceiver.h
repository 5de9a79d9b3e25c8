#pragma once
// Where the check-kind download hands the kinds it has read. The download knows only this interface; the food-check
// records provide the receiver that stores them in the CheckKind dictionary and announces the new dictionary, and
// whoever starts a download gives it one (app/mainwindow/RegisterWindows.cpp).
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class CheckKindReceiver
{
public:
    // One kind of the document: (column element name, text) pairs in document order.
    using Kind = QList<QPair<QString, QString>>;

    virtual ~CheckKindReceiver() = default;
    // On the download's thread: replaces the stored kinds by these in one transaction on that thread's own
    // connection, calling progress(kinds done, kinds in all) after each; false, with nothing changed, when refused.
    virtual bool StoreCheckKinds(const QList<Kind> &kinds, const std::function<void(int, int)> &progress) = 0;
    // On the main thread, once the kinds are stored and before the download's own done handler runs.
    virtual void CheckKindsStored() = 0;
};
