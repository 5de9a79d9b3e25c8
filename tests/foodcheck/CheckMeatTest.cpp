// The clenbuterol data module (records, units, check kinds) and the clenbuterol entry dialog offscreen.
#include "tests/foodcheck/EntryFixture.h"

#include "foodcheck/CheckMeatDM.h"
#include "foodcheck/forms/CheckMeatResult.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QPushButton>
#include <QTimer>
#include <thread>

namespace {

// Returns the display text of one editor of a grid row. Rows with two editors, such as kind and
// little kind or amount and unit, take index 0 or 1.
QString shown(TFrmCheckMeatResult &form, const char *row, int index = 0)
{
    return form.editor(QLatin1String(row), index)->displayText();
}

// Types through typeInto, so the form's change handlers run as they do for the user.
void type(TFrmCheckMeatResult &form, const char *row, const QString &text, int index = 0)
{
    typeInto(form.editor(QLatin1String(row), index), text);
}

}  // namespace

class CheckMeatTest : public FoodCheckEntryTest
{
protected:
    // beforeExec is static, so it is emptied before the base teardown; otherwise a hook set in one
    // test would stay in place for later tests.
    void TearDown() override
    {
        TFrmCheckMeatResult::beforeExec = {};
        FoodCheckEntryTest::TearDown();
    }
    // Runs `steps` once the dialog's modal loop has started; the test fails when they never run.
    void whenShown(std::function<void(TFrmCheckMeatResult &)> steps,
                   const std::source_location &where = std::source_location::current())
    {
        shownScripts.whenShown(std::move(steps), where);
    }
    // Stores one clenbuterol record (IsCheckMeat 1, CheckType 1, BillNo J260003) with one item
    // keyed by the record key plus 'i'. baseAmount goes to SONGJIANBASENUM, dealUnit to
    // DealWithUnitID, and the verdict to both rows.
    void storeRecord(const QString &key, const QVariant &baseAmount, const QVariant &dealUnit, int verdict = 1)
    {
        exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, GreatKind, LittleKind, SampleName, CheckDate, "
                            "CheckType, IsCheckMeat, SONGJIANBASENUM, DealWithUnitID, VerdictID, BillNo, HabitType, "
                            "SONGJIANDATE, ProduceDate, FarmID) VALUES (?, '其它类', '其它', '猪肝', "
                            "'2026-03-01 08:09:10', 1, 1, ?, ?, ?, 'J260003', 2, '2026-03-01', '2026-02-27', 'F9')"),
             {key, baseAmount, dealUnit, verdict});
        exec(QStringLiteral("INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, ResultValue, "
                            "VerdictID, Unit) VALUES (?, ?, '盐酸克伦特罗', '0.02', ?, 'mg/kg')"),
             {key + QLatin1Char('i'), key, verdict});
    }
};

// LoadRecord splits SONGJIANBASENUM at '@': the text before is the amount and the text after is a
// unit key, which is looked up as a name. "20@3" gives 20 and 克, and deal unit 2 gives 斤. An
// unknown key (x, blank, 9) gives an empty name, and a second '@' leaves the unit empty too.
TEST_F(CheckMeatTest, LoadRecordSplitsTheBaseAmount)
{
    // stored is the SONGJIANBASENUM text and dealUnit the DealWithUnitID; the three texts are what
    // the module must hold after LoadRecord.
    const struct {
        QVariant stored;
        QVariant dealUnit;
        const char16_t *amount, *unit, *dealName;
    } cases[] = {
        {QStringLiteral("20@3"), 2, u"20", u"克", u"斤"},
        {QStringLiteral("@3"), QVariant(), u"", u"克", u""},
        {QStringLiteral("20@x"), 9, u"20", u"", u""},     // no such unit
        {QStringLiteral("20@ "), QVariant(), u"20", u"", u""},
        {QStringLiteral("@"), QVariant(), u"", u"", u""},
        {QStringLiteral("20@3@1"), QVariant(), u"20", u"", u""},
        {QStringLiteral("35"), QVariant(), u"35", u"", u""},
        {QVariant(), QVariant(), u"35", u"", u""},         // an empty text leaves the amount as it was
    };
    // One module serves every case, so the last case sees the amount 35 left by the case before
    // it.
    TdmCheckMeat dm;
    int n = 0;
    for (const auto &c : cases) {
        const QString key = QStringLiteral("{M%1}").arg(++n);
        storeRecord(key, c.stored, c.dealUnit);
        ASSERT_TRUE(dm.LoadRecord(key));
        EXPECT_EQ(dm.BaseAmount, QString::fromUtf16(c.amount)) << n;
        EXPECT_EQ(dm.BaseAmountUnitName, QString::fromUtf16(c.unit)) << n;
        EXPECT_EQ(dm.DealWithUnitName, QString::fromUtf16(c.dealName)) << n;
        // The single item is loaded with its record each time.
        EXPECT_EQ(dm.Record.items.size(), 1);
    }
    // An unknown key returns false and leaves the last loaded record, {M8}, in place.
    EXPECT_FALSE(dm.LoadRecord(QStringLiteral("{none}")));
    EXPECT_EQ(dm.Record.record.text(QStringLiteral("FoodCheckID")), QStringLiteral("{M8}"));
}

