// The other-method entry's rules and its record logic without the dialog: dye factors and item verdicts, the
// checks in their order, the remark cut, base amounts, widths and the save.
#include "tests/foodcheck/EntryFixture.h"

#include "foodcheck/CheckOthersEntry.h"
#include "foundation/settings/AppError.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {
// One ItemVerdict case holds the instrument kind, item name, limit text, measured text and the
// expected verdict: 1 pass, 2 fail, -1 none decided.
struct VerdictCase {
    int deviceKind;
    const char16_t *project, *limit, *value;
    int expected;
};
}  // namespace

TEST(CheckOthersRules, ItemVerdictTable)
{
    // For kind 24 and a dye item, the value must split at ';' into exactly four numbers. The first
    // three may reach 100 and the fourth 25, so 100;100;100;25 still passes. The limit text plays
    // no part there: <=1 does not stop 130;260;390;26 from failing by that rule.
    const VerdictCase cases[] = {
        // Dye items of the Optizen 2120A: the first three values over 100 or the fourth over 25 fail.
        {24, u"合成色素1", u"", u"100;100;100;25", 1},
        {24, u"合成色素1", u"", u"100.01;0;0;0", 2},
        {24, u"合成色素2", u"", u"0;0;101;0", 2},
        {24, u"合成色素1", u"", u"0;0;0;25.5", 2},
        {24, u"食品合成色素", u"<=1", u"130;260;390;26", 2},
        // Any other count decides nothing, whatever the limit says.
        {24, u"合成色素1", u"<=1000", u"10;20;30", -1},
        {24, u"合成色素1", u"<=1000", u"10;20;30;2;5", -1},
        {24, u"合成色素1", u"", u"a;b;c;d", -1},
        // Other instruments and other items are judged against their limit.
        {0, u"合成色素1", u"<=1000", u"130;260;390;26", -1},
        {24, u"铅", u"≤0.5", u" 0.4 ", 1},
        {0, u"铅", u" ≤0.5 ", u"0.6", 2},
        {0, u"铅", u"≤0.5", u"未检出", 1},
        {0, u"铅", u"乱写", u"未检出", 1},
        {0, u"铅", u"乱写", u"0.1", -1},
        {0, u"铅", u"", u"0.1", -1},
    };
    // For other items the limit is trimmed and read, so 0.4 under ≤0.5 passes and 0.6 fails. 未检出
    // passes whatever the limit, and a number against an empty or unreadable limit gives -1.
    for (const VerdictCase &c : cases)
        EXPECT_EQ(CheckOthersRules::ItemVerdict(c.deviceKind, QString::fromUtf16(c.project),
                                                QString::fromUtf16(c.limit), QString::fromUtf16(c.value)),
                  c.expected)
            << QString::fromUtf16(c.project).toStdString() << " " << QString::fromUtf16(c.value).toStdString();
}

