#pragma once
// SF-510 microplate reader (19200 baud, odd parity), which also sends its finished results as text records.
//
// Frames are always 214 bytes: 3D 0D 01, the command byte, its parameters, zero bytes and an 8-bit sum of every
// byte before it; where the sum stands depends on the command:
//   read (09 01) and stop (09 00): the sum at byte 212, then one zero byte;
//   shake (02, mode 0-3, time code 00/05/10/15 hex for times 0-3): the sum at byte 213;
//   answer to the reader's 02 09 request: 03 01, the sum at byte 212, then a zero byte;
//   answer to the reader's 02 03 request: 05 and the read mode (00 or 01), 208 zeros, the sum at byte 213.
// A shake with a mode or time outside 0..3 sends nothing.
//
// State: command mode (set by a read, cleared by a stop; the reader's requests are answered only in it), the mode
// byte of the last read, and the read flag (a plate read runs; the watchdog ends a silent one with
// onReceiveNoneIn5Second).
//
// Blocks (one block is one frame):
//   A block whose last 15 characters are "TRANSFER FINISH" holds text records: decoded from GBK first (the second
//   byte of a Chinese character may be 52, an "R"), the last 16 characters dropped, split at every "R", the first
//   part dropped; each further non-empty part is a record of fields separated by ",". A record of fewer than 13
//   fields is ignored. StandardValue is field 11 when fields 11 and 12 are both numbers and 11 >= 12, else field 12.
//   Any other block first clears the read flag. A 214-byte block with byte 2 not 03 and byte 3 = 05 is the plate:
//   eight references (LE16 at byte 4 + 2m) and 96 raw values (LE16 at byte 20 + 2k, column by column), each clamped
//   to 1..65520; absorbance k = log10(reference[k mod 8] / raw k) rounded to three decimals, leaving row by row.
//   Otherwise, in command mode, the 214-byte requests 02 09 and 02 03 (bytes 2, 3) are answered.
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>

namespace SF510 {
inline constexpr int FrameLength = 214;
inline constexpr int Clamp = 65520;

QByteArray readCommand();
QByteArray stopCommand();
// Nothing for a mode or time outside 0..3.
std::optional<QByteArray> shakeCommand(int mode, int time);
QByteArray statusAnswer();                 // to 02 09
QByteArray modeAnswer(uint8_t mode);       // to 02 03

bool isTextBlock(std::span<const uint8_t> block);
// The 96 absorbances row by row; nothing when the block is no plate frame.
std::optional<QVector<double>> parsePlate(std::span<const uint8_t> block);

struct Record {
    QString sampleName, checkTime, sampleNo, checkProject, checkValue, checkUnit, standardValue, checkVerdict;
};
QList<Record> parseRecords(std::span<const uint8_t> block);
}  // namespace SF510

class SF510Driver : public Driver
{
public:
    // The commands, with the state they change (a read also counts as a sign of life for the watchdog).
    void read(DriverHost &host, uint8_t mode);
    void stop(DriverHost &host);

    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
    // A read that got no plate ends with onReceiveNoneIn5Second (what the handler leaves in StopAllChn is not used).
    bool silence(DriverHost &host, double elapsedMs) override;

    bool commandMode() const { return commandMode_; }
    uint8_t mode() const { return mode_; }
    bool reading() const { return reading_; }

private:
    bool commandMode_ = false;
    uint8_t mode_ = 0;
    bool reading_ = false;
};

std::unique_ptr<Driver> makeSF510Driver(TDriverType type);
