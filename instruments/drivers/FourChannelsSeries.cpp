/*
 * Drives a chain of four-channel testers on one line, where tester d answers at address d-1 and
 * owns channels 4d-3..4d. Opening a channel marks its tester present, and the first open channel
 * starts a round-robin poll that each data block advances. present_ and current_ together choose
 * the next tester. startNumbering begins a numbering run that uses the 5- and 6-byte replies to
 * give the connected tester its address, and while it runs channel operations and deactivation are
 * refused. The watchdog's silence call either fails a running numbering or drops the tester polled
 * last.
 */
#include "instruments/drivers/FourChannelsSeries.h"

#include "instruments/drivers/FourChannels.h"

namespace FourChannelsSeries {

QByteArray numberingCommand(uint8_t presentAddress, int number)
{
    // The tester is sent Number-1, the address byte it will answer to; e.g. Number 3 goes out as
    // 2.
    const char frame[6] = {'[', 'S', char(presentAddress), 'N', char(number - 1), ']'};
    return QByteArray(frame, sizeof frame);
}

std::optional<uint8_t> parseNumberingAddressReply(std::span<const uint8_t> block)
{
    // Only a block of exactly five bytes that begins "[RS" counts as a numbering reply.
    if (block.size() != 5)
        return std::nullopt;
    return FourChannels::parseAddressReply(block);
}

}  // namespace FourChannelsSeries

QString FourChannelsSeriesDriver::openChannelRefusal() const
{
    // An empty string lets the operation go ahead; the refusal text appears only while a numbering
    // runs, and the same holds for deactivationRefusal below.
    return numbering_ ? QStringLiteral("Can't Operate channel while SeriesDriverNo Setting") : QString();
}

QString FourChannelsSeriesDriver::deactivationRefusal() const
{
    return numbering_ ? QStringLiteral("Can't disactvite while SeriesCheck Is Doing!") : QString();
}

void FourChannelsSeriesDriver::openChannel(DriverHost &host, int channel)
{
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    // E.g. channel 6 gives (6+3)/4 = 2, the second tester; a channel of 0 or below gives a tester
    // outside the range and marks none.
    const int tester = FourChannelsSeries::testerOfChannel(channel);
    if (tester >= 1 && tester <= FourChannelsSeries::MaxTesters)
        present_[tester] = true;
    // Only the first open channel starts the polling; later channels join the round when their
    // tester's turn comes.
    if (first)
        poll(host);
}

bool FourChannelsSeriesDriver::testerHasOpenChannel(const DriverHost &host, int tester) const
{
    // E.g. tester 2 checks channels 5 to 8.
    for (int channel = 4 * tester - 3; channel <= 4 * tester; ++channel)
        if (host.isChannelOpen(channel))
            return true;
    return false;
}

void FourChannelsSeriesDriver::poll(DriverHost &host)
{
    if (host.openChannelCount() == 0)
        return;
    // SeriesDriverNum is clamped to 1..256, which keeps both loops inside present_.
    const int count = qBound(1, host.seriesDriverNum(), FourChannelsSeries::MaxTesters);
    auto candidate = [&](int tester) { return present_[tester] && testerHasOpenChannel(host, tester); };
    int chosen = 0;
    // The search starts after current_ and wraps to 1, so current_ itself is tried last; e.g.
    // count 3, current_ 2, testers 1 and 2 present: tester 3 is skipped and tester 1 is chosen.
    for (int tester = current_ + 1; tester <= count && !chosen; ++tester)
        if (candidate(tester))
            chosen = tester;
    for (int tester = 1; tester <= qMin(current_, count) && !chosen; ++tester)
        if (candidate(tester))
            chosen = tester;
    // When no present tester has an open channel, nothing is sent and current_ keeps its value.
    if (!chosen)
        return;
    current_ = chosen;
    host.send(FourChannels::pollFrame(uint8_t(chosen - 1), host.numPerGet()));
}

void FourChannelsSeriesDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    if (block.size() == FourChannels::FinishedResultLength) {
        FourChannels::reportFinishedResult(host, block);
        return;
    }
    if (block.size() == 5) {
        // Outside a numbering, a short reply is dropped without a call to refuseBlock.
        if (!numbering_)
            return;
        if (const auto present = FourChannelsSeries::parseNumberingAddressReply(block))
            host.send(FourChannelsSeries::numberingCommand(*present, current_));
        return;
    }
    if (block.size() == 6) {
        if (!numbering_)
            return;
        // Any 6-byte block ends a running numbering as a success; its bytes are not checked.
        numbering_ = false;
        if (host.events().onSeriesDriverSetResult)
            host.events().onSeriesDriverSetResult(current_, true);
        return;
    }
    // The next poll goes out before parsing, so a bad frame does not stall the round.
    poll(host);
    const auto frame = FourChannels::parseDataFrame(block, FourChannels::layoutOf(TDriverType::FourChannelsSeries),
                                                    host.numPerGet());
    // Address byte a names tester a+1. Tester 0 is never present, so a block that fails to parse
    // is refused by the same test.
    const int tester = frame ? frame->address + 1 : 0;
    if (!frame || !present(tester)) {
        host.refuseBlock(block);
        return;
    }
    for (int i = 1; i <= 4; ++i) {
        // E.g. address 1 covers channels 5..8; validChannel keeps channels beyond the host's range
        // from being reported.
        const int channel = 4 * frame->address + i;
        if (host.validChannel(channel) && host.isChannelOpen(channel))
            host.reportReading(channel, frame->means[i - 1]);
    }
}

void FourChannelsSeriesDriver::startNumbering(DriverHost &host, int number)
{
    // A call made while a numbering already runs is ignored.
    if (numbering_)
        return;
    numbering_ = true;
    // If reopening the port throws, the flag is cleared before the exception passes on, so the
    // driver does not stay in numbering.
    try {
        host.reopenSerialPort();
    } catch (...) {
        numbering_ = false;
        throw;
    }
    host.pause(500);
    // current_ carries the Number on to the numbering command and the result event.
    current_ = number;
    host.touch();
    host.send(FourChannels::addressRequest());
}

// Returns false only when there is nothing to wait for: no numbering is running and no channel is
// open.
bool FourChannelsSeriesDriver::silence(DriverHost &host, double)
{
    if (numbering_) {
        numbering_ = false;
        if (host.events().onSeriesDriverSetResult)
            host.events().onSeriesDriverSetResult(current_, false);
        return true;
    }
    if (host.openChannelCount() == 0)
        return false;
    // The tester is saved before poll() moves current_ on to the next one.
    const int dropped = current_;
    poll(host);
    bool stopChannelofThis = true;
    // The handler may clear stopChannelofThis to keep the tester's channels open; the driver then
    // only pauses 500 ms.
    if (host.events().onSeriesDriverDrop)
        host.events().onSeriesDriverDrop(dropped, stopChannelofThis);
    if (stopChannelofThis) {
        // dropped is 0 when no tester has been polled yet. The range check and the channel >= 1
        // test then leave present_[0] alone and close nothing.
        if (dropped >= 1 && dropped <= FourChannelsSeries::MaxTesters)
            present_[dropped] = false;
        for (int channel = 4 * dropped - 3; channel <= 4 * dropped; ++channel)
            if (channel >= 1)
                host.closeChannel(channel);
    } else {
        host.pause(500);
    }
    return true;
}

std::unique_ptr<Driver> makeFourChannelsSeriesDriver(TDriverType)
{
    return std::make_unique<FourChannelsSeriesDriver>();
}
