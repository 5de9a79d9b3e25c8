/*
 * Drives an instrument whose channels come in groups of eight. Opening the first channel of a
 * group sends a poll for that group. Replies are a 2-byte link notice, 8-byte single readings that
 * are each acknowledged, or 35-byte group records, after which the last group read is polled again
 * while any channel stays open. A float x is reported as 100 * 10^-x.
 */
#include "instruments/drivers/NorvexPs.h"

#include "foundation/text/NumberText.h"
#include "instruments/drivers/Bytes.h"

#include <QVector>
#include <cmath>

namespace NorvexPs {

QByteArray groupPoll(int group)
{
    // Poll is 1C C3 followed by the group number.
    return QByteArray("\x1C\xC3", 2) + char(group);
}

QByteArray acknowledgement(int group, int index)
{
    // Only the low three bits of the index are sent, so 9 goes out as 1.
    return QByteArray("\x1C\xC1", 2) + char(group) + char(index & 7);
}

std::optional<double> reading(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    // x is rounded to three decimals first: 0.30103 becomes 0.301, and 100 * 10^-0.301 rounds to
    // 50.0.
    const auto value = Bytes::finite(std::pow(10.0, -NumberText::rounded(x, 3)) * 100);
    if (!value)
        return std::nullopt;
    return NumberText::rounded(*value, 2);
}

}  // namespace NorvexPs

void NorvexPsDriver::openChannel(DriverHost &host, int channel)
{
    // Channel 9 is in group 1, whose channels are 9..16; the poll goes out only when none of them
    // was open yet.
    const int group = (channel - 1) / 8;
    bool groupOpen = false;
    for (int c = 8 * group + 1; c <= 8 * group + 8; ++c)
        groupOpen = groupOpen || host.isChannelOpen(c);
    if (!groupOpen)
        host.send(NorvexPs::groupPoll(group));
    host.setChannelOpen(channel, true);
}

void NorvexPsDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    // Two bytes starting 1C are the link notice unless byte 1 is C2; 1C C2 matches no later branch
    // and is refused.
    if (block.size() == 2 && block[0] == 0x1C && block[1] != 0xC2) {
        linked_ = true;
        if (host.events().OnLinkSuccessEvent)
            host.events().OnLinkSuccessEvent();
        return;
    }
    if (block.size() < 2 || block[0] != 0x1C) {
        host.refuseBlock(block);
        return;
    }
    if (block[1] == 0xC1 && block.size() % 8 == 0) {
        for (size_t at = 0; at < block.size(); at += 8) {
            const int group = block[at + 2];
            const int index = block[at + 3];
            // Group 1, index 2 is channel 11.
            const int channel = 8 * group + index + 1;
            if (!host.isChannelOpen(channel) || !host.validChannel(channel))
                continue;
            const auto value = NorvexPs::reading(Bytes::beFloat(block, at + 4));
            // A value that is no number ends the block; channels before it keep their readings and
            // acknowledgements.
            if (!value)
                break;
            host.reportReading(channel, *value);
            host.send(NorvexPs::acknowledgement(group, index));
        }
        return;
    }
    // Each 35-byte record holds the group in byte 2 and eight big-endian floats in bytes 3-34.
    if (block[1] == 0xC3 && block.size() % 35 == 0) {
        int lastGroup = 0;
        bool stop = false;
        for (size_t at = 0; at < block.size() && !stop; at += 35) {
            const int group = block[at + 2];
            for (size_t i = 0; i < 8; ++i) {
                const int channel = 8 * group + int(i) + 1;
                if (!host.isChannelOpen(channel) || !host.validChannel(channel))
                    continue;
                const auto value = NorvexPs::reading(Bytes::beFloat(block, at + 3 + 4 * i));
                if (!value) {
                    stop = true;
                    break;
                }
                host.reportReading(channel, *value);
                // lastGroup is the group of the last reading reported. It stays 0 when nothing was
                // reported, so the next poll then asks for group 0.
                lastGroup = group;
            }
        }
        if (host.openChannelCount() > 0)
            host.send(NorvexPs::groupPoll(lastGroup));
        return;
    }
    host.refuseBlock(block);
}

std::unique_ptr<Driver> makeNorvexPsDriver(TDriverType)
{
    return std::make_unique<NorvexPsDriver>();
}
