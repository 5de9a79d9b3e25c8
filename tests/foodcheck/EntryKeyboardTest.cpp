// The food-check entry windows at the keyboard alone, a key at a time as an operator types: each window's Tab chain
// holds no stop that cannot be seen and follows the screen; a whole record is entered, its pickers and calendars
// opened by key, its date and time typed in either order without one part writing into the other, its items added
// and named by typing, saved by Alt+S or Ctrl+S, and what is stored is what was typed, through an input method too
// and from a cell still being edited; after a refusal the keys go into the field the message names.
#include "tests/foodcheck/EntryFixture.h"
#include "tests/support/FocusChain.h"
#include "tests/support/Keyboard.h"
#include "tests/support/EntryKeys.h"

#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/CheckMeatResult.h"
#include "foodcheck/forms/CheckOthersResult.h"
#include "foodcheck/forms/CheckProxy.h"
#include "foodcheck/CheckProxyEntry.h"
#include "foodcheck/FoodCheckItemModel.h"
#include "foodcheck/forms/StatDaily.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/CalendarPopup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace {

using Keyboard::press;
using Keyboard::holds;
using Keyboard::tabTo;
using Keyboard::type;

// The window's Tab chain, walked from `first` (its first control on the screen): every stop seen and in
// screen order.
void expectScreenOrder(QWidget &window, QWidget *first, const QList<QWidget *> &blocks = {})
{
    FocusChain chain(&window);
    for (QWidget *b : blocks)
        chain.block(b);
    chain.walk(first);
    EXPECT_TRUE(chain.problems().isEmpty())
        << chain.problems().join(QLatin1Char('\n')).toStdString() << "\n" << chain.describe().toStdString();
}

// The day after the one shown, taken from the calendar the drop-down key opens: Right moves a day on, Return takes
// it.
void calendarNextDay(Qt::Key key = Qt::Key_Down, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
{
    press(key, modifiers);
    ASSERT_NE(CalendarPopup::Open(), nullptr) << "no calendar";
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_EQ(CalendarPopup::Open(), nullptr);
}

// A record of 其它速测法 that may be posted, typed into its first fields (the focus in the first).
void enterOthersRecord(TFrmCheckOthersResult &form)
{
    type(QStringLiteral("饮料"));
    TabToRow(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1));
    type(QStringLiteral("果汁"));
    TabToRow(form.editor(QStringLiteral("cxDBVGResultMERSample")));
    type(QStringLiteral("橙汁"));
}

// A record of 定性定量 that may be posted, typed into the fields it needs.
void enterGCRecord(TfrmGCCheck &form)
{
    for (const auto &[name, text] : std::initializer_list<std::pair<const char *, const char *>>{
             {"cxDBVerticalGrid1GreatKind", "饮"}, {"cxDBVerticalGrid1SampleName", "橙汁"},
             {"cxDBVerticalGrid1Company", "城东市场"}, {"cxDBVerticalGrid1SampleAdress", "城东"},
             {"cxDBVerticalGrid2LittleKind", "果"}, {"cxDBVerticalGrid2HabitatName", "山东省"}}) {
        TabToRow(form.editor(QLatin1String(name)));
        type(QString::fromUtf8(text));
    }
}

}  // namespace

class EntryKeyboardTest : public FoodCheckEntryTest
{
protected:
    void SetUp() override
    {
        FoodCheckEntryTest::SetUp();
        exec(QStringLiteral("INSERT INTO T_CheckProject (CheckProjectID, CheckProject, CheckProjectType, CheckStandard, "
                            "StandardValue, Unit, IsLock) VALUES "
                            "('100001', '铅', '重金属', 'GB 5009.12', '≤0.1', 'mg/kg', 0), "
                            "('100002', '氯霉素', '兽药', 'GB/T 22338', '不得检出', 'μg/kg', 0), "
                            "('100003', '铬', '重金属', 'GB 5009.123', '≤0.5', 'mg/kg', 1)"));
        exec(QStringLiteral("INSERT INTO T_ProducePlace (ProducePlaceID, ProducePlace, ProducePlaceType, PlaceSort, "
                            "IsLock) VALUES ('10001', '山东省', 1, 1, 0), ('10002', '河北省', 1, 2, 0)"));
    }
    void TearDown() override
    {
        TFrmCheckOthersResult::beforeExec = {};
        TfrmGCCheck::beforeExec = {};
        TFrmCheckMeatResult::beforeExec = {};
        TfrmStatDaily::beforeExec = {};
        TFrmCheckProxy::beforeExec = {};
        TFrmPublicEdit::beforeExec = {};
        FoodCheckEntryTest::TearDown();
    }
    template <typename Form>
    void whenUp(std::function<void(Form &)> steps, const std::source_location &where = std::source_location::current())
    {
        shownScripts.whenActive<Form>(std::move(steps), where);
    }
    void pickNextByInitials(const char *initials, const std::source_location &where = std::source_location::current())
    {
        PickNextByInitials(shownScripts, initials, where);
    }
    QString record(const QString &columns, const QString &table = QStringLiteral("T_FoodCheck"))
    {
        return scalar(QStringLiteral("select ") + columns + QStringLiteral(" from ") + table);
    }
};

