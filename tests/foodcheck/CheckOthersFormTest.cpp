// The other-method entry dialog offscreen: numbering, prefilled readings, the verdict of a saved record, the
// instrument lock, pickers, remembered rows, templates and the show routines in the registry.
#include "tests/foodcheck/EntryFixture.h"

#include "foodcheck/forms/CheckMeatResult.h"
#include "foodcheck/forms/CheckOthersResult.h"
#include "foodcheck/forms/FoodCheckWindows.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/VerticalGrid.h"
#include "tests/support/PowerCut.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Reads the text an editor of a named grid row shows, so assertions see what the user sees rather
// than the stored field; index picks the editor on rows with two, such as date (0) and time (1).
QString shown(TFrmCheckOthersResult &form, const char *row, int index = 0)
{
    return form.editor(QLatin1String(row), index)->displayText();
}

// Goes through typeInto so the form reacts as to user input, with its change handlers run, not as
// to a direct field write.
void type(TFrmCheckOthersResult &form, const char *row, const QString &text, int index = 0)
{
    typeInto(form.editor(QLatin1String(row), index), text);
}

// Writes one items cell through the model, as the grid's editor would; a refused write, as on a
// locked column, fails the check and names the column.
void setItem(TFrmCheckOthersResult &form, int row, const char *column, const QString &value)
{
    TCheckOthersItemModel &model = form.itemModel();
    EXPECT_TRUE(model.setData(model.index(row, TCheckOthersItemModel::column(QLatin1String(column))), value))
        << column;
}

// The kinds and sample of a record that may be saved.
void fillRecord(TFrmCheckOthersResult &form)
{
    // Great kind goes in the first editor and little kind in the second; with the sample name
    // these are two of the three values a save asks for, the check date being prefilled on a new
    // record.
    type(form, "cxDBVGResultMERFoodKind", QStringLiteral("饮料"), 0);
    type(form, "cxDBVGResultMERFoodKind", QStringLiteral("果汁"), 1);
    type(form, "cxDBVGResultMERSample", QStringLiteral("橙汁"));
}

}  // namespace

// Adds to the entry fixture a teardown of the static hooks and a typed wrapper for scripting a
// dialog once it is shown.
class CheckOthersFormTest : public FoodCheckEntryTest
{
protected:
    // The hooks are static and the registry a singleton, so anything left set here would reach
    // into the next test's dialogs.
    void TearDown() override
    {
        TFrmCheckOthersResult::beforeExec = {};
        TFrmCheckOthersResult::chooseTemplate = {};
        TFrmCheckMeatResult::beforeExec = {};
        TFrmPublicEdit::beforeExec = {};
        WindowRegistry::instance().clear();
        FoodCheckEntryTest::TearDown();
    }
    // Runs `steps` once the dialog's modal loop has started; the test fails when they never run.
    template <typename Form>
    void whenShown(std::function<void(Form &)> steps,
                   const std::source_location &where = std::source_location::current())
    {
        // The caller's source location goes along so a script that never ran is reported at the
        // test that scheduled it.
        shownScripts.whenShown(std::move(steps), where);
    }
};