TEST(CheckOthersRules, DyeFactorsAndProducts)
{
    // Each case gives the factor DyeFactor must return and, where not nullptr, the DyeResult for
    // the readings 10;20;30;2 multiplied by that factor.
    const struct {
        const char16_t *project, *kind;
        double factor;
        const char16_t *result;  // of the remark 10;20;30;2
    } cases[] = {
        {u"合成色素1", u"饮料", 13, u"130;260;390;26"},
        {u"合成色素1", u"糖果制品", 11, u"110;220;330;22"},
        {u"合成色素1", u"酒类", 2.4, u"24;48;72;4.8"},
        {u"饮料合成色素1检测", u"酒类", 2.4, u"24;48;72;4.8"},
        {u"合成色素2", u"饮料", 0, nullptr},
        {u"合成色素2", u"果冻", 4, u"40;80;120;8"},
        {u"合成色素1", u"果冻", 0, nullptr},
        {u"合成色素1", u"含酒类饮品", 0, nullptr},  // the kind must be the word itself
        {u"合成色素1", u"酒类 ", 0, nullptr},
        {u"铅", u"饮料", 0, nullptr},
    };
    // 合成色素1 is found inside a longer item name too, and 合成色素2 has its own kinds: 4 for 果冻, none
    // for 饮料. A factor of 0 means no conversion, so no result is checked. For example, 10;20;30;2
    // times 2.4 gives 24;48;72;4.8.
    for (const auto &c : cases) {
        const double factor = CheckOthersRules::DyeFactor(QString::fromUtf16(c.project), QString::fromUtf16(c.kind));
        EXPECT_EQ(factor, c.factor) << QString::fromUtf16(c.kind).toStdString();
        if (c.result)
            EXPECT_EQ(CheckOthersRules::DyeResult(QStringLiteral("10;20;30;2"), factor),
                      QString::fromUtf16(c.result));
    }
    // DyeResult needs exactly four readings, giving nullopt for three or five. It reads 1e2 as
    // 100, so times 3 gives 300, and it throws AppError on a reading that is no number.
    EXPECT_EQ(CheckOthersRules::DyeResult(QStringLiteral("10;20;30"), 13), std::nullopt);
    EXPECT_EQ(CheckOthersRules::DyeResult(QStringLiteral("10;20;30;2;1"), 13), std::nullopt);
    EXPECT_EQ(CheckOthersRules::DyeResult(QStringLiteral("0.1;0.2;1e2;3"), 3), QStringLiteral("0.3;0.6;300;9"));
    EXPECT_THROW(CheckOthersRules::DyeResult(QStringLiteral("10;x;30;2"), 13), AppError);
}

class CheckOthersEntryTest : public FoodCheckEntryTest
{
protected:
    // A new record of the dialog's first steps, with kinds and sample filled in.
    void newRecord(TCheckOthersEntry &entry)
    {
        // Show comes before NewRecord; the lists the entry offers are filled by Show, as the next
        // test reads them.
        entry.Show();
        entry.NewRecord();
        entry.setText(QStringLiteral("GreatKind"), QStringLiteral("饮料"));
        entry.setText(QStringLiteral("LittleKind"), QStringLiteral("果汁"));
        entry.setText(QStringLiteral("SampleName"), QStringLiteral("橙汁"));
        // FinishNewRecord runs after the kinds are set; it sets the check date and the record
        // verdict.
        entry.FinishNewRecord();
    }
};

TEST_F(CheckOthersEntryTest, NewRecordDefaultsAndLists)
{
    TCheckOthersEntry entry;
    entry.Show();
    // After Show there are three great kinds, one company type, and the dispose results with an
    // empty first choice.
    EXPECT_EQ(entry.greatKinds.size(), 3);
    EXPECT_EQ(entry.companyTypes, QStringList{QStringLiteral("批发市场")});
    EXPECT_EQ(entry.disposeResults, (QStringList{QString(), "销毁", "退货", "暂扣"}));
    entry.NewRecord();
    // The record key is the entry's RecordID; the bill number, farm ID, checker and delivery date
    // come already filled.
    EXPECT_EQ(entry.text(QStringLiteral("FoodCheckID")), entry.RecordID);
    EXPECT_EQ(entry.text(QStringLiteral("BillNo")), QStringLiteral("J260001"));
    EXPECT_EQ(entry.text(QStringLiteral("RecheckNo")), QStringLiteral("00042260305090807654"));
    EXPECT_EQ(entry.text(QStringLiteral("FarmID")), QStringLiteral("3301000042"));
    EXPECT_EQ(entry.text(QStringLiteral("CheckUser")), QStringLiteral("张三"));
    EXPECT_EQ(entry.text(QStringLiteral("SONGJIANDATE")), QStringLiteral("2026-03-05"));
    // No great kind yet: the unit lists stay as they are, the little kinds are all unlocked ones.
    entry.FinishNewRecord();
    EXPECT_TRUE(entry.units.isEmpty());
    EXPECT_TRUE(entry.text(QStringLiteral("UseUnitID")).isEmpty());
    EXPECT_EQ(entry.littleKinds, (QStringList{"果汁", "白酒", "其它", "果冻"}));
    // CheckDate is the clock's time, and the record verdict starts at 1.
    EXPECT_EQ(entry.text(QStringLiteral("CheckDate")), QStringLiteral("2026-03-05 09:08:07"));
    EXPECT_EQ(entry.text(QStringLiteral("VerdictID")), QStringLiteral("1"));

    // The unit type of the great kind, or type 1 for a kind without one or not in the list.
    const struct {
        const char16_t *kind;
        QStringList units;
        QStringList little;
    } kinds[] = {{u"其它类", {"升", "毫升"}, {"其它", "果冻"}},
                 {u"酒类", {"公斤", "斤", "克", "吨"}, {"白酒"}},
                 {u"手写类", {"公斤", "斤", "克", "吨"}, {"果汁", "白酒", "其它", "果冻"}}};
    // GreatKindChanged fills units with (name, key) pairs, whose names are compared here, and
    // littleKinds with the kinds of that great kind. 手写类, outside the list, gets the type 1 units
    // and every little kind.
    for (const auto &k : kinds) {
        entry.GreatKindChanged(QString::fromUtf16(k.kind));
        QStringList names;
        for (const auto &u : entry.units)
            names << u.first;
        EXPECT_EQ(names, k.units);
        EXPECT_EQ(entry.littleKinds, k.little);
    }
}

