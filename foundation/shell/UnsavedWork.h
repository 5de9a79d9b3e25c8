#pragma once
// A window that may hold work not yet saved (a plate read and not saved). Before it closes, and before the program
// closes, it asks "保存", "不保存" or "取消" and saves when told to; the main window asks every window of its MDI area
// that implements this before the program closes, and the program stays open when one of them is kept.
#include <functional>

class QWidget;

class UnsavedWork
{
public:
    virtual ~UnsavedWork() = default;
    // Something would be lost if the window closed now.
    virtual bool HasUnsavedWork() const = 0;
    // True when the window may close: nothing unsaved, saved now, or let go. False keeps it: "取消", or a save that
    // was refused (and told).
    virtual bool MayClose() = 0;

protected:
    // MayClose of a test window: with unsaved work, asks "检测数据还没有保存，要保存吗" over `owner`; "保存" runs
    // `save` (true when it stored the work), "不保存" lets the work go.
    bool AskToSave(QWidget *owner, const std::function<bool()> &save) const;
};
