// The 808G record list and editor: the splitting rules, the list window over the fake tester, the editor's
// checks, pickers and save into the fixture database.
#include "instruments/TMYQ808GEntry.h"
#include "instruments/forms/TMYQ808GCheck.h"
#include "instruments/forms/TMYQ808GCheckEdit.h"
#include "tests/support/FakeUsbTester.h"
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

FakeUsbTester::Record listedRecord(const QString &machNo, const QString &name)
{
    FakeUsbTester::Record r;
    r.machNo = machNo;
    r.sampleNo = QStringLiteral("00012");
    r.sampleName = name;
    r.checkItem = QStringLiteral("农药残留");
    r.result = QStringLiteral("0.05mg/kg");
    r.judgeResult = QStringLiteral("不合格");
    r.checkDate = QStringLiteral("24-01-05 08时30分");
    r.stallNo = QStringLiteral("A01");
    r.weight = QStringLiteral("0.5kg");
    r.dealWay = QStringLiteral("销毁");
    return r;
}

// Chooses an item of a pick list as the user does.
void choose(TcxRowEditor *editor, const QString &text)
{
    // ASSERT_* inside a void helper returns only from the helper, so the calling test goes on
    // after a failed lookup, with the failure recorded.
    auto *combo = qobject_cast<QComboBox *>(editor->widget());
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to run the editor's handlers for a user pick.
    emit combo->activated(i);
}

// Types into an editor's line edit as the user does. setText emits textChanged but not textEdited,
// so textEdited is emitted here to reach the handlers tied to typing.
void type(TcxRowEditor *editor, const QString &text)
{
    QLineEdit *line = editor->lineEdit();
    ASSERT_NE(line, nullptr);
    line->setText(text);
    emit line->textEdited(text);
}

}  // namespace

// A fixture over the program-folder database. It fills the kind, species and project dictionaries,
// fixes the clock and user, and lets each test run steps inside the editor's or picker's modal
// loop.
class TMYQ808GFormTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7, 654)));
        exec(QStringLiteral("INSERT INTO T_GreatKind (GreatKindID, GreatKind, UseUnitTypeID, IsLock, SortNumber) VALUES "
                            "('01', '蔬菜', 1, 0, 1), ('02', '肉类', 2, NULL, 2), ('03', '停用', 1, 1, 3)"));
        exec(QStringLiteral("INSERT INTO T_LittleKind (LittleKindID, GreatKindID, LittleKind, IsLock, SortNumber) VALUES "
                            "('0101', '01', '叶菜', 0, 1), ('0102', '01', '根茎', 0, 2), ('0103', '01', '锁定', 1, 3), "
                            "('0201', '02', '猪肉', 0, 1)"));
        exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES "
                            "('010101', '0101', '小白菜'), ('010201', '0102', '萝卜')"));
        exec(QStringLiteral("INSERT INTO T_CheckProject (CheckProjectID, CheckProject, CheckStandard, StandardValue) "
                            "VALUES ('P1', '农药残留', 'GB/T 5009.199', '50%'), ('P2', '瘦肉精', 'NY/T 468', '0')"));
        MyApp::SetUserName(QStringLiteral("张三"));
        MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QStringLiteral("S0001"));
    }
    void TearDown() override
    {
        // The hooks are static and outlive the fixture. Clearing them keeps one test's steps from
        // running when a later test opens an editor or picker.
        TFrmTMYQ808GCheckEdit::beforeExec = {};
        TFrmPublicEdit::beforeExec = {};
        ProgramFolderTest::TearDown();
    }

    void exec(const QString &sql)
    {
        // Runs raw SQL on the fixture connection and fails with the driver's error text. The
        // ASSERT ends only this helper, not the calling test.
        QSqlQuery q(db().adoConn());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    QString scalar(const QString &sql) { return db().Scalar(sql); }

    // Runs `steps` once the editor's modal loop has started; counts the editors shown.
    void whenEditorShown(std::function<void(TFrmTMYQ808GCheckEdit &)> steps)
    {
        // The hook fires before the editor's modal loop starts. singleShot(0) posts the steps so
        // they run inside that loop while the dialog is showing, which lets their Save or Cancel
        // clicks end it. The form is the timer's context, so the call is dropped if the form is
        // gone first.
        TFrmTMYQ808GCheckEdit::beforeExec = [this, steps](TFrmTMYQ808GCheckEdit &form) {
            ++editorsShown;
            QTimer::singleShot(0, &form, [&form, steps] { steps(form); });
        };
    }
    void whenPickerShown(std::function<void(TFrmPublicEdit &)> steps)
    {
        // The same deferral for the dictionary picker. Picker openings are not counted.
        TFrmPublicEdit::beforeExec = [steps](TFrmPublicEdit &form) {
            QTimer::singleShot(0, &form, [&form, steps] { steps(form); });
        };
    }

    static TTMYQ808GData record()
    {
        TTMYQ808GData d;
        d.MachNo = QStringLiteral("M808001");
        d.SampleName = QStringLiteral("白菜");
        d.SampleNo = QStringLiteral("00012");
        d.CheckItem = QStringLiteral("农药残留");
        d.Result = QStringLiteral("0.05mg/kg");
        d.JudgeResult = QStringLiteral("合格");
        d.CheckDate = QDateTime(QDate(2024, 1, 5), QTime(8, 30));
        d.StallNo = QStringLiteral("A01");
        d.Weight = QStringLiteral("2斤");
        d.DealWay = QString();
        return d;
    }

    // The form holds this same pointer, so assigning through *fake replaces the tester's state in
    // place and the form sees the new state.
    std::shared_ptr<FakeUsbTester> fake = std::make_shared<FakeUsbTester>();
    // Incremented by the editor hook, so a test can prove an editor was never opened.
    int editorsShown = 0;
};