TEST_F(CheckOthersEntryTest, ChecksComeInTheirOrder)
{
    TCheckOthersEntry entry;
    newRecord(entry);
    const struct {
        const char *column;
        const char16_t *message;
    } record[] = {{"GreatKind", u"请先选择大类！"},
                  {"LittleKind", u"请先选择小类！"},
                  {"SampleName", u"请先填写样品名称！"},
                  {"CheckDate", u"请先填写检测日期！"}};
    // Emptied from the last to the first: each check speaks before the ones after it.
    for (int i = int(std::size(record)) - 1; i >= 0; --i) {
        // Blank spaces count as empty. refusedColumn names the field that stopped EnterItems, and
        // refusedItem is -1 because no item is at fault.
        entry.setText(QLatin1String(record[i].column), QStringLiteral("  "));
        presenter.clear();
        EXPECT_FALSE(entry.EnterItems());
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf16(record[i].message)});
        EXPECT_EQ(entry.refusedColumn(), QLatin1String(record[i].column));
        EXPECT_EQ(entry.refusedItem(), -1);
    }
    // The refused EnterItems calls leave SampleType at 1.
    EXPECT_EQ(entry.text(QStringLiteral("SampleType")), QStringLiteral("1"));

    // No items at all comes first at save.
    presenter.clear();
    // All four record fields are blank at this point, yet the message is about the items, so that
    // check is made first.
    EXPECT_EQ(entry.Save(), TCheckOthersEntry::SaveOutcome::Refused);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请添加检测项目明细！")});

    // newRecord fills the four fields again. A new item defaults to 未检出 with verdict 1 and the
    // record's key, and AppendItem returns its index.
    newRecord(entry);
    ASSERT_EQ(entry.AppendItem(), 0);
    EXPECT_EQ(entry.itemText(0, QStringLiteral("ResultValue")), QStringLiteral("未检出"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("VerdictID")), QStringLiteral("1"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("FoodCheckID")), entry.RecordID);
    const struct {
        const char *column;
        const char16_t *message;
    } item[] = {{"VerdictID", u"请先填写检测结论！"}, {"CheckProject", u"请先填写检测项目！"},
                {"ResultValue", u"请先填写实测值！"}};
    entry.SetItemText(0, QStringLiteral("CheckProject"), QStringLiteral("铅"));
    // The fields are emptied last to first, so the messages show the item checks run verdict,
    // project, then result.
    for (int i = int(std::size(item)) - 1; i >= 0; --i) {
        entry.SetItemText(0, QLatin1String(item[i].column), QString());
        presenter.clear();
        // A new item waits for the current one to pass its checks.
        EXPECT_EQ(entry.AppendItem(), -1);
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf16(item[i].message)});
    }
    // The refused AppendItem calls added nothing.
    EXPECT_EQ(entry.items.size(), 1);
    presenter.clear();
    EXPECT_EQ(entry.Save(), TCheckOthersEntry::SaveOutcome::Refused);
    // Save runs the same item checks; with all three blank it names the verdict first and writes
    // nothing.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请先填写检测结论！")});
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
}

