/*
 * Simulates serial testers on a pseudo-terminal peer, plus one HID tester. Each serial simulator
 * registers a respond callback with its PtyPeer. The callback is handed the bytes pending from the
 * driver and returns 0 while they could still grow into a command, 1 for a byte it does not know,
 * or the length of the command it answered. Answers are built with TesterFrames and written
 * through the peer, while counters and lists of what was asked are kept for the tests.
 * FakeHidTester instead passes reports through a queue guarded by a mutex and a condition
 * variable.
 */
#include "tests/support/testers/TesterSims.h"

#include "tests/support/testers/TesterFrames.h"

#include <chrono>

namespace {
// Whether `pending` could still grow into `request` (so the responder waits for the rest).
bool partOf(const QByteArray &pending, const QByteArray &request)
{
    // True only for a strict prefix. A complete command has equal length and so falls through to
    // the startsWith checks; an empty pending array also counts as a prefix.
    return pending.size() < request.size() && request.startsWith(pending);
}

// The commands the testers answer, as their protocols spell them (not as the drivers build them).
const QByteArray Yxxpr8tRead("RT\x0D", 3);
const QByteArray Yxxpr8tConnect("RSc\x00\x0D", 5);
const QByteArray Yxxpr8tBlank("RB\x0D", 3);
const QByteArray Yxxpr8tLoad("CC\x0E", 3);
const QByteArray GdynLink("\xAA\x01\x03\xFC", 4);
const QByteArray GdynDownload("\xAA\x02\x05\x00\xF9", 5);
const QByteArray QeldTenRead("\x03\x12\x11", 3);
const QByteArray QeldTenComplete("\x03\x14\x17", 3);
const QByteArray Qeld24CRead("\x03\xA2\x40\x40\x00\x00\x02\xA3", 8);
const QByteArray Pr202Read("\x00\x00\x14\xCD\x00\x35\x14\x02", 8);
const QByteArray Pr202C10Start("\x03P\x00\x00\x00\x00S", 7);
// 04 01 followed by eight zeros, 10 bytes in all, compared against the first ten pending bytes of
// an answer.
const QByteArray Krvz517hOkAnswer = QByteArray("\x04\x01", 2) + QByteArray(8, '\0');

// The exclusive-or of all bytes.
char xorOfBytes(const QByteArray &bytes)
{
    uint8_t x = 0;
    for (const char c : bytes)
        x ^= uint8_t(c);
    return char(x);
}
}  // namespace

// ---- YXXPR-8T ---------------------------------------------------------------------------------------------------

