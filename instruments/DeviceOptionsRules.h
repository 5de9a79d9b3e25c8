#pragma once
// The rules of the device options ("设备选项") and of the KHB ST-360 settings, apart from their widgets: which
// instrument, port and parameters a stored [System] DeviceIndicator shows, and which [System] keys a confirmed
// choice writes. The main window applies the keys to the component afterwards; the instrument windows read the
// parameter keys.
//
// DeviceIndicator is the TDriverType ordinal. The instruments of the list store their position + 5, which is a
// stored format: "天迈808G多合一检测仪" stores 14 and "赛必达XT-16KJ2" 29, whatever the driver of that ordinal is.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <variant>

namespace DeviceOptionsRules {

// The radios of the group "TAVO专业仪器", in dialog order.
enum class Radio { None = -1, Inner, Outer, FourChannels, FourChannelsSeries, LiquidCrystal, TwentyFourChannels,
                   MultiFunction, MultiChannel };
inline constexpr int RadioCount = 8;

struct RadioRule {
    Radio radio;
    QString objectName;
    QString caption;
    int indicator;         // the DeviceIndicator it writes
    QString to100, to0;    // the adjust values of all eight channels; empty texts for a kind without them
    bool restartNotice;    // "设备类型已更改，请重新启动检测软件" after OK
};
const RadioRule &RadioRuleOf(Radio radio);

// The other instruments in list order; the DeviceIndicator of an entry is its position + 5.
const QStringList &OtherInstrumentNames();
inline constexpr int OtherIndicatorBase = 5;

// The instrument the dialog shows for a DeviceIndicator (a radio's caption or a list entry), as the operator finds
// it there; a value that no control shows is named by its driver type.
QString InstrumentName(int indicator);

// The parameter panel shown for a list entry. The microplate panel of "赛必达XT-16KJ2" and "SF510" lacks the two
// wavelength rows; "安测多功能检测仪" shows the UDP port panel instead of a parameter panel.
enum class Panel { None, SPR, MK3, MBY, MBYWithoutWaves, SocketPort };
Panel PanelFor(const QString &name);

// The lists of the dialog; the parameters store positions in them.
const QStringList &PortTypes();          // "串口", "USB", "TCP/IP"
const QStringList &SPRWaves();           // 405 .. 630
const QStringList &SPRShakeModes();      // 不振, 高速, 中速, 低速
const QStringList &MK3ShakeSpeeds();     // 高速, 中速, 低速
const QStringList &MBYStepModes();       // 连续, 步进
const QStringList &MBYShakeModes();      // 不振, 低速, 中速, 高速 (the other way round from the SPR list)
const QStringList &MBYShakeTimes();      // "0", "5", "10", "15"
const QStringList &MBYWaves();           // 默认, 405nm .. 546nm
inline constexpr int TcpIpPortType = 2;

// The values of the dialog besides the instrument. Read() takes the stored values; a value that cannot be shown
// (no number, no list position, a field missing) shows its default instead.
struct DeviceValues {
    int portType = 0;
    QString comport = QStringLiteral("COM1");
    int sprWave1 = 1, sprWave2 = 1, sprShakeMode = 0;
    QString sprShakeTime = QStringLiteral("012");
    int reactionMinutes = 20;
    int mk3ShakeSpeed = 1;
    QString mk3ShakeTime = QStringLiteral("10");
    int mbyStepMode = 0, mbyShakeMode = 0, mbyShakeTime = 0, mbyWave1 = 0, mbyWave2 = 0;
    int socketPort = 8001;