TEST_F(CheckOthersFormTest, NewRecordsOfBothDialogsShareTheYearsNumbers)
{
    // J259999 has the previous year's prefix and the DXDL number follows another pattern, so
    // neither should advance the J26 count; the first new number is expected to be J260001.
    exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, BillNo) VALUES ('{old}', 'J259999'), "
                        "('{gc}', 'DXDL26030005')"));
    // Set only at the script's end, so a script that stopped early on an assertion is caught
    // below.
    bool checked = false;
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("其它速测法检测项目"));
        EXPECT_EQ(shown(form, "cxDBVGResultBillNo"), QStringLiteral("J260001"));  // the first of the year
        EXPECT_EQ(shown(form, "cxDBVGResultMERTimeDo", 0), QStringLiteral("2026-03-05"));
        EXPECT_EQ(shown(form, "cxDBVGResultMERTimeDo", 1), QStringLiteral("09:08:07"));
        EXPECT_EQ(shown(form, "cxDBVGResultMERChecker", 1), QStringLiteral("张三"));
        EXPECT_EQ(shown(form, "cxDBVGResultVerdictID"), QStringLiteral("合格"));
        EXPECT_TRUE(form.row(QStringLiteral("cxDBVGResultMERInspected"))->isVisible());
        // Rows not used by this method stay hidden even though they exist in the grid.
        for (const char *hidden : {"cxDBVGResultCompany", "cxDBVGResultFarmer", "cxDBVGResultCheckMode",
                                   "cxDBVGResultFoodCheckID"})
            EXPECT_FALSE(form.row(QLatin1String(hidden))->isVisible()) << hidden;
        fillRecord(form);
        // The great kind's unit type gives both unit lists; the first unit is not forced on a chosen kind.
        EXPECT_EQ(form.editor(QStringLiteral("cxDBVGResultMERSampleNum"), 1)->imageItemCount(), 4);
        EXPECT_EQ(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1)->items(), QStringList{"果汁"});
        // An item with a named project is added before saving.
        form.btnAdd->click();
        setItem(form, 0, "CheckProject", QStringLiteral("铅"));
        form.BtnOK->click();
        checked = true;
    });
    // Parent null, not editing, no record id, results editable; the routine returns true here
    // because the record was saved, and false when the dialog closes without a save, as the later
    // calls show.
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
    EXPECT_TRUE(checked);
    // Exactly one message came up, so the save raised no warning before the success box.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功！")});

    // The clenbuterol dialog goes on with the same serial.
    whenShown<TFrmCheckMeatResult>([](TFrmCheckMeatResult &form) {
        // J260001 is now taken, so the meat dialog's next number is J260002 from the same yearly
        // sequence.
        EXPECT_EQ(form.editor(QStringLiteral("cxvgCheckMeatSampleNo"))->displayText(), QStringLiteral("J260002"));
        form.btnExit->click();
    });
    // Leaving through the exit button saves nothing and returns false.
    EXPECT_FALSE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true));
}

TEST_F(CheckOthersFormTest, FailingItemTurnsTheRecordToFail)
{
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        fillRecord(form);
        // The sample count is typed as 12@5; the query below expects it stored as 125.
        type(form, "cxDBVGResultMERSampleNum", QStringLiteral("12@5"));
        form.btnAdd->click();
        setItem(form, 0, "CheckProject", QStringLiteral("铅"));
        setItem(form, 0, "StandardValue", QStringLiteral("≤0.1"));
        setItem(form, 0, "ResultValue", QStringLiteral("0.5"));
        // 0.5 exceeds the limit ≤0.1, so the item fails and the record verdict switches to 不合格 at
        // once.
        EXPECT_EQ(shown(form, "cxDBVGResultVerdictID"), QStringLiteral("不合格"));
        form.btnAdd->click();
        // A second item with a project but no result or limit; its stored verdict is expected to
        // be 1.
        setItem(form, 1, "CheckProject", QStringLiteral("镉"));
        // The user sets the record back to 合格; the items decide at save.
        type(form, "cxDBVGResultVerdictID", QStringLiteral("合格"));
        EXPECT_EQ(form.entry().text(QStringLiteral("VerdictID")), QStringLiteral("1"));
        form.BtnOK->click();
    });
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
    // The kind was chosen after the record was made: no unit is forced on it.
    EXPECT_EQ(scalar(QStringLiteral("select VerdictID || '|' || SONGJIANBASENUM || '|' || SampleName || '|' || "
                                    "GreatKind || '|' || LittleKind || '|' || ifnull(UseUnitID, '-') from T_FoodCheck")),
              QStringLiteral("2|125|橙汁|饮料|果汁|-"));
    // Items come out in OrderNo order: 2 for the lead over its limit, then 1 for the empty cadmium
    // row.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(VerdictID) from (select VerdictID from T_FoodCheckItem "
                                    "order by OrderNo)")),
              QStringLiteral("2,1"));
}

