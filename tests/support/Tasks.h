#pragma once
// The windows' long work in tests: a runner that starts a work as a window does, on its worker but without a
// window, and a wait for every started work to have ended and been delivered (its messages shown, its file opened).
// The wait is for an event, not for a time: its bound only keeps a broken test from hanging.
#include "foundation/data/BackgroundTask.h"

namespace Tasks {
TaskRunner Runner();
// True once no work runs any more.
bool WaitAll();
}  // namespace Tasks
