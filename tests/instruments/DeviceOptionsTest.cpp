// The device options and the KHB ST-360 settings: their rules as tables, then the dialogs offscreen.
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/DeviceOptionsRules.h"
#include "instruments/forms/DeviceOptions.h"
#include "foundation/widgets/DateBox.h"
#include "instruments/forms/KHBSTSet.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/support/Keyboard.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace DeviceOptionsRules;

namespace {

// Key -> value, readable in a failure message.
using Keys = std::map<std::string, std::string>;

// The writes, integers marked "#".
Keys asMap(const QList<SettingWrite> &writes)
{
    // Each write becomes one entry keyed by its setting name. An int value is shown as "#" plus
    // its digits and a QString as its text, so an int 2 under DeviceIndicator reads "#2" while the
    // text "2" under PortType reads "2". A later write to the same key overwrites an earlier one.
    Keys m;
    for (const SettingWrite &w : writes)
        m[w.key.toStdString()] = std::holds_alternative<int>(w.value)
                                     ? "#" + std::to_string(std::get<int>(w.value))
                                     : std::get<QString>(w.value).toStdString();
    return m;
}

// The 16 adjust keys with one pair of values.
Keys adjust(const std::string &to100, const std::string &to0)
{
    // For each channel from 1 through AdjustChannels, AdjustKey(n, true) gets to100 and
    // AdjustKey(n, false) gets to0, so every channel contributes two text entries.
    Keys m;
    for (int n = 1; n <= AdjustChannels; ++n) {
        m[AdjustKey(n, true).toStdString()] = to100;
        m[AdjustKey(n, false).toStdString()] = to0;
    }
    return m;
}

Keys merged(Keys a, const Keys &b)
{
    // std::map::insert skips keys that already exist, so on a clash the value from a wins over the
    // one from b.
    a.insert(b.begin(), b.end());
    return a;
}

DeviceValues someValues()
{
    // Every field gets a value that differs from its default, so a written key shows which field
    // it came from. The parameter texts expected below are these fields joined in order: sprWave1,
    // sprWave2, sprShakeMode and sprShakeTime give "3,4,2,030", and mk3ShakeSpeed with
    // mk3ShakeTime gives "2,25".
    DeviceValues v;
    v.portType = 2;
    v.comport = QStringLiteral("COM3");
    v.sprWave1 = 3;
    v.sprWave2 = 4;
    v.sprShakeMode = 2;
    v.sprShakeTime = QStringLiteral("030");
    v.reactionMinutes = 15;
    v.mk3ShakeSpeed = 2;
    v.mk3ShakeTime = QStringLiteral("25");
    v.mbyStepMode = 1;
    v.mbyShakeMode = 3;
    v.mbyShakeTime = 2;
    v.mbyWave1 = 6;
    v.mbyWave2 = 5;
    v.socketPort = 9100;
    return v;
}

}  // namespace

TEST(DeviceOptionsRules, EachRadioWritesItsIndicatorAdjustValuesPortAndPortType)
{
    // Each row gives the DeviceIndicator integer a radio writes, the to-100 and to-0 adjust texts,
    // whether Comport is written, and whether a restart notice follows.
    struct Row {
        Radio radio;
        int indicator;
        const char *to100, *to0;
        bool comport, restart;
    };
    // Inner is the only radio that writes no Comport. LiquidCrystal and MultiFunction write the
    // adjust keys as empty text. TwentyFourChannels and MultiFunction both write 32, and only
    // MultiChannel asks for a restart.
    const Row rows[] = {
        {Radio::Inner, 0, "100", "0", false, false},
        {Radio::Outer, 1, "1500", "500", true, false},
        {Radio::FourChannels, 2, "3780", "0", true, false},
        {Radio::FourChannelsSeries, 3, "3780", "0", true, false},
        {Radio::LiquidCrystal, 4, "", "", true, false},
        {Radio::TwentyFourChannels, 32, "3780", "0", true, false},
        {Radio::MultiFunction, 32, "", "", true, false},
        {Radio::MultiChannel, 26, "3780", "0", true, true},
    };
    for (const Row &row : rows) {
        // Stored "13" opens on a list entry, so each clickRadio has to move the choice off the
        // list and onto the group.
        DeviceChoice choice = DeviceChoice::Opened(QStringLiteral("13"), true);
        choice.clickRadio(row.radio);
        const auto confirmed = choice.confirm(someValues());
        // PortType is written as text from portType 2 even for Inner, and DeviceIndicator is the
        // one key written as an int.
        Keys expected = merged({{"DeviceIndicator", "#" + std::to_string(row.indicator)}, {"PortType", "2"}},
                               adjust(row.to100, row.to0));
        if (row.comport)
            expected["Comport"] = "COM3";
        EXPECT_FALSE(confirmed.refused);
        EXPECT_EQ(asMap(confirmed.writes), expected) << int(row.radio);
        EXPECT_EQ(confirmed.restartNotice, row.restart) << int(row.radio);
        // Integer keys are integers, every other key a text.
        EXPECT_TRUE(std::holds_alternative<int>(confirmed.writes[0].value));
    }
}

