// The microplate result entry offscreen: its defaults, the required rows in order, the save of one record with one
// item and the new company, what leaving and a failing save leave behind, the remembered rows; the base number typed
// as it comes and refused by its name, and the wheel turning no box without the focus.
#include "microplate/forms/CheckMBYResult.h"
#include "tests/foodcheck/EntryFixture.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Wheel.h"

#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/text/NumberText.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Installs the dialog's static beforeExec hook. Each call replaces the previous hook, and the hook
// stays set until TearDown clears it. The steps are queued with a zero-delay timer tied to the
// form, so they run from the event loop after the hook returns. If the form is destroyed before
// the timer fires, the steps are dropped. The form is captured by reference and the steps by copy.
void mbyWhenShown(std::function<void(TfrmCheckMBYResult &)> steps)
{
    TfrmCheckMBYResult::beforeExec = [steps](TfrmCheckMBYResult &form) {
        QTimer::singleShot(0, &form, [&form, steps] { steps(form); });
    };
}

// The index picks one editor of a row that has several, such as the date (0) and time (1) parts of
// cxvgCheckMBYMERTimeDo.
QString mbyShown(TfrmCheckMBYResult &form, const char *row, int index = 0)
{
    return form.editor(QLatin1String(row), index)->displayText();
}

// Types through the shared keyboard helper rather than setting text, so the editors' own input
// handling runs.
void mbyType(TfrmCheckMBYResult &form, const char *row, const QString &text, int index = 0)
{
    typeInto(form.editor(QLatin1String(row), index), text);
}

// The rows every save needs.
void mbyRequired(TfrmCheckMBYResult &form)
{
    // The sample kind needs both of its editors, and the rows are filled in the order the save
    // checks them (see the step table in TheRequiredRowsInOrder).
    mbyType(form, "cxvgCheckMBYMERSampleKind", QStringLiteral("饮料"), 0);
    mbyType(form, "cxvgCheckMBYMERSampleKind", QStringLiteral("果汁"), 1);
    mbyType(form, "cxvgCheckMBYSampleName", QStringLiteral("猪肝"));
    mbyType(form, "cxvgCheckMBYSampleNo", QStringLiteral("M001"));
    mbyType(form, "cxvgCheckMBYCheckProject", QStringLiteral("克伦特罗"));
}

// The stored FK and FZ are compared against these exact doubles, and the FK row's text is derived
// from MbySlope.
constexpr double MbySlope = 0.47824418945426217;
constexpr double MbyIntercept = 3.3875256485420535;

// Opens the entry with the standards text, the sample ODs, the result value and the curve
// coefficients. The result 0.16295… shows as "0.16". The two texts come back unchanged in the
// item's StandardA and SampleA. It returns true only after a save; leaving, or a call while an
// entry is already open, gives false.
bool mbyShow()
{
    return TfrmCheckMBYResult::ShowCheckMBYResult(nullptr, QStringLiteral("15.625|0.137|0.154|0.120,"),
                                                  QStringLiteral("0.364|0.395|0.332"), 0.16295793022538435,
                                                  MbySlope, MbyIntercept);
}

}  // namespace

// Both hooks are static, so TearDown resets them; a hook left over from one test would otherwise
// run inside the next test's dialog.
class CheckMBYResultTest : public FoodCheckEntryTest
{
protected:
    void TearDown() override
    {
        TfrmCheckMBYResult::beforeExec = {};
        TFrmPublicEdit::beforeExec = {};
        FoodCheckEntryTest::TearDown();
    }
};

