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
#include "foodcheck/forms/StatDaily.h"

#include <QApplication>
#include <QDialog>

class EntryTypedValuesTest : public FoodCheckEntryTest
{
protected:
    void TearDown() override
    {
        TFrmCheckOthersResult::beforeExec = {};
        TfrmGCCheck::beforeExec = {};
        TFrmCheckMeatResult::beforeExec = {};
        TfrmStatDaily::beforeExec = {};
        FoodCheckEntryTest::TearDown();
    }
    template <typename Form>
    void whenUp(std::function<void(Form &)> steps, const std::source_location &where = std::source_location::current())
    {
        shownScripts.whenActive<Form>(std::move(steps), where);
    }
    // "m9" typed into the field and saved: refused by the message, the keys still in the field, the text as typed,
    // nothing stored.
    void expectRefused(QDialog &form, TcxRowEditor *field, const char *message, const char *table)
    {
        SCOPED_TRACE(message);
        TabToRow(field);
        Keyboard::retype(QStringLiteral("m9"));
        presenter.clear();
        Keyboard::press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf8(message)});
        EXPECT_TRUE(Keyboard::holds(field->widget()));
        EXPECT_EQ(field->displayText(), QStringLiteral("m9"));
        EXPECT_EQ(count(QLatin1String(table)), 0);
        form.done(QDialog::Rejected);
    }
    // The window shown by `show`, the focus in its row `field`, a notch each way over every box: no box changed,
    // the focus stayed, and the record the window keeps (`record`, where it keeps one as it goes) too.
    template <typename Form>
    void expectWheelChangesNothing(const char *field, const std::function<void()> &show,
                                   const std::function<QString(Form &)> &record = {})
    {
        whenUp<Form>([&](Form &form) {
            SCOPED_TRACE(field);
            form.editor(QLatin1String(field))->lineEdit()->setFocus();
            const QString before = record ? record(form) : QString();
            EXPECT_EQ(Wheel::overEveryBox(&form), QStringList());
            EXPECT_EQ(record ? record(form) : QString(), before);
            form.done(QDialog::Rejected);
        });
        show();
    }
};

namespace {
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

TEST_F(EntryTypedValuesTest, TheWheelChangesNoBoxOfAnEntryWindowWithoutTheFocus)
{
    const auto kept = [](auto &form) { return joined(form.entry().record); };
    expectWheelChangesNothing<TFrmCheckOthersResult>(
        "cxDBVGResultMERDealNum", [] { TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true); },
        kept);
    expectWheelChangesNothing<TfrmGCCheck>(
        "cxDBVerticalGrid1SampleAdress", [] { TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}); }, kept);
    expectWheelChangesNothing<TFrmCheckMeatResult>(
        "cxvgCheckMeatMERDealNumber", [] { TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true); });
    expectWheelChangesNothing<TfrmStatDaily>(
        "cxDBVGResultMERNum", [] { TfrmStatDaily::ShowStatDailyForm(nullptr, false, {}); }, kept);
}