TEST(DeviceOptionsRules, EachListEntryWritesItsPositionPlusFiveAndItsParameters)
{
    // The written indicator is the row plus five, so reordering or inserting names changes the
    // number stored for every entry that follows.
    const QStringList &names = OtherInstrumentNames();
    ASSERT_EQ(names.size(), 25);
    // Only these five entries add parameter keys. MBYParameter "1,3,2,6,5" is mbyStepMode,
    // mbyShakeMode, mbyShakeTime, mbyWave1 and mbyWave2 in that order, and SocketPort is the only
    // int among the additions.
    const std::map<QString, Keys> parameters = {
        {"安鑫宝SPR-88C速测仪", {{"SPRParameter", "3,4,2,030"}, {"REACTIONMIN", "15"}}},
        {"热电MK3酶标仪", {{"MK3Parameter", "2,25"}}},
        {"天迈大容量农药残留速测仪", {{"MBYParameter", "1,3,2,6,5"}}},
        {"SF510", {{"MBYParameter", "1,3,2,6,5"}}},
        {"安测多功能检测仪", {{"SocketPort", "#9100"}}},
    };
    for (int row = 0; row < names.size(); ++row) {
        // Stored "2" without a card opens on a radio, and setOther(true) switches to the list
        // before the row is picked.
        DeviceChoice choice = DeviceChoice::Opened(QStringLiteral("2"), false);
        choice.setOther(true);
        choice.selectRow(row);
        const auto confirmed = choice.confirm(someValues());
        // Every list entry writes Comport and PortType and clears the adjust keys to empty text.
        Keys expected = merged(
            {{"DeviceIndicator", "#" + std::to_string(row + 5)}, {"Comport", "COM3"}, {"PortType", "2"}},
            adjust("", ""));
        if (const auto it = parameters.find(names[row]); it != parameters.end())
            expected = merged(expected, it->second);
        EXPECT_EQ(asMap(confirmed.writes), expected) << names[row].toStdString();
        // Among all 25 entries, only 直排式8/16通道速测仪 asks for a restart.
        EXPECT_EQ(confirmed.restartNotice, names[row] == QStringLiteral("直排式8/16通道速测仪")) << row;
    }
    // These indicators are values already stored, so their names have to keep these rows. For
    // example, 天迈808G多合一检测仪 at row 9 writes 9 + 5 = 14.
    EXPECT_EQ(names.indexOf("天迈808G多合一检测仪") + 5, 14);
    EXPECT_EQ(names.indexOf("赛必达XT-16KJ2") + 5, 29);
    EXPECT_EQ(names.indexOf("科华KHB st-360酶标仪") + 5, 21);
    EXPECT_EQ(names.indexOf("普朗DNM-9602酶标仪(03年前版)") + 5, 19);
    EXPECT_EQ(names.indexOf("美卡希斯Optizen2120十五合一") + 5, 24);
    EXPECT_EQ(names.indexOf("直排式8/16通道速测仪") + 5, 28);
}

TEST(DeviceOptionsRules, TheDefaultParametersAndTheListsInTheirOrders)
{
    // A default-constructed DeviceValues joins its fields into these texts. The list orders are
    // the combo indices, so SPR's shake modes run from fast to slow while MBY's run from slow to
    // fast.
    const DeviceValues defaults;
    EXPECT_EQ(defaults.sprParameter(), "1,1,0,012");
    EXPECT_EQ(defaults.mk3Parameter(), "1,10");
    EXPECT_EQ(defaults.mbyParameter(), "0,0,0,0,0");
    EXPECT_EQ(SPRShakeModes(), QStringList({"不振", "高速", "中速", "低速"}));
    EXPECT_EQ(MBYShakeModes(), QStringList({"不振", "低速", "中速", "高速"}));
    EXPECT_EQ(SPRWaves(), QStringList({"405", "412", "450", "492", "630"}));
    EXPECT_EQ(MBYWaves(), QStringList({"默认", "405nm", "450nm", "492nm", "630nm", "412nm", "546nm"}));
    EXPECT_EQ(MBYShakeTimes(), QStringList({"0", "5", "10", "15"}));
    EXPECT_EQ(MK3ShakeSpeeds(), QStringList({"高速", "中速", "低速"}));
    // A list name with no parameter panel of its own, such as 天迈多通道, maps to Panel::None.
    EXPECT_EQ(PanelFor("赛必达XT-16KJ2"), Panel::MBYWithoutWaves);
    EXPECT_EQ(PanelFor("天迈多通道"), Panel::None);
}

