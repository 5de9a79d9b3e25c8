/*
 * Drives the RuiXin testers with paced text commands and reads their streamed text. Opening a
 * channel sends a wake train, closing the last open channel sends stop commands, and each block is
 * searched for channel marks whose readings are reported. The layout, chosen by type, supplies
 * only the channel count used by the start and stop trains.
 */
#include "instruments/drivers/RuiXin.h"

#include "foundation/text/NumberText.h"

namespace RuiXin {

namespace {
constexpr int OpenPauseMs = 500;
constexpr int ClosePauseMs = 50;
}  // namespace

const Layout &layoutOf(TDriverType type)
{
    for (const Layout &layout : layouts)
        if (layout.type == type)
            return layout;
    return layouts[0];
}

// The start commands go out in one send after the pause; two channels give SN1ESN2E.
PacedTrain openTrain(const Layout &layout, bool first)
{
    PacedTrain train{PacedStep::send("R"), PacedStep::pause(OpenPauseMs)};
    if (first) {
        QByteArray start;
        for (int n = 1; n <= layout.channels; ++n)
            start += "SN" + QByteArray::number(n) + "E";
        train << PacedStep::send(start);
    }
    return train;
}

// Each stop command is sent twice with a 50 ms pause after each send, so two channels make four
// sends and four pauses.
PacedTrain closeTrain(const Layout &layout)
{
    PacedTrain train;
    for (int n = 1; n <= layout.channels; ++n) {
        const QByteArray stop = "SP" + QByteArray::number(n) + "E";
        for (int twice = 0; twice < 2; ++twice)
            train << PacedStep::send(stop) << PacedStep::pause(ClosePauseMs);
    }
    return train;
}

// The text is read as Latin-1, and only the first occurrence of each mark counts. A mark whose
// five characters are not a number still sets marked, so the block is not refused and only that
// channel is skipped. Readings are collected for any marked channel 1-8, whatever the layout's
// count.
std::optional<QList<std::pair<int, double>>> parse(std::span<const uint8_t> block)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(block.data()), qsizetype(block.size()));
    QList<std::pair<int, double>> values;
    bool marked = false;
    for (int n = 1; n <= 8; ++n) {
        const QString mark = QStringLiteral("*L[%1]").arg(n);
        const qsizetype at = text.indexOf(mark);
        if (at < 0)
            continue;
        marked = true;
        if (const auto value = NumberText::toDouble(text.mid(at + mark.size(), 5)))
            values << std::pair(n, *value);
    }
    if (!marked)
        return std::nullopt;
    return values;
}

}  // namespace RuiXin

void RuiXinDriver::openChannel(DriverHost &host, int channel)
{
    // The count is read before marking, so only the first opened channel adds the start commands;
    // every opening sends R and the pause.
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    host.sendPaced(RuiXin::openTrain(layout_, first));
}

void RuiXinDriver::channelClosed(DriverHost &host, int)
{
    // Stops the tester only when the host reports no channel open.
    if (host.openChannelCount() == 0)
        host.sendPaced(RuiXin::closeTrain(layout_));
}

void RuiXinDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const auto values = RuiXin::parse(block);
    if (!values) {
        host.refuseBlock(block);
        return;
    }
    for (const auto &[channel, value] : *values)
        host.reportReading(channel, value);
}

std::unique_ptr<Driver> makeRuiXinDriver(TDriverType type)
{
    return std::make_unique<RuiXinDriver>(type);
}
