/*
 * Builds and parses the frames of the four- and eight-channel testers and drives them through one
 * exchange. Opening the first channel clears the learnt address and asks for it. The address reply
 * stores the address on the host and sends the first poll. From then on, each block sends the next
 * poll before its data frame is read. A 26-byte block is taken as a finished result in every
 * state, ahead of any other parsing. A channel's reading is the mean of its values over the
 * NumPerGet rows of a frame.
 */
#include "instruments/drivers/FourChannels.h"

namespace FourChannels {

// An unknown type falls back to the first layout: four channels with 8-byte rows.
const Layout &layoutOf(TDriverType type)
{
    for (const Layout &layout : layouts)
        if (layout.type == type)
            return layout;
    return layouts[0];
}

QByteArray addressRequest()
{
    return QByteArrayLiteral("[RS]");
}

QByteArray pollFrame(uint8_t address, int numPerGet)
{
    const char frame[6] = {'[', 'S', char(address), 'C', char(numPerGet), ']'};
    return QByteArray(frame, sizeof frame);
}

std::optional<uint8_t> parseAddressReply(std::span<const uint8_t> block)
{
    if (block.size() < 4 || block[0] != '[' || block[1] != 'R' || block[2] != 'S')
        return std::nullopt;
    return block[3];
}

std::optional<DataFrame> parseDataFrame(std::span<const uint8_t> block, const Layout &layout, int numPerGet)
{
    // The exact length rejects a frame of the other layout or of another NumPerGet; e.g. four
    // channels with NumPerGet 3 need 3*8+6 = 30 bytes. The numPerGet check also keeps the division
    // below from dividing by zero.
    if (numPerGet <= 0 || block.size() != size_t(numPerGet) * layout.rowSize + 6 || block[0] != '['
        || block[1] != 'S')
        return std::nullopt;
    DataFrame frame{block[2], layout.channels, {}};
    for (int i = 0; i < layout.channels; ++i) {
        double sum = 0;
        for (int row = 0; row < numPerGet; ++row) {
            // Rows start at byte 6, and channel index i sits at 2i within its row; e.g. row 1,
            // index 2 of an 8-byte row is byte 6+8+4 = 18.
            const size_t at = 6 + size_t(row) * layout.rowSize + 2 * size_t(i);
            sum += block[at] * 256.0 + block[at + 1];
        }
        frame.means[i] = sum / numPerGet;
    }
    return frame;
}

std::optional<FinishedResult> parseFinishedResult(std::span<const uint8_t> block)
{
    if (block.size() != FinishedResultLength)
        return std::nullopt;
    // Bytes 9-10 are big-endian tenths; e.g. 0x01 0x2C gives 300 / 10 = 30.0.
    FinishedResult result{(block[9] * 256 + block[10]) / 10.0, std::nullopt};
    // QDate rejects an impossible month or day, which leaves date empty so reportFinishedResult
    // falls back to today.
    const QDate date(2000 + block[17], block[18], block[19]);
    if (date.isValid())
        result.date = date;
    return result;
}

void reportFinishedResult(DriverHost &host, std::span<const uint8_t> block)
{
    const auto finished = parseFinishedResult(block);
    // Nothing is raised for a block of the wrong length or when no handler is set.
    if (!finished || !host.events().onReceiveCheckResult)
        return;
    const QDate date = finished->date.value_or(host.now().date());
    // Every finished result goes out at midnight with channel -1.
    host.events().onReceiveCheckResult(finished->result, QDateTime(date, QTime(0, 0)), -1);
}

}  // namespace FourChannels

void FourChannelsDriver::openChannel(DriverHost &host, int channel)
{
    // The count is read before this channel is marked, so only the first channel to open asks for
    // the address.
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    if (!first)
        return;
    addressKnown_ = false;
    host.send(FourChannels::addressRequest());
}

void FourChannelsDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    // Every block resets the count, refused ones included.
    host.resetRetryCount();
    if (block.size() == FourChannels::FinishedResultLength) {
        FourChannels::reportFinishedResult(host, block);
        return;
    }
    const auto frame = FourChannels::parseDataFrame(block, layout_, host.numPerGet());
    // The poll goes out before the frame is checked, so a bad block costs one reading but never
    // stops the polling.
    if (addressKnown_) {
        host.send(FourChannels::pollFrame(host.testerAddress(), host.numPerGet()));
        if (!frame) {
            host.refuseBlock(block);
            return;
        }
        // A valid frame from another address is dropped without being counted as refused.
        if (frame->address != host.testerAddress())
            return;
        // means has eight slots, but only the first frame->channels of them are filled for this
        // layout.
        for (int channel = 1; channel <= frame->channels; ++channel)
            if (host.isChannelOpen(channel))
                host.reportReading(channel, frame->means[channel - 1]);
        return;
    }
    // Until the address is known, only an address reply moves on; a valid data frame in that state
    // is ignored without being refused.
    if (const auto address = FourChannels::parseAddressReply(block)) {
        host.setTesterAddress(*address);
        addressKnown_ = true;
        host.send(FourChannels::pollFrame(*address, host.numPerGet()));
        return;
    }
    if (!frame)
        host.refuseBlock(block);
}

std::unique_ptr<Driver> makeFourChannelsDriver(TDriverType type)
{
    return std::make_unique<FourChannelsDriver>(type);
}