// Every stored value shows a state, and OK without a change writes the same DeviceIndicator again (0 only where
// the card's ports can be used).
TEST(DeviceOptionsRules, EveryStoredValueShowsAStateThatAnUnchangedOkKeeps)
{
    // The loop covers stored values 0 through 36, both with and without a usable card.
    for (const bool card : {true, false})
        for (int stored = 0; stored < 37; ++stored) {
            SCOPED_TRACE(testing::Message() << "stored " << stored << (card ? " with card" : " without card"));
            const DeviceChoice choice = DeviceChoice::Opened(QString::number(stored), card);
            // Stored 5 to 29 opens the list at row stored - 5, except 26, which belongs to the
            // MultiChannel radio.
            const bool list = stored >= 5 && stored <= 29 && stored != 26;
            EXPECT_EQ(choice.other(), list);
            if (list)
                EXPECT_EQ(choice.listRow(), stored - 5);
            // These are the stored values that select a radio directly. Any other value outside
            // the list shows FourChannels. 32 opens as MultiFunction even though
            // TwentyFourChannels also writes 32.
            const std::map<int, Radio> radios = {{0, Radio::Inner}, {1, Radio::Outer}, {2, Radio::FourChannels},
                                                 {3, Radio::FourChannelsSeries}, {4, Radio::LiquidCrystal},
                                                 {26, Radio::MultiChannel}, {32, Radio::MultiFunction}};
            // Only stored 0 without a card falls back. It shows FourChannels on COM1, and OK then
            // writes 2 instead of 0.
            const bool fallback = stored == 0 && !card;
            Radio expected = list ? Radio::None : Radio::FourChannels;
            if (const auto it = radios.find(stored); it != radios.end() && !fallback)
                expected = it->second;
            EXPECT_EQ(choice.radio(), expected);
            EXPECT_EQ(choice.com1Fallback(), fallback);
            // The series buttons are enabled only for stored 3. The port list is disabled only
            // when the internal card is shown, which is stored 0 with a card.
            EXPECT_EQ(choice.seriesButtonsEnabled(), stored == 3);
            EXPECT_EQ(choice.portListEnabled(), !(stored == 0 && card));

            const auto writes = asMap(choice.confirm(someValues()).writes);
            EXPECT_EQ(writes.at("DeviceIndicator"), "#" + std::to_string(fallback ? 2 : stored));
            // The values no control stores leave the adjust keys as they are.
            const bool kept = stored == 30 || stored == 31 || stored >= 33;
            // Only 30, 31 and 33 to 36 are kept. OK writes such a number back unchanged, as the
            // DeviceIndicator check above shows, and writes no adjust key.
            EXPECT_EQ(choice.keptIndicator().has_value(), kept);
            EXPECT_EQ(writes.count("AdjustChannel1To100"), kept ? 0u : 1u);
        }
}

