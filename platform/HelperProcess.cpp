/*
 * Starts a helper through QProcess and limits it with setrlimit in the child before exec. It
 * writes the whole input and closes standard input, then reads standard output until the process
 * ends, the byte cap is passed or the wall-clock budget runs out. In the last two cases the helper
 * is killed. The Outcome's status tells which way it ended. ProgramPath finds helpers in a folder
 * set by SetProgramFolder, or else in the application's own folder.
 */
#include "platform/HelperProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>

namespace HelperProcess {

namespace {

// A function-local static made on first use and shared by ProgramPath and SetProgramFolder.
QString &folderOverride()
{
    static QString folder;
    return folder;
}

Outcome ended(QProcess &helper, Outcome::Status status, const QString &reason)
{
    // Killed, then waited on for up to 5 s, so the child is reaped before the outcome returns.
    helper.kill();
    helper.waitForFinished(5000);
    Outcome outcome;
    outcome.status = status;
    outcome.reason = reason;
    return outcome;
}

}  // namespace

Outcome Run(const QString &program, const QStringList &arguments, QByteArrayView input, const Limits &limits)
{
    Outcome outcome;
    if (!QFileInfo(program).isExecutable()) {
        outcome.reason = QStringLiteral("no helper program ") + program;
        return outcome;
    }
    QProcess helper;
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.setStandardErrorFile(QProcess::nullDevice());
    // Limits below 1 are raised to 1.
    const rlim_t cpu = rlim_t(std::max(1, limits.cpuSeconds));
    const rlim_t memory = rlim_t(std::max<qint64>(1, limits.memoryBytes));
    // Runs in the child between fork and exec, where only async-signal-safe calls belong: setrlimit is one.
    helper.setChildProcessModifier([cpu, memory] {
        struct rlimit r = {cpu, cpu};
        setrlimit(RLIMIT_CPU, &r);
        r = {memory, memory};
        setrlimit(RLIMIT_AS, &r);
        // A zero core limit: a crashing helper leaves no core file.
        r = {0, 0};
        setrlimit(RLIMIT_CORE, &r);
    });
    QElapsedTimer clock;
    clock.start();
    helper.start(program, arguments);
    if (!helper.waitForStarted(limits.timeMs)) {
        outcome.reason = QStringLiteral("helper did not start: ") + helper.errorString();
        return outcome;
    }
    helper.write(input.data(), input.size());
    helper.closeWriteChannel();  // after the input is written

    // The answer is read as it comes, so that a helper that says too much is ended before it costs our memory.
    QByteArray output;
    for (;;) {
        output += helper.readAllStandardOutput();
        // Checked after each read, so the answer can pass the cap by at most one read before the
        // helper is ended.
        if (output.size() > limits.maxOutputBytes)
            return ended(helper, Outcome::OutputTooLarge,
                         QStringLiteral("helper answered more than %1 bytes").arg(limits.maxOutputBytes));
        if (helper.state() == QProcess::NotRunning)
            break;
        // What is left of the budget. Each wait is capped at 1 s, so state and time are checked at
        // least once a second. With timeMs 15000 and 14500 elapsed, the wait is at most 500 ms.
        const qint64 left = limits.timeMs - clock.elapsed();
        if (left <= 0)
            return ended(helper, Outcome::TimedOut, QStringLiteral("helper ran out of time"));
        helper.waitForReadyRead(int(std::min<qint64>(left, 1000)));
    }
    // A helper ended by a signal, such as one its limits raise, counts as Crashed even with output
    // read.
    if (helper.exitStatus() != QProcess::NormalExit) {
        outcome.status = Outcome::Crashed;
        outcome.reason = QStringLiteral("helper crashed");
        return outcome;
    }
    outcome.status = Outcome::Finished;
    outcome.exitCode = helper.exitCode();
    outcome.output = std::move(output);
    // A non-zero exit is still Finished, with its output, but succeeded() is false.
    if (outcome.exitCode != 0)
        outcome.reason = QStringLiteral("helper refused the input (exit %1)").arg(outcome.exitCode);
    return outcome;
}

QString ProgramPath(const QString &name)
{
    QString folder = folderOverride();
    // With no override and no application object the folder stays empty and the path is "/"
    // followed by the name.
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    return folder + u'/' + name;
}

void SetProgramFolder(const QString &folder)
{
    folderOverride() = folder;
}

}  // namespace HelperProcess
