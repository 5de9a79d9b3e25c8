// What the operator does in an entry window is what it keeps: a number field takes any text typed and refuses, by
// the field's name and with the keys left in it, a text that is no number of its form; the wheel turned over a
// list, number or date box without the focus changes nothing of the record.
#include "tests/foodcheck/EntryFixture.h"
#include "tests/support/EntryKeys.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Wheel.h"

#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/CheckMeatResult.h"
#include "foodcheck/forms/CheckOthersResult.h"
#include "foodcheck/forms/CheckProxy.h"
#include "foodcheck/forms/StatDaily.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

// Fixture that scripts the entry windows through their beforeExec hooks and reads back what the
// presenter showed and what the database holds.
class EntryTypedValuesTest : public FoodCheckEntryTest
{
protected:
    void TearDown() override
    {
        // Each hook is cleared before the base tear-down, so a script left by one test never runs
        // when a later test opens the same window.
        TFrmCheckOthersResult::beforeExec = {};
        TfrmGCCheck::beforeExec = {};
        TFrmCheckMeatResult::beforeExec = {};
        TfrmStatDaily::beforeExec = {};
        FoodCheckEntryTest::TearDown();
    }
    template <typename Form>
    void whenUp(std::function<void(Form &)> steps, const std::source_location &where = std::source_location::current())
    {
        // The caller's source location is passed on with the steps, so a failure inside them can
        // be traced to the test line that registered them.
        shownScripts.whenActive<Form>(std::move(steps), where);
    }
    // "m9" typed into the field and saved: refused by the message, the keys still in the field, the text as typed,
    // nothing stored.
    void expectRefused(QDialog &form, TcxRowEditor *field, const char *message, const char *table)
    {
        SCOPED_TRACE(message);
        TabToRow(field);
        Keyboard::retype(QStringLiteral("m9"));
        // Cleared just before saving, so the check below sees only the message this save produced.
        presenter.clear();
        // Alt+S reaches the save action by keyboard, as an operator would.
        Keyboard::press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf8(message)});
        EXPECT_TRUE(Keyboard::holds(field->widget()));
        EXPECT_EQ(field->displayText(), QStringLiteral("m9"));
        // A count of zero rows in the table means the refused save stored nothing.
        EXPECT_EQ(count(QLatin1String(table)), 0);
        // Closing the dialog lets the caller's Show call return, so the test can go on.
        form.done(QDialog::Rejected);
    }
    // The window shown by `show`, the focus in its row `field`, a notch each way over every box: no box changed,
    // the focus stayed, and the record the window keeps (`record`, where it keeps one as it goes) too.
    template <typename Form>
    void expectWheelChangesNothing(const char *field, const std::function<void()> &show,
                                   const std::function<QString(Form &)> &record = {})
    {
        // The script is registered before show() runs, so it is in place when the window appears.
        whenUp<Form>([&](Form &form) {
            SCOPED_TRACE(field);
            form.editor(QLatin1String(field))->lineEdit()->setFocus();
            // With no record function, both sides are empty strings, and only the boxes and the
            // focus are checked.
            const QString before = record ? record(form) : QString();
            // An empty list means that no box reported a change for either notch.
            EXPECT_EQ(Wheel::overEveryBox(&form), QStringList());
            EXPECT_EQ(record ? record(form) : QString(), before);
            form.done(QDialog::Rejected);
        });
        show();
    }
};

namespace {
// Pairs are joined in key order, for example {a:1, b:2} gives "a=1|b=2", so two snapshots of a
// record compare equal as strings. An empty map gives an empty string.
QString joined(const QMap<QString, QString> &values)
{
    QStringList out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    return out.join(QLatin1Char('|'));
}
}  // namespace

TEST_F(EntryTypedValuesTest, ANumberFieldRefusesOtherTextByItsNameAndKeepsIt)
{
    whenUp<TFrmCheckOthersResult>([&](TFrmCheckOthersResult &form) {
        expectRefused(form, form.editor(QStringLiteral("cxDBVGResultMERDealNum")), "处理数量必须是数字！",
                      "T_FoodCheck");
    });
    TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true);

    // Each row gets its own opening of the window, because expectRefused closes it.
    for (const auto &[row, message] : {std::pair{"cxvgCheckMeatMERBaseNum", "抽样基数必须是数字！"},
                                       std::pair{"cxvgCheckMeatMERDealNumber", "处理数量必须是数字！"}}) {
        whenUp<TFrmCheckMeatResult>([&](TFrmCheckMeatResult &form) {
            expectRefused(form, form.editor(QLatin1String(row)), message, "T_FoodCheck");
        });
        TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true);
    }

    whenUp<TfrmStatDaily>([&](TfrmStatDaily &form) {
        // A report that lacks nothing before its amount.
        form.entry().setText(QStringLiteral("GreatKind"), QStringLiteral("饮料"));
        form.entry().setText(QStringLiteral("SampleName"), QStringLiteral("橙汁"));
        expectRefused(form, form.editor(QStringLiteral("cxDBVGResultMERNum")),
                      "抽检样品数量应为0到999999之间的数字！", "T_StatDaily");
    });
    TfrmStatDaily::ShowStatDailyForm(nullptr, false, {});
}

