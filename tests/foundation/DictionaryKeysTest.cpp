// The dictionary windows at the keyboard alone: a row added and edited by keys one at a time, a value a field cannot
// take (a date, a number, a postcode of digits) refused with the field's name, the wheel turning no list without the
// focus, the Tab chain of every dictionary window walked with real Tab keys, the pickers chosen by key, their search
// narrowed by whatever reaches its box (keys, an input method, a paste), and a template's item cell composed into and
// saved while still open.
#include "foundation/dictionaries/Dictionary.h"
#include "foundation/dictionaries/forms/CheckModelDicts.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/settings/Clock.h"
#include "tests/support/FocusChain.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Wheel.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(nothing)");
}

// Presses Tab until the field named `name` has the focus; fails when it is not in the chain.
void tabTo(const QString &name)
{
    for (int i = 0; i < 40 && focusName() != name; ++i)
        Keyboard::press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), name);
}

// The first tool button a window shows: where its Tab chain begins on the screen.
QToolButton *firstShownButton(QToolBar *bar)
{
    for (QAction *a : bar->actions())
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)); b && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

}  // namespace

class DictionaryKeysTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7, 654)));
    }
    void TearDown() override
    {
        TFrmPublicEdit::beforeExec = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Runs `script` once the modal window is up and active.
    void whenShown(std::function<void(TFrmPublicEdit &)> script,
                   const std::source_location &where = std::source_location::current())
    {
        shownScripts.whenShown<TFrmPublicEdit>(
            [script = std::move(script)](TFrmPublicEdit &form) {
                QApplication::setActiveWindow(&form);
                script(form);
            },
            where);
    }
    QString scalar(const QString &sql) { return db().Scalar(sql); }
};

