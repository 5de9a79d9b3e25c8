/*
 * Reads the internal A/D card. Opening a channel marks it and starts the component's sampler. Each
 * sampler tick averages a batch of samples for every open channel and reports the mean, and stops
 * the sampler once no channel is open or the card throws.
 */
#include "instruments/drivers/Inner.h"

#include "instruments/links/AdCard.h"

namespace Inner {
double channelMean(AdCardPorts &ports, uint8_t cardChannel, int numPerGet)
{
    // Twice NumPerGet samples: a NumPerGet of 30 averages 60 reads.
    const int samples = numPerGet * 2;
    double sum = 0;
    for (int i = 0; i < samples; ++i)
        sum += TReadInnerCheakdata::ReadInnerChannel(ports, cardChannel);
    return sum / samples;
}
}  // namespace Inner

void InnerDriver::openChannel(DriverHost &host, int channel)
{
    host.setChannelOpen(channel, true);
    if (!host.samplerEnabled())
        host.setSamplerEnabled(true);
}

void InnerDriver::samplerTick(DriverHost &host)
{
    if (host.openChannelCount() == 0)
        host.setSamplerEnabled(false);
    for (int channel = 1; channel <= 8; ++channel) {
        if (!host.isChannelOpen(channel))
            continue;
        double mean = 0;
        try {
            // Card channels count from 0, so channel 1 reads card channel 0.
            mean = Inner::channelMean(host.adCard(), uint8_t(channel - 1), host.numPerGet());
        } catch (...) {
            // The sampler is stopped before the exception goes on, so later ticks do not keep
            // reading a card that cannot be reached.
            host.setSamplerEnabled(false);
            throw;
        }
        host.reportReading(channel, mean);
    }
}

std::unique_ptr<Driver> makeInnerDriver(TDriverType)
{
    return std::make_unique<InnerDriver>();
}
