/*
 * Keeps the device dialog's rules apart from its widgets. A table of radios and a list of other
 * instruments map a stored DeviceIndicator to what DeviceChoice::Opened shows, and
 * DeviceChoice::confirm turns the user's choice into an ordered list of SettingWrite that
 * WriteSystemSettings applies. DeviceValues::Read parses the stored comma-joined parameter texts,
 * and its three parameter methods join them again in the same order. PortListFor and
 * PortNameUsable build and check the serial port choices. KHBSTSettings reads and writes its own
 * section with the same fall-back-to-default rule.
 */
#include "instruments/DeviceOptionsRules.h"

#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"
#include "instruments/DATACheckerTypes.h"
#include "instruments/drivers/KHBSt360.h"
#include "instruments/links/AdCard.h"
#include "instruments/links/SerialLink.h"

#include <QDir>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSysInfo>
#include <array>

namespace DeviceOptionsRules {

namespace {

// RadioRuleOf indexes this table by the Radio ordinal, so the entries must stay in enum order.
// TwentyFourChannels and MultiFunction both write 32, but radioShowing maps 32 back only to
// MultiFunction, so a stored 32 opens with that radio. LiquidCrystal and MultiFunction carry empty
// adjust texts.
const std::array<RadioRule, RadioCount> &radioRules()
{
    static const std::array<RadioRule, RadioCount> rules = {{
        {Radio::Inner, QStringLiteral("rbInner"), QStringLiteral("内置式数据采集卡"), 0, QStringLiteral("100"),
         QStringLiteral("0"), false},
        {Radio::Outer, QStringLiteral("rbOuter"), QStringLiteral("外置式数据采集卡"), 1, QStringLiteral("1500"),
         QStringLiteral("500"), false},
        {Radio::FourChannels, QStringLiteral("rbFourChannels"), QStringLiteral("四通道检测仪"), 2,
         QStringLiteral("3780"), QStringLiteral("0"), false},
        {Radio::FourChannelsSeries, QStringLiteral("rbFourChannelsSeries"), QStringLiteral("四通道检测仪串联(两台)"), 3,
         QStringLiteral("3780"), QStringLiteral("0"), false},
        {Radio::LiquidCrystal, QStringLiteral("rbLiquidCrystal"), QStringLiteral("液晶型检测仪"), 4, QString(),
         QString(), false},
        {Radio::TwentyFourChannels, QStringLiteral("rb24Channels"), QStringLiteral("24通道多功能检测仪"), 32,
         QStringLiteral("3780"), QStringLiteral("0"), false},
        {Radio::MultiFunction, QStringLiteral("rbMultiFunction"), QStringLiteral("多功能检测仪"), 32, QString(),
         QString(), false},
        {Radio::MultiChannel, QStringLiteral("rbMultiChannel"), QStringLiteral("多通道检测仪"), 26,
         QStringLiteral("3780"), QStringLiteral("0"), true},
    }};
    return rules;
}

// The radio that shows a stored value; the list entries and the values no control stores are not here.
std::optional<Radio> radioShowing(int indicator)
{
    // 26 also lies in the range of list positions (row 21, "天迈多通道"), but Opened asks this function
    // first, so a stored 26 shows the MultiChannel radio.
    switch (indicator) {
    case 0: return Radio::Inner;
    case 1: return Radio::Outer;
    case 2: return Radio::FourChannels;
    case 3: return Radio::FourChannelsSeries;
    case 4: return Radio::LiquidCrystal;
    case 26: return Radio::MultiChannel;
    case 32: return Radio::MultiFunction;
    default: return std::nullopt;
    }
}

const QString restartNoticeName = QStringLiteral("直排式8/16通道速测仪");

// A list position stored as a field; out of the list, or no number, gives the default.
int position(const QString &text, const QStringList &list, int def)
{
    const auto n = NumberText::toInteger(text);
    // With the five SPRWaves, position("3", list, 1) gives 3, while "5", "-1" or "abc" give the
    // default 1.
    return n && *n >= 0 && *n < list.size() ? int(*n) : def;
}

QString systemString(const char *key, const QString &def)
{
    return MyReg::ReadSystemString(QLatin1String(key), def);
}

}  // namespace

const RadioRule &RadioRuleOf(Radio radio)
{
    // Radio::None is -1 and names no table entry, so callers must pass a real radio.
    Q_ASSERT(radio != Radio::None);
    return radioRules()[size_t(radio)];
}

const QStringList &OtherInstrumentNames()
{
    // The order is a stored format: entry i stores i + 5. The 25 entries give the indicators 5 to
    // 29, so inserting or moving an entry changes what existing settings open as.
    static const QStringList names = {
        QStringLiteral("RP410速测仪"),
        QStringLiteral("PR202农残仪"),
        QStringLiteral("RCL200速测仪"),
        QStringLiteral("美卡希斯Optizen2120"),
        QStringLiteral("瑞鑫2通道"),
        QStringLiteral("瑞鑫8通道"),
        QStringLiteral("安鑫宝SPR-88C速测仪"),
        QStringLiteral("安鑫宝SPR-88速测仪"),
        QStringLiteral("热电MK3酶标仪"),
        QStringLiteral("天迈808G多合一检测仪"),
        QStringLiteral("永旭YXXPR-8T速测仪"),
        QStringLiteral("吉大GDYN-308S速测仪"),
        QStringLiteral("普朗DNM-9602酶标仪"),
        QStringLiteral("PR202-10农残仪"),
        QStringLiteral("普朗DNM-9602酶标仪(03年前版)"),
        QStringLiteral("华东电子DG5033A酶标仪"),
        QStringLiteral("科华KHB st-360酶标仪"),
        QStringLiteral("天迈大容量农药残留速测仪"),
        QStringLiteral("SF510"),
        QStringLiteral("美卡希斯Optizen2120十五合一"),
        QStringLiteral("安测多功能检测仪"),
        QStringLiteral("天迈多通道"),
        QStringLiteral("多功能"),
        restartNoticeName,
        QStringLiteral("赛必达XT-16KJ2"),
    };
    return names;
}

Panel PanelFor(const QString &name)
{
    // Names are compared exactly. Any other name, including a radio's caption, gets Panel::None.
    if (name == QStringLiteral("安鑫宝SPR-88C速测仪"))
        return Panel::SPR;
    if (name == QStringLiteral("热电MK3酶标仪"))
        return Panel::MK3;
    if (name == QStringLiteral("天迈大容量农药残留速测仪"))
        return Panel::MBY;
    if (name == QStringLiteral("赛必达XT-16KJ2") || name == QStringLiteral("SF510"))
        return Panel::MBYWithoutWaves;
    if (name == QStringLiteral("安测多功能检测仪"))
        return Panel::SocketPort;
    return Panel::None;
}

const QStringList &PortTypes()
{
    static const QStringList list = {QStringLiteral("串口"), QStringLiteral("USB"), QStringLiteral("TCP/IP")};
    return list;
}

const QStringList &SPRWaves()
{
    static const QStringList list = {QStringLiteral("405"), QStringLiteral("412"), QStringLiteral("450"),
                                     QStringLiteral("492"), QStringLiteral("630")};
    return list;
}

const QStringList &SPRShakeModes()
{
    static const QStringList list = {QStringLiteral("不振"), QStringLiteral("高速"), QStringLiteral("中速"),
                                     QStringLiteral("低速")};
    return list;
}

const QStringList &MK3ShakeSpeeds()
{
    static const QStringList list = {QStringLiteral("高速"), QStringLiteral("中速"), QStringLiteral("低速")};
    return list;
}

const QStringList &MBYStepModes()
{
    static const QStringList list = {QStringLiteral("连续"), QStringLiteral("步进")};
    return list;
}

const QStringList &MBYShakeModes()
{
    static const QStringList list = {QStringLiteral("不振"), QStringLiteral("低速"), QStringLiteral("中速"),
                                     QStringLiteral("高速")};
    return list;
}

const QStringList &MBYShakeTimes()
{
    static const QStringList list = {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("10"),
                                     QStringLiteral("15")};
    return list;
}

const QStringList &MBYWaves()
{
    static const QStringList list = {QStringLiteral("默认"),  QStringLiteral("405nm"), QStringLiteral("450nm"),
                                     QStringLiteral("492nm"), QStringLiteral("630nm"), QStringLiteral("412nm"),
                                     QStringLiteral("546nm")};
    return list;
}

QString AdjustKey(int channel, bool hundred)
{
    // AdjustKey(3, true) gives "AdjustChannel3To100".
    return QStringLiteral("AdjustChannel%1To%2").arg(channel).arg(hundred ? 100 : 0);
}

// ---- values --------------------------------------------------------------------------------------------------

DeviceValues DeviceValues::Read()
{
    // Every field below falls back to the member default this object starts with.
    DeviceValues v;
    v.portType = position(systemString("PortType", QStringLiteral("0")), PortTypes(), 0);
    v.comport = systemString("Comport", v.comport);

    // A missing key reads as the defaults joined again ("1,1,0,012"), so it parses to the same
    // values.
    const QStringList spr = systemString("SPRParameter", v.sprParameter()).split(QLatin1Char(','));
    v.sprWave1 = position(spr.value(0), SPRWaves(), v.sprWave1);
    v.sprWave2 = position(spr.value(1), SPRWaves(), v.sprWave2);
    v.sprShakeMode = position(spr.value(2), SPRShakeModes(), v.sprShakeMode);
    // Shake time is free text that may hold commas, so every field from the fourth on is joined
    // back. "2,3,1,0,12" gives sprShakeTime "0,12".
    if (spr.size() > 3)
        v.sprShakeTime = spr.mid(3).join(QLatin1Char(','));
    const auto minutes = NumberText::toInteger(systemString("REACTIONMIN", QString()));
    // A missing or unparsable REACTIONMIN, or one outside 1..999, keeps 20 minutes.
    if (minutes && *minutes >= 1 && *minutes <= MaxReactionMinutes)
        v.reactionMinutes = int(*minutes);

    const QStringList mk3 = systemString("MK3Parameter", v.mk3Parameter()).split(QLatin1Char(','));
    v.mk3ShakeSpeed = position(mk3.value(0), MK3ShakeSpeeds(), v.mk3ShakeSpeed);
    // As for the SPR text, everything after the speed is the shake time.
    if (mk3.size() > 1)
        v.mk3ShakeTime = mk3.mid(1).join(QLatin1Char(','));

    const QStringList mby = systemString("MBYParameter", v.mbyParameter()).split(QLatin1Char(','));
    // Each field is checked against its own list. "1,3,2,6,0" is fully valid, while a sixth field
    // is ignored.
    v.mbyStepMode = position(mby.value(0), MBYStepModes(), v.mbyStepMode);
    v.mbyShakeMode = position(mby.value(1), MBYShakeModes(), v.mbyShakeMode);
    v.mbyShakeTime = position(mby.value(2), MBYShakeTimes(), v.mbyShakeTime);
    v.mbyWave1 = position(mby.value(3), MBYWaves(), v.mbyWave1);
    v.mbyWave2 = position(mby.value(4), MBYWaves(), v.mbyWave2);

    const int port = MyReg::ReadSystemInteger(QStringLiteral("SocketPort"), v.socketPort);
    // A stored port outside 1..65535 keeps 8001.
    if (port >= 1 && port <= 65535)
        v.socketPort = port;
    return v;
}

QString DeviceValues::sprParameter() const
{
    // Read parses this text back field by field, so a valid DeviceValues survives a write and read
    // unchanged.
    return QStringLiteral("%1,%2,%3,%4").arg(sprWave1).arg(sprWave2).arg(sprShakeMode).arg(sprShakeTime);
}

QString DeviceValues::mk3Parameter() const
{
    return QStringLiteral("%1,%2").arg(mk3ShakeSpeed).arg(mk3ShakeTime);
}

QString DeviceValues::mbyParameter() const
{
    return QStringLiteral("%1,%2,%3,%4,%5").arg(mbyStepMode).arg(mbyShakeMode).arg(mbyShakeTime).arg(mbyWave1).arg(mbyWave2);
}

bool WriteSystemSettings(const QList<SettingWrite> &writes)
{
    bool all = true;
    for (const SettingWrite &w : writes) {
        // The write is evaluated before the "all &&" below, so a failed key never skips the keys
        // after it.
        const bool done = std::holds_alternative<int>(w.value)
                              ? MyReg::WriteSystemInteger(w.key, std::get<int>(w.value))
                              : MyReg::WriteSystemString(w.key, std::get<QString>(w.value));
        all = all && done;
    }
    return all;
}

// ---- the choice ----------------------------------------------------------------------------------------------

DeviceChoice DeviceChoice::Opened(const QString &storedIndicator, bool adCardUsable)
{
    DeviceChoice c;
    c.adCardUsable_ = adCardUsable;
    // Read as the main window reads it, so that the dialog shows the instrument the program works with.
    const int stored = NumberText::toIntOr(storedIndicator, DefaultDeviceIndicator);
    // Anything outside the driver range reads as 0, which then shows the internal card or falls
    // back below.
    const int indicator = stored >= 0 && stored < DriverTypeCount ? stored : 0;

    const int row = indicator - OtherIndicatorBase;
    // A stored "14" gives row 9, "天迈808G多合一检测仪". It is no radio value, so the list stays checked
    // with that row selected.
    if (row >= 0 && row < OtherInstrumentNames().size() && !radioShowing(indicator)) {
        c.listRow_ = row;  // stays "其他仪器设备"
        return c;
    }
    c.other_ = false;
    // Values no control stores (30, 31 and those above 32 within the range) show the four-channel
    // tester but are kept, so OK can write them back.
    c.radio_ = radioShowing(indicator).value_or(Radio::FourChannels);
    if (!radioShowing(indicator))
        c.kept_ = indicator;
    // Without a usable card, a stored 0 opens on the four-channel tester, and OK would then store
    // 2.
    if (c.radio_ == Radio::Inner && !adCardUsable) {
        c.radio_ = Radio::FourChannels;
        c.com1Fallback_ = true;
    }
    return c;
}

QString InstrumentName(int indicator)
{
    if (indicator < 0 || indicator >= DriverTypeCount)
        return QString::number(indicator);
    // Opening as if the card were usable makes 0 read as the internal card rather than the
    // fallback.
    const DeviceChoice shown = DeviceChoice::Opened(QString::number(indicator), true);
    if (shown.keptIndicator())
        return driverTypeName(TDriverType(indicator));
    return shown.other() ? OtherInstrumentNames().value(shown.listRow()) : RadioRuleOf(shown.radio()).caption;
}

Panel DeviceChoice::panel() const
{
    // A checked list with no valid row shows no panel.
    if (!other_ || listRow_ < 0 || listRow_ >= OtherInstrumentNames().size())
        return Panel::None;
    return PanelFor(OtherInstrumentNames()[listRow_]);
}

void DeviceChoice::setOther(bool checked)
{
    // Any user choice drops the kept value, so OK writes the chosen instrument and its adjust
    // keys. Checking the list keeps the previously selected row.
    kept_.reset();
    other_ = checked;
    if (!checked)
        radio_ = Radio::FourChannels;
}

void DeviceChoice::clickRadio(Radio radio)
{
    // A click on a disabled radio (the internal card without its ports) leaves the choice
    // unchanged.
    if (radio == Radio::None || !radioEnabled(radio))
        return;
    kept_.reset();
    other_ = false;
    radio_ = radio;
}

void DeviceChoice::selectRow(int row)
{
    kept_.reset();
    // An invalid row becomes -1, which confirm refuses while the list is checked.
    listRow_ = row >= 0 && row < OtherInstrumentNames().size() ? row : -1;
}

DeviceChoice::Confirmed DeviceChoice::confirm(const DeviceValues &values) const
{
    Confirmed out;
    int indicator = 0;
    QString to100, to0;
    bool writeAdjust = true;
    bool inner = false;
    if (other_) {
        if (listRow_ < 0 || listRow_ >= OtherInstrumentNames().size()) {
            out.refused = true;
            return out;
        }
        indicator = listRow_ + OtherIndicatorBase;
        const QString &name = OtherInstrumentNames()[listRow_];
        // Only the keys of the entry's own panel are written; other panels' parameters keep their
        // stored values.
        switch (PanelFor(name)) {
        case Panel::SPR:
            out.writes << SettingWrite{QStringLiteral("SPRParameter"), values.sprParameter()}
                       << SettingWrite{QStringLiteral("REACTIONMIN"), QString::number(values.reactionMinutes)};
            break;
        case Panel::MK3: out.writes << SettingWrite{QStringLiteral("MK3Parameter"), values.mk3Parameter()}; break;
        case Panel::MBY:
        case Panel::MBYWithoutWaves:
            // The XT-16KJ2 shows the panel but keeps no microplate parameters.
            if (name != QStringLiteral("赛必达XT-16KJ2"))
                out.writes << SettingWrite{QStringLiteral("MBYParameter"), values.mbyParameter()};
            break;
        case Panel::SocketPort: out.writes << SettingWrite{QStringLiteral("SocketPort"), values.socketPort}; break;
        case Panel::None: break;
        }
        // Among list entries, only "直排式8/16通道速测仪" asks for a restart.
        out.restartNotice = name == restartNoticeName;
    } else if (kept_) {
        indicator = *kept_;
        // A kept indicator is written back as it was, and the sixteen adjust keys are left
        // untouched.
        writeAdjust = false;
    } else if (radio_ != Radio::None) {
        const RadioRule &rule = RadioRuleOf(radio_);
        indicator = rule.indicator;
        to100 = rule.to100;
        to0 = rule.to0;
        out.restartNotice = rule.restartNotice;
        // The radio's indicator, adjust texts and restart notice come from the table.
        inner = radio_ == Radio::Inner;
    }

    // The internal card is read through its own ports; the serial port setting stays as it was.
    if (!inner && !PortNameUsable(values.comport)) {
        out = Confirmed();
        out.refused = true;
        out.badPort = true;
        return out;
    }
    // Write order: DeviceIndicator, Comport, then for channels 1 to 8 the To100 and To0 keys, then
    // PortType.
    out.writes << SettingWrite{QStringLiteral("DeviceIndicator"), indicator};
    if (!inner)
        out.writes << SettingWrite{QStringLiteral("Comport"), values.comport.trimmed()};
    // For a list entry to100 and to0 stay empty, so the sixteen adjust keys are written as empty
    // texts.
    if (writeAdjust)
        for (int channel = 1; channel <= AdjustChannels; ++channel)
            out.writes << SettingWrite{AdjustKey(channel, true), to100} << SettingWrite{AdjustKey(channel, false), to0};
    // PortType is a list position but is written as text.
    out.writes << SettingWrite{QStringLiteral("PortType"), QString::number(values.portType)};
    return out;
}

// ---- ports and system ------------------------------------------------------------------------------------------

PortList PortListFor(const QStringList &systemPorts, const QString &stored)
{
    PortList list;
    QStringList devices;
    // COM1 to COM8 are always offered first. devices holds the system device behind each name, so
    // one device reached by two names is offered once.
    for (int n = 1; n <= 8; ++n) {
        list.names << QStringLiteral("COM%1").arg(n);
        devices << SerialLink::systemPortName(list.names.last());
    }
    for (const QString &port : systemPorts) {
        const QString device = SerialLink::systemPortName(port);
        // A system port that maps to no device, or to one already listed, is skipped.
        if (device.isEmpty() || devices.contains(device))
            continue;
        list.names << port;
        devices << device;
    }
    const QString wanted = stored.trimmed().isEmpty() ? QStringLiteral("COM1") : stored;
    list.selected = int(list.names.indexOf(wanted));
    // A stored name not listed literally can still select the entry whose system device it shares.
    if (list.selected < 0)
        list.selected = int(devices.indexOf(SerialLink::systemPortName(wanted)));
    if (list.selected < 0) {
        // A stored name matching nothing is appended and selected, so opening and then confirming
        // keeps it.
        list.names << wanted;
        list.selected = int(list.names.size() - 1);
    }
    return list;
}

bool PortNameUsable(const QString &name)
{
    // "com12" matches; "COM0" and "COM01" do not, because the number must start with 1 to 9.
    static const QRegularExpression com(QStringLiteral("^COM[1-9]\\d*$"), QRegularExpression::CaseInsensitiveOption);
    // A device path holds no blanks or control characters, no parent steps and no doubled slashes.
    static const QRegularExpression odd(QStringLiteral("[\\s\\x00-\\x1f\\x7f]"));
    const QString t = name.trimmed();
    if (com.match(t).hasMatch())
        return true;
    // "/dev/ttyUSB0" passes. "/dev/" fails on length, while "/dev/../ttyS0" and "/dev//ttyS0" fail
    // because cleanPath changes them. A blank inside fails the last test. The name is trimmed
    // first, matching confirm, which writes it trimmed.
    return t.startsWith(QLatin1String("/dev/")) && t.size() > 5 && !t.endsWith(QLatin1Char('/'))
           && QDir::cleanPath(t) == t && !odd.match(t).hasMatch();
}

QString PortRefusedText()
{
    return QStringLiteral("串口设置错误！请选择COM1至COM8，或输入串口设备的路径，如/dev/ttyUSB0。");
}

SystemFacts SystemFacts::Current()
{
    SystemFacts facts;
    facts.adCardUsable = SystemAdCardPorts::available();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        facts.serialPorts << info.systemLocation();
    // Sorting keeps the appended system ports in a stable order between openings.
    facts.serialPorts.sort();
    facts.systemLabel = QStringLiteral("系统:") + QSysInfo::prettyProductName();
    facts.versionLabel = QStringLiteral("版本号:") + QSysInfo::kernelVersion();
    return facts;
}

// ---- KHB ST-360 ------------------------------------------------------------------------------------------------

const QStringList &KHBSTSettings::Measurements()
{
    static const QStringList list = {QStringLiteral("单波长检测"), QStringLiteral("双波长检测"),
                                     QStringLiteral("双时法检测"), QStringLiteral("动力学检测")};
    return list;
}

const QStringList &KHBSTSettings::Filters()
{
    static const QStringList list = {QStringLiteral("405"), QStringLiteral("414"), QStringLiteral("450"),
                                     QStringLiteral("492"), QStringLiteral("540"), QStringLiteral("570"),
                                     QStringLiteral("630"), QStringLiteral("690")};
    return list;
}

KHBSTSettings KHBSTSettings::Read()
{
    // The reader's command takes the same defaults.
    const KHBSt360::Options defaults;
    const auto stored = [](const char *key, const QString &def) {
        return MyReg::ReadString(Section(), QLatin1String(key), false, def);
    };
    const auto filter = [&](const char *key) {
        // Both filters fall back to defaults.filter1. A stored 1..8 becomes list position 0..7;
        // "0", "9" or no number give -1, which selects nothing.
        const auto n = NumberText::toInteger(stored(key, defaults.filter1));
        return n && *n >= 1 && *n <= Filters().size() ? int(*n) - 1 : -1;
    };
    const auto time = [&](const char *key, const QString &def) {
        // A stored time that does not parse takes the parsed default, so every default time text
        // must parse.
        return KHBSt360::parseTime(stored(key, def)).value_or(*KHBSt360::parseTime(def));
    };
    KHBSTSettings s;
    // A measurement outside 0..3 falls back to position 0, not to the reader's default.
    s.measurement = position(stored("Measurement", defaults.measurement), Measurements(), 0);
    s.filter1 = filter("Filter1");
    s.filter2 = filter("Filter2");
    s.interval = time("Interval", defaults.interval);
    s.delay = time("Delay", defaults.delay);
    s.whole = time("Whole", defaults.whole);
    return s;
}

bool KHBSTSettings::Write() const
{
    const auto write = [](const char *key, const QString &value) {
        return MyReg::WriteString(Section(), QLatin1String(key), false, value);
    };
    const QString format = QStringLiteral("HH:mm:ss");
    bool all = write("Measurement", QString::number(measurement));
    // The write comes before "&& all", so a failed key never skips the rest. A filter of -1 is
    // stored as "0", which Read turns back into -1.
    all = write("Filter1", QString::number(filter1 + 1)) && all;
    all = write("Filter2", QString::number(filter2 + 1)) && all;
    // Times are stored with seconds, the form parseTime reads back in Read.
    all = write("Interval", interval.toString(format)) && all;
    all = write("Delay", delay.toString(format)) && all;
    all = write("Whole", whole.toString(format)) && all;
    return all;
}

KHBSTSettings::Visible KHBSTSettings::VisibleFor(int measurement)
{
    // Dual wavelength (1) shows the second filter, dual time (2) the interval, and kinetic (3)
    // interval, delay and whole time. Single wavelength and any other value show none of them.
    switch (measurement) {
    case 1: return {true, false, false, false};
    case 2: return {false, true, false, false};
    case 3: return {false, true, true, true};
    default: return {false, false, false, false};
    }
}

}  // namespace DeviceOptionsRules
