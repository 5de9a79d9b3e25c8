#pragma once
// DNM-9602 microplate readers, the current model and the old one (2400 baud). One frame format; the command texts
// are a row of the table below.
//
// Commands: the link text, which also asks for the plate (the main window repeats it every 500 ms until the plate
// comes), and the release text.
//
// Replies are judged by their first six characters; blocks of five bytes or fewer are ignored.
//   "yesook" or "yesaok": the plate when the block is exactly 294 bytes (other lengths are ignored): 96 triples from
//   byte 6, value k = byte (6+3k) + (byte (7+3k) * 128 + byte (8+3k)) / 1000, in the reader's order.
//   "yes9ok" or "yesbok": the reader let go of the link.
//   anything else: the reader did not take the command.
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>

namespace DNM9602 {
inline constexpr int PlateFrameLength = 294;

struct Commands {
    TDriverType type;
    const char *link;
    const char *release;
};
inline constexpr Commands commandTable[] = {
    {TDriverType::DNM9602, "zhuoi", "zhu9i"},
    {TDriverType::DNM9602OLD, "cala@", "calb@"},
};
// The row of the type; the current model's for any other type.
const Commands &commandsOf(TDriverType type);
QByteArray linkCommand(TDriverType type);
QByteArray releaseCommand(TDriverType type);

enum class ReplyKind { Plate, Disconnect, Invalid };
struct Reply {
    ReplyKind kind;
    QVector<double> values;  // the 96 values of a plate
};
// Nothing for a block that is ignored.
std::optional<Reply> parseReply(std::span<const uint8_t> block);
}  // namespace DNM9602

class DNM9602Driver : public Driver
{
public:
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeDNM9602Driver(TDriverType type);
