#pragma once
// A test of the main window in a fresh program folder: the window registry starts empty, and the downloads that
// start with every main window find nobody listening. The window goes, and its downloads end, before the folder.
#include "app/mainwindow/MainForm.h"
#include "exchange/DownloadThread.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <memory>

class MainWindowFixture : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        db();
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false,
                           QStringLiteral("127.0.0.1:%1").arg(closed.serverPort()));
    }
    void TearDown() override
    {
        window.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return DownloadThread::Alive() == 0; }, 20000));
        QCoreApplication::processEvents();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    std::unique_ptr<TfrmMain> window;
};
