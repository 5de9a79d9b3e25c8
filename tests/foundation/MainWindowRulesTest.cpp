/*
 * Checks the main window's pure rules by calling each with literal inputs. The rules covered are
 * start-screen choice, channel masks and tile geometry, the close prompt, comma text, the import
 * menu, the upload gauge and the station page address. It also covers the action table with
 * per-mode visibility, the window registry that tracks open windows by key and object, and the
 * paced sequence that runs one step per timer pause. ImportMenuTest writes its ini file into the
 * folder that the ProgramFolderTest fixture provides.
 */
#include "foundation/shell/MainActions.h"
#include "foundation/shell/MainWindowRules.h"
#include "foundation/shell/PacedSequence.h"
#include "foundation/shell/WindowRegistry.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QSet>
#include <QUrlQuery>

using namespace MainWindowRules;

// Driver decides before face: drivers 8 and 24 give Optizen2120 whatever the face. Face matching
// ignores case ("norvex", "NORVEX", "Norvex" agree), and driver 2 with an empty face still opens
// channel windows.
TEST(MainWindowRules, StartScreenByDriverAndLoadFace)
{
    struct Case {
        int driver;
        const char *face;
        StartScreen expected;
    } cases[] = {
        {2, "norvex", StartScreen::ChannelWindows},   {2, "", StartScreen::ChannelWindows},
        {2, "NORVEX", StartScreen::ChannelWindows},   {26, "norvex", StartScreen::ChannelPanels},
        {28, "Norvex", StartScreen::ChannelPanels},   {2, "GCCheck", StartScreen::QueryGCCheck},
        {26, "gccheck", StartScreen::QueryGCCheck},   {2, "OtherCheck", StartScreen::QueryCheckOthers},
        {2, "history", StartScreen::Statistics},      {26, "anything", StartScreen::Statistics},
        {8, "gccheck", StartScreen::Optizen2120},     {24, "norvex", StartScreen::Optizen2120},
    };
    // Driver and face go into the failure message so a failing row can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(ChooseStartScreen(c.driver, QString::fromUtf8(c.face)), c.expected) << c.driver << " " << c.face;
}

TEST(MainWindowRules, OpenChannelsMaskAndWidth)
{
    // "5" reads the same in decimal and hexadecimal; an empty text falls back to the second
    // argument.
    EXPECT_EQ(ParseOpenChannels("5", 255), 5u);
    EXPECT_EQ(ParseOpenChannels("", 255), 255u);
    EXPECT_EQ(ParseOpenChannels("1FF", 255), 0x1FFu);  // hexadecimal text is read too
    // A leading "$" is taken as a hexadecimal prefix too.
    EXPECT_EQ(ParseOpenChannels("$1F", 3), 0x1Fu);
    // Text that does not parse, or a negative value, yields the fallback mask instead.
    EXPECT_EQ(ParseOpenChannels("zz", 3), 3u);
    EXPECT_EQ(ParseOpenChannels("-1", 3), 3u);

    // 5 is binary 101, so channels 1 and 3 are open and the rest closed.
    const auto five = ChannelStates(5);
    ASSERT_EQ(five.size(), 8);  // two hexadecimal digits: eight channels, highest first
    EXPECT_EQ(five.first().first, 8);
    // The last pair is channel 1, open because bit 0 of the mask is set.
    EXPECT_EQ(five.last(), qMakePair(1, true));
    QList<int> open;
    for (const auto &s : five)
        if (s.second)
            open << s.first;
    EXPECT_EQ(open, QList<int>({3, 1}));

    // 0x1FF needs three hexadecimal digits, so twelve channels are listed, 12 down to 1. Index 3
    // is channel 9 (bit 8, set), and index 2 is channel 10 (bit 9, clear).
    const auto wide = ChannelStates(0x1FF);
    ASSERT_EQ(wide.size(), 12);
    EXPECT_EQ(wide[3], qMakePair(9, true));
    EXPECT_EQ(wide[2], qMakePair(10, false));
}

TEST(MainWindowRules, TileOrderInterleavesHalves)
{
    // The expectations fit this rule: sort, split into a lower half (taking the odd one) and an
    // upper half, then walk both downward alternately, upper first. For example, {3,8,1,6,2,4}
    // sorts to halves {1,2,3} and {4,6,8}, giving 8,3,6,2,4,1.
    EXPECT_EQ(TileActivationOrder({1, 2, 3, 4}), QVector<int>({4, 2, 3, 1}));
    EXPECT_EQ(TileActivationOrder({1, 2, 3}), QVector<int>({3, 2, 1}));
    EXPECT_EQ(TileActivationOrder({3, 8, 1, 6, 2, 4}), QVector<int>({8, 3, 6, 2, 4, 1}));
    EXPECT_EQ(TileActivationOrder({}), QVector<int>());
}

