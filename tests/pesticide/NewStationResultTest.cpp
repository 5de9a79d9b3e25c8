// A new station's first instrument result: the result window refuses to close unsaved, so everything it requires
// must be reachable from it, on a folder laid out as a new installation is.
#include "pesticide/forms/CheckResult.h"

#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/settings/Clock.h"
#include "foundation/shell/Login.h"
#include "foundation/widgets/VerticalGrid.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs `steps` once the window's modal loop has started.
template <class Form>
void whenShown(std::function<void(Form &)> &hook, std::function<void(Form &)> steps)
{
    hook = [steps](Form &form) {
        QTimer::singleShot(0, &form, [&form, steps] {
            QApplication::setActiveWindow(&form);
            steps(form);
        });
    };
}
void whenPicked(std::function<void(TFrmPublicEdit &)> steps)
{
    whenShown(TFrmPublicEdit::beforeExec, std::move(steps));
}

// What typing the text into a line does (QTest types only ASCII keys).
void type(QLineEdit *line, const QString &text)
{
    ASSERT_NE(line, nullptr);
    line->setText(text);
    emit line->textEdited(text);
}
void type(TFrmCheckResult &form, const char *row, const QString &text)
{
    QWidget *w = form.editor(QLatin1String(row))->widget();
    type(qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w) : w->findChild<QLineEdit *>(), text);
}
// A row of a dictionary's edit page.
QLineEdit *field(TFrmPublicEdit &form, const char *name)
{
    return form.findChild<QLineEdit *>(QStringLiteral("row%1").arg(QLatin1String(name)));
}
QComboBox *list(TFrmPublicEdit &form, const char *name)
{
    return form.findChild<QComboBox *>(QStringLiteral("row%1").arg(QLatin1String(name)));
}
QStringList itemsOf(QComboBox *box)
{
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
// Clicks the "…" beside a list of a dictionary's edit page.
void clickBeside(TFrmPublicEdit &form, const char *name)
{
    auto *button = form.findChild<QToolButton *>(QStringLiteral("row%1Button").arg(QLatin1String(name)));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}
// Chooses in an anchored picker by pinyin initials.
void chooseByInitials(TFrmPublicEdit &picker, const char *initials)
{
    QTest::keyClicks(picker.cxEditPY, QLatin1String(initials));
    QTest::keyClick(picker.cxEditPY, Qt::Key_Return);
}

}  // namespace

class NewStationResultTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        // The first login of a new folder: the built-in administrator.
        TLogin login;
        ASSERT_EQ(login.Submit(true, TLogin::AdminCode(), TLogin::AdminName(), TLogin::AdminPassword()),
                  TLogin::Outcome::LoggedIn);
    }
    void TearDown() override
    {
        TFrmCheckResult::beforeExec = {};
        TFrmPublicEdit::beforeExec = {};
        ProgramFolderTest::TearDown();
    }
    QString scalar(const QString &sql) { return db().Scalar(sql); }

    // Types the company, saves, checks the save and leaves the window.
    static void saveAndLeave(TFrmCheckResult &form, ScriptedPresenter &presenter)
    {
        type(form, "cxVGResultInspectedCompany", QStringLiteral("城东农贸市场"));
        form.btnSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("检测数据保存成功！"));
        EXPECT_FALSE(form.btnSave->isEnabled());
        form.btnExit->click();
    }
    // The saved result as species / little kind / great kind (unit type) / origin / checker / rate / verdict handling.
    QString savedResult()
    {
        return scalar(QStringLiteral(
            "select s.Specials || '/' || l.LittleKind || '/' || g.GreatKind || '(' || t.UseUnitTypeName || ')/' || "
            "p.ProducePlace || '/' || u.UserName || '/' || v.RATE || '/' || v.DealWithResult from T_VRESULT v "
            "join T_SPECIALS s on s.SpecialsID = v.SpecialsID join T_LittleKind l on l.LittleKindID = s.LittleKindID "
            "join T_GreatKind g on g.GreatKindID = l.GreatKindID join T_UseUnitType t on t.UseUnitTypeID = "
            "g.UseUnitTypeID join T_PRODUCEPLACE p on p.ProducePlaceID = v.ProducePlaceID join T_USERINFO u on "
            "u.UserID = v.UserID"));
    }
};

class StarterFolderResultTest : public NewStationResultTest
{
protected:
    StarterFolderResultTest() { withStarterData = true; }
};

