// The qualitative/quantitative entry's rules without a window: sample numbers, the record and item checks in order,
// the item remark limit, the handed-over results, and the automation object's values.
#include "tests/foodcheck/EntryFixture.h"

#include "foodcheck/GCCheckEntry.h"
#include "foodcheck/GCCheckResult.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

// For 2026-03-05 the prefix is DXDL2603. The next number is one more than the highest stored
// serial under that prefix, 0001 when there is none. A serial only counts when it is exactly four
// characters and all digits, and the prefix is matched regardless of letter case. Numbers of other
// months, years or prefixes are ignored.
TEST_F(FoodCheckEntryTest, GCSampleNumberFollowsTheHighestFourDigitSerialOfTheMonth)
{
    struct Case {
        const char *what;
        QStringList stored;
        const char *next;
    } cases[] = {
        {"first of the month", {}, "DXDL26030001"},
        {"after 0041", {"DXDL26030041", "DXDL26030007"}, "DXDL26030042"},
        {"other months and families do not count", {"DXDL26020099", "J260055", "DXDL25030077"}, "DXDL26030001"},
        {"a serial that is no number is passed over", {"DXDL26030041", "DXDL2603ABCD", "DXDL2603999X"}, "DXDL26030042"},
        {"only serials of four characters", {"DXDL26030041", "DXDL260312345", "DXDL2603999"}, "DXDL26030042"},
        {"small letters of the prefix count", {"dxdl26030012"}, "DXDL26030013"},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty table, so only its own stored numbers count.
        exec(QStringLiteral("delete from T_FoodCheck"));
        int n = 0;
        for (const QString &billNo : c.stored)
            exec(QStringLiteral("insert into T_FoodCheck (FoodCheckID, BillNo) values (?, ?)"),
                 {QStringLiteral("{k%1}").arg(++n), billNo});
        // The date is passed in, so the expected numbers do not depend on the clock.
        EXPECT_EQ(GCCheckRules::NextBillNo(QDate(2026, 3, 5)), QLatin1String(c.next)) << c.what;
    }
}

// The defaults checked here are fixed by the fixture: sample number, check time 2026-03-05
// 09:08:07, pass verdict, CheckType 2, SampleType 0 and the farm id. The record checks are then
// walked one by one in their required order.
TEST_F(FoodCheckEntryTest, GCRecordChecksComeInOrder)
{
    TGCCheckEntry entry;
    entry.Show();
    entry.NewRecord();
    entry.FinishNewRecord();
    const QString defaults = entry.text(QStringLiteral("BillNo")) + QLatin1Char('|') +
                             entry.text(QStringLiteral("CheckDate")) + QLatin1Char('|') +
                             entry.text(QStringLiteral("CheckVerdict")) + QLatin1Char('|') +
                             entry.text(QStringLiteral("CheckType")) + QLatin1Char('|') +
                             entry.text(QStringLiteral("SampleType")) + QLatin1Char('|') +
                             entry.text(QStringLiteral("FarmID"));
    EXPECT_EQ(defaults, QStringLiteral("DXDL26030001|2026-03-05 09:08:07|合格|2|0|3301000042"));
    // Blanking the three defaulted fields makes every required check fail at first.
    for (const char *column : {"BillNo", "CheckDate", "CheckVerdict"})
        entry.setText(QLatin1String(column), QString());
    const struct {
        const char *column;
        const char *message;
    } checks[] = {{"BillNo", "请先填写样品编号！"},       {"GreatKind", "请先选择大类！"},
                  {"LittleKind", "请先选择小类！"},        {"SampleName", "请先填写样品名称！"},
                  {"CheckDate", "请先填写检测日期！"},     {"Company", "请先填写被检单位！"},
                  {"SampleAdress", "请先填写抽样地点！"},  {"HabitatName", "请先填写产地！"},
                  {"CheckVerdict", "请填写检测结论！"}};
    // PostRecord stops at the first empty required column, shows exactly one message and names
    // that column. Filling the column with x moves the next attempt on to the following check,
    // which proves the order.
    for (const auto &check : checks) {
        presenter.clear();
        EXPECT_FALSE(entry.PostRecord()) << check.column;
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf8(check.message)});
        EXPECT_EQ(entry.refusedColumn(), QLatin1String(check.column));
        entry.setText(QLatin1String(check.column), QStringLiteral("x"));
    }
    presenter.clear();
    // With all nine columns filled, the save passes and shows no message.
    EXPECT_TRUE(entry.PostRecord());
    EXPECT_TRUE(presenter.texts().isEmpty());
}

