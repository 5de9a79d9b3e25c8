#include "instruments/drivers/Qeld.h"

#include "instruments/drivers/Bytes.h"

namespace Qeld {

const Layout &layoutOf(TDriverType type)
{
    for (const Layout &layout : layouts)
        if (layout.type == type)
            return layout;
    return layouts[0];
}

QByteArray pollCommand(const Layout &layout)
{
    return QByteArray(layout.poll, layout.pollLength);
}

std::optional<QVector<double>> parseLive(const Layout &layout, std::span<const uint8_t> block)
{
    if (block.size() != size_t(layout.frameLength) || block[0] != 0x03 || block[1] != layout.head)
        return std::nullopt;
    QVector<double> values;
    for (int i = 1; i <= Channels; ++i)
        values << Bytes::be16(block, size_t(layout.stride * i)) / layout.divisor;
    return values;
}

QByteArray liveFrame(const Layout &layout, const QVector<uint16_t> &raw)
{
    QByteArray frame(layout.frameLength, '\0');
    frame[0] = 0x03;
    frame[1] = char(layout.head);
    for (int i = 1; i <= Channels; ++i) {
        const uint16_t value = raw.value(i - 1);
        frame[layout.stride * i] = char(value >> 8);
        frame[layout.stride * i + 1] = char(value & 0xFF);
    }
    return frame;
}

}  // namespace Qeld

void QeldDriver::openChannel(DriverHost &host, int channel)
{
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    if (first)
        host.send(Qeld::pollCommand(layout_));
}

void QeldDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    receiveLive(host, block);
    pollAgain(host);
}

bool QeldDriver::receiveLive(DriverHost &host, std::span<const uint8_t> block)
{
    const auto values = Qeld::parseLive(layout_, block);
    if (!values)
        return false;
    for (int channel = 1; channel <= Qeld::Channels; ++channel)
        if (host.isChannelOpen(channel))
            host.reportReading(channel, (*values)[channel - 1]);
    return true;
}

void QeldDriver::pollAgain(DriverHost &host)
{
    if (host.openChannelCount() > 0)
        host.send(Qeld::pollCommand(layout_));
}

std::unique_ptr<Driver> makeQeldDriver(TDriverType type)
{
    return std::make_unique<QeldDriver>(type);
}
