// The check templates and the market's sellers: the template window's flows (adding items first saves the
// template, the checks of a save, deleting by key), identity-card numbers, and a seller's registration as an
// inspected company.
#include "foundation/dictionaries/CheckTemplates.h"
#include "foundation/settings/Clock.h"
#include "foundation/dictionaries/MarketClients.h"
#include "foundation/data/PublicDM.h"
#include "foundation/dictionaries/forms/BaseClient.h"
#include "foundation/dictionaries/forms/CheckModelDicts.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <deque>

namespace {
// What the user types into a row of the edit page.
void typeEditRow(TFrmPublicEdit &form, const char *row, const QString &text)
{
    // The editor's object name is the row name followed by 0, for example rowModelName0.
    auto *line = form.findChild<QLineEdit *>(QLatin1String(row) + QStringLiteral("0"));
    ASSERT_NE(line, nullptr) << row;
    // setText alone does not emit textEdited, so the signal is emitted by hand to look like
    // typing.
    line->setText(text);
    emit line->textEdited(text);
}
}  // namespace

class CheckTemplatesTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // The clock is fixed, so every date and age the forms take from Clock is the same on each
        // run; here the year is 2026.
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7, 654)));
        // Each form about to be shown takes the next script from windows, and the script runs from
        // a zero timer once the form's event loop is running. A form with no script left fails the
        // test and is rejected, so the test does not wait on it.
        TFrmPublicEdit::beforeExec = [this](TFrmPublicEdit &form) {
            if (windows.empty()) {
                ADD_FAILURE() << "unexpected window " << form.windowTitle().toStdString();
                QTimer::singleShot(0, &form, [&form] { form.reject(); });
                return;
            }
            auto script = windows.front();
            windows.pop_front();
            QTimer::singleShot(0, &form, [&form, script] {
                // The form is made active so that the focus checks inside the scripts see its
                // widgets.
                QApplication::setActiveWindow(&form);
                script(form);
            });
        };
    }
    void TearDown() override
    {
        // The hook is cleared so no later test runs this fixture's scripts. Then every queued
        // window must have opened and every queued answer must have been used.
        TFrmPublicEdit::beforeExec = nullptr;
        EXPECT_TRUE(windows.empty());
        EXPECT_FALSE(presenter.pendingAnswers());
        ProgramFolderTest::TearDown();
    }
    void exec(const QString &sql)
    {
        ASSERT_TRUE(db().ExecSQL(sql, false)) << sql.toStdString();
    }
    // Returns the first value of sql with params bound; counts come back as text such as "0".
    QString scalar(const QString &sql, const QVariantList &params = {}) { return db().Scalar(sql, params); }

    // The windows the test expects, one script each, in the order they open.
    std::deque<std::function<void(TFrmPublicEdit &)>> windows;
};

