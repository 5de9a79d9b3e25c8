/*
 * One driver reads blocks from two tester models. For the SPR-88C it handles acknowledgements and
 * blank-separated values; for the SPR-88 it handles framed result lines. The constructor fixes the
 * model from the driver type, and receiveBlock sends every block down that model's path to its
 * event.
 */
#include "instruments/drivers/Spr88.h"

#include "foundation/text/Gbk.h"
#include "foundation/text/NumberText.h"


namespace Spr88 {

namespace {
const QByteArray Spr88Finish = QByteArrayLiteral("TRANSFER FINISH");
}

bool isControl(std::span<const uint8_t> block)
{
    return block.size() == 9 && block[0] == 'R';
}

QVector<double> parseValues(std::span<const uint8_t> block)
{
    QVector<double> values(ValueCount, 0.0);
    int count = 0;
    QByteArray text;
    for (const uint8_t byte : block) {
        if (count == ValueCount)
            break;
        if (byte != ' ') {
            text += char(byte);
            continue;
        }
        const auto value = NumberText::toDouble(QString::fromLatin1(text));
        // count advances only for accepted numbers, so a text that is no number, or -1, leaves no
        // gap: the next value takes the same slot.
        if (value && *value != -1.0)
            values[count++] = *value;
        text.clear();
    }
    return values;
}

std::optional<QStringList> parseLines(std::span<const uint8_t> block)
{
    const QByteArray bytes(reinterpret_cast<const char *>(block.data()), qsizetype(block.size()));
    const bool resultBlock = (block.size() > 30 && block[0] == 'B') || bytes.contains(Spr88Finish);
    if (!resultBlock)
        return std::nullopt;
    QStringList lines;
    QByteArray kept;
    // Starting at 2 keeps block[i - 1] always valid.
    for (size_t i = 2; i < block.size() && lines.size() < MaxLines; ++i) {
        const uint8_t byte = block[i];
        if (byte == 'B' || byte == 'T') {
            if (!kept.isEmpty())
                lines << Gbk::decode(kept);
            kept.clear();
            continue;
        }
        const bool afterB = block[i - 1] == 'B';
        const bool beforeT = i + 1 < block.size() && block[i + 1] == 'T';
        // Example: after a "B", the bytes 1, H, i, 2 followed by "T" keep "Hi". The 1 is dropped
        // because it follows the B, the 2 because it precedes the T, and the T closes the line.
        if (byte != 0 && !afterB && !beforeT)
            kept += char(byte);
    }
    return lines;
}

}  // namespace Spr88

Spr88Driver::Spr88Driver(TDriverType type)
    : modelC_(type == TDriverType::SPR88C)
{
}

void Spr88Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const TDATACheckerEvents &events = host.events();
    if (modelC_) {
        if (Spr88::isControl(block)) {
            if (events.OnReceiveSPR88CControl)
                events.OnReceiveSPR88CControl();
            return;
        }
        if (events.OnReceiveSPR88CData)
            events.OnReceiveSPR88CData(Spr88::parseValues(block));
        return;
    }
    const auto lines = Spr88::parseLines(block);
    if (!lines)
        host.refuseBlock(block);
    else if (events.OnReceiveSPR88Data)
        events.OnReceiveSPR88Data(*lines, int(lines->size()));
}

std::unique_ptr<Driver> makeSpr88Driver(TDriverType type)
{
    return std::make_unique<Spr88Driver>(type);
}
