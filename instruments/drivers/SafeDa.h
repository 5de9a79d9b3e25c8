#pragma once
// SAFTDA XT-16KJ2 sixteen-channel tester (115200 baud).
//
// Poll: "SAFEDA 0" 0A 0D (10 bytes); the first channel opened sends it, and after every block it goes out again
// while any of channels 1 to 16 is open.
// Frame: begins "SafeDA 16" (note the case); the characters from byte 12 to the second-last byte collect into a
// text, and each blank or 0D closes the text of the next channel (1, 2, 3 ...), reported when that channel is open.
// An open channel's text that is no number is a conversion error: it reaches the component's error report and ends
// the frame (the poll still goes out). A block without that beginning is counted as refused.
#include "instruments/drivers/Driver.h"

#include <QStringList>

namespace SafeDa {
QByteArray pollCommand();
bool isFrame(std::span<const uint8_t> block);
// The texts of the channels 1, 2, 3 ... of a frame, in order.
QStringList texts(std::span<const uint8_t> block);
}  // namespace SafeDa

class SafeDaDriver : public Driver
{
public:
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeSafeDaDriver(TDriverType type);