TEST_F(EntryKeyboardTest, OtherMethodRecordIsEnteredAtTheKeyboard)
{
    whenUp<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        auto row = [&](const char *name, int index = 0) { return form.editor(QLatin1String(name), index); };
        // The window opens in its first field.
        EXPECT_TRUE(holds(row("cxDBVGResultMERFoodKind")->widget()));
        type(QStringLiteral("饮料"));
        TabToRow(row("cxDBVGResultMERFoodKind", 1));
        type(QStringLiteral("果汁"));
        // The sample by its picker on Alt+Down, the origin by its picker on F4.
        TabToRow(row("cxDBVGResultMERSample"));
        pickNextByInitials("cz");
        press(Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(row("cxDBVGResultMERSample")->displayText(), QStringLiteral("橙汁"));
        TabToRow(row("cxDBVGResultHabitatName"));
        pickNextByInitials("sds");
        press(Qt::Key_F4);
        EXPECT_EQ(row("cxDBVGResultHabitatName")->displayText(), QStringLiteral("山东省"));

        // The time typed first, then the date typed anew: neither part touches the other.
        TcxRowEditor *date = row("cxDBVGResultMERTimeDo", 0);
        TcxRowEditor *time = row("cxDBVGResultMERTimeDo", 1);
        TabToRow(time);
        RetypeKeeping(QStringLiteral("09:35:12"), date);
        TabToRow(date, Qt::ShiftModifier);
        RetypeKeeping(QStringLiteral("2026-12-14"), time);
        EXPECT_EQ(form.entry().text(QStringLiteral("CheckDate")), QStringLiteral("2026-12-14 09:35:12"));
        // The submission date from the calendar: a day on from the one shown.
        TabToRow(row("cxDBVGResultMERSongJian"));
        calendarNextDay();
        EXPECT_EQ(row("cxDBVGResultMERSongJian")->displayText(), QStringLiteral("2026-03-06"));

        // 增加 puts the keys into the new item's project: a name takes the project's standard, value and unit.
        press(Qt::Key_A, Qt::AltModifier);
        type(QStringLiteral("铅"));
        press(Qt::Key_Tab);
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("StandardValue")), QStringLiteral("≤0.1"));
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("Unit")), QStringLiteral("mg/kg"));
        // 检测依据 emptied, then chosen again in its picker on F4, among the standards of the project.
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        pickNextByInitials("q");
        press(Qt::Key_F4);
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("CheckStandard")), QStringLiteral("GB 5009.12"));
        tabTo(form.cxGrid1);
        press(Qt::Key_Tab);  // 标准值
        press(Qt::Key_Tab);  // 实测值
        type(QStringLiteral("0.5"));
        // The second item by its pinyin initials.
        press(Qt::Key_A, Qt::AltModifier);
        type(QStringLiteral("lms"));
        press(Qt::Key_Tab);
        EXPECT_EQ(form.entry().itemText(1, QStringLiteral("CheckProject")), QStringLiteral("氯霉素"));
        EXPECT_EQ(form.entry().itemText(1, QStringLiteral("CheckStandard")), QStringLiteral("GB/T 22338"));
        // The template button, captioned with the save's letter, is reached by Tab; Alt+S saves.
        tabTo(form.btnSelModel);
        press(Qt::Key_S, Qt::AltModifier);
    });
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功！")});
    EXPECT_EQ(record(QStringLiteral("GreatKind || '|' || LittleKind || '|' || SampleName || '|' || HabitatName || '|' || "
                                    "CheckDate || '|' || SONGJIANDATE || '|' || VerdictID")),
              QStringLiteral("饮料|果汁|橙汁|山东省|2026-12-14 09:35:12|2026-03-06 00:00:00|2"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(x, ';') from (select CheckProject || ',' || CheckStandard "
                                    "|| ',' || StandardValue || ',' || Unit || ',' || ResultValue || ',' || VerdictID as x "
                                    "from T_FoodCheckItem order by OrderNo)")),
              QStringLiteral("铅,GB 5009.12,≤0.1,mg/kg,0.5,2;氯霉素,GB/T 22338,不得检出,μg/kg,未检出,1"));
}