// The remembered rows are written with the save: a power cut while "数据保存成功！" is up finds them on the disk.
TEST_F(CheckOthersFormTest, RememberedRowsAreOnTheDiskWhileTheSuccessBoxIsUp)
{
    // The PowerCut over the fixture folder can give an image of what is on disk at any moment.
    PowerCut cut(folder());
    QStringList held;
    // This callback runs while a message box is open, before the dialog returns, so it sees the
    // disk as it stands during the success box.
    presenter.whileShown = [&](const ScriptedPresenter::Shown &box) {
        if (box.text != QStringLiteral("数据保存成功！"))
            return;
        // Writes the power-cut image into a temporary directory and reads the settings file from
        // that copy, not from the live settings object.
        QTemporaryDir disk;
        cut.image().writeTo(disk.path());
        QSettings registry(disk.path() + QStringLiteral("/.registry.conf"), QSettings::IniFormat);
        registry.beginGroup(QStringLiteral("PLUMERA/FrmCheckOthersResult"));
        // Keys are the row names in upper case, with the editor index appended on two-editor rows;
        // the single-editor sample row has no index.
        for (const char *name : {"CXDBVGRESULTMERFOODKIND1", "CXDBVGRESULTMERSAMPLE", "CXDBVGRESULTMERINSPECTED0"})
            held << registry.value(QLatin1String(name)).toString();
    };
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        fillRecord(form);
        type(form, "cxDBVGResultMERInspected", QStringLiteral("城东市场"), 0);
        form.btnAdd->click();
        setItem(form, 0, "CheckProject", QStringLiteral("铅"));
        setItem(form, 0, "ResultValue", QStringLiteral("0.01"));
        form.BtnOK->click();
    });
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
    // Cleared so no later box in this test runs the disk check.
    presenter.whileShown = {};
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功！")});
    // Little kind, sample and inspected place were all on disk while the success box was up.
    EXPECT_EQ(held, QStringList({QStringLiteral("果汁"), QStringLiteral("橙汁"), QStringLiteral("城东市场")}));
}

TEST_F(CheckOthersFormTest, EachMissingValueIsAskedForByALabelOfTheRowItFocuses)
{
    // Rows needing two values get both; any other asked-for row receives 橙汁.
    const QMap<QString, QStringList> values{
        {QStringLiteral("cxDBVGResultMERFoodKind"), {QStringLiteral("饮料"), QStringLiteral("果汁")}},
        {QStringLiteral("cxDBVGResultMERTimeDo"), {QStringLiteral("2026-03-05"), QStringLiteral("10:00:00")}}};
    QStringList named;
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        form.btnAdd->click();
        setItem(form, 0, "CheckProject", QStringLiteral("铅"));
        // Emptying the prefilled date makes the check date the third value the save has to ask
        // for.
        type(form, "cxDBVGResultMERTimeDo", QString());
        // Capped at six attempts so a form that keeps asking cannot loop forever; three asks plus
        // the final save are expected.
        for (int step = 0; step < 6 && form.isVisible(); ++step) {
            presenter.clear();
            form.BtnOK->click();
            // The form hides once the save succeeds, which ends the loop.
            if (!form.isVisible())
                break;
            const QString message = presenter.lastText();
            // rowNamedBy is given the last message and the list of names; a null row stops the
            // script, leaving the list short and the check below failing.
            TcxCustomRow *row = rowNamedBy(form, message, named);
            if (!row)
                return;
            const QStringList typed = values.value(row->objectName(), {QStringLiteral("橙汁")});
            for (int i = 0; i < typed.size(); ++i)
                typeInto(row->editor(i), typed[i]);
        }
    });
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
    // Missing values are asked for in grid order: great kind first, then sample name, then check
    // date.
    EXPECT_EQ(named, QStringList({"大类", "样品名称", "检测日期"}));
}