    static DeviceValues Read();
    QString sprParameter() const;
    QString mk3Parameter() const;
    QString mbyParameter() const;
};
inline constexpr int MaxReactionMinutes = 999;

// [System] "AdjustChannel" + N + "To100" / "To0", the raw 100 % and 0 % values of channel N (1..8).
QString AdjustKey(int channel, bool hundred);
inline constexpr int AdjustChannels = 8;

// One [System] key to write: integer keys as integers, the others as texts.
struct SettingWrite {
    QString key;
    std::variant<int, QString> value;
    bool operator==(const SettingWrite &) const = default;
};
// Writes the keys in order; false when one could not be written (MyReg has logged why).
bool WriteSystemSettings(const QList<SettingWrite> &writes);
// What both dialogs show when their settings could not be written; they stay open.
inline QString SaveFailedText() { return QStringLiteral("设置保存失败！请检查SysSetup.ini是否可以写入。"); }

// The instrument chosen in the dialog, from the stored value to what OK writes.
class DeviceChoice
{
public:
    // What the dialog shows for a stored DeviceIndicator (as its text). Without a whole number (none stored) it
    // shows what the main window then works with, the four-channel tester (DefaultDeviceIndicator); a number
    // outside 0..36 shows as 0. The internal card can be shown only where its ports can be used; elsewhere a stored
    // 0 shows the four-channel tester on "COM1".
    static DeviceChoice Opened(const QString &storedIndicator, bool adCardUsable);

    bool other() const { return other_; }  // "其他仪器设备" checked
    int listRow() const { return listRow_; }  // -1: no entry selected
    Radio radio() const { return other_ ? Radio::None : radio_; }
    bool radioEnabled(Radio radio) const { return radio != Radio::Inner || adCardUsable_; }
    bool seriesButtonsEnabled() const { return radio() == Radio::FourChannelsSeries; }
    bool portListEnabled() const { return radio() != Radio::Inner; }
    // Opening fell back from the internal card: the port list shows "COM1".
    bool com1Fallback() const { return com1Fallback_; }
    // A stored value no control of the dialog can store (30, 31, 33-36): OK writes it back, and leaves the adjust
    // keys as they are, until the user chooses an instrument.
    std::optional<int> keptIndicator() const { return kept_; }
    Panel panel() const;

    // The user's choices. Checking "其他仪器设备" unchecks the radios; unchecking it checks the four-channel tester.
    void setOther(bool checked);
    void clickRadio(Radio radio);
    void selectRow(int row);

    struct Confirmed {
        // Nothing is written and the dialog stays open: "其他仪器设备" without an entry ("请选择其他仪器的类型!"), or a
        // serial port that is neither COMn nor a device path (badPort, PortRefusedText()).
        bool refused = false;
        bool badPort = false;
        QList<SettingWrite> writes;
        bool restartNotice = false;
    };
    Confirmed confirm(const DeviceValues &values) const;

private:
    bool other_ = true;
    int listRow_ = 0;
    Radio radio_ = Radio::None;
    bool adCardUsable_ = false;
    bool com1Fallback_ = false;
    std::optional<int> kept_;
};

// The serial ports offered: "COM1" to "COM8", then the system's serial devices that are none of those, then a
// stored name found in neither (so that opening and confirming never changes the port). A blank stored name
// selects "COM1". The user may also type a port: "COM" and a number (COMn is /dev/ttyS(n-1)), or the path of a
// serial device, such as /dev/ttyUSB0 or the stable name of an adapter under /dev/serial/by-id/.
bool PortNameUsable(const QString &name);
QString PortRefusedText();
struct PortList {
    QStringList names;
    int selected = 0;
};
PortList PortListFor(const QStringList &systemPorts, const QString &stored);

// What the dialog learns from the system.
struct SystemFacts {
    bool adCardUsable = false;
    QStringList serialPorts;   // device paths
    QString systemLabel;       // "系统:" + the distribution
    QString versionLabel;      // "版本号:" + the kernel version
    static SystemFacts Current();
};

// The [KHBSTOption] settings of the KHB ST-360 reader: the measurement (list position), the two filters (list
// positions, stored + 1; -1 selects nothing) and the three times, stored "HH:nn:ss".
struct KHBSTSettings {
    static QString Section() { return QStringLiteral("KHBSTOption"); }
    static const QStringList &Measurements();  // 单波长检测, 双波长检测, 双时法检测, 动力学检测
    static const QStringList &Filters();       // 405 .. 690

    int measurement = 0;
    int filter1 = -1;
    int filter2 = -1;
    QTime interval, delay, whole;

    // Values that cannot be shown (a measurement outside 0..3, a filter outside 1..8, a time that is no time)
    // take the defaults.
    static KHBSTSettings Read();
    bool Write() const;

    struct Visible {
        bool filter2, interval, delay, whole;
    };
    static Visible VisibleFor(int measurement);
};

}  // namespace DeviceOptionsRules