TEST_F(CheckOthersEntryTest, ItemsAreJudgedAsTheirValuesChange)
{
    TCheckOthersEntry entry;
    newRecord(entry);
    entry.AppendItem();
    entry.SetItemText(0, QStringLiteral("CheckProject"), QStringLiteral("铅"));
    entry.SetItemText(0, QStringLiteral("StandardValue"), QStringLiteral("≤0.5"));
    // Setting the project and the limit judges the item at once: 未检出 under ≤0.5 gives 1, and 0.8
    // gives 2, which the record verdict follows.
    EXPECT_EQ(entry.itemText(0, QStringLiteral("VerdictID")), QStringLiteral("1"));  // 未检出 passes
    entry.SetItemText(0, QStringLiteral("ResultValue"), QStringLiteral("0.8"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("VerdictID")), QStringLiteral("2"));
    EXPECT_EQ(entry.text(QStringLiteral("VerdictID")), QStringLiteral("2"));  // at once
    // A limit that cannot be judged keeps the verdict the user gave.
    entry.SetItemText(0, QStringLiteral("StandardValue"), QStringLiteral("见标准"));
    entry.SetItemText(0, QStringLiteral("VerdictID"), QStringLiteral("1"));
    entry.SetItemText(0, QStringLiteral("ResultValue"), QStringLiteral("0.9"));
    // 见标准 is no limit ItemVerdict can read, so the -1 leaves in place the verdict 1 that was set.
    EXPECT_EQ(entry.itemText(0, QStringLiteral("VerdictID")), QStringLiteral("1"));

    // The item model shows the verdict by name and edits through the rules.
    TCheckOthersItemModel model(entry);
    // QAbstractItemModelTester checks the model's consistency for as long as it lives.
    QAbstractItemModelTester tester(&model);
    QSignalSpy record(&model, &TCheckOthersItemModel::recordChanged);
    const int result = TCheckOthersItemModel::column(QStringLiteral("ResultValue"));
    const int verdict = TCheckOthersItemModel::column(QStringLiteral("VerdictID"));
    // The verdict column shows 1 by name. A setData on the result runs the same rules: 1.5 over ≤1
    // shows 不合格 and emits recordChanged once.
    EXPECT_EQ(model.data(model.index(0, verdict)).toString(), QStringLiteral("合格"));
    entry.SetItemText(0, QStringLiteral("StandardValue"), QStringLiteral("≤1"));
    EXPECT_TRUE(model.setData(model.index(0, result), QStringLiteral("1.5")));
    EXPECT_EQ(model.data(model.index(0, verdict)).toString(), QStringLiteral("不合格"));
    EXPECT_EQ(record.count(), 1);
    // Measured values of a stored record and an instrument's values are read-only.
    entry.ResultEditable = false;
    EXPECT_FALSE(model.flags(model.index(0, result)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, verdict)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, result), QStringLiteral("0")));
    EXPECT_TRUE(model.flags(model.index(0, TCheckOthersItemModel::column(QStringLiteral("Unit")))) &
                Qt::ItemIsEditable);
    // InstrumentLocked also locks the project and the unit; Remark stays editable.
    entry.InstrumentLocked = true;
    for (const char *locked : {"CheckProject", "Unit"})
        EXPECT_FALSE(model.flags(model.index(0, TCheckOthersItemModel::column(QLatin1String(locked)))) &
                     Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, TCheckOthersItemModel::column(QStringLiteral("Remark")))) &
                Qt::ItemIsEditable);
}