// Activation order, stacking order and the column-wise tile together put the channels left to right, row by row.
TEST(MainWindowRules, VerticalTileReadsChannelsRowByRow)
{
    const QRect area(0, 0, 800, 600);
    struct Case {
        int count;
        int rows;
        int columns;
    } cases[] = {{2, 1, 2}, {3, 1, 3}, {4, 2, 2}, {6, 2, 3}, {8, 2, 4}};
    for (const Case &c : cases) {
        QVector<int> channels;
        for (int i = 1; i <= c.count; ++i)
            channels << i;
        QVector<int> top(TileActivationOrder(channels));
        std::reverse(top.begin(), top.end());  // the last activated window is on top
        // rects[i] is checked against top[i], so the rectangles are listed topmost window first.
        const QVector<QRect> rects = VerticalTileRects(c.count, area);
        ASSERT_EQ(rects.size(), c.count);
        for (int i = 0; i < c.count; ++i) {
            const int channel = top[i];
            // Channels are numbered row-major. With 6 windows in 3 columns, channel 5 is row 1,
            // column 1, giving QRect(266, 300, 266, 300).
            const int row = (channel - 1) / c.columns;
            const int column = (channel - 1) % c.columns;
            EXPECT_EQ(rects[i], QRect(column * (800 / c.columns), row * (600 / c.rows), 800 / c.columns, 600 / c.rows))
                << c.count << " windows, channel " << channel;
        }
    }
    // Five windows: two columns, the last one takes three.
    const auto five = VerticalTileRects(5, area);
    // Rectangles run column by column, top to bottom: the first column holds two 300-high windows
    // and the second holds three 200-high ones.
    EXPECT_EQ(five[1], QRect(0, 300, 400, 300));
    EXPECT_EQ(five[4], QRect(400, 400, 400, 200));
    // A count of zero produces no rectangles.
    EXPECT_TRUE(VerticalTileRects(0, area).isEmpty());
}

TEST(MainWindowRules, CloseQuestion)
{
    // The question is asked only when the flag is false, the text is exactly "N" and the count is
    // above zero.
    EXPECT_TRUE(CloseNeedsUnsentQuestion(false, "N", 1));
    EXPECT_FALSE(CloseNeedsUnsentQuestion(false, "N", 0));
    EXPECT_FALSE(CloseNeedsUnsentQuestion(false, "Y", 5));
    EXPECT_FALSE(CloseNeedsUnsentQuestion(false, "n", 5));  // exactly "N"
    EXPECT_FALSE(CloseNeedsUnsentQuestion(true, "N", 5));
}

TEST(MainWindowRules, CommaText)
{
    // Spaces outside quotes split items as commas do, while quotes keep spaces and a doubled quote
    // gives one quote. An empty text gives no items, and adjacent commas give an empty item.
    EXPECT_EQ(SplitCommaText("DY-3000,SF-510"), QStringList({"DY-3000", "SF-510"}));
    EXPECT_EQ(SplitCommaText(" A B , \"C D\",\"E\"\"F\""), QStringList({"A", "B", "C D", "E\"F"}));
    EXPECT_EQ(SplitCommaText(""), QStringList());
    EXPECT_EQ(SplitCommaText("A,,B"), QStringList({"A", "", "B"}));
}

class ImportMenuTest : public ProgramFolderTest
{
};

TEST_F(ImportMenuTest, SectionsInOrderWithTags)
{
    // LoadExcel entries come before LoadAccess ones even though written after them. Tag 0 marks
    // Excel and tag 1 marks Access.
    writeFile("Equipments.ini", "[LoadAccess]\r\nEquipments=ACC1\r\n[LoadExcel]\r\nEquipments=XL1,\"XL 2\"\r\n");
    const auto entries = ReadImportMenu();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].caption, "XL1");
    EXPECT_EQ(entries[1].caption, "XL 2");
    EXPECT_EQ(entries[1].tag, 0);
    EXPECT_EQ(entries[2].caption, "ACC1");
    EXPECT_EQ(entries[2].tag, 1);
}

TEST(MainWindowRules, UploadGauge)
{
    // Position 25 matches 30 × 100 / 120, the share of the last two arguments scaled to 100.
    auto t = UploadGaugeTick(0, 100, 30, 120);
    EXPECT_FALSE(t.finished);
    EXPECT_EQ(t.position, 25);
    // Equal first and second arguments finish the upload and reset the gauge to 0.
    t = UploadGaugeTick(100, 100, 0, 0);
    EXPECT_TRUE(t.finished);
    EXPECT_EQ(t.position, 0);
    t = UploadGaugeTick(40, 100, 0, 0);  // no chips counted yet: the gauge stays
    EXPECT_EQ(t.position, 40);
}

