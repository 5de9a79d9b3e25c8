/*
 * Polls the sixteen-channel tester and turns each reply frame into per-channel readings.
 * openChannel starts the poll when the first channel opens. After that, receiveBlock answers every
 * block with the next poll while any channel stays open, so polling keeps itself going.
 */
#include "instruments/drivers/SafeDa.h"

#include "foundation/settings/AppError.h"
#include "foundation/text/NumberText.h"
#include "instruments/drivers/Plate.h"

namespace SafeDa {

namespace {
constexpr size_t TextStart = 12;
}

QByteArray pollCommand()
{
    return QByteArray("SAFEDA 0\x0A\x0D", 10);
}

bool isFrame(std::span<const uint8_t> block)
{
    return Plate::startsWith(block, "SafeDA 16");
}

QStringList texts(std::span<const uint8_t> block)
{
    QStringList result;
    QString text;
    // The loop stops before the last byte. A text that no blank or 0D closes is never added.
    for (size_t at = TextStart; at + 1 < block.size(); ++at) {
        const uint8_t c = block[at];
        if (c == ' ' || c == 0x0D) {
            result << text;
            text.clear();
        } else {
            text += QLatin1Char(char(c));
        }
    }
    return result;
}

}  // namespace SafeDa

void SafeDaDriver::openChannel(DriverHost &host, int channel)
{
    // The count is taken before opening, so only the first channel sends a poll; later channels
    // join the running cycle.
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    if (first)
        host.send(SafeDa::pollCommand());
}

void SafeDaDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    if (SafeDa::isFrame(block)) {
        const QStringList texts = SafeDa::texts(block);
        for (int i = 0; i < texts.size(); ++i) {
            const int channel = i + 1;
            if (!host.isChannelOpen(channel) || !host.validChannel(channel))
                continue;
            const auto value = NumberText::toDouble(texts[i]);
            if (!value) {
                host.reportError(AppError::InvalidNumber(texts[i]).message());
                // Stops at the first open channel whose text is bad; the channels after it get
                // nothing from this frame.
                break;
            }
            host.reportReading(channel, *value);
        }
    } else {
        host.refuseBlock(block);
    }
    if (host.openChannelCount() > 0)
        host.send(SafeDa::pollCommand());
}

std::unique_ptr<Driver> makeSafeDaDriver(TDriverType)
{
    return std::make_unique<SafeDaDriver>();
}