TEST(TMYQ808GRulesTest, WeightResultAndVerdict)
{
    // Rows are text, number and unit. A number must start the text: " 3kg" gives 0 and keeps the
    // whole text as unit. Text after the number, trailing blanks included, is the unit. A
    // malformed number such as 1.2.3 gives 0 but still splits off kg. Empty or blank text defaults
    // the unit to kg, while a bare 12 has no unit.
    const struct {
        const char *weight;
        double number;
        const char *unit;
    } weights[] = {{"", 0, "kg"},      {"   ", 0, "kg"},   {"kg", 0, "kg"},   {"0.5kg", 0.5, "kg"},
                   {"1.2.3kg", 0, "kg"}, {".kg", 0, "kg"},   {"5.kg", 5, "kg"}, {"12", 12, ""},
                   {"2斤", 2, "斤"},     {" 3kg", 0, " 3kg"}, {"0.5kg  ", 0.5, "kg  "}};
    for (const auto &w : weights) {
        const auto amount = TMYQ808GRules::SplitWeight(QString::fromUtf8(w.weight));
        EXPECT_EQ(amount.number, w.number) << w.weight;
        EXPECT_EQ(amount.unit, QString::fromUtf8(w.unit)) << w.weight;
    }
    // Empty text, or any text containing 未检出, gives 0 in mg/kg. Text with no leading number, such
    // as 阴性 or <0.01, gives 0 and keeps the whole text as unit. The value is rewritten as a plain
    // number, so 12.50 becomes 12.5.
    const struct {
        const char *result;
        const char *value;
        const char *unit;
    } results[] = {{"", "0", "mg/kg"},          {"未检出", "0", "mg/kg"},        {"0.3未检出", "0", "mg/kg"},
                   {"阴性", "0", "阴性"},         {"0.05mg/kg", "0.05", "mg/kg"}, {"12.50ug/kg", "12.5", "ug/kg"},
                   {"1.2.3", "0", "mg/kg"},       {"<0.01", "0", "<0.01"},        {"3", "3", ""}};
    for (const auto &r : results) {
        const auto measured = TMYQ808GRules::SplitResult(QString::fromUtf8(r.result));
        EXPECT_EQ(measured.value, QString::fromUtf8(r.value)) << r.result;
        EXPECT_EQ(measured.unit, QString::fromUtf8(r.unit)) << r.result;
    }
    // Only 不合格, after trimming, gives verdict 2. Every other text, including 阳性 and an empty
    // string, gives 1.
    EXPECT_EQ(TMYQ808GRules::VerdictOf(QStringLiteral("不合格")), 2);
    EXPECT_EQ(TMYQ808GRules::VerdictOf(QStringLiteral(" 不合格 ")), 2);
    EXPECT_EQ(TMYQ808GRules::VerdictOf(QStringLiteral("合格")), 1);
    EXPECT_EQ(TMYQ808GRules::VerdictOf(QStringLiteral("阳性")), 1);
    EXPECT_EQ(TMYQ808GRules::VerdictOf(QString()), 1);
}

