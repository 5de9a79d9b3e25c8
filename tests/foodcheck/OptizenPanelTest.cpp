// The Optizen panel's rules without its window: item codes and names, the boxes of each channel group, the channel
// lists and durations of both models, the 2120's remembered choice and the progress of a measurement.
#include "foodcheck/OptizenPanel.h"
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/MyReg.h"

using OptizenModel = OptizenPanel::Model;

TEST(OptizenPanelRules, ModelsItemsAndCodes)
{
    // Eight channels select the 2120. The 2120A is selected for 24 and for 0.
    EXPECT_EQ(OptizenPanel::ModelOf(8), OptizenModel::Optizen2120);
    EXPECT_EQ(OptizenPanel::ModelOf(24), OptizenModel::Optizen2120A);
    EXPECT_EQ(OptizenPanel::ModelOf(0), OptizenModel::Optizen2120A);

    // The 2120 has 11 items. After code "9" the codes go on as letters, so the tenth item,
    // captioned "10 - 硼砂", has code "A".
    const auto &items = OptizenPanel::Items2120();
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[0].caption, "1 - 农药残留");
    EXPECT_EQ(items[8].code, "9");
    EXPECT_EQ(items[9].caption, "10 - 硼砂");
    EXPECT_EQ(items[9].code, "A");
    EXPECT_EQ(items[10].code, "B");
    // The 2120A has two pages of 16 items each.
    ASSERT_EQ(OptizenPanel::StandardItems().size(), 16);
    ASSERT_EQ(OptizenPanel::SpecialItems().size(), 16);
    // Two stored names differ from their captions.
    EXPECT_EQ(OptizenPanel::StandardItems()[8].caption, "9 - 亚硝酸盐");
    // Each item carries a storedName apart from its caption; these two are where they differ.
    EXPECT_EQ(OptizenPanel::StandardItems()[8].storedName, "硝酸盐");
    EXPECT_EQ(OptizenPanel::SpecialItems()[7].caption, "8 - 苯多酚");
    EXPECT_EQ(OptizenPanel::SpecialItems()[7].storedName, "茶多酚");
    EXPECT_EQ(OptizenPanel::SpecialItems()[9].code, "3001");
}

TEST(OptizenPanelRules, BoxesOfEachChannelGroup)
{
    OptizenPanel panel(OptizenModel::Optizen2120A);
    panel.tickAll(false);
    // The pesticide item makes the blank and channel 1 its control: both are ticked and locked,
    // while the remaining channels stay open.
    ASSERT_TRUE(panel.chooseItem(OptizenPanel::StandardPage, 0));  // pesticide: blank and channel 1 are the control
    auto b = panel.boxes();
    EXPECT_TRUE(b[0].ticked && !b[0].enabled);
    EXPECT_EQ(b[0].caption, "空白样(B)");
    EXPECT_TRUE(b[1].ticked && !b[1].enabled);
    EXPECT_EQ(b[1].caption, "对照(1)");
    EXPECT_TRUE(b[2].enabled && b[7].enabled);

    panel.setTicked(2, true);
    // In the odd group boxes 2, 4 and 6 are disabled, but box 2 keeps the tick it had. The blank
    // is ticked, locked and captioned as the control.
    ASSERT_TRUE(panel.chooseItem(OptizenPanel::SpecialPage, 8));  // odd group: ticks stay as they are
    b = panel.boxes();
    EXPECT_TRUE(b[0].ticked && !b[0].enabled);
    EXPECT_EQ(b[0].caption, "对照(B)");
    EXPECT_TRUE(b[1].enabled);
    EXPECT_EQ(b[1].caption, "第一通道(1)");
    EXPECT_TRUE(b[2].ticked && !b[2].enabled);
    EXPECT_TRUE(b[3].enabled && !b[4].enabled && b[5].enabled && !b[6].enabled && b[7].enabled);

    // An item of the all group enables every box, the blank included.
    ASSERT_TRUE(panel.chooseItem(OptizenPanel::SpecialPage, 0));  // all group
    b = panel.boxes();
    for (int box = 0; box < OptizenPanel::BoxCount; ++box)
        EXPECT_TRUE(b[size_t(box)].enabled) << box;
    EXPECT_EQ(b[0].caption, "对照(B)");
    // Index 16 is past the 16 items and page 2 does not exist. Both choices are refused and leave
    // the earlier item index 0.
    EXPECT_FALSE(panel.chooseItem(OptizenPanel::SpecialPage, 16));
    EXPECT_FALSE(panel.chooseItem(2, 0));
    EXPECT_EQ(panel.itemIndex(), 0);
}

