#pragma once
// GDYN testers (9600 baud): GDYN-308S and GDYN-JN08 (eight channels, LE floats) and GDYN-106SD (six channels,
// BE floats). Commands end with sum0, the byte that makes every byte after the leading AA add up to 0 mod 256.
//
// 308S / JN08: opening a channel marks it (JN08 rebuilds its chain) and sends AA 02 04 (channel + 14) sum0, whether
// or not other channels are open. A reading frame begins AA 06 04 and is a whole number of 9-byte groups; a group
// carries the channel + 14 (decimal) in byte 3 and an LE float in bytes 4-7, rounded to 3. The 308S reports it for
// that channel when open; the JN08 for the channel its chain names when that one is open, else for the channel
// itself when open. The JN08 chain, rebuilt whenever a channel opens or closes: each open channel points to the
// next lower open channel, the lowest to the highest (1, 3, 5 open: 5 -> 3, 3 -> 1, 1 -> 5).
// 106SD: opening a channel marks it and sends AA 02 08 channel sum0. A reading frame is exactly 9 bytes AA 06 08,
// the channel in byte 3, a BE float in bytes 4-7, rounded to 3, reported when the channel is open.
// After a reading frame the next poll goes to the first open channel after the frame's (last group's) channel,
// wrapping after the last channel; nothing is sent when no channel is open. A value that is no number ends the
// frame (the poll still goes out). A block that is neither a reading frame nor, for the 308S and JN08, a link reply
// or part of a running download is counted as refused.
//
// Stored records (308S, JN08). The link command AA 01 03 FC is answered by a 5-byte frame with byte 1 = 02 and
// byte 4 = F6 (OnGDYN3085LinkSuccess). The download AA 02 05 00 F9 is answered by packets of 2048 bytes and a final
// packet beginning AA 11; a final packet whose bytes at length - 4, - 3 and - 1 are AA, 01 and FF loses those last
// four bytes. Our serial link cuts blocks at silence and may join packets, so while a download runs a block is
// taken as 2048-byte packets and a rest: the packets are appended, and a rest beginning AA 11 is the final packet
// (a rest that does not is logged and left out). The data are then cut into 20-byte records (a shorter tail is
// dropped): byte 3 index, bytes 7-10 LE float rounded to 3, byte 14 year - 2000, bytes 15-18 month, day, hour,
// minute; one text each, "12,0.356,2011-3-5 9:7:0", all of them in one OnReceiveGDYN3085LoadData.
#include "instruments/drivers/Driver.h"

#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace Gdyn {
struct Layout {
    TDriverType type;
    int channels;
    uint8_t kind;        // command and frame byte 2: 04 (308S, JN08) or 08 (106SD)
    uint8_t labelBase;   // channel label = channel + labelBase
    bool bigEndian;
    bool groups;         // frames are whole numbers of 9-byte groups (else exactly one)
    bool chain;          // JN08
    bool records;        // keeps a record list (link reply and download)
};
inline constexpr Layout layouts[] = {
    {TDriverType::GDYN308S, 8, 0x04, 14, false, true, false, true},
    {TDriverType::GDYNJN08, 8, 0x04, 14, false, true, true, true},
    {TDriverType::GDYN106SD, 6, 0x08, 0, true, false, false, false},
};
const Layout &layoutOf(TDriverType type);

// AA 02 kind (channel + labelBase) sum0.
QByteArray pollCommand(const Layout &layout, int channel);

struct Group {
    int label;                    // the channel as the frame names it
    std::optional<double> value;  // nothing when no number
};
// The groups of a reading frame; nothing when the block is no reading frame.
std::optional<QVector<Group>> parseReading(const Layout &layout, std::span<const uint8_t> block);

// The JN08 chain of the open channels (index 1..8; 0 where a channel is closed).
std::array<int, 9> chainOf(const std::array<bool, 9> &open);

// ---- stored records
inline constexpr int PacketLength = 2048;
inline constexpr int RecordLength = 20;
QByteArray linkCommand();      // AA 01 03 FC
QByteArray downloadCommand();  // AA 02 05 00 F9
bool isLinkReply(std::span<const uint8_t> block);
// The text of one 20-byte record.
QString recordText(std::span<const uint8_t> record);
// The texts of the downloaded data, one per whole 20-byte record.
QStringList recordTexts(const QByteArray &data);

// One download: blocks in, the record data once the final packet has come.
class Download
{
public:
    // False while the download goes on; true when the block held the final packet.
    bool take(std::span<const uint8_t> block, QStringList *ignored = nullptr);
    const QByteArray &data() const { return data_; }

private:
    QByteArray data_;
};
}  // namespace Gdyn

class GdynDriver : public Driver
{
public:
    explicit GdynDriver(TDriverType type)
        : layout_(Gdyn::layoutOf(type))
    {
    }
    void openChannel(DriverHost &host, int channel) override;
    void channelClosed(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

    const Gdyn::Layout &layout() const { return layout_; }
    int chainNext(int channel) const { return (channel >= 1 && channel <= 8) ? chain_[size_t(channel)] : 0; }
    // The download of the stored records: sends its command and starts an empty download.
    void readRecords(DriverHost &host);
    bool downloading() const { return download_.has_value(); }

protected:
    // A reading frame: reports it and polls the next open channel; false when the block is none.
    bool receiveReading(DriverHost &host, std::span<const uint8_t> block);

private:
    void rebuildChain(DriverHost &host);

    bool receiveRecords(DriverHost &host, std::span<const uint8_t> block);

    const Gdyn::Layout &layout_;
    std::array<int, 9> chain_{};
    std::optional<Gdyn::Download> download_;
};

std::unique_ptr<Driver> makeGdynDriver(TDriverType type);
