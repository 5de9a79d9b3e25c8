#pragma once
// The helper programs beside this one (quillfield-metafile, quillfield-xls) run the libraries we do not own that
// parse outside bytes: pictures and old workbooks. A helper gets its input on standard input and answers on
// standard output; it runs with limits on its memory and processor time set before it starts, under a wall-clock
// limit, and what it answers is bounded too. A helper that crashes, hangs or answers too much costs the program
// nothing but the wait, and the caller refuses the input.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace HelperProcess {

struct Limits {
    int timeMs = 15000;                    // wall clock, from the start to the end of the answer
    int cpuSeconds = 20;                   // processor time (RLIMIT_CPU)
    qint64 memoryBytes = qint64(1) << 30;  // address space (RLIMIT_AS)
    qint64 maxOutputBytes = 64 << 20;      // the answer; a helper that says more is ended
};

struct Outcome {
    enum Status { Finished, NotStarted, Crashed, TimedOut, OutputTooLarge };
    Status status = NotStarted;
    int exitCode = -1;  // Finished only
    QByteArray output;  // standard output; empty unless Finished
    QString reason;     // why it did not finish, for the log
    bool succeeded() const { return status == Finished && exitCode == 0; }
};

// Runs the program with the arguments (no shell), writes the input to its standard input and collects its
// standard output; its standard error is dropped.
Outcome Run(const QString &program, const QStringList &arguments, QByteArrayView input, const Limits &limits);

// A helper program by name: in the folder of the running program, or in the folder SetProgramFolder named (test
// executables do, to the build's program folder).
QString ProgramPath(const QString &name);
void SetProgramFolder(const QString &folder);

}  // namespace HelperProcess
