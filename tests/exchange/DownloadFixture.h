#pragma once
// A station whose first server is a loopback server, with credentials, a recording starter in place of the update
// program and a recording wait form; every download worker has ended before the folder goes.
#include "exchange/DownloadThread.h"
#include "exchange/UpdateProgram.h"
#include "exchange/WaitFormSteps.h"
#include "foundation/settings/Mylog.h"
#include "platform/ShellOpen.h"
#include "tests/exchange/UploadFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

class DownloadTest : public UploadTest
{
protected:
    struct Started {
        QString program;
        QStringList arguments;
        QString folder;
    };

    void SetUp() override
    {
        UploadTest::SetUp();
        MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QStringLiteral("S01"));
        MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegPwd"), false, QStringLiteral("pw1"));
        UpdateProgram::SetStarter([this](const QString &program, const QStringList &arguments, const QString &folder) {
            started.append({program, arguments, folder});
            return true;
        });
        ShellOpen::SetOpener([this](const QString &target) {
            opened << target;
            return true;
        });
    }
    void TearDown() override
    {
        waitForWorkers();
        UpdateProgram::SetStarter({});
        ShellOpen::SetOpener({});
        UploadTest::TearDown();
    }

    // Waits until every worker has ended and what it handed to the main thread has run.
    void waitForWorkers()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return DownloadThread::Alive() == 0; }, 20000));
        QCoreApplication::processEvents();
    }
    // A worker started as the main window starts it, and waited for.
    template <typename Worker> void runToEnd(Worker *worker)
    {
        worker->start();
        waitForWorkers();
    }

    // The update program in the program folder (only its presence and mode count: the starter records).
    void installUpdateProgram()
    {
        writeFile(QStringLiteral("VeltroLiveUpdate"), "#!/bin/sh\n");
        QFile::setPermissions(path(QStringLiteral("VeltroLiveUpdate")), QFile::ReadOwner | QFile::WriteOwner |
                                                                            QFile::ExeOwner);
    }

    WaitFormSteps recordingWaitForm()
    {
        return {[this](const QString &text) { waitSteps << text; }, [this] { waitSteps << QStringLiteral("close"); }};
    }

    // The newest log record's category and message.
    static LogRecord lastLog() { return Mylog::ReadLast(0).value(0); }

    QList<Started> started;
    QStringList opened;
    QStringList waitSteps;
};