TEST_F(CheckMBYResultTest, TheRequiredRowsInOrder)
{
    // Every check runs inside the open dialog, because mbyShow blocks until the dialog closes.
    mbyWhenShown([&](TfrmCheckMBYResult &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("检测结果"));
        // The new record's defaults and what the window handed over.
        EXPECT_EQ(mbyShown(form, "cxvgCheckMBYMERTimeDo", 0), QStringLiteral("2026-03-05"));
        EXPECT_EQ(mbyShown(form, "cxvgCheckMBYMERTimeDo", 1), QStringLiteral("09:08:07"));
        EXPECT_EQ(mbyShown(form, "cxvgCheckMBYChecker"), QStringLiteral("张三"));
        EXPECT_EQ(mbyShown(form, "cxvgCheckMBYResultValue"), QStringLiteral("0.16"));
        EXPECT_EQ(mbyShown(form, "cxvgCheckMBYCheckResult"), QStringLiteral("阴性"));
        // The result row holds two image items, one per verdict.
        EXPECT_EQ(form.editor(QStringLiteral("cxvgCheckMBYCheckResult"))->imageItemCount(), 2);
        EXPECT_EQ(mbyShown(form, "cxvgCheckMBYMERBaseNum", 1), QStringLiteral("公斤"));
        EXPECT_EQ(form.editor(QStringLiteral("cxvgCheckMBYDealResult"))->items().value(0), QString());
        // StandardA is hidden here but still stored; the item row later carries the standards text
        // in that column.
        EXPECT_FALSE(form.row(QStringLiteral("cxvgCheckMBYStandardA"))->isVisible());
        // One entry at a time.
        EXPECT_FALSE(mbyShow());

        // Each step types at most one value and then saves. It expects exactly one message, and
        // focus on the first row still missing. A null row means nothing is typed before the save.
        // focusIndex defaults to 0, so only the kind's second editor sets it.
        const struct {
            const char *row;
            int index;
            const char16_t *text;
            const char16_t *message;
            const char *focus;
            int focusIndex = 0;
        } steps[] = {
            {nullptr, 0, nullptr, u"请选择样品类别", "cxvgCheckMBYMERSampleKind"},
            // The kind still missing takes the keys.
            {"cxvgCheckMBYMERSampleKind", 0, u"饮料", u"请选择样品类别", "cxvgCheckMBYMERSampleKind", 1},
            {"cxvgCheckMBYMERSampleKind", 1, u"果汁", u"请填写样品名称", "cxvgCheckMBYSampleName"},
            {"cxvgCheckMBYSampleName", 0, u"猪肝", u"请填写样品编号", "cxvgCheckMBYSampleNo"},
            {"cxvgCheckMBYSampleNo", 0, u"M001", u"请选择检测项目", "cxvgCheckMBYCheckProject"},
        };
        for (const auto &step : steps) {
            if (step.row)
                mbyType(form, step.row, QString::fromUtf16(step.text), step.index);
            // Cleared before every click, so only the message from this save is compared.
            presenter.clear();
            form.btnSave->click();
            EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf16(step.message)}) << step.focus;
            QWidget *focus = form.focusWidget(),
                    *row = form.editor(QLatin1String(step.focus), step.focusIndex)->widget();
            // Focus may land on a child of the row's widget, such as an inner line edit, so an
            // ancestor also counts.
            EXPECT_TRUE(focus && (focus == row || row->isAncestorOf(focus))) << step.focus;
            // No failed check may write a record.
            EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
        }
        presenter.answer(true);  // the typed entry is given up
        form.btnExit->click();
    });
    // The dialog was left without saving, so this call returns false.
    EXPECT_FALSE(mbyShow());
}