// Reads three records, saves the first through the editor, then refuses its repeat, cancels an
// edit and deletes a row, checking the list and both tables after each step.
TEST_F(TMYQ808GFormTest, ReadEditSaveAndRefuseTheSecondCopy)
{
    FakeUsbTester::Record spinach = listedRecord(QStringLiteral("M808002"), QStringLiteral("菠菜"));
    fake->memory = FakeUsbTester::image({FakeUsbTester::recordBytes(listedRecord(QStringLiteral("M808001"), QStringLiteral("白菜"))),
                                         FakeUsbTester::recordBytes(spinach, ' '),
                                         FakeUsbTester::recordBytes(listedRecord(QStringLiteral("M808001"), QStringLiteral("白菜")))});
    TFrmTMYQ808GCheck form(fake);
    // Checks the model's row signals and indexes for consistency through every append and removal
    // below.
    QAbstractItemModelTester modelTester(&form.list().qryData);
    form.show();
    EXPECT_EQ(form.cxDateEdit1->text(), QStringLiteral("2026-03-05"));
    // Reading everything replaces the table with the three records in memory order.
    form.btnGetAll->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("获取数据完成！"));
    const TMYQ808GRecordModel &rows = form.list().qryData;
    ASSERT_EQ(rows.rowCount(), 3);
    // Zero padding ends a field; blank padding is kept.
    EXPECT_EQ(rows.Text(0, TMYQ808GRecordModel::SampleName), QStringLiteral("白菜"));
    EXPECT_EQ(rows.Text(1, TMYQ808GRecordModel::SampleName), QStringLiteral("菠菜                "));
    EXPECT_EQ(rows.Text(0, TMYQ808GRecordModel::CheckDate), QStringLiteral("2024-01-05 08:30:00"));
    EXPECT_EQ(rows.headerData(TMYQ808GRecordModel::StallNo, Qt::Horizontal).toString(), QStringLiteral("被检单位"));
    // Exactly SampleNo, Weight and MachNo are hidden. Every other column shows.
    for (int c = 0; c < TMYQ808GRecordModel::ColumnCount; ++c)
        EXPECT_EQ(form.cxGrid1DBTableView1->isColumnHidden(c),
                  c == TMYQ808GRecordModel::SampleNo || c == TMYQ808GRecordModel::Weight || c == TMYQ808GRecordModel::MachNo)
            << c;

    // Steps for the first row's editor. The values shown are the record's fields, with the verdict
    // and the amount split by the rules tested above.
    whenEditorShown([](TFrmTMYQ808GCheckEdit &edit) {
        EXPECT_EQ(edit.windowTitle(), QStringLiteral("数据修改"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGSampleName"))->displayText(), QStringLiteral("白菜"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGSampleNo"))->displayText(), QStringLiteral("00012"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGCheckDate"))->displayText(), QStringLiteral("2024-01-05 08:30:00"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGCompany"))->displayText(), QStringLiteral("A01"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGCheckProject"))->displayText(), QStringLiteral("农药残留"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGResultValue"))->displayText(), QStringLiteral("0.05mg/kg"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGVerdict"))->value().toInt(), 2);
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGVerdict"))->displayText(), QStringLiteral("不合格"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGDealResult"))->displayText(), QStringLiteral("销毁"));
        // The handling choices start with an empty entry, so no handling can be chosen.
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGDealResult"))->items(),
                  (QStringList{QString(), QStringLiteral("销毁"), QStringLiteral("退货"), QStringLiteral("暂扣")}));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGDealAmount"), 0)->displayText(), QStringLiteral("0.5"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGDealAmount"), 1)->displayText(), QStringLiteral("kg"));
        // The unlocked kinds; with no great kind chosen every unlocked little kind.
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGGreatKind"))->items(),
                  (QStringList{QStringLiteral("蔬菜"), QStringLiteral("肉类")}));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGLittleKind"))->items(),
                  (QStringList{QStringLiteral("叶菜"), QStringLiteral("根茎"), QStringLiteral("猪肉")}));
        // Choosing 肉类 narrows the little kinds to those of 02. Its UseUnitTypeID 2 leaves the
        // second amount box with no units.
        choose(edit.editor(QStringLiteral("cxVGGreatKind")), QStringLiteral("肉类"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGLittleKind"))->items(), QStringList{QStringLiteral("猪肉")});
        EXPECT_TRUE(edit.editor(QStringLiteral("cxVGDealAmount"), 1)->items().isEmpty());  // type 2 has no unit
        // Back to 蔬菜, of unit type 1. Its four units are not inserted by this fixture, so they
        // come from the fixture database.
        choose(edit.editor(QStringLiteral("cxVGGreatKind")), QStringLiteral("蔬菜"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGLittleKind"))->items(),
                  (QStringList{QStringLiteral("叶菜"), QStringLiteral("根茎")}));
        const QStringList units = edit.editor(QStringLiteral("cxVGDealAmount"), 1)->items();
        EXPECT_EQ(units.size(), 4);
        EXPECT_EQ(units.value(0), QStringLiteral("公斤"));  // the standard unit first
        choose(edit.editor(QStringLiteral("cxVGLittleKind")), QStringLiteral("叶菜"));
        type(edit.editor(QStringLiteral("cxVGStandardValue")), QStringLiteral("0.1"));
        edit.btnSave->click();
    });
    // The edit button works on the current row. The column does not matter, only the row index.
    form.cxGrid1DBTableView1->setCurrentIndex(rows.index(0, 1));
    form.tbEdit->click();
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("数据保存成功！"));
    // A saved row leaves the list. The former third row, the duplicate, is now row 1.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.Text(0, TMYQ808GRecordModel::MachNo), QStringLiteral("M808002"));

    // One record with one item.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_FoodCheck")), QStringLiteral("1"));
    // The join proves the item points at the saved record's FoodCheckID.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_FoodCheckItem i join T_FoodCheck f on "
                                    "f.FoodCheckID = i.FoodCheckID")),
              QStringLiteral("1"));
    // UseUnitID 1 is the great kind 蔬菜's unit type. Company takes the stall number and RecheckNo
    // the machine number. The amount 0.5 with unit ID 1 comes from the split of 0.5kg.
    EXPECT_EQ(scalar(QStringLiteral(
                  "select FarmID || '|' || CheckUser || '|' || CheckDate || '|' || GreatKind || '|' || LittleKind || '|' "
                  "|| SampleName || '|' || CheckType || '|' || VerdictID || '|' || UseUnitID || '|' || DealWithAmount "
                  "|| '|' || DealWithUnitID || '|' || Instrument || '|' || DealWithResult || '|' || Company || '|' || "
                  "RecheckNo || '|' || CheckProject from T_FoodCheck")),
              QStringLiteral("S0001|张三|2024-01-05 08:30:00|蔬菜|叶菜|白菜|1|2|1|0.5|1|TMYQ808G|销毁|A01|M808001|农药残留"));
    // CheckStandard is NULL because no standard was picked. The verdict and the split result come
    // from the record.
    EXPECT_EQ(scalar(QStringLiteral("select VerdictID || '|' || ResultValue || '|' || Unit || '|' || CheckProject || '|' "
                                    "|| ifnull(CheckStandard, '-') || '|' || StandardValue from T_FoodCheckItem")),
              QStringLiteral("2|0.05|mg/kg|农药残留|-|0.1"));
    // The record ID is generated and begins with a brace.
    EXPECT_TRUE(scalar(QStringLiteral("select FoodCheckID from T_FoodCheck")).startsWith(QLatin1Char('{')));
    // The inspected company joins its dictionary.
    EXPECT_EQ(scalar(QStringLiteral("select INSPECTEDCOMPANYID || '|' || IsLock from T_INSPECTEDCOMPANY "
                                    "where CompanyName = 'A01'")),
              QStringLiteral("20260305090807654|0"));

    // The same record read again is refused without the editor and leaves the list.
    form.cxGrid1DBTableView1->setCurrentIndex(rows.index(1, 1));
    // The identical record is refused before any editor opens, so the count stays 1. The row is
    // removed and nothing new is written.
    form.tbEdit->click();
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("当前数据已经入过库，不能重复入库，数据将自动删除！"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.Text(0, TMYQ808GRecordModel::MachNo), QStringLiteral("M808002"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_FoodCheck")), QStringLiteral("1"));

    // A cancelled editor keeps the row; "删除" takes it away.
    whenEditorShown([](TFrmTMYQ808GCheckEdit &edit) { edit.btnCancel->click(); });
    // After the removal the one remaining row, M808002, is the one opened.
    form.tbEdit->click();
    EXPECT_EQ(rows.rowCount(), 1);
    form.tbDelete->click();
    EXPECT_EQ(rows.rowCount(), 0);
    // With no rows left the editor is not opened, so editorsShown stays at 2.
    form.tbEdit->click();  // nothing to store
    EXPECT_EQ(editorsShown, 2);
}

// Each tester button must show exactly one message with the right icon for success, an absent
// tester and a failing transfer. After a read, only the tester's rows may remain in the table.
TEST_F(TMYQ808GFormTest, TesterButtonsReportTheirOutcome)
{
    fake->memory = FakeUsbTester::image({FakeUsbTester::recordBytes(listedRecord(QStringLiteral("M1"), QStringLiteral("甲")))});
    TFrmTMYQ808GCheck form(fake);
    // An alias of the shared tester that the form holds, so resetting it resets what the form
    // talks to.
    auto &f = *fake;
    const struct {
        const char *what;
        std::function<void(FakeUsbTester &)> setup;
        QPushButton *button;
        MessageIcon icon;
        const char *text;
        int rows;
    } cases[] = {
        {"all", [](FakeUsbTester &) {}, form.btnGetAll, MessageIcon::Information, "获取数据完成！", 1},
        {"all absent", [](FakeUsbTester &t) { t.present = false; }, form.btnGetAll, MessageIcon::Warning, "没有找到设备!", 0},
        {"all broken", [](FakeUsbTester &t) { t.failReadAt = 3; }, form.btnGetAll, MessageIcon::Error, "获取数据失败！", 0},
        {"newest", [](FakeUsbTester &) {}, form.btnGetNewest, MessageIcon::Information, "获取最新数据完成！", 1},
        {"newest absent", [](FakeUsbTester &t) { t.present = false; }, form.btnGetNewest, MessageIcon::Warning,
         "没有找到设备!", 0},
        {"newest refused", [](FakeUsbTester &t) { t.refuseInterface = true; }, form.btnGetNewest, MessageIcon::Error,
         "获取最新数据失败！", 0},
        {"clock", [](FakeUsbTester &) {}, form.btnSynTime, MessageIcon::Information, "仪器与电脑同步时间成功，请重启仪器！", 0},
        {"clock absent", [](FakeUsbTester &t) { t.present = false; }, form.btnSynTime, MessageIcon::Warning,
         "没有找到设备!", 0},
        {"clock broken", [](FakeUsbTester &t) { t.failWriteAt = 1; }, form.btnSynTime, MessageIcon::Error,
         "仪器与电脑同步时间失败！", 0},
        {"unit broken", [](FakeUsbTester &t) { t.refuseConfiguration = true; }, form.btnSetCompany, MessageIcon::Error,
         "设置检测单位失败！", 0},
        {"unit", [](FakeUsbTester &) {}, form.btnSetCompany, MessageIcon::Information,
         "设置检测单位成功，请重新启动仪器！", 0},
    };
    form.cxDateEdit1->setText(QStringLiteral("2024-01-05"));
    form.txtCompany->setText(QStringLiteral("  城东站  "));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tester per case, so one case's failure settings and command log do not leak into
        // the next.
        f = FakeUsbTester();
        f.memory = FakeUsbTester::image({FakeUsbTester::recordBytes(listedRecord(QStringLiteral("M1"), QStringLiteral("甲")))});
        c.setup(f);
        // Each read starts from an empty table.
        form.list().qryData.Append(*DataRecord::Decode(std::span<const uint8_t>(
                                       reinterpret_cast<const uint8_t *>(f.memory.constData() + 417), 130)),
                                   Clock::now());
        // Cleared so the size check sees only the messages of this one click.
        presenter.clear();
        c.button->click();
        ASSERT_EQ(presenter.shown().size(), 1);
        EXPECT_EQ(presenter.shown()[0].icon, c.icon);
        EXPECT_EQ(presenter.shown()[0].text, QString::fromUtf8(c.text));
        // Only the read buttons touch the table. A failed read leaves 0 rows, so the preloaded row
        // is dropped even when reading fails, and a good read leaves just the tester's one record.
        if (c.button == form.btnGetAll || c.button == form.btnGetNewest) {
            EXPECT_EQ(form.list().qryData.rowCount(), c.rows);
        }
        // Emptied so the next case preloads a single row again.
        form.list().qryData.Clear();
    }
    // The hidden controls work all the same; the unit goes without its blanks.
    EXPECT_TRUE(form.btnSynTime->isHidden());
    EXPECT_TRUE(form.txtCompany->isHidden());
    // The "unit" case runs last and starts from a fresh tester, so its first command is the unit
    // text trimmed of its blanks.
    EXPECT_EQ(f.commands().value(0).bytes, TMYQ808G::checkUnitPart1(QStringLiteral("城东站")));

    // A date box that holds no date: the table is emptied and the tester is not asked.
    f = FakeUsbTester();
    f.memory = FakeUsbTester::image({FakeUsbTester::recordBytes(listedRecord(QStringLiteral("M1"), QStringLiteral("甲")))});
    // Loads one row so the emptying on a bad date can be seen.
    form.btnGetAll->click();
    ASSERT_EQ(form.list().qryData.rowCount(), 1);
    // Only transfers made by the next click are checked.
    f.transfers.clear();
    form.cxDateEdit1->setText(QStringLiteral("2024-13-45"));
    presenter.clear();
    // The date is checked before the tester is used. A bad date empties the table and shows one
    // error, with no transfer.
    form.btnGetNewest->click();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请输入正确格式的查询日期！")});
    EXPECT_EQ(presenter.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(form.list().qryData.rowCount(), 0);
    EXPECT_TRUE(f.transfers.isEmpty());
}

// Runs the editor's five checks directly in their order, then through a live editor that stays
// open on each refusal and writes nothing when cancelled.
TEST_F(TMYQ808GFormTest, EditorChecksInOrderAndCancelWritesNothing)
{
    // The checks at the core, in order; each names its row.
    TTMYQ808GEntry entry;
    // The entry is loaded from a record whose kinds are empty, so every check starts from the
    // record's own values.
    entry.Load(record());
    const struct {
        std::function<void(TMYQ808GEditValues &)> clear;
        const char *message;
        QString row;
    } checks[] = {
        {[](TMYQ808GEditValues &v) { v.greatKind.clear(); }, "请先选择大类！", TTMYQ808GEntry::GreatKindRow()},
        {[](TMYQ808GEditValues &v) { v.littleKind = QStringLiteral("  "); }, "请先选择小类！", TTMYQ808GEntry::LittleKindRow()},
        {[](TMYQ808GEditValues &v) { v.sampleName.clear(); }, "请先填写样品名称！", TTMYQ808GEntry::SampleNameRow()},
        {[](TMYQ808GEditValues &v) { v.verdict = 0; }, "请先填写检测结论！", TTMYQ808GEntry::VerdictRow()},
        {[](TMYQ808GEditValues &v) { v.checkProject.clear(); }, "请先填写检测项目！", TTMYQ808GEntry::CheckProjectRow()},
    };
    // For each first check, all five values are made valid and then every check from it onward is
    // broken. Only the first broken check's message shows, and focus goes to its row. With first =
    // 2, the kinds stay valid and the sample name check reports. A blank little kind and verdict 0
    // count as missing.
    for (int first = 0; first < 5; ++first) {
        entry.values.greatKind = QStringLiteral("蔬菜");
        entry.values.littleKind = QStringLiteral("叶菜");
        entry.values.sampleName = QStringLiteral("白菜");
        entry.values.verdict = 1;
        entry.values.checkProject = QStringLiteral("农药残留");
        for (int k = first; k < 5; ++k)
            checks[k].clear(entry.values);
        presenter.clear();
        EXPECT_EQ(entry.Save(), TTMYQ808GEntry::SaveOutcome::Refused);
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf8(checks[first].message)});
        EXPECT_EQ(entry.focusRow(), checks[first].row);
    }

    // The editor stays open on a refusal and writes nothing when cancelled.
    bool checked = false;
    whenEditorShown([&](TFrmTMYQ808GCheckEdit &edit) {
        // The verdict and amount come from record(): 合格 gives 1 and 2斤 splits into 2 and 斤.
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGVerdict"))->value().toInt(), 1);
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGDealAmount"), 0)->displayText(), QStringLiteral("2"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGDealAmount"), 1)->displayText(), QStringLiteral("斤"));
        presenter.clear();
        // record() has no great kind, so the first check refuses and focuses cxVGGreatKind.
        edit.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请先选择大类！")});
        EXPECT_EQ(edit.entry().focusRow(), QStringLiteral("cxVGGreatKind"));
        EXPECT_TRUE(edit.isVisible());
        choose(edit.editor(QStringLiteral("cxVGGreatKind")), QStringLiteral("肉类"));
        edit.btnSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请先选择小类！"));
        choose(edit.editor(QStringLiteral("cxVGLittleKind")), QStringLiteral("猪肉"));
        type(edit.editor(QStringLiteral("cxVGSampleName")), QString());
        edit.btnSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请先填写样品名称！"));
        // A handled amount that is no number is refused with its reason.
        type(edit.editor(QStringLiteral("cxVGSampleName")), QStringLiteral("白菜"));
        // The kinds, sample name, verdict and project now pass, so the number check on the amount
        // is what refuses.
        type(edit.editor(QStringLiteral("cxVGDealAmount")), QStringLiteral("二"));
        edit.btnSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("处理数量必须是数字！"));
        EXPECT_TRUE(edit.isVisible());
        checked = true;
        edit.btnCancel->click();
    });
    // A cancelled editor makes the show routine return false.
    EXPECT_FALSE(TFrmTMYQ808GCheckEdit::ShowTMYQ808GCheckEditForm(nullptr, record()));
    EXPECT_TRUE(checked);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_FoodCheck")), QStringLiteral("0"));
    // Not even the inspected company is registered when nothing is saved.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_INSPECTEDCOMPANY")), QStringLiteral("0"));
}