TEST_F(CheckMeatTest, RecordAndItemDefaultsAndChecks)
{
    TdmCheckMeat dm;
    FoodCheckRow record;
    // With no records stored, the bill number ends in 0001.
    dm.NewRecord(record);
    EXPECT_EQ(record.text(QStringLiteral("BillNo")), QStringLiteral("J260001"));
    EXPECT_EQ(record.text(QStringLiteral("CheckProject")), QStringLiteral("瘦肉精"));
    EXPECT_EQ(record.value(QStringLiteral("IsSend")), QVariant(0));
    EXPECT_EQ(record.value(QStringLiteral("IsCheckMeat")), QVariant(1));
    FoodCheckRow item(FoodCheckRow::Table::Item);
    dm.NewItem(item);
    EXPECT_EQ(item.text(QStringLiteral("FoodCheckItemID")).size(), 38);

    // BeforePostRecord puts IsCheckMeat back to 1 even on a record it refuses.
    record.set(QStringLiteral("IsCheckMeat"), 0);
    EXPECT_FALSE(dm.BeforePostRecord(record));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请先选择大类！")});
    EXPECT_EQ(record.value(QStringLiteral("IsCheckMeat")), QVariant(1));
    // Fields are filled one at a time, and each refusal names the next empty one. The order is
    // great kind, little kind, sample name, then check date, with one message per call.
    const char *const fill[][2] = {{"GreatKind", "其它类"}, {"LittleKind", "其它"}, {"SampleName", "猪肉"},
                                   {"CheckDate", "2026-03-05 08:00:00"}};
    const char16_t *const next[] = {u"请先选择小类！", u"请先填写样品名称！", u"请先填写检测日期！"};
    for (int i = 0; i < 3; ++i) {
        record.set(QLatin1String(fill[i][0]), QString::fromUtf8(fill[i][1]));
        presenter.clear();
        EXPECT_FALSE(dm.BeforePostRecord(record));
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf16(next[i])});
    }
    // The loop fills only the first three pairs of fill, so the date is set here; with all four
    // fields set, the record passes.
    record.set(QStringLiteral("CheckDate"), QStringLiteral("2026-03-05 08:00:00"));
    EXPECT_TRUE(dm.BeforePostRecord(record));

    // A blank result takes the record's verdict word; a given one stays.
    record.set(QStringLiteral("FoodCheckID"), QStringLiteral("{R}"));
    // A blank ResultValue takes the verdict word: 1 gives 阴性, while 2 and 3 give 阳性. The item also
    // takes the record's VerdictID and FoodCheckID.
    for (const auto &[verdict, word] : {qMakePair(1, QStringLiteral("阴性")), qMakePair(2, QStringLiteral("阳性")),
                                        qMakePair(3, QStringLiteral("阳性"))}) {
        record.set(QStringLiteral("VerdictID"), verdict);
        item.set(QStringLiteral("ResultValue"), QString());
        dm.BeforePostItem(item, record);
        EXPECT_EQ(item.text(QStringLiteral("ResultValue")), word);
        EXPECT_EQ(item.value(QStringLiteral("VerdictID")), QVariant(verdict));
        EXPECT_EQ(item.text(QStringLiteral("FoodCheckID")), QStringLiteral("{R}"));
    }
    item.set(QStringLiteral("ResultValue"), QStringLiteral("0.3"));
    dm.BeforePostItem(item, record);
    EXPECT_EQ(item.text(QStringLiteral("ResultValue")), QStringLiteral("0.3"));
}

