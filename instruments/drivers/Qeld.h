#pragma once
// QELD multi-function testers: the 24-channel live values of QELDSJ (9600 baud) and QELD24C (115200 baud).
//
// Poll: QELDSJ 03 28 2B; QELD24C 03 A2 00 03 01 00 60 C3. The first channel opened sends it, and after every block it
// goes out again while any of channels 1 to 24 is open.
// Frames: QELDSJ exactly 51 bytes beginning 03 28, channel i (1-24) the BE 16-bit value at bytes 2i, 2i+1, raw;
// QELD24C exactly 99 bytes beginning 03 A2, channel i the BE 16-bit value at bytes 4i, 4i+1 divided by 100. Each is
// reported when its channel is open. (The QELD24C's other 03 A2 frames are its stored records.) A block that is
// none of the driver's frames (live, count or record, as below) is counted as refused.
//
// Stored records (QELDTEN 9600 baud, QELD24C). Every command ends with the xor of all bytes before it. A read keeps
// its date range; a record is used only when from <= its time <= to. Item names: table A by code; the QELD24C
// takes table B of its byte 3 instead when that code is in table B. Sample numbers "0" and "65280" are skipped.
// QELDTEN: the read sends 03 12 11; the count reply 03 12 hi lo .. raises OnQELDTENLinkSuccess(count), then
//   record i (0..255 only: the tester numbers its requests with one byte, so higher records cannot be asked for
//   without asking the first ones again) is asked with 03 10 00 i xor, each request followed by 500 ms, through
//   the paced queue; OnQELDTENReceiveComplete(0) follows the last pause. When records were left out it is not
//   raised (nobody is offered to clear a memory that was not read whole): OnQELDTENRecordsLeft(count, record
//   replies received since the count) follows instead. A record reply begins 03 10 and is longer than 14 bytes: item code byte 4, time
//   2000+byte 5, month .. second bytes 6-10, byte 11 the length of the 8-byte entries that follow from byte 12:
//   sample number BE16 at entry 0-1; pesticide value (e4 * 256 + e5) / 10, skipped when e4 is FF; other items the
//   signed BE32 at entry 4-7 / 100.
// QELD24C: the read sends 03 A2 40 40 00 00 02 A3 and sets the total to 0. A count reply (5 bytes 03 A2 hi lo ..,
//   not taken as one while exactly 2 bytes of a record are missing) raises OnQELDTENLinkSuccess(count); the first
//   one with records sets the total and asks 03 A2 40 50 hi lo 02 xor for start count + 1; later ones add to the
//   total and ask for it in blocks of 200 (C8), each followed by 500 ms, then the rest. Other 03 A2 blocks carry
//   records: AA, BE16 length L counted from the AA. A record may end in the next block: while one is pending with
//   r bytes missing, a block whose byte 2 is not AA and which is r + 4 bytes long or has AA at byte r + 3 gives its
//   bytes 2 .. r + 1 to it, and the scan goes on at byte r + 3 (else the pending record is dropped and the scan
//   starts at byte 2). The scan moves one byte on where no AA begins a record. Record (from the AA): item codes
//   bytes 4 (A) and 3 (B), time 2000+byte 6, month .. second bytes 7-11, entries from byte 12, (L - 12) div 8 of
//   them ((L - 5) div 8 when L < 12), at least one: pesticide (e4 * 256 + e5) / 10, skipped when e5 is FF; other
//   items only when BE16 at entry 2-3 is at most 4000, the BE float at entry 4-7 rounded to 3. A record that does
//   not read (no entry, no date, a value that is no number) is dropped whole.
#include "instruments/drivers/Driver.h"

#include <QDateTime>
#include <QVector>
#include <optional>