TEST(OptizenPanelRules, ChannelListsAndDurations)
{
    struct Case {
        OptizenModel model;
        int page;
        int index;
        QList<int> ticked;  // box numbers; 0 is the blank
        QString code;
        QString list;
        int duration;
    };
    // The 2120 joins channels with ";" while the 2120A writes the digits without separators, in
    // ascending order whatever the order of ticking ({7,1,4} gives "147"). Some 2120A items take
    // 60 seconds per channel plus 20: "135" gives 3 x 60 + 20 = 200 and "1357" gives 4 x 60 + 20 =
    // 260. Others take a fixed 60, and the pesticide items take 200.
    const Case cases[] = {
        {OptizenModel::Optizen2120, 0, 0, {1, 2, 5}, "1", "2;5", 200},      // channel 1 is the control
        {OptizenModel::Optizen2120, 0, 1, {1, 2, 5}, "2", "1;2;5", 60},
        {OptizenModel::Optizen2120, 0, 9, {6, 7}, "A", "6;7", 60},
        {OptizenModel::Optizen2120, 0, 3, {0, 6}, "4", "6", 60},           // no trailing ";"
        {OptizenModel::Optizen2120, 0, 3, {0}, "4", "", 60},               // the blank alone is no channel
        {OptizenModel::Optizen2120A, 0, 0, {1, 3, 2}, "1001", "23", 200},
        {OptizenModel::Optizen2120A, 1, 14, {1, 3, 5}, "4001", "135", 200},  // 3 x 60 + 20
        {OptizenModel::Optizen2120A, 1, 15, {1, 2, 3, 4, 5, 6, 7}, "4002", "1357", 260},
        {OptizenModel::Optizen2120A, 1, 6, {2, 7}, "3002", "7", 60},       // channel 2 still ticked but not offered
        {OptizenModel::Optizen2120A, 0, 4, {7, 1, 4}, "2006", "147", 60},
    };
    for (const Case &c : cases) {
        OptizenPanel panel(c.model);
        // The item is chosen before all ticks are cleared, so only the listed boxes are ticked. A
        // control channel is left out of the list even when it is ticked.
        ASSERT_TRUE(panel.chooseItem(c.page, c.index));
        panel.tickAll(false);
        for (const int box : c.ticked)
            panel.setTicked(box, true);
        const QString list = panel.channelList();
        EXPECT_EQ(panel.item().code, c.code);
        EXPECT_EQ(list, c.list) << c.code.toStdString();
        EXPECT_EQ(panel.duration(list), c.duration) << c.code.toStdString();
    }
}

TEST(OptizenPanelRules, ProgressEndsOnTheAnswerOrAfterTheDurationAndTwentySeconds)
{
    OptizenPanel panel(OptizenModel::Optizen2120A);
    // With a duration of 200, ticks 1 to 220 (the duration plus 20) keep running, and tick 221
    // times out.
    panel.startProgress(200);
    for (int s = 1; s <= 220; ++s)
        ASSERT_EQ(panel.tick(true), OptizenPanel::Tick::Running) << s;
    EXPECT_EQ(panel.tick(true), OptizenPanel::Tick::TimedOut);
    EXPECT_EQ(panel.elapsed(), 221);

    panel.startProgress(60);
    EXPECT_EQ(panel.tick(true), OptizenPanel::Tick::Running);
    // A tick passed false ends the measurement as Finished.
    EXPECT_EQ(panel.tick(false), OptizenPanel::Tick::Finished);
    panel.startProgress(60);
    // 90 ticks run past the 60 + 20 bound, yet a later false tick still returns Finished.
    for (int s = 1; s <= 90; ++s)
        panel.tick(true);
    EXPECT_EQ(panel.tick(false), OptizenPanel::Tick::Finished);  // a late answer still ends it normally
}

class OptizenPanelSettings : public ProgramFolderTest
{
};

TEST_F(OptizenPanelSettings, The2120ChoiceIsRememberedAsMinusOneAndZero)
{
    OptizenPanel fresh(OptizenModel::Optizen2120);
    // With nothing stored, item 0 is chosen and only the blank and channel 1 are ticked.
    fresh.restore2120();  // nothing stored: item 0, blank and channel 1 ticked
    EXPECT_EQ(fresh.itemIndex(), 0);
    EXPECT_TRUE(fresh.boxes()[0].ticked && fresh.boxes()[1].ticked && !fresh.boxes()[2].ticked);

    OptizenPanel panel(OptizenModel::Optizen2120);
    ASSERT_TRUE(panel.chooseItem(0, 4));
    panel.tickAll(false);
    panel.setTicked(3, true);
    panel.setTicked(7, true);
    // The item index is stored as a number, a ticked box as "-1" and an unticked one as "0".
    panel.store2120();
    EXPECT_EQ(MyReg::ReadString("Optizen2120", "CheckItem", false, ""), "4");
    EXPECT_EQ(MyReg::ReadString("Optizen2120", "Channel3", false, ""), "-1");
    EXPECT_EQ(MyReg::ReadString("Optizen2120", "ChannelBlank", false, ""), "0");
    OptizenPanel next(OptizenModel::Optizen2120);
    next.restore2120();
    EXPECT_EQ(next.itemIndex(), 4);
    EXPECT_EQ(next.channelList(), "3;7");

    // "True"/"False" read alike; what is no boolean or no item gives the default.
    MyReg::WriteString("Optizen2120", "CheckItem", false, "x");
    // Tracing the result: "x" gives item 0 and "False" unticks the blank. "yes" and "1" are no
    // booleans, so channel 1 stays ticked by default but serves as item 0's control, and channel 3
    // stays unticked. "True" ticks channel 2, and channel 7 keeps the "-1" stored above, which
    // gives "2;7".
    MyReg::WriteString("Optizen2120", "ChannelBlank", false, "False");
    MyReg::WriteString("Optizen2120", "Channel1", false, "yes");
    MyReg::WriteString("Optizen2120", "Channel2", false, "True");
    MyReg::WriteString("Optizen2120", "Channel3", false, "1");
    OptizenPanel odd(OptizenModel::Optizen2120);
    odd.restore2120();
    EXPECT_EQ(odd.itemIndex(), 0);
    EXPECT_EQ(odd.channelList(), "2;7");  // item 0 takes channel 1 as its control
    // "11" is one past the last of the 11 items (indices 0 to 10), so the default item 0 is used.
    MyReg::WriteString("Optizen2120", "CheckItem", false, "11");
    odd.restore2120();
    EXPECT_EQ(odd.itemIndex(), 0);
}
