#include "instruments/drivers/Gdyn.h"

#include "foundation/NumberText.h"
#include "instruments/drivers/Bytes.h"

namespace Gdyn {

namespace {
constexpr size_t GroupLength = 9;
}

const Layout &layoutOf(TDriverType type)
{
    for (const Layout &layout : layouts)
        if (layout.type == type)
            return layout;
    return layouts[0];
}

QByteArray pollCommand(const Layout &layout, int channel)
{
    const QByteArray body = QByteArray(1, '\x02') + char(layout.kind) + char(channel + layout.labelBase);
    return '\xAA' + body + char(Bytes::sum0(body));
}

std::optional<QVector<Group>> parseReading(const Layout &layout, std::span<const uint8_t> block)
{
    const bool shape = layout.groups ? (!block.empty() && block.size() % GroupLength == 0)
                                     : block.size() == GroupLength;
    if (!shape || block[0] != 0xAA || block[1] != 0x06 || block[2] != layout.kind)
        return std::nullopt;
    QVector<Group> groups;
    for (size_t at = 0; at < block.size(); at += GroupLength) {
        const double raw = layout.bigEndian ? Bytes::beFloat(block, at + 4) : Bytes::leFloat(block, at + 4);
        Group group{block[at + 3] - layout.labelBase, std::nullopt};
        if (const auto value = Bytes::finite(raw))
            group.value = NumberText::rounded(*value, 3);
        groups << group;
    }
    return groups;
}

QByteArray readingFrame(const Layout &layout, const QList<std::pair<int, float>> &values)
{
    QByteArray frame;
    for (const auto &[channel, value] : values) {
        frame += QByteArray("\xAA\x06", 2) + char(layout.kind) + char(channel + layout.labelBase);
        frame += layout.bigEndian ? Bytes::beFloatBytes(value) : Bytes::leFloatBytes(value);
        frame += '\0';
    }
    return frame;
}

std::array<int, 9> chainOf(const std::array<bool, 9> &open)
{
    std::array<int, 9> chain{};
    int lowest = 0;
    int highest = 0;
    int previous = 0;
    for (int c = 1; c <= 8; ++c) {
        if (!open[size_t(c)])
            continue;
        if (!lowest)
            lowest = c;
        highest = c;
        chain[size_t(c)] = previous;
        previous = c;
    }
    if (lowest)
        chain[size_t(lowest)] = highest;
    return chain;
}

}  // namespace Gdyn

void GdynDriver::rebuildChain(DriverHost &host)
{
    if (!layout_.chain)
        return;
    std::array<bool, 9> open{};
    for (int c = 1; c <= 8; ++c)
        open[size_t(c)] = host.isChannelOpen(c);
    chain_ = Gdyn::chainOf(open);
}

void GdynDriver::openChannel(DriverHost &host, int channel)
{
    host.setChannelOpen(channel, true);
    rebuildChain(host);
    host.send(Gdyn::pollCommand(layout_, channel));
}

void GdynDriver::channelClosed(DriverHost &host, int)
{
    rebuildChain(host);
}

void GdynDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    receiveReading(host, block);
}

bool GdynDriver::receiveReading(DriverHost &host, std::span<const uint8_t> block)
{
    const auto groups = Gdyn::parseReading(layout_, block);
    if (!groups)
        return false;
    for (const Gdyn::Group &group : *groups) {
        if (!group.value)
            break;
        int target = 0;
        if (layout_.chain && host.isChannelOpen(chainNext(group.label)))
            target = chainNext(group.label);
        else if (group.label >= 1 && group.label <= layout_.channels && host.isChannelOpen(group.label))
            target = group.label;
        if (target)
            host.reportReading(target, *group.value);
    }
    const int last = groups->last().label;
    const int start = (last >= 1 && last <= layout_.channels) ? last % layout_.channels + 1 : 1;
    for (int step = 0; step < layout_.channels; ++step) {
        const int c = (start - 1 + step) % layout_.channels + 1;
        if (host.isChannelOpen(c)) {
            host.send(Gdyn::pollCommand(layout_, c));
            break;
        }
    }
    return true;
}

std::unique_ptr<Driver> makeGdynDriver(TDriverType type)
{
    return std::make_unique<GdynDriver>(type);
}
