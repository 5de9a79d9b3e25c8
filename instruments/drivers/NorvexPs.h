#pragma once
// NORVEXPS, the maker's sixteen-channel tester (9600 baud), channels in two groups of eight: group g =
// (channel - 1) div 8.
//
// Opening a channel sends 1C C3 g first when none of the eight channels of its group is open.
// Blocks:
//   exactly 2 bytes, 1C and any byte but C2: the link frame (the linked flag is set, OnLinkSuccessEvent raised);
//   a whole number of 8-byte groups beginning 1C C1: each group carries the group in byte 2, the index in byte 3
//     (channel 8 * group + index + 1) and a BE float x in bytes 4-7; for an open channel x is rounded to 3, the
//     reading 10^(-x) * 100 is rounded to two decimals and reported, and 1C C1 group (index and 7) acknowledges it;
//   a whole number of 35-byte groups beginning 1C C3: each carries the group in byte 2 and eight BE floats from
//     byte 3 (channel 8 * group + i + 1), each open channel's reading computed as above; afterwards, while any
//     channel is open, 1C C3 polls the group of the last channel reported (group 0 when none was).
// A value that is no number ends the block. Any other block is counted as refused.
#include "instruments/drivers/Driver.h"

#include <optional>

namespace NorvexPs {
QByteArray groupPoll(int group);
QByteArray acknowledgement(int group, int index);
// 10^(-x) * 100 with x rounded to 3, rounded to two decimals; nothing when no number.
std::optional<double> reading(double x);
}  // namespace NorvexPs

class NorvexPsDriver : public Driver
{
public:
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
    bool linked() const { return linked_; }

private:
    bool linked_ = false;
};

std::unique_ptr<Driver> makeNorvexPsDriver(TDriverType type);