// What a channel names as the instrument set: the dialog's caption of it, or the driver type where no control shows
// it.
TEST(DeviceOptionsRules, TheInstrumentIsNamedAsTheDialogShowsIt)
{
    // The captions come from the radios and the list text. 30 has no control and is named by its
    // driver type, while 37, outside every known value, is named by its number.
    const struct {
        int indicator;
        const char *name;
    } cases[] = {
        {0, "内置式数据采集卡"}, {2, "四通道检测仪"}, {3, "四通道检测仪串联(两台)"}, {5, "RP410速测仪"},
        {14, "天迈808G多合一检测仪"}, {26, "多通道检测仪"}, {29, "赛必达XT-16KJ2"}, {32, "多功能检测仪"},
        {30, "SAFTDAXT16KJ2"}, {37, "37"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InstrumentName(c.indicator), QString::fromUtf8(c.name)) << c.indicator;
}

TEST(DeviceOptionsRules, AChoiceReplacesAKeptValue)
{
    // Stored 30 is a kept value that shows as FourChannels. Clicking the radio that is already
    // shown still replaces it, so OK writes 2 with that radio's adjust values instead of 30.
    DeviceChoice choice = DeviceChoice::Opened(QStringLiteral("30"), false);
    EXPECT_EQ(choice.radio(), Radio::FourChannels);
    choice.clickRadio(Radio::FourChannels);
    EXPECT_EQ(asMap(choice.confirm(someValues()).writes),
              merged({{"DeviceIndicator", "#2"}, {"Comport", "COM3"}, {"PortType", "2"}}, adjust("3780", "0")));

    // Unchecking "其他仪器设备" checks the four-channel tester; a disabled internal card cannot be clicked.
    choice = DeviceChoice::Opened(QStringLiteral("35"), false);
    // Turning the list on and then off checks FourChannels. The later Inner click has no effect
    // because Inner is disabled without a card, and the kept 35 is dropped.
    choice.setOther(true);
    choice.setOther(false);
    choice.clickRadio(Radio::Inner);
    EXPECT_EQ(choice.radio(), Radio::FourChannels);
    EXPECT_FALSE(choice.keptIndicator());
}

TEST(DeviceOptionsRules, UnreadableStoredIndicatorsShowWhatTheMainWindowUses)
{
    // No whole number (nothing stored): the main window works with the four-channel tester, and so the dialog
    // shows it, on the stored port.
    for (const char *none : {"", "abc", "99999999999", "2.5"}) {
        // All four texts, including the eleven-digit one, count as nothing stored. Unlike a stored
        // 0, they never take the COM1 fallback, even with a card.
        const DeviceChoice choice = DeviceChoice::Opened(QString::fromUtf8(none), true);
        EXPECT_EQ(choice.radio(), Radio::FourChannels) << none;
        EXPECT_FALSE(choice.com1Fallback()) << none;
        EXPECT_EQ(asMap(choice.confirm(someValues()).writes).at("DeviceIndicator"), "#2") << none;
    }
    // A number no instrument has shows as 0.
    for (const char *bad : {"-1", "37"}) {
        // -1 and 37 lie outside the known indicators. With a card they show Inner and are not
        // kept; without a card they take the COM1 fallback that a stored 0 does.
        const DeviceChoice withCard = DeviceChoice::Opened(QString::fromUtf8(bad), true);
        EXPECT_EQ(withCard.radio(), Radio::Inner) << bad;
        EXPECT_FALSE(withCard.keptIndicator()) << bad;
        EXPECT_TRUE(DeviceChoice::Opened(QString::fromUtf8(bad), false).com1Fallback()) << bad;
    }
}

TEST(DeviceOptionsRules, APortIsCOMnOrADevicePath)
{
    // COMn is accepted in any letter case with n from 1, and so are device paths under /dev, with
    // surrounding spaces trimmed.
    for (const char *usable : {"COM1", "com8", "COM12", "/dev/ttyUSB0", "/dev/ttyACM1", " /dev/ttyS3 ",
                               "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                               "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"})
        EXPECT_TRUE(PortNameUsable(QString::fromUtf8(usable))) << usable;
    // These are refused: a bare COM or COM0, trailing characters after the number, names outside
    // /dev, a bare directory, ".." or empty path segments, and spaces or control characters inside
    // the name.
    for (const char *unusable : {"", "COM", "COM0", "COM1x", "ttyUSB0", "/dev/", "/dev/serial/by-id/",
                                 "/dev/../etc/passwd", "/dev//ttyS0", "/tmp/ttyUSB0", "/dev/tty USB0",
                                 "/dev/tty\x01USB0"})
        EXPECT_FALSE(PortNameUsable(QString::fromUtf8(unusable))) << unusable;

    // A typed path is written trimmed; one that is no port refuses the whole choice.
    DeviceChoice choice = DeviceChoice::Opened(QStringLiteral("2"), false);
    DeviceValues values = someValues();
    values.comport = QStringLiteral(" /dev/serial/by-id/usb-tester-if00 ");
    EXPECT_EQ(asMap(choice.confirm(values).writes).at("Comport"), "/dev/serial/by-id/usb-tester-if00");
    values.comport = QStringLiteral("ttyUSB0");
    // A bad port sets both refused and badPort and leaves writes empty, so no part of the choice
    // reaches the settings.
    const auto refused = choice.confirm(values);
    EXPECT_TRUE(refused.refused && refused.badPort);
    EXPECT_TRUE(refused.writes.isEmpty());
    // The internal card writes no port, so none is asked of it.
    choice = DeviceChoice::Opened(QStringLiteral("0"), true);
    // The same bad port passes here because Inner writes no Comport, so the port is never checked.
    EXPECT_FALSE(choice.confirm(values).refused);
}

TEST(DeviceOptionsRules, OtherWithoutAnEntryIsRefusedAndWritesNothing)
{
    DeviceChoice choice = DeviceChoice::Opened(QStringLiteral("13"), true);
    // selectRow(-1) leaves the list on with no row chosen, which is the case refused below.
    choice.selectRow(-1);
    const auto confirmed = choice.confirm(someValues());
    EXPECT_TRUE(confirmed.refused);
    EXPECT_TRUE(confirmed.writes.isEmpty());
}

TEST(DeviceOptionsRules, PortListKeepsTheStoredPort)
{
    const QStringList system = {"/dev/ttyS0", "/dev/ttyS3", "/dev/ttyUSB0"};
    const QStringList coms = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    struct Row {
        const char *stored;
        int selected;
        const char *added;
    };
    // In every row the list is COM1 to COM8 followed by /dev/ttyUSB0. The /dev/ttyS entries from
    // the system are left out. A listed port is selected regardless of case, so com3 selects index
    // 2. /dev/ttyS1 selects index 1, which is COM2. Any other stored port is appended at index 9,
    // and an empty one selects 0.
    const Row rows[] = {
        {"", 0, nullptr},          {"COM5", 4, nullptr},        {"com3", 2, nullptr},
        {"/dev/ttyS1", 1, nullptr}, {"/dev/ttyUSB0", 8, nullptr}, {"/dev/ttyACM2", 9, "/dev/ttyACM2"},
        {"COM12", 9, "COM12"},
    };
    for (const Row &row : rows) {
        const PortList ports = PortListFor(system, QString::fromUtf8(row.stored));
        QStringList expected = coms + QStringList{"/dev/ttyUSB0"};
        if (row.added)
            expected << QString::fromUtf8(row.added);
        EXPECT_EQ(ports.names, expected) << row.stored;
        EXPECT_EQ(ports.selected, row.selected) << row.stored;
    }
}

TEST(DeviceOptionsRules, KHBVisibilityByMeasurement)
{
    using V = KHBSTSettings::Visible;
    // Two Visible values count as equal when all four flags match.
    const auto same = [](V a, V b) {
        return a.filter2 == b.filter2 && a.interval == b.interval && a.delay == b.delay && a.whole == b.whole;
    };
    // Measurement 0 hides all four controls, 1 shows only the second filter, 2 shows only the
    // interval, and 3 shows the interval, the delay and the whole time.
    EXPECT_TRUE(same(KHBSTSettings::VisibleFor(0), V{false, false, false, false}));
    EXPECT_TRUE(same(KHBSTSettings::VisibleFor(1), V{true, false, false, false}));
    EXPECT_TRUE(same(KHBSTSettings::VisibleFor(2), V{false, true, false, false}));
    EXPECT_TRUE(same(KHBSTSettings::VisibleFor(3), V{false, true, true, true}));
}

// ---- stored values and the dialogs --------------------------------------------------------------------------

class DeviceOptionsTest : public ProgramFolderTest
{
protected:
    void TearDown() override
    {
        // The registry is cleared so windows registered by one test do not reach the next, and
        // this happens before the folder fixture's own teardown.
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    static QString system(const char *key) { return MyReg::ReadSystemString(QLatin1String(key), "<none>"); }
    static void store(const char *key, const QString &value) { MyReg::WriteSystemString(QLatin1String(key), value); }
    static QString khb(const char *key) { return MyReg::ReadString("KHBSTOption", QLatin1String(key), false, "<none>"); }
    static void storeKhb(const char *key, const QString &value)
    {
        MyReg::WriteString("KHBSTOption", QLatin1String(key), false, value);
    }
    // The single system port, /dev/ttyUSB0, is why the opening test counts ten ports: COM1 to
    // COM8, ttyUSB0, and the appended stored path.
    static SystemFacts facts(bool card = false)
    {
        SystemFacts f;
        f.adCardUsable = card;
        f.serialPorts = {"/dev/ttyUSB0"};
        f.systemLabel = "系统:Debian";
        f.versionLabel = "版本号:6.1.0";
        return f;
    }
};

// A fake main-window component: records the numberings, or refuses them.
class SeriesInstrument : public SettingsInstrument
{
public:
    void NumberSeriesTester(int number) override
    {
        // The throw comes before the number is recorded, so a refused call leaves numbered
        // unchanged.
        if (refuse)
            throw std::runtime_error("Can't Set SeriesDriverNo while Checking!");
        numbered << number;
    }
    QList<int> numbered;
    bool refuse = false;
};

TEST_F(DeviceOptionsTest, StoredParametersThatCannotBeShownTakeTheirDefaults)
{
    // Each stored text lies outside what its control can show: PortType 5, an SPRParameter with
    // two fields, REACTIONMIN 0, an MK3Parameter with one field, an MBY wave of 99, and a port
    // above 65535.
    store("PortType", "5");
    store("SPRParameter", "9,x");
    store("REACTIONMIN", "0");
    store("MK3Parameter", "7");
    store("MBYParameter", "1,2,3,4,99");
    store("SocketPort", "70000");
    const DeviceValues v = DeviceValues::Read();
    // Each value falls back on its own. MBYParameter keeps its first four fields and only the last
    // one becomes 0. Comport was never stored and reads as COM1.
    EXPECT_EQ(v.portType, 0);
    EXPECT_EQ(v.comport, "COM1");
    EXPECT_EQ(v.sprParameter(), "1,1,0,012");
    EXPECT_EQ(v.reactionMinutes, 20);
    EXPECT_EQ(v.mk3Parameter(), "1,10");
    EXPECT_EQ(v.mbyParameter(), "1,2,3,4,0");
    EXPECT_EQ(v.socketPort, 8001);

    // Valid stored values come back unchanged, so the fallbacks above do not persist into later
    // reads.
    store("SPRParameter", "4,0,3,005");
    store("MK3Parameter", "2,30");
    store("PortType", "1");
    const DeviceValues w = DeviceValues::Read();
    EXPECT_EQ(w.sprParameter(), "4,0,3,005");
    EXPECT_EQ(w.mk3Parameter(), "2,30");
    EXPECT_EQ(w.portType, 1);
}

TEST_F(DeviceOptionsTest, OpeningShowsTheStoredInstrumentAndItsPanel)
{
    // Stored 11 is list row 6, 安鑫宝SPR-88C速测仪. Its panel is filled from "2,3,1,040", and wave 2 at
    // index 3 of SPRWaves shows as 492.
    store("DeviceIndicator", "11");
    store("SPRParameter", "2,3,1,040");
    store("Comport", "/dev/ttyACM0");
    TFrmDeviceOptions dialog(nullptr, facts());
    EXPECT_EQ(dialog.windowTitle(), "设备选项");
    EXPECT_EQ(dialog.lblSystem->text(), "系统:Debian");
    EXPECT_TRUE(dialog.chkOther->isChecked());
    EXPECT_FALSE(dialog.gbTAVO->isEnabled());
    EXPECT_EQ(dialog.lbOther->currentItem()->text(), "安鑫宝SPR-88C速测仪");
    EXPECT_FALSE(dialog.pnlSPR->isHidden());
    EXPECT_TRUE(dialog.pnlMK3->isHidden());
    EXPECT_EQ(dialog.cbSPRWave2->currentText(), "492");
    EXPECT_EQ(dialog.edtSPRShakeTime->text(), "040");
    EXPECT_EQ(dialog.cbComport->currentText(), "/dev/ttyACM0");
    EXPECT_EQ(dialog.cbComport->count(), 10);
    // Without a card the Inner radio is disabled.
    EXPECT_FALSE(dialog.radio(Radio::Inner)->isEnabled());
    EXPECT_TRUE(dialog.radio(Radio::MultiChannel)->isHidden());

    // Picking SF510 shows the microplate panel without its wavelength rows; the UDP port follows
    // "安测多功能检测仪" and "TCP/IP".
    dialog.lbOther->setCurrentRow(18);
    EXPECT_TRUE(dialog.pnlSPR->isHidden());
    EXPECT_FALSE(dialog.pnlMBY->isHidden());
    EXPECT_TRUE(dialog.pnlMBYWaves->isHidden());
    EXPECT_TRUE(dialog.pnlPort->isHidden());
    // Row 20 shows the UDP port panel and hides the microplate panel.
    dialog.lbOther->setCurrentRow(20);
    EXPECT_FALSE(dialog.pnlPort->isHidden());
    EXPECT_TRUE(dialog.pnlMBY->isHidden());
    dialog.lbOther->setCurrentRow(0);
    EXPECT_TRUE(dialog.pnlPort->isHidden());
    // On row 0, the port panel appears once port type index 2 is chosen.
    dialog.cbPortType->setCurrentIndex(2);
    EXPECT_FALSE(dialog.pnlPort->isHidden());

    // A radio: the group takes over, the list and the panels go.
    dialog.chkOther->click();
    EXPECT_TRUE(dialog.radio(Radio::FourChannels)->isChecked());
    EXPECT_FALSE(dialog.lbOther->isEnabled());
    EXPECT_FALSE(dialog.btnSeries1->isEnabled());
    dialog.radio(Radio::FourChannelsSeries)->click();
    EXPECT_TRUE(dialog.btnSeries2->isEnabled());
    EXPECT_FALSE(dialog.radio(Radio::FourChannels)->isChecked());
    EXPECT_TRUE(dialog.pnlSPR->isHidden());
    // OK writes FourChannelsSeries as 3 and keeps the stored /dev path. PortType "2" comes from
    // the combo index set above.
    EXPECT_TRUE(dialog.btnOKClick());
    EXPECT_EQ(system("DeviceIndicator"), "3");
    EXPECT_EQ(system("Comport"), "/dev/ttyACM0");
    EXPECT_EQ(system("PortType"), "2");
    EXPECT_EQ(system("AdjustChannel8To100"), "3780");
}

TEST_F(DeviceOptionsTest, TheRefusalKeepsTheDialogOpenAndWritesNothing)
{
    store("DeviceIndicator", "13");
    // The settings file is captured byte for byte so the refusal can be shown to leave it
    // untouched.
    const QByteArray before = readFile("SysSetup.ini");
    TFrmDeviceOptions dialog(nullptr, facts());
    dialog.show();
    dialog.lbOther->clearSelection();
    dialog.btnOK->click();
    EXPECT_EQ(presenter.lastText(), "请选择其他仪器的类型!");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readFile("SysSetup.ini"), before);

    // Choosing again and OK closes it.
    dialog.lbOther->setCurrentRow(23);
    // Row 23 is 直排式8/16通道速测仪, which writes 28 and brings the restart notice.
    dialog.btnOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(presenter.lastText(), "设备类型已更改，请重新启动检测软件");
    EXPECT_EQ(system("DeviceIndicator"), "28");
    EXPECT_EQ(system("AdjustChannel1To0"), "<none>");  // written empty, read as missing
    // The empty adjust value is present in the file as a key with nothing after "=" on a CRLF
    // line.
    EXPECT_TRUE(readFile("SysSetup.ini").contains("AdjustChannel1To0=\r\n"));
}

TEST_F(DeviceOptionsTest, AnUnchangedOkKeepsAValueNoControlStores)
{
    // 33 has no control. The dialog shows FourChannels, yet an unchanged OK writes 33 back and
    // leaves the adjust and port keys as they were.
    store("DeviceIndicator", "33");
    store("AdjustChannel1To100", "3650");
    store("Comport", "COM4");
    TFrmDeviceOptions dialog(nullptr, facts());
    EXPECT_TRUE(dialog.radio(Radio::FourChannels)->isChecked());
    EXPECT_TRUE(dialog.btnOKClick());
    EXPECT_EQ(system("DeviceIndicator"), "33");
    EXPECT_EQ(system("AdjustChannel1To100"), "3650");
    EXPECT_EQ(system("Comport"), "COM4");

    // A stored internal card without usable ports falls back to the four-channel tester on COM1.
    store("DeviceIndicator", "0");
    // facts(false) makes the card unusable, so the stored 0 falls back.
    TFrmDeviceOptions fallback(nullptr, facts(false));
    EXPECT_TRUE(fallback.radio(Radio::FourChannels)->isChecked());
    EXPECT_EQ(fallback.cbComport->currentText(), "COM1");
    TFrmDeviceOptions withCard(nullptr, facts(true));
    EXPECT_TRUE(withCard.radio(Radio::Inner)->isChecked());
    // With the internal card shown, the port combo is disabled.
    EXPECT_FALSE(withCard.cbComport->isEnabled());
    EXPECT_TRUE(withCard.btnOKClick());
    EXPECT_EQ(system("DeviceIndicator"), "0");
    EXPECT_EQ(system("Comport"), "COM4");  // the card leaves the port as it was
    // Inner still writes its own adjust values, so 100 replaces the stored 3650.
    EXPECT_EQ(system("AdjustChannel1To100"), "100");
}

TEST_F(DeviceOptionsTest, SeriesButtonsNumberTheLiveComponent)
{
    // Stored 3 selects FourChannelsSeries, which enables the series buttons.
    store("DeviceIndicator", "3");
    SeriesInstrument instrument;
    TFrmDeviceOptions dialog(&instrument, facts());
    // Each button passes its own number to NumberSeriesTester on the given instrument, and a
    // success shows no message.
    dialog.btnSeries2->click();
    dialog.btnSeries1->click();
    EXPECT_EQ(instrument.numbered, QList<int>({2, 1}));
    EXPECT_TRUE(presenter.shown().isEmpty());

    // The instrument's throw is caught: the dialog shows a failure text and logs it under
    // SetSeriesNumber.
    instrument.refuse = true;
    dialog.btnSeries1->click();
    EXPECT_EQ(presenter.lastText(), "通道设置失败！");
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, "SetSeriesNumber");

    // Without a component the buttons report the failure too.
    TFrmDeviceOptions alone(nullptr, facts());
    // With a null instrument the click also shows a failure, so the presenter holds two messages.
    alone.btnSeries1->click();
    EXPECT_EQ(presenter.shown().size(), 2);
}

TEST_F(DeviceOptionsTest, TheRegisteredRoutinesAnswerTrueOnOk)
{
    // Each modal show is closed by a single-shot timer. The timer fires inside show()'s modal
    // loop, where activeModalWidget is the dialog.
    RegisterInstrumentWindows(WindowRegistry::instance());
    store("DeviceIndicator", "21");
    // An ASSERT inside this lambda only returns from the lambda, not from the test, so the EXPECT
    // after show() still runs.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TFrmDeviceOptions *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->btnOK->click();
    });
    // OK makes show answer true, and stored 21 is written back unchanged.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::DeviceOptions), QVariant(true));
    EXPECT_EQ(system("DeviceIndicator"), "21");

    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmKHBST360 *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "KHB ST-360检测");
        dialog->btnCancel->click();
    });
    // Cancel makes show answer false and stores nothing, so Filter1 stays missing.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::KHBST360), QVariant(false));
    EXPECT_EQ(khb("Filter1"), "<none>");
}