TEST_F(CheckMBYResultTest, ASaveWritesTheRecordItsItemAndTheNewCompanyOnce)
{
    MyReg::WriteString(QStringLiteral("DNM9602"), QStringLiteral("F"), false, QStringLiteral("20"));
    // The embedded double quotes check that the name round-trips through storage. They also check
    // that the second save finds this same company instead of adding it again.
    const QString company = QStringLiteral("城北\"一号\"屠宰场");
    mbyWhenShown([&](TfrmCheckMBYResult &form) {
        // The FK row shows the slope through NumberText::general, not with a fixed number of
        // decimals.
        EXPECT_EQ(mbyShown(form, "cxvgCheckMBYFK"), NumberText::general(MbySlope));
        mbyRequired(form);
        mbyType(form, "cxvgCheckMBYHabitAndType", QStringLiteral("外省"), 0);
        mbyType(form, "cxvgCheckMBYHabitAndType", QStringLiteral("山东"), 1);
        mbyType(form, "cxvgCheckMBYMERBaseNum", QStringLiteral("20"), 0);
        // An unknown unit is stored as id 0: the base number and unit id are joined by '@', giving
        // "20@0".
        mbyType(form, "cxvgCheckMBYMERBaseNum", QStringLiteral("桶"), 1);  // no such unit
        mbyType(form, "cxvgCheckMBYSampleAddr", QStringLiteral("北门"));
        mbyType(form, "cxvgCheckMBYMERCompany", company, 0);
        mbyType(form, "cxvgCheckMBYMERCompany", QStringLiteral("批发市场"), 1);
        mbyType(form, "cxvgCheckMBYMERProducer", QStringLiteral("南岗养殖场"), 0);
        mbyType(form, "cxvgCheckMBYReagent", QStringLiteral("克伦特罗试剂盒"));
        mbyType(form, "cxvgCheckMBYRgtPoduce", QStringLiteral("华安"));
        mbyType(form, "cxvgCheckMBYRgtBatch", QStringLiteral("B2603"));
        mbyType(form, "cxvgCheckMBYCheckResult", QStringLiteral("阳性"));
        mbyType(form, "cxvgCheckMBYMERDealNumber", QStringLiteral("3"), 0);
        // Stored as DealWithAmount 3.0 with DealWithUnitID 0.
        mbyType(form, "cxvgCheckMBYMERDealNumber", QStringLiteral("箱"), 1);  // no such unit
        mbyType(form, "cxvgCheckMBYEditorRow7", QStringLiteral("送检"));
        form.btnSave->click();
    });
    EXPECT_TRUE(mbyShow());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功!")});
    // The columns are joined with '|' so the whole record is compared as one string. The typed 阳性
    // is stored as VerdictID 2.
    EXPECT_EQ(scalar(QStringLiteral(
                  "select GreatKind || '|' || LittleKind || '|' || SampleName || '|' || BillNo || '|' || CheckType || "
                  "'|' || CheckMethod || '|' || VerdictID || '|' || IsSend || '|' || FarmID || '|' || CheckUser || "
                  "'|' || CheckDate || '|' || SONGJIANBASENUM || '|' || DealWithAmount || '|' || DealWithUnitID || "
                  "'|' || HabitType || '|' || HabitatName || '|' || ProduceDate || '|' || SONGJIANDATE || '|' || "
                  "Company || '|' || CompanyProperty || '|' || Producer || '|' || SampleAdress || '|' || "
                  "CheckProject from T_FoodCheck")),
              QStringLiteral("饮料|果汁|猪肝|M001|1|酶标仪法|2|0|3301000042|张三|2026-03-05 09:08:07|20@0|3.0|0|2|山东|"
                             "2026-03-05 00:00:00|2026-03-05 00:00:00|") +
                  company + QStringLiteral("|批发市场|南岗养殖场|北门|克伦特罗"));
    // The last column compares the item's FoodCheckID with the record's; 1 means the item belongs
    // to the one saved record.
    EXPECT_EQ(scalar(QStringLiteral(
                  "select ResultValue || '|' || Unit || '|' || CheckProject || '|' || VerdictID || '|' || IsSend || "
                  "'|' || Reagent || '|' || RgtPoduce || '|' || RgtBatch || '|' || StandardA || '|' || SampleA || "
                  "'|' || Dilute || '|' || (FoodCheckID = (select FoodCheckID from T_FoodCheck)) from "
                  "T_FoodCheckItem")),
              QStringLiteral("0.16|mg/kg|克伦特罗|2|0|克伦特罗试剂盒|华安|B2603|15.625|0.137|0.154|0.120,|"
                             "0.364|0.395|0.332|20.0|1"));
    // Compared as doubles within a few ULPs, not as text, since SQLite's text form of a real may
    // round.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select FK from T_FoodCheckItem")).toDouble(), MbySlope);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select FZ from T_FoodCheckItem")).toDouble(), MbyIntercept);
    // The new company is stored unlocked, with an id 17 characters long.
    EXPECT_EQ(scalar(QStringLiteral("select CompanyName || '|' || IsLock || '|' || length(INSPECTEDCOMPANYID) "
                                    "from T_INSPECTEDCOMPANY")),
              company + QStringLiteral("|0|17"));
    // The producer typed on the record is stored once in its own table.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_PRODUCER where PRODUCERNAMES = '南岗养殖场'")),
              QStringLiteral("1"));

    // The next sample of the plate: the rows that repeat come back, the sample's own do not; the same company
    // is not added again.
    presenter.clear();
    // Replaces the first hook; the earlier dialog is already closed.
    mbyWhenShown([&](TfrmCheckMBYResult &form) {
        const struct {
            const char *row;
            int index;
            QString text;
        } remembered[] = {
            {"cxvgCheckMBYMERSampleKind", 0, QStringLiteral("饮料")},
            {"cxvgCheckMBYMERSampleKind", 1, QStringLiteral("果汁")},
            {"cxvgCheckMBYSampleName", 0, QStringLiteral("猪肝")},
            {"cxvgCheckMBYHabitAndType", 0, QStringLiteral("外省")},
            {"cxvgCheckMBYHabitAndType", 1, QStringLiteral("山东")},
            {"cxvgCheckMBYSampleAddr", 0, QStringLiteral("北门")},
            {"cxvgCheckMBYMERCompany", 0, company},
            {"cxvgCheckMBYMERCompany", 1, QStringLiteral("批发市场")},
            {"cxvgCheckMBYMERProducer", 0, QStringLiteral("南岗养殖场")},
            {"cxvgCheckMBYChecker", 0, QStringLiteral("张三")},
            {"cxvgCheckMBYReagent", 0, QStringLiteral("克伦特罗试剂盒")},
            {"cxvgCheckMBYRgtPoduce", 0, QStringLiteral("华安")},
            {"cxvgCheckMBYRgtBatch", 0, QStringLiteral("B2603")},
            {"cxvgCheckMBYSampleNo", 0, QString()},
            {"cxvgCheckMBYCheckProject", 0, QString()},
            {"cxvgCheckMBYMERBaseNum", 0, QString()},
            {"cxvgCheckMBYCheckResult", 0, QStringLiteral("阴性")},
        };
        // Rows expected as QString() are the sample's own and come back empty. The result row goes
        // back to its default 阴性.
        for (const auto &r : remembered)
            EXPECT_EQ(mbyShown(form, r.row, r.index), r.text) << r.row << r.index;
        mbyType(form, "cxvgCheckMBYSampleNo", QStringLiteral("M002"));
        mbyType(form, "cxvgCheckMBYCheckProject", QStringLiteral("克伦特罗"));
        form.btnSave->click();
    });
    EXPECT_TRUE(mbyShow());
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 2);
    EXPECT_EQ(count(QStringLiteral("T_FoodCheckItem")), 2);
    EXPECT_EQ(count(QStringLiteral("T_INSPECTEDCOMPANY")), 1);
    // The empty base number leaves nothing before '@'. The unit is back at its default, whose id
    // is 1; the unknown unit earlier gave 0.
    EXPECT_EQ(scalar(QStringLiteral("select SONGJIANBASENUM from T_FoodCheck where BillNo = 'M002'")),
              QStringLiteral("@1"));
}

