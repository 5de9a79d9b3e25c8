/*
 * Finds the update program in the program folder by its configured file name and starts it there,
 * detached, through the starter set with SetStarter or, when none is set, through QProcess. A
 * mutex guards the starter, so another thread can replace it while a start is under way.
 */
#include "exchange/UpdateProgram.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>

namespace {
QMutex mutex;
UpdateProgram::Starter &installed()
{
    static UpdateProgram::Starter starter;
    return starter;
}
}  // namespace

namespace UpdateProgram {

QString Name()
{
    return MyReg::ReadSystemString(QStringLiteral("LiveUpdateProgram"), QStringLiteral("VeltroLiveUpdate"));
}

QString Path()
{
    return MyApp::AppPath() + Name();
}

bool Start(const QString &program, const QStringList &arguments, QString *failure)
{
    const QFileInfo info(program);
    QString cause;
    // The file checks come first, so a missing or non-executable file fails with its cause and no
    // starter is ever called.
    if (!info.isFile())
        cause = QStringLiteral("missing ");
    else if (!info.isExecutable())
        cause = QStringLiteral("not executable: ");
    if (cause.isEmpty()) {
        Starter starter;
        {
            QMutexLocker lock(&mutex);
            // The starter is copied under the lock and called outside it, so a slow start does not
            // hold the mutex and SetStarter can run meanwhile.
            starter = installed();
        }
        const bool started = starter ? starter(program, arguments, MyApp::AppPath())
                                     : QProcess::startDetached(program, arguments, MyApp::AppPath());
        if (started)
            return true;
        cause = QStringLiteral("cannot start ");
    }
    if (failure)
        *failure = cause + program;
    return false;
}

void SetStarter(Starter starter)
{
    QMutexLocker lock(&mutex);
    installed() = std::move(starter);
}

}  // namespace UpdateProgram
