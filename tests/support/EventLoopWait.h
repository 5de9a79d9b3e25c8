#pragma once
// Runs the calling thread's event loop until a condition holds, without the pauses QTest::qWaitFor makes between its
// turns, so that a loopback server answering from this loop keeps pace with a worker that sends many requests.
#include <QEventLoop>
#include <QTimer>
#include <functional>

// True when `done` held before `timeoutMs` ran out (0: no limit; a safety net, never a measure of speed).
inline bool SpinUntil(const std::function<bool()> &done, int timeoutMs = 0)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}