TEST_F(DeviceOptionsTest, KHBSettingsShowTheStoredValuesAndStoreTheChosenOnes)
{
    {
        // Values that cannot be shown open with the defaults.
        storeKhb("Measurement", "7");
        storeKhb("Filter1", "9");
        storeKhb("Interval", "abc");
        TfrmKHBST360 dialog;
        // Measurement 7 falls to index 0 and Filter1 9 leaves no item selected. The unreadable
        // Interval and the never-stored Whole take 00:00:10 and 00:00:20.
        EXPECT_EQ(dialog.cbMeasurement->currentIndex(), 0);
        EXPECT_EQ(dialog.cbFilter1->currentIndex(), -1);
        EXPECT_EQ(dialog.dtpInterval->time(), QTime(0, 0, 10));
        EXPECT_EQ(dialog.dtpWhole->time(), QTime(0, 0, 20));
        EXPECT_TRUE(dialog.cbFilter2->isHidden());
        EXPECT_TRUE(dialog.dtpInterval->isHidden());
        EXPECT_EQ(dialog.btnOK->text(), "确 定");
    }
    storeKhb("Measurement", "3");
    storeKhb("Filter2", "2");
    storeKhb("Delay", "00:01:30");
    TfrmKHBST360 dialog;
    // Filter2 2 shows 414 even though measurement 3 hides it.
    EXPECT_EQ(dialog.cbFilter2->currentText(), "414");
    EXPECT_EQ(dialog.dtpDelay->time(), QTime(0, 1, 30));
    EXPECT_FALSE(dialog.dtpWhole->isHidden());
    EXPECT_TRUE(dialog.cbFilter2->isHidden());
    // A time typed a key at a time, with its separators, reads as typed.
    dialog.show();
    // Keys go to the focused widget, so the dialog has to be active and the whole-time editor
    // focused before retyping.
    QApplication::setActiveWindow(&dialog);
    dialog.dtpWhole->setFocus(Qt::MouseFocusReason);
    Keyboard::retype(QStringLiteral("01:02:03"));
    // Measurement 1 shows filter 2 and hides the delay, yet the hidden values are still stored on
    // OK.
    dialog.cbMeasurement->setCurrentIndex(1);
    EXPECT_FALSE(dialog.cbFilter2->isHidden());
    EXPECT_TRUE(dialog.dtpDelay->isHidden());
    // Choosing 492 by its text stores its index, 4.
    dialog.cbFilter1->setCurrentText("492");
    EXPECT_TRUE(dialog.btnOKClick());
    EXPECT_EQ(khb("Measurement"), "1");
    EXPECT_EQ(khb("Filter1"), "4");
    EXPECT_EQ(khb("Filter2"), "2");
    // Interval was unreadable and is stored as its default, and the hidden Delay keeps its stored
    // value.
    EXPECT_EQ(khb("Interval"), "00:00:10");
    EXPECT_EQ(khb("Delay"), "00:01:30");
    EXPECT_EQ(khb("Whole"), "01:02:03");
}