TEST_F(EntryKeyboardTest, OtherMethodRefusalsLeaveTheKeysInTheFieldTheirMessageNamesInSight)
{
    whenUp<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        auto row = [&](const char *name, int index = 0) { return form.editor(QLatin1String(name), index); };
        TcxRowEditor *remark = row("cxDBVGResultRemark");
        // Each save from 备注, the last field (the form scrolled down to it): the message, then the keys in the field
        // it names, on the screen, where what is typed next goes.
        const auto refusedFromRemark = [&](const char *message, const QWidget *field) {
            TabToRow(remark);
            presenter.clear();
            press(Qt::Key_S, Qt::AltModifier);
            EXPECT_EQ(presenter.lastText(), QString::fromUtf8(message));
            EXPECT_EQ(KeysNotInSight(field), QString()) << message;
        };
        press(Qt::Key_A, Qt::AltModifier);
        type(QStringLiteral("铅"));
        press(Qt::Key_Tab);

        refusedFromRemark("请先选择大类！", row("cxDBVGResultMERFoodKind", 0)->widget());
        type(QStringLiteral("饮料"));
        refusedFromRemark("请先选择小类！", row("cxDBVGResultMERFoodKind", 1)->widget());
        type(QStringLiteral("果汁"));
        refusedFromRemark("请先填写样品名称！", row("cxDBVGResultMERSample")->widget());
        type(QStringLiteral("橙汁"));
        // A date that is none: the message names the field by its caption, the refused text is selected.
        TabToRow(row("cxDBVGResultMERTimeDo", 0));
        Keyboard::retype(QStringLiteral("2026-13-45"));
        refusedFromRemark("检测日期不是有效的日期！", row("cxDBVGResultMERTimeDo", 0)->widget());
        type(QStringLiteral("2026-03-05"));
        // An item without its result: the keys in that item's 实测值.
        form.entry().items[0].insert(QStringLiteral("ResultValue"), QString());
        refusedFromRemark("请先填写实测值！", form.cxGrid1);
        EXPECT_EQ(form.cxGrid1->currentIndex().row(), 0);
        EXPECT_EQ(form.cxGrid1->currentIndex().column(),
                  TFoodCheckItemModel::column(QStringLiteral("ResultValue")));
        type(QStringLiteral("0.05"));
        press(Qt::Key_Tab);
        press(Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(record(QStringLiteral("GreatKind || '|' || LittleKind || '|' || SampleName || '|' || "
                                    "substr(CheckDate, 1, 10)")),
              QStringLiteral("饮料|果汁|橙汁|2026-03-05"));
    EXPECT_EQ(record(QStringLiteral("CheckProject || '|' || ResultValue"), QStringLiteral("T_FoodCheckItem")),
              QStringLiteral("铅|0.05"));
}

TEST_F(EntryKeyboardTest, GCRecordIsEnteredAtTheKeyboardAndEachRefusalLeavesTheKeysInItsField)
{
    whenUp<TfrmGCCheck>([&](TfrmGCCheck &form) {
        auto row = [&](const char *name, int index = 0) { return form.editor(QLatin1String(name), index); };
        EXPECT_TRUE(holds(row("cxDBVerticalGrid1BillNo")->widget()));
        TabToRow(row("cxDBVerticalGrid1GreatKind"));
        type(QStringLiteral("饮"));  // a fixed list: the first letter chooses
        TabToRow(row("cxDBVerticalGrid1SampleName"));
        type(QStringLiteral("橙汁"));
        // The date typed first, then the time typed anew: the date row shows no state of the time typed.
        TcxRowEditor *date = row("cxDBVerticalGrid1CheckDate");
        TcxRowEditor *time = row("cxDBVerticalGrid2CheckTime");
        TabToRow(date);
        RetypeKeeping(QStringLiteral("2026-12-15"), time);
        TabToRow(time);
        RetypeKeeping(QStringLiteral("06:30:15"), date);
        EXPECT_EQ(form.entry().text(QStringLiteral("CheckDate")), QStringLiteral("2026-12-15 06:30:15"));
        TabToRow(row("cxDBVerticalGrid1SampleAdress"));
        type(QStringLiteral("城东"));
        TabToRow(row("cxDBVerticalGrid2LittleKind"));
        type(QStringLiteral("果"));

        // Each refusal puts the keys into the field its message names.
        presenter.clear();
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请先填写被检单位！"));
        type(QStringLiteral("城东市场"));
        EXPECT_EQ(row("cxDBVerticalGrid1Company")->displayText(), QStringLiteral("城东市场"));
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请先填写产地！"));
        pickNextByInitials("hbs");
        press(Qt::Key_F4);
        EXPECT_EQ(row("cxDBVerticalGrid2HabitatName")->displayText(), QStringLiteral("河北省"));
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请填写检测明细项目！"));
        EXPECT_EQ(form.cxPageControl1->currentWidget(), form.tsCheckItems);

        // On the item page: 增加 opens the new item's project; the template button is passed by Alt+S.
        press(Qt::Key_A, Qt::AltModifier);
        type(QStringLiteral("lms"));
        press(Qt::Key_Tab);
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("CheckProjectType")), QStringLiteral("兽药"));
        EXPECT_EQ(form.entry().itemText(0, QStringLiteral("Unit")), QStringLiteral("μg/kg"));
        press(Qt::Key_S, Qt::AltModifier);
    });
    EXPECT_TRUE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(record(QStringLiteral("GreatKind || '|' || LittleKind || '|' || SampleName || '|' || CheckDate || '|' || "
                                    "Company || '|' || HabitatName || '|' || CheckProject")),
              QStringLiteral("饮料|果汁|橙汁|2026-12-15 06:30:15|城东市场|河北省|氯霉素"));
    EXPECT_EQ(record(QStringLiteral("CheckProject || '|' || StandardValue || '|' || CheckProjectType"),
                     QStringLiteral("T_FoodCheckItem")),
              QStringLiteral("氯霉素|不得检出|兽药"));
}

