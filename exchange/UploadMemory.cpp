#include "exchange/UploadMemory.h"

#include "exchange/DataTransThread.h"
#include "exchange/UpData.h"
#include "platform/HeapPolicy.h"

#include <QCoreApplication>
#include <QTimer>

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
        HeapPolicy::HandBackFreePages();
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