TEST_F(CheckOthersEntryTest, DyeFactorOfTheOptizenPhotometer)
{
    // The DeviceIndicator setting is written before the entry is made; 24 gives the entry
    // DeviceKind 24.
    MyReg::WriteSystemString(QStringLiteral("DeviceIndicator"), QStringLiteral("24"));
    TCheckOthersEntry entry;
    newRecord(entry);
    ASSERT_EQ(entry.DeviceKind, 24);
    entry.AppendItem();
    entry.SetItemText(0, QStringLiteral("CheckProject"), QStringLiteral("合成色素1"));
    // For this instrument the remark holds the four readings. A great kind change recomputes
    // ResultValue as readings times factor and judges it again. 饮料 gives times 13, 130;260;390;26,
    // which fails over 100; 酒类 gives times 2.4, which passes.
    entry.SetItemText(0, QStringLiteral("Remark"), QStringLiteral("10;20;30;2"));
    entry.GreatKindChanged(QStringLiteral("饮料"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("ResultValue")), QStringLiteral("130;260;390;26"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("VerdictID")), QStringLiteral("2"));
    EXPECT_EQ(entry.text(QStringLiteral("VerdictID")), QStringLiteral("2"));
    entry.GreatKindChanged(QStringLiteral("酒类"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("ResultValue")), QStringLiteral("24;48;72;4.8"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("VerdictID")), QStringLiteral("1"));
    // The little kind applies its own text; "合成色素1" has no factor for "果冻".
    entry.LittleKindChanged(QStringLiteral("果冻"));
    EXPECT_EQ(entry.itemText(0, QStringLiteral("ResultValue")), QStringLiteral("24;48;72;4.8"));

    // A reading that is no number: the conversion error, the item unchanged.
    entry.SetItemText(0, QStringLiteral("Remark"), QStringLiteral("10;x;30;2"));
    presenter.clear();
    entry.GreatKindChanged(QStringLiteral("饮料"));
    // The AppError text reaches the presenter, and the change goes no further.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("'x' is not a valid floating point value")});
    EXPECT_EQ(entry.itemText(0, QStringLiteral("ResultValue")), QStringLiteral("24;48;72;4.8"));

    // Products longer than the result column are refused at save, with nothing written.
    entry.SetItemText(0, QStringLiteral("Remark"), QStringLiteral("1000.5;2000.25;3000.75;4000.125"));
    // With factor 13 the products are 13006.5;26003.25;39009.75;52001.625, which is 35 characters.
    entry.GreatKindChanged(QStringLiteral("饮料"));
    ASSERT_GT(entry.itemText(0, QStringLiteral("ResultValue")).size(), 20);
    presenter.clear();
    // The length check runs before any write, so neither table gets a row.
    EXPECT_EQ(entry.Save(), TCheckOthersEntry::SaveOutcome::Refused);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("实测值不能超过20个字符！")});
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
    EXPECT_EQ(count(QStringLiteral("T_FoodCheckItem")), 0);

    // Without the photometer nothing is converted.
    MyReg::WriteSystemString(QStringLiteral("DeviceIndicator"), QStringLiteral("3"));
    TCheckOthersEntry other;
    newRecord(other);
    other.AppendItem();
    other.SetItemText(0, QStringLiteral("CheckProject"), QStringLiteral("合成色素1"));
    other.SetItemText(0, QStringLiteral("Remark"), QStringLiteral("10;20;30;2"));
    other.GreatKindChanged(QStringLiteral("饮料"));
    // With kind 3 the result keeps its default 未检出.
    EXPECT_EQ(other.itemText(0, QStringLiteral("ResultValue")), QStringLiteral("未检出"));
}