TEST_F(EntryKeyboardTest, ClenbuterolRecordIsEnteredAtTheKeyboard)
{
    whenUp<TFrmCheckMeatResult>([&](TFrmCheckMeatResult &form) {
        auto row = [&](const char *name, int index = 0) { return form.editor(QLatin1String(name), index); };
        EXPECT_TRUE(holds(row("cxvgCheckMeatMERSampleKind")->widget()));
        TcxRowEditor *date = row("cxvgCheckMeatMERTimeDo", 0);
        TcxRowEditor *time = row("cxvgCheckMeatMERTimeDo", 1);
        TabToRow(time);
        RetypeKeeping(QStringLiteral("14:05:09"), date);
        TabToRow(date, Qt::ShiftModifier);
        RetypeKeeping(QStringLiteral("2026-02-28"), time);
        TabToRow(row("cxvgCheckMeatHabitAndType", 1));
        pickNextByInitials("sds");
        press(Qt::Key_Down, Qt::AltModifier);
        TabToRow(row("cxvgCheckMeatMERCompany"));
        type(QStringLiteral("城东市场"));
        // The date emptied and saved: the keys go back into the date the message asks for.
        TabToRow(date, Qt::ShiftModifier);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请先填写检测日期！"));
        type(QStringLiteral("2026-02-28"));
        // Ctrl+S saves; the next record is not wanted.
        presenter.answer(false);
        press(Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_TRUE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true));
    EXPECT_EQ(record(QStringLiteral("CheckDate || '|' || HabitatName || '|' || Company || '|' || SampleName")),
              QStringLiteral("2026-02-28 14:05:09|山东省|城东市场|猪肉"));
}

TEST_F(EntryKeyboardTest, DailyReportIsEnteredAtTheKeyboard)
{
    whenUp<TfrmStatDaily>([&](TfrmStatDaily &form) {
        auto row = [&](const char *name, int index = 0) { return form.editor(QLatin1String(name), index); };
        EXPECT_TRUE(holds(row("cxDBVGResultMERFoodKind")->widget()));
        type(QStringLiteral("饮"));
        TabToRow(row("cxDBVGResultMERFoodKind", 1));
        type(QStringLiteral("果"));
        TabToRow(row("cxDBVGResultSampleName"));
        pickNextByInitials("pgz");
        press(Qt::Key_F4);
        EXPECT_EQ(row("cxDBVGResultSampleName")->displayText(), QStringLiteral("苹果汁"));
        TabToRow(row("cxDBVGResultCheckDate"));
        calendarNextDay(Qt::Key_F4, Qt::NoModifier);
        // Saved too early: the keys go into the amount the message asks for.
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请先填写抽检样品数量！"));
        type(QStringLiteral("12"));
        EXPECT_EQ(row("cxDBVGResultMERNum")->displayText(), QStringLiteral("12"));
        press(Qt::Key_Tab);
        type(QStringLiteral("公"));
        TabToRow(row("cxDBVGResultVerdictID"));
        type(QStringLiteral("合"));
        TabToRow(row("cxDBVGResultResult"));
        type(QStringLiteral("销"));
        press(Qt::Key_S, Qt::AltModifier);
    });
    EXPECT_TRUE(TfrmStatDaily::ShowStatDailyForm(nullptr, false, {}));
    EXPECT_EQ(record(QStringLiteral("GreatKind || '|' || LittleKind || '|' || SampleName || '|' || substr(CheckDate, 1, 10) "
                                    "|| '|' || Amount || '|' || Result"),
                     QStringLiteral("T_StatDaily")),
              QStringLiteral("饮料|果汁|苹果汁|2026-03-06|12.0|销毁"));
}

TEST_F(EntryKeyboardTest, EntrustmentIsEnteredAtTheKeyboardAndEscKeepsIt)
{
    whenUp<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
        EXPECT_TRUE(holds(form.editor(QStringLiteral("cxvgProxy1ProxyCompany"))->widget()));
        type(QStringLiteral("城东市场"));
        TabToRow(form.editor(QStringLiteral("cxvgMainGetDate")));
        calendarNextDay();
        // An item: 增加 by Tab and Space, the project named by its initials.
        tabTo(form.btnAddItem);
        press(Qt::Key_Space);
        type(QStringLiteral("lms"));
        press(Qt::Key_Tab);
        EXPECT_EQ(form.entry().qryProxyDetails.fieldText(QStringLiteral("Unit")), QStringLiteral("μg/kg"));
        press(Qt::Key_S, Qt::ControlModifier);
        // Esc leaves as 关闭 does: what is pending is saved first.
        press(Qt::Key_Escape);
    });
    TFrmCheckProxy::ShowCheckProxyForm(nullptr, 1, {});
    EXPECT_EQ(record(QStringLiteral("ProxyCompany || '|' || substr(GetDate, 1, 10)"), QStringLiteral("T_CheckProxy")),
              QStringLiteral("城东市场|2026-03-06"));
    EXPECT_EQ(record(QStringLiteral("CheckProject || '|' || CheckStandard || '|' || StandardValue || '|' || Unit"),
                     QStringLiteral("T_CheckProxyDetails")),
              QStringLiteral("氯霉素|GB/T 22338|不得检出|μg/kg"));
}