// The first save fails with the editor kept open. The second save, after the trigger is dropped,
// succeeds in the same editor.
TEST_F(TMYQ808GFormTest, UnitOfTheAmountAndAFailedSave)
{
    // The item cannot be written: nothing of the record stays, the editor stays open, and the company is
    // registered as after any commit.
    exec(QStringLiteral("CREATE TRIGGER refuse_item BEFORE INSERT ON T_FoodCheckItem BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    // Counts the saves inside the editor, proving both ran before the modal loop ended.
    int saves = 0;
    whenEditorShown([&](TFrmTMYQ808GCheckEdit &edit) {
        choose(edit.editor(QStringLiteral("cxVGGreatKind")), QStringLiteral("蔬菜"));
        choose(edit.editor(QStringLiteral("cxVGLittleKind")), QStringLiteral("根茎"));
        edit.btnSave->click();
        ++saves;
        EXPECT_EQ(presenter.lastText(), QStringLiteral("数据保存失败！"));
        EXPECT_TRUE(edit.isVisible());
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_FoodCheck")), QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_INSPECTEDCOMPANY where CompanyName = 'A01'")),
                  QStringLiteral("1"));
        // Dropped while the editor is still open, so the retry can succeed.
        exec(QStringLiteral("DROP TRIGGER refuse_item"));
        edit.btnSave->click();
        ++saves;
        EXPECT_EQ(presenter.lastText(), QStringLiteral("数据保存成功！"));
    });
    // A successful save makes the show routine return true.
    EXPECT_TRUE(TFrmTMYQ808GCheckEdit::ShowTMYQ808GCheckEditForm(nullptr, record()));
    // The saved amount is 2.0 in unit ID 2, the unit named by 斤. UseUnitID is 1 from 蔬菜, the
    // verdict is 1 from 合格, and the empty handling is NULL.
    EXPECT_EQ(saves, 2);
    // The weight's unit names a unit of the great kind: the amount is kept in it.
    EXPECT_EQ(scalar(QStringLiteral("select DealWithAmount || '|' || DealWithUnitID || '|' || UseUnitID || '|' || "
                                    "VerdictID || '|' || ifnull(DealWithResult, '-') from T_FoodCheck")),
              QStringLiteral("2.0|2|1|1|-"));
    // The second save does not add a second row for company A01.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_INSPECTEDCOMPANY")), QStringLiteral("1"));
}

