// The entrustment documents through the real bridge and library: the task dialog and its notice, the sample
// registration sheet, the check report of a record or an entrustment and the consignment form, read back as text;
// the pairing of items and samples into the documents' records as tables of cases.
#include "tests/reports/ReportsFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/ShowReport.h"
#include "reports/ProxyDocuments.h"
#include "reports/ReportLib.h"
#include "tests/support/Keyboard.h"
#include "tests/support/RtfReader.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <functional>

using namespace reportslib;

namespace {

// The keys of the two entrustments that SetUp inserts.
const QString ProxyA = QStringLiteral("{11111111-0000-0000-0000-000000000001}");
const QString ProxyB = QStringLiteral("{11111111-0000-0000-0000-000000000002}");

// Filled slots of each record of a data set (fields whose text is not empty).
QList<int> filledPerRecord(const RtfDataSet &set)
{
    // Counts the non-empty fields of each row, e.g. {"项目5", "GB 5", "", ""} counts 2. A "───" mark
    // counts as filled.
    QList<int> out;
    for (const QStringList &row : set.rows) {
        int n = 0;
        for (const QString &v : row)
            n += v.isEmpty() ? 0 : 1;
        out << n;
    }
    return out;
}

// Item 2 has no standard, which makes the pairing mark an empty value; all others have "GB i".
QList<ProxyItem> someItems(int n)
{
    QList<ProxyItem> items;
    for (int i = 1; i <= n; ++i)
        items << ProxyItem{QStringLiteral("项目%1").arg(i), i == 2 ? QString() : QStringLiteral("GB %1").arg(i)};
    return items;
}

// The cell that follows the label's cell in a document's text (cells end with a tab, rows with a line break).
QString cellAfter(const QString &text, const QString &label)
{
    // A match counts only at the start of the text or right after a tab or line break, so a label
    // that merely ends a longer cell (e.g. "X样品名称\t") is passed over and the search goes on.
    const QString head = label + QLatin1Char('\t');
    for (qsizetype at = text.indexOf(head); at >= 0; at = text.indexOf(head, at + 1)) {
        if (at > 0 && text.at(at - 1) != QLatin1Char('\n') && text.at(at - 1) != QLatin1Char('\t'))
            continue;
        const qsizetype from = at + head.size();
        return text.mid(from, text.indexOf(QLatin1Char('\t'), from) - from);
    }
    // A missing label gives a marker that names it, so the failing comparison shows which label
    // was not found.
    return QStringLiteral("<no %1>").arg(label);
}

}  // namespace

TEST(ProxyDocumentPairing, ItemsAndSamplesFillTheRecordsOfTheirDataSets)
{
    // Task notice: two items a record, a last record with only A.
    const struct {
        int items;
        QList<int> filled;
    } notices[] = {{0, {}}, {1, {2}}, {4, {4, 4}}, {5, {4, 4, 2}}};
    for (const auto &c : notices) {
        const RtfDataSet set = CheckTranItems(someItems(c.items));
        EXPECT_EQ(set.name, QStringLiteral("dstCheckTran"));
        EXPECT_EQ(filledPerRecord(set), c.filled) << c.items << " items";
    }
    const RtfDataSet five = CheckTranItems(someItems(5));
    // Item 2's empty standard comes out as "───" and is counted as filled.
    EXPECT_EQ(five.rows[0], (QStringList{"项目1", "GB 1", "项目2", "───"}));  // a value that is empty is marked
    EXPECT_EQ(five.rows[2], (QStringList{"项目5", "GB 5", "", ""}));        // an unfilled B stays empty

    // Consignment form: twelve items a record, one record even without items.
    const struct {
        int items;
        QList<int> filled;
    } consigns[] = {{0, {0}}, {12, {24}}, {13, {24, 2}}};
    for (const auto &c : consigns)
        EXPECT_EQ(filledPerRecord(ConsignItems(someItems(c.items))), c.filled) << c.items << " items";
    const RtfDataSet thirteen = ConsignItems(someItems(13));
    // Field 11 is the twelfth project and field 12 the first standard, so a record lists all its
    // projects before all its standards; item 13 thus sits at 0 and its standard at 12 of the
    // second record.
    EXPECT_EQ(thirteen.fields.value(11), QStringLiteral("CheckProjectL"));
    EXPECT_EQ(thirteen.fields.value(12), QStringLiteral("CheckStandardA"));
    EXPECT_EQ(thirteen.rows[1].value(0), QStringLiteral("项目13"));
    EXPECT_EQ(thirteen.rows[1].value(12), QStringLiteral("GB 13"));

    // Registration sheet: sample k in slot (k mod perRow) + 1, nine fields a slot named by stem and slot.
    QList<RegisteredSample> samples;
    // Numbers are zero-padded to four digits, so i = 15 gives "A260015"; only the fifteenth sample
    // is flagged kept.
    for (int i = 1; i <= 15; ++i)
        samples << RegisteredSample{"26A001", "2026-12-01", "鲜样", "绿源", "王五", QStringLiteral("A26%1").arg(i, 4, 10, QLatin1Char('0')),
                                    "白菜", "1kg", i == 15};
    const RtfDataSet sheet = SampleRegRecords(samples, 7);
    // Seven slots of nine fields make 63 fields, from cno1 to k7. Fifteen samples fill records of
    // 7, 7 and 1; each slot of an unkept sample leaves its ninth field empty, hence 7 × 8 = 56,
    // while the last record's one kept sample fills all 9.
    EXPECT_EQ(sheet.fields.size(), 63);
    EXPECT_EQ(sheet.fields.first(), QStringLiteral("cno1"));
    EXPECT_EQ(sheet.fields.last(), QStringLiteral("k7"));
    EXPECT_EQ(filledPerRecord(sheet), (QList<int>{56, 56, 9}));
    // The fifteenth sample (index 14, 14 mod 7 = 0) is in slot 1 of the third record, so its
    // number is field 5 and its kept mark "√" field 8.
    EXPECT_EQ(sheet.rows[2].value(5), QStringLiteral("A260015"));
    EXPECT_EQ(sheet.rows[2].value(8), QStringLiteral("√"));
    EXPECT_EQ(sheet.rows[0].value(8), QString());
    // With no slots a record there is nothing to place, and no rows come back.
    EXPECT_TRUE(SampleRegRecords(samples, 0).rows.isEmpty());

    // Lists: one break after the given value, never a trailing one.
    EXPECT_EQ(JoinValues({"a", "b", "c"}, 2, ", "), QStringLiteral("a, b\r\nc"));
    EXPECT_EQ(JoinValues({"a", "b"}, 2, ","), QStringLiteral("a,b"));
    EXPECT_EQ(JoinValues({}, 5, ","), QString());
}

class ProxyDocumentsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // The clock is fixed, so each document's file name ends in 261214102030 (which document()
        // checks), and the task dialog offers this day when nothing is stored.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)));
        exec(QStringLiteral("INSERT INTO T_CHECKUNIT (CheckUnitID, CheckUnit, Address, Zip, Tel, Fax, Email) VALUES "
                            "('U1', '城东检测站', '东环路1号', '510000', '020-1234', '020-5678', 'lab@example.cn')"));
        const QString proxy = QStringLiteral(
            "INSERT INTO T_CheckProxy (CheckProxyID, CheckProxyNo, ProxyCompany, ProxyLinkman, SampleState, GetDate, "
            "ProduceDate, BatchNo, CheckFee, IsQuick, IsKeepSample, CheckUnit, GiveProject, GiveAdvice, ValidPeriod, "
            "ReportNum, PayDate, Spec) VALUES (?, ?, ?, '赵六', ?, ?, NULL, ?, ?, ?, ?, '城东检测站', ?, ?, '7天', ?, "
            "'2026-12-11', NULL)");
        // A: a company with a quote, a fee of 120, urgent, not kept, subcontract text and two
        // reports. B: a thirty-character state, a fee of "0", kept, no subcontract text and no
        // report count.
        exec(proxy, {ProxyA, "26A001", "绿源'公司", "鲜样", "2026-12-01", "B-77", "120", 1, 0, "农残", "同意", 2});
        exec(proxy, {ProxyB, "26A002", "华南肉联", "冷冻样品，外包装完好无破损，温度记录齐全，共三十字", "2026-12-02 08:30:00",
                     QString(), "0", 0, 1, QString(), QString(), 0});
        // Seven samples of A, entered out of number order, one without amount; one of B (kept).
        const QString sample =
            QStringLiteral("INSERT INTO T_CheckProxySample (CheckProxyID, SampleName, SampleNo, SampleNum) VALUES (?, ?, ?, ?)");
        const char *names[] = {"白菜", "农家'土'鸡蛋", "芹菜", "菠菜", "番茄", "黄瓜", "茄子"};
        // Sample 2 is entered first, so entry order differs from number order; sample 4 gets no
        // amount.
        const int order[] = {2, 1, 3, 4, 5, 6, 7};
        for (int i = 0; i < 7; ++i)
            exec(sample, {ProxyA, QString::fromUtf8(names[order[i] - 1]), QStringLiteral("A26000%1").arg(order[i]),
                          order[i] == 4 ? QString() : QStringLiteral("%1kg").arg(order[i])});
        // This sample of B falls inside A's registration range by its number, and the sheet lists
        // it after A's seven, in entry order.
        exec(sample, {ProxyB, "猪肉", "A2600035-abcdefghijklmnop", "2kg"});  // 25 characters, between 3 and 4
        // This number lies outside the A range of the registration test.
        exec(sample, {ProxyB, "牛肉", "B260001", "1kg"});
        const QString item = QStringLiteral(
            "INSERT INTO T_CheckProxyDetails (ProxyDetailsID, CheckProxyID, CheckProject, CheckStandard) VALUES (?, ?, ?, ?)");
        // Five items of A, item 2 without a standard; thirteen items of B, one more than a
        // consignment record holds.
        for (int i = 1; i <= 5; ++i)
            exec(item, {QStringLiteral("a%1").arg(i), ProxyA, QStringLiteral("农药%1").arg(i),
                        i == 2 ? QString() : QStringLiteral("GB/T 5009.%1").arg(i)});
        for (int i = 1; i <= 13; ++i)
            exec(item, {QStringLiteral("b%1").arg(i), ProxyB, QStringLiteral("兽药%1").arg(i), QStringLiteral("NY %1").arg(i)});
    }

    // Food-check records of entrustment 26A001, entered out of bill-number order.
    void addRecords()
    {
        const QString record = QStringLiteral(
            "INSERT INTO T_FoodCheck (FoodCheckID, FarmID, BillNo, SampleName, SampleAmount, ProduceDate, BatchNo, "
            "ResultStandard, CheckVerdict, Company, SampleState, CheckProxyNo, weave, weaveDate, Assessor, CheckDate) "
            "VALUES (?, 'U1', ?, ?, ?, ?, ?, ?, ?, ?, '鲜', ?, '孙七', '2026-12-05 00:00:00', '', '2026-12-04 09:00:00')");
        // A default QVariant binds NULL, so these columns hold no value rather than an empty
        // string.
        const QVariant none;
        exec(record, {"R3", "J03", "芹菜", "3kg", "2026-11-03", "P3", "GB 2763", "合格", "乙", "26A001"});
        // R1 has the lowest bill number but is entered second, has no production date and holds
        // the placeholder verdict "<检测结论>".
        exec(record, {"R1", "J01", "白菜", "1kg", none, "P-001", "GB 2763-2021", "<检测结论>", "甲", "26A001"});
        exec(record, {"R2", "J02", "农家'土'鸡蛋", none, "2026-11-02", "P2", "", "", "", "26A001"});
        for (int i = 4; i <= 6; ++i)
            exec(record, {QStringLiteral("R%1").arg(i), QStringLiteral("J0%1").arg(i), QStringLiteral("样%1").arg(i),
                          QStringLiteral("%1kg").arg(i), none, none, "", "", "", "26A001"});
        // S1 belongs to another entrustment; neither it nor its item may appear in 26A001's
        // report.
        exec(record, {"S1", "K01", "散样", "1kg", none, none, "", "不合格", "丙", "26Z999"});
        const QString item = QStringLiteral(
            "INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, ResultValue, VerdictID) VALUES "
            "(?, ?, ?, ?, ?)");
        exec(item, {"i1", "R3", "敌敌畏", "0.01", 1});
        exec(item, {"i2", "R1", "乐果", "0.9", 2});
        exec(item, {"i3", "R1", "毒死蜱", "0.2", QVariant()});  // no verdict: stays with an empty one
        exec(item, {"i4", "S1", "瘦肉精", "阳性", 2});
    }

    // The text of the one document the last call opened.
    QString document(const QString &base)
    {
        // Exactly one file must have been opened, under TMP, named by base and the fixed clock; a
        // failing check still returns its text when one was opened.
        EXPECT_EQ(opener.opened.size(), 1);
        if (opener.opened.isEmpty())
            return {};
        EXPECT_TRUE(opener.opened.last().startsWith(path(QStringLiteral("TMP/") + base + QStringLiteral("261214102030"))))
            << opener.opened.last().toStdString();
        return RtfReader::ReadFile(opener.opened.last());
    }

    QString stored(const QString &column, const QString &key = ProxyA)
    {
        QSqlQuery q(db().adoConn());
        q.prepare(QStringLiteral("select %1 from T_CheckProxy where CheckProxyID = ?").arg(column));
        q.addBindValue(key);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    // Runs steps on the task dialog as soon as the library shows it (a zero-delay timer that looks for it).
    void onTaskDialog(std::function<void(QDialog &)> steps)
    {
        // Cleared on each call, so a test that shows the dialog twice checks the second showing by
        // itself.
        dialogSeen = false;
        auto *timer = new QTimer;
        // The QPointer turns null once the timer deletes itself, so TearDown deletes only a timer
        // that never found its dialog.
        poller = timer;
        // The tests start the timer before the call that shows the dialog and check dialogSeen
        // after it returns, so the timer fires while that call is still running.
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, steps] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == QLatin1String("frmCheckTran") && d->isVisible()) {
                    // The timer is stopped and released before the steps run, so that it cannot
                    // fire again while they click and type.
                    timer->stop();
                    timer->deleteLater();
                    dialogSeen = true;
                    steps(*d);
                    return;
                }
        });
        timer->start();
    }

    void TearDown() override
    {
        // Deleting the null left by a timer that already deleted itself does nothing.
        delete poller.data();
        ReportsTest::TearDown();
    }

    void checkReport(const QString &id, const QString &reportNo, bool byProxy)
    {
        // The byte arrays live until the call ends, so the export gets valid UTF-8 pointers.
        const QByteArray i = id.toUtf8(), r = reportNo.toUtf8();
        callExport<void (*)(const char *, const char *, bool)>("ShowRpGCCheckReport", i.constData(), r.constData(),
                                                               byProxy);
    }

    QPointer<QTimer> poller;
    bool dialogSeen = false;
};

