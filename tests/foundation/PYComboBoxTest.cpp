#include "foundation/widgets/PYComboBox.h"
#include "tests/support/Keyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QStringList captions(const TqdmPYComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

class PYComboBoxTest : public ::testing::Test
{
protected:
    void fill(const QStringList &names)
    {
        for (const QString &n : names)
            box.AddItemValues(n, {QStringLiteral("code-") + n, QStringLiteral("id-") + n});
        box.setCurrentIndex(-1);
    }
    void type(const char *keys)
    {
        box.lineEdit()->clear();
        QTest::keyClicks(&box, QString::fromLatin1(keys));
    }
    TqdmPYComboBox box;
};
}  // namespace

TEST_F(PYComboBoxTest, TypedInitialsMoveMatchesToTheTop)
{
    fill({QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("王五")});
    EXPECT_TRUE(box.PYIndex());
    type("z");
    EXPECT_EQ(captions(box), (QStringList{"张三", "李四", "王五"}));
    EXPECT_EQ(box.currentIndex(), 0);  // the only match is chosen
    EXPECT_EQ(box.currentText(), QStringLiteral("张三"));
    EXPECT_EQ(box.GetItemValue(0), QStringLiteral("code-张三"));  // payloads travel with their captions
    EXPECT_EQ(box.GetItemValue(1), QStringLiteral("id-张三"));
    EXPECT_EQ(box.GetItemValue(2), QString());
    box.hidePopup();
}

TEST_F(PYComboBoxTest, NthMatchChangesPlacesWithPositionN)
{
    fill({QStringLiteral("王五"), QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("刘六")});
    type("S");  // upper case typed, lower case compared
    EXPECT_EQ(captions(box), (QStringList{"李四", "张三", "王五", "刘六"}));
    EXPECT_EQ(box.currentIndex(), -1);  // two matches: nothing chosen, the typed text stays
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("S"));
    EXPECT_EQ(box.GetItemValue(0), QString());
    type("l");
    ASSERT_TRUE(box.view()->isVisible());
    QTest::keyClick(box.view(), Qt::Key_L);  // the open list hands typed keys on to the text
    // "l" first: 李四 stays, 刘六 takes place 1; then "ll": 刘六 takes place 0
    EXPECT_EQ(captions(box), (QStringList{"刘六", "李四", "王五", "张三"}));
    EXPECT_EQ(box.currentText(), QStringLiteral("刘六"));
    EXPECT_EQ(box.GetItemValue(1), QStringLiteral("id-刘六"));
    box.hidePopup();
}

TEST_F(PYComboBoxTest, FromHeadAndDropDownList)
{
    fill({QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("王五")});
    box.setFromHead(true);
    type("s");
    EXPECT_EQ(captions(box), (QStringList{"李四", "张三", "王五"}));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("s"));  // no match keeps a free text
    box.setDropDownList(true);
    EXPECT_EQ(box.lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
    type("s");
    EXPECT_EQ(box.lineEdit()->text(), QString());  // only listed items may stand in the box
    box.setFromHead(false);
    type("s");
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("s"));
    EXPECT_EQ(box.currentIndex(), -1);
    box.hidePopup();  // closing with a text that names no item clears it
    EXPECT_EQ(box.lineEdit()->text(), QString());
}

TEST_F(PYComboBoxTest, DigitsSearchAndOtherKeysDoNot)
{
    fill({QStringLiteral("2号台"), QStringLiteral("1号台")});
    type("1");
    EXPECT_EQ(box.currentText(), QStringLiteral("1号台"));
    box.hidePopup();
    box.setPYIndex(false);
    type("2");
    EXPECT_EQ(captions(box), (QStringList{"1号台", "2号台"}));
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST_F(PYComboBoxTest, TheSearchFollowsTheTextHoweverItCameButNotABackspace)
{
    fill({QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("孙悟空")});
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    struct Case {
        const char *how;
        std::function<void()> put;
        const char *chosen;
    };
    const Case cases[] = {
        {"characters an input method committed", [] { Keyboard::compose({"z", "zh", "zhang"}, QStringLiteral("张")); },
         "张三"},
        {"letters an input method committed", [] { Keyboard::compose({"l", "ls"}, QStringLiteral("ls")); }, "李四"},
        {"a paste",
         [] {
             QApplication::clipboard()->setText(QStringLiteral("swk"));
             Keyboard::press(Qt::Key_V, Qt::ControlModifier);
         },
         "孙悟空"},
        {"a key, then a commit into the open list",
         [] {
             Keyboard::type(QStringLiteral("s"));   // three names hold an s: the list is down, none chosen
             Keyboard::compose({"w"}, QStringLiteral("w"));
         },
         "孙悟空"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        box.hidePopup();
        box.setCurrentIndex(-1);
        box.lineEdit()->clear();
        c.put();
        EXPECT_TRUE(box.view()->isVisible());
        EXPECT_EQ(box.currentText(), QString::fromUtf8(c.chosen));
        EXPECT_EQ(captions(box).first(), QString::fromUtf8(c.chosen));
    }
    // Backspace after a chosen name takes a character out and chooses nothing; a commit after it searches again.
    box.hidePopup();
    box.lineEdit()->clear();
    Keyboard::type(QStringLiteral("z"));
    ASSERT_EQ(box.currentText(), QStringLiteral("张三"));
    Keyboard::press(Qt::Key_Backspace);
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("张"));
    EXPECT_EQ(box.currentIndex(), -1);
    Keyboard::compose({"s", "san"}, QStringLiteral("三"));
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.currentText(), QStringLiteral("张三"));
    box.hidePopup();
}

TEST_F(PYComboBoxTest, CloseUpChoosesTheItemNamedByTheText)
{
    fill({QStringLiteral("李四"), QStringLiteral("张三")});
    box.lineEdit()->setText(QStringLiteral("张三"));
    box.CloseUp();
    EXPECT_EQ(box.currentIndex(), 1);
    box.setCurrentIndex(-1);
    box.lineEdit()->setText(QStringLiteral("赵六"));
    box.CloseUp();
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("赵六"));  // free text allowed without DropDownList
}

TEST_F(PYComboBoxTest, SelectByValueMatchesTheFirstValueOnly)
{
    fill({QStringLiteral("李四"), QStringLiteral("张三")});
    box.SelectByValue(QStringLiteral("code-张三"));
    EXPECT_EQ(box.currentIndex(), 1);
    box.SelectByValue(QStringLiteral("id-李四"));  // a second value is no key
    EXPECT_EQ(box.currentIndex(), 1);
    box.SelectByValue(QStringLiteral("CODE-李四"));  // exact comparison
    EXPECT_EQ(box.currentIndex(), 1);
}
