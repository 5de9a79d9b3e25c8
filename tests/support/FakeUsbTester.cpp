/*
 * Builds test memory images and plays a USB bulk device that serves them. recordBytes places each
 * field's GBK text into a 130-byte record at the offsets in Layout, and image puts a 417-byte
 * header before the records. open and then claimInterface must succeed before bulkWrite and
 * bulkRead answer. Each write replaces the single pending answer, and the next read on the answer
 * endpoint hands that answer over once. Every call is logged in calls or transfers, and the
 * failure switches count writes and reads from the last open.
 */
#include "tests/support/FakeUsbTester.h"

#include "foundation/text/Gbk.h"

namespace {
// Size of each block answer and the step of block addressing: block i starts at byte i * 16 of
// memory.
constexpr int Packet = 16;
constexpr int Header = 417;
constexpr int RecordSize = 130;

// One field of Record: which member it is, its first byte in the record and its fixed width in
// bytes.
struct Place {
    QString FakeUsbTester::Record::*field;
    int offset;
    int width;
};
// The tester's record layout, written down here apart from the driver so that a mistake in either shows.
const Place Layout[] = {
    {&FakeUsbTester::Record::machNo, 1, 7},      {&FakeUsbTester::Record::sampleNo, 8, 5},
    {&FakeUsbTester::Record::sampleName, 13, 20}, {&FakeUsbTester::Record::checkItem, 33, 20},
    {&FakeUsbTester::Record::result, 53, 15},     {&FakeUsbTester::Record::judgeResult, 68, 7},
    {&FakeUsbTester::Record::checkDate, 75, 20},  {&FakeUsbTester::Record::stallNo, 107, 6},
    {&FakeUsbTester::Record::weight, 113, 7},     {&FakeUsbTester::Record::dealWay, 120, 10},
};
}  // namespace

QByteArray FakeUsbTester::recordBytes(const Record &record, char pad)
{
    QByteArray bytes(RecordSize, '\0');
    bytes[0] = char(0xA5);  // the unused bytes hold something, so that no field reaches into them unnoticed
    // Bytes 95 to 106 lie between checkDate (bytes 75 to 94) and stallNo (from 107), so they get
    // the same fill as byte 0.
    for (int i = 95; i < 107; ++i)
        bytes[i] = char(0xA5);
    for (const Place &p : Layout) {
        // The text is encoded before the cut, so the width counts GBK bytes rather than
        // characters: 12 two-byte characters in the 20-byte sampleName keep their first 20 bytes.
        QByteArray text = Gbk::encode(record.*p.field).left(p.width);
        text.append(QByteArray(p.width - text.size(), pad));
        // The size stays at 130 because the text now has exactly p.width bytes.
        bytes.replace(p.offset, p.width, text);
    }
    return bytes;
}

QByteArray FakeUsbTester::image(const QList<QByteArray> &records)
{
    QByteArray bytes(Header, '\0');
    // The header gets the repeating letters 'H' to 'N' (i % 7), so it differs from the zero
    // padding of the records.
    for (int i = 0; i < Header; ++i)
        bytes[i] = char('H' + i % 7);
    for (const QByteArray &r : records)
        bytes += r;
    return bytes;
}

QList<FakeUsbTester::Transfer> FakeUsbTester::commands() const
{
    QList<Transfer> out;
    for (const Transfer &t : transfers)
        if (t.out)
            out << t;
    return out;
}

bool FakeUsbTester::open(quint16 vendor, quint16 product)
{
    // Vendor and product are logged as four hex digits each: 0x471 and 0x222 give "open
    // 0471:0222".
    calls << QStringLiteral("open %1:%2").arg(vendor, 4, 16, QLatin1Char('0')).arg(product, 4, 16, QLatin1Char('0'));
    if (!present) {
        error_ = QStringLiteral("no device");
        return false;
    }
    open_ = true;
    // A new open restarts the counts that failWriteAt, failReadAt and shortReadAt refer to, and
    // drops any answer left from before.
    writes_ = reads_ = 0;
    pending_.reset();
    return true;
}

bool FakeUsbTester::setConfiguration(int configuration)
{
    calls << QStringLiteral("configuration %1").arg(configuration);
    // The result changes no state, so claimInterface does not depend on it.
    return open_ && !refuseConfiguration;
}

bool FakeUsbTester::claimInterface(int interfaceNumber)
{
    calls << QStringLiteral("claim %1").arg(interfaceNumber);
    // bulkWrite and bulkRead check claimed_. A refused claim also clears an earlier claim.
    claimed_ = open_ && !refuseInterface;
    return claimed_;
}

int FakeUsbTester::bulkWrite(int endpoint, const QByteArray &bytes, int timeoutMs)
{
    // The write is logged before the checks, so a failed write still shows in transfers and
    // commands().
    transfers << Transfer{true, endpoint, bytes, timeoutMs};
    const int index = writes_++;
    // Every write, failed or not, drops the unread answer, so a read can only answer the write
    // just before it.
    pending_.reset();
    if (!claimed_ || endpoint != 0x02 || index == failWriteAt) {
        error_ = QStringLiteral("write %1 failed").arg(index);
        return -1;
    }
    if (bytes.size() >= 2 && bytes.startsWith("DU")) {
        const quint32 length = reportedLength.value_or(quint32(memory.size()));
        QByteArray answer(Packet, '\0');
        for (int k = 0; k < 4; ++k)
            answer[k] = char((length >> (8 * k)) & 0xFF);
        pending_ = answer;
    } else if (bytes.size() >= 6 && bytes[0] == char(8) && bytes[1] == '#') {
        quint32 block = 0;
        for (int k = 0; k < 4; ++k)
            block |= quint32(uchar(bytes[2 + k])) << (8 * k);
        // Near or past the end, mid gives fewer bytes or none, and the next line fills the rest
        // with zeros. Block 42 of a 677-byte image covers bytes 672 to 687: 5 image bytes and 11
        // zeros.
        QByteArray answer = memory.mid(qsizetype(block) * Packet, Packet);
        answer.append(QByteArray(Packet - answer.size(), '\0'));
        pending_ = answer;
    }
    // Any other write succeeds but leaves nothing pending, so the next read times out.
    return int(bytes.size());
}

int FakeUsbTester::bulkRead(int endpoint, QByteArray &bytes, int maxBytes, int timeoutMs)
{
    const int index = reads_++;
    bytes.clear();
    const bool answered = claimed_ && endpoint == 0x82 && index != failReadAt && pending_;
    if (answered) {
        // A short read cuts the answer to shortReadBytes. Otherwise maxBytes cuts it, and the
        // reset discards whatever was cut off.
        bytes = pending_->left(index == shortReadAt ? shortReadBytes : maxBytes);
        pending_.reset();
    } else {
        error_ = QStringLiteral("read %1 timed out").arg(index);
    }
    // The read is logged after the fact, so the transfer holds the bytes returned, which are empty
    // on failure.
    transfers << Transfer{false, endpoint, bytes, timeoutMs};
    return answered ? int(bytes.size()) : -1;
}

void FakeUsbTester::releaseInterface(int interfaceNumber)
{
    calls << QStringLiteral("release %1").arg(interfaceNumber);
    // Only the claim is dropped. The device stays open, so claimInterface may be called again.
    claimed_ = false;
}

void FakeUsbTester::close()
{
    calls << QStringLiteral("close");
    open_ = false;
    claimed_ = false;
}
