// Scheme files of the Solutions folder: defaults, round trip, whole loads and saves, refused names and layouts, the
// colours of a new scheme.
#include "foundation/text/Gbk.h"
#include "foundation/text/WinColor.h"
#include "tests/microplate/MicroplateFixture.h"

#include <QFile>
#include <QSet>

namespace {

// Reads and writes scheme files in the Solutions folder under home(), always as GBK text.
class SchemeFileTest : public MicroplateTest
{
protected:
    // The name includes its suffix, so tests can also write files that are not .ini, such as
    // abc.bak.
    void writeScheme(const QString &name, const QString &text)
    {
        QFile f(home() + QStringLiteral("Solutions/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Gbk::encode(text));
    }
    // Appends ".ini" itself and returns an empty string when the file cannot be opened.
    QString readScheme(const QString &name)
    {
        QFile f(home() + QStringLiteral("Solutions/") + name + QStringLiteral(".ini"));
        return f.open(QIODevice::ReadOnly) ? Gbk::decode(f.readAll()) : QString();
    }
    bool exists(const QString &relative) { return QFile::exists(home() + relative); }
};

// Every field away from its default, so that a round trip shows each key.
stSysSolution everyKeySet()
{
    // Every scheme field is given a value away from its default, so a load that skips or resets
    // any field fails the comparison.
    stSysSolution s;
    s.ABSColor = 255;
    s.PCColor = 65280;
    s.NCColor = 16711680;
    // A negative colour value, so the round trip also covers a signed number.
    s.PSColor = -16777201;
    s.NSColor = 12632256;
    s.StdColor = 8421504;
    s.ABSList = QStringLiteral("A1,B1");
    s.CutOffExpression = QStringLiteral("vN * 2.1");
    s.DataFitting = 2;
    s.LogFormat = 9;
    s.NCExpression = QStringLiteral("S < CO");
    s.NCList = QStringLiteral("C1,D1");
    s.PCExpression = QStringLiteral("S >= CO");
    s.PCList = QStringLiteral("E1,F1");
    s.StdList = QStringLiteral("0:A2,B2|15.625:C2,D2");
    s.AvgClass = 1;
    s.GoodExpression = QStringLiteral("vP > 1");
    s.DubietyExpression = QStringLiteral("vN > vP");
    s.DistrustfulExpression = QStringLiteral(" S > 0.9 And S < 1.1");
    s.ConCheck = 1;
    s.ConList = QStringLiteral("A1:4,B1:64");
    s.ColSNum = 2;
    s.RowSNum = 8;
    s.CType = 0;
    s.CheckProjectID = QStringLiteral("P001");
    s.DiseaseID = QStringLiteral("猪瘟");
    s.DiluteF = 2.5;
    s.IsTwiceOD = 1;
    s.ODExpression = QStringLiteral("OD1 - OD2");
    s.DSColor = 42495;
    s.USColor = 15247045;
    return s;
}

TEST_F(SchemeFileTest, AFileWithOnlyTheStandardsLoadsEveryOtherKeyAsItsDefault)
{
    writeScheme(QStringLiteral("only.ini"), QStringLiteral("[Cell]\r\nStdList=0:A1,A2|15.625:B1,B2\r\n"));
    stSysSolution s;
    // Both fields are set away from their defaults first. The load must overwrite them with
    // defaults rather than keep the values already in the target.
    s.DataFitting = 3;
    s.RowSNum = 6;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(s, QStringLiteral("only")));
    stSysSolution expected;
    expected.StdList = QStringLiteral("0:A1,A2|15.625:B1,B2");
    EXPECT_EQ(s, expected);
    EXPECT_EQ(expected.ColSNum, 1);
    EXPECT_EQ(expected.RowSNum, 12);
    EXPECT_EQ(expected.ABSColor, 16777215);
    EXPECT_EQ(expected.DiluteF, 1);

    // A missing file is a scheme of all defaults; blank values take their defaults too.
    stSysSolution missing = everyKeySet();
    // A file that does not exist still loads successfully and resets every field that everyKeySet
    // changed.
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(missing, QStringLiteral("nothere")));
    EXPECT_EQ(missing, stSysSolution());
    // An empty value and one made only of spaces both fall back to the default.
    writeScheme(QStringLiteral("blank.ini"), QStringLiteral("[Cell]\r\nRowSNum=  \r\n[Other]\r\nDiluteF=\r\n"));
    stSysSolution blank;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(blank, QStringLiteral("blank")));
    EXPECT_EQ(blank, stSysSolution());
}