TEST_F(CheckMeatTest, CheckKindsAreReplacedWholeOrNotAtAll)
{
    // This row must be gone after a successful replacement.
    exec(QStringLiteral("INSERT INTO CheckKind (CheckKindNo, CheckKindName) VALUES ('OLD', '旧')"));
    TdmCheckMeat dm;
    using V = TdmCheckMeat::CheckKindValues;
    QList<QPair<int, int>> steps;
    QString error;
    // The progress callback gets (done, total) once per row. A blank OkName and a missing FailName
    // are stored as 合格 and 不合格, and a blank IsLock is stored as NULL.
    ASSERT_TRUE(dm.ReplaceCheckKinds(
        {V{{"CheckKindNo", "01"}, {"CheckKindName", "疫病"}, {"OkName", ""}, {"depth", "0"}, {"Sort", "1"}},
         V{{"CheckKindNo", "0101"}, {"CheckKindName", "口蹄疫"}, {"OkName", "阴性"}, {"FailName", "阳性"},
           {"FatherID", "01"}, {"Path", "01"}, {"Depth", "1"}, {"IsLock", ""}}},
        [&](int done, int total) { steps << qMakePair(done, total); }, &error))
        << error.toStdString();
    EXPECT_EQ(steps, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    const QList<QVariantMap> kinds = dm.CheckKinds();
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[0].value(QStringLiteral("OkName")).toString(), QStringLiteral("合格"));
    EXPECT_EQ(kinds[0].value(QStringLiteral("FailName")).toString(), QStringLiteral("不合格"));
    EXPECT_EQ(kinds[0].value(QStringLiteral("Depth")).toInt(), 0);
    EXPECT_EQ(kinds[1].value(QStringLiteral("OkName")).toString(), QStringLiteral("阴性"));
    EXPECT_TRUE(kinds[1].value(QStringLiteral("IsLock")).isNull());

    // A column that does not exist, a number column with text, a name too wide: the table stays as it was.
    const QList<V> bad[] = {{V{{"CheckKindNo", "02"}}, V{{"CheckKindNo", "03"}, {"Colour", "红"}}},
                            {V{{"CheckKindNo", "02"}, {"Sort", "first"}}},
                            {V{{"CheckKindNo", "02"}, {"CheckKindName", QString(21, QLatin1Char('x'))}}}};
    for (const QList<V> &kinds : bad) {
        error.clear();
        EXPECT_FALSE(dm.ReplaceCheckKinds(kinds, {}, &error));
        EXPECT_FALSE(error.isEmpty());
        // After each refusal the table still holds exactly 01 and 0101.
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckKindNo) from CheckKind")), QStringLiteral("01,0101"));
    }

    // A download on a worker thread works on that thread's own connection.
    QString workerError;
    bool stored = false;
    // The module is built on the worker thread, and its replacement is seen from the test thread
    // afterwards: 09 alone.
    std::thread worker([&] {
        TdmCheckMeat own;
        stored = own.ReplaceCheckKinds({V{{"CheckKindNo", "09"}}}, {}, &workerError);
    });
    worker.join();
    EXPECT_TRUE(stored) << workerError.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckKindNo) from CheckKind")), QStringLiteral("09"));
}

