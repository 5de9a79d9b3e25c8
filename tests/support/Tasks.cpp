#include "tests/support/Tasks.h"

#include <QCoreApplication>
#include <QTest>

namespace Tasks {

TaskRunner Runner()
{
    return [](const QString &, BackgroundTask::Work work, BackgroundTask::Done done) {
        BackgroundTask::Start(nullptr, std::move(work), std::move(done));
        return true;
    };
}

bool WaitAll()
{
    const bool ended = QTest::qWaitFor([] { return BackgroundTask::RunningCount() == 0; }, 60000);
    // What the end posted on (a box, an opener) runs too.
    QCoreApplication::processEvents();
    return ended;
}

}  // namespace Tasks