TEST_F(CheckOthersFormTest, PrefilledReadingIsWrittenOnlyBySaving)
{
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        // A blank sample name ("  ") is expected to show 样品 followed by the bill number.
        EXPECT_EQ(shown(form, "cxDBVGResultMERSample"), QStringLiteral("样品SF0001"));
        EXPECT_EQ(shown(form, "cxDBVGResultBillNo"), QStringLiteral("SF0001"));
        EXPECT_EQ(shown(form, "cxDBVGResultMERTimeDo", 1), QStringLiteral("10:11:12"));
        // The record verdict follows the instrument's 阳性, while the item verdict below follows the
        // limit.
        EXPECT_EQ(shown(form, "cxDBVGResultVerdictID"), QStringLiteral("不合格"));
        ASSERT_EQ(form.itemModel().rowCount(), 1);
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("Unit")), QStringLiteral("μg/kg"));
        // The limit decides the item: 0.05 meets ≤0.1 although the instrument said positive.
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("VerdictID")), QStringLiteral("1"));
        form.BtnCancel->click();
    });
    // The arguments are sample name, check time, bill number, project, value, unit, limit and the
    // instrument's verdict; cancelling returns false.
    EXPECT_FALSE(TFrmCheckOthersResult::ShowCheckOthersResultFormPrefilled(
        nullptr, QStringLiteral("  "), QStringLiteral("2026-03-04 10:11:12"), QStringLiteral("SF0001"),
        QStringLiteral("克伦特罗"), QStringLiteral("0.05"), QStringLiteral("μg/kg"), QStringLiteral("≤0.1"),
        QStringLiteral("阳性")));
    // Neither table gained a row, so opening the prefilled dialog wrote nothing.
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
    EXPECT_EQ(count(QStringLiteral("T_FoodCheckItem")), 0);

    // A check date that is no date: the row stays empty and the save asks for it.
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        // 昨天 does not parse as a date, so the date editor is left empty instead of getting a
        // guessed value.
        EXPECT_EQ(shown(form, "cxDBVGResultMERTimeDo", 0), QString());
        EXPECT_EQ(shown(form, "cxDBVGResultMERSample"), QStringLiteral("猪尿"));
        fillRecord(form);
        presenter.clear();
        form.BtnOK->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请先填写检测日期！")});
        EXPECT_TRUE(form.isVisible());
        type(form, "cxDBVGResultMERTimeDo", QStringLiteral("2026-03-04"), 0);
        // Time typed as 8:30:00 is stored below as 08:30:00, joined to the date.
        type(form, "cxDBVGResultMERTimeDo", QStringLiteral("8:30:00"), 1);
        form.BtnOK->click();
    });
    // Here the sample name is not blank, so it is used as given (猪尿) before fillRecord replaces
    // it.
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultFormPrefilled(
        nullptr, QStringLiteral("猪尿"), QStringLiteral("昨天"), QStringLiteral("SF0002"), QStringLiteral("克伦特罗"),
        QStringLiteral("阴性"), QString(), QString(), QStringLiteral("合格")));
    // The prefilled save stores SampleType 1, and VerdictID 1 from the 合格 passed in.
    EXPECT_EQ(scalar(QStringLiteral("select SampleName || '|' || BillNo || '|' || CheckDate || '|' || SampleType || "
                                    "'|' || VerdictID from T_FoodCheck")),
              QStringLiteral("橙汁|SF0002|2026-03-04 08:30:00|1|1"));
}

