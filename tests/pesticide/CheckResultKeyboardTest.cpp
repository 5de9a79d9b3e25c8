// The pesticide result window at the keyboard alone, a key at a time: it opens with the focus shown in its first
// field, Tab goes through the fields before the buttons and passes the test time an instrument gave, each refused
// save leaves the keys in the field its message names, the pickers open by key, the date and time are typed in
// either order without one writing into the other, Alt+S saves, Ctrl+P prints and Esc leaves; a wheel turned over
// a box that has no focus scrolls the form and leaves the box's value alone; a number row refuses other text by its
// name; an instrument's test time looks like what it is, a field that takes no typing.
#include "tests/pesticide/CheckResultFixture.h"
#include "tests/support/FocusChain.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Wheel.h"
#include "tests/support/EntryKeys.h"

#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/CalendarPopup.h"
#include "foundation/widgets/VerticalGrid.h"
#include "pesticide/forms/CheckDataSel.h"
#include "pesticide/forms/CheckResult.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

using Keyboard::press;
using Keyboard::holds;
using Keyboard::tabTo;
using Keyboard::type;

}  // namespace

class CheckResultKeyboardTest : public CheckResultTest
{
protected:
    void SetUp() override
    {
        CheckResultTest::SetUp();
        // Nothing remembered from a last result: the window asks for each value.
        for (const char *name : {"Specials", "Habitat", "InspectedCompany"})
            remember(name, QString());
    }
    void TearDown() override
    {
        TFrmCheckResult::beforeExec = {};
        TFrmPublicEdit::beforeExec = {};
        TfrmCheckDataSel::beforeExec = {};
        CheckResultTest::TearDown();
    }
    void whenUp(std::function<void(TFrmCheckResult &)> steps,
                const std::source_location &where = std::source_location::current())
    {
        shownScripts.whenActive<TFrmCheckResult>(std::move(steps), where);
    }
    void pickNextByInitials(const char *initials, const std::source_location &where = std::source_location::current())
    {
        PickNextByInitials(shownScripts, initials, where);
    }
};

