/*
 * Puts a fake xdg-open first on PATH, or leaves no opener on PATH at all, and restores PATH when
 * the object is destroyed. The script records the path it was given in "given" for given() to read
 * back. waitForEnd waits for every QProcess under the application to finish.
 */
#include "tests/support/FakeDesktopOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

FakeDesktopOpener::FakeDesktopOpener(const QString &folder, std::optional<int> exit)
    : folder_(folder)
    , path_(qgetenv("PATH"))
{
    QDir().mkpath(folder);
    if (exit) {
        QFile script(folder + QStringLiteral("/xdg-open"));
        if (script.open(QIODevice::WriteOnly)) {
            // The script writes its first argument to "given", and on a nonzero exit it prints the
            // same error line the real opener prints.
            script.write(QStringLiteral("#!/bin/sh\n"
                                        "printf '%s' \"$1\" > \"%1/given\"\n"
                                        "[ %2 -eq 0 ] || echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                                        "exit %2\n")
                             .arg(folder)
                             .arg(*exit)
                             .toUtf8());
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    // The fake's folder first, and the shell's; without a fake, nothing else: no real opener is found.
    qputenv("PATH", exit ? QFile::encodeName(folder) + ":/usr/bin:/bin" : QFile::encodeName(folder));
}

FakeDesktopOpener::~FakeDesktopOpener()
{
    qputenv("PATH", path_);
}

QList<FakeDesktopOpener::Outcome> FakeDesktopOpener::Outcomes()
{
    // Only exit 0 counts as a program taking the file; every other outcome leads to the operator
    // being told the path.
    return {
        {"a program took it", 0, false},
        {"no method available", 3, true},
        {"the program failed", 4, true},
        {"no opener", std::nullopt, true},
    };
}

QString FakeDesktopOpener::given() const
{
    QFile given(folder_ + QStringLiteral("/given"));
    return given.open(QIODevice::ReadOnly) ? QString::fromUtf8(given.readAll()) : QString();
}

bool FakeDesktopOpener::waitForEnd()
{
    // Every QProcess left under the application counts as a running opener. Events are processed
    // once more afterwards so the handlers for the finished process run before the test checks.
    const bool ended =
        QTest::qWaitFor([] { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); });
    QCoreApplication::processEvents();
    return ended;
}
