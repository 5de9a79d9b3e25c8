// What the four food-check entry windows share, each window a case: leaving a typed entry asks first (Esc, the
// cancel or exit button and the window's close; yes leaves, no keeps the entry), every box is a child of the entry,
// the station's row says where the station is set while it is not, the inspected-company type is chosen from its
// dictionary, where a type the list lacks is added, and a check date typed again keeps the time shown beside it.
#include "tests/foodcheck/EntryFixture.h"

#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/CheckMeatResult.h"
#include "foodcheck/forms/CheckOthersResult.h"
#include "foodcheck/forms/StatDaily.h"
#include "foundation/dictionaries/forms/PublicEdit.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString LeaveQuestion = QStringLiteral("请确认数据已经保存，要清除吗");

// Each window: how it opens for a new record, a row to type into, its way out, its station row, its list of
// inspected-company types with the value the entry keeps (where it has one), and the table it writes.
struct GCWindow {
    using Form = TfrmGCCheck;
    static bool show(QWidget *owner = nullptr) { return Form::ShowGCCheckForm(owner, false, {}); }
    static QPushButton *save(Form &f) { return f.btnSave; }
    static TcxRowEditor *typed(Form &f) { return f.editor(QStringLiteral("cxDBVerticalGrid1SampleAdress")); }
    static QPushButton *leave(Form &f) { return f.btnCancel; }
    static TcxRowEditor *station(Form &f) { return f.editor(QStringLiteral("cxDBVerticalGrid1FarmID")); }
    static TcxRowEditor *companyType(Form &f) { return f.editor(QStringLiteral("cxDBVerticalGrid2CompanyProperty")); }
    static QString companyTypeKept(Form &f) { return f.entry().text(QStringLiteral("CompanyProperty")); }
    static TcxRowEditor *checkDate(Form &f) { return f.editor(QStringLiteral("cxDBVerticalGrid1CheckDate")); }
    static TcxRowEditor *checkTime(Form &f) { return f.editor(QStringLiteral("cxDBVerticalGrid2CheckTime")); }
    static QString stored(Form &f, const char *column) { return f.entry().text(QLatin1String(column)); }
    static constexpr const char *table = "T_FoodCheck";
};

struct OthersWindow {
    using Form = TFrmCheckOthersResult;
    static bool show(QWidget *owner = nullptr) { return Form::ShowCheckOthersResultForm(owner, false, {}, true); }
    static QPushButton *save(Form &f) { return f.BtnOK; }
    static TcxRowEditor *typed(Form &f) { return f.editor(QStringLiteral("cxDBVGResultSampleAdress")); }
    static QPushButton *leave(Form &f) { return f.BtnCancel; }
    static TcxRowEditor *station(Form &f) { return f.editor(QStringLiteral("cxDBVGResultMERChecker"), 0); }
    static TcxRowEditor *companyType(Form &f) { return f.editor(QStringLiteral("cxDBVGResultMERInspected"), 1); }
    static QString companyTypeKept(Form &f) { return f.entry().text(QStringLiteral("CompanyProperty")); }
    static TcxRowEditor *checkDate(Form &f) { return f.editor(QStringLiteral("cxDBVGResultMERTimeDo"), 0); }
    static TcxRowEditor *checkTime(Form &f) { return f.editor(QStringLiteral("cxDBVGResultMERTimeDo"), 1); }
    static QString stored(Form &f, const char *column) { return f.entry().text(QLatin1String(column)); }
    static constexpr const char *table = "T_FoodCheck";
};

struct MeatWindow {
    using Form = TFrmCheckMeatResult;
    static bool show(QWidget *owner = nullptr) { return Form::ShowCheckMeatResultForm(owner, false, {}, true); }
    static QPushButton *save(Form &) { return nullptr; }   // an empty record is saved
    static TcxRowEditor *typed(Form &f) { return f.editor(QStringLiteral("cxvgCheckMeatFarmer")); }
    static QPushButton *leave(Form &f) { return f.btnExit; }
    static TcxRowEditor *station(Form &f) { return f.editor(QStringLiteral("cxvgCheckMeatMERChecker"), 0); }
    static TcxRowEditor *companyType(Form &f) { return f.editor(QStringLiteral("cxvgCheckMeatMERCompany"), 1); }
    static QString companyTypeKept(Form &f)
    {
        f.ReadRows();
        return f.entry().values.companyType;
    }
    static constexpr const char *table = "T_FoodCheck";
};

