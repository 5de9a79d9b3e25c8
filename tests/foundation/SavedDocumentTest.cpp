// A written file handed to the desktop's opener: a fake xdg-open on PATH answers as the real one does, and whenever
// it tells (by its exit) that no program took the file, or cannot be started at all, the operator reads where the
// file lies and the log keeps the opener's words.
#include "foundation/data/SavedDocument.h"
#include "foundation/settings/Mylog.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>

class SavedDocumentTest : public ProgramFolderTest
{
};

TEST_F(SavedDocumentTest, TheOperatorIsToldWhereAFileLiesWheneverNoProgramTookIt)
{
    const QString document = this->path(QStringLiteral("TMP/result073207.rtf"));
    writeFile(QStringLiteral("TMP/result073207.rtf"), "{\\rtf1}");
    int n = 0;
    for (const FakeDesktopOpener::Outcome &c : FakeDesktopOpener::Outcomes()) {
        const FakeDesktopOpener opener(this->path(QStringLiteral("bin%1").arg(++n)), c.exit);
        presenter.clear();
        const int logged = int(Mylog::ReadLast(2000).size());
        SavedDocument::Open(document);
        // The opener's end comes through the event loop.
        EXPECT_TRUE(FakeDesktopOpener::waitForEnd()) << c.name;
        if (c.exit)
            EXPECT_EQ(opener.given(), document) << c.name;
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