TEST_F(CheckResultKeyboardTest, TypedResultIsEnteredSavedPrintedAndLeftAtTheKeyboard)
{
    whenUp([&](TFrmCheckResult &form) {
        auto row = [&](const char *name, int index = 0) { return form.editor(QLatin1String(name), index); };
        // The rate, typed in, is the first field and shows the focus.
        EXPECT_TRUE(holds(row("cxVGResultMERRate")->widget()));
        EXPECT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("62.5"));
        EXPECT_EQ(row("cxVGResultResult")->displayText(), QStringLiteral("不合格"));

        // Each refusal leaves the keys in the field it asks for; the pickers open there by key.
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请选择检测样品的品种！"));
        EXPECT_TRUE(holds(row("cxVGResultSpecials")->widget()));
        pickNextByInitials("bc");
        press(Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(row("cxVGResultSpecials")->displayText(), QStringLiteral("白菜"));
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请选择检测样品的产地！"));
        EXPECT_TRUE(holds(row("cxVGResultHabitat")->widget()));
        pickNextByInitials("bd");
        press(Qt::Key_F4);
        EXPECT_EQ(row("cxVGResultHabitat")->displayText(), QStringLiteral("本地"));
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请先填写被检测单位"));
        type(QStringLiteral("城东市场"));
        EXPECT_EQ(row("cxVGResultInspectedCompany")->displayText(), QStringLiteral("城东市场"));

        // The time, the date, the time again: each typed a key at a time, the other part kept.
        TcxRowEditor *date = row("cxVGResultMERTimeDo", 0);
        TcxRowEditor *time = row("cxVGResultMERTimeDo", 1);
        TabToRow(date, Qt::ShiftModifier);
        press(Qt::Key_Tab);
        EXPECT_TRUE(holds(time->widget()));
        RetypeKeeping(QStringLiteral("09:35:12"), date);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        RetypeKeeping(QStringLiteral("2026-12-14"), time);
        press(Qt::Key_Tab);
        RetypeKeeping(QStringLiteral("10:00:01"), date);

        presenter.clear();
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("检测数据保存成功！")});
        // No report library in the test folder: the bridge's own message shows that Ctrl+P printed.
        press(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("不能装载动态连接库!"));
        // A typed result may be left: Esc as 退出.
        press(Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    TFrmCheckResult::ShowCheckResultForm(1, false, 0, -1, 2, 0);
    EXPECT_EQ(scalar(QStringLiteral("select s.Specials || '|' || p.ProducePlace || '|' || v.COMPANY || '|' || v.RATE || "
                                    "'|' || v.TIMEDO || '|' || v.DealWithResult || '|' || v.PROVIDERTYPE from T_VRESULT v "
                                    "join T_SPECIALS s on s.SpecialsID = v.SpecialsID join T_PRODUCEPLACE p on "
                                    "p.ProducePlaceID = v.ProducePlaceID")),
              QStringLiteral("白菜|本地|城东市场|62.5|2026-12-14 10:00:01|销毁|OTHERS"));
}

TEST_F(CheckResultKeyboardTest, TabChainIsSeenAndPutsTheFieldsBeforeTheButtons)
{
    // An instrument's result (its test time is the instrument's and not typed) and a typed one.
    for (const int kind : {0, 2}) {
        whenUp([&](TFrmCheckResult &form) {
            QWidget *first = QApplication::focusWidget();
            ASSERT_NE(first, nullptr);
            EXPECT_TRUE(qobject_cast<QLineEdit *>(first)) << first->metaObject()->className();
            FocusChain chain(&form);
            chain.walk(first);
            EXPECT_TRUE(chain.problems().isEmpty()) << kind << "\n" << chain.describe().toStdString();
            const QStringList stops = chain.names();
            const bool instrument = kind == 0;
            for (int i : {0, 1})
                EXPECT_EQ(stops.contains(form.editor(QStringLiteral("cxVGResultMERTimeDo"), i)->widget()->objectName()),
                          !instrument)
                    << kind;
            EXPECT_EQ(stops.value(stops.size() - (instrument ? 2 : 3)), QStringLiteral("btnSave")) << kind;
            form.entry().MayClose = true;
            press(Qt::Key_Escape);
        });
        TFrmCheckResult::ShowInstrumentResult(1, kind, 40, QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    }
}

TEST_F(CheckResultKeyboardTest, WheelOverAnUnfocusedBoxScrollsTheFormAndChangesNothing)
{
    whenUp([&](TFrmCheckResult &form) {
        auto *deal = qobject_cast<QComboBox *>(form.editor(QStringLiteral("cxVGResultDealResult"))->widget());
        ASSERT_NE(deal, nullptr);
        // A short window: the form has somewhere to scroll.
        form.resize(form.width(), 300);
        QScrollBar *bar = form.cxVGResult->verticalScrollBar();
        form.cxVGResult->ensureWidgetVisible(deal);
        const int top = bar->value();
        Wheel::turn(deal);
        EXPECT_GT(bar->value(), top);
        // With the keys in the amount, no list of the window turns, nor takes the focus.
        TcxRowEditor *amount = form.editor(QStringLiteral("cxVGResultMERDealAmount"));
        amount->lineEdit()->setFocus();
        const QString typed = form.editor(QStringLiteral("cxVGResultDealResult"))->displayText();
        EXPECT_EQ(Wheel::overEveryBox(&form), QStringList());
        form.ReadRows();
        EXPECT_EQ(form.entry().values.dealResult, typed);
        form.entry().MayClose = true;
        form.reject();
    });
    TFrmCheckResult::ShowCheckResultForm(1, false, 75, -1, 0, 0);
}

TEST_F(CheckResultKeyboardTest, ANumberRowRefusesOtherTextByItsName)
{
    for (const auto &[row, message] : {std::pair{"cxVGResultMERBaseNum", "抽样基数必须是数字！"},
                                       std::pair{"cxVGResultMERDealAmount", "处理数量必须是数字！"},
                                       std::pair{"cxVGResultMERRate", "抑制率必须是数字！"}}) {
        whenUp([&](TFrmCheckResult &form) {
            TcxRowEditor *field = form.editor(QLatin1String(row));
            TabToRow(field);
            Keyboard::retype(QStringLiteral("m9"));
            presenter.clear();
            press(Qt::Key_S, Qt::AltModifier);
            EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf8(message)});
            EXPECT_TRUE(holds(field->widget()));
            EXPECT_EQ(field->displayText(), QStringLiteral("m9"));
            form.entry().MayClose = true;
            form.reject();
        });
        // A typed result: its rate is typed too.
        TFrmCheckResult::ShowCheckResultForm(1, false, 0, -1, 2, 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("0")) << row;
    }
}

