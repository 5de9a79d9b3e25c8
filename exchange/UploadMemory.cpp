#include "exchange/UploadMemory.h"

#include "exchange/DataTransThread.h"
#include "exchange/UpData.h"

#include <QCoreApplication>
#include <QTimer>
#include <malloc.h>

namespace UploadMemory {

namespace {
// Long enough for the threads' objects and connections to have gone, short enough that nobody waits.
constexpr int SettleMs = 50;

void handBackWhenSettled()
{
    QTimer::singleShot(SettleMs, QCoreApplication::instance(), [] {
        if (DataTransThread::Instances > 0 || TUpData::Instances > 0) {
            handBackWhenSettled();
            return;
        }
        malloc_trim(0);
        --Pending;
    });
}
}  // namespace

void HandBack()
{
    if (!QCoreApplication::instance())
        return;
    ++Pending;
    handBackWhenSettled();
}

}  // namespace UploadMemory
