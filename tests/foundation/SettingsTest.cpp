/*
 * Tests the INI and registry settings of MyReg and MyApp against files in the fixture's program
 * folder. INI files are read and written as GBK; reads match sections and keys without regard to
 * case, keep values untrimmed and take the first duplicate, while writes keep comments, order and
 * owner-only permissions. Values are flattened to one line and refused whole when GBK cannot hold
 * them, with a log record naming the key only. Further checks cover Gbk truncation, batched
 * writes, the registry store and the addresses and station IDs MyApp derives from settings.
 */
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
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
    // "SystemOptions" and "useaudio" find "[systemOptions]" and "UseAudio", and the value keeps
    // its leading blank.
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("SystemOptions"), QStringLiteral("useaudio"), false, "N"),
              QStringLiteral(" Y"));
    EXPECT_FALSE(MyApp::UseAudio());  // a leading blank is kept, so it is not "Y"
    // A value of blanks only reads as the default "d", unlike " Y", whose blank is kept.
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("systemoptions"), QStringLiteral("Blank"), false, "d"), "d");
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("systemOptions"), QStringLiteral("Dup"), false, ""), "first");
    // The key is stored as GBK bytes and still matches the Unicode key after decoding.
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("检测时间"), false, "3"), "5");
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("Missing"), QStringLiteral("x"), false, "def"), "def");
}

TEST_F(SettingsTest, WriteKeepsOrderCommentsAndIsOwnerOnly)
{
    writeFile(QStringLiteral("SysSetup.ini"), "; keep me\r\n[System]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nC=3\r\n");
    // "system" and "a" rewrite "A=1" in place as "A=九", keeping the file's own spelling of section
    // and key.
    ASSERT_TRUE(MyReg::WriteString(QStringLiteral("system"), QStringLiteral("a"), false, QStringLiteral("九")));
    // A new key of an existing section goes after its last entry, before the blank line that parts
    // it from [Other]; a new section goes at the end after a blank line.
    ASSERT_TRUE(MyReg::WriteSystemString(QStringLiteral("MyRegPwd"), QStringLiteral("secret")));
    ASSERT_TRUE(MyReg::WriteIniString(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("SysSetup.ini"), "v"));
    EXPECT_EQ(readFile(QStringLiteral("SysSetup.ini")),
              Gbk::encode(QStringLiteral("; keep me\r\n[System]\r\nA=九\r\nB=2\r\nMyRegPwd=secret\r\n\r\n[Other]\r\n"
                                         "C=3\r\n\r\n[New]\r\nK=v\r\n")));
    // 0x0077 masks the group and other permission bits, so any of them set fails the check.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("SysSetup.ini"))).permissions() & 0x0077, QFile::Permissions{})
        << "group and other may not read the station password";
    EXPECT_EQ(MyReg::ReadIniSection(QStringLiteral("SYSTEM"), QStringLiteral("SysSetup.ini")),
              QStringList({QStringLiteral("A=九"), QStringLiteral("B=2"), QStringLiteral("MyRegPwd=secret")}));
    // EnsureFile gives 0 for a file not yet there and 1 once it exists.
    EXPECT_EQ(MyReg::EnsureFile(QStringLiteral("fresh.ini")), 0);
    EXPECT_EQ(MyReg::EnsureFile(QStringLiteral("fresh.ini")), 1);
}

TEST_F(SettingsTest, OutsideTextsCannotChangeTheShapeOfTheFile)
{
    // The line "Note=" holds bytes that are no GBK text: a write elsewhere leaves them as they are.
    const QByteArray before = "[System]\r\nNote=\x81\x20\xff\x80\xfe\r\nAdminPassword=kept\r\n"
                              "[AutoData]\r\nCompany=old\r\n";
    writeFile(QStringLiteral("SysSetup.ini"), before);
    const auto write = [](const QString &value) {
        return MyReg::WriteString(QStringLiteral("AutoData"), QStringLiteral("Company"), false, value);
    };
    const auto read = [] { return MyReg::ReadString(QStringLiteral("AutoData"), QStringLiteral("Company"), false, {}); };

    // Left as is, the line break would start a forged [System] section with another AdminPassword;
    // each CR LF pair, lone CR or lone LF becomes one space instead.
    ASSERT_TRUE(write(QStringLiteral("line1\r\n[System]\r\nAdminPassword=x")));
    EXPECT_EQ(read(), QStringLiteral("line1 [System] AdminPassword=x"));
    ASSERT_TRUE(write(QStringLiteral("a\rb\nc")));
    EXPECT_EQ(read(), QStringLiteral("a b c"));
    // The Note line, which holds no valid GBK, comes back byte for byte, and the real
    // AdminPassword stays "kept".
    EXPECT_EQ(readFile(QStringLiteral("SysSetup.ini")),
              QByteArray("[System]\r\nNote=\x81\x20\xff\x80\xfe\r\nAdminPassword=kept\r\n[AutoData]\r\nCompany=a b c\r\n"));
    EXPECT_EQ(MyReg::ReadSystemString(QStringLiteral("AdminPassword"), {}), QStringLiteral("kept"));

    // What GBK cannot hold is not written at all: the old value stays, the caller hears of it, the log says why
    // without the value.
    const QByteArray held = readFile(QStringLiteral("SysSetup.ini"));
    // The emoji has no GBK form, so the write returns false and the file is not rewritten.
    EXPECT_FALSE(write(QStringLiteral("农场\U0001F600")));
    EXPECT_EQ(readFile(QStringLiteral("SysSetup.ini")), held);
    EXPECT_EQ(read(), QStringLiteral("a b c"));
    const auto logs = Mylog::ReadLast(0);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].category, QStringLiteral("WriteInIError"));
    EXPECT_TRUE(logs[0].message.contains(QStringLiteral("Company")));
    EXPECT_FALSE(logs[0].message.contains(QStringLiteral("农场")));
    // Another INI file refuses such a value the same way.
    EXPECT_FALSE(MyReg::WriteIniString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Reagent.ini"),
                                       QStringLiteral("\U0001F600")));
}