// The species picker follows the chosen little kind. The standard picker matches the check item's
// text exactly as it stands. Picked values survive a change of the great kind.
TEST_F(TMYQ808GFormTest, PickersFollowTheKindsAndTheCheckItem)
{
    TTMYQ808GData padded = record();
    padded.CheckItem = QStringLiteral("农药残留  ");
    bool checked = false;
    whenEditorShown([&](TFrmTMYQ808GCheckEdit &edit) {
        choose(edit.editor(QStringLiteral("cxVGGreatKind")), QStringLiteral("蔬菜"));
        choose(edit.editor(QStringLiteral("cxVGLittleKind")), QStringLiteral("叶菜"));
        // The species of the little kind only.
        int shown = -1;
        // The hook is installed before each button click. It records how many rows the picker
        // shows, rejects an empty picker and otherwise takes the first row.
        whenPickerShown([&](TFrmPublicEdit &picker) {
            shown = picker.visibleRowCount();
            if (shown == 0) {
                picker.reject();
                return;
            }
            picker.cxGrid1DBTableView1->setCurrentIndex(picker.cxGrid1DBTableView1->model()->index(0, 0));
            picker.choose();
        });
        // The sample name's button opens the species picker. Only 叶菜's species is offered,
        // although the table holds two.
        edit.editor(QStringLiteral("cxVGSampleName"))->clickButton(0);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGSampleName"))->displayText(), QStringLiteral("小白菜"));
        // The check item as it stands: padded, it names no project.
        edit.editor(QStringLiteral("cxVGCheckStandard"))->clickButton(0);
        // No project matched the padded text, so the picker was rejected and the standard stays
        // empty.
        EXPECT_EQ(shown, 0);
        EXPECT_TRUE(edit.editor(QStringLiteral("cxVGCheckStandard"))->displayText().isEmpty());
        type(edit.editor(QStringLiteral("cxVGCheckProject")), QStringLiteral("农药残留"));
        // With the exact name, the one project row fills both the standard and its value.
        edit.editor(QStringLiteral("cxVGCheckStandard"))->clickButton(0);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGCheckStandard"))->displayText(), QStringLiteral("GB/T 5009.199"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGStandardValue"))->displayText(), QStringLiteral("50%"));
        // What was chosen stays through a change of the great kind.
        choose(edit.editor(QStringLiteral("cxVGGreatKind")), QStringLiteral("肉类"));
        // The great kind change narrows the little kinds but leaves the picked sample name.
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGSampleName"))->displayText(), QStringLiteral("小白菜"));
        EXPECT_EQ(edit.editor(QStringLiteral("cxVGLittleKind"))->items(), QStringList{QStringLiteral("猪肉")});
        checked = true;
        edit.btnCancel->click();
    });
    // Cancelled, so the routine returns false.
    EXPECT_FALSE(TFrmTMYQ808GCheckEdit::ShowTMYQ808GCheckEditForm(nullptr, padded));
    EXPECT_TRUE(checked);
}