TEST_F(CheckMBYResultTest, LeavingOrAFailedSaveStoresNothing)
{
    mbyWhenShown([&](TfrmCheckMBYResult &form) {
        mbyRequired(form);
        mbyType(form, "cxvgCheckMBYMERCompany", QStringLiteral("东区市场"), 0);
        presenter.answer(true);  // the typed entry is given up
        form.btnExit->click();
    });
    // Leaving returns false, and the only message is the question before leaving.
    EXPECT_FALSE(mbyShow());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请确认数据已经保存，要清除吗")});
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
    // The typed company is not stored when the entry is given up.
    EXPECT_EQ(count(QStringLiteral("T_INSPECTEDCOMPANY")), 0);
    presenter.clear();

    // The item is refused: the message, nothing stored (not even the company), the dialog open with its values.
    exec(QStringLiteral("CREATE TRIGGER no_items BEFORE INSERT ON T_FoodCheckItem BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger aborts every item insert, so the save fails after the record and company
    // inserts. Counts of 0 for all three tables show they are undone together.
    mbyWhenShown([&](TfrmCheckMBYResult &form) {
        mbyRequired(form);
        mbyType(form, "cxvgCheckMBYMERCompany", QStringLiteral("东区市场"), 0);
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存失败！")});
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
        EXPECT_EQ(count(QStringLiteral("T_INSPECTEDCOMPANY")), 0);
        // The dialog keeps the typed values, so the same entry can be saved again without
        // retyping.
        EXPECT_EQ(mbyShown(form, "cxvgCheckMBYSampleNo"), QStringLiteral("M001"));
        // The trigger is dropped while the dialog is still open, so the second click saves the
        // same values.
        exec(QStringLiteral("DROP TRIGGER no_items"));
        presenter.clear();
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功!")});
    });
    EXPECT_TRUE(mbyShow());
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 1);
    EXPECT_EQ(count(QStringLiteral("T_INSPECTEDCOMPANY")), 1);
    // The database's abort text from the failed save reaches the system log.
    EXPECT_TRUE(readFile(QStringLiteral("SystemLogs.log")).contains("refused"));
}

TEST_F(CheckMBYResultTest, CompanyKindFromItsDictionaryAndTheQuestionBeforeLeaving)
{
    // The kind of company the list lacks is added in the dictionary of inspected-company types and chosen.
    TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &picker) {
        // Deferred to the picker's event loop, in the same way mbyWhenShown defers the entry's
        // steps.
        QTimer::singleShot(0, &picker, [&picker] {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("被检单位类型"));
            picker.tbAdd->click();
            // The new kind's name is set on the query's field directly, not typed into an editor.
            picker.qryMain().setFieldValue(QStringLiteral("ICTNames"), QStringLiteral("屠宰场"));
            picker.tbSave->click();
            picker.tbChoose->click();
        });
    };
    mbyWhenShown([&](TfrmCheckMBYResult &form) {
        TcxRowEditor *kind = form.editor(QStringLiteral("cxvgCheckMBYMERCompany"), 1);
        // The row's button is found by name: the editor widget's objectName with "Button"
        // appended.
        form.findChild<QToolButton *>(kind->widget()->objectName() + QStringLiteral("Button"))->click();
        // The kind added in the dictionary joins the list after the existing one and becomes the
        // selection.
        EXPECT_EQ(kind->items(), QStringList({QStringLiteral("批发市场"), QStringLiteral("屠宰场")}));
        EXPECT_EQ(kind->displayText(), QStringLiteral("屠宰场"));
        // Esc asks first; no keeps the entry, which is then saved with the kind.
        presenter.answer(false);
        // Esc asks the same question as the exit button. Answering no keeps the dialog open with
        // its values.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请确认数据已经保存，要清除吗")});
        mbyRequired(form);
        form.btnSave->click();
    });
    EXPECT_TRUE(mbyShow());
    EXPECT_EQ(scalar(QStringLiteral("select CompanyProperty from T_FoodCheck")), QStringLiteral("屠宰场"));
}