struct DailyWindow {
    using Form = TfrmStatDaily;
    static bool show(QWidget *owner = nullptr) { return Form::ShowStatDailyForm(owner, false, {}); }
    static QPushButton *save(Form &f) { return f.BtnOK; }
    static TcxRowEditor *typed(Form &f) { return f.editor(QStringLiteral("cxDBVGResultSource")); }
    static QPushButton *leave(Form &f) { return f.BtnCancel; }
    static TcxRowEditor *station(Form &f) { return f.editor(QStringLiteral("cxDBVGResultCheckUnitID")); }
    static constexpr const char *table = "T_StatDaily";
};

template <class Form> void whenEntryShown(std::function<void(Form &)> steps)
{
    Form::beforeExec = [steps](Form &form) { QTimer::singleShot(0, &form, [&form, steps] { steps(form); }); };
}

}  // namespace

template <class Window> class EntryWindowTest : public FoodCheckEntryTest
{
protected:
    using Form = typename Window::Form;
    void TearDown() override
    {
        Form::beforeExec = {};
        TFrmPublicEdit::beforeExec = {};
        FoodCheckEntryTest::TearDown();
    }
};

using EntryWindows = ::testing::Types<GCWindow, OthersWindow, MeatWindow, DailyWindow>;
TYPED_TEST_SUITE(EntryWindowTest, EntryWindows);