namespace Qeld {
struct Layout {
    TDriverType type;
    const char *poll;
    int pollLength;
    uint8_t head;       // frame byte 1
    int frameLength;
    int stride;         // channel i at stride * i
    double divisor;
};
inline constexpr int Channels = 24;
inline constexpr Layout layouts[] = {
    {TDriverType::QELDSJ, "\x03\x28\x2B", 3, 0x28, 51, 2, 1},
    {TDriverType::QELD24C, "\x03\xA2\x00\x03\x01\x00\x60\xC3", 8, 0xA2, 99, 4, 100},
    {TDriverType::QELDTEN, "", 0, 0x10, 0, 0, 1},  // no live values
};
const Layout &layoutOf(TDriverType type);

QByteArray pollCommand(const Layout &layout);
// The 24 readings of a live frame (index 0 is channel 1); nothing when the block is none.
std::optional<QVector<double>> parseLive(const Layout &layout, std::span<const uint8_t> block);

// ---- stored records
inline constexpr int RequestPauseMs = 500;
inline constexpr int TenRequestLimit = 256;
inline constexpr int BlockRecords = 200;
inline constexpr int PesticideCode = 0;

// Item name of a code in table A or table B; empty for another code.
QString itemNameA(int code);
std::optional<QString> itemNameB(int code);

// The command with its xor byte appended.
QByteArray withXor(const QByteArray &bytes);
QByteArray readCommand(TDriverType type);       // 03 12 11 (QELDTEN) or 03 A2 40 40 00 00 02 A3
QByteArray completeCommand();                   // 03 14 17
QByteArray tenRecordRequest(int index);         // 03 10 00 index xor
QByteArray blockRequest(int start, int count);  // 03 A2 40 50 hi lo count xor
// The QELDTEN requests of a count: records 0..min(count, 256) - 1, each followed by its pause.
PacedTrain tenRequestTrain(int count);
// The QELD24C block requests of a total.
PacedTrain blockRequestTrain(int total);

struct Result {
    QString project;
    QString time;  // "yyyy-MM-dd hh:mm:ss"
    QString sampleNo;
    double value;
    bool operator==(const Result &) const = default;
};
// The count of a count reply (QELDTEN 03 12, QELD24C 03 A2); nothing when the block is none.
std::optional<int> parseCount(uint8_t head, std::span<const uint8_t> block);
// The time of six bytes y m d h n s (year 2000 + y); nothing when it is no date.
std::optional<QDateTime> recordTime(std::span<const uint8_t> b, size_t at);
// A QELDTEN record reply: its results within [from, to]; nothing when the block is none or does not read.
std::optional<QList<Result>> parseTenRecord(std::span<const uint8_t> block, const QDateTime &from, const QDateTime &to);
// One whole QELD24C record from its AA: its results within [from, to]; nothing when it does not read.
std::optional<QList<Result>> decode24CRecord(std::span<const uint8_t> record, const QDateTime &from,
                                             const QDateTime &to);
}  // namespace Qeld

class QeldDriver : public Driver
{
public:
    explicit QeldDriver(TDriverType type)
        : layout_(Qeld::layoutOf(type))
    {
    }
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

    const Qeld::Layout &layout() const { return layout_; }
    // A stored-record read of the records from..to (texts the shared date format reads); false when a date does
    // not read (nothing is sent).
    bool readRecords(DriverHost &host, const QString &from, const QString &to);
    int recordTotal() const { return recordTotal_; }
    int pendingRemaining() const { return pendingRemaining_; }

protected:
    // A live frame: its open channels' readings; false when the block is none.
    bool receiveLive(DriverHost &host, std::span<const uint8_t> block);
    // The poll that follows every block while a channel is open.
    void pollAgain(DriverHost &host);

private:
    void receiveTen(DriverHost &host, std::span<const uint8_t> block);
    bool receive24CCount(DriverHost &host, std::span<const uint8_t> block);
    // False when the block is no 03 A2 block.
    bool receive24CRecords(DriverHost &host, std::span<const uint8_t> block);
    void decodePending(DriverHost &host, const QByteArray &record);
    void report(DriverHost &host, const QList<Qeld::Result> &results);

    const Qeld::Layout &layout_;
    QDateTime from_;
    QDateTime to_;
    int recordTotal_ = 0;
    int tenReplies_ = 0;  // QELDTEN record replies since the last count reply
    QByteArray pending_;
    int pendingRemaining_ = 0;
};

std::unique_ptr<Driver> makeQeldDriver(TDriverType type);