TEST_F(SettingsTest, GbkCutsNeverSplitACharacter)
{
    // U+F8F5 is the one-byte character 0xFF of code page 936; 0x80 is "€".
    ASSERT_EQ(Gbk::encode(QString(QChar(0xF8F5))), QByteArray("\xff"));
    // U+F8F5 takes one byte and 中 two, so a limit of 2 keeps only 0xFF while 3 keeps all; "€" and
    // "a" take one byte each, leaving too little for 中; in "中文" the first character fills 2 of 3
    // bytes and 文 would need 4.
    const struct {
        QString text;
        int maxBytes;
        QByteArray expected;
    } cases[] = {
        {QString(QChar(0xF8F5)) + QStringLiteral("中"), 2, "\xff"},
        {QString(QChar(0xF8F5)) + QStringLiteral("中"), 3, "\xff\xd6\xd0"},
        {QStringLiteral("€中"), 2, "\x80"},
        {QStringLiteral("a中"), 2, "a"},
        {QStringLiteral("中文"), 3, "\xd6\xd0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Gbk::truncatedBytes(c.text, c.maxBytes), c.expected) << c.text.toStdString() << " " << c.maxBytes;
    EXPECT_TRUE(Gbk::canEncode(QStringLiteral("检测站 A-1 €")));
    EXPECT_FALSE(Gbk::canEncode(QStringLiteral("\U0001F600")));
}

TEST_F(SettingsTest, SeveralValuesGoInOneRewrite)
{
    writeFile(QStringLiteral("x.ini"), "; note\r\n[B]\r\nk=1\r\n");
    // Section "b" and key "K" find [B] and k, so "k=1" becomes "k=2", and the two keys of the new
    // section A land together at the end in one rewrite.
    ASSERT_TRUE(MyReg::WriteIniStrings(QStringLiteral("x.ini"), {{QStringLiteral("A"), QStringLiteral("a"), "1"},
                                                                {QStringLiteral("b"), QStringLiteral("K"), "2"},
                                                                {QStringLiteral("A"), QStringLiteral("b"), "3"}}));
    EXPECT_EQ(readFile(QStringLiteral("x.ini")), QByteArray("; note\r\n[B]\r\nk=2\r\n\r\n[A]\r\na=1\r\nb=3\r\n"));
    // One value the file cannot hold, and none of them is written.
    const QByteArray before = readFile(QStringLiteral("x.ini"));
    // The second value cannot be encoded, so the first, "9", is not written either.
    EXPECT_FALSE(MyReg::WriteIniStrings(QStringLiteral("x.ini"), {{QStringLiteral("A"), QStringLiteral("a"), "9"},
                                                                 {QStringLiteral("A"), QStringLiteral("b"),
                                                                  QStringLiteral("\U0001F600")}}));
    EXPECT_EQ(readFile(QStringLiteral("x.ini")), before);
}

TEST_F(SettingsTest, RegistryUpperCasesNamesAndGivesVersion)
{
    // With nothing stored SoftVersion gives its built-in version; once Version is written under
    // the program's registry key it gives that instead.
    EXPECT_EQ(MyApp::SoftVersion(), QStringLiteral("10.03.560"));
    ASSERT_TRUE(MyReg::WriteString(QStringLiteral("Software\\VeltroSoft\\PLUMERA"), QStringLiteral("Version"), true,
                                   QStringLiteral("10.04.001")));
    EXPECT_EQ(MyApp::SoftVersion(), QStringLiteral("10.04.001"));
    // Names are compared without case: "VERSION" reads what "Version" wrote, as "unitname" reads
    // "UnitName" below.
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
    // ServerAddress(0) reads NetTransAddress and ServerAddress(1) NetTransAddress1; with nothing
    // stored, index 0 falls back to a built-in address.
    EXPECT_EQ(MyApp::ServerAddress(0), QStringLiteral("http://www.veltrosoft.com/"));
    set("NetTransAddress1", QStringLiteral("example.org"));
    EXPECT_EQ(MyApp::ServerAddress(1), QStringLiteral("http://example.org/"));
    set("NetTransAddress1", QStringLiteral("http://example.org/"));
    EXPECT_EQ(MyApp::ServerAddress(1), QStringLiteral("http://example.org//"));
    set("NetTransAddress", QStringLiteral("https://secure.example.org"));
    EXPECT_EQ(MyApp::ServerAddress(0), QStringLiteral("https://secure.example.org/"));
    // FileServiceURL appends the file service's path to ServerAddress of the same index.
    EXPECT_EQ(MyApp::FileServiceURL(0),
              QStringLiteral("https://secure.example.org/FileService/FileService.asmx?wsdl"));
    MyReg::WriteSystemString(QStringLiteral("MyRegID"), QStringLiteral("S0"));
    MyReg::WriteSystemString(QStringLiteral("MyRegID1"), QStringLiteral("S1"));
    EXPECT_EQ(MyApp::StationID(0), QStringLiteral("S0"));
    EXPECT_EQ(MyApp::StationID(1), QStringLiteral("S1"));
    // Braced upper-case hex in groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(MyApp::NewGuidString().contains(QRegularExpression(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))));
}