TYPED_TEST(EntryWindowTest, LeavingATypedEntryAsksFirst)
{
    using W = TypeParam;
    using Form = typename W::Form;
    ScriptedPresenter &presenter = this->presenter;
    // Nothing typed: Esc closes at once.
    whenEntryShown<Form>([](Form &form) { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_FALSE(W::show());
    EXPECT_EQ(presenter.texts(), QStringList());

    // Typed: Esc, the button and the window's close each ask; no keeps the entry, yes leaves it.
    const QString typed = QStringLiteral("城东市场");
    int steps = 0;
    whenEntryShown<Form>([&](Form &form) {
        typeInto(W::typed(form), typed);
        for (const auto &leave : std::initializer_list<std::function<void()>>{
                 [&form] { QTest::keyClick(&form, Qt::Key_Escape); }, [&form] { W::leave(form)->click(); },
                 [&form] { form.close(); }}) {
            presenter.answer(false);
            leave();
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(W::typed(form)->displayText(), typed);
            ++steps;
        }
        presenter.answer(true);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_FALSE(W::show());
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(presenter.texts(), QStringList(4, LeaveQuestion));

    presenter.clear();
    whenEntryShown<Form>([&](Form &form) {
        typeInto(W::typed(form), typed);
        presenter.answer(true);
        W::leave(form)->click();
    });
    EXPECT_FALSE(W::show());
    EXPECT_EQ(presenter.texts(), QStringList{LeaveQuestion});
    EXPECT_EQ(this->count(QLatin1String(W::table)), 0);
}

TYPED_TEST(EntryWindowTest, EveryBoxIsAChildOfTheEntry)
{
    using W = TypeParam;
    using Form = typename W::Form;
    ScriptedPresenter &presenter = this->presenter;
    QMainWindow main;
    main.show();
    QStringList boxes;
    bool refused = false;
    whenEntryShown<Form>([&](Form &form) {
        typeInto(W::typed(form), QStringLiteral("城北市场"));
        // The focus is back with the main window, as a window manager may leave it there for a moment.
        QApplication::setActiveWindow(&main);
        if (QPushButton *save = W::save(form)) {
            save->click();   // refused: the entry is not complete
            refused = true;
        }
        presenter.answer(true);
        W::leave(form)->click();
        for (const ScriptedPresenter::Shown &box : presenter.shown()) {
            boxes << box.text;
            EXPECT_EQ(box.owner.data(), &form) << box.text.toStdString();
        }
    });
    EXPECT_FALSE(W::show(&main));
    EXPECT_EQ(boxes.size(), refused ? 2 : 1);
    EXPECT_EQ(boxes.value(boxes.size() - 1), LeaveQuestion);
}

TYPED_TEST(EntryWindowTest, StationRowSaysWhereTheStationIsSet)
{
    using W = TypeParam;
    using Form = typename W::Form;
    for (const QString &station : {QStringLiteral("3301000042"), QString()}) {
        MyReg::WriteSystemString(QStringLiteral("MyRegID"), station);
        whenEntryShown<Form>([&](Form &form) {
            QLineEdit *line = W::station(form)->lineEdit();
            EXPECT_TRUE(line->isReadOnly());
            EXPECT_EQ(line->text(), station);
            EXPECT_EQ(line->placeholderText(), QStringLiteral("请您先到系统选项中填写注册ID号!"));
            form.reject();
        });
        EXPECT_FALSE(W::show());
    }
}

// The windows that name the inspected company's type.
template <class Window> class CompanyTypeTest : public EntryWindowTest<Window>
{
};
using CompanyTypeWindows = ::testing::Types<GCWindow, OthersWindow, MeatWindow>;
TYPED_TEST_SUITE(CompanyTypeTest, CompanyTypeWindows);

TYPED_TEST(CompanyTypeTest, IsChosenOrAddedInItsDictionary)
{
    using W = TypeParam;
    using Form = typename W::Form;
    ScriptedPresenter &presenter = this->presenter;
    int pickers = 0;
    // The type the list lacks is added in the picker and chosen at once.
    TFrmPublicEdit::beforeExec = [&pickers](TFrmPublicEdit &picker) {
        ++pickers;
        QTimer::singleShot(0, &picker, [&picker] {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("被检单位类型"));
            EXPECT_EQ(picker.GetMode(), 9);
            EXPECT_TRUE(picker.ToolBar1->isEnabled());
            picker.tbAdd->click();
            picker.qryMain().setFieldValue(QStringLiteral("ICTNames"), QStringLiteral("农民专业合作社"));
            picker.tbSave->click();
            // The picker counts the row it now offers.
            EXPECT_EQ(picker.StatusBar1->template findChild<QLabel *>()->text(), QStringLiteral("总共有2条数据"));
            picker.tbChoose->click();
        });
    };
    whenEntryShown<Form>([&](Form &form) {
        TcxRowEditor *list = W::companyType(form);
        EXPECT_EQ(list->items(), QStringList{QStringLiteral("批发市场")});
        auto *dots = form.template findChild<QToolButton *>(list->widget()->objectName() + QStringLiteral("Button"));
        ASSERT_NE(dots, nullptr);
        dots->click();
        EXPECT_EQ(list->items(), QStringList({QStringLiteral("批发市场"), QStringLiteral("农民专业合作社")}));
        EXPECT_EQ(list->displayText(), QStringLiteral("农民专业合作社"));
        EXPECT_EQ(W::companyTypeKept(form), QStringLiteral("农民专业合作社"));
        // A picker left without a choice changes nothing.
        TFrmPublicEdit::beforeExec = [&pickers](TFrmPublicEdit &picker) {
            ++pickers;
            QTimer::singleShot(0, &picker, [&picker] { picker.reject(); });
        };
        dots->click();
        EXPECT_EQ(list->displayText(), QStringLiteral("农民专业合作社"));
        EXPECT_EQ(W::companyTypeKept(form), QStringLiteral("农民专业合作社"));
        presenter.answer(true);
        W::leave(form)->click();
    });
    EXPECT_FALSE(W::show());
    EXPECT_EQ(pickers, 2);
    EXPECT_EQ(this->scalar(QStringLiteral("select InspectedCompanyTypeID || '|' || IsLock from T_InspectedCompanyType "
                                          "where ICTNames = ?"),
                           {QStringLiteral("农民专业合作社")}),
              QStringLiteral("1000|0"));
}

// The windows that show one date-time in a date row and a time row.
template <class Window> class DateTimeRowsTest : public EntryWindowTest<Window>
{
};
using DateTimeWindows = ::testing::Types<GCWindow, OthersWindow>;
TYPED_TEST_SUITE(DateTimeRowsTest, DateTimeWindows);

TYPED_TEST(DateTimeRowsTest, ADateTypedAgainKeepsTheTimeShownBesideIt)
{
    using W = TypeParam;
    using Form = typename W::Form;
    QStringList stored;
    whenEntryShown<Form>([&](Form &form) {
        typeInto(W::checkTime(form), QStringLiteral("03:18:36"));
        stored << W::stored(form, "CheckDate");
        // The date cleared: no check time is kept, but the time row still shows it.
        typeInto(W::checkDate(form), QString());
        stored << W::stored(form, "CheckDate") << W::checkTime(form)->displayText();
        typeInto(W::checkDate(form), QStringLiteral("2026-12-15"));
        stored << W::stored(form, "CheckDate");
        // A time typed while there is no date waits for the date as well.
        typeInto(W::checkDate(form), QString());
        typeInto(W::checkTime(form), QStringLiteral("07:05:00"));
        typeInto(W::checkDate(form), QStringLiteral("2026/12/16"));
        stored << W::stored(form, "CheckDate");
        this->presenter.answer(true);
        W::leave(form)->click();
    });
    EXPECT_FALSE(W::show());
    EXPECT_EQ(stored,
              QStringList({"2026-03-05 03:18:36", "", "03:18:36", "2026-12-15 03:18:36", "2026-12-16 07:05:00"}));
}