// A new item defaults to ResultValue 未检出 and VerdictID 1. Blanking both lets the three item checks
// be walked in order, as the record checks were above.
TEST_F(FoodCheckEntryTest, GCItemChecksRemarkLimitAndFailingItem)
{
    TGCCheckEntry entry;
    entry.Show();
    entry.NewRecord();
    entry.FinishNewRecord();
    ASSERT_EQ(entry.AppendItem(), 0);
    EXPECT_EQ(entry.itemText(0, QStringLiteral("ResultValue")), QStringLiteral("未检出"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("VerdictID")), QStringLiteral("1"));
    for (const char *column : {"VerdictID", "ResultValue"})
        entry.SetItemText(0, QLatin1String(column), QString());
    const struct {
        const char *column;
        const char *message;
    } checks[] = {{"VerdictID", "请先填写单项检测结论！"},
                  {"CheckProject", "请先填写检测项目！"},
                  {"ResultValue", "请先填写实测值！"}};
    for (const auto &check : checks) {
        presenter.clear();
        EXPECT_FALSE(entry.PostItem(0)) << check.column;
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf8(check.message)});
        entry.SetItemText(0, QLatin1String(check.column), QStringLiteral("1"));
    }
    EXPECT_TRUE(entry.PostItem(0));

    // The remark column's 50 characters fit, whether single- or double-byte; one more is refused, not cut.
    for (const QChar c : {QChar(u'a'), QChar(0x5907)}) {
        presenter.clear();
        entry.SetItemText(0, QStringLiteral("Remark"), QStringLiteral("-"));
        entry.SetItemText(0, QStringLiteral("Remark"), QString(51, c));
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("备注最多只能容纳50个字符！")});
        EXPECT_EQ(entry.itemText(0, QStringLiteral("Remark")), QStringLiteral("-"));
        entry.SetItemText(0, QStringLiteral("Remark"), QString(50, c));
        EXPECT_EQ(entry.itemText(0, QStringLiteral("Remark")), QString(50, c));
        // The one message is the refusal of the 51-character text; the accepted 50 characters add
        // none.
        EXPECT_EQ(presenter.texts().size(), 1);
    }

    // A failing item turns the record; passing again does not turn it back.
    entry.SetItemText(0, QStringLiteral("VerdictID"), QStringLiteral("2"));
    EXPECT_EQ(entry.text(QStringLiteral("VerdictID")) + entry.text(QStringLiteral("CheckVerdict")),
              QStringLiteral("2不合格"));
    entry.SetItemText(0, QStringLiteral("VerdictID"), QStringLiteral("1"));
    EXPECT_EQ(entry.text(QStringLiteral("VerdictID")), QStringLiteral("2"));
}

