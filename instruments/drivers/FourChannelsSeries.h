#pragma once
// A series of four-channel testers on one serial line (14400 baud). Tester d (1..SeriesDriverNum) owns the
// channels 4d-3..4d and answers to the address byte d-1.
//
// Poll: "[S" <d-1> "C" <NumPerGet> "]", sent to the testers that have an open channel in turn, starting after the
// tester polled last. Data frames are those of a four-channel tester (8-byte rows); byte 2 names the tester, whose
// channels get the readings (no comparison with a learnt address: every tester has its own). Every block other
// than the short numbering replies sends the next poll before it is parsed.
// Lengths decide what a block is: 26 bytes a finished result, 5 bytes an address reply during a numbering
// ("[RS" <present address> <one byte>), 6 bytes the end of a numbering, anything else a data frame. A short
// numbering reply outside a numbering, and a block that is no data frame of a tester given a channel, is counted as
// refused.
//
// Numbering gives the one connected tester its address: "[RS]" is sent, the tester answers with its present
// address, the component answers "[S" <present address> "N" <Number-1> "]" and a 6-byte reply confirms it.
// A silent tester is handled by the watchdog: during a numbering the numbering fails; otherwise the tester polled
// last is taken as dropped, the next is polled, and (when the handler agrees) the dropped tester's channels close.
#include "instruments/drivers/Driver.h"

#include <array>
#include <optional>

namespace FourChannelsSeries {
inline constexpr int MaxTesters = 256;
QByteArray numberingCommand(uint8_t presentAddress, int number);
std::optional<uint8_t> parseNumberingAddressReply(std::span<const uint8_t> block);
inline int testerOfChannel(int channel) { return (channel + 3) / 4; }
}  // namespace FourChannelsSeries

class FourChannelsSeriesDriver : public Driver
{
public:
    QString openChannelRefusal() const override;
    QString deactivationRefusal() const override;
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
    bool silence(DriverHost &host, double elapsedMs) override;

    // The numbering of the one connected tester as Number (checked by the component).
    void startNumbering(DriverHost &host, int number);
    bool numbering() const { return numbering_; }
    int current() const { return current_; }
    bool present(int tester) const { return tester >= 1 && tester <= FourChannelsSeries::MaxTesters && present_[tester]; }
    // Polls the next tester that has an open channel.
    void poll(DriverHost &host);

private:
    bool testerHasOpenChannel(const DriverHost &host, int tester) const;

    std::array<bool, FourChannelsSeries::MaxTesters + 1> present_{};
    int current_ = 0;
    bool numbering_ = false;
};

std::unique_ptr<Driver> makeFourChannelsSeriesDriver(TDriverType type);