TEST_F(CheckOthersFormTest, InstrumentRecordsKeepTheirValues)
{
    // A record with an instrument name and CheckType 1, with a sample count of 20@3 stored as
    // given.
    exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, GreatKind, LittleKind, SampleName, CheckDate, "
                        "CheckType, Instrument, VerdictID, SONGJIANBASENUM) VALUES ('{808}', '饮料', '果汁', '橙汁', "
                        "'2026-03-01 08:00:00', 1, 'TMYQ808G', 1, '20@3')"));
    exec(QStringLiteral("INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, ResultValue, "
                        "StandardValue, VerdictID) VALUES ('{i}', '{808}', '有机磷', '12.5', '<50', 1)"));
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        // Adding, template and delete buttons are hidden, so the item list of an instrument record
        // cannot change.
        for (QPushButton *b : {form.btnAdd, form.btnSelModel, form.btnDelete})
            EXPECT_TRUE(b->isHidden());
        // Only the OK button stays usable, since the remark can still be changed and saved.
        EXPECT_TRUE(form.BtnOK->isVisibleTo(&form));
        for (int i : {0, 1})
            EXPECT_TRUE(qobject_cast<QLineEdit *>(form.editor(QStringLiteral("cxDBVGResultMERTimeDo"), i)->widget())
                            ->isReadOnly());
        EXPECT_FALSE(form.editor(QStringLiteral("cxDBVGResultVerdictID"))->widget()->isEnabled());
        const TCheckOthersItemModel &model = form.itemModel();
        // The instrument's own readings and item verdict are locked in the model, not just in the
        // view.
        for (const char *locked : {"CheckProject", "ResultValue", "Unit", "VerdictID"})
            EXPECT_FALSE(model.flags(model.index(0, TCheckOthersItemModel::column(QLatin1String(locked)))) &
                         Qt::ItemIsEditable)
                << locked;
        // The stored 20@3 is shown unchanged instead of being reformatted.
        EXPECT_EQ(shown(form, "cxDBVGResultMERSampleNum"), QStringLiteral("20@3"));
        type(form, "cxDBVGResultRemark", QStringLiteral("复核"));
        form.BtnOK->click();
    });
    // Editing the record {808} with results not editable, which is how an instrument record is
    // opened.
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, true, QStringLiteral("{808}"), false));
    // Only the remark changed; count and check date are saved back exactly as they were read.
    EXPECT_EQ(scalar(QStringLiteral("select Remark || '|' || SONGJIANBASENUM || '|' || CheckDate from T_FoodCheck")),
              QStringLiteral("复核|20@3|2026-03-01 08:00:00"));
    EXPECT_EQ(scalar(QStringLiteral("select ResultValue from T_FoodCheckItem")), QStringLiteral("12.5"));

    // A record that cannot be read opens no dialog.
    presenter.clear();
    // An id with no row gives the message below and returns false without showing the dialog.
    EXPECT_FALSE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, true, QStringLiteral("{gone}"), false));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("要修改的检测记录已不存在或无法读取，不能修改！")});
}

TEST_F(CheckOthersFormTest, PickersRememberedRowsAndTemplates)
{
    exec(QStringLiteral("INSERT INTO t_checkmodel (ModelID, ModelName) VALUES (7, '饮料常规')"));
    exec(QStringLiteral("INSERT INTO t_modelitem (ModelID, CheckProject, CheckStandard, StandardValue, Unit) VALUES "
                        "(7, '甜蜜素', 'GB 2760', '≤0.65', 'g/kg'), (7, '糖精钠', 'GB 2760', '≤0.15', 'g/kg')"));
    // Replaces the template choosing dialog; it returns true with model 7, the template seeded
    // above.
    TFrmCheckOthersResult::chooseTemplate = [](QWidget *, QWidget *, QString &modelId) {
        modelId = QStringLiteral("7");
        return true;
    };
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        type(form, "cxDBVGResultMERFoodKind", QStringLiteral("饮料"), 0);
        type(form, "cxDBVGResultMERFoodKind", QStringLiteral("果汁"), 1);
        // The sample picker lists the species of the chosen little kind.
        TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &picker) {
            QTimer::singleShot(0, &picker, [&picker] {
                // Two species are listed under the chosen little kind; the second one, 苹果汁, is
                // picked.
                EXPECT_EQ(picker.visibleRowCount(), 2);
                picker.cxGrid1DBTableView1->setCurrentIndex(picker.cxGrid1DBTableView1->model()->index(1, 0));
                picker.choose();
            });
        };
        form.editor(QStringLiteral("cxDBVGResultMERSample"))->clickButton(0);
        EXPECT_EQ(shown(form, "cxDBVGResultMERSample"), QStringLiteral("苹果汁"));
        type(form, "cxDBVGResultMERInspected", QStringLiteral("城东市场"), 0);
        type(form, "cxDBVGResultMERInspected", QStringLiteral("批发市场"), 1);
        // Nothing chosen from the standard picker while the item has no project.
        form.btnAdd->click();
        // With no project on the item, the standard picker must not open at all; if it does, this
        // fails the test and closes it.
        TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &picker) {
            ADD_FAILURE() << "no picker without a project";
            QTimer::singleShot(0, &picker, [&picker] { picker.reject(); });
        };
        form.cxGridDBDetailsCheckStandardPropertiesButtonClick();
        setItem(form, 0, "CheckProject", QStringLiteral("铅"));
        // The template: keep the item, append the template's two.
        presenter.answer(true);
        form.btnSelModel->click();
        ASSERT_EQ(form.itemModel().rowCount(), 3);
        EXPECT_EQ(form.entry().itemText(2, QStringLiteral("StandardValue")), QStringLiteral("≤0.15"));
        presenter.answer(false);
        form.btnSelModel->click();
        ASSERT_EQ(form.itemModel().rowCount(), 2);
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("CheckProject")), QStringLiteral("甜蜜素"));
        // Template items start with verdict 1, having no result yet.
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("VerdictID")), QStringLiteral("1"));
        // Selects the second row, so delete removes 糖精钠 and keeps 甜蜜素.
        form.cxGrid1->setCurrentIndex(form.itemModel().index(1, 2));
        form.btnDelete->click();
        EXPECT_EQ(form.itemModel().rowCount(), 1);
        form.BtnOK->click();
    });
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
    // Only the remaining template item was saved.
    EXPECT_EQ(scalar(QStringLiteral("select CheckProject from T_FoodCheckItem")), QStringLiteral("甜蜜素"));

    // The next new record starts from the remembered kinds, sample and company.
    whenShown<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        // Kinds, sample and both inspected values come back from the settings written by the
        // previous save.
        EXPECT_EQ(shown(form, "cxDBVGResultMERFoodKind", 0), QStringLiteral("饮料"));
        EXPECT_EQ(shown(form, "cxDBVGResultMERFoodKind", 1), QStringLiteral("果汁"));
        EXPECT_EQ(shown(form, "cxDBVGResultMERSample"), QStringLiteral("苹果汁"));
        EXPECT_EQ(shown(form, "cxDBVGResultMERInspected", 0), QStringLiteral("城东市场"));
        EXPECT_EQ(shown(form, "cxDBVGResultMERInspected", 1), QStringLiteral("批发市场"));
        EXPECT_EQ(form.entry().text(QStringLiteral("SampleName")), QStringLiteral("苹果汁"));
        // Units of the remembered kind, the first one on both rows.
        EXPECT_EQ(shown(form, "cxDBVGResultMERSampleNum", 1), QStringLiteral("公斤"));
        EXPECT_EQ(form.entry().text(QStringLiteral("DealWithUnitID")), QStringLiteral("1"));
        form.BtnCancel->click();
    });
    EXPECT_FALSE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
}