TEST_F(SchemeFileTest, SavedSchemeLoadsBackWithItsKeysInTableOrder)
{
    const stSysSolution s = everyKeySet();
    // A non-ASCII scheme name, so the name also round trips through the file path.
    ASSERT_TRUE(MBYMod::SaveMBYSolution(s, QStringLiteral("全部")));
    stSysSolution back;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(back, QStringLiteral("全部")));
    EXPECT_EQ(back, s);

    const QString text = readScheme(QStringLiteral("全部"));
    QStringList keys;
    // Takes each line's text up to '=', so section headers come through whole and sit between
    // their keys.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        keys << line.section(QLatin1Char('='), 0, 0);
    // The key order that the save writes, section by section.
    EXPECT_EQ(keys.join(QLatin1Char(' ')),
              QStringLiteral("[Calculate] DataFitting LogFormat AvgClass CutOffExpression NCExpression PCExpression "
                             "GoodExpression DubietyExpression DistrustfulExpression ConCheck IsTwiceOD ODExpression "
                             "[Cell] ABSList NCList PCList StdList ConList CType ColSNum RowSNum "
                             "[Style] ABSColor NCColor PCColor PSColor NSColor StdColor DSColor USColor "
                             "[Other] CheckProjectID DiseaseID DiluteF"));
    // DiluteF is written as 2.5, with no padding or trailing zeros.
    EXPECT_TRUE(text.contains(QStringLiteral("DiluteF=2.5\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("DistrustfulExpression= S > 0.9 And S < 1.1\r\n")));
}

TEST_F(SchemeFileTest, SaveKeepsTheFilesOtherLinesAndRefusesALineBreak)
{
    writeScheme(QStringLiteral("old.ini"),
                QStringLiteral("; written by hand\r\n[Other]\r\nNote=keep me\r\nDiluteF=4\r\n"));
    stSysSolution s;
    s.DiluteF = 8;
    ASSERT_TRUE(MBYMod::SaveMBYSolution(s, QStringLiteral("old")));
    const QString saved = readScheme(QStringLiteral("old"));
    // The hand-written comment, the foreign Note key and the line order survive. Only DiluteF's
    // value changes.
    EXPECT_TRUE(saved.startsWith(QStringLiteral("; written by hand\r\n[Other]\r\nNote=keep me\r\nDiluteF=8\r\n")))
        << saved.toStdString();

    // A formula holding a line break would turn its tail into a key of its own: nothing is written.
    s.NCExpression = QStringLiteral("S < CO\nDataFitting=4");
    EXPECT_FALSE(MBYMod::SaveMBYSolution(s, QStringLiteral("old")));
    EXPECT_EQ(readScheme(QStringLiteral("old")), saved);
}

TEST_F(SchemeFileTest, ALoadThatMeetsANonNumberChangesNothing)
{
    struct Case {
        const char *text;
    };
    // Each case holds one value that does not load as a whole number: a letter, a decimal comma, a
    // ConCheck too large, a hex prefix, or a decimal point.
    const Case cases[] = {
        {"[Calculate]\r\nDataFitting=2\r\nLogFormat=x\r\n"},
        {"[Cell]\r\nRowSNum=6\r\n[Other]\r\nDiluteF=1,5\r\n"},
        {"[Calculate]\r\nConCheck=70000\r\n"},
        {"[Style]\r\nABSColor=$FF\r\n"},
        {"[Cell]\r\nColSNum=2.0\r\n"},
    };
    // A good scheme is loaded first, so each failed load can be seen to leave the model's name and
    // Solution as they were.
    MBYMod::SaveMBYSolution(everyKeySet(), QStringLiteral("good"));
    ASSERT_TRUE(model.LoadSolution(QStringLiteral("good")));
    for (const Case &c : cases) {
        writeScheme(QStringLiteral("bad.ini"), QString::fromUtf8(c.text));
        stSysSolution target = everyKeySet();
        // The target keeps every field, even DataFitting or RowSNum when they are read before the
        // bad key. So a failed load changes nothing, not half a scheme.
        EXPECT_FALSE(stSysSolution::LoadMBYSolution(target, QStringLiteral("bad"))) << c.text;
        EXPECT_EQ(target, everyKeySet()) << c.text;
        EXPECT_FALSE(model.LoadSolution(QStringLiteral("bad"))) << c.text;
        EXPECT_EQ(model.SolutionName, QStringLiteral("good"));
        EXPECT_EQ(model.Solution, everyKeySet());
    }
}

TEST_F(SchemeFileTest, TheModelRefusesLayoutsTheCalculationIsNotDefinedFor)
{
    struct Case {
        int conCheck;
        const char *cell;
        bool loads;
    };
    // In plain mode, RowSNum 12, 4 and 1 load, but 5, 8, 0 and -3 do not. Concentration mode takes
    // ColSNum 2 and 8 but not 3, 6 or 0. ConCheck 2 and CType 2 are refused. CType 1 loads with
    // RowSNum 6 only in plain mode.
    const Case cases[] = {
        {0, "RowSNum=12", true},
        {0, "RowSNum=4", true},
        {0, "RowSNum=1", true},
        {0, "RowSNum=5", false},
        {0, "RowSNum=8", false},
        {0, "RowSNum=0", false},
        {0, "RowSNum=-3", false},
        {1, "ColSNum=2", true},
        {1, "ColSNum=8\r\nRowSNum=5", true},  // RowSNum plays no part in the concentration mode
        {1, "ColSNum=3", false},
        {1, "ColSNum=6", false},
        {1, "ColSNum=0", false},
        {2, "", false},
        {0, "CType=1\r\nRowSNum=6", true},
        {0, "CType=1\r\nRowSNum=12", false},
        {1, "CType=1\r\nRowSNum=6\r\nColSNum=1", false},
        {0, "CType=2", false},
    };
    for (const Case &c : cases) {
        writeScheme(QStringLiteral("layout.ini"), QStringLiteral("[Calculate]\r\nConCheck=%1\r\n[Cell]\r\n%2\r\n")
                                                      .arg(c.conCheck)
                                                      .arg(QString::fromUtf8(c.cell)));
        // Set before each load, so a refused load can be seen keeping the previous name.
        model.SolutionName = QStringLiteral("before");
        EXPECT_EQ(model.LoadSolution(QStringLiteral("layout")), c.loads) << c.conCheck << " " << c.cell;
        EXPECT_EQ(model.SolutionName, c.loads ? QStringLiteral("layout") : QStringLiteral("before")) << c.cell;
        // The editor still opens it.
        stSysSolution edited;
        // Only the model refuses these layouts. LoadMBYSolution still reads every one, so the
        // scheme can be opened and corrected.
        EXPECT_TRUE(stSysSolution::LoadMBYSolution(edited, QStringLiteral("layout"))) << c.cell;
    }
}

TEST_F(SchemeFileTest, NamesThatAreNoPlainFileNameAreRefusedEverywhere)
{
    // SysSetup.ini sits one level above Solutions, where the "../" names would reach.
    QFile settings(home() + QStringLiteral("SysSetup.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[System]\r\nUserCode=admin\r\n");
    settings.close();
    // The names are empty, a parent path with either separator, a subfolder, a dot inside the
    // name, and a leading dot.
    for (const char *name : {"", "../SysSetup", "..\\SysSetup", "a/b", "a.b", ".hidden"}) {
        const QString n = QString::fromUtf8(name);
        // CreateSolutionFile returns -1 for a refused name, as opposed to 0 for a new file and 1
        // for an existing one.
        EXPECT_EQ(stSysSolution::CreateSolutionFile(n), -1) << name;
        EXPECT_FALSE(MBYMod::SaveMBYSolution(stSysSolution(), n)) << name;
        EXPECT_FALSE(MBYMod::DeleteSolution(n)) << name;
        stSysSolution s;
        EXPECT_FALSE(stSysSolution::LoadMBYSolution(s, n)) << name;
        EXPECT_FALSE(model.LoadSolution(n)) << name;
    }
    // The settings file survives every delete aimed at it through a path.
    EXPECT_TRUE(exists(QStringLiteral("SysSetup.ini")));
    EXPECT_FALSE(exists(QStringLiteral("Solutions/a.b.ini")));
}

TEST_F(SchemeFileTest, CreateDeleteAndList)
{
    // Returns 0 when the file is created and 1 when the name already exists, and the second call
    // leaves the file in place.
    EXPECT_EQ(stSysSolution::CreateSolutionFile(QStringLiteral("新方案")), 0);
    EXPECT_EQ(stSysSolution::CreateSolutionFile(QStringLiteral("新方案")), 1);
    EXPECT_TRUE(exists(QStringLiteral("Solutions/新方案.ini")));
    // A new scheme colours what its wells hold, each apart from the others, from white and from free wells' grey.
    stSysSolution fresh;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(fresh, QStringLiteral("新方案")));
    // A created file loads as NewScheme rather than as a default-constructed stSysSolution.
    EXPECT_EQ(fresh, stSysSolution::NewScheme());
    const QList<int> colours{fresh.ABSColor, fresh.PCColor, fresh.NCColor, fresh.PSColor,
                             fresh.NSColor,  fresh.StdColor, fresh.DSColor, fresh.USColor};
    EXPECT_EQ(QSet<int>(colours.begin(), colours.end()).size(), colours.size());
    EXPECT_FALSE(colours.contains(16777215));
    EXPECT_FALSE(colours.contains(WinColor::FromColor(QColor(128, 128, 128))));

    writeScheme(QStringLiteral("abc.ini"), QString());
    writeScheme(QStringLiteral("abc.bak"), QString());
    // A directory named folder.ini is not listed, and the names come back without their suffix.
    QDir(home()).mkpath(QStringLiteral("Solutions/folder.ini"));
    QStringList names = MBYMod::ListSolutions();
    // Sorted before comparing, so the test does not depend on the order in which ListSolutions
    // returns names.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("新方案")}));

    EXPECT_TRUE(MBYMod::DeleteSolution(QStringLiteral("新方案")));
    // Deleting a scheme that is already gone returns false.
    EXPECT_FALSE(MBYMod::DeleteSolution(QStringLiteral("新方案")));
    EXPECT_FALSE(exists(QStringLiteral("Solutions/新方案.ini")));

    // A folder laid out before the Solutions folder existed gets it on the first new scheme.
    QDir(home() + QStringLiteral("Solutions")).removeRecursively();
    // With no Solutions folder, listing gives an empty result. CreateSolutionFile then still
    // returns 0, making the folder along with the file.
    EXPECT_TRUE(MBYMod::ListSolutions().isEmpty());
    EXPECT_EQ(stSysSolution::CreateSolutionFile(QStringLiteral("first")), 0);
}

}  // namespace
