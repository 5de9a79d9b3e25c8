/*
 * Decodes the PR202 and PR202C10 result memories into rates and drives their read sequences. The
 * namespace functions build requests and compute rates without state. Pr202Driver holds the read
 * flag and, for the C10, the index of the next request and whether the last request has gone out.
 * read starts a sequence, receiveBlock advances it and reports through onReceiveCheckResult, and
 * silence ends a read that the watchdog found quiet.
 */
#include "instruments/drivers/Pr202.h"

#include "foundation/text/NumberText.h"
#include "instruments/drivers/Bytes.h"

#include <algorithm>
#include <cmath>

namespace Pr202 {

namespace {
constexpr size_t ReplyHead = 15;
// The bytes of a reply that lie outside its records; the first record starts at ReplyHead.
constexpr size_t ReplyOverhead = 20;
constexpr size_t C10StartLength = 13;
constexpr size_t C10RecordLength = 55;
constexpr int Channels = 5;

// Rates below -10 are no result; other negative ones read 0.
std::optional<double> kept(double rate)
{
    if (!std::isfinite(rate) || rate < -10)
        return std::nullopt;
    return std::max(rate, 0.0);
}

QByteArray withXor(QByteArray bytes)
{
    // Appends one check byte computed by Bytes::xorOf over the whole command.
    return bytes + char(Bytes::xorOf(bytes));
}
}  // namespace

QByteArray readRequest()
{
    return QByteArray("\x00\x00\x14\xCD\x00\x35\x14\x02", 8);
}

QByteArray c10Start()
{
    return withXor(QByteArray("\x03P\x00\x00\x00\x00", 6));
}

QByteArray c10Request(int page, int address)
{
    // The address comes before the page; for example, page 1 and address 5 give 03 'Q' 05 01 00 00
    // followed by the check byte.
    return withXor(QByteArray("\x03Q", 2) + char(address) + char(page) + QByteArray(2, '\0'));
}

double pr202Rate(int a, int b, int ac, int bc)
{
    // Zeros are rejected before they can reach a division or log10.
    if (a == 0 || b == 0 || ac == 0 || bc == 0 || bc >= ac || a < b)
        return -100;
    // Example: a = 100, b = 1, ac = 1000, bc = 1 gives dAs 2 and dAc 3, so the rate is floor(1000
    // / 3) / 10 = 33.3.
    const double dAs = std::floor(std::log10(double(a) / b) * 1000) / 1000;
    const double dAc = std::floor(std::log10(double(ac) / bc) * 1000) / 1000;
    if (dAc == 0)  // a control that barely absorbs: no rate can be had from it
        return -100;
    return std::floor((dAc - std::max(dAs, 0.0)) * 1000 / dAc) / 10;
}

std::optional<QList<Result>> parseReply(std::span<const uint8_t> block)
{
    if (block.size() < ReplyOverhead + RecordLength)
        return std::nullopt;
    // A 92-byte reply holds (92 - 20) / 36 = 2 records; trailing bytes that do not fill a record
    // are ignored.
    const size_t n = (block.size() - ReplyOverhead) / RecordLength;
    struct Taken {
        int number, a, b, c, d;
        std::optional<QDateTime> date;
    };
    QList<Taken> taken;
    for (size_t q = 0; q < n; ++q) {
        const auto r = block.subspan(ReplyHead + RecordLength * q, RecordLength);
        const auto date = Bytes::bcdDate(r, 0);
        for (int i = 1; i <= Channels; ++i) {
            // Channel 1 sits at record byte 29 and channel 5 at byte 5. Byte 0 of each slot is not
            // read.
            const auto s = r.subspan(size_t(35 - 6 * i), 6);
            taken << Taken{s[1], s[2], s[3], s[4], s[5], date};
        }
    }
    QList<Result> results;
    for (qsizetype k = 0; k < taken.size(); ++k) {
        const Taken &s = taken[k];
        if (s.number == 0 || s.a < s.b || s.c == s.d || (s.a == s.b && s.b == s.c) || !s.date)
            continue;
        // The search starts at k, but this slot's number is not 0, so the control found is a later
        // slot, possibly in a later record.
        const auto control =
            std::find_if(taken.cbegin() + k, taken.cend(), [](const Taken &t) { return t.number == 0; });
        if (control == taken.cend())
            continue;
        if (const auto rate = kept(pr202Rate(s.a, s.b, control->a, control->b)))
            results << Result{*rate, *s.date, s.number};
    }
    return results;
}

double c10Rate(int ac, int s)
{
    if (ac == 0)
        return -100;
    // Example: ac = 200, s = 50 gives (0.2 - 0.05) / 0.2 * 100 = 75.
    const double c = std::max(s / 1000.0, 0.0);
    if (ac < s)
        return -100;
    return NumberText::rounded((ac / 1000.0 - c) / (ac / 1000.0) * 100, 2);
}

bool isC10StartReply(std::span<const uint8_t> block)
{
    return block.size() == C10StartLength && block[0] == 0x03 && block[1] == 'P';
}

bool isC10Record(std::span<const uint8_t> block)
{
    return block.size() == C10RecordLength && block[0] == 0x03 && block[1] == 'Q';
}

bool isC10End(std::span<const uint8_t> block)
{
    return isC10Record(block) && block[6] == 0xFF;
}

QList<Result> parseC10Record(std::span<const uint8_t> block)
{
    QList<Result> results;
    if (!isC10Record(block) || isC10End(block))
        return results;
    const auto date = Bytes::bcdDate(block, 7);
    const int ac = block[13];
    // An ac of 0 or FF leaves no usable control, so the whole record yields nothing.
    if (!date || ac == 0 || ac == 0xFF)
        return results;
    for (int i = 0; i < 10; ++i) {
        const int number = block[size_t(15 + 4 * i)];
        const int s = block[size_t(17 + 4 * i)];
        if (number == 0 || ac < s)
            continue;
        if (const auto rate = kept(c10Rate(ac, s)))
            results << Result{*rate, *date, number * 100 + i + 1};
    }
    return results;
}

}  // namespace Pr202