TEST_F(EntryKeyboardTest, EveryEntryWindowsTabChainIsSeenAndFollowsTheScreen)
{
    whenUp<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        // Entering the items checks the record first: a record that may be posted.
        enterOthersRecord(form);
        expectScreenOrder(form, form.editor(QStringLiteral("cxDBVGResultMERFoodKind"))->widget());
        form.done(QDialog::Rejected);
    });
    TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true);

    whenUp<TfrmGCCheck>([&](TfrmGCCheck &form) {
        // The page tabs first, then the left column, the right one, the remark and the buttons.
        expectScreenOrder(form, form.cxPageControl1->tabBar());
        // The item page, entered with a record that may be posted: the items, their buttons, the memo (Tab leaves
        // it) and the window's buttons.
        enterGCRecord(form);
        form.cxPageControl1->tabBar()->setFocus();
        press(Qt::Key_Right);
        ASSERT_EQ(form.cxPageControl1->currentWidget(), form.tsCheckItems);
        expectScreenOrder(form, form.cxPageControl1->tabBar());
        EXPECT_EQ(presenter.texts(), QStringList());
        form.done(QDialog::Rejected);
    });
    TfrmGCCheck::ShowGCCheckForm(nullptr, false, {});

    whenUp<TFrmCheckMeatResult>([&](TFrmCheckMeatResult &form) {
        expectScreenOrder(form, form.editor(QStringLiteral("cxvgCheckMeatMERSampleKind"))->widget());
        form.done(QDialog::Rejected);
    });
    TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true);

    whenUp<TfrmStatDaily>([&](TfrmStatDaily &form) {
        expectScreenOrder(form, form.editor(QStringLiteral("cxDBVGResultMERFoodKind"))->widget());
        form.done(QDialog::Rejected);
    });
    TfrmStatDaily::ShowStatDailyForm(nullptr, false, {});

    whenUp<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
        // The samples and the items stand side by side, each a block of its grid and buttons.
        expectScreenOrder(form, form.editor(QStringLiteral("cxvgProxy1ProxyCompany"))->widget(),
                          {form.cxGridSample->parentWidget(), form.cxGridProject->parentWidget()});
        form.done(QDialog::Rejected);
    });
    TFrmCheckProxy::ShowCheckProxyForm(nullptr, 1, {});
}

