#pragma once
// A temporary program folder laid out like a new installation (database, settings files, working folders), with
// the scripted presenter installed, the registry stand-in in the folder and the clock given back afterwards. The
// dictionaries start empty, so that a test sees only the rows it writes, unless a fixture asks for the starter rows
// a new installation has.
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/ShownScripts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "foundation/data/PublicDM.h"

class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder with a trailing "/".
    QString folder() const;
    QString path(const QString &relative) const { return folder() + relative; }
    // Opens the data module on the folder's database (no compaction unless asked).
    TdmPublic &db(bool compact = false);
    // The column names of a table of the folder's database, in table order.
    QStringList columnsOf(const QString &table);
    void writeFile(const QString &relative, const QByteArray &bytes) const;
    QByteArray readFile(const QString &relative) const;

    ScriptedPresenter presenter;
    // The scripts the test runs inside its windows; each must have run by the end of the test.
    ShownScripts shownScripts;
    // Set before SetUp: the database gets the starter rows of a new installation.
    bool withStarterData = false;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TdmPublic> dm_;
};
