/*
 * Frames and drives the GDYN testers. Each open channel is polled with a command ending in sum0,
 * and each reading frame is reported and answered with the poll of the next open channel, so a
 * single poll keeps the round going. For the JN08, a chain table rebuilt on every open and close
 * redirects a reading to another open channel. Layouts that keep records also accept a link reply
 * and, after readRecords, collect a download in a Download until its final packet arrives, then
 * turn the data into one text per 20-byte record.
 */
#include "instruments/drivers/Gdyn.h"

#include "foundation/text/NumberText.h"
#include "instruments/drivers/Bytes.h"

#include <cmath>

namespace Gdyn {

namespace {
// One group is AA 06 kind, the label, four float bytes and one byte that is not read.
constexpr size_t GroupLength = 9;
}

const Layout &layoutOf(TDriverType type)
{
    for (const Layout &layout : layouts)
        if (layout.type == type)
            return layout;
    return layouts[0];
}

QByteArray pollCommand(const Layout &layout, int channel)
{
    // sum0 is taken over the body only, leaving out the leading AA.
    const QByteArray body = QByteArray(1, '\x02') + char(layout.kind) + char(channel + layout.labelBase);
    return '\xAA' + body + char(Bytes::sum0(body));
}

std::optional<QVector<Group>> parseReading(const Layout &layout, std::span<const uint8_t> block)
{
    // The 106SD needs exactly one 9-byte group and the others any positive multiple of 9. Only the
    // first group's header is checked; later groups are read for their label and float alone.
    const bool shape = layout.groups ? (!block.empty() && block.size() % GroupLength == 0)
                                     : block.size() == GroupLength;
    if (!shape || block[0] != 0xAA || block[1] != 0x06 || block[2] != layout.kind)
        return std::nullopt;
    QVector<Group> groups;
    for (size_t at = 0; at < block.size(); at += GroupLength) {
        const double raw = layout.bigEndian ? Bytes::beFloat(block, at + 4) : Bytes::leFloat(block, at + 4);
        // The label minus labelBase gives the channel; e.g. label 17 on the 308S gives channel 3.
        Group group{block[at + 3] - layout.labelBase, std::nullopt};
        // When Bytes::finite yields nothing, value stays empty, and receiveReading stops reporting
        // at that group.
        if (const auto value = Bytes::finite(raw))
            group.value = NumberText::rounded(*value, 3);
        groups << group;
    }
    return groups;
}

// Each open channel points to the open channel before it, and the lowest points to the highest;
// e.g. with 2 and 7 open, 7 -> 2 and 2 -> 7. A single open channel points to itself.
std::array<int, 9> chainOf(const std::array<bool, 9> &open)
{
    std::array<int, 9> chain{};
    int lowest = 0;
    int highest = 0;
    int previous = 0;
    for (int c = 1; c <= 8; ++c) {
        if (!open[size_t(c)])
            continue;
        if (!lowest)
            lowest = c;
        highest = c;
        chain[size_t(c)] = previous;
        previous = c;
    }
    if (lowest)
        chain[size_t(lowest)] = highest;
    return chain;
}

QByteArray linkCommand()
{
    const QByteArray body("\x01\x03", 2);
    return '\xAA' + body + char(Bytes::sum0(body));
}

QByteArray downloadCommand()
{
    const QByteArray body("\x02\x05\x00", 3);
    return '\xAA' + body + char(Bytes::sum0(body));
}

bool isLinkReply(std::span<const uint8_t> block)
{
    // Bytes 0, 2 and 3 are not examined.
    return block.size() == 5 && block[1] == 0x02 && block[4] == 0xF6;
}

QString recordText(std::span<const uint8_t> r)
{
    const double value = Bytes::leFloat(r, 7);
    // A non-finite value is shown as it is, without rounding.
    const QString shown = NumberText::general(std::isfinite(value) ? NumberText::rounded(value, 3) : value);
    // Only the year is padded to two digits after "20"; the other fields are plain numbers, and
    // the seconds are always 0.
    return QStringLiteral("%1,%2,20%3-%4-%5 %6:%7:0")
        .arg(int(r[3]))
        .arg(shown)
        .arg(int(r[14]), 2, 10, QLatin1Char('0'))
        .arg(int(r[15]))
        .arg(int(r[16]))
        .arg(int(r[17]))
        .arg(int(r[18]));
}

QStringList recordTexts(const QByteArray &data)
{
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    QStringList texts;
    // A tail shorter than one record is dropped.
    for (size_t at = 0; at + RecordLength <= bytes.size(); at += RecordLength)
        texts << recordText(bytes.subspan(at, RecordLength));
    return texts;
}

bool Download::take(std::span<const uint8_t> block, QStringList *ignored)
{
    // Whole packets are taken first; e.g. a 4100-byte block appends 4096 bytes and leaves a 4-byte
    // rest.
    const size_t packets = block.size() / PacketLength * PacketLength;
    data_.append(reinterpret_cast<const char *>(block.data()), qsizetype(packets));
    const auto rest = block.subspan(packets);
    if (rest.empty())
        return false;
    // A rest that does not begin AA 11 is reported as at most its first 16 bytes in hex and left
    // out, and the download goes on.
    if (rest.size() < 2 || rest[0] != 0xAA || rest[1] != 0x11) {
        if (ignored)
            *ignored << QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(rest.data()),
                                                       qsizetype(std::min<size_t>(rest.size(), 16))).toHex(' '));
        return false;
    }
    const size_t n = rest.size();
    // Byte n-2 is not checked; when the other three bytes match, the last four are left off.
    const bool ending = n >= 4 && rest[n - 4] == 0xAA && rest[n - 3] == 0x01 && rest[n - 1] == 0xFF;
    data_.append(reinterpret_cast<const char *>(rest.data()), qsizetype(ending ? n - 4 : n));
    return true;
}

}  // namespace Gdyn

