// A written file handed to the desktop's opener: a fake xdg-open on PATH answers as the real one does, and whenever
// it tells (by its exit) that no program took the file, or cannot be started at all, the operator reads where the
// file lies and the log keeps the opener's words.
#include "foundation/data/SavedDocument.h"
#include "foundation/settings/Mylog.h"
#include "platform/ShellOpen.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

namespace {

// A folder with an xdg-open that writes what it was given and exits with `code` (no file: none on PATH).
QString fakeOpener(const QString &folder, std::optional<int> code)
{
    QDir().mkpath(folder);
    if (!code)
        return folder;
    const QString script = folder + QStringLiteral("/xdg-open");
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\n"
                           "printf '%s' \"$1\" > \"%1/given\"\n"
                           "[ %2 -eq 0 ] || echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                           "exit %2\n")
                .arg(folder)
                .arg(*code)
                .toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

}  // namespace

class SavedDocumentTest : public ProgramFolderTest
{
};

TEST_F(SavedDocumentTest, TheOperatorIsToldWhereAFileLiesWheneverNoProgramTookIt)
{
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([path] { qputenv("PATH", path); });
    const struct {
        const char *name;
        std::optional<int> exit;  // none: no opener on PATH at all
        bool told;
    } cases[] = {
        {"a program took it", 0, false},
        {"no method available", 3, true},
        {"the program failed", 4, true},
        {"no opener", std::nullopt, true},
    };
    const QString document = this->path(QStringLiteral("TMP/result073207.rtf"));
    writeFile(QStringLiteral("TMP/result073207.rtf"), "{\\rtf1}");
    int n = 0;
    for (const auto &c : cases) {
        const QString bin = fakeOpener(this->path(QStringLiteral("bin%1").arg(++n)), c.exit);
        // The fake folder first, and the shell's; without a fake, nothing else: no real opener is found.
        qputenv("PATH", c.exit ? QFile::encodeName(bin) + ":/usr/bin:/bin" : QFile::encodeName(bin));
        presenter.clear();
        const int logged = int(Mylog::ReadLast(2000).size());
        SavedDocument::Open(document);
        // The opener's end comes through the event loop; the opener's process is gone after it.
        EXPECT_TRUE(QTest::qWaitFor([] { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); }))
            << c.name;
        QCoreApplication::processEvents();
        if (c.exit) {
            QFile given(bin + QStringLiteral("/given"));
            EXPECT_TRUE(given.open(QIODevice::ReadOnly)) << c.name;
            EXPECT_EQ(QString::fromUtf8(given.readAll()), document) << c.name;
        }
        EXPECT_EQ(presenter.texts(), c.told ? QStringList{SavedDocument::NotOpenedText(document)} : QStringList())
            << c.name;
        const auto records = Mylog::ReadLast(2000);
        EXPECT_EQ(int(records.size()) > logged, c.told) << c.name;
        if (c.told && !records.isEmpty()) {
            EXPECT_EQ(records[0].category, QStringLiteral("OpenFileError"));
            if (c.exit)
                EXPECT_TRUE(records[0].message.contains(QStringLiteral("no method available"))) << c.name;
        }
    }
    // The box names the whole path of the file.
    EXPECT_TRUE(SavedDocument::NotOpenedText(document).contains(QDir::toNativeSeparators(document)));
}
