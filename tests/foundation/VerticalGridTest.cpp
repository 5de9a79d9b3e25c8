/*
 * Tests the vertical grid's editor rows in three ways. First, reading unbound values through
 * format letters, and the GBK byte limits on typed text. Second, saving and loading rows tagged 9
 * under a per-form registry key through TEnvironmentSave. Third, data-bound rows that follow a
 * data set's current record and write edits into its buffer. The fixture builds a parentless form
 * named FrmEntry that holds the grid, and that name gives the key PLUMERA\FrmEntry used later.
 * typeText sends committed input-method text, so non-ASCII input passes through the editors' own
 * input handling and their byte limits, as it would for a user.
 */
#include "foundation/settings/AppError.h"
#include "foundation/data/DataSet.h"
#include "foundation/settings/MyReg.h"
#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/widgets/VerticalGrid.h"
#include "platform/UserRegistry.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QInputMethodEvent>

// Chinese text arrives through the input method, as typed by a user.
static void typeText(QWidget *w, const QString &text)
{
    // An event with only a commit string delivers finished text, as a Chinese input method does
    // when the user confirms a word.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

class VerticalGridTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The form's object name makes up the registry key that the environment save and load use.
        form.setObjectName(QStringLiteral("FrmEntry"));
        // The form is the grid's Qt parent, so it deletes the grid when the fixture is torn down.
        grid = new TcxVerticalGrid(&form);
    }
    QWidget form;
    TcxVerticalGrid *grid = nullptr;
};

TEST_F(VerticalGridTest, ValueReadersByLetter)
{
    auto *number = grid->addEditorRow(QStringLiteral("rowNum"), QStringLiteral("数量"), TcxEditorKind::Number);
    auto *date = grid->addEditorRow(QStringLiteral("rowDate"), QStringLiteral("日期"), TcxEditorKind::Date);
    auto *time = grid->addEditorRow(QStringLiteral("rowTime"), QStringLiteral("时间"), TcxEditorKind::Time);
    auto *when = grid->addEditorRow(QStringLiteral("rowWhen"), QStringLiteral("时刻"), TcxEditorKind::DateTime);
    auto *text = grid->addEditorRow(QStringLiteral("rowText"), QStringLiteral("名称"), TcxEditorKind::Text);

    // An empty number row reads as "0" with I, while s on it, and D on an empty date, read as
    // empty text.
    EXPECT_EQ(GetEditorRowText(number, QStringLiteral("I")), QStringLiteral("0"));
    EXPECT_EQ(GetEditorRowText(number, QStringLiteral("s")), QString());
    EXPECT_EQ(GetEditorRowText(date, QStringLiteral("D")), QString());
    EXPECT_FALSE(number->setValue(QStringLiteral("abc")));   // a number editor refuses a text
    EXPECT_TRUE(number->setValue(QStringLiteral("2.50")));
    // f gives the number in its shortest form: 2.50 becomes 2.5.
    EXPECT_EQ(GetEditorRowText(number, QStringLiteral("f")), QStringLiteral("2.5"));

    ASSERT_TRUE(date->setValue(QDate(2026, 3, 5)));
    // D gives the long Chinese date, d the ISO date; t below pads 8:05:09 to 08:05:09.
    EXPECT_EQ(GetEditorRowText(date, QStringLiteral("D")), QStringLiteral("2026年03月05日"));
    EXPECT_EQ(GetEditorRowText(date, QStringLiteral("d")), QStringLiteral("2026-03-05"));
    ASSERT_TRUE(time->setValue(QStringLiteral("8:05:09")));
    EXPECT_EQ(GetEditorRowText(time, QStringLiteral("t")), QStringLiteral("08:05:09"));
    ASSERT_TRUE(when->setValue(QStringLiteral("2026-03-05 14:30:00")));
    EXPECT_EQ(GetEditorRowText(when, QStringLiteral("T")), QStringLiteral("2026-03-05 14:30:00"));
    text->setValue(QStringLiteral("abc"));
    // A date letter on a text row is an error, not an empty result.
    EXPECT_THROW(GetEditorRowText(text, QStringLiteral("D")), AppError);

    // Text editors cut input at their GBK byte limit.
    text->editor()->setMaxBytes(4);
    auto *line = qobject_cast<QLineEdit *>(text->editor()->widget());
    line->clear();
    typeText(line, QStringLiteral("蔬菜类"));
    // Each of these characters takes two GBK bytes, so a 4-byte limit keeps only the first two of
    // the three.
    EXPECT_EQ(line->text(), QStringLiteral("蔬菜"));
    // So do the lines of button editors and editable lists.
    for (TcxEditorKind kind : {TcxEditorKind::ButtonEdit, TcxEditorKind::PickList}) {
        // The kind's number goes into the object name, so each row in the loop gets its own name.
        auto *row = grid->addEditorRow(QStringLiteral("rowLimited%1").arg(int(kind)), QString(), kind);
        row->editor()->setMaxBytes(5);
        auto *own = row->editor()->widget()->findChild<QLineEdit *>();
        ASSERT_NE(own, nullptr);
        typeText(own, QStringLiteral("a蔬菜类"));
        // "a" takes one byte and each character two: a plus two characters makes 5 bytes, and the
        // third character would make 7.
        EXPECT_EQ(own->text(), QStringLiteral("a蔬菜"));
    }
}

