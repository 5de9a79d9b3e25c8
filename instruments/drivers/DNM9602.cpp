/*
 * Looks up each reader model's command texts and turns reply blocks into plate, disconnect or
 * invalid events. parseReply classifies a block by its prefix, and receiveBlock forwards each kind
 * to its handler when one is set.
 */
#include "instruments/drivers/DNM9602.h"

#include "instruments/drivers/Plate.h"

namespace DNM9602 {

const Commands &commandsOf(TDriverType type)
{
    for (const Commands &row : commandTable)
        if (row.type == type)
            return row;
    // Any type not in the table gets the first row's commands.
    return commandTable[0];
}

QByteArray linkCommand(TDriverType type)
{
    return QByteArray(commandsOf(type).link);
}

QByteArray releaseCommand(TDriverType type)
{
    return QByteArray(commandsOf(type).release);
}

std::optional<Reply> parseReply(std::span<const uint8_t> block)
{
    // Blocks of five bytes or fewer give nothing and are not refused, so no event follows.
    if (block.size() <= 5)
        return std::nullopt;
    if (Plate::startsWith(block, "yesook") || Plate::startsWith(block, "yesaok")) {
        // 294 bytes is 6 prefix bytes plus 96 three-byte values, so each triple read below lies
        // inside the block.
        if (block.size() != PlateFrameLength)
            return std::nullopt;
        Reply reply{ReplyKind::Plate, QVector<double>(Plate::Wells)};
        for (int k = 0; k < Plate::Wells; ++k)
            reply.values[k] = Plate::tripleValue(block, 6 + 3 * size_t(k));
        return reply;
    }
    if (Plate::startsWith(block, "yes9ok") || Plate::startsWith(block, "yesbok"))
        return Reply{ReplyKind::Disconnect, {}};
    // Any longer block with another prefix counts as a command the reader did not take.
    return Reply{ReplyKind::Invalid, {}};
}

}  // namespace DNM9602

void DNM9602Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const auto reply = DNM9602::parseReply(block);
    if (!reply)
        return;
    const TDATACheckerEvents &events = host.events();
    switch (reply->kind) {
    case DNM9602::ReplyKind::Plate:
        if (events.OnReceiveDNM9602Data)
            events.OnReceiveDNM9602Data(reply->values, Plate::Wells);
        break;
    case DNM9602::ReplyKind::Disconnect:
        if (events.OnDNM9602Disconnect)
            events.OnDNM9602Disconnect();
        break;
    case DNM9602::ReplyKind::Invalid:
        if (events.OnDNM9602CommandInvalid)
            events.OnDNM9602CommandInvalid();
        break;
    }
}

std::unique_ptr<Driver> makeDNM9602Driver(TDriverType)
{
    return std::make_unique<DNM9602Driver>();
}
