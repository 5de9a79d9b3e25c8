#pragma once
// The vocabulary of the instrument component: driver types (their ordinal is stored in the settings as
// [System] DeviceIndicator, so the order and the values are a file format), port types, channel identifiers, the
// usage error and the event signatures that the component raises.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

enum class TDriverType : int {
    Inner = 0,
    Outer = 1,
    FourChannels = 2,
    FourChannelsSeries = 3,
    LiquidCrystal = 4,
    RP410 = 5,
    PR202 = 6,
    RCL200C2 = 7,
    Optizen2120 = 8,
    RuiXin2 = 9,
    RuiXin8 = 10,
    SPR88C = 11,
    SPR88 = 12,
    MK3 = 13,
    EightChannels = 14,
    YXXPR8T = 15,
    GDYN308S = 16,
    DNM9602 = 17,
    PR202C10 = 18,
    DNM9602OLD = 19,
    DG5033A = 20,
    KHBSt360 = 21,
    HZTM96H = 22,
    SF510 = 23,
    Optizen2120A = 24,
    ANC = 25,
    KRVZ517H = 26,
    QELDTEN = 27,
    XMLA = 28,
    GDYN106SD = 29,
    SAFTDAXT16KJ2 = 30,
    DY1000 = 31,
    QELD24C = 32,
    GDYNJN08 = 33,
    NORVEXM96 = 34,
    NORVEXPS = 35,
    QELDSJ = 36,
};
inline constexpr int DriverTypeCount = 37;

// Serial port, USB HID, UDP.
enum class TPortType : int { comm = 0, usb = 1, socket = 2 };

// The identifier passed with a channel reading: channels 1 to 8 map to Chn1..Chn8, every other channel to Chn1.
enum class TChannelID : int { Chn1 = 0, Chn2, Chn3, Chn4, Chn5, Chn6, Chn7, Chn8 };

// How a driver type reaches its instrument and which channels it measures on.
struct DriverTypeInfo {
    TDriverType type;
    const char *name;       // the member's name, as the settings and the device options show it
    enum Link { Serial, AdCardAndSerial, FileImportAndSerial, Udp, SerialOrHid } link;
    int baudRate;           // serial speed; types whose speed was left unchanged get the speed of a fresh run
    bool oddParity;
    bool dtr;
    int firstChannel;       // 0 when the type has no channels
    int lastChannel;        // for a series: channels per tester (the range grows with SeriesDriverNum)
    bool series;
    quint16 hidVendor;      // the HID device claimed over USB (0/0: none)
    quint16 hidProduct;
};

const DriverTypeInfo &driverTypeInfo(TDriverType type);
QString driverTypeName(TDriverType type);
// The type of a stored ordinal; nothing for a number outside 0..36.
std::optional<TDriverType> driverTypeFromOrdinal(int ordinal);
// The ordinal the program works with while [System] DeviceIndicator holds no whole number: the four-channel tester.
inline constexpr int DefaultDeviceIndicator = 2;