TEST_F(VerticalGridTest, RowsWithTagNineAreRememberedPerForm)
{
    auto *checker = grid->addEditorRow(QStringLiteral("rowChecker"), QStringLiteral("检测员"), TcxEditorKind::PickList);
    // Tag 9 marks a row whose value is remembered; rowPlain has no tag and is left out of the
    // saved names.
    checker->setTag(9);
    auto *amount = grid->addMultiEditorRow(QStringLiteral("rowAmount"), QStringLiteral("数量"));
    amount->addEditor(TcxEditorKind::Number);
    amount->addEditor(TcxEditorKind::ImagePickList);
    amount->setTag(9);
    amount->editor(1)->addImageItem(1, QStringLiteral("公斤"));
    amount->editor(1)->addImageItem(2, QStringLiteral("斤"));
    auto *plain = grid->addEditorRow(QStringLiteral("rowPlain"), QStringLiteral("备注"), TcxEditorKind::Text);
    auto *fixed = grid->addEditorRow(QStringLiteral("rowFixed"), QStringLiteral("处理结果"), TcxEditorKind::PickList);
    fixed->setTag(9);
    fixed->editor()->setFixedList(true);
    fixed->editor()->setItems({QStringLiteral("销毁"), QStringLiteral("退货")});

    EXPECT_TRUE(fixed->setValue(QStringLiteral("退货")));
    checker->setValue(QStringLiteral("张三"));
    amount->setValue(12.5, 0);
    amount->setValue(2, 1);
    plain->setValue(QStringLiteral("不记"));
    TEnvironmentSave::SaveFormEnvironment(&form);

    const QString key = QStringLiteral("PLUMERA\\FrmEntry");
    // A multi-editor row saves one value per editor, with the editor's index appended, and the
    // names are listed in upper case.
    EXPECT_EQ(UserRegistry::valueNames(key),
              (QStringList{QStringLiteral("ROWAMOUNT0"), QStringLiteral("ROWAMOUNT1"), QStringLiteral("ROWCHECKER"),
                           QStringLiteral("ROWFIXED")}));
    // Reading with the row's mixed-case name still finds the value. The image list stored its item
    // value 2, not the text 斤.
    EXPECT_EQ(MyReg::ReadString(key, QStringLiteral("rowAmount1"), true, {}), QStringLiteral("2"));

    checker->setValue(QVariant());
    amount->setValue(QVariant(), 0);
    amount->setValue(QVariant(), 1);
    plain->setValue(QVariant());
    EXPECT_TRUE(fixed->setValue(QVariant()));
    EXPECT_EQ(fixed->editor()->displayText(), QString());
    // This overwrites the amount with text that a number editor refuses, to show that loading
    // skips it.
    MyReg::WriteString(key, QStringLiteral("rowAmount0"), true, QStringLiteral("not a number"));
    TEnvironmentSave::LoadFormEnvironment(&form);
    // A fixed list takes back a remembered entry of its own, and nothing else.
    EXPECT_EQ(fixed->editor()->displayText(), QStringLiteral("退货"));
    EXPECT_FALSE(fixed->setValue(QStringLiteral("另存")));
    EXPECT_EQ(fixed->editor()->displayText(), QStringLiteral("退货"));
    EXPECT_EQ(checker->value().toString(), QStringLiteral("张三"));
    EXPECT_TRUE(amount->value(0).isNull());   // a value the editor cannot take leaves it as it was
    // The remembered item value 2 is turned back into its display text.
    EXPECT_EQ(amount->editor(1)->displayText(), QStringLiteral("斤"));
    EXPECT_TRUE(plain->value().isNull());

    // Over a form's defaults: an editor with nothing remembered keeps its default.
    MyReg::WriteString(key, QStringLiteral("rowAmount1"), true, QString());
    // These act as the form's defaults, which the load below may replace.
    checker->setValue(QStringLiteral("默认"));
    amount->setValue(2, 1);
    // The checker has a remembered value and takes it. rowAmount1 now holds an empty string, so
    // its editor keeps the default 2, shown as 斤.
    TEnvironmentSave::LoadFormEnvironmentOverDefaults(&form);
    EXPECT_EQ(checker->value().toString(), QStringLiteral("张三"));
    EXPECT_EQ(amount->editor(1)->displayText(), QStringLiteral("斤"));
}

