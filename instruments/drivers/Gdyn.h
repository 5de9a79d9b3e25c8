#pragma once
// GDYN testers (9600 baud): GDYN-308S and GDYN-JN08 (eight channels, LE floats) and GDYN-106SD (six channels,
// BE floats). Commands end with sum0, the byte that makes every byte after the leading AA add up to 0 mod 256.
//
// 308S / JN08: opening a channel marks it (JN08 rebuilds its chain) and sends AA 02 04 (channel + 14) sum0, whether
// or not other channels are open. A reading frame begins AA 06 04 and is a whole number of 9-byte groups; a group
// carries the channel + 14 (decimal) in byte 3 and an LE float in bytes 4-7, rounded to 3. The 308S reports it for
// that channel when open; the JN08 for the channel its chain names when that one is open, else for the channel
// itself when open. The JN08 chain, rebuilt whenever a channel opens or closes: each open channel points to the
// next lower open channel, the lowest to the highest (1, 3, 5 open: 5 -> 3, 3 -> 1, 1 -> 5).
// 106SD: opening a channel marks it and sends AA 02 08 channel sum0. A reading frame is exactly 9 bytes AA 06 08,
// the channel in byte 3, a BE float in bytes 4-7, rounded to 3, reported when the channel is open.
// After a reading frame the next poll goes to the first open channel after the frame's (last group's) channel,
// wrapping after the last channel; nothing is sent when no channel is open. A value that is no number ends the
// frame (the poll still goes out).
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <array>
#include <optional>

namespace Gdyn {
struct Layout {
    TDriverType type;
    int channels;
    uint8_t kind;        // command and frame byte 2: 04 (308S, JN08) or 08 (106SD)
    uint8_t labelBase;   // channel label = channel + labelBase
    bool bigEndian;
    bool groups;         // frames are whole numbers of 9-byte groups (else exactly one)
    bool chain;          // JN08
};
inline constexpr Layout layouts[] = {
    {TDriverType::GDYN308S, 8, 0x04, 14, false, true, false},
    {TDriverType::GDYNJN08, 8, 0x04, 14, false, true, true},
    {TDriverType::GDYN106SD, 6, 0x08, 0, true, false, false},
};
const Layout &layoutOf(TDriverType type);

// AA 02 kind (channel + labelBase) sum0.
QByteArray pollCommand(const Layout &layout, int channel);

struct Group {
    int label;                    // the channel as the frame names it
    std::optional<double> value;  // nothing when no number
};
// The groups of a reading frame; nothing when the block is no reading frame.
std::optional<QVector<Group>> parseReading(const Layout &layout, std::span<const uint8_t> block);
// A reading frame of one group per (channel, value), as the tester sends it.
QByteArray readingFrame(const Layout &layout, const QList<std::pair<int, float>> &values);

// The JN08 chain of the open channels (index 1..8; 0 where a channel is closed).
std::array<int, 9> chainOf(const std::array<bool, 9> &open);
}  // namespace Gdyn

class GdynDriver : public Driver
{
public:
    explicit GdynDriver(TDriverType type)
        : layout_(Gdyn::layoutOf(type))
    {
    }
    void openChannel(DriverHost &host, int channel) override;
    void channelClosed(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

    const Gdyn::Layout &layout() const { return layout_; }
    int chainNext(int channel) const { return (channel >= 1 && channel <= 8) ? chain_[size_t(channel)] : 0; }

protected:
    // A reading frame: reports it and polls the next open channel; false when the block is none.
    bool receiveReading(DriverHost &host, std::span<const uint8_t> block);

private:
    void rebuildChain(DriverHost &host);

    const Gdyn::Layout &layout_;
    std::array<int, 9> chain_{};
};

std::unique_ptr<Driver> makeGdynDriver(TDriverType type);