TEST_F(CheckOthersEntryTest, RemarkIsCutToFiftyBytesWithoutHalvingACharacter)
{
    TCheckOthersEntry entry;
    newRecord(entry);
    entry.AppendItem();
    // The remark limit counts bytes, and each 水 takes two, so 25 fit in 50. An a before 25 of them
    // makes 51; cutting at 50 would split the last character, so 24 stay, 49 bytes in all. The
    // message shows only when something was cut.
    const struct {
        QString typed, kept;
        bool message;
    } cases[] = {
        {QString(25, QChar(0x6C34)), QString(25, QChar(0x6C34)), false},                    // 50 bytes
        {QString(26, QChar(0x6C34)), QString(25, QChar(0x6C34)), true},                     // 52 bytes
        {QLatin1String("a") + QString(25, QChar(0x6C34)), QLatin1String("a") + QString(24, QChar(0x6C34)), true},
        {QString(51, QLatin1Char('x')), QString(50, QLatin1Char('x')), true},
    };
    for (const auto &c : cases) {
        presenter.clear();
        entry.SetItemText(0, QStringLiteral("Remark"), c.typed);
        EXPECT_EQ(entry.itemText(0, QStringLiteral("Remark")), c.kept);
        EXPECT_EQ(presenter.texts(),
                  c.message ? QStringList{QStringLiteral("备注最多只能容纳50个字符，超长的部分将自动截断。")}
                            : QStringList());
    }
}

TEST_F(CheckOthersEntryTest, SaveWritesRecordItemsAndNewNamesTogether)
{
    // A known company, used below as a producer name.
    exec(QStringLiteral("INSERT INTO T_INSPECTEDCOMPANY (INSPECTEDCOMPANYID, CompanyName) VALUES ('C1', '老店')"));
    TCheckOthersEntry entry;
    newRecord(entry);
    // The company is stored trimmed, with its quotes and apostrophe intact.
    entry.setText(QStringLiteral("Company"), QStringLiteral(" 新店\"O'Neil\" "));
    entry.setText(QStringLiteral("Producer"), QStringLiteral("老店"));  // a producer, though a known company
    // A typed base amount is saved without its '@', so 2@0 becomes 20.
    entry.setText(QStringLiteral("SONGJIANBASENUM"), QStringLiteral("2@0"));
    ASSERT_TRUE(entry.EnterItems());
    entry.AppendItem();
    entry.SetItemText(0, QStringLiteral("CheckProject"), QStringLiteral("铅"));
    entry.AppendItem();
    entry.SetItemText(1, QStringLiteral("CheckProject"), QStringLiteral("镉"));
    entry.SetItemText(1, QStringLiteral("ResultValue"), QStringLiteral("检出"));
    entry.SetItemText(1, QStringLiteral("VerdictID"), QStringLiteral("2"));  // the user's verdict, no limit
    entry.setText(QStringLiteral("VerdictID"), QStringLiteral("1"));         // the verdict row shows 合格
    presenter.clear();
    ASSERT_EQ(entry.Save(), TCheckOthersEntry::SaveOutcome::Saved);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功！")});
    // The saved record verdict is 2, following the failing item, although the verdict row was set
    // to 1. CheckProject joins the item projects with a full-width comma, in item order.
    EXPECT_EQ(scalar(QStringLiteral("select VerdictID || '|' || BillNo || '|' || CheckType || '|' || SampleType || "
                                    "'|' || SONGJIANBASENUM || '|' || CheckProject || '|' || HabitType from T_FoodCheck "
                                    "where FoodCheckID = ?"),
                     {entry.RecordID}),
              QStringLiteral("2|J260001|1|1|20|铅，镉|0"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject || VerdictID, ',') from "
                                    "(select * from T_FoodCheckItem where FoodCheckID = ? order by OrderNo)"),
                     {entry.RecordID}),
              QStringLiteral("铅1,镉2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_INSPECTEDCOMPANY where CompanyName = ?"),
                     {QStringLiteral("新店\"O'Neil\"")}),
              QStringLiteral("1"));
    // The count 1 and IsLock 0 read together as 10: 老店 joins the producers as an unlocked name
    // though it is already a company.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) || IsLock from T_PRODUCER where PRODUCERNAMES = '老店'")),
              QStringLiteral("10"));

    // A failed write: the message, nothing of the record, and the typed names still join their dictionaries.
    exec(QStringLiteral("CREATE TRIGGER no_items BEFORE INSERT ON T_FoodCheckItem BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    TCheckOthersEntry refused;
    newRecord(refused);
    refused.setText(QStringLiteral("Producer"), QStringLiteral("新厂"));
    refused.AppendItem();
    refused.SetItemText(0, QStringLiteral("CheckProject"), QStringLiteral("铅"));
    presenter.clear();
    EXPECT_EQ(refused.Save(), TCheckOthersEntry::SaveOutcome::Failed);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存失败！")});
    // The one record here is the earlier save's.
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_PRODUCER where PRODUCERNAMES = '新厂'")),
              QStringLiteral("1"));
}

