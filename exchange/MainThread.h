#pragma once
// Hands work from a worker thread to the main thread, where the connection, the windows and the message boxes
// live. Posted work runs in the order it was posted; an exception it raises is logged, never let out.
#include <QString>
#include <functional>

namespace MainThread {
void post(std::function<void()> work, const QString &logCategory = QStringLiteral("TransExecuteError"));
// The same, but at once when the caller is the main thread itself: a routine that runs on either thread (the
// update-only run has no event loop that would deliver posted work) keeps its steps in order.
void run(std::function<void()> work, const QString &logCategory = QStringLiteral("TransExecuteError"));
}
