/*
 * Gives each test a fresh temporary program folder. SetUp points the program's home, registry and
 * runtime environment variables at it, lays out an installation and installs the scripted
 * presenter. TearDown releases the data module before the folder is deleted and reports scripted
 * answers or shown scripts that were never used. db() opens the data module on first use and
 * returns that same module for the rest of the test.
 */
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "resources/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

void ProgramFolderTest::SetUp()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    qputenv("QUILLFIELD_HOME", dir_->path().toUtf8());
    qputenv("QUILLFIELD_REGISTRY", (dir_->path() + QStringLiteral("/.registry.conf")).toUtf8());
    ProgramFolder::Layout(dir_->path(), withStarterData ? ProgramFolder::StarterData::Include
                                                        : ProgramFolder::StarterData::Omit);
    // Lock files and other runtime state stay inside the test's folder.
    QDir(dir_->path()).mkdir(QStringLiteral(".runtime"));
    // The runtime folder is owner-only, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(dir_->path() + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (dir_->path() + QStringLiteral("/.runtime")).toUtf8());
    Presenter::install(&presenter);
    // Process-wide state a previous test may have changed is reset, so every test starts alike.
    HostLaunched = false;
    MyApp::SetUserID({});
    MyApp::SetUserCode({});
    MyApp::SetUserName({});
}

void ProgramFolderTest::TearDown()
{
    // The data module goes before dir_ is reset below, so the database is closed before its folder
    // is removed.
    dm_.reset();
    Presenter::install(nullptr);
    Clock::reset();
    HostLaunched = false;
    EXPECT_FALSE(presenter.pendingAnswers()) << "scripted answers left unused";
    for (const QString &where : shownScripts.takeNotRun())
        ADD_FAILURE() << "the window of the script handed over at " << where.toStdString() << " never came up";
    dir_.reset();
}

QString ProgramFolderTest::folder() const
{
    return dir_->path() + QLatin1Char('/');
}

TdmPublic &ProgramFolderTest::db(bool compact)
{
    if (!dm_) {
        dm_ = std::make_unique<TdmPublic>();
        // HostLaunched is set to !compact only while ConnectDatabase runs and is then restored; a
        // later call returns the open module and ignores compact.
        const bool market = HostLaunched;
        HostLaunched = !compact;
        const bool ok = dm_->ConnectDatabase();
        HostLaunched = market;
        // A failed connection is reported with the presenter's last text, and the module is still
        // kept and returned.
        EXPECT_TRUE(ok) << presenter.lastText().toStdString();
    }
    return *dm_;
}

void ProgramFolderTest::writeFile(const QString &relative, const QByteArray &bytes) const
{
    QFile f(folder() + relative);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ProgramFolderTest::readFile(const QString &relative) const
{
    QFile f(folder() + relative);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList ProgramFolderTest::columnsOf(const QString &table)
{
    QStringList names;
    QSqlQuery q(db().Database());
    q.prepare(QStringLiteral("select name from pragma_table_info(?)"));
    q.addBindValue(table);
    q.exec();
    while (q.next())
        names << q.value(0).toString();
    return names;
}