void GdynDriver::readRecords(DriverHost &host)
{
    // Any download already running is replaced by an empty one.
    download_.emplace();
    host.send(Gdyn::downloadCommand());
}

bool GdynDriver::receiveRecords(DriverHost &host, std::span<const uint8_t> block)
{
    // The 106SD keeps no records, so its blocks go straight to the reading parser.
    if (!layout_.records)
        return false;
    // A link reply is recognised even when no download is running.
    if (Gdyn::isLinkReply(block)) {
        if (host.events().OnGDYN3085LinkSuccess)
            host.events().OnGDYN3085LinkSuccess();
        return true;
    }
    if (!download_)
        return false;
    QStringList ignored;
    const bool finished = download_->take(block, &ignored);
    for (const QString &piece : ignored)
        host.reportError(QStringLiteral("GDYN download: a piece that is no packet left out: ") + piece);
    // A block of an unfinished download is consumed and not refused.
    if (!finished)
        return true;
    const QStringList texts = Gdyn::recordTexts(download_->data());
    // The download is cleared before the event, so a readRecords call made from the handler is not
    // undone.
    download_.reset();
    if (host.events().OnReceiveGDYN3085LoadData)
        host.events().OnReceiveGDYN3085LoadData(texts, int(texts.size()));
    return true;
}

void GdynDriver::rebuildChain(DriverHost &host)
{
    if (!layout_.chain)
        return;
    std::array<bool, 9> open{};
    for (int c = 1; c <= 8; ++c)
        open[size_t(c)] = host.isChannelOpen(c);
    chain_ = Gdyn::chainOf(open);
}

void GdynDriver::openChannel(DriverHost &host, int channel)
{
    host.setChannelOpen(channel, true);
    rebuildChain(host);
    host.send(Gdyn::pollCommand(layout_, channel));
}

void GdynDriver::channelClosed(DriverHost &host, int)
{
    rebuildChain(host);
}

void GdynDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    // Record handling sees the block first, so during a download every block is taken as download
    // data, even one that would parse as a reading.
    if (!receiveRecords(host, block) && !receiveReading(host, block))
        host.refuseBlock(block);
}

bool GdynDriver::receiveReading(DriverHost &host, std::span<const uint8_t> block)
{
    const auto groups = Gdyn::parseReading(layout_, block);
    if (!groups)
        return false;
    for (const Gdyn::Group &group : *groups) {
        // A missing value ends the frame, and later groups are not reported.
        if (!group.value)
            break;
        int target = 0;
        // For the JN08 the reading goes to the chained channel when that channel is open;
        // otherwise, as for the other layouts, it goes to the labelled channel when that one is
        // open.
        if (layout_.chain && host.isChannelOpen(chainNext(group.label)))
            target = chainNext(group.label);
        else if (group.label >= 1 && group.label <= layout_.channels && host.isChannelOpen(group.label))
            target = group.label;
        if (target)
            host.reportReading(target, *group.value);
    }
    // The next poll follows the last group's label even when reporting stopped early.
    const int last = groups->last().label;
    // E.g. with 8 channels and last label 8, start = 8 % 8 + 1 = 1; a label out of range also
    // restarts at 1.
    const int start = (last >= 1 && last <= layout_.channels) ? last % layout_.channels + 1 : 1;
    // At most one poll is sent: the first open channel from start, wrapping, which can be the
    // frame's own channel.
    for (int step = 0; step < layout_.channels; ++step) {
        const int c = (start - 1 + step) % layout_.channels + 1;
        if (host.isChannelOpen(c)) {
            host.send(Gdyn::pollCommand(layout_, c));
            break;
        }
    }
    return true;
}

std::unique_ptr<Driver> makeGdynDriver(TDriverType type)
{
    return std::make_unique<GdynDriver>(type);
}