TEST_F(CheckResultKeyboardTest, AnInstrumentsTestTimeIsShownAsAFieldThatTakesNoTyping)
{
    for (const int kind : {0, 2}) {
        whenUp([&](TFrmCheckResult &form) {
            const bool instrument = kind == 0;
            const QColor editable = form.editor(QStringLiteral("cxVGResultSampleNo"))->lineEdit()->palette().color(
                QPalette::Base);
            for (int part : {0, 1}) {
                QLineEdit *line = form.editor(QStringLiteral("cxVGResultMERTimeDo"), part)->lineEdit();
                EXPECT_EQ(line->isReadOnly(), instrument) << kind << part;
                const QPalette shown = line->palette();
                EXPECT_EQ(shown.color(QPalette::Base) == editable, !instrument) << kind << part;
                EXPECT_EQ(shown.color(QPalette::Base) == shown.color(QPalette::Window), instrument) << kind << part;
            }
            form.entry().MayClose = true;
            press(Qt::Key_Escape);
        });
        TFrmCheckResult::ShowInstrumentResult(1, kind, 40, QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    }
}

TEST_F(CheckResultKeyboardTest, PickerRowsTakeATypedNameOrInitialsWithTheirFields)
{
    exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES ('010103', '0101', '芹菜')"));
    exec(QStringLiteral("INSERT INTO T_INSPECTEDCOMPANY (INSPECTEDCOMPANYID, CompanyName, ADDRESS, CompanyType, "
                        "IsLock) VALUES ('C9', '城南批发', '南路1号', '超市', 0)"));
    exec(QStringLiteral("INSERT INTO T_PRODUCER (PRODUCERID, PRODUCERNAMES, IsLock) VALUES ('P7', '红星农场', 0)"));
    exec(QStringLiteral("INSERT INTO T_CHECKUNIT (CheckUnitID, CheckUnit, IsLock) VALUES ('U9', '城东站', 0)"));
    exec(QStringLiteral("INSERT INTO T_PesticideMeasure (PesticideName, Density, MeasureRate, MeasureTemperature) "
                        "VALUES ('敌敌畏', 1, 50, 10)"));
    // Each row typed a key at a time and left by Tab; what it must show then, its own and the rows it fills.
    struct Typed {
        const char *row;
        const char *text;
        std::vector<std::pair<const char *, const char *>> shown;
    };
    const Typed table[] = {
        {"cxVGResultSpecials", "qc", {{"cxVGResultSpecials", "芹菜"}, {"cxVGResultSpecialsID", "010103"}}},
        {"cxVGResultHabitat", "本地", {{"cxVGResultHabitat", "本地"}, {"cxVGResultHabitatID", "P1"}}},
        {"cxVGResultProducer", "hxnc", {{"cxVGResultProducer", "红星农场"}, {"cxVGResultPRODUCERCODE", "P7"}}},
        {"cxVGResultInspectedCompany",
         "CNPF",
         {{"cxVGResultInspectedCompany", "城南批发"},
          {"cxVGResultInspectedCompanyNo", "C9"},
          {"cxVGResultInspectedAddr", "南路1号"},
          {"cxVGResultInspectedCompanyType", "超市"}}},
        {"cxVGResultCheckUnit", "cdz", {{"cxVGResultCheckUnit", "城东站"}}},
        {"cxVGResultChecker", "ls", {{"cxVGResultChecker", "李四"}, {"cxVGResultUserID", "U2"}}},
        {"cxVGResultMERMeasure", "ddw", {{"cxVGResultMERMeasure", "敌敌畏"}}},
        // A text that names no row stays as typed, and a name without its row has no key.
        {"cxVGResultHabitat", "外地", {{"cxVGResultHabitat", "外地"}, {"cxVGResultHabitatID", ""}}},
        {"cxVGResultChecker", "zs", {{"cxVGResultChecker", "张三"}, {"cxVGResultUserID", "U1"}}},
    };
    whenUp([&](TFrmCheckResult &form) {
        for (const Typed &t : table) {
            tabTo(form.editor(QLatin1String(t.row))->lineEdit());  // its text, not its buttons
            Keyboard::retype(QString::fromUtf8(t.text));
            press(Qt::Key_Tab);
            for (const auto &[row, text] : t.shown)
                EXPECT_EQ(form.editor(QLatin1String(row))->displayText(), QString::fromUtf8(text))
                    << t.row << " " << t.text << ": " << row;
        }
        // The pesticide named has its estimate.
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultMERMeasure"), 1)->displayText(),
                  QStringLiteral("0.80000(ppm)"));
        // The place typed without its row is asked for, and typed again as the dictionary names it.
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请选择检测样品的产地！"));
        Keyboard::retype(QStringLiteral("bd"));
        presenter.clear();
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("检测数据保存成功！")});
        press(Qt::Key_Escape);
    });
    TFrmCheckResult::ShowCheckResultForm(1, false, 40, -1, 0, 0);
    EXPECT_EQ(scalar(QStringLiteral("select SpecialsID || '|' || ProducePlaceID || '|' || UserID || '|' || PRODUCER || "
                                    "'|' || COMPANY || '|' || InspectedCompanyNo || '|' || InspectedAddr || '|' || "
                                    "ICTNames || '|' || CHECKUNIT from T_VRESULT")),
              QStringLiteral("010103|P1|U1|红星农场|城南批发|C9|南路1号|超市|城东站"));
}