TEST_F(CheckMeatTest, NewRecordDefaultsRememberedRowsAndTheSave)
{
    // The first dialog shows the defaults of a new record, with the result row for the value
    // hidden.
    whenShown([&](TFrmCheckMeatResult &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("瘦肉精检测"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERSampleKind", 0), QStringLiteral("其它类"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERSampleKind", 1), QStringLiteral("其它"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatSampleName"), QStringLiteral("猪肉"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatCheckProject"), QStringLiteral("莱克多巴胺"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERCheckResult", 0), QStringLiteral("酶标仪法"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERCheckResult", 1), QStringLiteral("阴性"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatSampleNo"), QStringLiteral("J260001"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERChecker", 0), QStringLiteral("3301000042"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERChecker", 1), QStringLiteral("张三"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERBaseNum", 1), QStringLiteral("公斤"));
        EXPECT_FALSE(form.row(QStringLiteral("cxvgCheckMeatCheckValue"))->isVisible());
        // Units are always of type 1, back on the first one when the great kind changes.
        type(form, "cxvgCheckMeatMERBaseNum", QStringLiteral("20"), 0);
        type(form, "cxvgCheckMeatMERBaseNum", QStringLiteral("克"), 1);
        // Changing the great kind to 饮料 sets the unit back to 公斤 and the little kinds to 果汁 only,
        // though 克 had been chosen.
        type(form, "cxvgCheckMeatMERSampleKind", QStringLiteral("饮料"), 0);
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERBaseNum", 1), QStringLiteral("公斤"));
        EXPECT_EQ(form.editor(QStringLiteral("cxvgCheckMeatMERSampleKind"), 1)->items(), QStringList{"果汁"});
        type(form, "cxvgCheckMeatMERSampleKind", QStringLiteral("果汁"), 1);
        type(form, "cxvgCheckMeatMERBaseNum", QStringLiteral("克"), 1);
        type(form, "cxvgCheckMeatSampleName", QStringLiteral("猪肝"));
        type(form, "cxvgCheckMeatMERCheckResult", QStringLiteral("速测试纸条法"), 0);
        type(form, "cxvgCheckMeatMERCheckResult", QStringLiteral("阳性"), 1);
        type(form, "cxvgCheckMeatHabitAndType", QStringLiteral("外省"), 0);
        type(form, "cxvgCheckMeatMERCompany", QStringLiteral("城北屠宰场"), 0);
        type(form, "cxvgCheckMeatMERCardNo", QStringLiteral("330100123"), 0);
        type(form, "cxvgCheckMeatMERDealNumber", QStringLiteral("3"), 0);
        type(form, "cxvgCheckMeatMERDealNumber", QStringLiteral("斤"), 1);
        // This answers the continue question; false closes the dialog after the save.
        presenter.answer(false);  // no further record
        form.btnSave->click();
    });
    // Returns true after a save. The base amount is stored as amount@unit key, so 20 and 克 give
    // 20@3. The deal unit 斤 becomes key 2, the card number goes to EarCode, the check date is the
    // clock's time, and the company joins T_INSPECTEDCOMPANY.
    EXPECT_TRUE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true));
    EXPECT_EQ(presenter.texts(), (QStringList{QStringLiteral("数据保存成功!"), QStringLiteral("您要继续添加新数据吗?")}));
    EXPECT_EQ(scalar(QStringLiteral("select GreatKind || '|' || LittleKind || '|' || SampleName || '|' || "
                                    "SONGJIANBASENUM || '|' || VerdictID || '|' || IsCheckMeat || '|' || CheckType || "
                                    "'|' || CheckProject || '|' || HabitType || '|' || DealWithAmount || '|' || "
                                    "DealWithUnitID || '|' || EarCode || '|' || CheckMethod || '|' || IsSend || '|' || "
                                    "CheckDate from T_FoodCheck")),
              QStringLiteral("饮料|果汁|猪肝|20@3|2|1|1|瘦肉精|2|3.0|2|330100123|速测试纸条法|0|2026-03-05 09:08:07"));
    // The item's project and verdict word come from the dialog's result rows, with the unit mg/kg.
    EXPECT_EQ(scalar(QStringLiteral("select CheckProject || '|' || ResultValue || '|' || Unit || '|' || VerdictID || "
                                    "'|' || IsSend from T_FoodCheckItem")),
              QStringLiteral("莱克多巴胺|阳性|mg/kg|2|0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_INSPECTEDCOMPANY where CompanyName = '城北屠宰场'")),
              QStringLiteral("1"));

    // The kept rows come back over the defaults; an empty amount keeps its unit key.
    presenter.clear();
    // Only the kept rows come back; the bill number moves on to J260002.
    whenShown([&](TFrmCheckMeatResult &form) {
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERSampleKind", 0), QStringLiteral("饮料"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERSampleKind", 1), QStringLiteral("果汁"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatSampleName"), QStringLiteral("猪肝"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERCheckResult", 0), QStringLiteral("速测试纸条法"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERCheckResult", 1), QStringLiteral("阳性"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatSampleNo"), QStringLiteral("J260002"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERCompany", 0), QString());  // not a kept row
        type(form, "cxvgCheckMeatMERBaseNum", QStringLiteral("克"), 1);
        presenter.answer(false);
        form.btnSave->click();
    });
    EXPECT_TRUE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true));
    EXPECT_EQ(scalar(QStringLiteral("select SONGJIANBASENUM from T_FoodCheck where BillNo = 'J260002'")),
              QStringLiteral("@3"));
}

TEST_F(CheckMeatTest, RecordsAfterContinueStayWhenTheDialogIsLeft)
{
    whenShown([&](TFrmCheckMeatResult &form) {
        // Answering true keeps the dialog open on a fresh record after each save; only the first
        // save shows the success message.
        presenter.answer(true);
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), (QStringList{QStringLiteral("数据保存成功!"), QStringLiteral("您要继续添加新数据吗?")}));
        // The next record, in the same dialog: a new number, no second success message.
        EXPECT_EQ(shown(form, "cxvgCheckMeatSampleNo"), QStringLiteral("J260002"));
        presenter.clear();
        presenter.answer(true);
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("您要继续添加新数据吗?")});
        EXPECT_EQ(shown(form, "cxvgCheckMeatSampleNo"), QStringLiteral("J260003"));
        // Leaving returns false although two records were saved; the third record, J260003, is
        // never written.
        form.btnExit->click();
    });
    EXPECT_FALSE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(BillNo) from (select BillNo from T_FoodCheck order by BillNo)")),
              QStringLiteral("J260001,J260002"));
    EXPECT_EQ(count(QStringLiteral("T_FoodCheckItem")), 2);
}

