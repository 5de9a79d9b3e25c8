#pragma once
// MK-3 microplate reader (9600 baud, DTR on).
//
// Commands, each ending with 00 0A: link "R", read "P", stop "Q", shake speed "X1", "X2" or "X3" (speeds 0, 1, 2;
// other speeds send nothing), shake "Z" and the two characters of the shake time in seconds.
//
// Blocks (one block is one frame; other lengths are ignored):
//   4 bytes beginning "O": the command was taken.
//   5 bytes: byte 2 "1" the command was garbled on the way ("命令发送出现错误"), "3" the command is unknown
//   ("命令无效"); other codes are ignored.
//   592 bytes: the plate as text, row by row. Numbers are closed by a blank or a "-" (the reader writes
//   "0.456-0.789" for two values) and by byte 590 whatever it holds; CR and LF are skipped; the closing byte is not
//   kept. A number still open after byte 591 is dropped. Up to 96 numbers are kept in the reader's order; the count
//   says how many came, and places not filled are 0. A text that is not a number ends the plate with the error.
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>
#include <variant>

namespace MK3 {
inline constexpr int PlateTextLength = 592;

QByteArray linkCommand();
QByteArray readCommand();
QByteArray stopCommand();
// Nothing for a speed other than 0, 1, 2.
std::optional<QByteArray> shakeSpeedCommand(int speed);
QByteArray shakeCommand(const QString &seconds);

struct Plate {
    QVector<double> values;  // 96 places
    int count = 0;           // numbers read, at most 96
};
// The plate, or the conversion error's message for a text that is not a number; nothing for a block of another
// length.
std::optional<std::variant<Plate, QString>> parsePlateText(std::span<const uint8_t> block);

enum class Reply { Success, TransferError, InvalidCommand };
std::optional<Reply> parseReply(std::span<const uint8_t> block);
// The event text of an error reply.
QString replyText(Reply reply);
}  // namespace MK3

class MK3Driver : public Driver
{
public:
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeMK3Driver(TDriverType type);
