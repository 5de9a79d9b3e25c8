// The program and its helper programs as a user starts them from a shell: -h and --help show how each is called,
// --version its version, and an option it does not know is refused with a message; in each case the program ends
// at once and touches nothing (quillfield-layout once laid out a folder named "--help").
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Runs a program of the build in `folder` as its working folder and program folder, without a display: on the
// platform "xcb" a program that made its application object would end there.
ToolRun runTool(const QString &program, const QStringList &arguments, const QString &folder,
                const QString &platform = QStringLiteral("xcb"))
{
    QProcess p;
    p.setProgram(QFileInfo(QStringLiteral(QUILLFIELD_PROGRAM)).absolutePath() + QLatin1Char('/') + program);
    p.setArguments(arguments);
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLFIELD_HOME"), folder + QStringLiteral("/home/"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    p.setProcessEnvironment(env);
    p.start();
    ToolRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

}  // namespace

TEST(ProgramOptions, EveryProgramAnswersHelpAndVersionAndRefusesWhatItDoesNotKnow)
{
    const QRegularExpression version(QStringLiteral("^\\S+ \\d+\\.\\d+\\.\\d+\\n$"));
    QStringList versions;
    for (const char *name : {"quillfield", "quillfield-layout", "quillfield-metafile", "quillfield-xls"}) {
        const QString program = QString::fromLatin1(name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const auto untouched = [&folder] {
            return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
        };
        for (const char *help : {"--help", "-h"}) {
            const ToolRun r = runTool(program, {QString::fromLatin1(help)}, folder.path());
            EXPECT_EQ(r.exitCode, 0) << name << " " << help << " " << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: ") + program)) << name << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(QStringLiteral("--version"))) << name;
        }
        const ToolRun v = runTool(program, {QStringLiteral("--version")}, folder.path());
        EXPECT_EQ(v.exitCode, 0) << name;
        EXPECT_TRUE(version.match(v.out).hasMatch()) << name << " " << v.out.toStdString();
        EXPECT_TRUE(v.out.startsWith(program + QLatin1Char(' '))) << name;
        versions << v.out.section(QLatin1Char(' '), 1);
        for (const char *unknown : {"--bogus", "-x"}) {
            // One dash may be one of Qt's options, which the program learns of from Qt (offscreen, as without a
            // display).
            const QString platform = QLatin1String(unknown) == QLatin1String("-x") ? QStringLiteral("offscreen")
                                                                                  : QStringLiteral("xcb");
            const ToolRun r =
                runTool(program, {QString::fromLatin1(unknown), QStringLiteral("FOLDER")}, folder.path(), platform);
            EXPECT_EQ(r.exitCode, 2) << name << " " << unknown;
            EXPECT_TRUE(r.err.startsWith(program + QStringLiteral(": unknown option '") + QString::fromLatin1(unknown)))
                << name << " " << r.err.toStdString();
            EXPECT_EQ(r.out, QString()) << name;
        }
        EXPECT_TRUE(untouched()) << name;
    }
    versions.removeDuplicates();
    EXPECT_EQ(versions.size(), 1) << versions.join(QLatin1Char(',')).toStdString();
}

TEST(ProgramOptions, LayoutTakesAFolderWhoseNameBeginsWithADashAfterTheEndOfOptions)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ToolRun r = runTool(QStringLiteral("quillfield-layout"), {QStringLiteral("--"), QStringLiteral("-station")},
                      folder.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/-station/NORVEXdb.mdb")));
}