TEST_F(EntryTypedValuesTest, TheEntrustmentIsSavedByNoWayWhileACopiesOrFeeFieldHoldsOtherText)
{
    // `fixed` is retyped to make the field valid again, and `stored` is the form the table keeps,
    // for example "120.50" stored as "120.5".
    struct Field {
        const char *row, *message, *fixed, *stored;
    };
    for (const Field &f : {Field{"cxvgMainReportNum", "报告份数必须是数字！", "3", "3"},
                           Field{"cxvgMainCheckFee", "检测费用必须是数字！", "120.50", "120.5"}}) {
        SCOPED_TRACE(f.row);
        whenUp<TFrmCheckProxy>([&](TFrmCheckProxy &form) {
            int printed = 0;
            // Both print hooks count calls, so the check after the loop proves that no way of
            // leaving or printing printed anything.
            form.entry().reports.consign = [&](const QString &, const QString &) { ++printed; };
            form.entry().reports.notice = [&](const QString &) { ++printed; };
            TcxRowEditor *field = form.editor(QLatin1String(f.row));
            TabToRow(field);
            Keyboard::retype(QStringLiteral("m9"));
            // A field of another grid typed into afterwards leaves the text as typed.
            TabToRow(form.editor(QStringLiteral("cxvgProxy1ProxyCompany")), Qt::ShiftModifier);
            Keyboard::type(QStringLiteral("城东"));
            // Every save, new, print and close path, by key or button, must show the same refusal
            // and leave the window open.
            const std::pair<const char *, std::function<void()>> ways[] = {
                {"Ctrl+S", [] { Keyboard::press(Qt::Key_S, Qt::ControlModifier); }},
                {"保存", [&] { Keyboard::tabTo(form.btnSave); Keyboard::press(Qt::Key_Space); }},
                {"新增委托", [&] { Keyboard::tabTo(form.btnNew1); Keyboard::press(Qt::Key_Space); }},
                {"新增监督", [&] { Keyboard::tabTo(form.btnNew2); Keyboard::press(Qt::Key_Space); }},
                {"委托书", [&] { Keyboard::tabTo(form.btnWord); Keyboard::press(Qt::Key_Space); }},
                {"任务通知单", [&] { Keyboard::tabTo(form.btnNoticeBill); Keyboard::press(Qt::Key_Space); }},
                {"关闭", [&] { Keyboard::tabTo(form.btnClose); Keyboard::press(Qt::Key_Space); }},
                {"Esc", [] { Keyboard::press(Qt::Key_Escape); }},
            };
            for (const auto &[way, act] : ways) {
                SCOPED_TRACE(way);
                presenter.clear();
                act();
                EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf8(f.message)});
                EXPECT_TRUE(form.isVisible());
                EXPECT_TRUE(Keyboard::holds(field->widget()));
                EXPECT_EQ(field->displayText(), QStringLiteral("m9"));
                EXPECT_EQ(form.editor(QStringLiteral("cxvgProxy1ProxyCompany"))->displayText(), QStringLiteral("城东"));
                // The expected "1||1|" means one row, an empty company, a report count of 1 and no
                // fee, so no way stored the typed values.
                EXPECT_EQ(scalar(QStringLiteral("select count(*) || '|' || ifnull(ProxyCompany, '') || '|' || "
                                                "ReportNum || '|' || ifnull(CheckFee, '') from T_CheckProxy")),
                          QStringLiteral("1||1|"));
            }
            EXPECT_EQ(printed, 0);
            // With a valid value in place, Esc closes the window, and the values are then stored.
            Keyboard::retype(QString::fromUtf8(f.fixed));
            Keyboard::press(Qt::Key_Escape);
            EXPECT_FALSE(form.isVisible());
        });
        TFrmCheckProxy::ShowCheckProxyForm(nullptr, 1, {});
        // mid(8) drops the eight-character "cxvgMain" prefix from the row name, leaving the column
        // name: "cxvgMainCheckFee" becomes "CheckFee", and the expected result is "城东|120.5".
        EXPECT_EQ(scalar(QStringLiteral("select ProxyCompany || '|' || ifnull(%1, '') from T_CheckProxy")
                             .arg(QString::fromUtf8(f.row).mid(8))),
                  QStringLiteral("城东|") + QString::fromUtf8(f.stored));
        // The table is emptied so that the next field's run starts again from one fresh row.
        exec(QStringLiteral("delete from T_CheckProxy"));
    }
}

TEST_F(EntryTypedValuesTest, TheWheelChangesNoBoxOfAnEntryWindowWithoutTheFocus)
{
    // A generic lambda, so the same snapshot works for each form type that keeps a record map.
    const auto kept = [](auto &form) { return joined(form.entry().record); };
    expectWheelChangesNothing<TFrmCheckOthersResult>(
        "cxDBVGResultMERDealNum", [] { TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true); },
        kept);
    expectWheelChangesNothing<TfrmGCCheck>(
        "cxDBVerticalGrid1SampleAdress", [] { TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}); }, kept);
    // No record function is given here, so only the boxes and the focus are checked for this
    // window.
    expectWheelChangesNothing<TFrmCheckMeatResult>(
        "cxvgCheckMeatMERDealNumber", [] { TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true); });
    expectWheelChangesNothing<TfrmStatDaily>(
        "cxDBVGResultMERNum", [] { TfrmStatDaily::ShowStatDailyForm(nullptr, false, {}); }, kept);
}