TEST_F(DictionaryKeysTest, AProducerIsAddedAndEditedByKeysAndATextAFieldCannotTakeIsRefused)
{
    whenShown([this](TFrmPublicEdit &form) {
        // The list opens with the focus on its rows.
        EXPECT_EQ(QApplication::focusWidget(), form.cxGrid1DBTableView1);

        // Ctrl+A: a new row, in its first field.
        Keyboard::press(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(form.PageControl1->currentWidget(), form.tsEdit);
        EXPECT_EQ(focusName(), "rowPRODUCERID0");
        const QString key = form.qryMain().fieldText(QStringLiteral("PRODUCERID"));
        tabTo("rowPRODUCERNAMES0");
        Keyboard::type(QStringLiteral("寿光蔬菜基地"));
        Keyboard::press(Qt::Key_Tab);   // 单位性质, a list that takes typed text
        Keyboard::type(QStringLiteral("合作社"));
        tabTo("rowCORPORATION0");
        Keyboard::type(QStringLiteral("张三"));
        // The wheel over the lists with the keys here turns none of them.
        const QString quality = form.qryMain().fieldText(QStringLiteral("QUALITY"));
        EXPECT_EQ(Wheel::overEveryBox(&form), QStringList());
        EXPECT_EQ(form.qryMain().fieldText(QStringLiteral("QUALITY")), quality);
        tabTo("rowBUILDTIME0");   // today, selected as Tab enters it
        Keyboard::type(QStringLiteral("m9"));
        tabTo("rowZIP0");   // a code of digits: typed as it comes, refused on saving
        Keyboard::type(QStringLiteral("m9"));
        tabTo("rowVEGETABLEAREA0");
        Keyboard::type(QStringLiteral("m17"));
        tabTo("rowTOTALINVEST0");
        Keyboard::type(QStringLiteral("m19"));

        // Each text the field cannot read is refused with the field's name, the focus in it, nothing saved.
        const QList<std::pair<const char *, const char *>> mends = {{"成立日期不是有效的日期！", "20190504"},
                                                                     {"邮编必须是数字！", "262700"},
                                                                     {"蔬菜面积必须是数字！", "17.5"},
                                                                     {"总投资必须是数字！", "190"}};
        const QStringList fields = {"rowBUILDTIME0", "rowZIP0", "rowVEGETABLEAREA0", "rowTOTALINVEST0"};
        for (int i = 0; i < mends.size(); ++i) {
            Keyboard::press(Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(presenter.lastText(), QString::fromUtf8(mends[i].first));
            EXPECT_EQ(focusName(), fields[i]);
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Producer")), "0");
            Keyboard::type(QString::fromUtf8(mends[i].second));   // over the refused text, which is selected
        }
        Keyboard::press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(scalar(QStringLiteral("select PRODUCERID || '|' || PRODUCERNAMES || '|' || QUALITY || '|' || "
                                        "CORPORATION || '|' || BUILDTIME || '|' || ZIP || '|' || VEGETABLEAREA || "
                                        "'|' || TOTALINVEST from T_Producer")),
                  key + "|寿光蔬菜基地|合作社|张三|2019-05-04|262700|17.5|190.0");
        EXPECT_EQ(presenter.texts().size(), 4);

        // Ctrl+A from inside a text field still adds (the window's key, not the field's select-all); the row given
        // up through 浏览 and No is gone without a word about its empty name.
        Keyboard::press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(form.qryMain().state(), TDataSet::State::Insert);
        EXPECT_EQ(focusName(), "rowPRODUCERID0");
        presenter.answer(false);
        Keyboard::press(Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(presenter.lastText(), "您还有数据没有保存，要保存数据吗？");
        EXPECT_EQ(presenter.texts().size(), 5);
        EXPECT_EQ(form.PageControl1->currentWidget(), form.tsBrowse);
        EXPECT_EQ(form.qryMain().recordCount(), 1);
        EXPECT_EQ(QApplication::focusWidget(), form.cxGrid1DBTableView1);

        // Return on the row edits it as a double click does, in its first field; Ctrl+B goes back to the list,
        // Ctrl+E edits again.
        Keyboard::press(Qt::Key_Return);
        EXPECT_EQ(form.PageControl1->currentWidget(), form.tsEdit);
        EXPECT_EQ(focusName(), "rowPRODUCERID0");
        Keyboard::press(Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.cxGrid1DBTableView1);
        Keyboard::press(Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(focusName(), "rowPRODUCERID0");
        // Esc leaves as closing does, asking to save.
        tabTo("rowCORPORATION0");
        Keyboard::type(QStringLiteral("李四"));
        presenter.answer(true);
        Keyboard::press(Qt::Key_Escape);
        EXPECT_EQ(presenter.lastText(), "是否保存修改");
        EXPECT_FALSE(form.isVisible());
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::Producer);
    EXPECT_EQ(scalar(QStringLiteral("select CORPORATION || '|' || PRODUCERNAMES from T_Producer")), "李四|寿光蔬菜基地");
}

TEST_F(DictionaryKeysTest, EveryDictionaryWindowTabsInScreenOrderWithoutAnInvisibleStop)
{
    for (const DictionaryDescriptor &d : AllDictionaries()) {
        SCOPED_TRACE(d.caption.toStdString());
        whenShown([this, &d](TFrmPublicEdit &form) {
            // The list: the tool bar, the search controls, the rows.
            FocusChain list(&form);
            list.walk(firstShownButton(form.ToolBar1));
            EXPECT_TRUE(list.problems().isEmpty()) << list.problems().join('\n').toStdString() << "\n"
                                                    << list.describe().toStdString();
            EXPECT_TRUE(list.names().contains(form.cxGrid1DBTableView1->objectName()));

            // A new row: the tool bar, the fields from the top (a read-only key is no stop), the navigation.
            Keyboard::press(Qt::Key_A, Qt::ControlModifier);
            ASSERT_EQ(form.PageControl1->currentWidget(), form.tsEdit);
            QWidget *first = QApplication::focusWidget();
            ASSERT_NE(first, nullptr);
            EXPECT_TRUE(form.cxDBVerticalGrid1->isAncestorOf(first)) << focusName().toStdString();
            FocusChain edit(&form);
            edit.block(form.cxDBVerticalGrid1);   // the fields scroll inside their box, above the navigation
            edit.walk(firstShownButton(form.ToolBar1));
            EXPECT_TRUE(edit.problems().isEmpty()) << edit.problems().join('\n').toStdString() << "\n"
                                                    << edit.describe().toStdString();
            for (const DictField &f : d.fields) {
                const bool stop = edit.names().contains(QStringLiteral("row") + f.name + QStringLiteral("0"));
                if (f.editor == DictEditor::ReadOnly)
                    EXPECT_FALSE(stop) << f.name.toStdString();
            }
            // The first field of the row is the first stop after the tool bar.
            int firstField = -1;
            for (int i = 0; i < edit.stops().size() && firstField < 0; ++i)
                if (edit.stops()[i].widget && form.cxDBVerticalGrid1->isAncestorOf(edit.stops()[i].widget))
                    firstField = i;
            ASSERT_GE(firstField, 0);
            EXPECT_EQ(edit.stops()[firstField].widget, first);
            if (form.qryMain().isEditing())   // the farmers' list opens on 刷新 only: no row was added
                presenter.answer(false);          // 是否保存修改: No
            Keyboard::press(Qt::Key_Escape);
            EXPECT_FALSE(form.isVisible());
        });
        TFrmPublicEdit::ShowDictionaryForm(d.kind);
    }
}

TEST_F(DictionaryKeysTest, ARefusedSaveLeavesTheKeysInTheFieldItsMessageNamesInSight)
{
    for (const DictionaryDescriptor &d : AllDictionaries())
        for (const auto &[field, message] : d.required) {
            SCOPED_TRACE((d.caption + QLatin1Char(' ') + message).toStdString());
            whenShown([&](TFrmPublicEdit &form) {
                Keyboard::press(Qt::Key_A, Qt::ControlModifier);
                ASSERT_EQ(form.PageControl1->currentWidget(), form.tsEdit);
                // Every other check passes; the field under test is empty.
                for (const auto &[other, text] : d.required)
                    form.qryMain().setFieldValue(other, other == field ? QString() : QStringLiteral("1"));
                // Saved from the last field of the row, the window scrolled down to it.
                QWidget *last = nullptr;
                for (const DictField &f : d.fields)
                    if (auto *stop = form.findChild<QWidget *>(QStringLiteral("row") + f.name + QStringLiteral("0"));
                        stop && stop->isVisibleTo(&form) && (stop->focusPolicy() & Qt::TabFocus))
                        last = stop;
                ASSERT_NE(last, nullptr);
                Keyboard::tabTo(last);
                presenter.clear();
                Keyboard::press(Qt::Key_S, Qt::ControlModifier);
                EXPECT_EQ(presenter.lastText(), message);
                auto *refused = form.findChild<QWidget *>(QStringLiteral("row") + field + QStringLiteral("0"));
                EXPECT_EQ(KeysNotInSight(refused), QString());
                presenter.answer(false);   // 是否保存修改: No
                Keyboard::press(Qt::Key_Escape);
                EXPECT_FALSE(form.isVisible());
            });
            TFrmPublicEdit::ShowDictionaryForm(d.kind);
        }
}

TEST_F(DictionaryKeysTest, AUserWithoutLoginNameIsRefusedWithTheKeysInTheLoginName)
{
    whenShown([this](TFrmPublicEdit &form) {
        Keyboard::press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(focusName(), "rowUserName0");
        Keyboard::type(QStringLiteral("张三"));
        Keyboard::press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(presenter.lastText(), "登录名称不能为空！");
        EXPECT_EQ(focusName(), "rowUserCode0");
        Keyboard::type(QStringLiteral("zhangsan"));
        Keyboard::press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(scalar(QStringLiteral("select UserName || '|' || UserCode from T_UserInfo where UserCode <> 'admin'")),
                  "张三|zhangsan");
        Keyboard::press(Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::UserInfo);
}

TEST_F(DictionaryKeysTest, TheTemplatesItemListsLetTabGoOn)
{
    db().ExecSQL(QStringLiteral("insert into t_checkmodel (ModelID, ModelName, IsLock) values (1, '肉类', 0)"), false);
    db().ExecSQL(QStringLiteral("insert into t_modelitem (ModelID, CheckProject) values (1, '瘦肉精'), (1, '磺胺')"),
                 false);
    whenShown([this](TFrmPublicEdit &form) {
        for (const bool editing : {false, true}) {
            SCOPED_TRACE(editing ? "edit page" : "list");
            if (editing)
                Keyboard::press(Qt::Key_E, Qt::ControlModifier);
            FocusChain chain(&form);
            chain.block(form.cxDBVerticalGrid1);
            chain.walk(firstShownButton(form.ToolBar1));
            EXPECT_TRUE(chain.problems().isEmpty()) << chain.problems().join('\n').toStdString() << "\n"
                                                     << chain.describe().toStdString();
        }
        Keyboard::press(Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckModel);
}

TEST_F(DictionaryKeysTest, PickersTakeTheHighlightedRowByReturnAndCountTheRowsTheyShow)
{
    db().ExecSQL(QStringLiteral("insert into T_Specials (SpecialsID, Specials, IsLock, SpecialsSort) values "
                                "('10001', '西红柿', 0, 1), ('10002', '小黄瓜', 0, 2), ('10003', '新鲜红薯', 0, 3)"),
                 false);
    db().ExecSQL(QStringLiteral("insert into T_CheckUnit (CheckUnitID, CheckUnit, IsLock) values "
                                "('1', '农业局检测站', 0), ('2', '市场检测室', 0)"),
                 false);
    const QStringList fields = {QStringLiteral("SpecialsID"), QStringLiteral("Specials")};
    QStringList values;

    // Return with nothing typed takes the highlighted row.
    whenShown([](TFrmPublicEdit &form) {
        EXPECT_EQ(QApplication::focusWidget(), form.cxEditPY);
        EXPECT_EQ(form.StatusBar1->findChild<QLabel *>()->text(), "总共有3条数据");
        Keyboard::press(Qt::Key_Return);
    });
    ASSERT_TRUE(TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::Specials, nullptr, "Specials", fields, values));
    EXPECT_EQ(values, QStringList({"10001", "西红柿"}));

    // A search: the count and the row numbers follow the rows shown, and Return takes the highlighted one. A Return
    // repeating into the picker as its first key (held down in the field that opened it) takes nothing.
    whenShown([](TFrmPublicEdit &form) {
        QTest::simulateEvent(form.cxEditPY, true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        EXPECT_TRUE(form.isVisible());
        Keyboard::type(QStringLiteral("xx"));
        EXPECT_EQ(form.visibleRowCount(), 1);
        EXPECT_EQ(form.StatusBar1->findChild<QLabel *>()->text(), "总共有1条数据");
        const QHeaderView *numbers = form.cxGrid1DBTableView1->verticalHeader();
        EXPECT_EQ(numbers->model()->headerData(0, Qt::Vertical).toString(), "1");
        Keyboard::press(Qt::Key_Backspace);
        Keyboard::press(Qt::Key_Backspace);
        Keyboard::type(QStringLiteral("h"));   // XHS, XHG, XXHS
        EXPECT_EQ(form.StatusBar1->findChild<QLabel *>()->text(), "总共有3条数据");
        Keyboard::type(QStringLiteral("g"));
        Keyboard::press(Qt::Key_Return);
    });
    ASSERT_TRUE(TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::Specials, nullptr, "Specials", fields, values));
    EXPECT_EQ(values, QStringList({"10002", "小黄瓜"}));

    // The check units' picker searches too; Tab goes on from the search to the list, where Return takes the row.
    whenShown([](TFrmPublicEdit &form) {
        EXPECT_TRUE(form.cxEditPY->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), form.cxEditPY);
        Keyboard::type(QStringLiteral("scj"));
        EXPECT_EQ(form.visibleRowCount(), 1);
        Keyboard::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.cxGrid1DBTableView1);
        Keyboard::press(Qt::Key_Return);
    });
    ASSERT_TRUE(TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckUnit, nullptr, "CheckUnit",
                                                     {QStringLiteral("CheckUnit")}, values));
    EXPECT_EQ(values, QStringList({"市场检测室"}));
}

TEST_F(DictionaryKeysTest, APickersSearchNarrowsTheListByWhateverReachesItsBox)
{
    // 苋, 枇, 杷 and 楂 lie outside the level-1 block of GB2312, whose order gives the initials.
    db().ExecSQL(QStringLiteral("insert into T_Specials (SpecialsID, Specials, IsLock, SpecialsSort) values "
                                "('10001', '梨', 0, 1), ('10002', '山楂', 0, 2), ('10003', '苹果', 0, 3), "
                                "('10004', '苋菜', 0, 4), ('10005', '枇杷', 0, 5), ('10006', '茼蒿', 0, 6)"),
                 false);
    using Keyboard::compose;
    using Keyboard::type;
    const struct {
        const char *way;
        std::function<void()> fill;
        QStringList shown;   // the list's names; Return takes the first
    } ways[] = {
        {"initials a key at a time", [] { type(QStringLiteral("sz")); }, {"山楂"}},
        {"initials of level-2 characters", [] { type(QStringLiteral("XC")); }, {"苋菜"}},
        {"initials of level-2 characters", [] { type(QStringLiteral("pp")); }, {"枇杷"}},
        {"initials of level-2 characters", [] { type(QStringLiteral("th")); }, {"茼蒿"}},
        {"a composition chosen", [] { compose({"s", "sh", "shan", "shanzh", "shanzha"}, QStringLiteral("山楂")); },
         {"山楂"}},
        {"its letters committed by Return", [] { compose({"p", "pg"}, QStringLiteral("pg")); }, {"苹果"}},
        {"a commit without a composition", [] { compose({}, QStringLiteral("楂")); }, {"山楂"}},
        {"a key that carries a character", [] { type(QStringLiteral("梨")); }, {"梨"}},
        {"a paste", [] {
             QGuiApplication::clipboard()->setText(QStringLiteral("枇杷"));
             Keyboard::press(Qt::Key_V, Qt::ControlModifier);
         }, {"枇杷"}},
        // An initial, then a character: no name holds the two, and Return takes nothing.
        {"a key then a commit", [] {
             type(QStringLiteral("l"));
             compose({"li"}, QStringLiteral("里"));
         }, {}},
        // Narrowed, then widened again by Backspace.
        {"Backspace", [] {
             type(QStringLiteral("xcz"));
             Keyboard::press(Qt::Key_Backspace);
         }, {"苋菜"}},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        QStringList values{QStringLiteral("untouched")};
        QStringList shown;
        QString count;
        whenShown([&](TFrmPublicEdit &form) {
            w.fill();
            const int name = form.qryMain().fieldIndex(QStringLiteral("Specials"));
            const QAbstractItemModel *list = form.cxGrid1DBTableView1->model();
            for (int row = 0; row < list->rowCount(); ++row)
                shown << list->index(row, name).data().toString();
            count = form.StatusBar1->findChild<QLabel *>()->text();
            Keyboard::press(Qt::Key_Return);
            if (form.isVisible())
                form.reject();
        });
        const bool chosen = TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::Specials, nullptr, "Specials",
                                                                 {QStringLiteral("Specials")}, values);
        EXPECT_EQ(shown, w.shown);
        EXPECT_EQ(count, QStringLiteral("总共有%1条数据").arg(w.shown.size()));
        EXPECT_EQ(chosen, !w.shown.isEmpty());
        EXPECT_EQ(values.value(0), w.shown.isEmpty() ? QStringLiteral("untouched") : w.shown.value(0));
    }
}

TEST_F(DictionaryKeysTest, ATemplatesItemCellComposedIntoIsSavedByCtrlSWhileStillOpen)
{
    db().ExecSQL(QStringLiteral("insert into t_checkmodel (ModelID, ModelName, IsLock) values (1, '肉类', 0)"), false);
    db().ExecSQL(QStringLiteral("insert into t_modelitem (ModelID, CheckProject) values (1, '瘦肉精')"), false);
    const struct {
        const char *field;   // 检测项目 is a cell with buttons, 检测标准 a plain one
        QStringList preedits;
        const char *commit, *keys;
    } cells[] = {
        {"CheckStandard", {"g", "gb"}, "国标", "2763"},
        {"CheckProject", {"s", "shou"}, "兽药", "1"},
        {"CheckStandard", {}, "国标", ""},   // a commit without a composition before it
    };
    whenShown([&](TFrmPublicEdit &window) {
        auto &form = static_cast<TFrmCheckModelDict &>(window);
        Keyboard::press(Qt::Key_E, Qt::ControlModifier);
        QTableView *grid = form.cxGridPrj;
        for (const auto &c : cells) {
            SCOPED_TRACE(c.field);
            // The cell current, not being edited, with the keys on the grid: the composition opens it.
            grid->setFocus();
            grid->setCurrentIndex(form.templates().items().index(0, form.templates().items().fieldIndex(c.field)));
            ASSERT_EQ(QApplication::focusWidget(), grid);
            Keyboard::compose(c.preedits, QString::fromUtf8(c.commit));
            Keyboard::type(QString::fromUtf8(c.keys));
            ASSERT_TRUE(grid->viewport()->isAncestorOf(QApplication::focusWidget()));
            Keyboard::press(Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(scalar(QStringLiteral("select %1 from t_modelitem").arg(QLatin1String(c.field))),
                      QString::fromUtf8(c.commit) + QString::fromUtf8(c.keys));
        }
        Keyboard::press(Qt::Key_Escape);
    });
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckModel);
}