TEST_F(StarterFolderResultTest, TheFirstResultIsSavedWithTheStarterRows)
{
    bool done = false;
    whenShown<TFrmCheckResult>(TFrmCheckResult::beforeExec, [&](TFrmCheckResult &form) {
        form.reject();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请您先保存数据！"));
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultChecker"))->displayText(), TLogin::AdminName());

        whenPicked([](TFrmPublicEdit &picker) { chooseByInitials(picker, "qc"); });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(0);
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultSpecials"))->displayText(), QStringLiteral("芹菜"));
        whenPicked([](TFrmPublicEdit &picker) { chooseByInitials(picker, "sd"); });
        form.editor(QStringLiteral("cxVGResultHabitat"))->clickButton(0);
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultHabitat"))->displayText(), QStringLiteral("山东省"));
        saveAndLeave(form, presenter);
        done = true;
    });
    EXPECT_TRUE(TFrmCheckResult::ShowCheckResultForm(1, false, 75, -1, 0, 0));
    EXPECT_TRUE(done);
    EXPECT_EQ(savedResult(), QStringLiteral("芹菜/叶菜类/蔬菜(重量)/山东省/管理员/75.0/销毁"));
}

// A folder whose dictionaries are empty: the variety needs a little kind, the little kind a great kind, and each is
// added from the dictionary that needs it, all from the result window.
TEST_F(NewStationResultTest, KindsAddedThroughThePickersChainGiveTheFirstResult)
{
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from T_SPECIALS")), QStringLiteral("0"));
    bool done = false;
    whenShown<TFrmCheckResult>(TFrmCheckResult::beforeExec, [&](TFrmCheckResult &form) {
        // Nothing to choose yet.
        whenPicked([](TFrmPublicEdit &picker) {
            EXPECT_EQ(picker.visibleRowCount(), 0);
            picker.reject();
        });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(0);
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultSpecials"))->displayText(), QString());

        // The variety dictionary (the row's second button) -> its little kind's "…" -> the little kind's great
        // kind's "…".
        whenPicked([](TFrmPublicEdit &varieties) {
            varieties.tbAdd->click();
            EXPECT_TRUE(itemsOf(list(varieties, "LittleKindID0")).isEmpty());
            whenPicked([](TFrmPublicEdit &littleKinds) {
                littleKinds.tbAdd->click();
                EXPECT_TRUE(itemsOf(list(littleKinds, "GreatKindID0")).isEmpty());
                whenPicked([](TFrmPublicEdit &greatKinds) {
                    greatKinds.tbAdd->click();
                    type(field(greatKinds, "GreatKind0"), QStringLiteral("蔬菜"));
                    type(list(greatKinds, "UseUnitTypeID0")->lineEdit(), QStringLiteral("重量"));
                    greatKinds.tbSave->click();
                    greatKinds.close();
                });
                clickBeside(littleKinds, "GreatKindID0");
                ASSERT_EQ(itemsOf(list(littleKinds, "GreatKindID0")), QStringList{QStringLiteral("蔬菜")});
                type(list(littleKinds, "GreatKindID0")->lineEdit(), QStringLiteral("蔬菜"));
                type(field(littleKinds, "LittleKind0"), QStringLiteral("叶菜类"));
                littleKinds.tbSave->click();
                littleKinds.close();
            });
            clickBeside(varieties, "LittleKindID0");
            ASSERT_EQ(itemsOf(list(varieties, "LittleKindID0")), QStringList{QStringLiteral("叶菜类")});
            type(list(varieties, "LittleKindID0")->lineEdit(), QStringLiteral("叶菜类"));
            type(field(varieties, "Specials0"), QStringLiteral("菠菜"));
            varieties.tbSave->click();
            varieties.close();
        });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(1);
        whenPicked([](TFrmPublicEdit &picker) { chooseByInitials(picker, "bc"); });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(0);
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultSpecials"))->displayText(), QStringLiteral("菠菜"));

        // An origin needs no other row: its dictionary is the row's second button.
        whenPicked([](TFrmPublicEdit &places) {
            places.tbAdd->click();
            type(field(places, "ProducePlace0"), QStringLiteral("本地"));
            places.tbSave->click();
            places.close();
        });
        form.editor(QStringLiteral("cxVGResultHabitat"))->clickButton(1);
        whenPicked([](TFrmPublicEdit &picker) { chooseByInitials(picker, "bd"); });
        form.editor(QStringLiteral("cxVGResultHabitat"))->clickButton(0);
        saveAndLeave(form, presenter);
        done = true;
    });
    EXPECT_TRUE(TFrmCheckResult::ShowCheckResultForm(2, false, 75, -1, 0, 0));
    EXPECT_TRUE(done);
    EXPECT_EQ(savedResult(), QStringLiteral("菠菜/叶菜类/蔬菜(重量)/本地/管理员/75.0/销毁"));
    EXPECT_EQ(presenter.texts(), (QStringList{QStringLiteral("检测数据保存成功！")}));
}