TEST_F(CheckMBYResultTest, TheBaseNumberRefusesOtherTextByItsNameAndTheWheelTurnsNoBox)
{
    mbyWhenShown([&](TfrmCheckMBYResult &form) {
        // Activating the window lets setFocus take effect and sends key and wheel events to the
        // form.
        QApplication::setActiveWindow(&form);
        TcxRowEditor *base = form.editor(QStringLiteral("cxvgCheckMBYMERBaseNum"));
        base->lineEdit()->setFocus();
        // An empty list means no box changed its value under the wheel.
        EXPECT_EQ(Wheel::overEveryBox(&form), QStringList());
        mbyRequired(form);
        // Typing the required rows moved the focus, so it is put back before retyping.
        base->lineEdit()->setFocus();
        // Typed over what it showed, a key at a time: kept as typed, and the save names the field.
        Keyboard::retype(QStringLiteral("1.5"));
        presenter.clear();
        form.btnSave->click();
        // The save names the field; the next check shows the focus stays on the base number's
        // editor.
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("抽样基数必须是数字！")});
        EXPECT_TRUE(Keyboard::holds(base->widget()));
        EXPECT_EQ(base->displayText(), QStringLiteral("1.5"));
        EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
        presenter.answer(true);  // the typed entry is given up
        form.btnExit->click();
    });
    // The entry was given up after the refused save, so the call returns false.
    EXPECT_FALSE(mbyShow());
}