// A second show replaces the open list window instead of adding one, and the window is maximised
// both times. Closing it removes it from the registry.
TEST_F(TMYQ808GFormTest, ShowRoutineMakesANewMaximisedWindow)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    MdiHost::setArea(&area);
    WindowRegistry &registry = WindowRegistry::instance();
    RegisterTMYQ808GWindows(registry);
    ASSERT_TRUE(registry.show(WindowKind::TMYQ808GCheck));
    // QPointer turns null when the window is deleted, which shows whether the second show replaced
    // it.
    QPointer<QObject> first = registry.window(WindowKind::TMYQ808GCheck);
    ASSERT_TRUE(first);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(area.subWindowList()[0]->isMaximized());
    registry.show(WindowKind::TMYQ808GCheck);
    // The first window is already gone when show returns, and still only one subwindow is open.
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(area.subWindowList()[0]->isMaximized());
    auto *list = qobject_cast<TFrmTMYQ808GCheck *>(registry.window(WindowKind::TMYQ808GCheck));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("天迈八合一检测仪(808G)"));
    EXPECT_TRUE(list->Memo1->toPlainText().startsWith(QStringLiteral("        操作说明        \n1、获取最新数据，先设置开始")));
    // The help memo holds eleven lines, counting the heading.
    EXPECT_EQ(list->Memo1->toPlainText().split(QLatin1Char('\n')).size(), 11);
    list->tbExit->click();
    // The close finishes only once deferred deletes are delivered. Without this step the registry
    // would still report the window open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(registry.isOpen(WindowKind::TMYQ808GCheck));
    // Undoes the registration so later tests start with no show routine for this kind.
    registry.unregisterShow(WindowKind::TMYQ808GCheck);
    MdiHost::setArea(nullptr);
}
