#pragma once
// The four- and eight-channel testers (14400 baud), and the frames that a series of four-channel testers shares
// with them.
//
// Address request (4 bytes): "[RS]". Address reply: begins "[RS", byte 3 is the tester's address (a fifth byte
// follows and is not used).
// Poll (6 bytes): "[S" <address> "C" <NumPerGet> "]".
// Data frame: "[S" <address> and three bytes that are not examined, then NumPerGet rows of R bytes; the length must
// be exactly NumPerGet*R + 6. In a row, channel i (1-based) is the big-endian 16-bit value at offset 2*(i-1). Rows
// are 8 bytes for four channels and 24 bytes for eight (the last 8 bytes of an eight-channel row are not used).
// The reading of a channel is the mean of its NumPerGet values.
// Finished result (exactly 26 bytes, recognised by its length before anything else): result (byte 9 * 256 +
// byte 10) / 10; date 2000+byte 17, month byte 18, day byte 19 (today when that is no date).
//
// Resync: none is needed. Each block is one frame; the address is learnt again whenever the first channel opens,
// and until it is known data frames are not parsed. Once it is known, every block sends the next poll before it is
// parsed, so a garbled or foreign frame costs one reading, never the polling. Any block resets the watchdog's
// retry count; a block that is none of these frames (an eight-channel tester's frame to the four-channel driver)
// is counted as refused. A data frame of the layout is the protocol's own, whichever its address and whenever it
// comes: the answer to the last poll of a run, which arrives after the next run asked for the address again, or a
// frame of another tester on the line is not read and not counted, so that the count tells a tester of another type.
#include "instruments/drivers/Driver.h"

#include <QDate>
#include <array>
#include <optional>

namespace FourChannels {
struct Layout {
    TDriverType type;
    int channels;
    int rowSize;
};
inline constexpr Layout layouts[] = {
    {TDriverType::FourChannels, 4, 8},
    {TDriverType::EightChannels, 8, 24},
    {TDriverType::FourChannelsSeries, 4, 8},
};
const Layout &layoutOf(TDriverType type);

inline constexpr int FinishedResultLength = 26;

QByteArray addressRequest();
QByteArray pollFrame(uint8_t address, int numPerGet);
std::optional<uint8_t> parseAddressReply(std::span<const uint8_t> block);

struct DataFrame {
    uint8_t address;
    int channels;
    std::array<double, 8> means;  // channel i at means[i-1]
};
std::optional<DataFrame> parseDataFrame(std::span<const uint8_t> block, const Layout &layout, int numPerGet);

struct FinishedResult {
    double result;
    std::optional<QDate> date;  // nothing when bytes 17-19 are no date
};
std::optional<FinishedResult> parseFinishedResult(std::span<const uint8_t> block);

// Raises onReceiveCheckResult for a finished-result frame (the date of today when the frame's is no date).
void reportFinishedResult(DriverHost &host, std::span<const uint8_t> block);
}  // namespace FourChannels

class FourChannelsDriver : public Driver
{
public:
    explicit FourChannelsDriver(TDriverType type)
        : layout_(FourChannels::layoutOf(type))
    {
    }
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

    bool addressKnown() const { return addressKnown_; }

private:
    const FourChannels::Layout &layout_;
    bool addressKnown_ = false;
};

std::unique_ptr<Driver> makeFourChannelsDriver(TDriverType type);
