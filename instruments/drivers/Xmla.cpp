/*
 * Decodes the tester's character-pair value frames into channel readings. It drives the tester
 * with the YXXPR-8T poll train, resent after every block while a channel is open.
 */
#include "instruments/drivers/Xmla.h"

#include "foundation/text/NumberText.h"
#include "instruments/drivers/Bytes.h"
#include "instruments/drivers/Yxxpr8t.h"

#include <array>

namespace Xmla {

uint8_t pairByte(uint8_t c1, uint8_t c2)
{
    // Example: the characters "3" and ":" (51 and 58) give 816 + 58 - 48 = 826, and 826 mod 256 =
    // 58, which is hex 3A. The 768 that comes from the high character's 48 drops out as a multiple
    // of 256.
    return uint8_t((c1 * 16 + c2 - 48) % 256);
}

std::optional<QVector<double>> parse(std::span<const uint8_t> block)
{
    // Value i reads characters 8i to 8i + 7. So 8 values use the first 64 bytes and 16 values the
    // first 128, with 0D as the last byte.
    const size_t count = block.size() == 65 ? 8 : block.size() == 129 ? 16 : 0;
    if (count == 0 || block.back() != 0x0D)
        return std::nullopt;
    QVector<double> values;
    for (size_t i = 0; i < count; ++i) {
        std::array<uint8_t, 4> bytes{};
        for (size_t j = 0; j < 4; ++j)
            bytes[j] = pairByte(block[8 * i + 2 * j], block[8 * i + 2 * j + 1]);
        const auto value = Bytes::finite(Bytes::beFloat(bytes, 0));
        if (!value)
            break;
        values << NumberText::rounded(*value, 3);
    }
    return values;
}

}  // namespace Xmla

void XmlaDriver::openChannel(DriverHost &host, int channel)
{
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    if (first)
        host.sendPaced(Yxxpr8t::pollTrain());
}

void XmlaDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    if (const auto values = Xmla::parse(block)) {
        for (int i = 0; i < values->size(); ++i)
            if (host.isChannelOpen(i + 1))
                host.reportReading(i + 1, (*values)[i]);
    } else {
        host.refuseBlock(block);
    }
    if (host.openChannelCount() > 0)
        host.sendPaced(Yxxpr8t::pollTrain());
}

std::unique_ptr<Driver> makeXmlaDriver(TDriverType)
{
    return std::make_unique<XmlaDriver>();
}
