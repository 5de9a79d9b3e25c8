#pragma once
// Inner: the internal A/D card with up to eight channels (see links/AdCard.h for the ports).
//
// There are no frames: the component's sampler ticks every 300 ms while a channel is open, and for every open
// channel c of 1..8 the reading is the mean of NumPerGet*2 samples of card channel c-1. A sample is 12 bits: the
// low byte from port 0x281 and the low nibble of port 0x282 (its high nibble is noise and is masked), less 2048.
// The channel is selected before every sample. The tick blocks while it samples (8 channels * 60 samples at most).
// A card that cannot be reached stops the sampler; the watchdog then reports the silence.
#include "instruments/drivers/Driver.h"

namespace Inner {
constexpr double sampleValue(uint8_t low, uint8_t high)
{
    return double((high & 0x0F) * 256 + low) - 2048.0;
}
// The mean of NumPerGet*2 samples of a card channel (0..7); throws what the card throws.
double channelMean(AdCardPorts &ports, uint8_t cardChannel, int numPerGet);
}  // namespace Inner

class InnerDriver : public Driver
{
public:
    void openChannel(DriverHost &host, int channel) override;
    void samplerTick(DriverHost &host) override;
};

std::unique_ptr<Driver> makeInnerDriver(TDriverType type);
