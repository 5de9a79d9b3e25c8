#pragma once
// PR-202 pesticide testers with a result memory: the five-channel PR202 (9600 baud) and the ten-channel PR202C10
// (serial speed of a fresh run, 9600). Both reads run until their end or the watchdog: a silent read clears the
// read flag and raises onReceiveNoneIn5Second (what the handler leaves in StopAllChn is not used); the component
// refuses deactivation while a read runs.
//
// PR202: the request 00 00 14 CD 00 35 14 02. Reply: n = (length - 20) div 36 records (a block with none is
// ignored and the read goes on); record q begins at byte 15 + 36q with a BCD date (yy mm dd hh nn) and five slots
// of 6 bytes for the channels 5, 4, 3, 2, 1 (channel i at record byte 35 - 6i): number in byte 1 (0 marks a
// control), intensities a, b in bytes 2, 3, and c, d in bytes 4, 5. Slots are taken record by record, channel 1
// to 5; a slot counts when its number is not 0, a >= b, c != d and not a = b = c, and its control is the first
// slot from it on with number 0 (none: skipped). Rate: -100 when a, b, ac or bc is 0, bc >= ac or a < b; else
// dAs = floor(lg(a / b) * 1000) / 1000, dAc likewise, rate = floor((dAc - max(dAs, 0)) * 1000 / dAc) / 10 (a dAc
// of 0 gives -100). Rates below -10 are dropped, negative ones become 0; onReceiveCheckResult(rate, the record's
// date, number). Every record of the reply is decoded, however many.
//
// PR202C10: the request 03 "P" 00 00 00 00 "S". A 13-byte reply beginning 03 "P" starts the read: 768 requests
// 03 "Q" address page 00 00 xor for pages 0-2 and addresses 0-255. Every block of a read (the 13-byte reply too)
// first sends the next request; a 55-byte reply beginning 03 "Q" is then a record: FF in byte 6 ends the read;
// otherwise a BCD date in bytes 7-11, the control ac in byte 13 and ten channels i = 0..9 with the number at
// 15 + 4i and the sample s at 17 + 4i. A channel counts when its number is not 0, ac >= s and ac is neither 0 nor
// FF; rate ((ac / 1000 - c) / (ac / 1000)) * 100 with c = max(s / 1000, 0), to two decimals; below -10 dropped,
// negative 0; onReceiveCheckResult(rate, date, number * 100 + i + 1). The read ends with the reply to the last
// request. Every block counts as a sign of life for the watchdog.
//
// Counted as refused: a PR202 block too short for a record; a PR202C10 block other than the start reply while no
// read runs, and one that is neither the start reply nor a record reply while a read runs (it still sends the
// next request).
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>

namespace Pr202 {
inline constexpr int RecordLength = 36;
inline constexpr int C10Requests = 768;

QByteArray readRequest();
QByteArray c10Start();
QByteArray c10Request(int page, int address);

struct Result {
    double rate;
    QDateTime date;
    int number;
};
double pr202Rate(int a, int b, int ac, int bc);
// The results of a PR202 reply; nothing when it holds no record.
std::optional<QList<Result>> parseReply(std::span<const uint8_t> block);
double c10Rate(int ac, int s);
// The results of a PR202C10 record reply (the number is number * 100 + i + 1).
QList<Result> parseC10Record(std::span<const uint8_t> block);
bool isC10StartReply(std::span<const uint8_t> block);
bool isC10Record(std::span<const uint8_t> block);
bool isC10End(std::span<const uint8_t> block);
}  // namespace Pr202

class Pr202Driver : public Driver
{
public:
    explicit Pr202Driver(TDriverType type)
        : tenChannels_(type == TDriverType::PR202C10)
    {
    }
    QString deactivationRefusal() const override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
    bool silence(DriverHost &host, double elapsedMs) override;

    // The read command of the type (the component checks the type and the link first); nothing while a read runs.
    void read(DriverHost &host);
    bool reading() const { return reading_; }
    int requestIndex() const { return requestIndex_; }

private:
    void receiveC10(DriverHost &host, std::span<const uint8_t> block);
    void report(DriverHost &host, const QList<Pr202::Result> &results);

    bool tenChannels_;
    bool reading_ = false;
    int requestIndex_ = 0;
    bool lastRequestSent_ = false;
};

std::unique_ptr<Driver> makePr202Driver(TDriverType type);
