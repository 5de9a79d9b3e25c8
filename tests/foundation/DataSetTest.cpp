/*
 * Drives TDataSet, an item model over one table of the program database, through the
 * program-folder fixture, which gives each test its database and a presenter that records
 * messages. Rows move through Browse, Insert and Edit states: append or a field change opens an
 * edit, post writes it and cancel undoes it. Hooks such as afterInsert, beforePost, onPostError
 * and onDeleteError let a form fill in fields, veto a post or handle a failed write. The tests
 * also cover calculated columns, open with a where clause and bound parameters, refresh, and
 * locate.
 */
#include "foundation/data/DataSet.h"
#include "foundation/data/PublicDM.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class DataSetTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // db() is called before setTable, so the connection the data set reads through exists
        // first.
        db();
        ds.setTable(QStringLiteral("T_GreatKind"));
    }
    QString scalar(const QString &sql, const QVariantList &params = {}) { return db().Scalar(sql, params); }
    TDataSet ds;
};

TEST_F(DataSetTest, AppendEditCancelAndPostThroughTheModel)
{
    // Fatal mode makes every inconsistent model signal or index during the test fail it at once.
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(ds.open(QStringLiteral("order by SortNumber")));
    EXPECT_EQ(ds.rowCount(), 0);
    int inserted = 0;
    // The hook runs inside append and fills the key; without it the new row would have no
    // GreatKindID for the later query to find.
    ds.afterInsert = [&](TDataSet &d) {
        ++inserted;
        d.setFieldValue(QStringLiteral("GreatKindID"), QStringLiteral("100000"));
    };
    ASSERT_TRUE(ds.append());
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(ds.state(), TDataSet::State::Insert);
    // The lowercase name still resolves, so field lookup ignores case.
    const int nameCol = ds.fieldIndex(QStringLiteral("greatkind"));
    ASSERT_GE(nameCol, 0);
    // Only the one setData below runs while the spy listens, so exactly one dataChanged is
    // expected.
    QSignalSpy changed(&ds, &QAbstractItemModel::dataChanged);
    // A name with quotes goes in as a bound value.
    EXPECT_TRUE(ds.setData(ds.index(0, nameCol), QStringLiteral("鲜'菜\"")));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(ds.state(), TDataSet::State::Browse);
    EXPECT_EQ(scalar(QStringLiteral("select GreatKind from T_GreatKind where GreatKindID='100000'")),
              QStringLiteral("鲜'菜\""));
    // The database's default came back into the row.
    EXPECT_EQ(ds.fieldText(QStringLiteral("IsLock")), QStringLiteral("0"));

    // Editing and cancelling restores the row and writes nothing.
    ASSERT_TRUE(ds.setFieldValue(QStringLiteral("GreatKind"), QStringLiteral("别的")));
    // Changing a field of a browsed row starts an edit by itself.
    EXPECT_EQ(ds.state(), TDataSet::State::Edit);
    ds.cancel();
    EXPECT_EQ(ds.data(ds.index(0, nameCol)).toString(), QStringLiteral("鲜'菜\""));

    // A cancelled insert leaves no row.
    ASSERT_TRUE(ds.append());
    // The first row is still there, so a second append makes two rows, and the cancel takes away
    // only the new one.
    EXPECT_EQ(ds.rowCount(), 2);
    ds.cancel();
    EXPECT_EQ(ds.rowCount(), 1);

    // An emptied field is stored as null.
    ds.setFieldValue(QStringLiteral("Remark"), QString());
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_GreatKind where Remark is null")), QStringLiteral("1"));
}

TEST_F(DataSetTest, PostErrorsGoToTheHandlerAndKeepTheRow)
{
    // The row is inserted before open, so appending the same key gives a primary-key clash on
    // post.
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values ('100000', 'a')"), false);
    ASSERT_TRUE(ds.open());
    bool duplicate = false;
    ds.onPostError = [&](TDataSet &, const QSqlError &e) {
        duplicate = TDataSet::isDuplicateKeyError(e);
        // KeepEditing makes post return false and leaves the row in Insert, so the user can
        // correct it.
        return TDataSet::PostErrorAction::KeepEditing;
    };
    ds.append();
    ds.setFieldValue(QStringLiteral("GreatKindID"), QStringLiteral("100000"));
    EXPECT_FALSE(ds.post());
    EXPECT_TRUE(duplicate);
    EXPECT_EQ(ds.state(), TDataSet::State::Insert);

    // A check of the form abandons the post silently.
    ds.beforePost = [](TDataSet &) { return false; };
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(ds.state(), TDataSet::State::Insert);
    ds.cancel();
}