TEST_F(CheckTemplatesTest, NewTemplateNeedsItemsAndAddingSavesItFirst)
{
    // One unlocked check item with a standard, a type and a unit, for the item picker to offer.
    exec(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject, CheckProjectType, CheckStandard, "
                        "StandardValue, Unit, IsLock) values ('100000', '甲胺磷', '农药残留', 'GB 2763', '0.05', "
                        "'mg/kg', 0)"));
    windows.push_back([this](TFrmPublicEdit &window) {
        auto &form = static_cast<TFrmCheckModelDict &>(window);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("检测模板维护"));
        EXPECT_FALSE(form.pnlQuery->isVisible());
        form.tbAdd->click();
        typeEditRow(form, "rowModelName", QStringLiteral("蔬菜常规"));
        // Saved without items: refused, with the focus on "添加".
        form.tbSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请为模板添加检测项目"));
        EXPECT_EQ(presenter.shown().last().caption, QStringLiteral("警告"));
        EXPECT_TRUE(form.btnAddprj->hasFocus());
        // The refused save writes no template.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_checkmodel")), QStringLiteral("0"));

        // "添加" saves the template first and starts an item of it.
        form.btnAddprj->click();
        // The save that 添加 made gave the template its ModelID, and the pending item carries the
        // same key.
        const QString id = scalar(QStringLiteral("select ModelID from t_checkmodel where ModelName = '蔬菜常规'"));
        ASSERT_FALSE(id.isEmpty());
        TDataSet &items = form.templates().items();
        EXPECT_EQ(items.state(), TDataSet::State::Insert);
        EXPECT_EQ(items.fieldText(QStringLiteral("ModelID")), id);
        EXPECT_TRUE(form.templates().isAddingItems());

        // The item picker (check items, left panel shown) fills the five fields.
        windows.push_back([](TFrmPublicEdit &picker) {
            EXPECT_EQ(picker.dictionary().descriptor().kind, DictionaryKind::CheckProject);
            EXPECT_FALSE(picker.pnlLeftQry->isHidden());
            picker.choose();
        });
        // Opens the picker queued above. Choosing ends the adding state and copies the project's
        // standard and type into the pending item.
        form.CheckProjectButtonClick(0);
        EXPECT_FALSE(form.templates().isAddingItems());
        EXPECT_EQ(items.fieldText(QStringLiteral("CheckStandard")), QStringLiteral("GB 2763"));
        EXPECT_EQ(items.fieldText(QStringLiteral("CheckProjectType")), QStringLiteral("农药残留"));
        // The type picker replaces the item's type.
        exec(QStringLiteral("insert into T_CheckProjectType (Names, IsLock) values ('添加剂', 0)"));
        windows.push_back([](TFrmPublicEdit &picker) {
            picker.cxGrid1DBTableView1->setCurrentIndex(picker.cxGrid1DBTableView1->model()->index(0, 0));
            picker.choose();
        });
        form.CheckProjectTypeButtonClick();
        EXPECT_EQ(items.fieldText(QStringLiteral("CheckProjectType")), QStringLiteral("添加剂"));

        // The save takes the pending item.
        form.tbSave->click();
        // group_concat over the only item gives name, unit and type joined by '/': 甲胺磷, mg/kg, and
        // 添加剂, the type the picker replaced.
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject || '/' || Unit || '/' || CheckProjectType) "
                                        "from t_modelitem where ModelID = ?"),
                         {id}),
                  QStringLiteral("甲胺磷/mg/kg/添加剂"));
        EXPECT_EQ(form.qryMain().state(), TDataSet::State::Browse);

        // An item needs its name; "浏览" saves a pending item first and stays when it is refused.
        form.btnAddprj->click();
        form.tbBrowse->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请填写检测项目名称"));
        EXPECT_EQ(form.PageControl1->currentWidget(), form.tsEdit);
        // The keys go into the item's project.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.cxGridPrj->currentIndex().column(), items.fieldIndex(QStringLiteral("CheckProject")));
        QWidget *keys = form.focusWidget();
        EXPECT_TRUE(keys == form.cxGridPrj || form.cxGridPrj->isAncestorOf(keys));
        // "删除" drops the item being added; the template is then in edit and keeps its one item.
        form.btnDelPrj->click();
        // The one record left is the item saved before; the unsaved one was only dropped from the
        // dataset.
        EXPECT_EQ(items.recordCount(), 1);
        EXPECT_EQ(form.qryMain().state(), TDataSet::State::Edit);
        form.tbSave->click();

        // A second new template of an existing name (any case) is refused.
        form.tbAdd->click();
        // A name of two spaces counts as empty.
        typeEditRow(form, "rowModelName", QStringLiteral("  "));
        form.tbSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请填写模板名称"));
        // Inserted straight into the table, so typing FRUIT must fail the name check that comes
        // before 添加 can save. The template stays a pending insert.
        exec(QStringLiteral("insert into t_checkmodel (ModelName, IsLock) values ('Fruit', 0)"));
        typeEditRow(form, "rowModelName", QStringLiteral("FRUIT"));
        form.btnAddprj->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("模板已存在"));
        EXPECT_FALSE(form.templates().isAddingItems());
        EXPECT_EQ(form.qryMain().state(), TDataSet::State::Insert);
        // The pending insert is cancelled so that browsing starts from saved rows only.
        form.qryMain().cancel();

        // The browse grid shows the current template's items as its detail.
        form.tbBrowse->click();
        form.tbBrowse->click();   // "刷新"
        // locate gives the row of the template with that key. The detail grid follows the current
        // row: one item for the saved template, none for Fruit.
        form.qryMain().setCurrentRow(form.qryMain().locate(QStringLiteral("ModelID"), id));
        EXPECT_EQ(form.cxGridPrjlv->model()->rowCount(), 1);
        form.qryMain().setCurrentRow(form.qryMain().locate(QStringLiteral("ModelName"), QStringLiteral("Fruit")));
        EXPECT_EQ(form.cxGridPrjlv->model()->rowCount(), 0);
        form.close();
    });
    // Opens the template window and runs the script queued above inside it. After the window
    // closes, the table holds the one item that was saved.
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckModel);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_modelitem")), QStringLiteral("1"));
}