TEST_F(EntryKeyboardTest, PickerRowsTakeATypedNameOrInitialsWithTheirFields)
{
    exec(QStringLiteral("INSERT INTO T_INSPECTEDCOMPANY (INSPECTEDCOMPANYID, CompanyName, IsLock) VALUES "
                        "('C1', '城东市场', 0)"));
    // Two producers of one set of initials: their initials name neither.
    exec(QStringLiteral("INSERT INTO T_PRODUCER (PRODUCERID, PRODUCERNAMES, IsLock) VALUES ('P7', '红星农场', 0), "
                        "('P8', '鸿兴农场', 0)"));
    exec(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('U2', '李四', 'ls')"));
    exec(QStringLiteral("INSERT INTO t_farmer (farmername, glebeinfo, islock) VALUES ('王五', '北村三组', 0)"));

    // Each picker row typed anew a key at a time and left by Tab, and what the rows show then: the row it names
    // with every field its picker fills, or the text as typed where it names none.
    struct Shown {
        const char *row;
        int index;
        const char *text;
    };
    struct Typed {
        const char *row;
        int index;
        const char *text;
        std::vector<Shown> shown;
    };
    auto typeEach = [](auto &form, const std::vector<Typed> &table) {
        for (const Typed &t : table) {
            tabTo(form.editor(QLatin1String(t.row), t.index)->lineEdit());  // its text, not its buttons
            Keyboard::retype(QString::fromUtf8(t.text));
            press(Qt::Key_Tab);
            for (const Shown &s : t.shown)
                EXPECT_EQ(form.editor(QLatin1String(s.row), s.index)->displayText(), QString::fromUtf8(s.text))
                    << form.windowTitle().toStdString() << ": " << t.row << " " << t.text << " -> " << s.row;
        }
        form.done(QDialog::Rejected);
    };

    // The species pickers list the species of the little kind: the kinds come first.
    whenUp<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        type(QStringLiteral("饮料"));
        TabToRow(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1));
        type(QStringLiteral("果汁"));
        typeEach(form, {{"cxDBVGResultMERSample", 0, "pgz", {{"cxDBVGResultMERSample", 0, "苹果汁"}}},
                        {"cxDBVGResultHabitatName", 0, "HBS", {{"cxDBVGResultHabitatName", 0, "河北省"}}},
                        {"cxDBVGResultMERInspected", 0, "cdsc", {{"cxDBVGResultMERInspected", 0, "城东市场"}}},
                        {"cxDBVGResultMERProduce", 0, "红星农场", {{"cxDBVGResultMERProduce", 0, "红星农场"}}},
                        {"cxDBVGResultMERChecker", 1, "ls", {{"cxDBVGResultMERChecker", 1, "李四"}}}});
    });
    TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true);

    whenUp<TfrmGCCheck>([&](TfrmGCCheck &form) {
        TabToRow(form.editor(QStringLiteral("cxDBVerticalGrid1GreatKind")));
        type(QStringLiteral("饮"));
        TabToRow(form.editor(QStringLiteral("cxDBVerticalGrid2LittleKind")));
        type(QStringLiteral("果"));
        typeEach(form, {{"cxDBVerticalGrid1SampleName", 0, "cz", {{"cxDBVerticalGrid1SampleName", 0, "橙汁"}}},
                        {"cxDBVerticalGrid1Company", 0, "城南新店", {{"cxDBVerticalGrid1Company", 0, "城南新店"}}},
                        // The farmer's land is the inspected unit and the sampling place.
                        {"cxDBVerticalGrid1farmer",
                         0,
                         "ww",
                         {{"cxDBVerticalGrid1farmer", 0, "王五"},
                          {"cxDBVerticalGrid1Company", 0, "北村三组"},
                          {"cxDBVerticalGrid1SampleAdress", 0, "北村三组"}}},
                        {"cxDBVerticalGrid1Producer", 0, "hxnc", {{"cxDBVerticalGrid1Producer", 0, "hxnc"}}},
                        {"cxDBVerticalGrid2HabitatName", 0, "sds", {{"cxDBVerticalGrid2HabitatName", 0, "山东省"}}},
                        {"cxDBVerticalGrid2CheckUser", 0, "LS", {{"cxDBVerticalGrid2CheckUser", 0, "李四"}}}});
    });
    TfrmGCCheck::ShowGCCheckForm(nullptr, false, {});

    whenUp<TFrmCheckMeatResult>([&](TFrmCheckMeatResult &form) {
        typeEach(form, {{"cxvgCheckMeatHabitAndType", 1, "sds", {{"cxvgCheckMeatHabitAndType", 1, "山东省"}}},
                        {"cxvgCheckMeatMERCompany", 0, "cdsc", {{"cxvgCheckMeatMERCompany", 0, "城东市场"}}},
                        {"cxvgCheckMeatMERProducer", 0, "鸿兴农场", {{"cxvgCheckMeatMERProducer", 0, "鸿兴农场"}}}});
    });
    TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true);

    whenUp<TfrmStatDaily>([&](TfrmStatDaily &form) {
        type(QStringLiteral("饮"));
        TabToRow(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1));
        type(QStringLiteral("果"));
        typeEach(form, {{"cxDBVGResultSampleName", 0, "cz", {{"cxDBVGResultSampleName", 0, "橙汁"}}},
                        // 杂项 is a species of another little kind: not offered here.
                        {"cxDBVGResultSampleName", 0, "zx", {{"cxDBVGResultSampleName", 0, "zx"}}},
                        {"cxDBVGResultCheckUser", 0, "ls", {{"cxDBVGResultCheckUser", 0, "李四"}}}});
    });
    TfrmStatDaily::ShowStatDailyForm(nullptr, false, {});
}

