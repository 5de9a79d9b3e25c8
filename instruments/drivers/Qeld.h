#pragma once
// QELD multi-function testers: the 24-channel live values of QELDSJ (9600 baud) and QELD24C (115200 baud).
//
// Poll: QELDSJ 03 28 2B; QELD24C 03 A2 00 03 01 00 60 C3. The first channel opened sends it, and after every block it
// goes out again while any of channels 1 to 24 is open.
// Frames: QELDSJ exactly 51 bytes beginning 03 28, channel i (1-24) the BE 16-bit value at bytes 2i, 2i+1, raw;
// QELD24C exactly 99 bytes beginning 03 A2, channel i the BE 16-bit value at bytes 4i, 4i+1 divided by 100. Each is
// reported when its channel is open. (The QELD24C's other 03 A2 frames are its stored records.)
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>

namespace Qeld {
struct Layout {
    TDriverType type;
    const char *poll;
    int pollLength;
    uint8_t head;       // frame byte 1
    int frameLength;
    int stride;         // channel i at stride * i
    double divisor;
};
inline constexpr int Channels = 24;
inline constexpr Layout layouts[] = {
    {TDriverType::QELDSJ, "\x03\x28\x2B", 3, 0x28, 51, 2, 1},
    {TDriverType::QELD24C, "\x03\xA2\x00\x03\x01\x00\x60\xC3", 8, 0xA2, 99, 4, 100},
};
const Layout &layoutOf(TDriverType type);

QByteArray pollCommand(const Layout &layout);
// The 24 readings of a live frame (index 0 is channel 1); nothing when the block is none.
std::optional<QVector<double>> parseLive(const Layout &layout, std::span<const uint8_t> block);
// A live frame of 24 raw 16-bit values, as the tester sends it.
QByteArray liveFrame(const Layout &layout, const QVector<uint16_t> &raw);
}  // namespace Qeld

class QeldDriver : public Driver
{
public:
    explicit QeldDriver(TDriverType type)
        : layout_(Qeld::layoutOf(type))
    {
    }
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

    const Qeld::Layout &layout() const { return layout_; }

protected:
    // A live frame: its open channels' readings; false when the block is none.
    bool receiveLive(DriverHost &host, std::span<const uint8_t> block);
    // The poll that follows every block while a channel is open.
    void pollAgain(DriverHost &host);

private:
    const Qeld::Layout &layout_;
};

std::unique_ptr<Driver> makeQeldDriver(TDriverType type);
