/*
 * Gives the program its wall-clock time and a steady millisecond counter, both read under one
 * mutex, and lets tests freeze them. While frozen, now() and monotonicMs() return stored values
 * that only setNow() and advance() change; reset() sends both readers back to the system.
 */
#include "foundation/settings/Clock.h"

#include <QElapsedTimer>
#include <QMutex>

namespace {
QMutex mutex;
bool frozen = false;
QDateTime frozenNow;
qint64 frozenMonotonic = 0;

QElapsedTimer &steady()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
}  // namespace

namespace Clock {

QDateTime now()
{
    QMutexLocker lock(&mutex);
    return frozen ? frozenNow : QDateTime::currentDateTime();
}

qint64 monotonicMs()
{
    QMutexLocker lock(&mutex);
    return frozen ? frozenMonotonic : steady().elapsed();
}

void setNow(const QDateTime &moment)
{
    QMutexLocker lock(&mutex);
    // Only the first freeze captures the counter; setting a new moment on a frozen clock leaves
    // the frozen counter where it was.
    if (!frozen)
        frozenMonotonic = steady().elapsed();
    frozen = true;
    frozenNow = moment;
}

void advance(qint64 ms)
{
    QMutexLocker lock(&mutex);
    if (!frozen) {
        frozenMonotonic = steady().elapsed();
        frozenNow = QDateTime::currentDateTime();
        frozen = true;
    }
    frozenNow = frozenNow.addMSecs(ms);
    frozenMonotonic += ms;
}

void reset()
{
    QMutexLocker lock(&mutex);
    frozen = false;
}

bool isFrozen()
{
    QMutexLocker lock(&mutex);
    return frozen;
}

}  // namespace Clock