QString Pr202Driver::deactivationRefusal() const
{
    // A non-empty text makes the component refuse deactivation.
    return reading_ ? QStringLiteral("Can't disactvite while PR202 CheckResult Is Reading!") : QString();
}

void Pr202Driver::read(DriverHost &host)
{
    if (reading_)
        return;
    host.touch();
    // For the C10, reading_ stays false until the start reply arrives in receiveC10, so calling
    // read again before then sends c10Start again.
    if (tenChannels_) {
        host.send(Pr202::c10Start());
        return;
    }
    reading_ = true;
    host.send(Pr202::readRequest());
}

void Pr202Driver::report(DriverHost &host, const QList<Pr202::Result> &results)
{
    if (!host.events().onReceiveCheckResult)
        return;
    for (const Pr202::Result &r : results)
        host.events().onReceiveCheckResult(r.rate, r.date, r.number);
}

void Pr202Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    if (tenChannels_) {
        receiveC10(host, block);
        return;
    }
    const auto results = Pr202::parseReply(block);
    if (!results) {
        host.refuseBlock(block);
        return;
    }
    // Any reply holding at least one record ends the PR202 read.
    reading_ = false;
    report(host, *results);
}

void Pr202Driver::receiveC10(DriverHost &host, std::span<const uint8_t> block)
{
    host.touch();
    // Only the start reply opens a read; it resets the request index and the last-request flag.
    if (!reading_) {
        if (!Pr202::isC10StartReply(block)) {
            host.refuseBlock(block);
            return;
        }
        reading_ = true;
        requestIndex_ = 0;
        lastRequestSent_ = false;
    }
    // Indexes 0..767 map to page index / 256 and address index % 256. Once all 768 requests are
    // sent, the next block is treated as the answer to the last one.
    if (requestIndex_ < Pr202::C10Requests) {
        host.send(Pr202::c10Request(requestIndex_ / 256, requestIndex_ % 256));
        ++requestIndex_;
    } else {
        lastRequestSent_ = true;  // this block answers the last request
    }
    if (!Pr202::isC10StartReply(block) && !Pr202::isC10Record(block))
        host.refuseBlock(block);
    // An end record stops the read at once, even if requests remain.
    if (Pr202::isC10End(block)) {
        reading_ = false;
        requestIndex_ = 0;
        return;
    }
    if (Pr202::isC10Record(block))
        report(host, Pr202::parseC10Record(block));
    // The read ends once the block answering the final request has been handled.
    if (lastRequestSent_) {
        reading_ = false;
        requestIndex_ = 0;
    }
}

bool Pr202Driver::silence(DriverHost &host, double elapsedMs)
{
    // Returns true only when a read was running, after clearing it and reporting the silent read.
    if (!reading_)
        return false;
    reading_ = false;
    reportSilentRead(host, elapsedMs);
    return true;
}

std::unique_ptr<Driver> makePr202Driver(TDriverType type)
{
    return std::make_unique<Pr202Driver>(type);
}
