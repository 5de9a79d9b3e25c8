#include "platform/ShellOpen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QUrl>

namespace {
QMutex mutex;
ShellOpen::Opener &installed()
{
    static ShellOpen::Opener opener;
    return opener;
}

bool isWebAddress(const QString &target)
{
    return target.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           target.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

void tell(const ShellOpen::NotTaken &notTaken, const QString &reason)
{
    if (notTaken)
        notTaken(reason);
}

// The argument the opener gets: a web address as it is, a file by its absolute path.
QString openerArgument(const QString &target)
{
    if (isWebAddress(target)) {
        const QUrl url(target, QUrl::StrictMode);
        return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
    }
    return QFileInfo(target).absoluteFilePath();
}

// Starts the desktop's opener and waits for its end through the event loop, never blocking the caller.
bool desktopOpen(const QString &target, const ShellOpen::NotTaken &notTaken)
{
    const QString argument = openerArgument(target);
    if (argument.isEmpty()) {
        tell(notTaken, QStringLiteral("not a valid address"));
        return false;
    }
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(QLatin1String(ShellOpen::OpenerProgram));
    process->setArguments({argument});
    // The program it starts keeps its own output; only the opener's complaint is of interest.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, notTaken](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) {
                             const QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                             tell(notTaken, !said.isEmpty() ? said
                                            : status != QProcess::NormalExit
                                                ? QStringLiteral("%1 crashed").arg(process->program())
                                                : QStringLiteral("%1 exited with %2").arg(process->program()).arg(code));
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, notTaken](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;  // an end is told by finished()
        tell(notTaken, process->program() + QStringLiteral(": ") + process->errorString());
        process->deleteLater();
    });
    process->start();
    return process->state() != QProcess::NotRunning;
}
}  // namespace

namespace ShellOpen {

bool Open(const QString &target, NotTaken notTaken)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The opener and its end belong to the main thread's event loop.
        QMetaObject::invokeMethod(app, [target, notTaken] { Open(target, notTaken); }, Qt::QueuedConnection);
        return true;
    }
    if (!isWebAddress(target) && (target.isEmpty() || target.contains(QStringLiteral("://")) || !QFileInfo::exists(target))) {
        tell(notTaken, QStringLiteral("not a local file or an http(s) address"));
        return false;
    }
    Opener opener;
    {
        QMutexLocker lock(&mutex);
        opener = installed();
    }
    if (opener) {
        const bool taken = opener(target);
        if (!taken)
            tell(notTaken, QStringLiteral("the opener refused it"));
        return taken;
    }
    if (!app) {
        // Nothing would hear the opener's end: it is only started.
        const QString argument = openerArgument(target);
        const bool started = !argument.isEmpty() && QProcess::startDetached(QLatin1String(OpenerProgram), {argument});
        if (!started)
            tell(notTaken, QStringLiteral("%1 could not be started").arg(QLatin1String(OpenerProgram)));
        return started;
    }
    return desktopOpen(target, notTaken);
}

void SetOpener(Opener opener)
{
    QMutexLocker lock(&mutex);
    installed() = std::move(opener);
}

}  // namespace ShellOpen