TEST_F(CheckResultKeyboardTest, RecheckPickerIsWorkedAtTheKeyboardAsTheDictionaryPickersAre)
{
    exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES ('010103', '0101', '芹菜')"));
    exec(QStringLiteral("INSERT INTO T_VRESULT (SpecialsID, RATE, TIMEDO, SampleNo, COMPANY, VResultGUID) VALUES "
                        "('010101', 80, '2026-03-05 08:00:00', '26030007', '城东市场', '{A}'), "
                        "('010103', 60, '2026-03-05 08:30:00', '26030008', '城东市场', '{B}'), "
                        "('010101', 30, '2026-03-05 09:00:00', '26030009', '城东市场', '{C}'), "
                        "('010103', 90, '2026-03-04 16:00:00', '26030001', '城东市场', '{D}')"));
    auto whenPicker = [&](std::function<void(TfrmCheckDataSel &)> steps,
                          const std::source_location &where = std::source_location::current()) {
        shownScripts.whenActive<TfrmCheckDataSel>(std::move(steps), where);
    };
    whenUp([&](TFrmCheckResult &form) {
        TcxRowEditor *recheck = form.editor(QStringLiteral("cxVGResultRecheckNo"));
        TabToRow(recheck);
        // Opened on Alt+Down, in its search box, on today's failed results; Return with nothing typed takes the
        // highlighted row.
        whenPicker([&](TfrmCheckDataSel &picker) {
            EXPECT_TRUE(holds(picker.cxEditPY));
            EXPECT_EQ(picker.lblCount->text(), QStringLiteral("总共有2条数据"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(recheck->displayText(), QStringLiteral("{A}"));

        // On F4: the species' initials narrow the list, and the count tells the rows it shows.
        whenPicker([&](TfrmCheckDataSel &picker) {
            type(QStringLiteral("qc"));
            EXPECT_EQ(picker.lblCount->text(), QStringLiteral("总共有1条数据"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_F4);
        EXPECT_EQ(recheck->displayText(), QStringLiteral("{B}"));

        // The species' name, as an input method commits it, narrows the list as its initials do.
        whenPicker([&](TfrmCheckDataSel &picker) {
            press(Qt::Key_Down);  // 芹菜's row highlighted: Return must take the row shown, not this one
            Keyboard::compose({"b", "ba", "bai", "baic"}, QStringLiteral("白菜"));
            EXPECT_EQ(picker.cxEditPY->text(), QStringLiteral("白菜"));
            EXPECT_EQ(picker.lblCount->text(), QStringLiteral("总共有1条数据"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_F4);
        EXPECT_EQ(recheck->displayText(), QStringLiteral("{A}"));

        // Down moves the highlight; Esc clears the search first, then leaves without a choice.
        whenPicker([&](TfrmCheckDataSel &picker) {
            type(QStringLiteral("2603000"));
            EXPECT_EQ(picker.lblCount->text(), QStringLiteral("总共有2条数据"));
            press(Qt::Key_Down);
            EXPECT_EQ(picker.cxGrid->currentIndex().row(), 1);
            press(Qt::Key_Escape);
            EXPECT_EQ(picker.cxEditPY->text(), QString());
            EXPECT_TRUE(picker.isVisible());
            press(Qt::Key_Escape);
            EXPECT_FALSE(picker.isVisible());
        });
        press(Qt::Key_F4);
        EXPECT_EQ(recheck->displayText(), QStringLiteral("{A}"));

        // The period and the verdict, from the keyboard: Return in them queries; Tab follows the screen; Return on
        // a row of the list takes it.
        whenPicker([&](TfrmCheckDataSel &picker) {
            FocusChain chain(&picker);
            chain.walk(picker.dtFrom);
            EXPECT_TRUE(chain.problems().isEmpty()) << chain.describe().toStdString();
            tabTo(picker.cbVerdict);
            press(Qt::Key_End);  // 全部
            press(Qt::Key_Return);
            EXPECT_EQ(picker.lblCount->text(), QStringLiteral("总共有3条数据"));
            tabTo(picker.dtFrom, Qt::ShiftModifier);
            press(Qt::Key_Down, Qt::AltModifier);  // the calendar: a day back
            ASSERT_NE(CalendarPopup::Open(), nullptr);
            press(Qt::Key_Left);
            press(Qt::Key_Return);
            EXPECT_EQ(picker.dtFrom->date(), QDate(2026, 3, 4));
            press(Qt::Key_Return);
            EXPECT_EQ(picker.lblCount->text(), QStringLiteral("总共有4条数据"));
            tabTo(picker.cxGrid);
            press(Qt::Key_End, Qt::ControlModifier);
            press(Qt::Key_Return);
        });
        press(Qt::Key_F4);
        EXPECT_EQ(recheck->displayText(), QStringLiteral("{C}"));
        press(Qt::Key_Escape);
    });
    TFrmCheckResult::ShowCheckResultForm(1, false, 0, -1, 2, 0);
}
