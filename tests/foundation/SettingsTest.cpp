#include "foundation/Gbk.h"
#include "foundation/MyApp.h"
#include "foundation/MyReg.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QFileInfo>

class SettingsTest : public ProgramFolderTest
{
};

TEST_F(SettingsTest, IniReadsGbkCaseInsensitiveUntrimmedFirstDuplicate)
{
    writeFile(QStringLiteral("SysSetup.ini"),
              Gbk::encode(QStringLiteral("; comment\r\n[systemOptions]\r\nUseAudio= Y\r\nBlank=   \r\n"
                                         "dup=first\r\nDUP=second\r\n[CheckPesticideOptions]\r\n检测时间=5\r\n")));
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("SystemOptions"), QStringLiteral("useaudio"), false, "N"),
              QStringLiteral(" Y"));
    EXPECT_FALSE(MyApp::UseAudio());  // a leading blank is kept, so it is not "Y"
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("systemoptions"), QStringLiteral("Blank"), false, "d"), "d");
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("systemOptions"), QStringLiteral("Dup"), false, ""), "first");
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("检测时间"), false, "3"), "5");
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("Missing"), QStringLiteral("x"), false, "def"), "def");
}

TEST_F(SettingsTest, WriteKeepsOrderCommentsAndIsOwnerOnly)
{
    writeFile(QStringLiteral("SysSetup.ini"), "; keep me\r\n[System]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nC=3\r\n");
    ASSERT_TRUE(MyReg::WriteString(QStringLiteral("system"), QStringLiteral("a"), false, QStringLiteral("九")));
    ASSERT_TRUE(MyReg::WriteSystemString(QStringLiteral("MyRegPwd"), QStringLiteral("secret")));
    ASSERT_TRUE(MyReg::WriteIniString(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("SysSetup.ini"), "v"));
    EXPECT_EQ(readFile(QStringLiteral("SysSetup.ini")),
              Gbk::encode(QStringLiteral("; keep me\r\n[System]\r\nA=九\r\nB=2\r\nMyRegPwd=secret\r\n\r\n[Other]\r\n"
                                         "C=3\r\n\r\n[New]\r\nK=v\r\n")));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("SysSetup.ini"))).permissions() & 0x0077, QFile::Permissions{})
        << "group and other may not read the station password";
    EXPECT_EQ(MyReg::ReadIniSection(QStringLiteral("SYSTEM"), QStringLiteral("SysSetup.ini")),
              QStringList({QStringLiteral("A=九"), QStringLiteral("B=2"), QStringLiteral("MyRegPwd=secret")}));
    EXPECT_EQ(MyReg::EnsureFile(QStringLiteral("fresh.ini")), 0);
    EXPECT_EQ(MyReg::EnsureFile(QStringLiteral("fresh.ini")), 1);
}

TEST_F(SettingsTest, RegistryUpperCasesNamesAndGivesVersion)
{
    EXPECT_EQ(MyApp::SoftVersion(), QStringLiteral("10.03.560"));
    ASSERT_TRUE(MyReg::WriteString(QStringLiteral("Software\\VeltroSoft\\PLUMERA"), QStringLiteral("Version"), true,
                                   QStringLiteral("10.04.001")));
    EXPECT_EQ(MyApp::SoftVersion(), QStringLiteral("10.04.001"));
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("Software\\VeltroSoft\\PLUMERA"), QStringLiteral("VERSION"), true, ""),
              QStringLiteral("10.04.001"));
    EXPECT_FALSE(MyReg::WriteString(QStringLiteral("Software\\VeltroSoft\\PLUMERA"), QStringLiteral(" "), true, "x"));
    ASSERT_TRUE(MyReg::WriteSystemString(QStringLiteral("UnitName"), QStringLiteral("检测站"), true));
    EXPECT_EQ(MyReg::ReadSystemString(QStringLiteral("unitname"), QString(), true), QStringLiteral("检测站"));
}

TEST_F(SettingsTest, ServerAddressAndStationCredentials)
{
    const auto set = [](const char *key, const QString &v) {
        MyReg::WriteString(QStringLiteral("systemOptions"), QString::fromLatin1(key), false, v);
    };
    EXPECT_EQ(MyApp::ServerAddress(0), QStringLiteral("http://www.veltrosoft.com/"));
    set("NetTransAddress1", QStringLiteral("example.org"));
    EXPECT_EQ(MyApp::ServerAddress(1), QStringLiteral("http://example.org/"));
    set("NetTransAddress1", QStringLiteral("http://example.org/"));
    EXPECT_EQ(MyApp::ServerAddress(1), QStringLiteral("http://example.org//"));
    set("NetTransAddress", QStringLiteral("https://secure.example.org"));
    EXPECT_EQ(MyApp::ServerAddress(0), QStringLiteral("https://secure.example.org/"));
    EXPECT_EQ(MyApp::FileServiceURL(0),
              QStringLiteral("https://secure.example.org/FileService/FileService.asmx?wsdl"));
    MyReg::WriteSystemString(QStringLiteral("MyRegID"), QStringLiteral("S0"));
    MyReg::WriteSystemString(QStringLiteral("MyRegID1"), QStringLiteral("S1"));
    EXPECT_EQ(MyApp::StationID(0), QStringLiteral("S0"));
    EXPECT_EQ(MyApp::StationID(1), QStringLiteral("S1"));
    EXPECT_TRUE(MyApp::NewGuidString().contains(QRegularExpression(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))));
}