TEST_F(CheckOthersEntryTest, StoredBaseAmountsSurviveAnEdit)
{
    // Stored base amounts with a unit key (clenbuterol records) and without.
    const struct {
        // stored is the SONGJIANBASENUM put in the table, typed is what the user enters (nullptr
        // for none), and saved is the text expected after the save.
        const char *stored, *typed, *saved;
    } cases[] = {{"20@3", nullptr, "20@3"}, {"@3", nullptr, "@3"}, {"20@x", nullptr, "20@x"},
                 {"@", nullptr, "@"},       {"20@3", "25@3", "253"}, {"20", "2@1", "21"}};
    int n = 0;
    // Untouched amounts are saved as stored, with or without a unit key, even a bare @ or the
    // unknown key x. A typed amount loses its '@', so 25@3 becomes 253.
    for (const auto &c : cases) {
        const QString key = QStringLiteral("{K%1}").arg(++n);
        exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, GreatKind, LittleKind, SampleName, CheckDate, "
                            "CheckType, SONGJIANBASENUM, VerdictID) VALUES (?, '饮料', '果汁', '橙汁', "
                            "'2026-03-01 08:00:00', 1, ?, 1)"),
             {key, QLatin1String(c.stored)});
        exec(QStringLiteral("INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, ResultValue, "
                            "VerdictID, Reagent) VALUES (?, ?, '瘦肉精', '阴性', 1, '试剂盒A')"),
             {key + QLatin1Char('i'), key});
        TCheckOthersEntry entry;
        // IsEdit and RecordID are set before Show and OpenRecord, which reads the stored record
        // and its items.
        entry.IsEdit = true;
        entry.RecordID = key;
        entry.Show();
        ASSERT_TRUE(entry.OpenRecord());
        if (c.typed)
            entry.setText(QStringLiteral("SONGJIANBASENUM"), QLatin1String(c.typed));
        entry.setText(QStringLiteral("Remark"), QStringLiteral("改过"));
        ASSERT_EQ(entry.Save(), TCheckOthersEntry::SaveOutcome::Saved);
        EXPECT_EQ(scalar(QStringLiteral("select SONGJIANBASENUM from T_FoodCheck where FoodCheckID = ?"), {key}),
                  QLatin1String(c.saved))
            << c.stored;
    }
    // Columns the dialog does not show stay as stored, on the record and on its items.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(Reagent) from T_FoodCheckItem")),
              QStringLiteral("试剂盒A,试剂盒A,试剂盒A,试剂盒A,试剂盒A,试剂盒A"));
    // Six records of one item each: the edit saves added no items.
    EXPECT_EQ(count(QStringLiteral("T_FoodCheckItem")), 6);

    // A stored record that cannot be read opens nothing.
    TCheckOthersEntry missing;
    missing.IsEdit = true;
    missing.RecordID = QStringLiteral("{nothing}");
    presenter.clear();
    // OpenRecord returns false for a key with no record and shows the reason.
    EXPECT_FALSE(missing.OpenRecord());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("要修改的检测记录已不存在或无法读取，不能修改！")});
}