TEST(MainWindowRules, StationPageOnlyHttpWithEncodedCredentials)
{
    // The password's "&", "=" and "+" are percent-encoded, so it stays one query item and "+" is
    // not read back as a space.
    const QUrl url = StationPageUrl("http://server.example/station.aspx", "320101", "p&w=1+x");
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.host(), "server.example");
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("FarmID"), "320101");
    EXPECT_EQ(q.queryItemValue("Password", QUrl::FullyDecoded), "p&w=1+x");
    EXPECT_TRUE(url.toEncoded().endsWith("Password=p%26w%3D1%2Bx")) << url.toEncoded().constData();
    // Only an http address is accepted; file, javascript and empty addresses give an empty URL.
    EXPECT_TRUE(StationPageUrl("file:///etc/passwd", "1", "2").isEmpty());
    EXPECT_TRUE(StationPageUrl("javascript:alert(1)", "1", "2").isEmpty());
    EXPECT_TRUE(StationPageUrl("", "1", "2").isEmpty());
    EXPECT_EQ(EquipmentCaption("食品质量安全检测平台", "3"), "食品质量安全检测平台(第3检测设备)");
}

TEST(MainActions, TableIsWholeAndConsistent)
{
    const auto &table = MainActions::Table();
    QSet<QString> names;
    for (const ActionSpec &a : table) {
        EXPECT_FALSE(a.caption.isEmpty()) << a.name.toStdString();
        EXPECT_FALSE(names.contains(a.name)) << "duplicate " << a.name.toStdString();
        names.insert(a.name);
    }
    // The table must hold exactly 96 uniquely named actions with captions; adding or removing one
    // means updating this count.
    EXPECT_EQ(table.size(), 96);
    // Every entry of every menu and of the tool bar names an action of the table.
    QStringList entries = MainActions::ToolBarLayout();
    for (MainMenu m : MainActions::Menus())
        entries += MainActions::MenuLayout(m);
    // Entries starting with '-' are separators such as "-db". "mnuLanguage" and "mnuTest" are
    // skipped because they are not looked up in the table.
    for (const QString &e : entries)
        if (!e.startsWith('-') && e != "mnuLanguage" && e != "mnuTest")
            EXPECT_TRUE(names.contains(e)) << e.toStdString();
    EXPECT_EQ(MainActions::Find("actSetSystemOptions")->shortcut, "F12");
    EXPECT_EQ(MainActions::Find("actThird")->shortcut, "Ctrl+3");
    EXPECT_EQ(MainActions::Find("WindowTileVertical1")->shortcut, "F5");
    EXPECT_EQ(MainActions::Find("actGreatKind")->menuCaption, "样品大类");
}

// Visibility after the window is shown, per mode: normal user, administrator, market mode (administrator).
TEST(MainActions, VisibilityPerMode)
{
    // Per the leading comment, the three flags read market mode, administrator, and whether the
    // show steps have run.
    const MainMode normal{false, false, true}, admin{false, true, true}, market{true, true, true};
    struct Row {
        const char *action;
        bool normal, admin, market;
    } rows[] = {
        {"actCheckPesticide", true, true, true},      {"actDNM9602", false, false, false},
        {"actRP410", false, false, false},            {"actInputCheck", false, false, false},
        {"actQuickCard", true, true, true},           {"actUserInfo", false, true, false},
        {"actDatabaseCompress", true, true, false},   {"actDatabaseBackUp", true, true, false},
        {"actDatabaseRestore", true, true, false},    {"actSetSystemOptions", true, true, false},
        {"actCheckUnit", true, true, false},          {"actModifyPassword", true, true, true},
        {"actMessages", false, false, false},         {"actLiveUpdate", false, false, false},
        {"actSampleLibDown", false, false, false},    {"actQueryCheckProxy", false, false, false},
        {"actSampleReg", false, false, false},        {"actLoadPLEW48DData", false, false, false},
        {"actDataNetSend", false, false, false},      {"ActUploadFile", false, false, false},
        {"actCheckOthersHistory", true, true, true},  {"actSetDevice", true, true, true},
        {"actYXXPRCheck", true, true, true},          {"actSysDUPLICATE", false, false, false},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(MainActions::ActionVisible(r.action, normal), r.normal) << r.action;
        EXPECT_EQ(MainActions::ActionVisible(r.action, admin), r.admin) << r.action;
        EXPECT_EQ(MainActions::ActionVisible(r.action, market), r.market) << r.action;
    }
    // Menu entries of their own.
    EXPECT_FALSE(MainActions::MenuEntryVisible(MainMenu::System, "actUserInfo", admin));
    EXPECT_TRUE(MainActions::MenuEntryVisible(MainMenu::Base, "actUserInfo", admin));
    EXPECT_FALSE(MainActions::MenuEntryVisible(MainMenu::System, "actModifyPassword", market));
    // The "-db" separator hides in market mode, where the database actions around it are hidden
    // too.
    EXPECT_FALSE(MainActions::MenuEntryVisible(MainMenu::System, "-db", market));
    EXPECT_TRUE(MainActions::MenuEntryVisible(MainMenu::System, "-db", normal));
    EXPECT_FALSE(MainActions::MenuEntryVisible(MainMenu::Help, "mnuLanguage", normal));
    EXPECT_FALSE(MainActions::MenuVisible(MainMenu::Base, market));
    EXPECT_TRUE(MainActions::MenuVisible(MainMenu::Base, normal));
    // Before the show steps the show-hidden actions are still there.
    EXPECT_TRUE(MainActions::ActionVisible("actInputCheck", MainMode{false, false, false}));
}