TEST_F(DeviceOptionsTest, TabEntersTheInstrumentsAtTheCheckedOneAndReturnInThePortConfirms)
{
    store("DeviceIndicator", "4");   // 液晶型检测仪, the fifth of the group
    TFrmDeviceOptions dialog(nullptr, facts());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QRadioButton *checked = dialog.radio(Radio::LiquidCrystal);
    // The stored 4 has to check LiquidCrystal, or the Tab checks below would start from the wrong
    // radio.
    ASSERT_TRUE(checked->isChecked());
    // Into the group from either side: at the checked instrument, not at the first one that can be chosen.
    dialog.btnCancel->setFocus();
    // Tab from btnCancel and Shift+Tab from chkOther both land on the checked LiquidCrystal rather
    // than the group's first enabled radio.
    Keyboard::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), checked);
    dialog.chkOther->setFocus();
    Keyboard::press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), checked);
    // The arrow keys choose within the group; Tab then enters it at the new choice.
    Keyboard::press(Qt::Key_Up);   // two columns: 四通道检测仪 stands above
    // The Up arrow moves the check as well as the focus.
    EXPECT_TRUE(dialog.radio(Radio::FourChannels)->isChecked());
    EXPECT_FALSE(checked->isChecked());
    dialog.btnCancel->setFocus();
    Keyboard::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.radio(Radio::FourChannels));

    // A port typed into 串口, then Return: the dialog confirms as 确定 does.
    dialog.cbComport->setFocus();
    // Selecting all first makes the typed path replace the shown port.
    dialog.cbComport->lineEdit()->selectAll();
    Keyboard::type(QStringLiteral("/dev/ttyUSB1"));
    // Return in the combo's editor confirms the dialog. The typed path is written, and
    // FourChannels, chosen by the arrow key, is stored as 2.
    Keyboard::press(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(system("DeviceIndicator"), "2");
    EXPECT_EQ(system("Comport"), "/dev/ttyUSB1");
}
