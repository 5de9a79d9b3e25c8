// The query windows' base: the condition builder, the SQL list model and the window with its count, sending state
// and splitter; the stored colour numbers.
#include "foundation/settings/AppError.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/Savepoint.h"
#include "foundation/query/QueryCondition.h"
#include "foundation/query/QueryListModel.h"
#include "foundation/query/SelectRewrite.h"
#include "foundation/text/WinColor.h"
#include "foundation/query/forms/QueryForm.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/SqliteShell.h"
#include "tests/support/Tasks.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStyle>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <sqlite3.h>

namespace {

// A query window over the fixture table.
class FixtureQuery : public TFrmQueryForm
{
public:
    std::function<void()> onSend;
    QStringList clicks;
    QString condition;  // of the next query

protected:
    void btnQueryClick() override
    {
        ADOQuery1->setUniqueOrder(true);
        ADOQuery1->open(QStringLiteral("select * from T_Fixture ") + condition + QStringLiteral(" order by ID"));
    }
    void tbSendClick() override
    {
        if (onSend)
            onSend();
    }
    void tbEditClick() override { clicks << QStringLiteral("edit"); }
    void GridDoubleClick() override { clicks << QStringLiteral("double"); }
};

}  // namespace

class QueryFormTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("create table T_Fixture (ID integer primary key, Name text collate "
                                                "nocase, Kind text collate nocase, CheckDate text, Rate real)"),
                                 false));
    }
    void addRows(int n)
    {
        QSqlQuery q(db().Database());
        db().Database().transaction();
        q.prepare(QStringLiteral("insert into T_Fixture (Name, Kind, CheckDate, Rate) values (?, ?, ?, ?)"));
        for (int i = 0; i < n; ++i) {
            q.addBindValue(QStringLiteral("名称%1").arg(i));
            q.addBindValue(i % 2 ? QStringLiteral("a") : QStringLiteral("b"));
            q.addBindValue(QStringLiteral("2010-06-01 08:00:00"));
            q.addBindValue(i + 0.5);
            ASSERT_TRUE(q.exec());
        }
        db().Database().commit();
    }
    void addRow(const QString &name, const QString &kind, const QString &date)
    {
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_Fixture (Name, Kind, CheckDate) values (?, ?, ?)"),
                                 false, {name, kind, date}));
    }
    // The fixture's query window at a size of its own, shown and queried.
    static std::unique_ptr<FixtureQuery> queried()
    {
        auto w = std::make_unique<FixtureQuery>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(800, 400);
        w->show();
        w->btnQuery->click();
        EXPECT_TRUE(Tasks::WaitAll());
        return w;
    }
    // T_Keyed, with indexes on Day and Name: days shared by a few rows, some without one; shifts and names with
    // NULLs among them.
    void addKeyedRows(int n)
    {
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("create table T_Keyed (ID integer primary key, Day text, Shift integer, "
                                                "Name text collate nocase)"),
                                 false));
        for (const char *index : {"create index IX_Keyed_Day on T_Keyed (Day)",
                                  "create index IX_Keyed_Name on T_Keyed (Name)"})
            ASSERT_TRUE(db().ExecSQL(QString::fromLatin1(index), false));
        Savepoint work(db().Database());
        QSqlQuery q(db().Database());
        q.prepare(QStringLiteral("insert into T_Keyed (Day, Shift, Name) values (?, ?, ?)"));
        for (int i = 0; i < n; ++i) {
            q.addBindValue(i % 97 == 5 ? QVariant() : QVariant(QDate(2020, 1, 1).addDays(i / 7).toString(Qt::ISODate)));
            q.addBindValue(i % 5 == 0 ? QVariant() : QVariant(i % 3));
            q.addBindValue(i % 41 == 0 ? QVariant() : QVariant(QStringLiteral("名称%1").arg(i % 50)));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(work.commit());
    }
    // Collects the statements the list starts on its connection into `started` (null: no longer).
    static void traceStatements(QueryListModel &list, QStringList *started)
    {
        sqlite3_trace_v2(
            BulkStatement::Handle(list.database()), started ? SQLITE_TRACE_STMT : 0,
            [](unsigned, void *log, void *, void *sql) {
                static_cast<QStringList *>(log)->append(QString::fromUtf8(static_cast<const char *>(sql)));
                return 0;
            },
            started);
    }
    // A click on the caption of the window's column "Name".
    static void clickNameCaption(FixtureQuery &w)
    {
        QHeaderView *header = w.cxGrid1->horizontalHeader();
        const int column = w.ADOQuery1->columnOfField("Name");
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    }
    QStringList namesFound(const QueryCondition &c)
    {
        QueryListModel list;
        EXPECT_TRUE(list.open(QStringLiteral("select Name from T_Fixture") + c.where() + QStringLiteral(" order by ID"),
                              c.values()));
        QStringList names;
        for (int r = 0; r < list.recordCount(); ++r)
            names << list.text(r, QStringLiteral("Name"));
        return names;
    }
};