TEST_F(VerticalGridTest, BoundRowsFollowTheDataSetAndWriteEdits)
{
    // Two places with different types, ordered by PlaceSort, so 北京 is the first record after
    // opening.
    db().ExecSQL(QStringLiteral("insert into T_PRODUCEPLACE (ProducePlaceID, ProducePlace, ProducePlaceType, PlaceSort) "
                                "values ('10000', '北京', 1, 1), ('10001', '东京', 2, 2)"),
                 false);
    TDataSet ds;
    ds.setTable(QStringLiteral("T_PRODUCEPLACE"));
    ASSERT_TRUE(ds.open(QStringLiteral("order by PlaceSort")));
    auto *name = grid->addDBEditorRow(QStringLiteral("rowName"), QStringLiteral("产地"), TcxEditorKind::Text,
                                      QStringLiteral("ProducePlace"));
    auto *type = grid->addDBEditorRow(QStringLiteral("rowType"), QStringLiteral("产地类型"),
                                      TcxEditorKind::ImagePickList, QStringLiteral("ProducePlaceType"));
    // The image items take their values from column v and their display text from column d of the
    // query.
    FillImageComboItems(type->editor(), QStringLiteral("v"), QStringLiteral("d"),
                        QStringLiteral("select 1 as v, '国内' as d union all select 2, '国外' order by v"));
    EXPECT_EQ(type->editor()->imageItemCount(), 2);
    auto *pair = grid->addDBMultiEditorRow(QStringLiteral("rowPair"), QStringLiteral("编号/排序"));
    pair->addEditor(TcxEditorKind::Text, QStringLiteral("ProducePlaceID"));
    pair->addEditor(TcxEditorKind::Number, QStringLiteral("PlaceSort"));
    // The rows are bound only after all of them are added; from here each row shows the data set's
    // current record.
    grid->setDataSet(&ds);

    EXPECT_EQ(name->value().toString(), QStringLiteral("北京"));
    EXPECT_EQ(type->editor()->displayText(), QStringLiteral("国内"));
    ds.next();
    EXPECT_EQ(type->editor()->displayText(), QStringLiteral("国外"));
    EXPECT_EQ(GetDBMultiEditorRowText(pair, 1, QStringLiteral("I"), 0), QStringLiteral("1"));
    EXPECT_EQ(GetDBMultiEditorRowText(pair, 0, QStringLiteral("s"), 1), QStringLiteral("10001"));

    // The user's typing goes into the edit buffer; a text naming no item leaves the stored value.
    auto *combo = qobject_cast<QComboBox *>(type->editor()->widget());
    combo->setCurrentIndex(0);
    // Activating the first item writes its value 1 into the edit buffer of the current record, 东京.
    emit combo->activated(0);
    EXPECT_EQ(ds.fieldText(QStringLiteral("ProducePlaceType")), QStringLiteral("1"));
    combo->lineEdit()->clear();
    typeText(combo->lineEdit(), QStringLiteral("火星"));
    // Text that names no item is not written, so the buffer keeps the 1 chosen just before.
    EXPECT_EQ(ds.fieldText(QStringLiteral("ProducePlaceType")), QStringLiteral("1"));
    ASSERT_TRUE(ds.post());
    // The post stores the change: 东京 goes from type 2 to type 1.
    EXPECT_EQ(db().Scalar(QStringLiteral("select ProducePlaceType from T_PRODUCEPLACE where ProducePlaceID='10001'")),
              QStringLiteral("1"));

    // Remembered values of a bound row are put into the record.
    pair->setTag(9);
    // The value for the pair's second editor, which is bound to PlaceSort.
    MyReg::WriteString(QStringLiteral("PLUMERA\\FrmEntry"), QStringLiteral("rowPair1"), true, QStringLiteral("7"));
    TEnvironmentSave::LoadFormEnvironment(&form);
    // Loading a remembered value into a bound row puts the data set into Edit and writes the value
    // into the field.
    EXPECT_EQ(ds.state(), TDataSet::State::Edit);
    EXPECT_EQ(ds.fieldText(QStringLiteral("PlaceSort")), QStringLiteral("7"));
    // Cancelling drops the loaded value, so it never reaches the table.
    ds.cancel();
}