TEST_F(CheckMeatTest, EditingWritesTheVerdictWordAsTheResult)
{
    // Record {P} has amount 15 with unit key 2, deal unit key 3 and verdict 1.
    storeRecord(QStringLiteral("{P}"), QStringLiteral("15@2"), 3, 1);
    whenShown([&](TFrmCheckMeatResult &form) {
        // Stored values come back split. The check date goes into a date editor and a time editor,
        // 15@2 into 15 and 斤, deal unit 3 into 克, and FarmID into the checker's first editor.
        EXPECT_EQ(shown(form, "cxvgCheckMeatSampleNo"), QStringLiteral("J260003"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERTimeDo", 0), QStringLiteral("2026-03-01"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERTimeDo", 1), QStringLiteral("08:09:10"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERBaseNum", 0), QStringLiteral("15"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERBaseNum", 1), QStringLiteral("斤"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERDealNumber", 1), QStringLiteral("克"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatHabitAndType", 0), QStringLiteral("外省"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatCheckProject"), QStringLiteral("盐酸克伦特罗"));
        EXPECT_EQ(shown(form, "cxvgCheckMeatMERChecker", 0), QStringLiteral("F9"));
        // When editing, the result editor is disabled.
        EXPECT_FALSE(form.editor(QStringLiteral("cxvgCheckMeatMERCheckResult"), 1)->widget()->isEnabled());
        type(form, "cxvgCheckMeatDescript", QStringLiteral("复核"));
        form.btnSave->click();  // an edit closes without asking
    });
    // The edit writes the remark and keeps the stored amount and deal unit. It sets the item's
    // ResultValue to the verdict word, 阴性 for verdict 1, without adding an item.
    EXPECT_TRUE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, true, QStringLiteral("{P}"), false));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功!")});
    EXPECT_EQ(scalar(QStringLiteral("select Remark || '|' || SONGJIANBASENUM || '|' || DealWithUnitID from T_FoodCheck")),
              QStringLiteral("复核|15@2|3"));
    EXPECT_EQ(scalar(QStringLiteral("select ResultValue || '|' || CheckProject || '|' || count(*) from T_FoodCheckItem")),
              QStringLiteral("阴性|盐酸克伦特罗|1"));

    // A record with no amount or unit and verdict 2 saves 阳性 as its result.
    storeRecord(QStringLiteral("{N}"), QVariant(), QVariant(), 2);
    whenShown([&](TFrmCheckMeatResult &form) { form.btnSave->click(); });
    EXPECT_TRUE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, true, QStringLiteral("{N}"), false));
    EXPECT_EQ(scalar(QStringLiteral("select ResultValue from T_FoodCheckItem where FoodCheckID = '{N}'")),
              QStringLiteral("阳性"));
}

TEST_F(CheckMeatTest, RefusedAndFailedSavesLeaveTheDialogOpen)
{
    whenShown([&](TFrmCheckMeatResult &form) {
        // A blank production date: the conversion error, nothing written.
        type(form, "cxvgCheckMeatMERProducer", QString(), 1);
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("'' is not a valid date")});
        type(form, "cxvgCheckMeatMERProducer", QStringLiteral("2026-03-01"), 1);
        // A missing sample name: the module's check.
        presenter.clear();
        type(form, "cxvgCheckMeatSampleName", QString());
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请先填写样品名称！")});
        type(form, "cxvgCheckMeatSampleName", QStringLiteral("猪肉"));
        // A database that refuses the item: the message, and the dialog stays with its values.
        exec(QStringLiteral("CREATE TRIGGER no_items BEFORE INSERT ON T_FoodCheckItem BEGIN "
                            "SELECT RAISE(ABORT, 'refused'); END"));
        presenter.clear();
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存失败！")});
        EXPECT_TRUE(form.isVisible());
        // The record row is absent too: the record and its item are written together or not at
        // all.
        EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
        exec(QStringLiteral("DROP TRIGGER no_items"));
        presenter.clear();
        presenter.answer(false);
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), (QStringList{QStringLiteral("数据保存成功!"), QStringLiteral("您要继续添加新数据吗?")}));
    });
    EXPECT_TRUE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true));
    // The date typed as 2026-03-01 is stored with a 00:00:00 time.
    EXPECT_EQ(scalar(QStringLiteral("select ProduceDate from T_FoodCheck")), QStringLiteral("2026-03-01 00:00:00"));
}