TEST(MainActions, Administrator)
{
    // User code "Admin" is an administrator whatever the flag; any other code needs flag "1".
    EXPECT_TRUE(MainActions::IsAdministrator("Admin", "0"));
    EXPECT_TRUE(MainActions::IsAdministrator("clerk", "1"));
    EXPECT_FALSE(MainActions::IsAdministrator("clerk", "0"));
    EXPECT_FALSE(MainActions::IsAdministrator("clerk", ""));
}

TEST(WindowRegistry, ShowsRegisteredAndTracksOpenWindows)
{
    WindowRegistry registry;
    EXPECT_FALSE(registry.show("ShowX").has_value());  // not part of the program yet: nothing happens
    QVariantList seen;
    registry.registerShow("ShowX", [&](QObject *, const QVariantList &args) {
        seen = args;
        return QVariant(true);
    });
    // The registered function receives the arguments, and its return value comes back from show().
    EXPECT_EQ(registry.show("ShowX", nullptr, {1, "a"}), QVariant(true));
    EXPECT_EQ(seen, QVariantList({1, "a"}));

    auto *w = new QObject;
    // channelKey joins the name and channel number as "name:channel", the form isOpen is queried
    // with below.
    registry.markOpen(WindowRegistry::channelKey("ShowCheckPesticideChild", 3), w);
    EXPECT_TRUE(registry.isOpen("ShowCheckPesticideChild:3"));
    // Deleting the object clears its open state without any call to markClosed.
    delete w;  // a freed window is no longer open
    EXPECT_FALSE(registry.isOpen("ShowCheckPesticideChild:3"));

    QObject a, b;
    registry.markOpen("K", &a);
    // markClosed clears a key only for the object that marked it open.
    registry.markClosed("K", &b);  // another instance's close leaves it
    EXPECT_TRUE(registry.isOpen("K"));
    registry.markClosed("K", &a);
    EXPECT_FALSE(registry.isOpen("K"));
}

TEST(PacedSequence, OneStepPerPauseThenFinish)
{
    // 100 is the pause in milliseconds between steps.
    PacedSequence seq(100);
    QStringList log;
    // start runs the first step immediately and arms the timer for the rest.
    ASSERT_TRUE(seq.start({[&] { log << "1"; }, [&] { log << "2"; }, [&] { log << "3"; }}, [&] { log << "done"; }));
    EXPECT_EQ(log, QStringList({"1"}));
    EXPECT_TRUE(seq.timer().isActive());
    EXPECT_EQ(seq.timer().interval(), 100);
    EXPECT_FALSE(seq.start({[&] { log << "again"; }}));  // refused while running
    // advance() is called directly in place of waiting for each timer tick.
    seq.advance();
    seq.advance();
    EXPECT_EQ(log, QStringList({"1", "2", "3"}));
    seq.advance();  // the pause after the last window
    EXPECT_EQ(log, QStringList({"1", "2", "3", "done"}));
    EXPECT_FALSE(seq.running());
    EXPECT_FALSE(seq.timer().isActive());
}

TEST(MainWindowRules, ImportEntryLabelAndFilter)
{
    const std::pair<const char *, const char *> labels[] = {
        {"&SF-510(酶标仪)数据", "SF-510(酶标仪)"},
        {"DY(A&B)(2)", "DY(AB)"},  // cut after the first ")"
        {"DY-3000", ""},
        {"", ""},
    };
    // '&' marks are dropped and the text is cut after the first ")"; a caption without ")" gives
    // an empty label.
    for (const auto &[caption, label] : labels)
        EXPECT_EQ(ImportLabel(QString::fromUtf8(caption)), QString::fromUtf8(label)) << caption;
    // Kind 0 gives an Excel filter and kind 1 an Access filter; "|" separates the shown
    // description from the patterns.
    EXPECT_EQ(ImportFileFilter(0, "X(1)"), "X(1) Excel File(*.xls *.xlsx)|*.xls;*.xlsx");
    EXPECT_EQ(ImportFileFilter(1, "X(1)"), "X(1) Access File(*.mdb)|*.mdb");
}