TEST_F(QueryFormTest, ConditionClausesBecomeTextValuesAndRows)
{
    addRow(QStringLiteral("O'Brien 果园"), QStringLiteral("全部"), QStringLiteral("2010-06-29 10:00:00"));
    addRow(QStringLiteral("菜场50%"), QStringLiteral("a"), QStringLiteral("2010-06-30 00:00:00"));
    addRow(QStringLiteral("菜场"), QStringLiteral("A"), QStringLiteral("2010-06-30 23:59:00"));
    addRow(QStringLiteral("果园"), QStringLiteral("b"), QStringLiteral("2010-07-01 00:00:00"));
    addRow(QStringLiteral("日"), QStringLiteral("b"), QStringLiteral("2010-06-30"));

    const QDate june30(2010, 6, 30);
    struct Case {
        const char *name;
        QueryCondition condition;
        QString text;
        QVariantList values;
        QStringList found;
    };
    const QStringList all{"O'Brien 果园", "菜场50%", "菜场", "果园", "日"};
    const QList<Case> cases{
        {"nothing", QueryCondition(), "", {}, all},
        {"from date takes the day itself", QueryCondition().fromDate("CheckDate", june30), "CheckDate >= ?",
         {"2010-06-30"}, {"菜场50%", "菜场", "果园", "日"}},
        {"to date takes the whole last day", QueryCondition().toDate("CheckDate", june30), "CheckDate < ?",
         {"2010-07-01"}, {"O'Brien 果园", "菜场50%", "菜场", "日"}},
        {"null dates add nothing", QueryCondition().fromDate("CheckDate", QDate()).toDate("CheckDate", QDate()), "",
         {}, all},
        {"a quote is a plain character", QueryCondition().contains("Name", "O'Brien"), "Name like ?",
         {"%O'Brien%"}, {"O'Brien 果园"}},
        {"contains", QueryCondition().containsIfChosen("Name", "果园"), "Name like ?", {"%果园%"},
         {"O'Brien 果园", "果园"}},
        {"全部 and blanks are no filter",
         QueryCondition().containsIfChosen("Name", "全部").equalsIfChosen("Kind", "  ").equalsIfChosen("Kind", ""), "",
         {}, all},
        {"全部 as a value is searched when asked", QueryCondition().equals("Kind", "全部"), "Kind = ?", {"全部"},
         {"O'Brien 果园"}},
        {"equals without case", QueryCondition().equalsIfChosen("Kind", "a"), "Kind = ?", {"a"}, {"菜场50%", "菜场"}},
        {"clauses in the caller's order, an own clause in parentheses",
         QueryCondition().equals("Kind", "b").add("Name = ? or Name = ?", {"日", "菜场"}).toDate("CheckDate", june30),
         "Kind = ? and (Name = ? or Name = ?) and CheckDate < ?", {"b", "日", "菜场", "2010-07-01"}, {"日"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.condition.text(), c.text);
        EXPECT_EQ(c.condition.where(), c.text.isEmpty() ? QString() : " where " + c.text);
        EXPECT_EQ(c.condition.values(), c.values);
        EXPECT_EQ(namesFound(c.condition), c.found);
    }
    // Conditions join.
    QueryCondition both = QueryCondition().equals("Kind", "a");
    both.append(QueryCondition().contains("Name", "50%"));
    EXPECT_EQ(both.text(), "Kind = ? and Name like ?");
    EXPECT_EQ(namesFound(both), QStringList{"菜场50%"});
}

TEST_F(QueryFormTest, ListCountsFromTheSelectAndReadsRowsAsNeeded)
{
    addRows(600);
    {
        // The model's contract, on a list the first read holds whole (the tester fetches inside a reset).
        QueryListModel small;
        QAbstractItemModelTester tester(&small, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_TRUE(small.open("select * from T_Fixture where ID > ?", {590}));
        ASSERT_TRUE(small.reopen());
        EXPECT_EQ(small.rowCount(), 10);
    }
    QueryListModel list;
    list.setCaption("Name", "名称");
    list.setHidden("CheckDate");
    list.addCalculatedField("Double", [](const QueryListModel &m, int row) {
        return m.value(row, "Rate").toDouble() * 2;
    });
    list.setDisplayText("Kind", [](const QVariant &v) { return v.toString() == "a" ? "甲" : "乙"; });
    list.setStyleHook([](const QueryListModel &m, int row, const QString &field, int role) -> QVariant {
        if (role == Qt::ForegroundRole && field == "Rate" && m.value(row, "Rate").toDouble() > 1)
            return QColor(Qt::red);
        return {};
    });
    ASSERT_TRUE(list.open("select * from T_Fixture where ID > ? order by ID", {1}));
    EXPECT_EQ(list.recordCount(), 599);
    EXPECT_EQ(list.rowCount(), 599);
    EXPECT_EQ(list.heldCount(), QueryListModel::OpeningRows);

    EXPECT_EQ(list.columnCount(), 5);  // ID, Name, Kind, Rate, Double
    EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), "名称");
    EXPECT_EQ(list.headerData(3, Qt::Horizontal).toString(), "Rate");
    EXPECT_EQ(list.fieldOfColumn(4), "Double");
    EXPECT_EQ(list.columnOfField("checkdate"), -1);
    EXPECT_EQ(list.data(list.index(0, 2)).toString(), "甲");  // ID 2 is the second row written: kind "a"
    EXPECT_EQ(list.data(list.index(0, 3)).toString(), "1.5");
    EXPECT_EQ(list.data(list.index(0, 4)).toString(), "3");
    EXPECT_EQ(list.data(list.index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(list.data(list.index(0, 2), Qt::ForegroundRole).isValid());
    EXPECT_EQ(list.text(0, "CheckDate"), "2010-06-01 08:00:00");  // hidden fields are read by name

    // A far row is read with its page; nothing beyond the last row.
    EXPECT_EQ(list.value(400, "ID").toInt(), 402);
    EXPECT_EQ(list.heldCount(), QueryListModel::OpeningRows + QueryListModel::FetchSize);
    EXPECT_FALSE(list.value(599, "ID").isValid());

    // Only some fields, in their order.
    list.setVisibleFields({"Rate", "Name", "Nothing"});
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.fieldOfColumn(0), "Rate");
}

TEST(QueryListCount, CountsWithoutTheFinalOrderUnlessALimitFollowsIt)
{
    const struct {
        const char *select;
        const char *counted;
    } cases[] = {
        {"select * from T where a = ? order by b desc, c", "select * from T where a = ? "},
        {"select * from T ORDER BY b", "select * from T "},
        {"select * from T where id in (select id from U order by x)", "select * from T where id in (select id from U order by x)"},
        {"select * from T order by b limit 10", "select * from T order by b limit 10"},
        {"select recorder from T", "select recorder from T"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectRewrite::CountedPart(QString::fromUtf8(c.select)), QString::fromUtf8(c.counted)) << c.select;
}

TEST(QueryListOrder, SortsByAColumnFirstAndReversesTermByTerm)
{
    const struct {
        const char *select;
        int column;
        Qt::SortOrder order;
        const char *sorted;
        const char *reversed;  // empty: cannot be read from the end
    } cases[] = {
        {"select * from T where a = ? order by b desc, c", 2, Qt::AscendingOrder,
         "select * from T where a = ? ORDER BY 3, b desc, c", "select * from T where a = ? ORDER BY b ASC, c DESC"},
        {"select * from T", 0, Qt::DescendingOrder, "select * from T ORDER BY 1 DESC", ""},
        {"select * from T order by b limit 10", 1, Qt::AscendingOrder,
         "SELECT * FROM (select * from T order by b limit 10) ORDER BY 2", ""},
        // Commas and parentheses inside texts and calls, NULLs placed explicitly.
        {"select iif(v = 1, 'a,b) order by', 'c') as w from T order by T.d DESC, x nulls first", 0,
         Qt::DescendingOrder,
         "select iif(v = 1, 'a,b) order by', 'c') as w from T ORDER BY 1 DESC, T.d DESC, x nulls first",
         "select iif(v = 1, 'a,b) order by', 'c') as w from T ORDER BY T.d ASC, x DESC NULLS LAST"},
        {"select x from T where id in (select id from U order by y) order by x, coalesce(y, 0)", 0,
         Qt::AscendingOrder,
         "select x from T where id in (select id from U order by y) ORDER BY 1, x, coalesce(y, 0)",
         "select x from T where id in (select id from U order by y) ORDER BY x DESC, coalesce(y, 0) DESC"},
    };
    for (const auto &c : cases) {
        const QString select = QString::fromUtf8(c.select);
        EXPECT_EQ(SelectRewrite::OrderedBy(select, c.column, c.order), QString::fromUtf8(c.sorted)) << c.select;
        EXPECT_EQ(SelectRewrite::Reversed(select), QString::fromUtf8(c.reversed)) << c.select;
    }
}

// A list of more rows than it holds gives every row right, read from either end and in any order, in its own
// order or sorted by a column, and holds no more than its pages.
TEST_F(QueryFormTest, LongListReadsEveryRowRightWithinItsPages)
{
    constexpr int held = QueryListModel::MaxPages * QueryListModel::FetchSize;
    constexpr int n = held + 700;
    addRows(n);  // ID i + 1 is named 名称i, kind "a" for odd i, rate i + 0.5
    QList<int> byKind;
    for (int id = 2; id <= n; id += 2)
        byKind << id;
    for (int id = 1; id <= n; id += 2)
        byKind << id;
    QList<int> newestFirst;
    for (int id = n; id >= 1; --id)
        newestFirst << id;
    const struct {
        const char *name;
        const char *select;
        bool unique;
        const char *sortBy;  // a caption's click on this field, the second one
        QList<int> ids;
    } cases[] = {
        {"its own order, read from both ends", "select * from T_Fixture order by Kind, ID", true, nullptr, byKind},
        {"sorted by a column", "select * from T_Fixture order by Kind, ID", true, "Rate", newestFirst},
        {"an order that may tie, read from its start", "select * from T_Fixture order by ID desc", false, nullptr,
         newestFirst},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QueryListModel list;
        list.setUniqueOrder(c.unique);
        ASSERT_TRUE(list.open(QString::fromUtf8(c.select)));
        if (c.sortBy) {
            list.sort(list.columnOfField(QString::fromUtf8(c.sortBy)), Qt::AscendingOrder);
            list.sort(list.columnOfField(QString::fromUtf8(c.sortBy)), Qt::DescendingOrder);
        }
        ASSERT_EQ(list.rowCount(), n);
        EXPECT_EQ(list.recordCount(), n);
        const int id = list.fieldIndex(QStringLiteral("ID"));
        const auto right = [&](int row) { return list.valueAt(row, id).toInt() == c.ids[row]; };
        EXPECT_TRUE(right(n - 1));
        for (int row = 0; row < n; ++row)
            ASSERT_TRUE(right(row)) << row;
        EXPECT_LE(list.heldCount(), held);
        for (int row = n - 1; row >= 0; --row)
            ASSERT_TRUE(right(row)) << row;
        for (const int row : {n / 2, 17, n - 300, 2 * QueryListModel::FetchSize + 5, n / 3, n - 1, 0})
            ASSERT_TRUE(right(row)) << row;
        EXPECT_LE(list.heldCount(), held);
        EXPECT_FALSE(list.valueAt(n, id).isValid());
    }
}

// The rows the select gives changed under a list that reads no more: the next page it reads finds their new number
// on its snapshot of the file, and the grid is told once the call has returned.
TEST_F(QueryFormTest, ListTakesTheNewCountWhenItsRowsChangedUnderIt)
{
    addRows(600);
    QueryListModel list;
    ASSERT_TRUE(list.open("select ID from T_Fixture order by ID"));
    EXPECT_EQ(list.value(599, "ID").toInt(), 600);  // read to its end: the list holds no statement any more
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("delete from T_Fixture where ID > 500"), false));
    QSignalSpy counted(&list, &QueryListModel::recordCountChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    EXPECT_EQ(list.value(300, "ID").toInt(), 301);
    EXPECT_EQ(list.recordCount(), 500);
    EXPECT_FALSE(list.value(550, "ID").isValid());
    EXPECT_EQ(counted.count(), 0);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(counted.count(), 1);
    EXPECT_EQ(counted.at(0).at(0).toInt(), 500);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(list.rowCount(), 500);
}

// A list of one page ends its statement once its opening rows are read: its connection then sees what another
// program writes, and writes after it (a statement left reading keeps the connection on its snapshot of the file).
// Its further rows are read when they are reached, from the file as it is then.
TEST_F(QueryFormTest, AListOfOnePageLeavesItsConnectionOnTheFilesNewestState)
{
    addRows(100);
    QueryListModel list;
    ASSERT_TRUE(list.open("select * from T_Fixture order by ID"));
    EXPECT_EQ(list.heldCount(), QueryListModel::OpeningRows);
    SqliteShell other(TdmPublic::DatabasePath());
    other.run(QStringLiteral("insert into T_Fixture (Name) values ('另一个程序');"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_Fixture")), QStringLiteral("101"));
    EXPECT_TRUE(db().ExecSQL(QStringLiteral("insert into T_Fixture (Name) values ('本程序')"), false));
    EXPECT_EQ(list.recordCount(), 100);
    for (int row = 0; row < 100; ++row)
        ASSERT_EQ(list.value(row, QStringLiteral("ID")).toInt(), row + 1);
    EXPECT_EQ(list.recordCount(), 102);
    EXPECT_EQ(list.text(101, QStringLiteral("Name")), QStringLiteral("本程序"));
}

// A window's list of many pages leaves its statement reading while the grid rests. Another program commits, and a
// save through the data module, a piece of work or a single statement, still goes through; the list reads on from
// where it was, every row in its place.
TEST_F(QueryFormTest, ASaveGoesThroughWhileALongListReadsOnAfterAnotherProgramCommitted)
{
    addRows(1000);
    const auto shown = queried();
    FixtureQuery &w = *shown;
    w.cxGrid1->setFocus();
    while (w.currentRow() <= QueryListModel::FetchSize)
        QTest::keyClick(w.cxGrid1, Qt::Key_PageDown);
    ASSERT_LT(w.ADOQuery1->heldCount(), 1000);  // its statement is still reading

    SqliteShell other(TdmPublic::DatabasePath());
    other.run(QStringLiteral("insert into T_Fixture (Name) values ('另一个程序');"));
    {
        Savepoint work(db().Database(), QStringLiteral("save"), Savepoint::Start::Immediate);
        ASSERT_TRUE(work.isActive()) << work.errorText().toStdString();
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("update T_Fixture set Kind = 'c' where ID = 2"), false));
        ASSERT_TRUE(work.commit()) << work.errorText().toStdString();
    }
    other.run(QStringLiteral("insert into T_Fixture (Name) values ('另一个程序');"));
    EXPECT_TRUE(db().ExecSQL(QStringLiteral("insert into T_Fixture (Name) values ('本程序')"), false));

    const int id = w.ADOQuery1->columnOfField(QStringLiteral("ID"));
    const auto shownRight = [&] {
        for (int row = w.cxGrid1->rowAt(0); row >= 0 && row <= w.currentRow(); ++row)
            if (w.cxGrid1->model()->index(row, id).data().toInt() != row + 1)
                return false;
        return true;
    };
    while (w.currentRow() < 3 * QueryListModel::FetchSize) {
        QTest::keyClick(w.cxGrid1, Qt::Key_PageDown);
        ASSERT_TRUE(shownRight()) << w.currentRow();
    }
    QTest::keyClick(w.cxGrid1, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.cxGrid1->model()->index(w.currentRow(), id).data().toInt(), w.RecordCount());
    w.btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(w.lblRecordNum->text(), "共1003条记录");
}

// Where the order tells every row apart and an index leads it, a far page is sought by its keys instead of stepping
// there: after Ctrl+End, a jump into the middle, a walk back from there and a jump anywhere give the rows of the
// plain statement, also with NULLs in the order's terms, descending and ascending terms mixed, and a caption's
// sort by an indexed column of many equal values ahead of the order.
TEST_F(QueryFormTest, FarPagesOfAnIndexedOrderAreSoughtByTheirKeys)
{
    constexpr int n = 6000;  // more rows than a list holds
    addKeyedRows(n);
    const struct {
        const char *name;
        const char *select;
        const char *count;   // the count statement the caller hands over, if any
        const char *sortBy;  // a caption's click on this field, descending
    } cases[] = {
        {"descending with NULLs last, then ascending", "select * from T_Keyed order by Day desc, Shift, ID", nullptr,
         nullptr},
        {"ascending, NULLs placed explicitly, counted by a count statement of its own",
         "select T_Keyed.ID, Name, Day, Shift from T_Keyed order by T_Keyed.Day, Shift desc nulls first, T_Keyed.ID "
         "desc",
         "select count(*) from T_Keyed", nullptr},
        {"sorted by an indexed column of many equal names", "select * from T_Keyed order by Day desc, Shift, ID", nullptr,
         "Name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QueryListModel list;
        list.setUniqueOrder(true);
        ASSERT_TRUE(list.open(QString::fromUtf8(c.select), {}, c.count ? QString::fromUtf8(c.count) : QString()));
        if (c.sortBy)
            list.sort(list.columnOfField(QString::fromUtf8(c.sortBy)), Qt::DescendingOrder);
        ASSERT_EQ(list.rowCount(), n);
        QStringList expected;
        for (const QString &v : db().GetValueList(QStringLiteral("select ID from (") + list.statement() +
                                                      QLatin1Char(')'),
                                                  QStringLiteral("ID")))
            expected << v;
        ASSERT_EQ(expected.size(), n);
        const int id = list.fieldIndex(QStringLiteral("ID"));
        const auto right = [&](int row) { return list.valueAt(row, id).toString() == expected[row]; };

        QStringList started;
        traceStatements(list, &started);
        EXPECT_TRUE(right(n - 1));  // Ctrl+End
        started.clear();
        EXPECT_TRUE(right(n / 2));  // a jump into rows never read
        EXPECT_TRUE(std::any_of(started.begin(), started.end(),
                                [](const QString &sql) { return sql.contains(QLatin1String("LIMIT 1 OFFSET")); }))
            << started.join(QLatin1Char('\n')).toStdString();
        for (int row = n / 2; row >= n / 2 - 3 * QueryListModel::FetchSize; --row)
            ASSERT_TRUE(right(row)) << row;
        for (const int row : {17, n - 300, n / 3, 2 * n / 3 + 11, n / 2 + 5, 0, n - 1})
            ASSERT_TRUE(right(row)) << row;
        for (int row = 0; row < n; ++row)
            ASSERT_TRUE(right(row)) << row;
        EXPECT_LE(list.heldCount(), QueryListModel::MaxPages * QueryListModel::FetchSize);
        traceStatements(list, nullptr);
    }
}

// A scroll bar dragged over a long list, down from the top or up from its end, reaches the screens of its middle by
// counting along the index from the rows it read before (not from an end), and shows the rows of the plain
// statement, NULLs and rows sharing a day among them.
TEST_F(QueryFormTest, ADraggedScrollBarCountsFromTheRowsReadBefore)
{
    constexpr int n = 80000;
    addKeyedRows(n);
    const QString select = QStringLiteral("select * from T_Keyed order by Day desc, Shift, ID");
    const QStringList expected = db().GetValueList(select, QStringLiteral("ID"));
    ASSERT_EQ(expected.size(), n);
    constexpr int steps = 20, screen = 40;
    for (const bool up : {false, true}) {
        SCOPED_TRACE(up ? "up from the end" : "down from the top");
        QueryListModel list;
        list.setUniqueOrder(true);
        ASSERT_TRUE(list.open(select));
        const int id = list.fieldIndex(QStringLiteral("ID"));
        const auto shownRight = [&](int top) {
            for (int row = top; row < qMin(n, top + screen); ++row)
                if (list.valueAt(row, id).toString() != expected[row])
                    return false;
            return true;
        };
        QStringList started;
        traceStatements(list, &started);
        for (int step = 0; step <= steps; ++step) {
            const int top = (n - screen) * (up ? steps - step : step) / steps;
            ASSERT_TRUE(shownRight(top)) << top;
        }
        traceStatements(list, nullptr);
        // The list's order runs by days, newest first: counted on from a day read before, or back from it.
        const QLatin1String counted(up ? "WHERE likelihood(qlist_key0 > ?" : "WHERE likelihood(qlist_key0 < ?");
        EXPECT_GE(std::count_if(started.begin(), started.end(),
                                [&](const QString &sql) {
                                    return sql.contains(QLatin1String("LIMIT 1 OFFSET")) && sql.contains(counted);
                                }),
                  steps / 4)
            << started.join(QLatin1Char('\n')).toStdString();
    }
}

// A click on a caption sorts the window's list by that column, a second one the other way round: the count stays,
// the first row is current and no column is selected. A reopened list keeps the order, a new query comes in its
// select's own; Ctrl+End and Ctrl+Home go to the last and first row.
TEST_F(QueryFormTest, CaptionClicksSortTheListAndCtrlEndGoesToItsLastRow)
{
    addRows(300);
    const auto shown = queried();
    FixtureQuery &w = *shown;
    QHeaderView *header = w.cxGrid1->horizontalHeader();
    const int nameColumn = w.ADOQuery1->columnOfField("Name");
    const auto clickCaption = [&] {
        clickNameCaption(w);
        ASSERT_TRUE(Tasks::WaitAll());
    };
    const auto names = [&](int first, int rows) {
        QStringList out;
        for (int r = first; r < first + rows; ++r)
            out << w.cxGrid1->model()->index(r, nameColumn).data().toString();
        return out;
    };
    clickCaption();
    EXPECT_EQ(names(0, 3), QStringList({"名称0", "名称1", "名称10"}));
    EXPECT_EQ(header->sortIndicatorSection(), nameColumn);
    EXPECT_EQ(w.lblRecordNum->text(), "共300条记录");
    EXPECT_EQ(w.currentRow(), 0);
    for (const QModelIndex &selected : w.cxGrid1->selectionModel()->selectedIndexes())
        EXPECT_EQ(selected.row(), 0);

    clickCaption();
    EXPECT_EQ(names(0, 3), QStringList({"名称99", "名称98", "名称97"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(w.lblRecordNum->text(), "共300条记录");

    w.ReopenList();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(names(0, 1), QStringList({"名称99"}));
    EXPECT_EQ(header->sortIndicatorSection(), nameColumn);

    QTest::keyClick(w.cxGrid1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.currentRow(), 299);
    EXPECT_EQ(names(298, 2), QStringList({"名称1", "名称0"}));
    QTest::keyClick(w.cxGrid1, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.currentRow(), 0);

    w.btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(names(0, 2), QStringList({"名称0", "名称1"}));
    EXPECT_EQ(header->sortIndicatorSection(), -1);
}

// The list's query runs beside the window: held at its first step, the window's event loop goes on, the count
// says that it queries, the grid keeps the rows it showed and what reads them (print, export, send) waits. Released,
// the new rows land with their count.
TEST_F(QueryFormTest, AQueryRunsBesideTheWindowAndLandsItsRows)
{
    addRows(300);
    const auto shown = queried();
    FixtureQuery &w = *shown;
    addRows(10);
    {
        Tasks::HeldStep hold;
        w.btnQuery->click();
        ASSERT_TRUE(hold.waitHeld());
        bool fired = false;
        QTimer::singleShot(0, &w, [&fired] { fired = true; });
        EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }));
        EXPECT_TRUE(w.ADOQuery1->isBusy());
        EXPECT_EQ(w.lblRecordNum->text(), "正在查询...");
        EXPECT_EQ(w.cxGrid1->viewport()->cursor().shape(), Qt::BusyCursor);
        EXPECT_EQ(w.cxGrid1->model()->rowCount(), 300);
        EXPECT_EQ(w.cxGrid1->model()->index(5, w.ADOQuery1->columnOfField("Name")).data().toString(), "名称5");
        for (QToolButton *b : {w.tbPrint, w.tbPrintAll, w.tbSaveto, w.tbSend})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_FALSE(w.ADOQuery1->isBusy());
    EXPECT_EQ(w.lblRecordNum->text(), "共310条记录");
    EXPECT_EQ(w.cxGrid1->model()->index(309, w.ADOQuery1->columnOfField("Name")).data().toString(), "名称9");
    EXPECT_NE(w.cxGrid1->viewport()->cursor().shape(), Qt::BusyCursor);
    for (QToolButton *b : {w.tbPrint, w.tbPrintAll, w.tbSaveto, w.tbSend})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// A query or a caption's click while a query runs supersedes it: the one running ends without landing, and only
// the last one asked for lands (a sort after a new select sorts that select).
TEST_F(QueryFormTest, ALaterQueryOrSortSupersedesTheOneRunning)
{
    addRows(300);
    const auto shown = queried();
    FixtureQuery &w = *shown;
    const int nameColumn = w.ADOQuery1->columnOfField("Name");
    const auto clickCaption = [&] { clickNameCaption(w); };
    const auto firstNames = [&] {
        QStringList out;
        for (int r = 0; r < 2; ++r)
            out << w.cxGrid1->model()->index(r, nameColumn).data().toString();
        return out;
    };
    struct Case {
        const char *name;
        std::function<void()> first, then;
        QStringList names;
        const char *count;
    };
    const Case cases[] = {
        {"query after query", [&] { w.btnQuery->click(); },
         [&] {
             w.condition = QStringLiteral("where Kind = 'a'");
             w.btnQuery->click();
         },
         {"名称1", "名称3"}, "共150条记录"},
        {"sort after query", [&] { w.btnQuery->click(); }, clickCaption, {"名称1", "名称101"}, "共150条记录"},
        {"sorts after sort", clickCaption,
         [&] {
             clickCaption();  // ascending again
             clickCaption();
         },
         {"名称99", "名称97"}, "共150条记录"},
        {"query after sort", clickCaption,
         [&] {
             w.condition.clear();
             w.btnQuery->click();
         },
         {"名称0", "名称1"}, "共300条记录"},
    };
    for (const Case &c : cases) {
        QSignalSpy landed(w.ADOQuery1, &QAbstractItemModel::modelReset);
        {
            Tasks::HeldStep hold;
            c.first();
            ASSERT_TRUE(hold.waitHeld()) << c.name;
            c.then();
        }
        ASSERT_TRUE(Tasks::WaitAll());
        EXPECT_EQ(landed.count(), 1) << c.name;
        EXPECT_EQ(firstNames(), c.names) << c.name;
        EXPECT_EQ(w.lblRecordNum->text(), QString::fromUtf8(c.count)) << c.name;
        EXPECT_EQ(w.currentRow(), 0) << c.name;
    }
}

// Closing the window while its query runs ends the query: nothing lands, and the list's reader goes back without a
// statement once the worker has let it go, so that maintenance may close the connections.
TEST_F(QueryFormTest, ClosingTheWindowDuringAQueryEndsIt)
{
    addRows(300);
    QPointer<FixtureQuery> w = new FixtureQuery;
    w->show();
    {
        Tasks::HeldStep hold;
        w->btnQuery->click();
        ASSERT_TRUE(hold.waitHeld());
        EXPECT_EQ(TdmPublic::WorkerConnectionCount(), 1);
        EXPECT_TRUE(w->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(w.isNull());
    }
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(TdmPublic::WorkerConnectionCount(), 0);
    for (const QString &reader : QSqlDatabase::connectionNames().filter(QStringLiteral("list-")))
        EXPECT_EQ(sqlite3_next_stmt(BulkStatement::Handle(QSqlDatabase::database(reader, false)), nullptr), nullptr)
            << reader.toStdString();
}

TEST_F(QueryFormTest, ListResumesWhenItsStatementIsAbortedAndReportsAFailedSelect)
{
    addRows(600);
    QueryListModel list;
    ASSERT_TRUE(list.open("select ID from T_Fixture order by ID"));
    // Maintenance closes every connection of the program, the lists' too, and ends their statements.
    db().CloseAll();
    list.fetchAll();
    ASSERT_EQ(list.rowCount(), 600);
    for (int r = 0; r < 600; ++r)
        ASSERT_EQ(list.value(r, "ID").toInt(), r + 1);
    EXPECT_EQ(list.recordCount(), 600);

    QSignalSpy opened(&list, &QueryListModel::opened);
    EXPECT_FALSE(list.open("select * from T_Missing"));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(list.recordCount(), 0);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(list.lastError().isValid());
}

// An export walks every row in list order on a statement of its own, without keeping them. The list reads on
// afterwards, also when the walk ended with an exception or its statement had been aborted.
TEST_F(QueryFormTest, ListWalksItsRowsOnceAndReadsOnAfterwards)
{
    addRows(600);
    QueryListModel list;
    ASSERT_TRUE(list.open("select ID, Name from T_Fixture order by ID"));
    const auto walk = [&list](int stopAt = -1) {
        QList<int> ids;
        const bool read = list.forEachRow([&](int row, const BulkStatement *live) {
            if (row == stopAt)
                throw AppError(QStringLiteral("stop"));
            ids << (live ? live->value(0) : list.valueAt(row, 0)).toInt();
            EXPECT_EQ(ids.size(), row + 1);
        });
        EXPECT_TRUE(read);
        return ids;
    };
    QList<int> all;
    for (int id = 1; id <= 600; ++id)
        all << id;

    EXPECT_EQ(walk(), all);
    EXPECT_EQ(list.heldCount(), QueryListModel::OpeningRows);
    EXPECT_EQ(list.value(400, "Name").toString(), "名称400");

    EXPECT_THROW(walk(500), AppError);
    EXPECT_EQ(list.value(550, "ID").toInt(), 551);

    // Maintenance closes every connection of the program, the lists' too, and ends their statements.
    db().CloseAll();
    EXPECT_EQ(walk(), all);
    ASSERT_EQ(list.rowCount(), 600);
    EXPECT_EQ(list.value(599, "ID").toInt(), 600);
    EXPECT_EQ(walk(), all);
}

TEST_F(QueryFormTest, WindowCountsAfterEveryFillAndShowsItsTools)
{
    addRows(37);
    FixtureQuery w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w.lblRecordNum->text(), "记录数：");
    w.btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(w.lblRecordNum->text(), "共37条记录");
    EXPECT_EQ(w.currentRow(), 0);
    addRows(1);
    w.RunQuery();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(w.lblRecordNum->text(), "共38条记录");

    for (QToolButton *b : {w.tbAdd, w.tbEdit, w.tbDelete, w.tbSend, w.tbPrint, w.tbPrintAll, w.tbSaveto, w.tbExit})
        EXPECT_TRUE(w.IsToolButtonVisible(b)) << b->objectName().toStdString();
    EXPECT_FALSE(w.IsToolButtonVisible(w.tbImport));
    EXPECT_EQ(w.tbImport->text(), "导入");
    w.tbEdit->click();
    emit w.cxGrid1->doubleClicked(w.cxGrid1->model()->index(3, 1));
    EXPECT_EQ(w.clicks, QStringList({"edit", "double"}));

    // Any item model: the count follows its rows.
    QStandardItemModel table(3, 2);
    w.setListModel(&table);
    EXPECT_EQ(w.lblRecordNum->text(), "共38条记录");  // until the model is filled
    table.appendRow(new QStandardItem("x"));
    EXPECT_EQ(w.lblRecordNum->text(), "共4条记录");
    table.removeRows(0, 4);
    EXPECT_EQ(w.lblRecordNum->text(), "共0条记录");
    EXPECT_EQ(w.currentRow(), -1);

    // The splitter hides and shows the query panel.
    w.show();
    QToolButton *splitter = w.AddQuerySplitter();
    EXPECT_EQ(splitter->objectName(), "cxSplitter1");
    EXPECT_EQ(splitter->toolTip(), "隐藏查询窗体");
    splitter->click();
    EXPECT_FALSE(w.pnlQuery->isVisible());
    EXPECT_EQ(splitter->toolTip(), "显示查询窗体");
    splitter->click();
    EXPECT_TRUE(w.pnlQuery->isVisible());
    EXPECT_EQ(splitter->toolTip(), "隐藏查询窗体");
}

TEST_F(QueryFormTest, ColumnsFitTheirTextsAndWidenForRowsReadLater)
{
    addRows(600);
    // A long name among the rows the grid reads only as it scrolls on.
    const QString late = QStringLiteral("某某县农产品质量安全检验检测站城东分站");
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("update T_Fixture set Name = ? where ID = 500"), false, {late}));
    FixtureQuery w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    // A text shows whole when it fits between the item's margins.
    const QFontMetrics metrics(w.cxGrid1->font());
    const int margin = w.cxGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.cxGrid1) + 1;
    const auto fits = [&](const char *field, const QString &text) {
        return metrics.horizontalAdvance(text) + 2 * margin <= w.cxGrid1->columnWidth(w.ADOQuery1->columnOfField(field));
    };
    EXPECT_TRUE(fits("CheckDate", QStringLiteral("2010-06-01 08:00:00")));
    EXPECT_TRUE(fits("Name", QStringLiteral("名称63")));
    ASSERT_FALSE(fits("Name", late));  // not read yet
    // The grid reaches the row: its page is read, and the column widens once the grid is done with it.
    EXPECT_EQ(w.ADOQuery1->data(w.ADOQuery1->index(499, w.ADOQuery1->columnOfField("Name"))).toString(), late);
    EXPECT_FALSE(fits("Name", late));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(fits("Name", late));
}

TEST_F(QueryFormTest, SendingRefusesTheCloseUntilTheUploadHasFinished)
{
    QPointer<FixtureQuery> w = new FixtureQuery;
    std::function<void(int, int)> progress;
    std::function<void(int)> finished;
    QList<int> codes;
    w->onSend = [&] {
        progress = w->ProgressHandler();
        finished = w->ResultHandler([&](int code) { codes << code; });
    };
    w->show();
    w->tbSend->click();
    EXPECT_TRUE(w->IsSending());
    EXPECT_FALSE(w->tbSend->isEnabled());
    EXPECT_FALSE(w->close());
    EXPECT_EQ(presenter.texts(), QStringList{"正在发送数据，请等候..."});

    w->gauge->setValue(40);
    progress(5, 0);
    EXPECT_EQ(w->gauge->value(), 40);
    progress(1, 4);
    EXPECT_EQ(w->gauge->value(), 25);
    progress(2, 3);
    EXPECT_EQ(w->gauge->value(), 66);

    finished(7);
    EXPECT_EQ(codes, QList<int>{7});
    EXPECT_FALSE(w->IsSending());
    EXPECT_TRUE(w->tbSend->isEnabled());
    EXPECT_EQ(w->gauge->value(), 0);
    EXPECT_TRUE(w->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());  // freed on close

    // Late callbacks of a window that is gone do nothing.
    progress(1, 2);
    finished(0);
    EXPECT_EQ(codes, QList<int>{7});
}

TEST_F(QueryFormTest, AnExceptionWhileStartingTheUploadEndsIt)
{
    FixtureQuery w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.onSend = [] { throw AppError("连接失败"); };
    w.tbSend->click();
    EXPECT_FALSE(w.IsSending());
    EXPECT_TRUE(w.tbSend->isEnabled());
    EXPECT_EQ(presenter.texts(), QStringList{"上传失败，请检查系统设置！"});
    EXPECT_TRUE(w.close());
}

TEST(WinColor, StoredNumbersAndSystemColours)
{
    struct Case {
        QString text;
        QColor color;
    };
    const QList<Case> cases{
        {"255", QColor(255, 0, 0)},
        {"16711680", QColor(0, 0, 255)},
        {"15780518", QColor(0xA6, 0xCA, 0xF0)},
        {"-2147483624", QApplication::palette().color(QPalette::ToolTipBase)},
        {"2147483672", QApplication::palette().color(QPalette::ToolTipBase)},  // the same, unsigned
        {"-2147483643", QApplication::palette().color(QPalette::Base)},       // the window background
        {"abc", QColor(0, 0x80, 0)},                                            // unreadable: the default
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(WinColor::ToColor(WinColor::ReadNumber(c.text, 0x008000)), c.color);
    }
    EXPECT_EQ(WinColor::ReadNumber("-2147483624", 0), WinColor::InfoBackground);
    EXPECT_EQ(WinColor::FromColor(QColor(1, 2, 3)), 0x030201);
    EXPECT_EQ(WinColor::FromColor(QColor(Qt::red)), WinColor::Red);
}
