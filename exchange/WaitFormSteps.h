#pragma once
// What a download does with the wait form, which lives in the windows layer: change its text and close it. Both
// are called on the main thread and do nothing when the form has gone already (it closes by itself after its
// time-out while the download goes on).
#include <QString>
#include <functional>

struct WaitFormSteps {
    std::function<void(const QString &text)> setText;
    std::function<void()> close;

    void SetText(const QString &text) const
    {
        if (setText)
            setText(text);
    }
    void Close() const
    {
        if (close)
            close();
    }
};
