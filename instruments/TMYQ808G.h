#pragma once
// The 808G multi-item food-safety tester over raw USB bulk transfers: read its stored records, set its clock, set
// the check-unit name it prints. Each operation opens the device, does its exchange and closes it again.
//
// Device 0471:0222, configuration 1, interface 0; commands go to bulk endpoint 0x02, answers come from 0x82.
// Every command and every answer is 16 bytes; bytes not listed are zero:
//   length query      "DU"                                   5000 ms write and read
//   block request i   08 "#" i (unsigned 32-bit LE)          50 ms write and read
//   check unit 1      "31", 12 bytes of the GBK name         5000 ms (cut without splitting a character)
//   check unit 2      "32", 14 blanks                        5000 ms
//   clock 1           "33", "YY/MM/DD"                       50 ms
//   clock 2           "34", "HH:NN:SS"                       50 ms
// The length answer holds the data length L in its first four bytes (LE). Block i answers the data from i * 16 on;
// blocks 0 to L div 16 are requested, the last supplying the remaining L - i * 16 bytes (none when 16 divides L).
//
// Data: a header of 417 bytes (not interpreted), then (L - 417) div 130 records of 130 bytes; trailing bytes are
// ignored. Record fields (offset, length), 8-bit GBK text read in full: machine number (1, 7), sample number (8, 5),
// sample name (13, 20), check item (33, 20), result (53, 15), judgement (68, 7), date and time (75, 20),
// stall number (107, 6), weight (113, 7), handling (120, 10). A field's text ends at its first zero byte; blanks
// are kept.
//
// Record date: counting the date field's bytes from 1, year "20" + bytes 1-2, month 4-5, day 7-8; the record time
// adds hour 10-11 and minute 14-15, seconds 0. A part that is no number, or numbers that make no calendar date or
// time, give the date (or date and time) of now.
//
// Failures: a transfer of the read that fails or times out, or a length answer that is short or beyond
// MaxDataLength, ends the read with TransferFailed and reports nothing, as the data would hold bytes never read.
// An answer that supplies no byte (the last block when 16 divides L) cannot leave anything unread, so its failure
// does not count.
#include "instruments/links/UsbBulkTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace TMYQ808G {
inline constexpr quint16 VendorId = 0x0471;
inline constexpr quint16 ProductId = 0x0222;
inline constexpr int Configuration = 1;
inline constexpr int Interface = 0;
inline constexpr int EndpointOut = 0x02;
inline constexpr int EndpointIn = 0x82;
inline constexpr int PacketSize = 16;
inline constexpr int LongTimeoutMs = 5000;   // length query, check unit
inline constexpr int ShortTimeoutMs = 50;    // blocks, clock
inline constexpr int HeaderLength = 417;
inline constexpr int RecordLength = 130;
inline constexpr int UnitNameBytes = 12;
// The most data a read accepts: far beyond the tester's memory, and still a read of minutes, not of days.
inline constexpr quint32 MaxDataLength = 4 * 1024 * 1024;

// Result codes of the operations.
inline constexpr int Done = 0;
inline constexpr int NotFound = -1;             // no 808G, or it cannot be opened
inline constexpr int ConfigurationFailed = -2;
inline constexpr int InterfaceFailed = -3;
inline constexpr int SendFailed = -4;           // check unit and clock
inline constexpr int NoRecord = -5;             // data of 417 bytes or less
inline constexpr int TransferFailed = -6;       // a failed or short transfer of the read

QByteArray lengthQuery();
QByteArray blockRequest(quint32 block);
QByteArray checkUnitPart1(const QString &unitName);
QByteArray checkUnitPart2();
QByteArray clockPart1(const QDateTime &now);
QByteArray clockPart2(const QDateTime &now);

// L from the answer to the length query; nothing when the answer is shorter than four bytes.
std::optional<quint32> parseLength(std::span<const uint8_t> answer);
// How many block requests a length takes, and how many records it holds.
quint32 blockCount(quint32 length);
int recordCount(quint32 length);
}  // namespace TMYQ808G

// One stored record: each field's raw bytes in full.
struct DataRecord {
    QByteArray MachNo, SampleNo, SampleName, CheckItem, Result, JudgeResult, CheckDate, StallNo, Weight, DealWay;

    // A field as text: GBK up to its first zero byte, blanks kept.
    static QString Text(const QByteArray &field);
    // 130 bytes; nothing for any other size.
    static std::optional<DataRecord> Decode(std::span<const uint8_t> bytes);
    // "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss" by the record-date rule.
    QString RecordDate(const QDateTime &now) const;
    QString RecordTime(const QDateTime &now) const;
};

using TOnReceiveData = std::function<void(const uint8_t *Data, int Length)>;
using TOnReceiveRec = std::function<void(const DataRecord &MyRecord)>;

class TTMYQ808G
{
public:
    // Without a transport the tester is reached through libusb.
    explicit TTMYQ808G(std::shared_ptr<UsbBulkTransport> transport = {});

    TOnReceiveData OnReceiveData;
    TOnReceiveRec OnReceiveRec;

    // Reads all data, raises OnReceiveData with it, then OnReceiveRec for every record dated on or after the
    // since-date (blanks around it ignored; empty: every record).
    int ReadRecords(const QString &sinceDate);
    // Sends the two check-unit commands with the name's first 12 bytes.
    int SetCheckUnit(const QString &unitName);
    // Sends the two clock commands with the computer's date and time.
    int SetClock();

private:
    int readRecords(const QString &since);
    bool send(const QByteArray &command, int timeoutMs);
    // Up to 16 answer bytes; nothing when the transfer failed.
    std::optional<QByteArray> receive(int timeoutMs);
    int readFailed(const QString &what);

    std::shared_ptr<UsbBulkTransport> transport_;
};
