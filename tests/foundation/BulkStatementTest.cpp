/*
 * BulkStatement runs a statement prepared once, taking its values by position as a list and
 * stepping its rows, and these tests hold it to QSqlQuery on the same public connection. Each
 * value must be stored and read back exactly as the Qt driver stores and reads it, and each
 * failure must carry the driver's error text. Two more tests drive QueryListModel, which reads its
 * rows in pages. One closes every connection while a list still has unread rows, and the list must
 * read on after Reopen. The other checks that a list holds only its opening rows until a far row
 * is asked for.
 */
#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "foundation/query/QueryListModel.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QUuid>

class BulkStatementTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // db() is called before any test touches dmPublic, and its result is not kept.
        db();
        // No declared type: a value keeps the storage class it was bound with.
        ASSERT_TRUE(
            dmPublic->ExecSQL(QStringLiteral("create table T_Bulk (ID integer primary key, V, U unique)"), false));
    }
    // Runs sql on the public connection and returns column 0 of each row as text, in the query's
    // order. A failed exec is recorded as a test failure and yields an empty list.
    QStringList stored(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(dmPublic->Database());
        EXPECT_TRUE(q.exec(sql));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

// Whatever a bulk path binds is stored as QSqlQuery stores it, and whatever it reads comes back as QSqlQuery reads
// it: the same storage class and bytes, the same variant type, value and nullness.
TEST_F(BulkStatementTest, BindsAndReadsAsTheQtDriverDoes)
{
    // The milliseconds are set so that any difference in how the two paths bind the fraction shows
    // in the stored text.
    QDateTime moment(QDate(2024, 5, 1), QTime(8, 3, 4, 5));
    // Null and empty strings kept apart, a typed null, integers of several widths up to the
    // unsigned 64-bit maximum, a float, blobs with an embedded zero byte and empty, date and time
    // kinds, and a null UUID.
    const QList<QVariant> values{
        QVariant(),
        QVariant(QString()),
        QVariant(QString(QLatin1String(""))),
        QVariant(QStringLiteral("白菜 O'Brien\r\n")),
        QVariant(QMetaType::fromType<QString>()),
        QVariant(7),
        QVariant(true),
        QVariant(uint(5)),
        QVariant(qlonglong(1) << 40),
        QVariant(12.5),
        QVariant(QByteArray("\x00\x01z", 3)),
        QVariant(QByteArray()),
        QVariant(moment),
        QVariant(QDateTime()),
        QVariant(QDate(2024, 5, 1)),
        QVariant(QTime(8, 3, 4)),
        QVariant(QUuid()),
        QVariant(Q_UINT64_C(18446744073709551615)),
    };
    QSqlQuery qt(dmPublic->Database());
    ASSERT_TRUE(qt.prepare(QStringLiteral("insert into T_Bulk (ID, V) values (?, ?)")));
    BulkStatement bulk(dmPublic->Database(), QStringLiteral("insert into T_Bulk (ID, V) values (?, ?)"));
    ASSERT_TRUE(bulk.isValid());
    // QSqlQuery writes the even IDs and BulkStatement the odd ones, so value i lands in rows 2i
    // and 2i+1 and each pair can be compared.
    for (int i = 0; i < values.size(); ++i) {
        qt.bindValue(0, 2 * i);
        qt.bindValue(1, values[i]);
        ASSERT_TRUE(qt.exec()) << i;
        ASSERT_TRUE(bulk.exec({2 * i + 1, values[i]})) << i;
    }
    // typeof and quote give the storage class and a literal of the stored bytes in one string. For
    // example, value 5 (the int 7) compares row 10, written by Qt, with row 11, written by the
    // bulk path.
    const QStringList rows = stored(QStringLiteral("select typeof(V) || ' ' || quote(V) from T_Bulk order by ID"));
    ASSERT_EQ(rows.size(), 2 * values.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(rows[2 * i + 1], rows[2 * i]) << "value " << i << ": " << rows[2 * i].toStdString();

    QSqlQuery read(dmPublic->Database());
    read.setForwardOnly(true);
    // Forward-only like the bulk read, so both walk the result once in ID order.
    ASSERT_TRUE(read.exec(QStringLiteral("select ID, V from T_Bulk order by ID")));
    BulkStatement bulkRead(dmPublic->Database(), QStringLiteral("select ID, V from T_Bulk order by ID"));
    // An empty list runs the select with nothing bound.
    ASSERT_TRUE(bulkRead.exec({}));
    EXPECT_EQ(bulkRead.columnNames(), (QStringList{"ID", "V"}));
    int count = 0;
    while (read.next()) {
        ASSERT_TRUE(bulkRead.next());
        for (int c = 0; c < 2; ++c) {
            const QVariant a = read.value(c), b = bulkRead.value(c);
            EXPECT_EQ(b.typeId(), a.typeId()) << "row " << count << " column " << c;
            EXPECT_EQ(b.isNull(), a.isNull()) << "row " << count;
            EXPECT_EQ(b, a) << "row " << count;
            // QString equality counts a null and an empty string as equal, so nullness is compared
            // on its own.
            if (a.typeId() == QMetaType::QString)
                EXPECT_EQ(b.toString().isNull(), a.toString().isNull()) << "row " << count;
        }
        ++count;
    }
    // Past the last row, next() stays false and sets no error.
    EXPECT_FALSE(bulkRead.next());
    EXPECT_FALSE(bulkRead.lastError().isValid());
    EXPECT_EQ(count, 2 * values.size());
}

// A failure reads as QSqlQuery's would, so that the logs say the same.
TEST_F(BulkStatementTest, FailuresCarryTheDriversTexts)
{
    // Returns the error text QSqlQuery gives for sql and values. When prepare fails, that
    // failure's text is returned and nothing is executed.
    const auto qtError = [](const QString &sql, const QVariantList &values) {
        QSqlQuery q(dmPublic->Database());
        if (q.prepare(sql)) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            q.exec();
        }
        return q.lastError().text();
    };
    // The same statement and values through BulkStatement, returning its last error text.
    const auto bulkError = [](const QString &sql, const QVariantList &values) {
        BulkStatement b(dmPublic->Database(), sql);
        b.exec(values);
        return b.lastError().text();
    };
    // Row 1 with U 'x' makes the first two cases collide, one on the unique U and one on the
    // primary key.
    ASSERT_TRUE(dmPublic->ExecSQL(QStringLiteral("insert into T_Bulk (ID, U) values (1, 'x')"), false));
    // A unique violation, a primary-key clash, a missing table, more values than placeholders, and
    // two statements in one string.
    const std::pair<QString, QVariantList> failures[] = {
        {QStringLiteral("insert into T_Bulk (U) values (?)"), {QStringLiteral("x")}},
        {QStringLiteral("insert into T_Bulk (ID) values (?)"), {1}},
        {QStringLiteral("insert into T_Nothing values (?)"), {1}},
        {QStringLiteral("insert into T_Bulk (U) values (?)"), {1, 2}},
        {QStringLiteral("select 1; select 2"), {}},
    };
    for (const auto &[sql, values] : failures) {
        const QString expected = qtError(sql, values);
        // Each case must really fail under Qt, so two empty texts cannot pass the comparison.
        EXPECT_FALSE(expected.isEmpty()) << sql.toStdString();
        EXPECT_EQ(bulkError(sql, values).toStdString(), expected.toStdString());
    }
}

// Maintenance closes the connection under a list that is still reading: its statement is released (the file
// closes), and the list reads on from the connection opened again, every row once and in order.
TEST_F(BulkStatementTest, ListsReadOnAfterTheConnectionWasClosedUnderThem)
{
    // 600 rows, so part of the result is still unread after the list opens, which the heldCount
    // assertion confirms.
    ASSERT_TRUE(dmPublic->ExecSQL(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                       "insert into T_Bulk (ID, V) select i, 'v' || i from n"),
        false));
    QueryListModel list;
    ASSERT_TRUE(list.open(QStringLiteral("select ID, V from T_Bulk order by ID")));
    ASSERT_EQ(list.heldCount(), QueryListModel::OpeningRows);
    // A second statement, executed but never stepped, is still open when the connection closes.
    BulkStatement pending(dmPublic->Database(), QStringLiteral("select ID from T_Bulk"));
    ASSERT_TRUE(pending.exec({}));

    // After CloseAll the named connection reports no error of its own, while the pending
    // statement's next() fails and leaves an error set.
    dmPublic->CloseAll();
    EXPECT_FALSE(QSqlDatabase::database(QStringLiteral("adoConn"), false).lastError().isValid());
    EXPECT_FALSE(pending.next());
    EXPECT_TRUE(pending.lastError().isValid());
    // Once the connection is open again, the list must reach 600 rows holding IDs 1 to 600 in
    // order, none repeated or skipped.
    ASSERT_TRUE(dmPublic->Reopen());

    ASSERT_EQ(list.rowCount(), 600);
    for (int row = 0; row < 600; ++row)
        ASSERT_EQ(list.valueAt(row, 0).toInt(), row + 1);
    EXPECT_EQ(list.recordCount(), 600);
}

// A window that shows a screen of rows reads only those when it opens, and the page of a row as its grid reaches it.
TEST_F(BulkStatementTest, ListsReadTheirOpeningRowsFirst)
{
    ASSERT_TRUE(dmPublic->ExecSQL(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                       "insert into T_Bulk (ID, V) select i, 'v' || i from n"),
        false));
    QueryListModel list;
    // Opening reads 40 rows, yet recordCount and rowCount already report all 300.
    list.setOpeningRows(40);
    ASSERT_TRUE(list.open(QStringLiteral("select ID from T_Bulk order by ID desc")));
    EXPECT_EQ(list.recordCount(), 300);
    EXPECT_EQ(list.rowCount(), 300);
    EXPECT_EQ(list.heldCount(), 40);
    // Row 299 in descending order is ID 1. Asking for it reads the page that holds it, from row
    // FetchSize to row 299.
    EXPECT_EQ(list.value(299, QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(list.heldCount(), 40 + 300 - QueryListModel::FetchSize);  // the last page, rows 256 to 299
}
