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
void onModal(std::function<void(Form &)> &hook, std::function<void(Form &)> steps)
{
    hook = [steps](Form &form) {
        QTimer::singleShot(0, &form, [&form, steps] {
            QApplication::setActiveWindow(&form);
            steps(form);
        });
    };
}
void onDictionaryShown(std::function<void(TFrmPublicEdit &)> steps)
{
    onModal(TFrmPublicEdit::beforeExec, std::move(steps));
}

// What typing the text into a line does (QTest types only ASCII keys).
void typeIntoLine(QLineEdit *line, const QString &text)
{
    ASSERT_NE(line, nullptr);
    line->setText(text);
    emit line->textEdited(text);
}
void typeIntoRow(TFrmCheckResult &form, const char *row, const QString &text)
{
    QWidget *w = form.editor(QLatin1String(row))->widget();
    typeIntoLine(qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w) : w->findChild<QLineEdit *>(), text);
}
// A row of a dictionary's edit page.
QLineEdit *dictLine(TFrmPublicEdit &form, const char *name)
{
    return form.findChild<QLineEdit *>(QStringLiteral("row%1").arg(QLatin1String(name)));
}
QComboBox *dictList(TFrmPublicEdit &form, const char *name)
{
    return form.findChild<QComboBox *>(QStringLiteral("row%1").arg(QLatin1String(name)));
}
QStringList comboItems(QComboBox *box)
{
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
// Clicks the "…" beside a list of a dictionary's edit page.
void clickMaintenance(TFrmPublicEdit &form, const char *name)
{
    auto *button = form.findChild<QToolButton *>(QStringLiteral("row%1Button").arg(QLatin1String(name)));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}
// Chooses in an anchored picker by pinyin initials.
void pickByInitials(TFrmPublicEdit &picker, const char *initials)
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
        typeIntoRow(form, "cxVGResultInspectedCompany", QStringLiteral("城东农贸市场"));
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
    onModal<TFrmCheckResult>(TFrmCheckResult::beforeExec, [&](TFrmCheckResult &form) {
        form.reject();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请您先保存数据！"));
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultChecker"))->displayText(), TLogin::AdminName());

        onDictionaryShown([](TFrmPublicEdit &picker) { pickByInitials(picker, "qc"); });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(0);
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultSpecials"))->displayText(), QStringLiteral("芹菜"));
        onDictionaryShown([](TFrmPublicEdit &picker) { pickByInitials(picker, "sd"); });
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
    onModal<TFrmCheckResult>(TFrmCheckResult::beforeExec, [&](TFrmCheckResult &form) {
        // Nothing to choose yet.
        onDictionaryShown([](TFrmPublicEdit &picker) {
            EXPECT_EQ(picker.visibleRowCount(), 0);
            picker.reject();
        });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(0);
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultSpecials"))->displayText(), QString());

        // The variety dictionary (the row's second button) -> its little kind's "…" -> the little kind's great
        // kind's "…".
        onDictionaryShown([](TFrmPublicEdit &varieties) {
            varieties.tbAdd->click();
            EXPECT_TRUE(comboItems(dictList(varieties, "LittleKindID0")).isEmpty());
            onDictionaryShown([](TFrmPublicEdit &littleKinds) {
                littleKinds.tbAdd->click();
                EXPECT_TRUE(comboItems(dictList(littleKinds, "GreatKindID0")).isEmpty());
                onDictionaryShown([](TFrmPublicEdit &greatKinds) {
                    greatKinds.tbAdd->click();
                    typeIntoLine(dictLine(greatKinds, "GreatKind0"), QStringLiteral("蔬菜"));
                    typeIntoLine(dictList(greatKinds, "UseUnitTypeID0")->lineEdit(), QStringLiteral("重量"));
                    greatKinds.tbSave->click();
                    greatKinds.close();
                });
                clickMaintenance(littleKinds, "GreatKindID0");
                ASSERT_EQ(comboItems(dictList(littleKinds, "GreatKindID0")), QStringList{QStringLiteral("蔬菜")});
                typeIntoLine(dictList(littleKinds, "GreatKindID0")->lineEdit(), QStringLiteral("蔬菜"));
                typeIntoLine(dictLine(littleKinds, "LittleKind0"), QStringLiteral("叶菜类"));
                littleKinds.tbSave->click();
                littleKinds.close();
            });
            clickMaintenance(varieties, "LittleKindID0");
            ASSERT_EQ(comboItems(dictList(varieties, "LittleKindID0")), QStringList{QStringLiteral("叶菜类")});
            typeIntoLine(dictList(varieties, "LittleKindID0")->lineEdit(), QStringLiteral("叶菜类"));
            typeIntoLine(dictLine(varieties, "Specials0"), QStringLiteral("菠菜"));
            varieties.tbSave->click();
            varieties.close();
        });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(1);
        onDictionaryShown([](TFrmPublicEdit &picker) { pickByInitials(picker, "bc"); });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(0);
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultSpecials"))->displayText(), QStringLiteral("菠菜"));

        // An origin needs no other row: its dictionary is the row's second button.
        onDictionaryShown([](TFrmPublicEdit &places) {
            places.tbAdd->click();
            typeIntoLine(dictLine(places, "ProducePlace0"), QStringLiteral("本地"));
            places.tbSave->click();
            places.close();
        });
        form.editor(QStringLiteral("cxVGResultHabitat"))->clickButton(1);
        onDictionaryShown([](TFrmPublicEdit &picker) { pickByInitials(picker, "bd"); });
        form.editor(QStringLiteral("cxVGResultHabitat"))->clickButton(0);
        saveAndLeave(form, presenter);
        done = true;
    });
    EXPECT_TRUE(TFrmCheckResult::ShowCheckResultForm(2, false, 75, -1, 0, 0));
    EXPECT_TRUE(done);
    EXPECT_EQ(savedResult(), QStringLiteral("菠菜/叶菜类/蔬菜(重量)/本地/管理员/75.0/销毁"));
    EXPECT_EQ(presenter.texts(), (QStringList{QStringLiteral("检测数据保存成功！")}));
}

// A new folder starts with inspected companies and check units to choose; a company of the station's own is added
// through the "…" beside the company's picker, as a variety or an origin is, and chosen at once.
TEST_F(StarterFolderResultTest, CompaniesAndCheckUnitsToStartWithAndTheCompanysMaintenanceBesideItsPicker)
{
    bool done = false;
    onModal<TFrmCheckResult>(TFrmCheckResult::beforeExec, [&](TFrmCheckResult &form) {
        TcxRowEditor *company = form.editor(QStringLiteral("cxVGResultInspectedCompany"));
        onDictionaryShown([](TFrmPublicEdit &picker) {
            EXPECT_EQ(picker.visibleRowCount(), 5);
            pickByInitials(picker, "bdcs");
        });
        company->clickButton(0);
        EXPECT_EQ(company->displayText(), QStringLiteral("本地超市"));
        EXPECT_EQ(form.editor(QStringLiteral("cxVGResultInspectedCompanyType"))->displayText(), QStringLiteral("超市"));

        onDictionaryShown([](TFrmPublicEdit &companies) {
            EXPECT_EQ(companies.windowTitle(), QStringLiteral("被检单位"));
            companies.tbAdd->click();
            typeIntoLine(dictLine(companies, "CompanyName0"), QStringLiteral("城东蔬菜合作社"));
            companies.tbSave->click();
            companies.close();
        });
        company->clickButton(1);
        onDictionaryShown([](TFrmPublicEdit &picker) {
            EXPECT_EQ(picker.visibleRowCount(), 6);
            pickByInitials(picker, "cdsc");
        });
        company->clickButton(0);
        EXPECT_EQ(company->displayText(), QStringLiteral("城东蔬菜合作社"));

        TcxRowEditor *checkUnit = form.editor(QStringLiteral("cxVGResultCheckUnit"));
        onDictionaryShown([](TFrmPublicEdit &picker) {
            EXPECT_EQ(picker.visibleRowCount(), 3);
            picker.applyPinyinFilter(QStringLiteral("ncp"));  // the check units' picker has no search bar
            picker.choose();
        });
        checkUnit->clickButton(0);
        EXPECT_EQ(checkUnit->displayText(), QStringLiteral("农产品质量安全检测站"));

        onDictionaryShown([](TFrmPublicEdit &picker) { pickByInitials(picker, "qc"); });
        form.editor(QStringLiteral("cxVGResultSpecials"))->clickButton(0);
        onDictionaryShown([](TFrmPublicEdit &picker) { pickByInitials(picker, "sd"); });
        form.editor(QStringLiteral("cxVGResultHabitat"))->clickButton(0);
        form.btnSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("检测数据保存成功！"));
        form.btnExit->click();
        done = true;
    });
    EXPECT_TRUE(TFrmCheckResult::ShowCheckResultForm(1, false, 75, -1, 0, 0));
    EXPECT_TRUE(done);
    EXPECT_EQ(scalar(QStringLiteral("select COMPANY || '/' || CHECKUNIT from T_VRESULT")),
              QStringLiteral("城东蔬菜合作社/农产品质量安全检测站"));
    // Both were in their dictionaries already: the save added nothing.
    EXPECT_EQ(scalar(QStringLiteral("select (select count(*) from T_INSPECTEDCOMPANY) || '/' || "
                                    "(select count(*) from T_CHECKUNIT)")),
              QStringLiteral("6/3"));
}
