#pragma once
// YXXPR-8T eight-channel tester (9600 baud): live values and the stored records.
//
// Commands: connect "RSc" 00 0D, read "RT" 0D, blank (control measurement) "RB" 0D, load request "CC" 0E. The poll
// is connect, 10 ms, read; the first channel opened starts it, and after every block it goes out again while any
// of channels 1 to 8 is open (the tester window polls by itself and opens none).
// Record commands, numbered 1 to 1001, 7 bytes each: 1-9 are "RE" 01 (80 + k) 00 10 0D for k = 0..8; 10-1001 are
// "RE" b (16 * k) 00 10 0D for b = 2..63 and, inside, k = 0..15.
//
// Blocks (one block is one frame):
//   2 bytes "R" 0D, or 3 bytes whose first is not "R" and whose last is 0D: a command succeeded.
//   33 bytes ending 0D: eight BE floats at 0, 4, .. 28. Value i, rounded to 3, is channel i's reading when the
//     channel is open; the eight unrounded values go to OnReceiveYXXPR8TData (the tester window's intensities). A
//     value that is no number ends the frame, and the window gets nothing of it.
//   17 bytes ending 0D, while a record read runs: byte 1 FF is an empty record (result -1); otherwise a BCD date in
//     bytes 1-5 and a BE float in bytes 7-10 rounded to 3. Either goes out as onReceiveCheckResult with the number
//     k * 100 + (k mod 8) + 1 for the current record k; then the next record of the range is asked for.
//   Any other block, and a record reply while no record read runs, is counted as refused.
//   A record number outside 1..1001 is not asked for: it is reported as an empty record on the next turn of the
//   event loop, so that a caller counting the range's results sees each of them.
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>
#include <variant>

namespace Yxxpr8t {
inline constexpr int FirstRecord = 1;
inline constexpr int LastRecord = 1001;
inline constexpr int PollPauseMs = 10;

QByteArray connectCommand();
QByteArray readCommand();
QByteArray blankCommand();
QByteArray loadRequest();
PacedTrain pollTrain();
// Nothing for a number outside 1..1001.
std::optional<QByteArray> recordCommand(int k);
int recordNumber(int k);
// The date that goes with an empty record (day 0).
QDateTime emptyRecordDate();

bool isCommandSuccess(std::span<const uint8_t> block);
// The values of a 33-byte frame up to the first that is no number; nothing when the block is no such frame.
std::optional<QVector<double>> parseValues(std::span<const uint8_t> block);

struct EmptyRecord {};
struct Record {
    double value;  // rounded to 3
    QDateTime date;
};
struct UnreadableRecord {};
using RecordReply = std::variant<EmptyRecord, Record, UnreadableRecord>;
// Nothing when the block is no 17-byte record reply.
std::optional<RecordReply> parseRecord(std::span<const uint8_t> block);
}  // namespace Yxxpr8t

class Yxxpr8tDriver : public Driver
{
public:
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

    // Asks for the records first..last, one after the other as the replies come.
    void readRecords(DriverHost &host, int first, int last);
    int currentRecord() const { return current_; }

private:
    void askNext(DriverHost &host);
    void report(DriverHost &host, double value, const QDateTime &date, int k);

    int current_ = 1;
    int last_ = 0;
    int read_ = 0;  // which read a deferred empty report belongs to
};

std::unique_ptr<Driver> makeYxxpr8tDriver(TDriverType type);