TEST_F(DataSetTest, ARowDeletedMeanwhileIsReportedAndReread)
{
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values ('100000', 'a'), "
                                "('100001', 'b')"),
                 false);
    ASSERT_TRUE(ds.open(QStringLiteral("order by GreatKindID")));
    // The row is deleted behind the data set's back after open; the edit below is on row 0, which
    // no longer exists in the table.
    db().ExecSQL(QStringLiteral("delete from T_GreatKind where GreatKindID='100000'"), false);
    ds.setFieldValue(QStringLiteral("GreatKind"), QStringLiteral("x"));
    EXPECT_FALSE(ds.post());
    // The failure goes to the presenter as a message, not to onPostError, and the data set rereads
    // and shows the one row left.
    EXPECT_EQ(presenter.lastText(), QStringLiteral("您修改的数据已经变动，系统将取消您的修改操作，并重新刷新数据！"));
    EXPECT_EQ(ds.state(), TDataSet::State::Browse);
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST_F(DataSetTest, DeleteOfARowInUseIsRefused)
{
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values ('100000', 'a')"), false);
    // The child row points at GreatKindID 100000, so the database refuses both deleting and
    // renumbering the parent.
    db().ExecSQL(QStringLiteral("insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind) "
                                "values ('100000', '100000', 'b')"),
                 false);
    ASSERT_TRUE(ds.open());
    QString error;
    ds.onDeleteError = [&](TDataSet &, const QSqlError &e) { error = e.text(); };
    EXPECT_FALSE(ds.remove());
    // ClassifyPostError reads the driver's error text and sorts it into a kind; a reference from
    // another table gives Referenced.
    EXPECT_EQ(TdmPublic::ClassifyPostError(error), TdmPublic::PostErrorKind::Referenced);
    EXPECT_EQ(ds.recordCount(), 1);
    // Renumbering it is refused as well.
    ds.onPostError = [&](TDataSet &, const QSqlError &e) {
        error = e.text();
        return TDataSet::PostErrorAction::KeepEditing;
    };
    ds.setFieldValue(QStringLiteral("GreatKindID"), QStringLiteral("100009"));
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(TdmPublic::ClassifyPostError(error), TdmPublic::PostErrorKind::Referenced);
    ds.cancel();

    // Once the child row is gone, the same remove goes through.
    db().ExecSQL(QStringLiteral("delete from T_LittleKind"), false);
    EXPECT_TRUE(ds.remove());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_GreatKind")), QStringLiteral("0"));
}

TEST_F(DataSetTest, CalculatedFieldsAndRefreshKeepTheCurrentRow)
{
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values ('1', 'a'), ('2', 'b'), "
                                "('3', 'c')"),
                 false);
    // The calculator gets the data set and a row number and derives its value from stored fields;
    // it is added before open.
    ds.addCalculatedField(QStringLiteral("Upper"),
                          [](const TDataSet &d, int row) { return d.text(row, QStringLiteral("GreatKind")).toUpper(); });
    ASSERT_TRUE(ds.open(QStringLiteral("where GreatKindID <> ? order by GreatKindID"), {QStringLiteral("9")}));
    // The calculated field becomes one extra column after the stored ones.
    EXPECT_EQ(ds.columnCount(), ds.storedFieldCount() + 1);
    EXPECT_EQ(ds.text(1, QStringLiteral("upper")), QStringLiteral("B"));
    // A calculated column is read-only in the model.
    EXPECT_FALSE(ds.flags(ds.index(0, ds.fieldIndex(QStringLiteral("Upper")))) & Qt::ItemIsEditable);
    // Row 2 holds ID 3. The insert of ID 0 below sorts first and shifts it to row 3, yet refresh
    // keeps it current.
    ds.setCurrentRow(2);
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values ('0', 'z')"), false);
    ASSERT_TRUE(ds.refresh());
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.fieldText(QStringLiteral("GreatKindID")), QStringLiteral("3"));
    // The value match ignores case too: "Z" finds the stored "z", now at row 0.
    EXPECT_EQ(ds.locate(QStringLiteral("greatkind"), QStringLiteral("Z")), 0);
}