// A usage error of the component. Its texts are English and fixed (callers compare and translate them).
class ECheckdateError : public std::runtime_error
{
public:
    explicit ECheckdateError(const QString &message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString &message() const { return message_; }

private:
    QString message_;
};

// Event signatures. A handler that gets a reference may write back; the component reads the value afterwards.
using TReceiveCheckdataEvent =
    std::function<void(int Achannel, TChannelID AchannelID, double &XValue, double &YValue)>;
using TReceiveCheckResultEvent = std::function<void(double AResult, const QDateTime &ADate, int ANo)>;
using TOvertimeNoReceivedataEvent = std::function<void(double APassedMilSecond, bool &StopAllChn)>;
using TRSComDataEvent =
    std::function<void(const uint8_t *Buffer, uint16_t BufferLength, const QString &AComData, bool IsReceive)>;
using TSeriesDriverSetResultEvent = std::function<void(int DriverNum, bool SetResult)>;
using TSeriesDriverDropEvent = std::function<void(int DriverNum, bool &StopChannelofThis)>;
using TOptizen2120LinkState = std::function<void(bool LinkState)>;
using TReceiveOptizen2120Data = std::function<void(const QString &CheckItem, const QString &Channel,
                                                   const QString &CheckData, const QString &DataUnit)>;
using TReceiveOptizen2120Unit = std::function<void(const QString &DataUnit)>;
using TNoArgumentEvent = std::function<void()>;
using TReceiveSPR88CData = std::function<void(const QVector<double> &CheckData)>;
using TStringsDataEvent = std::function<void(const QStringList &CheckData, int CheckDataLength)>;
using TValuesDataEvent = std::function<void(const QVector<double> &CheckData, int CheckDataLength)>;
using TErrorTextEvent = std::function<void(const QString &AErrText)>;
using TReceiveYXXPR8TData = std::function<void(const QVector<double> &CheckData)>;
using TReceiveSF510Data = std::function<void(const QString &SampleName, const QString &CheckTime,
                                             const QString &SampleNo, const QString &CheckProject,
                                             const QString &CheckValue, const QString &CheckUnit,
                                             const QString &StandardValue, const QString &CheckVerdict)>;
using TReceiveQELDTENCheckData = std::function<void(const QString &CheckProject, const QString &CheckTime,
                                                    const QString &SampleNo, double CheckValue)>;
using TRecordCountEvent = std::function<void(int CheckRecordNums)>;
using TReceiveANCCheckData = std::function<void(const QString &CheckProject, const QString &CheckTime,
                                                const QString &SampleNo, const QString &CheckValue)>;
using TReceiveDY1000CheckData =
    std::function<void(const QString &CheckTime, const QString &SampleNo, const QString &CheckValue)>;
using TReceiveNORVEXM96Result = std::function<void(
    const QString &CheckProject, const QString &CheckTime, const QString &SampleNo, const QString &CheckValue,
    const QString &CheckUnit, const QString &CheckVerdict, const QString &SampleName)>;
// Not one of the instrument's events: where a failure inside a receive handler or a timer tick is reported (the
// component also logs it). Blocks, reports and ticks never let an exception out.
using TInstrumentErrorEvent = std::function<void(const QString &Text)>;
// Not one of the instrument's events either: a QELDTEN read that ended with records left in the tester, with how
// many the tester holds and how many record replies came in.
using TRecordsLeftEvent = std::function<void(int Held, int Read)>;

// The 41 events in their published order; each is raised only when assigned.
struct TDATACheckerEvents {
    TReceiveCheckdataEvent onReceiveCheckdata;
    TReceiveCheckResultEvent onReceiveCheckResult;
    TOvertimeNoReceivedataEvent onReceiveNoneIn5Second;
    TRSComDataEvent onRSComData;
    TSeriesDriverSetResultEvent onSeriesDriverSetResult;
    TSeriesDriverDropEvent onSeriesDriverDrop;
    TOptizen2120LinkState OnOptizen2120State;
    TReceiveOptizen2120Data OnReceiveOptizen2120Data;
    TReceiveOptizen2120Unit OnReceiveOptizen2120Unit;
    TNoArgumentEvent OnReceiveSPR88CControl;
    TReceiveSPR88CData OnReceiveSPR88CData;
    TStringsDataEvent OnReceiveSPR88Data;
    TNoArgumentEvent OnReceiveSPR88DataEnd;  // declared, never raised
    TValuesDataEvent OnReceiveMK3Data;
    TNoArgumentEvent OnMK3CommandSuccess;
    TErrorTextEvent OnMK3CommandError;
    TErrorTextEvent OnReceiveMK3DataError;
    TReceiveYXXPR8TData OnReceiveYXXPR8TData;  // the eight values of every YXXPR-8T value frame
    TNoArgumentEvent OnYXXPR8TCommandSuccess;
    TValuesDataEvent OnReceiveGDYN3085Data;  // declared, never raised
    TNoArgumentEvent OnGDYN3085LinkSuccess;
    TStringsDataEvent OnReceiveGDYN3085LoadData;
    TValuesDataEvent OnReceiveDNM9602Data;
    TNoArgumentEvent OnDNM9602CommandInvalid;
    TNoArgumentEvent OnDNM9602Disconnect;
    TValuesDataEvent OnReceiveDG5033AData;
    TValuesDataEvent OnReceiveKHBST360Data;
    TValuesDataEvent OnReceiveHZTM96HData;
    TErrorTextEvent OnHZTM96HCommandError;
    TReceiveSF510Data OnReceiveSF510Data;
    TValuesDataEvent OnReceiveSF510CheckData;
    TReceiveQELDTENCheckData OnReceiveQELD10CheckData;
    TRecordCountEvent OnQELDTENLinkSuccess;
    TRecordCountEvent OnQELDTENReceiveComplete;
    TReceiveANCCheckData OnReceiveANCCheckData;
    TValuesDataEvent OnReceiveDataEvent;  // declared, never raised
    TReceiveDY1000CheckData OnReceiveDY1000CheckDataEvent;  // declared, never raised
    TNoArgumentEvent OnStartNORVEXM96Event;
    TValuesDataEvent OnReceiveNORVEXM96DataEvent;
    TReceiveNORVEXM96Result OnTReceiveNORVEXM96ResultEvent;
    TNoArgumentEvent OnLinkSuccessEvent;

    TInstrumentErrorEvent OnInstrumentError;
    TRecordsLeftEvent OnQELDTENRecordsLeft;
};
