#pragma once
// The program's time. Everything that stamps, times out or counts seconds asks here, so that a test can set and
// advance the time instead of sleeping.
#include <QDateTime>

namespace Clock {
QDateTime now();          // local date-time
qint64 monotonicMs();     // a steady millisecond counter for elapsed times
// Test control: freeze the clock at a moment, move it forward, or give it back to the system.
void setNow(const QDateTime &moment);
void advance(qint64 ms);
void reset();
bool isFrozen();
}  // namespace Clock