Yxxpr8tSim::Yxxpr8tSim(PtyPeer &peer)
    : peer_(peer)
{
    // The lambda holds `this`, so the simulator has to stay alive while the peer can still call
    // it.
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

qsizetype Yxxpr8tSim::respond(const QByteArray &p)
{
    const QByteArray success("R\x0D", 2);
    const QByteArray commands[] = {Yxxpr8tRead, Yxxpr8tConnect, Yxxpr8tBlank, Yxxpr8tLoad};
    for (const QByteArray &command : commands) {
        // A prefix of any command holds off the whole check, even when a later command would
        // match.
        if (partOf(p, command))
            return 0;
        if (!p.startsWith(command))
            continue;
        if (command == Yxxpr8tRead) {
            ++reads_;
            if (!silent_)
                peer_.write(TesterFrames::yxxpr8tValues(values_));
        } else if (command == Yxxpr8tBlank && !blankValues_.isEmpty()) {
            ++blanks_;
            peer_.write(TesterFrames::yxxpr8tValues(blankValues_));
        } else if (command == Yxxpr8tConnect) {
            ++connects_;
            if (answerConnect_)
                peer_.write(success);
        } else {
            // This branch covers the load command and a blank command when no blank values are
            // set. Both answer "R" 0D, and only the blank command is counted.
            blanks_ += command == Yxxpr8tBlank ? 1 : 0;
            peer_.write(success);
        }
        return command.size();
    }
    if (p.startsWith("RE") || partOf(p, "RE")) {
        if (p.size() < 7)
            return 0;
        const uint8_t b = uint8_t(p[2]);
        const uint8_t c = uint8_t(p[3]);
        // With b = 1, c = 0x80 gives record 1 and 0x89 gives 10. With b = 2, c = 0x10 gives 10 + 1
        // = 11. With b = 3, c = 0x00 gives 26.
        const int k = b == 1 ? c - 0x80 + 1 : 10 + (b - 2) * 16 + c / 16;
        asked_ << k;
        const auto found = records_.find(k);
        peer_.write(found == records_.end() ? TesterFrames::yxxpr8tEmptyRecord()
                                            : TesterFrames::yxxpr8tRecord(found->second.first, found->second.second));
        return 7;
    }
    // Any other byte is dropped, one at a time.
    return 1;
}

// ---- GDYN -------------------------------------------------------------------------------------------------------

GdynSim::GdynSim(PtyPeer &peer, TDriverType type)
    : peer_(peer)
    , type_(type)
{
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

qsizetype GdynSim::respond(const QByteArray &p)
{
    if (uint8_t(p[0]) != 0xAA)
        return 1;
    if (p.startsWith(GdynLink)) {
        ++links_;
        peer_.write(TesterFrames::gdynLinkReply());
        return GdynLink.size();
    }
    // The 4-byte link command was already matched above, while download and polls need five bytes.
    if (p.size() < 5)
        return 0;
    if (p.startsWith(GdynDownload)) {
        ++downloads_;
        for (const QByteArray &packet : TesterFrames::gdynPackets(records_))
            peer_.write(packet);
        return 5;
    }
    // A poll AA 02 kind label sum0: the 106SD's kind is 08 and its label the channel; the others' 04 and 14 more.
    const bool sixChannels = type_ == TDriverType::GDYN106SD;
    if (p[1] != 0x02 || uint8_t(p[2]) != (sixChannels ? 0x08 : 0x04))
        return 1;
    const int channel = uint8_t(p[3]) - (sixChannels ? 0 : 14);
    polled_ << channel;
    const QList<float> &values = values_[channel];
    // Each poll of a channel moves on through its list. With values {1.0, 2.0}, the polls answer
    // 1.0, 2.0, 2.0, and so on; an empty list answers 0. The poll's sum byte is consumed
    // unchecked.
    const int at = next_[channel]++;
    const float value = values.isEmpty() ? 0.0f : values.value(at, values.last());
    peer_.write(TesterFrames::gdynReading(type_, {{channel, value}}));
    return 5;
}

// ---- QELD multi-function testers ----------------------------------------------------------------------------------

QeldSim::QeldSim(PtyPeer &peer, TDriverType type)
    : peer_(peer)
    , type_(type)
{
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

// Sends the rest of a record held back by a split block, and reports whether anything was held.
bool QeldSim::releaseHeld()
{
    if (held_.isEmpty())
        return false;
    peer_.write(held_);
    held_.clear();
    return true;
}

qsizetype QeldSim::respond(const QByteArray &p)
{
    if (p[0] != 0x03)
        return 1;
    if (type_ == TDriverType::QELDTEN) {
        for (const QByteArray &command : {QeldTenRead, QeldTenComplete}) {
            if (partOf(p, command))
                return 0;
            if (!p.startsWith(command))
                continue;
            requests_ << command;
            if (command == QeldTenComplete) {
                cleared_ = true;
                records_.clear();
            } else {
                peer_.write(TesterFrames::qeldCount(0x12, int(records_.size())));
            }
            return command.size();
        }
        // Before five bytes arrive, a second byte other than 10 drops one byte; otherwise the
        // responder waits.
        if (p.size() < 5)
            return p.size() >= 2 && p[1] != 0x10 ? 1 : 0;
        if (p[1] != 0x10)
            return 1;
        requests_ << p.left(5);
        const int index = uint8_t(p[3]);
        // An index past the records gets no answer, but the request is still recorded.
        if (index < records_.size())
            peer_.write(records_[index]);
        return 5;
    }
    const QByteArray &read = Qeld24CRead;
    if (partOf(p, read))
        return 0;
    if (p.startsWith(read)) {
        requests_ << read;
        peer_.write(TesterFrames::qeldCount(0xA2, int(records_.size())));
        return read.size();
    }
    if (p.size() < 8)
        return p.size() >= 2 && uint8_t(p[1]) != 0xA2 ? 1 : 0;
    if (uint8_t(p[1]) != 0xA2)
        return 1;
    const QByteArray request = p.left(8);
    requests_ << request;
    // Start is BE16 at 4-5, and count is at 6. With four records, start 2 and count 3 send records
    // 2 and 3. Start equal to the record count sends an empty block, 03 A2 plus its xor.
    const int start = uint8_t(request[4]) << 8 | uint8_t(request[5]);
    const int count = uint8_t(request[6]);
    if (start > records_.size()) {  // the question for records after the count: none
        peer_.write(TesterFrames::qeldCount(0xA2, 0));
        return 8;
    }
    const QByteArray head("\x03\xA2", 2);
    QByteArray block = head;
    for (int i = start; i < std::min<qsizetype>(start + count, records_.size()); ++i) {
        // At the split record, the head, the earlier records and the first splitAt_ bytes go out
        // now. The rest, with its own head, a zero and an xor, waits in held_ for releaseHeld, and
        // records after it in the range are sent in neither part.
        if (i == splitIndex_) {
            block += records_[i].left(splitAt_);
            peer_.write(block);
            const QByteArray rest = head + records_[i].mid(splitAt_) + '\0';
            held_ = rest + xorOfBytes(rest);
            return 8;
        }
        block += records_[i];
    }
    peer_.write(block + xorOfBytes(block));
    return 8;
}

// ---- PR-202 -----------------------------------------------------------------------------------------------------

Pr202Sim::Pr202Sim(PtyPeer &peer, TDriverType type)
    : peer_(peer)
    , tenChannels_(type == TDriverType::PR202C10)
{
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

qsizetype Pr202Sim::respond(const QByteArray &p)
{
    if (!tenChannels_) {
        const QByteArray &request = Pr202Read;
        if (partOf(p, request))
            return 0;
        if (!p.startsWith(request))
            return 1;
        ++requests_;
        if (!silent_)
            peer_.write(TesterFrames::pr202Reply(records_));
        return request.size();
    }
    if (p[0] != 0x03)
        return 1;
    if (p.size() < 7)
        return 0;
    // Every 7-byte frame starting 03 is counted, even one dropped below as neither start nor 'Q'.
    // A silent simulator counts and consumes without answering.
    ++requests_;
    if (silent_)
        return 7;
    if (p.startsWith(Pr202C10Start)) {
        peer_.write(TesterFrames::pr202C10StartReply());
        return 7;
    }
    if (p[1] != 'Q')
        return 1;
    c10Requests_ << p.left(7);
    // The index is little-endian: 05 00 is 5 and 00 01 is 256. An index past the records gets the
    // end record.
    const int index = uint8_t(p[3]) * 256 + uint8_t(p[2]);
    peer_.write(index < records_.size() ? records_[index] : TesterFrames::pr202C10EndRecord());
    return 7;
}

// ---- DY1000 -----------------------------------------------------------------------------------------------------

Dy1000Sim::Dy1000Sim(PtyPeer &peer)
    : peer_(peer)
{
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

void Dy1000Sim::setRecord(int index, const QDateTime &time, QList<TesterFrames::Dy1000Entry> entries)
{
    // The record is built now and kept by index, replacing any earlier one.
    records_[index] = TesterFrames::dy1000Record(time, entries);
}

void Dy1000Sim::announce(int first, int end)
{
    // Written unprompted, not as the answer to a request.
    peer_.write(TesterFrames::dy1000Announcement(first, end));
}

qsizetype Dy1000Sim::respond(const QByteArray &p)
{
    if (partOf(p, QByteArray("\x03\xFF\x45", 3)))
        return 0;
    if (!p.startsWith(QByteArray("\x03\xFF\x45", 3)))
        return 1;
    if (p.size() < 12)
        return 0;
    // Index LE16 at 4-5: 05 01 is 261. A missing index is recorded but queues no reply.
    const int index = uint8_t(p[4]) | uint8_t(p[5]) << 8;
    requested_ << index;
    const auto found = records_.find(index);
    if (found != records_.end())
        waiting_ << TesterFrames::dy1000Reply({found->second});
    // While held_ is false, every queued reply is sent, including ones queued while replies were
    // held.
    if (!held_)
        while (releaseReply()) {
        }
    return 12;
}

// Sends the oldest waiting reply; false when none wait, which ends the loop in respond.
bool Dy1000Sim::releaseReply()
{
    if (waiting_.isEmpty())
        return false;
    peer_.write(waiting_.takeFirst());
    return true;
}

// ---- KRVZ517H ---------------------------------------------------------------------------------------------------

Krvz517hSim::Krvz517hSim(PtyPeer &peer)
    : peer_(peer)
{
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

void Krvz517hSim::sendOk()
{
    // Two bytes written unprompted.
    peer_.write("ok");
}

qsizetype Krvz517hSim::respond(const QByteArray &p)
{
    if (p[0] == 0x02) {
        if (p.size() < 4)
            return 0;
        // A 4-byte poll whose byte 2 is the channel less one: 00 polls channel 1.
        const int channel = uint8_t(p[2]) + 1;
        polled_ << channel;
        peer_.write(TesterFrames::krvz517hGroup(channel, x_[channel]));
        return 4;
    }
    if (p[0] != 0x04)
        return 1;
    if (p.size() < 3)
        return 0;
    if (p[1] == 0x01) {
        if (p.size() < 10)
            return 0;
        // True only when all ten bytes match. The reply is a single byte holding the number of
        // stored records.
        okAnswered_ = p.left(10) == Krvz517hOkAnswer;
        peer_.write(QByteArray(1, char(memory_.size())));
        return 10;
    }
    // Page p answers records 8p to 8p + 7: page 1 gives records 8-15. A page past the memory
    // writes nothing, but the page is still recorded.
    const int page = uint8_t(p[2]);
    pages_ << page;
    QByteArray records;
    for (int i = 8 * page; i < 8 * page + 8 && i < memory_.size(); ++i)
        records += TesterFrames::krvz517hRecord(memory_[i].first, memory_[i].second);
    if (!records.isEmpty())
        peer_.write(records);
    return 3;
}

// ---- KRVZ517H over HID ------------------------------------------------------------------------------------------

FakeHidTester::FakeHidTester(int outputLength)
    : outputLength_(outputLength)
{
}

void FakeHidTester::setText(int channel, const QByteArray &fourCharacters)
{
    // Under the mutex that read, write and unplug share, since read may wait on another thread.
    std::lock_guard lock(mutex_);
    texts_[channel] = fourCharacters;
}

QList<QByteArray> FakeHidTester::written() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock.
    return written_;
}

void FakeHidTester::unplug()
{
    std::lock_guard lock(mutex_);
    gone_ = true;
    // Wakes a waiting read at once, so it returns -1 without waiting out its timeout.
    ready_.notify_all();
}

int FakeHidTester::read(std::span<uint8_t> buffer, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // Waits at most timeoutMs for a report or an unplug. Afterwards, unplugged wins over queued
    // reports (-1), and an empty queue means a timeout (0).
    ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return gone_ || !input_.empty(); });
    if (gone_)
        return -1;
    if (input_.empty())
        return 0;
    const QByteArray report = input_.front();
    input_.pop_front();
    // A report longer than the buffer is cut: 7 bytes into a 4-byte buffer return 4, and the last
    // 3 are lost.
    const size_t n = std::min(buffer.size(), size_t(report.size()));
    std::copy_n(reinterpret_cast<const uint8_t *>(report.constData()), n, buffer.data());
    return int(n);
}

bool FakeHidTester::write(const QByteArray &report)
{
    std::lock_guard lock(mutex_);
    // Every write fails once the device is unplugged.
    if (gone_)
        return false;
    written_ << report;
    // A report with at least 7 bytes and 02 12 at 3-4 asks for a channel: byte 5 holding 48 is
    // channel 1. Any other report is only recorded.
    if (report.size() >= 7 && report[3] == 0x02 && report[4] == 0x12) {
        const int channel = uint8_t(report[5]) - 47;
        // The device numbers no reports: what it sends has no report-id byte.
        input_.push_back(TesterFrames::krvz517hHidReport(channel, texts_[channel]).mid(1));
        ready_.notify_all();
    }
    return true;
}
