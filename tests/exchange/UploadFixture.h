#pragma once
// A program folder whose first server is a loopback server playing the web services, and a chunked upload run to
// its end as every caller starts one.
#include "tests/support/LoopbackSoapServer.h"
#include "tests/support/ProgramFolderFixture.h"

#include "exchange/DataTransThread.h"
#include "foundation/settings/MyReg.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <memory>

// What an upload reported, in order.
struct UploadOutcome {
    QList<int> codes;
    QList<QPair<int, QString>> keyed;
    QList<QPair<int, int>> progress;
    bool onMainThread = true;
};

class UploadTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        server = std::make_unique<LoopbackSoapServer>();
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false,
                           server->hostAndPort());
        setRequestTimeout(5000);
    }
    void TearDown() override
    {
        server.reset();
        ProgramFolderTest::TearDown();
    }
    static void setRequestTimeout(int ms)
    {
        MyReg::WriteString(QStringLiteral("WebService"), QStringLiteral("RequestTimeoutMs"), false,
                           QString::number(ms));
    }

    // Uploads `file` to the first server as every caller does and waits until the upload has ended and its
    // messages are shown.
    static UploadOutcome upload(const QString &file, int timeLimit = 120)
    {
        auto out = std::make_shared<UploadOutcome>();
        auto *thread = new DataTransThread;
        thread->SetServer(1);
        thread->SetExportType(1);
        thread->SetTimeout(timeLimit);
        thread->SetFileName(file);
        QThread *main = QThread::currentThread();
        thread->SetOnResult([out, main](int code) {
            out->codes << code;
            out->onMainThread &= QThread::currentThread() == main;
        });
        thread->SetOnKeyedResult([out](int code, const QString &key) { out->keyed << qMakePair(code, key); });
        thread->SetOnProgress([out](int done, int total) { out->progress << qMakePair(done, total); });
        thread->SetResultKey(QStringLiteral("KEY-1"));
        QPointer<DataTransThread> alive(thread);
        thread->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive && !out->codes.isEmpty(); }, 15000));
        QCoreApplication::processEvents();
        return *out;
    }

    std::unique_ptr<LoopbackSoapServer> server;
};