TEST_F(CheckTemplatesTest, DeletingOneOfTwoTemplatesNamedAlikeKeepsTheOthersItems)
{
    // Two templates with their own keys, so that after they share a name the delete can be checked
    // by key.
    exec(QStringLiteral("insert into t_checkmodel (ModelID, ModelName, IsLock) values (1, '肉类', 0), (2, '水产', 0)"));
    // Template 1 has two items and template 2 has one.
    exec(QStringLiteral("insert into t_modelitem (ModelID, CheckProject) values (1, '瘦肉精'), (1, '磺胺'), "
                        "(2, '孔雀石绿')"));
    windows.push_back([this](TFrmPublicEdit &window) {
        auto &form = static_cast<TFrmCheckModelDict &>(window);
        // Renaming is not checked: the second template takes the first one's name.
        form.qryMain().setCurrentRow(1);
        form.tbEdit->click();
        typeEditRow(form, "rowModelName", QStringLiteral("肉类"));
        form.tbSave->click();
        EXPECT_EQ(scalar(QStringLiteral("select ModelName from t_checkmodel where ModelID = 2")),
                  QStringLiteral("肉类"));
        form.tbBrowse->click();

        form.qryMain().setCurrentRow(0);
        // The first answer is No, so the delete only asks and changes nothing; the second answer
        // is Yes.
        presenter.answer(false);
        form.tbDelete->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("确定删除此模板吗"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_checkmodel")), QStringLiteral("2"));
        presenter.answer(true);
        form.tbDelete->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("删除完毕"));
        EXPECT_EQ(presenter.shown().last().caption, QStringLiteral("信息提示"));
        EXPECT_EQ(form.qryMain().recordCount(), 1);
        form.close();
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckModel);
    // Only ModelID 2 and its item remain. The delete went by key, not by the shared name, so
    // template 1 lost both of its items and 孔雀石绿 stayed.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(ModelID) from t_checkmodel")), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject) from t_modelitem")), QStringLiteral("孔雀石绿"));
}

TEST_F(CheckTemplatesTest, ItemsAreDeletedOneByOneAndTheTemplatePickerOffersUnlockedTemplates)
{
    // One unlocked and one locked template; the locked one matters only to the picker at the end.
    exec(QStringLiteral("insert into t_checkmodel (ModelID, ModelName, IsLock) values (1, '常规', 0), (2, '停用', 1)"));
    exec(QStringLiteral("insert into t_modelitem (ModelID, CheckProject) values (1, '铅'), (1, '镉')"));
    windows.push_back([this](TFrmPublicEdit &window) {
        auto &form = static_cast<TFrmCheckModelDict &>(window);
        form.tbEdit->click();
        TDataSet &items = form.templates().items();
        ASSERT_EQ(items.recordCount(), 2);
        // Each deletion is written at once: after row 1 goes, only 铅 is left in the table.
        items.setCurrentRow(1);
        form.btnDelPrj->click();   // no question
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject) from t_modelitem")), QStringLiteral("铅"));
        EXPECT_EQ(form.templates().allItems().recordCount(), 1);
        // The last item gone, the template cannot be saved until it has one again.
        form.btnDelPrj->click();
        form.tbSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请为模板添加检测项目"));
        // The refused edit is cancelled before the window closes.
        form.qryMain().cancel();
        form.close();
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckModel);

    // A sentinel that shows whether the picker writes modelId.
    QString modelId = QStringLiteral("untouched");
    windows.push_back([](TFrmPublicEdit &picker) {
        EXPECT_EQ(picker.visibleRowCount(), 1);   // the locked template is not offered
        picker.choose();
    });
    // Choosing the only row offered writes its ModelID, 1. A rejected picker returns false and
    // leaves modelId as it was.
    EXPECT_TRUE(ChooseCheckTemplate(nullptr, nullptr, modelId));
    EXPECT_EQ(modelId, QStringLiteral("1"));
    windows.push_back([](TFrmPublicEdit &picker) { picker.reject(); });
    EXPECT_FALSE(ChooseCheckTemplate(nullptr, nullptr, modelId));
    EXPECT_EQ(modelId, QStringLiteral("1"));
}

// ---- market sellers

TEST(IdentityCardTest, BirthYearSexAndAgeByLength)
{
    // sexOrMessage holds the expected sex when the number is valid and the expected message when
    // it is not. age is checked only for valid numbers.
    struct Case {
        const char *number;
        bool valid;
        const char *sexOrMessage;
        int age;
    };
    // Two message texts are expected. A sex character that is not a digit gives the one ending in
    // an ASCII exclamation mark, and every other failure gives the full-width one.
    const Case cases[] = {
        {"110101199003071234", true, "男", 36},      // 18: year 1990 (7-10), 17th character "3"
        {"110101199003071224", true, "女", 36},      // 17th "2"
        {"11010119900307123X", true, "男", 36},      // a check character X does not matter
        {" 110101900307124 ", true, "女", 36},       // 15, trimmed: year "19"+"90", 15th "4"
        {"110101900307121", true, "男", 36},         // 15th "1"
        {"1101019003071", false, "输入的身份证号码无效！", 0},   // 13 characters
        {"", false, "输入的身份证号码无效！", 0},
        {"1101011990030712345", false, "输入的身份证号码无效！", 0},   // 19
        {"1101011990030712A4", false, "输入的身份证号码无效!", 0},    // the sex character is no digit
        {"11010190030712B", false, "输入的身份证号码无效!", 0},
        {"110101AB9003071234", false, "输入的身份证号码无效！", 0},   // the birth year is no number
        {"110101A90307123", false, "输入的身份证号码无效！", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // The year passed in is the current year for the age: 2026 - 1990 = 36 for every valid
        // case.
        const MarketClients::IdentityCard card = MarketClients::ReadIdentityCard(QString::fromUtf8(c.number), 2026);
        EXPECT_EQ(card.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(card.sex, QString::fromUtf8(c.sexOrMessage));
            EXPECT_EQ(card.birthYear, 1990);
            EXPECT_EQ(card.age, c.age);
        } else {
            EXPECT_EQ(card.message, QString::fromUtf8(c.sexOrMessage));
        }
    }
}

TEST_F(CheckTemplatesTest, SellerSavedTwiceRegistersOneInspectedCompany)
{
    // Two markets. A new seller is expected to take M-01, the first of them.
    exec(QStringLiteral("insert into Market (FarmID) values ('M-01'), ('M-02')"));
    // '{old}' has an end date with a time part and '{none}' has a null end. The first must show as
    // 2025-01-01至2027-12-31 without the time, and the second must show empty.
    exec(QStringLiteral("insert into Client (ClientID, Names, ValidStartDate, ValidEndDate) values ('{old}', "
                        "'老王''s', '2025-01-01', '2027-12-31 00:00:00'), ('{none}', '李四', '2025-01-01', null)"));
    windows.push_back([this](TFrmPublicEdit &window) {
        auto &form = static_cast<TfrmBaseClient &>(window);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("经营户"));
        EXPECT_TRUE(form.pnlQuery->isVisible());
        TDataSet &sellers = form.qryMain();
        ASSERT_EQ(sellers.recordCount(), 2);
        EXPECT_EQ(sellers.text(sellers.locate(QStringLiteral("ClientID"), QStringLiteral("{old}")),
                               QStringLiteral("ValidDate")),
                  QStringLiteral("2025-01-01至2027-12-31"));
        EXPECT_EQ(sellers.text(sellers.locate(QStringLiteral("ClientID"), QStringLiteral("{none}")),
                               QStringLiteral("ValidDate")),
                  QString());
        // The name search takes quotes as typed.
        form.edtName->setText(QStringLiteral("王'"));
        form.btnQuery->click();
        EXPECT_EQ(sellers.recordCount(), 1);
        form.edtName->clear();
        form.btnQuery->click();

        form.tbAdd->click();
        // A new seller's key is an upper-case UUID of 36 characters in braces.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                        .match(sellers.fieldText(QStringLiteral("ClientID")))
                        .hasMatch());
        EXPECT_EQ(sellers.fieldText(QStringLiteral("FarmID")), QStringLiteral("M-01"));
        EXPECT_EQ(sellers.fieldText(QStringLiteral("IsLock")), QStringLiteral("0"));
        // Saving needs a name (an information box).
        form.tbSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请输入经营户名称！"));
        EXPECT_EQ(presenter.shown().last().caption, QStringLiteral("信息提示"));
        EXPECT_EQ(form.focusWidget(), form.findChild<QWidget *>(QStringLiteral("rowNames0")));
        typeEditRow(form, "rowNames", QStringLiteral("张三"));
        // A wrong identity-card number is warned about when the row is left; a saved wrong length is refused.
        typeEditRow(form, "rowResidentCard", QStringLiteral("12345"));
        // ResidentCardChanged is called directly, as leaving the row would call it. A 5-character
        // number is warned about under 警告, and the save then refuses it under 信息提示 with the focus
        // sent back to the row.
        form.ResidentCardChanged();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("输入的身份证号码无效！"));
        EXPECT_EQ(presenter.shown().last().caption, QStringLiteral("警告"));
        form.tbSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("输入的身份证号码无效！"));
        EXPECT_EQ(presenter.shown().last().caption, QStringLiteral("信息提示"));
        EXPECT_EQ(form.focusWidget(), form.findChild<QWidget *>(QStringLiteral("rowResidentCard0")));
        typeEditRow(form, "rowResidentCard", QStringLiteral("110101198504071254"));
        form.ResidentCardChanged();
        // The 18-digit number gives sex 男 from its 17th digit, 5, and age 2026 - 1985 = 41 from
        // the fixed clock.
        EXPECT_EQ(sellers.fieldText(QStringLiteral("Sex")), QStringLiteral("男"));
        EXPECT_EQ(sellers.fieldText(QStringLiteral("Age")), QStringLiteral("41"));
        form.tbSave->click();
        EXPECT_EQ(sellers.state(), TDataSet::State::Browse);
        // Saved again: still one company of that name.
        form.tbEdit->click();
        typeEditRow(form, "rowBusinessLicense", QStringLiteral("L-9"));
        form.tbSave->click();
        form.close();
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::Client);
    // count and CompanyType in one string: exactly one row, of type 散户.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) || '/' || CompanyType from T_INSPECTEDCOMPANY where "
                                    "CompanyName = '张三'")),
              QStringLiteral("1/散户"));
    EXPECT_EQ(scalar(QStringLiteral("select ResidentCard || '/' || Sex || '/' || Age || '/' || BusinessLicense "
                                    "from Client where Names = '张三'")),
              QStringLiteral("110101198504071254/男/41/L-9"));
}
