/*
 * Tests that an upload to an https server whose certificate fails verification sends nothing,
 * shows one message naming the cause, and logs the library's own reason. It also tests that the
 * same server is used once its certificate is added to the trusted CAs. SetUp writes a small
 * package to datatrans/UDF1.txt. secureServer points NetTransAddress at a new self-signed server,
 * and trustTheCertificate changes the process-wide default SSL configuration. TearDown puts that
 * configuration back.
 */
#include "exchange/CertificateRefusal.h"
#include "exchange/DataTransThread.h"
#include "exchange/UploadCodes.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "tests/exchange/UploadFixture.h"

#include <QDir>
#include <QSslCertificate>
#include <QSslConfiguration>

using CertificateRefusal::Cause;

class RefusedCertificateTest : public UploadTest
{
protected:
    void SetUp() override
    {
        UploadTest::SetUp();
        QDir().mkpath(path(QStringLiteral("datatrans")));
        writeFile(QStringLiteral("datatrans/UDF1.txt"), QByteArray("package"));
    }
    void TearDown() override
    {
        QSslConfiguration::setDefaultConfiguration(defaults_);
        UploadTest::TearDown();
    }
    // An https first server with a certificate made for `host`.
    std::unique_ptr<LoopbackSoapServer> secureServer(const QString &host, bool expired = false)
    {
        const auto tls = LoopbackSoapServer::Tls::SelfSigned(path(QStringLiteral("tls-") + host), host, expired);
        EXPECT_FALSE(tls.certificate.isEmpty()) << "openssl could not make the certificate";
        auto secure = std::make_unique<LoopbackSoapServer>(tls);
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false,
                           secure->hostAndPort());
        certificate_ = tls.certificate;
        return secure;
    }
    // Works on a copy of the configuration saved when the fixture was built. The process-wide
    // default therefore trusts this certificate only until TearDown restores the saved one.
    void trustTheCertificate()
    {
        QSslConfiguration trusting = defaults_;
        trusting.addCaCertificates(QSslCertificate::fromData(certificate_, QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

private:
    // Taken when the fixture is constructed, before any test changes the default.
    QSslConfiguration defaults_ = QSslConfiguration::defaultConfiguration();
    QByteArray certificate_;
};

TEST_F(RefusedCertificateTest, NothingIsSentAndTheOperatorIsToldWhy)
{
    struct Case {
        const char *name;
        QString host;
        bool expired;
        Cause cause;
        QString libraryWords;  // in the log, as the library says it
    };
    const QList<Case> cases{
        {"self-signed", QStringLiteral("127.0.0.1"), false, Cause::SelfSigned, QStringLiteral("self-signed")},
        {"another host's", QStringLiteral("station.example"), false, Cause::HostNameMismatch,
         QStringLiteral("host name")},
        {"expired", QStringLiteral("127.0.0.1"), true, Cause::Expired, QStringLiteral("expired")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter.clear();
        const auto secure = secureServer(c.host, c.expired);
        // The count is taken before the upload so that exactly one new log record can be required.
        // records.first() is then read as that new record.
        const int logs = Mylog::ReadLast(2000).size();

        const UploadOutcome out = upload(path(QStringLiteral("datatrans/UDF1.txt")));

        EXPECT_EQ(out.codes, QList<int>{UploadCode::CertificateRefused});
        ASSERT_EQ(presenter.texts().size(), 1);
        const QString told = presenter.lastText();
        EXPECT_TRUE(told.startsWith(QStringLiteral("服务器的证书被拒绝："))) << told.toStdString();
        EXPECT_TRUE(told.contains(CertificateRefusal::CauseText(c.cause))) << told.toStdString();
        // The address is set in the dialog 系统选项, named as its title names it.
        EXPECT_TRUE(told.contains(QStringLiteral("请检查系统选项中的服务器地址")) && told.contains(QStringLiteral("信任的证书")))
            << told.toStdString();
        const auto records = Mylog::ReadLast(2000);
        ASSERT_EQ(records.size(), logs + 1);
        EXPECT_EQ(records.first().category, QStringLiteral("TransExecuteError"));
        EXPECT_TRUE(records.first().message.contains(c.libraryWords, Qt::CaseInsensitive))
            << records.first().message.toStdString();
        // Not even the server's time was asked for.
        EXPECT_TRUE(secure->calls().isEmpty());
    }
}

TEST_F(RefusedCertificateTest, ACertificateTheSystemTrustsIsTaken)
{
    const auto secure = secureServer(QStringLiteral("127.0.0.1"));
    // The server's certificate is trusted from here on.
    trustTheCertificate();
    const UploadOutcome out = upload(path(QStringLiteral("datatrans/UDF1.txt")));
    // Code 1 is returned, no message is shown, and the server assembled the file's bytes under
    // UDF1.
    EXPECT_EQ(out.codes, QList<int>{1});
    EXPECT_TRUE(presenter.shown().isEmpty());
    EXPECT_EQ(secure->assembled(QStringLiteral("UDF1")), QByteArray("package"));
}