TEST_F(CheckOthersFormTest, ShowRoutinesAreRegistered)
{
    // Registers the show routines under their window kinds; TearDown clears the registry after
    // this.
    RegisterFoodCheckWindows();
    WindowRegistry &registry = WindowRegistry::instance();
    // The main window's action passes nothing: a new record, values editable.
    whenShown<TFrmCheckOthersResult>([](TFrmCheckOthersResult &form) {
        EXPECT_FALSE(form.entry().IsEdit);
        EXPECT_TRUE(form.entry().ResultEditable);
        form.BtnCancel->click();
    });
    // The registry returns the show routine's result as a QVariant, false here because the dialog
    // was cancelled.
    EXPECT_EQ(registry.show(WindowKind::CheckOthersResult), QVariant(false));
    whenShown<TFrmCheckOthersResult>([](TFrmCheckOthersResult &form) {
        EXPECT_EQ(form.entry().Reading.billNo, QStringLiteral("B9"));
        fillRecord(form);
        form.BtnOK->click();
    });
    // The list follows the prefilled routine's parameter order, so B9 lands in the reading's bill
    // number; the save returns true.
    EXPECT_EQ(registry.show(WindowKind::CheckOthersResultPrefilled, nullptr,
                            {QStringLiteral("样"), QStringLiteral("2026-03-05 08:00:00"), QStringLiteral("B9"),
                             QStringLiteral("铅"), QStringLiteral("0.1"), QStringLiteral("mg/kg"),
                             QStringLiteral("≤0.2"), QStringLiteral("合格")}),
              QVariant(true));
    whenShown<TFrmCheckMeatResult>([](TFrmCheckMeatResult &form) {
        EXPECT_FALSE(form.entry().IsEdit);
        EXPECT_TRUE(form.entry().ValueEditable);
        form.btnExit->click();
    });
    // The meat dialog is also reachable through the registry, opening as a new record with
    // editable values.
    EXPECT_EQ(registry.show(WindowKind::CheckMeatResult), QVariant(false));
}
