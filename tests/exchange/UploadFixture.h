#pragma once
// A program folder whose first server is a loopback server playing the web services.
#include "tests/support/LoopbackSoapServer.h"
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/MyReg.h"

#include <memory>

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

    std::unique_ptr<LoopbackSoapServer> server;
};