// With ResultsPending set, the first TakeResults turns each pair into one item and returns true.
// The second returns false and adds nothing. Each item takes the name as its project, the value as
// its result and VerdictID 1, even when the texts hold = or are empty.
TEST_F(FoodCheckEntryTest, GCHandedOverResultsBecomeItemsOnce)
{
    TGCCheckEntry entry;
    entry.Show();
    entry.NewRecord();
    // Names and values arrive whole, whatever they hold.
    entry.Results = {{QStringLiteral("铅"), QStringLiteral("0.5")},
                     {QStringLiteral("镉"), QStringLiteral("未检出")},
                     {QStringLiteral("比值=a"), QStringLiteral("b=c")},
                     {QStringLiteral("=="), QString()}};
    entry.ResultsPending = true;
    EXPECT_TRUE(entry.TakeResults());
    EXPECT_FALSE(entry.TakeResults());
    ASSERT_EQ(entry.items.size(), 4);
    QStringList got;
    for (int i = 0; i < 4; ++i)
        got << entry.itemText(i, QStringLiteral("CheckProject")) + QLatin1Char('|') +
                   entry.itemText(i, QStringLiteral("ResultValue")) + QLatin1Char('|') +
                   entry.itemText(i, QStringLiteral("VerdictID"));
    EXPECT_EQ(got, QStringList({"铅|0.5|1", "镉|未检出|1", "比值=a|b=c|1", "==||1"}));
}

// The hand-over's limit of names is what a new record can be saved with: that many projects of one character fill
// its project list, one more does not fit.
TEST_F(FoodCheckEntryTest, GCMaxItemsIsWhatANewRecordHolds)
{
    // The insert runs once with MaxItems projects and once with one more, and only the first
    // succeeds. The refused insert leaves no item rows behind, so exactly MaxItems rows remain at
    // the end.
    for (const int items : {GCCheckRules::MaxItems(), GCCheckRules::MaxItems() + 1}) {
        FoodCheckRecord r;
        r.record.set(QStringLiteral("CheckType"), FoodCheck::GCType);
        for (int i = 0; i < items; ++i) {
            FoodCheckRow item(FoodCheckRow::Table::Item);
            item.set(QStringLiteral("CheckProject"), QStringLiteral("铅"));
            r.items << item;
        }
        QString error;
        EXPECT_EQ(FoodCheckStore::Insert(r, &error), items == GCCheckRules::MaxItems()) << items;
    }
    EXPECT_EQ(count(QStringLiteral("T_FoodCheckItem")), GCCheckRules::MaxItems());
}

// ValueText keeps strings as they are and prints integers and doubles in shortest form (2.50 gives
// 2.5). It writes booleans as True and reads a DBus-wrapped value by its content. Lists and a null
// variant give no value.
TEST(GCCheckResultValues, HandedOverValuesBecomeTexts)
{
    using R = TGCCheckResult;
    EXPECT_EQ(R::ValueText(QStringLiteral("铅")), QStringLiteral("铅"));
    EXPECT_EQ(R::ValueText(42), QStringLiteral("42"));
    EXPECT_EQ(R::ValueText(qlonglong(-7)), QStringLiteral("-7"));
    EXPECT_EQ(R::ValueText(2.50), QStringLiteral("2.5"));
    EXPECT_EQ(R::ValueText(true), QStringLiteral("True"));
    EXPECT_EQ(R::ValueText(QVariant::fromValue(QDBusVariant(0.125))), QStringLiteral("0.125"));
    EXPECT_FALSE(R::ValueText(QVariantList{1, 2}).has_value());
    EXPECT_FALSE(R::ValueText(QVariant()).has_value());

    // Names and values pair by position; the third value, 9, has no name and is dropped, while =1
    // is kept as text.
    EXPECT_EQ(R::Results({QStringLiteral("铅"), QStringLiteral("A=B")}, {0.5, QStringLiteral("=1"), 9}),
              (QList<GCHandedResult>{{"铅", "0.5"}, {"A=B", "=1"}}));
    EXPECT_EQ(R::Results({}, {}), QList<GCHandedResult>());
    // Fewer values than names, or a value with no text such as a list, makes the whole hand-over
    // fail instead of giving a shorter list.
    EXPECT_FALSE(R::Results({QStringLiteral("铅"), QStringLiteral("镉")}, {0.5}).has_value());
    EXPECT_FALSE(R::Results({QStringLiteral("铅")}, {QVariantList{}}).has_value());
}