TEST_F(ProxyDocumentsTest, TaskDialogOffersTodayStoresWhatItShowsAndMakesTheNotice)
{
    onTaskDialog([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("检测任务通知单"));
        auto *start = d.findChild<QDateEdit *>(QStringLiteral("dateStart"));
        auto *over = d.findChild<QDateEdit *>(QStringLiteral("dateOver"));
        auto *memo = d.findChild<QPlainTextEdit *>(QStringLiteral("memMemo"));
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        ASSERT_TRUE(start && over && memo && ok);
        EXPECT_EQ(ok->text(), QStringLiteral("任务通知单"));
        EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("取 消"));
        // With no stored dates the dialog offers today and ten days later.
        EXPECT_EQ(start->date(), QDate(2026, 12, 14));
        EXPECT_EQ(over->date(), QDate(2026, 12, 24));
        EXPECT_EQ(memo->toPlainText(), QString());
        // The memo keeps only TaskMemoWidth of the 250 characters.
        memo->setPlainText(QString(250, QLatin1Char('x')));
        EXPECT_EQ(memo->toPlainText().size(), TaskMemoWidth);  // the column's width
        // The dates typed a key at a time, with the separators, read as typed; then the memo, and OK.
        QApplication::setActiveWindow(&d);
        start->setFocus(Qt::MouseFocusReason);
        Keyboard::retype(QStringLiteral("2026-12-15"));
        Keyboard::press(Qt::Key_Tab);
        ASSERT_TRUE(Keyboard::holds(over));
        // Typed as "2027-1-20", it is stored and printed as 2027-01-20.
        Keyboard::type(QStringLiteral("2027-1-20"));
        Keyboard::press(Qt::Key_Tab);
        ASSERT_TRUE(Keyboard::holds(memo));
        // Ctrl+A selects the memo, so the typed text replaces the truncated one.
        Keyboard::press(Qt::Key_A, Qt::ControlModifier);
        Keyboard::type(QStringLiteral("加急'优先"));
        ok->click();
    });
    // The dialog's steps run inside this call, so by the time it returns the dialog has closed.
    TShowReport::ShowRpCheckTran(ProxyA);
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();
    // Dates are stored as yyyy-MM-dd and the memo's quote is stored as typed.
    EXPECT_EQ(stored(QStringLiteral("GiveTaskDate")), QStringLiteral("2026-12-15"));
    EXPECT_EQ(stored(QStringLiteral("FinishTaskDate")), QStringLiteral("2027-01-20"));
    EXPECT_EQ(stored(QStringLiteral("TaskMemo")), QStringLiteral("加急'优先"));

    const QString text = document(QStringLiteral("CheckConsign"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("检测任务通知单\n"))) << text.toStdString();
    EXPECT_EQ(cellAfter(text, QStringLiteral("下任务时间")), QStringLiteral("2026-12-15"));
    EXPECT_EQ(cellAfter(text, QStringLiteral("完成任务时间")), QStringLiteral("2027-01-20"));
    EXPECT_EQ(cellAfter(text, QStringLiteral("样品状态")), QStringLiteral("鲜样"));
    // Samples by number, the names and numbers broken once after the fifth; the amounts with "-" for none.
    EXPECT_EQ(cellAfter(text, QStringLiteral("样品名称")), QStringLiteral("白菜,农家'土'鸡蛋,芹菜,菠菜,番茄\n黄瓜,茄子"));
    EXPECT_EQ(cellAfter(text, QStringLiteral("样品编号")),
              QStringLiteral("A260001,A260002,A260003,A260004,A260005\nA260006,A260007"));
    // The amounts are not broken; sample 4 without an amount shows "-".
    EXPECT_EQ(cellAfter(text, QStringLiteral("样品数量")), QStringLiteral("1kg,2kg,3kg,-,5kg,6kg,7kg"));
    // The notice pairs items two a row, as CheckTranItems does, with the empty standard marked.
    EXPECT_TRUE(text.contains(QStringLiteral("\n农药1\tGB/T 5009.1\t农药2\t───\t\n农药3\tGB/T 5009.3\t农药4\tGB/T 5009.4\t\n"
                                             "农药5\tGB/T 5009.5\t\t\t\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("备注：加急'优先\n")));
}

TEST_F(ProxyDocumentsTest, TaskDialogShowsStoredValuesAndCancelWritesAndMakesNothing)
{
    // The stored finish date carries a midnight time and the memo a line break; both must come
    // back unchanged in the dialog.
    exec(QStringLiteral("UPDATE T_CheckProxy SET GiveTaskDate = '2026-11-01', FinishTaskDate = '2026-11-30 00:00:00', "
                        "TaskMemo = ? WHERE CheckProxyID = ?"),
         {QStringLiteral("第一行\n第二行"), ProxyA});
    onTaskDialog([](QDialog &d) {
        EXPECT_EQ(d.findChild<QDateEdit *>(QStringLiteral("dateStart"))->date(), QDate(2026, 11, 1));
        EXPECT_EQ(d.findChild<QDateEdit *>(QStringLiteral("dateOver"))->date(), QDate(2026, 11, 30));
        auto *memo = d.findChild<QPlainTextEdit *>(QStringLiteral("memMemo"));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("第一行\n第二行"));
        memo->setPlainText(QStringLiteral("不要保存"));
        // BitBtn2 cancels: the changed memo must not be written and no notice must be made.
        d.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    });
    TShowReport::ShowRpCheckTran(ProxyA);
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(stored(QStringLiteral("TaskMemo")), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(stored(QStringLiteral("FinishTaskDate")), QStringLiteral("2026-11-30 00:00:00"));
    EXPECT_TRUE(opener.opened.isEmpty());

    // OK keeps the memo exactly as shown: no line is added on each save.
    onTaskDialog([](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
    TShowReport::ShowRpCheckTran(ProxyA);
    EXPECT_EQ(stored(QStringLiteral("TaskMemo")), QStringLiteral("第一行\n第二行"));
    // Pressing OK rewrites the stored finish date without its midnight time.
    EXPECT_EQ(stored(QStringLiteral("FinishTaskDate")), QStringLiteral("2026-11-30"));
    // The notice prints dates without a midnight time.
    EXPECT_EQ(cellAfter(document(QStringLiteral("CheckConsign")), QStringLiteral("完成任务时间")), QStringLiteral("2026-11-30"));
}

TEST_F(ProxyDocumentsTest, AFailingTaskUpdateIsLoggedAndTheNoticeShowsTheStoredValues)
{
    // The trigger makes every update of T_CheckProxy fail, so OK cannot store what the dialog
    // shows.
    exec(QStringLiteral("CREATE TRIGGER NoTaskUpdate BEFORE UPDATE ON T_CheckProxy BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    onTaskDialog([](QDialog &d) {
        d.findChild<QPlainTextEdit *>(QStringLiteral("memMemo"))->setPlainText(QStringLiteral("新备注"));
        d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
    TShowReport::ShowRpCheckTran(ProxyA);
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();
    // The failed update is logged under ExcelSQLQueryError and is not shown to the user.
    ASSERT_FALSE(Mylog::ReadLast(0).isEmpty());
    EXPECT_EQ(Mylog::ReadLast(0).first().category, QStringLiteral("ExcelSQLQueryError"));
    // TaskMemo was never set, and a NULL reads back as an empty string.
    EXPECT_EQ(stored(QStringLiteral("TaskMemo")), QString());
    const QString text = document(QStringLiteral("CheckConsign"));
    // The notice is still made, from the stored values: with no task date and no memo, both print
    // as "───".
    EXPECT_EQ(cellAfter(text, QStringLiteral("下任务时间")), QStringLiteral("───"));
    EXPECT_TRUE(text.contains(QStringLiteral("备注：───\n")));

    // An entrustment that does not exist: the dialog, then no notice.
    opener.opened.clear();
    onTaskDialog([](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
    // A key with a quote and no entrustment still shows the dialog, but makes no notice and shows
    // no message.
    TShowReport::ShowRpCheckTran(QStringLiteral("{no-such'key}"));
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(ProxyDocumentsTest, RegistrationSheetListsTheRangeSevenToARecordWithValuesWhole)
{
    // Prefix A and numbers 260001 to 260007 pick the samples; 7 is the number of slots a record.
    TShowReport::ShowSampleRegistTable(QStringLiteral("A"), QStringLiteral("260001"), QStringLiteral("260007"), 7);
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();
    const QStringList lines = document(QStringLiteral("SampleRegist")).split(QLatin1Char('\n'));
    const QString longState = QStringLiteral("冷冻样品，外包装完好无破损，温度记录齐全，共三十字");
    // Entered order (AutoID); the sample of B is kept, dated without its time, its state and number whole.
    const QStringList expected{
        QStringLiteral("26A001\t2026-12-01\t鲜样\t绿源'公司\t\tA260002\t农家'土'鸡蛋\t2kg\t\t"),
        QStringLiteral("26A001\t2026-12-01\t鲜样\t绿源'公司\t\tA260001\t白菜\t1kg\t\t"),
        QStringLiteral("26A001\t2026-12-01\t鲜样\t绿源'公司\t\tA260003\t芹菜\t3kg\t\t"),
        QStringLiteral("26A001\t2026-12-01\t鲜样\t绿源'公司\t\tA260004\t菠菜\t\t\t"),
        QStringLiteral("26A001\t2026-12-01\t鲜样\t绿源'公司\t\tA260005\t番茄\t5kg\t\t"),
        QStringLiteral("26A001\t2026-12-01\t鲜样\t绿源'公司\t\tA260006\t黄瓜\t6kg\t\t"),
        QStringLiteral("26A001\t2026-12-01\t鲜样\t绿源'公司\t\tA260007\t茄子\t7kg\t\t"),
        QStringLiteral("26A002\t2026-12-02\t") + longState + QStringLiteral("\t华南肉联\t\tA2600035-abcdefghijklmnop\t猪肉\t2kg\t√\t")};
    // The sheet's first line is A260002, the first sample entered, not the lowest number.
    const int first = int(lines.indexOf(expected[0]));
    ASSERT_GE(first, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.mid(first, 8), expected);
    // The second record holds one sample and six empty slots; B260001 lies outside the range.
    EXPECT_EQ(lines.mid(first + 8, 6), QStringList(6, QStringLiteral("\t\t\t\t\t\t\t\t\t")));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("B260001")));

    // A range without samples: a sheet without rows.
    opener.opened.clear();
    // Prefix C matches no sample, so the sheet has no row, not even empty slots.
    TShowReport::ShowSampleRegistTable(QStringLiteral("C"), QStringLiteral("260001"), QStringLiteral("269999"), 7);
    EXPECT_FALSE(document(QStringLiteral("SampleRegist")).contains(QStringLiteral("\t\t\t\t\t\t\t\t\t")));

    // No slots a record: nothing, logged.
    opener.opened.clear();
    // Zero slots a record opens nothing and shows nothing, but is logged under ReportError.
    TShowReport::ShowSampleRegistTable(QStringLiteral("A"), QStringLiteral("260001"), QStringLiteral("260007"), 0);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(presenter.shown().isEmpty());
    EXPECT_EQ(Mylog::ReadLast(0).first().category, QStringLiteral("ReportError"));
}

TEST_F(ProxyDocumentsTest, CheckReportOfOneRecordAndOfAnEntrustment)
{
    addRecords();
    // The same export makes the report of record R1 by its key, then of entrustment 26A001 by its
    // number.
    checkReport(QStringLiteral("R1"), QStringLiteral("BG-2026-01"), false);
    const QString single = document(QStringLiteral("GCCheckReport"));
    opener.opened.clear();
    checkReport(QStringLiteral("26A001"), QStringLiteral("BG-2026-02"), true);
    const QString byProxy = document(QStringLiteral("GCCheckReport"));
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();

    const struct {
        const char *label, *single, *byProxy;
    } cases[] = {
        // The entrustment is looked up by number in both modes: a record key finds none.
        {"委托单位", "───", "绿源'公司"},
        {"委托书编号", "───", "26A001"},
        {"委托单位联系人", "───", "赵六"},
        {"规格型号", "───", "───"},
        {"分包项目及意见", "───", "农残 同意"},
        // The record's lists as they are; the entrustment's records by bill number, the numbers broken after the
        // fifth with ", ", amounts "-" when empty.
        {"样品名称", "白菜", "白菜,农家'土'鸡蛋,芹菜,样4,样5,样6"},
        {"样品编号", "J01", "J01, J02, J03, J04, J05\nJ06"},
        {"样品数量", "1kg", "1kg,-,3kg,4kg,5kg,6kg"},
        {"检测项目", "乐果,毒死蜱", "农药1,农药2,农药3,农药4,农药5"},
        {"检测单位", "城东检测站", "城东检测站"},
        {"判定依据", "GB 2763-2021", "GB 2763-2021"},
        // The first record by bill number gives the other fields; no production date prints the batch.
        {"生产日期/批号", "P-001", "P-001"},
        {"受检单位", "甲", "甲"},
        {"样品状态", "鲜", "鲜"},
        {"检验结论", " ", " "},
        {"送检日期", "───", "───"},
    };
    // Each label is checked in both documents, so one case shows how a field differs between a
    // record and an entrustment.
    for (const auto &c : cases) {
        EXPECT_EQ(cellAfter(single, QString::fromUtf8(c.label)), QString::fromUtf8(c.single)) << c.label;
        EXPECT_EQ(cellAfter(byProxy, QString::fromUtf8(c.label)), QString::fromUtf8(c.byProxy)) << c.label;
    }
    // The report number given to the export is printed in its heading.
    EXPECT_TRUE(single.contains(QStringLiteral("报告编号：BG-2026-01\n")));
    EXPECT_TRUE(byProxy.contains(QStringLiteral("报告编号：BG-2026-02\n")));
    // Not marked: an empty assessor stays empty; dates without a midnight time.
    EXPECT_TRUE(single.contains(QStringLiteral("编制：孙七 2026-12-05\t审核： \t批准： \n"))) << single.toStdString();

    // Records and items: the single record's, or every item of the entrustment's records by entry, one without
    // verdict kept.
    EXPECT_TRUE(single.contains(QStringLiteral("1\tJ01\t白菜\t1kg\t2026-12-04 09:00:00\t\n")));
    // The single record's report lists only R1, not the other records of its entrustment.
    EXPECT_FALSE(single.contains(QStringLiteral("\tJ02\t")));
    // VerdictID 2 prints as 不合格; the item without a verdict keeps an empty cell.
    EXPECT_TRUE(single.contains(QStringLiteral("1\t乐果\t\t\t0.9\t不合格\t\t\n2\t毒死蜱\t\t\t0.2\t\t\t\n")));
    EXPECT_TRUE(byProxy.contains(QStringLiteral("6\tJ06\t样6\t6kg\t2026-12-04 09:00:00\t\n")));
    // The entrustment's items follow the records' entry order: R3's item, then R1's two.
    EXPECT_TRUE(byProxy.contains(QStringLiteral("1\t敌敌畏\t\t\t0.01\t合格\t\t\n2\t乐果\t\t\t0.9\t不合格\t\t\n"
                                                "3\t毒死蜱\t\t\t0.2\t\t\t\n")))
        << byProxy.toStdString();
    // S1's item belongs to 26Z999 and is left out.
    EXPECT_FALSE(byProxy.contains(QStringLiteral("瘦肉精")));
}

TEST_F(ProxyDocumentsTest, CheckReportPrintsTheVerdictWithoutItsQuotes)
{
    const struct {
        const char *stored, *printed;
    } cases[] = {
        {"合格", "合格"},
        {"'合格'", "合格"},
        {"\"不合格\"", "不合格"},
        {"符合'GB 2763'要求", "符合GB 2763要求"},
        {"'<检测结论>'", " "},
        {"“合格”", "“合格”"},  // typographic quotes are part of the text
    };
    for (const auto &c : cases) {
        // INSERT OR REPLACE reuses the key V1, so each case reports one record with only that
        // verdict.
        exec(QStringLiteral("INSERT OR REPLACE INTO T_FoodCheck (FoodCheckID, BillNo, CheckVerdict) VALUES ('V1', 'V01', ?)"),
             {QString::fromUtf8(c.stored)});
        opener.opened.clear();
        checkReport(QStringLiteral("V1"), QStringLiteral("BG-1"), false);
        EXPECT_EQ(cellAfter(document(QStringLiteral("GCCheckReport")), QStringLiteral("检验结论")),
                  QString::fromUtf8(c.printed))
            << c.stored;
    }
}

TEST_F(ProxyDocumentsTest, ConsignmentFormWithFeesUrgencyLaboratoryAndItems)
{
    // A fee of 120 prints as "￥120"; a fee of 0 or none prints "───"; the unknown unit U9 prints
    // "───" for the laboratory.
    const struct {
        const char *fee;
        int quick;
        const char *unit, *feeText, *quickText, *unitText;
    } cases[] = {
        {"120", 1, "U1", "￥120", "是", "城东检测站"},
        {"0", 0, "U1", "───", "否", "城东检测站"},
        {"", 0, "U9", "───", "否", "───"},
    };
    for (const auto &c : cases) {
        // nullif stores the empty fee as NULL, not as an empty string.
        exec(QStringLiteral("UPDATE T_CheckProxy SET CheckFee = nullif(?, ''), IsQuick = ? WHERE CheckProxyID = ?"),
             {QString::fromUtf8(c.fee), c.quick, ProxyA});
        opener.opened.clear();
        TShowReport::ShowCheckConsign(ProxyA, QString::fromUtf8(c.unit));
        const QString text = document(QStringLiteral("CheckConsign"));
        EXPECT_EQ(cellAfter(text, QStringLiteral("检验费用")), QString::fromUtf8(c.feeText)) << c.fee;
        EXPECT_EQ(cellAfter(text, QStringLiteral("是否加急")), QString::fromUtf8(c.quickText)) << c.fee;
        EXPECT_TRUE(text.contains(QStringLiteral("检验单位：") + QString::fromUtf8(c.unitText) + QLatin1Char('\n'))) << c.unit;
    }
    // The last case used U9, so the laboratory's contact line has no values.
    const QString text = RtfReader::ReadFile(opener.opened.last());
    EXPECT_TRUE(text.contains(QStringLiteral("电话：───\t传真：───\t电子邮件：───\n")));
    opener.opened.clear();
    TShowReport::ShowCheckConsign(ProxyA, QStringLiteral("U1"));
    const QString a = document(QStringLiteral("CheckConsign"));
    EXPECT_TRUE(a.contains(QStringLiteral("电话：020-1234\t传真：020-5678\t电子邮件：lab@example.cn\n")));
    // The consignment form lists the names and amounts without the break after the fifth that the
    // task notice adds.
    EXPECT_EQ(cellAfter(a, QStringLiteral("样品名称")), QStringLiteral("白菜,农家'土'鸡蛋,芹菜,菠菜,番茄,黄瓜,茄子"));
    EXPECT_EQ(cellAfter(a, QStringLiteral("样品数量")), QStringLiteral("1kg,2kg,3kg,-,5kg,6kg,7kg"));
    EXPECT_EQ(cellAfter(a, QStringLiteral("生产日期/批号")), QStringLiteral("B-77"));
    EXPECT_EQ(cellAfter(a, QStringLiteral("保质期")), QStringLiteral("7天"));
    EXPECT_EQ(cellAfter(a, QStringLiteral("交付日期")), QStringLiteral("2026-12-11"));
    EXPECT_EQ(cellAfter(a, QStringLiteral("规格型号")), QStringLiteral("───"));
    // Five items: the first record holds them, its other slots stay empty.
    EXPECT_TRUE(a.contains(QStringLiteral("\n农药1\tGB/T 5009.1\t农药2\t───\t\n农药3\tGB/T 5009.3\t农药4\tGB/T 5009.4\t\n"
                                          "农药5\tGB/T 5009.5\t\t\t\n\t\t\t\t\n")))
        << a.toStdString();

    // Thirteen items: a second record with only the first slot.
    opener.opened.clear();
    // B's thirteen items need a second record, whose first slot holds item 13.
    TShowReport::ShowCheckConsign(ProxyB, QStringLiteral("U1"));
    const QString b = document(QStringLiteral("CheckConsign"));
    EXPECT_TRUE(b.contains(QStringLiteral("兽药11\tNY 11\t兽药12\tNY 12\t\n兽药13\tNY 13\t\t\t\n"))) << b.toStdString();
    // A report count of 0 prints as "───".
    EXPECT_EQ(cellAfter(b, QStringLiteral("报告份数")), QStringLiteral("───"));

    // No entrustment of the key: no form, no message.
    opener.opened.clear();
    // An unknown key makes no form and shows no message.
    TShowReport::ShowCheckConsign(QStringLiteral("{none}"), QStringLiteral("U1"));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(ProxyDocumentsTest, ADocumentThatCannotBeMadeWarnsAndLeavesNoFile)
{
    // Without the template the consignment form cannot be made; without TMP the registration sheet
    // cannot be written. Both show the same message, open no file, and TMP is not created again.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Consign.rtf"))));
    TShowReport::ShowCheckConsign(ProxyA, QStringLiteral("U1"));
    ASSERT_TRUE(QDir(path(QStringLiteral("TMP"))).removeRecursively());
    TShowReport::ShowSampleRegistTable(QStringLiteral("A"), QStringLiteral("260001"), QStringLiteral("260007"), 7);
    EXPECT_EQ(presenter.texts(), QStringList(2, QStringLiteral("导出文件已经存在并被打开，请重试！")));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QDir(path(QStringLiteral("TMP"))).exists());
}