TEST_F(EntryKeyboardTest, EntrustmentTakesTypedNamesAndARefusalLeavesTheKeysInTheCellItNames)
{
    exec(QStringLiteral("INSERT INTO T_CheckProxy (CheckProxyID, CheckProxyNo, ProxyCompany, ProxyAddr, ProxyTel) "
                        "VALUES ('{prev}', '26A001', '城东市场', '东路1号', '0571-1')"));
    whenUp<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
        TCheckProxyEntry &entry = form.entry();
        // A client typed as the list names him brings his particulars, as choosing him does.
        type(QStringLiteral("城东市场"));
        press(Qt::Key_Tab);
        EXPECT_EQ(form.editor(QStringLiteral("cxvgProxy1ProxyAddr"))->displayText(), QStringLiteral("东路1号"));
        EXPECT_EQ(form.editor(QStringLiteral("cxvgProxy2ProxyTel"))->displayText(), QStringLiteral("0571-1"));

        // A sample saved without its name: the keys are in its name, where the species' initials take the species.
        tabTo(form.btnAddSample);
        press(Qt::Key_Space);
        tabTo(form.btnSaveSample);
        press(Qt::Key_Space);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("样品名称不能为空！"));
        type(QStringLiteral("pgz"));
        press(Qt::Key_Tab);
        EXPECT_EQ(entry.qrySampleInfo.fieldText(QStringLiteral("SampleName")), QStringLiteral("苹果汁"));

        // An item saved without its project: the keys are in the project.
        tabTo(form.btnAddItem);
        press(Qt::Key_Space);
        tabTo(form.btnSaveProject);
        press(Qt::Key_Space);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("检测项目不能为空！"));
        type(QStringLiteral("q"));
        press(Qt::Key_Tab);
        EXPECT_EQ(entry.qryProxyDetails.fieldText(QStringLiteral("Unit")), QStringLiteral("mg/kg"));
        // Esc saves what is pending and leaves.
        presenter.clear();
        press(Qt::Key_Escape);
        EXPECT_EQ(presenter.texts(), QStringList());
    });
    TFrmCheckProxy::ShowCheckProxyForm(nullptr, 1, {});
    EXPECT_EQ(scalar(QStringLiteral("select ProxyAddr from T_CheckProxy where CheckProxyID <> '{prev}'")),
              QStringLiteral("东路1号"));
    EXPECT_EQ(record(QStringLiteral("SampleName"), QStringLiteral("T_CheckProxySample")), QStringLiteral("苹果汁"));
    EXPECT_EQ(record(QStringLiteral("CheckProject || '|' || StandardValue"), QStringLiteral("T_CheckProxyDetails")),
              QStringLiteral("铅|≤0.1"));
}

namespace {

// The cell of the grid made current and left unedited, with the keys on the grid: an editor the move opened is
// closed by Return, which writes what it shows.
void restOnCell(QTableView *grid, int row, int column)
{
    grid->setCurrentIndex(grid->model()->index(row, column));
    if (grid->viewport()->isAncestorOf(QApplication::focusWidget()))
        press(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), grid) << "a cell is still edited";
}

// What reaches a cell, a composition or keys, as each case of the table below types it.
struct CellInput {
    QStringList preedits;
    const char *commit;   // nullptr: no composition
    const char *keys;     // after the composition
};

void typeIntoCell(const CellInput &in)
{
    if (in.commit)
        Keyboard::compose(in.preedits, QString::fromUtf8(in.commit));
    type(QString::fromUtf8(in.keys));
}

}  // namespace

