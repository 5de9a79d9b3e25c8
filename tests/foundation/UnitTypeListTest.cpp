#include "foundation/dictionaries/Dictionary.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {
// What typing the text into a line does (QTest types only ASCII keys).
void typeIntoLine(QLineEdit *line, const QString &text)
{
    line->setText(text);
    emit line->textEdited(text);
}
}  // namespace

class UnitTypeListTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // Besides the weights every database has: a type that only units name and a named type without units.
        db().ExecSQL(QStringLiteral("insert into T_UseUnit (UseUnitID, UseUnitName, UseUnitTypeID, IsStdUnit) values "
                                    "(5, '升', 2, 1)"),
                     false);
        db().ExecSQL(QStringLiteral("insert into T_UseUnitType (UseUnitTypeID, UseUnitTypeName) values (3, '数量')"),
                     false);
    }
    void TearDown() override
    {
        TFrmPublicEdit::beforeExec = nullptr;
        ProgramFolderTest::TearDown();
    }
    QString scalar(const QString &sql) { return db().Scalar(sql); }
};

// "计量类型" offers the unit types by name; a typed text that is no unit type is refused with a message and nothing
// is stored, where a bare number field dropped it and stored no type.
TEST_F(UnitTypeListTest, TheGreatKindsUnitTypeIsOneOfTheUnitTypes)
{
    const struct {
        const char *typed;
        const char *stored;   // nullptr: refused
    } cases[] = {{"件", nullptr}, {"9", nullptr}, {"重量", "1"}, {"升", "2"}, {"数量", "3"}, {"", ""}};
    TFrmPublicEdit::beforeExec = [&](TFrmPublicEdit &form) {
        QTimer::singleShot(0, &form, [&] {
            QApplication::setActiveWindow(&form);
            auto *list = form.findChild<QComboBox *>(QStringLiteral("rowUseUnitTypeID0"));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(form.findChild<QToolButton *>(QStringLiteral("rowUseUnitTypeID0Button")), nullptr);
            int n = 0;
            for (const auto &c : cases) {
                SCOPED_TRACE(c.typed);
                form.tbAdd->click();
                const QString key = form.qryMain().fieldText(QStringLiteral("GreatKindID"));
                EXPECT_EQ(form.qryMain().fieldText(QStringLiteral("UseUnitTypeID")), QString());
                QStringList items;
                for (int i = 0; i < list->count(); ++i)
                    items << list->itemText(i);
                EXPECT_EQ(items, (QStringList{QStringLiteral("重量"), QStringLiteral("升"), QStringLiteral("数量")}));
                typeIntoLine(form.findChild<QLineEdit *>(QStringLiteral("rowGreatKind0")), QStringLiteral("大类%1").arg(++n));
                typeIntoLine(list->lineEdit(), QString::fromUtf8(c.typed));
                presenter.clear();
                form.tbSave->click();
                const QString stored =
                    scalar(QStringLiteral("select ifnull(UseUnitTypeID, '') from T_GreatKind where GreatKindID = '%1'")
                               .arg(key));
                if (c.stored) {
                    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.lastText().toStdString();
                    EXPECT_EQ(stored, QString::fromUtf8(c.stored));
                    EXPECT_EQ(form.qryMain().fieldText(QStringLiteral("UseUnitTypeName")), QString::fromUtf8(c.typed));
                } else {
                    EXPECT_EQ(presenter.lastText(), QStringLiteral("请从列表中选择计量类型！"));
                    EXPECT_EQ(form.qryMain().state(), TDataSet::State::Insert);
                    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_GreatKind where GreatKindID = '%1'").arg(key)),
                              QStringLiteral("0"));
                    presenter.answer(false);   // "您还有数据没有保存，要保存数据吗？": no, drop the row
                    form.tbBrowse->click();
                }
            }
            form.close();
        });
    };
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::GreatKind);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(ifnull(UseUnitTypeID, '-')) from T_GreatKind")),
              QStringLiteral("1,2,3,-"));
}

// A type stored by another way (an import, a number typed before there was a list) is refused when the row is
// saved again, so that the great kind does not stay without units.
TEST_F(UnitTypeListTest, AStoredNumberThatIsNoUnitTypeIsRefusedOnTheNextSave)
{
    db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind, UseUnitTypeID, SortNumber) values "
                                "('100000', '肉类', 9, 1)"),
                 false);
    TDictionary kinds(DictionaryKind::GreatKind);
    ASSERT_TRUE(kinds.Open());
    EXPECT_EQ(kinds.qryMain().fieldText(QStringLiteral("UseUnitTypeName")), QString());
    kinds.qryMain().setFieldValue(QStringLiteral("Remark"), QStringLiteral("改"));
    EXPECT_FALSE(kinds.qryMain().post());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请从列表中选择计量类型！"));
    kinds.qryMain().setFieldValue(QStringLiteral("UseUnitTypeID"), 1);
    EXPECT_TRUE(kinds.qryMain().post());
    EXPECT_EQ(kinds.qryMain().fieldText(QStringLiteral("UseUnitTypeName")), QStringLiteral("重量"));
}