TEST_F(EntryKeyboardTest, ItemCellsTakeTheFirstCompositionAndAltSStoresACellStillOpen)
{
    // Each item cell, not being edited, gets a composition or keys, and Alt+S saves straight away: the item stored
    // holds what was typed. 检测项目 and 检测依据 of 其它速测法 and 检测项目 of 定性定量 are cells with buttons.
    const struct {
        const char *column;
        CellInput in;
        const char *stored;
    } cells[] = {
        {"CheckProject", {{"k", "kong", "kongque"}, "孔雀", "shi"}, "孔雀shi"},
        {"CheckStandard", {{"g", "gb"}, "国标", "2763"}, "国标2763"},
        {"CheckStandard", {{}, nullptr, "GB2763"}, "GB2763"},
        {"CheckStandard", {{}, "国标", ""}, "国标"},
        {"Remark", {{"c", "ce", "ces", "ceshi"}, "测试", ""}, "测试"},
    };
    const char *column = nullptr;
    const CellInput *in = nullptr;
    // A new item named 铅, then its cell typed into and saved at once.
    auto intoItemAndSave = [&](auto &form) {
        press(Qt::Key_A, Qt::AltModifier);
        type(QStringLiteral("铅"));
        restOnCell(form.cxGrid1, 0, form.itemModel().columnOf(QLatin1String(column)));
        typeIntoCell(*in);
        press(Qt::Key_S, Qt::AltModifier);
        if (form.isVisible())   // not saved: the test fails on the record, without waiting
            form.done(QDialog::Rejected);
    };
    auto stored = [&] {
        const QString text =
            scalar(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from T_FoodCheckItem"));
        exec(QStringLiteral("DELETE FROM T_FoodCheckItem"));
        exec(QStringLiteral("DELETE FROM T_FoodCheck"));
        return text;
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.stored);
        column = c.column;
        in = &c.in;
        whenUp<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
            enterOthersRecord(form);
            intoItemAndSave(form);
        });
        EXPECT_TRUE(TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true));
        EXPECT_EQ(stored(), QString::fromUtf8(c.stored));

        whenUp<TfrmGCCheck>([&](TfrmGCCheck &form) {
            enterGCRecord(form);
            form.cxPageControl1->setCurrentWidget(form.tsCheckItems);
            intoItemAndSave(form);
        });
        EXPECT_TRUE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
        EXPECT_EQ(stored(), QString::fromUtf8(c.stored));
    }
}

TEST_F(EntryKeyboardTest, WhatIsTypedIntoAnOpenCellOrFieldIsStoredByTheSaveKey)
{
    // 瘦肉精检测: a field still being composed into is saved by Alt+S as it stands.
    whenUp<TFrmCheckMeatResult>([&](TFrmCheckMeatResult &form) {
        TabToRow(form.editor(QStringLiteral("cxvgCheckMeatMERCompany")));
        Keyboard::compose({"c", "cd", "cdsc"}, QStringLiteral("城东市场"));
        presenter.answer(false);
        press(Qt::Key_S, Qt::AltModifier);
        if (form.isVisible())
            form.done(QDialog::Rejected);
    });
    EXPECT_TRUE(TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true));
    EXPECT_EQ(record(QStringLiteral("Company")), QStringLiteral("城东市场"));

    // 检验业务委托书: a sample's name and an item's project, each composed into its cell (a cell with a button) and
    // left open, are kept by Ctrl+S and stored as the window is left.
    whenUp<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
        type(QStringLiteral("城东市场"));
        tabTo(form.btnAddSample);
        press(Qt::Key_Space);
        press(Qt::Key_Return);  // the name's cell left unedited
        Keyboard::compose({"p", "pg"}, QStringLiteral("苹果"));
        type(QStringLiteral("汁"));
        press(Qt::Key_S, Qt::ControlModifier);
        tabTo(form.btnAddItem);
        press(Qt::Key_Space);
        Keyboard::compose({"l", "lv"}, QStringLiteral("氯"));
        press(Qt::Key_S, Qt::ControlModifier);
        press(Qt::Key_Escape);
        if (form.isVisible())
            form.done(QDialog::Rejected);
    });
    TFrmCheckProxy::ShowCheckProxyForm(nullptr, 1, {});
    EXPECT_EQ(record(QStringLiteral("SampleName"), QStringLiteral("T_CheckProxySample")), QStringLiteral("苹果汁"));
    EXPECT_EQ(record(QStringLiteral("CheckProject"), QStringLiteral("T_CheckProxyDetails")), QStringLiteral("氯"));
}
