// The 808G tester's protocol over the fake USB device: commands, time-outs, lengths, records, result codes.
#include "instruments/TMYQ808G.h"
#include "instruments/links/LibusbTransport.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/FakeUsbTester.h"
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"

#include <gtest/gtest.h>

namespace {

FakeUsbTester::Record storedRecord(const QString &date, const QString &name = QStringLiteral("白菜"))
{
    FakeUsbTester::Record r;
    r.machNo = QStringLiteral("M808001");
    r.sampleNo = QStringLiteral("00012");
    r.sampleName = name;
    r.checkItem = QStringLiteral("农药残留");
    r.result = QStringLiteral("0.05mg/kg");
    r.judgeResult = QStringLiteral("不合格");
    r.checkDate = date;
    r.stallNo = QStringLiteral("A01");
    r.weight = QStringLiteral("0.5kg");
    r.dealWay = QStringLiteral("销毁");
    return r;
}

// Memory of `length` bytes: the header, as many records as fit, then filler.
QByteArray memoryOf(int length, const QString &date = QStringLiteral("24-01-05 08时30分"))
{
    QList<QByteArray> records;
    // Counts how many 130-byte records fit after a 417-byte header. For 1024 bytes, 417 + 4 * 130
    // = 937 fits but a fifth record would need 1067, so four records are stored. Each record gets
    // its own sample name "样品N" so that tests can check their order.
    while (417 + (records.size() + 1) * 130 <= length)
        records << FakeUsbTester::recordBytes(storedRecord(date, QStringLiteral("样品%1").arg(records.size())));
    QByteArray memory = FakeUsbTester::image(records);
    // Pads up to `length` with 0x5A so that the bytes after the last record are not zero.
    while (memory.size() < length)
        memory += char(0x5A);
    return memory;
}

}  // namespace

class TMYQ808GProtocolTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The clock is fixed so that SetClock sends a known date and time, and records with bad
        // dates fall back to a known 2026-03-05 09:08:07.
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7)));
        // reset builds the fake and hooks up the callbacks. Tests that loop over cases call it
        // again for each case, so transfers, calls and collected data do not carry over.
        reset();
    }

    // A new device and a new tester listening to it.
    void reset()
    {
        // Each reset makes a new FakeUsbTester, so its call and transfer logs start empty and the
        // failure settings of the previous case are dropped.
        fake = std::make_shared<FakeUsbTester>();
        tester = TTMYQ808G(fake);
        // Keeps only the last data handed over and counts the calls, which lets tests prove that
        // the data arrives in one piece (dataEvents == 1) or not at all.
        tester.OnReceiveData = [this](const uint8_t *data, int length) {
            received = QByteArray(reinterpret_cast<const char *>(data), length);
            ++dataEvents;
        };
        tester.OnReceiveRec = [this](const DataRecord &record) { records << record; };
        received.clear();
        dataEvents = 0;
        records.clear();
    }

    // Every operation ends with the device released (when it was claimed) and closed.
    void expectClosed(bool claimed = true)
    {
        EXPECT_FALSE(fake->isOpen());
        ASSERT_FALSE(fake->calls.isEmpty());
        EXPECT_EQ(fake->calls.last(), QStringLiteral("close"));
        // "release 0" is expected only once interface 0 has been claimed. Failures before the
        // claim (no device, configuration, interface) are checked without it.
        EXPECT_EQ(fake->calls.contains(QStringLiteral("release 0")), claimed);
    }

    std::shared_ptr<FakeUsbTester> fake;
    // A throwaway fake lets the member be built; reset replaces it with the tester bound to
    // `fake`.
    TTMYQ808G tester{std::make_shared<FakeUsbTester>()};
    QByteArray received;
    int dataEvents = 0;
    QList<DataRecord> records;
};

TEST(TMYQ808GCommandsTest, CommandBytes)
{
    // The date part gives 24/01/05: a two-digit year with zero-padded month and day. The time part
    // uses moment + 15 h, which is 23:09:07 that day, so hours run from 0 to 23.
    const QDateTime moment(QDate(2024, 1, 5), QTime(8, 9, 7));
    // Each command is two ASCII characters followed by 14 bytes of argument, and unit and clock
    // commands begin with the characters "31" to "34". A block request carries the block number as
    // four bytes, least significant first: 0x01020304 is sent as 04 03 02 01.
    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray expected;
    } cases[] = {
        {"length query", TMYQ808G::lengthQuery(), hexBytes("44550000000000000000000000000000")},
        {"block 0", TMYQ808G::blockRequest(0), hexBytes("08230000000000000000000000000000")},
        {"block 64", TMYQ808G::blockRequest(64), hexBytes("08234000000000000000000000000000")},
        {"block LE", TMYQ808G::blockRequest(0x01020304), hexBytes("08230403020100000000000000000000")},
        {"unit short", TMYQ808G::checkUnitPart1(QStringLiteral("AB")), hexBytes("33314142000000000000000000000000")},
        // 14 bytes are sent cut to 12.
        {"unit 14 bytes", TMYQ808G::checkUnitPart1(QStringLiteral("ABCDEFGHIJKLMN")),
         QByteArray("31ABCDEFGHIJKL") + QByteArray(2, '\0')},
        // A two-byte character that would stand across byte 12 is left out, the rest zero.
        {"unit GBK", TMYQ808G::checkUnitPart1(QStringLiteral("ABCDEFGHIJK检")),
         QByteArray("31ABCDEFGHIJK") + QByteArray(3, '\0')},
        {"unit GBK whole", TMYQ808G::checkUnitPart1(QStringLiteral("检测中心站")),
         QByteArray("31") + Gbk::encode(QStringLiteral("检测中心站")) + QByteArray(4, '\0')},
        {"unit part 2", TMYQ808G::checkUnitPart2(), QByteArray("32") + QByteArray(14, ' ')},
        {"clock date", TMYQ808G::clockPart1(moment), QByteArray("3324/01/05") + QByteArray(6, '\0')},
        {"clock time", TMYQ808G::clockPart2(moment.addSecs(15 * 3600)), QByteArray("3423:09:07") + QByteArray(6, '\0')},
    };
    // Every command must be exactly 16 bytes; comparing hex strings makes a failure print readable
    // bytes next to the case name.
    for (const auto &c : cases) {
        EXPECT_EQ(c.bytes.size(), 16) << c.what;
        EXPECT_EQ(c.bytes.toHex(), c.expected.toHex()) << c.what;
    }
}

TEST(TMYQ808GCommandsTest, LengthAnswerAndCounts)
{
    // parseLength reads the first four answer bytes least significant first (00 04 00 00 is 1024)
    // and ignores any bytes after them. An answer of fewer than four bytes gives no length.
    EXPECT_EQ(TMYQ808G::parseLength(bytesOf(hexBytes("00040000ffffffff"))), 1024u);
    EXPECT_EQ(TMYQ808G::parseLength(bytesOf(hexBytes("ffffffff"))), 0xFFFFFFFFu);
    EXPECT_FALSE(TMYQ808G::parseLength(bytesOf(hexBytes("000400"))));
    // blockCount is length / 16 + 1, so an exact multiple still asks for one more block: 1024 / 16
    // = 64, plus 1 = 65, and 0 asks for 1. recordCount is (length - 417) / 130 rounded down, and 0
    // here up to 546: 677 - 417 = 260 gives 2, while 676 gives 259 / 130 = 1.
    const struct {
        quint32 length;
        quint32 blocks;
        int records;
    } cases[] = {{0, 1, 0}, {417, 27, 0}, {546, 35, 0}, {547, 35, 1}, {676, 43, 1}, {677, 43, 2}, {1024, 65, 4}};
    for (const auto &c : cases) {
        EXPECT_EQ(TMYQ808G::blockCount(c.length), c.blocks) << c.length;
        EXPECT_EQ(TMYQ808G::recordCount(c.length), c.records) << c.length;
    }
}

TEST(TMYQ808GCommandsTest, RecordDateRule)
{
    // now is passed to RecordDate and RecordTime rather than taken from the clock, and is used
    // wherever the stored date or time does not parse.
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 8, 7));
    // A two-digit year is read as 20yy (24 gives 2024). A bad month, a day past the month's end or
    // a non-digit year makes both the date and the time fall back to now. A good date with a bad
    // time, such as hour 25, keeps the date and takes the whole time from now. The "24/12/31" case
    // shows that the separators are not checked.
    const struct {
        QByteArray field;
        const char *date;
        const char *time;
    } cases[] = {
        // Minutes stand at bytes 14-15: a two-byte character fills 12-13.
        {Gbk::encode(QStringLiteral("24-01-05 08时30分")), "2024-01-05", "2024-01-05 08:30:00"},
        {"24/12/31 23  59", "2024-12-31", "2024-12-31 23:59:00"},
        // Bytes 14-15 of this form are "0:": the time falls back to now, the date stands.
        {"24-01-05 08:30:00", "2024-01-05", "2026-03-05 09:08:07"},
        {"24-01-05 25时30分", "2024-01-05", "2026-03-05 09:08:07"},
        {"24-13-05 08时30分", "2026-03-05", "2026-03-05 09:08:07"},
        {"24-02-30 08时30分", "2026-03-05", "2026-03-05 09:08:07"},
        {"2a-01-05 08时30分", "2026-03-05", "2026-03-05 09:08:07"},
        {" 4-01-05 08时30分", "2026-03-05", "2026-03-05 09:08:07"},
        {QByteArray(20, '\0'), "2026-03-05", "2026-03-05 09:08:07"},
        {QByteArray(20, ' '), "2026-03-05", "2026-03-05 09:08:07"},
    };
    for (const auto &c : cases) {
        DataRecord r;
        // CheckDate is a 20-byte field, so shorter samples are padded with zero bytes to that
        // width.
        r.CheckDate = c.field.leftJustified(20, '\0');
        EXPECT_EQ(r.RecordDate(now), QLatin1String(c.date)) << c.field.constData();
        EXPECT_EQ(r.RecordTime(now), QLatin1String(c.time)) << c.field.constData();
    }
}

// Decode keeps each text field at its full stored width (SampleName stays 20 bytes) and leaves
// trimming to DataRecord::Text, which stops at the first zero byte but keeps trailing blanks.
TEST(TMYQ808GCommandsTest, RecordFieldsAreReadInFull)
{
    FakeUsbTester::Record r = storedRecord(QStringLiteral("24-01-05 08时30分"));
    r.sampleName = QStringLiteral("白菜") + QChar(0) + QStringLiteral("残余");  // a zero byte ends the text
    r.stallNo = QStringLiteral("A1");
    QByteArray bytes = FakeUsbTester::recordBytes(r);
    // Blank padding is kept.
    bytes.replace(33, 20, Gbk::encode(QStringLiteral("农药残留")).leftJustified(20, ' '));
    const auto record = DataRecord::Decode(bytesOf(bytes));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->MachNo, "M808001");
    EXPECT_EQ(record->SampleName.size(), 20);
    EXPECT_EQ(DataRecord::Text(record->SampleName), QStringLiteral("白菜"));
    EXPECT_EQ(DataRecord::Text(record->CheckItem), QStringLiteral("农药残留            "));
    EXPECT_EQ(DataRecord::Text(record->SampleNo), QStringLiteral("00012"));
    EXPECT_EQ(DataRecord::Text(record->Result), QStringLiteral("0.05mg/kg"));
    EXPECT_EQ(DataRecord::Text(record->JudgeResult), QStringLiteral("不合格"));
    EXPECT_EQ(DataRecord::Text(record->StallNo), QStringLiteral("A1"));
    EXPECT_EQ(DataRecord::Text(record->Weight), QStringLiteral("0.5kg"));
    EXPECT_EQ(DataRecord::Text(record->DealWay), QStringLiteral("销毁"));
    // A 129-byte buffer, one byte short of a 130-byte record, decodes to nothing.
    EXPECT_FALSE(DataRecord::Decode(bytesOf(bytes.left(129))));
}

TEST_F(TMYQ808GProtocolTest, ReadCommandsAndTimeouts)
{
    // 547 bytes need 547 / 16 + 1 = 35 block requests. The log therefore holds the length query
    // and its answer, then one request and one answer per block: 2 + 2 * 35 = 72 transfers.
    fake->memory = memoryOf(547);
    ASSERT_EQ(tester.ReadRecords(QString()), TMYQ808G::Done);
    EXPECT_EQ(fake->calls.first(), QStringLiteral("open 0471:0222"));
    // Opening, selecting configuration 1 and claiming interface 0 come in that order, before any
    // transfer.
    EXPECT_EQ(fake->calls.mid(1, 2), (QStringList{QStringLiteral("configuration 1"), QStringLiteral("claim 0")}));
    expectClosed();
    ASSERT_EQ(fake->transfers.size(), 2 + 2 * 35);
    const auto &t = fake->transfers;
    EXPECT_TRUE(t[0].out);
    // Commands go out on endpoint 0x02 and answers come in on 0x82. The length exchange waits up
    // to 5000 ms, while each block exchange waits only 50 ms.
    EXPECT_EQ(t[0].endpoint, 0x02);
    EXPECT_EQ(t[0].bytes, TMYQ808G::lengthQuery());
    EXPECT_EQ(t[0].timeoutMs, 5000);
    EXPECT_FALSE(t[1].out);
    EXPECT_EQ(t[1].endpoint, 0x82);
    EXPECT_EQ(t[1].timeoutMs, 5000);
    for (int i = 0; i < 35; ++i) {
        // Blocks are requested in order from 0, one request per 16-byte block.
        EXPECT_EQ(t[2 + 2 * i].bytes, TMYQ808G::blockRequest(quint32(i)));
        EXPECT_EQ(t[2 + 2 * i].endpoint, 0x02);
        EXPECT_EQ(t[2 + 2 * i].timeoutMs, 50);
        EXPECT_EQ(t[3 + 2 * i].endpoint, 0x82);
        EXPECT_EQ(t[3 + 2 * i].timeoutMs, 50);
    }
}

TEST_F(TMYQ808GProtocolTest, LengthsGiveRecordsAndCodes)
{
    // 300 is shorter than the 417-byte header. Its 300 / 16 + 1 = 19 requests are still sent and
    // the data is still reported, but it holds no record, so the code is NoRecord, as it is for
    // 417.
    const struct {
        int length;
        int code;
        int requests;
        int records;
    } cases[] = {{417, TMYQ808G::NoRecord, 27, 0},
                 {300, TMYQ808G::NoRecord, 19, 0},
                 {547, TMYQ808G::Done, 35, 1},
                 {676, TMYQ808G::Done, 43, 1},
                 {1024, TMYQ808G::Done, 65, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        reset();
        fake->memory = memoryOf(c.length);
        // The fake answers the length query with reportedLength, and received must equal the first
        // c.length bytes of its memory.
        fake->reportedLength = quint32(c.length);
        EXPECT_EQ(tester.ReadRecords(QString()), c.code);
        EXPECT_EQ(fake->commands().size(), 1 + c.requests);
        // The last request is for block c.requests - 1; for 1024 bytes that is block 64.
        EXPECT_EQ(fake->commands().last().bytes, TMYQ808G::blockRequest(quint32(c.requests - 1)));
        // The data is reported whole, also when it holds no record.
        EXPECT_EQ(dataEvents, 1);
        EXPECT_EQ(received, fake->memory.left(c.length));
        ASSERT_EQ(records.size(), c.records);
        for (int k = 0; k < c.records; ++k)
            EXPECT_EQ(DataRecord::Text(records[k].SampleName), QStringLiteral("样品%1").arg(k));
        expectClosed();
    }
}

TEST_F(TMYQ808GProtocolTest, SinceDateFiltersByRecordDate)
{
    // Four records: one a minute before 2024-01-05, one in the first minute of that day, one with
    // month 13 and one in 2025.
    fake->memory = FakeUsbTester::image({FakeUsbTester::recordBytes(storedRecord(QStringLiteral("24-01-04 23时59分"), "一")),
                                         FakeUsbTester::recordBytes(storedRecord(QStringLiteral("24-01-05 00时00分"), "二")),
                                         FakeUsbTester::recordBytes(storedRecord(QStringLiteral("24-13-01 08时00分"), "三")),
                                         FakeUsbTester::recordBytes(storedRecord(QStringLiteral("25-02-01 08时00分"), "四"))});
    // The since date is compared with each record's date and includes that day: 2024-01-05 keeps
    // the record from 00:00 that day and drops the one from 23:59 the day before. Blanks around
    // the since date are trimmed, and an empty since date keeps every record. The month-13 record
    // takes today's date, 2026-03-05, so only 2026-03-06 drops it along with the rest.
    const struct {
        const char *since;
        const char *names;
    } cases[] = {{"", "一二三四"},
                 {"2024-01-05", "二三四"},
                 {"  2024-01-05 ", "二三四"},
                 {"2024-01-06", "三四"},  // the impossible date is today's
                 {"2026-03-06", ""}};
    for (const auto &c : cases) {
        // The same tester and fake serve every case; only the collected records are cleared
        // between them.
        records.clear();
        EXPECT_EQ(tester.ReadRecords(QString::fromUtf8(c.since)), TMYQ808G::Done) << c.since;
        QString names;
        for (const DataRecord &r : records)
            names += DataRecord::Text(r.SampleName);
        EXPECT_EQ(names, QString::fromUtf8(c.names)) << c.since;
    }
}

TEST_F(TMYQ808GProtocolTest, SetCheckUnitAndClock)
{
    // The 14-character unit name is cut to 12 bytes and sent as two writes, with no answer read.
    // Unit commands wait up to 5000 ms.
    ASSERT_EQ(tester.SetCheckUnit(QStringLiteral("ABCDEFGHIJKLMN")), TMYQ808G::Done);
    expectClosed();
    ASSERT_EQ(fake->transfers.size(), 2);
    EXPECT_EQ(fake->transfers[0].bytes, TMYQ808G::checkUnitPart1(QStringLiteral("ABCDEFGHIJKL")));
    EXPECT_EQ(fake->transfers[1].bytes, TMYQ808G::checkUnitPart2());
    for (const auto &t : fake->transfers) {
        EXPECT_EQ(t.endpoint, 0x02);
        EXPECT_EQ(t.timeoutMs, 5000);
    }

    // transfers is cleared but calls is not, so only SetClock's two writes are checked.
    fake->transfers.clear();
    ASSERT_EQ(tester.SetClock(), TMYQ808G::Done);
    ASSERT_EQ(fake->transfers.size(), 2);
    // The clock commands take the fixed test time 2026-03-05 09:08:07, date first, and wait only
    // 50 ms each.
    EXPECT_EQ(fake->transfers[0].bytes, QByteArray("3326/03/05") + QByteArray(6, '\0'));
    EXPECT_EQ(fake->transfers[1].bytes, QByteArray("3409:08:07") + QByteArray(6, '\0'));
    for (const auto &t : fake->transfers) {
        EXPECT_EQ(t.endpoint, 0x02);
        EXPECT_EQ(t.timeoutMs, 50);
    }
}

// Every case must end with the device closed, whatever its code. The claim flag separates failures
// before interface 0 was claimed from later ones, and write failures give SendFailed for unit and
// clock but TransferFailed for a read.
TEST_F(TMYQ808GProtocolTest, FailureCodesAlwaysCloseTheDevice)
{
    enum Op { Read, Unit, Clock };
    // failWriteAt, failReadAt and shortReadAt count writes and reads from 0 across the whole
    // operation. For a read, index 0 is the length exchange and index k + 1 is block k, so
    // failWriteAt = 3 hits the request for block 2 and shortReadAt = 35 hits the answer for block
    // 34.
    const struct {
        const char *what;
        Op op;
        std::function<void(FakeUsbTester &)> setup;
        int code;
        bool claimed;
    } cases[] = {
        {"no device", Read, [](FakeUsbTester &f) { f.present = false; }, TMYQ808G::NotFound, false},
        {"no device (unit)", Unit, [](FakeUsbTester &f) { f.present = false; }, TMYQ808G::NotFound, false},
        {"configuration", Read, [](FakeUsbTester &f) { f.refuseConfiguration = true; }, TMYQ808G::ConfigurationFailed,
         false},
        {"interface", Clock, [](FakeUsbTester &f) { f.refuseInterface = true; }, TMYQ808G::InterfaceFailed, false},
        {"unit part 1", Unit, [](FakeUsbTester &f) { f.failWriteAt = 0; }, TMYQ808G::SendFailed, true},
        {"unit part 2", Unit, [](FakeUsbTester &f) { f.failWriteAt = 1; }, TMYQ808G::SendFailed, true},
        {"clock part 2", Clock, [](FakeUsbTester &f) { f.failWriteAt = 1; }, TMYQ808G::SendFailed, true},
        {"length not sent", Read, [](FakeUsbTester &f) { f.failWriteAt = 0; }, TMYQ808G::TransferFailed, true},
        {"length not answered", Read, [](FakeUsbTester &f) { f.failReadAt = 0; }, TMYQ808G::TransferFailed, true},
        {"length short", Read, [](FakeUsbTester &f) { f.shortReadAt = 0, f.shortReadBytes = 3; },
         TMYQ808G::TransferFailed, true},
        {"length beyond", Read, [](FakeUsbTester &f) { f.reportedLength = 0xFFFFFFFFu; }, TMYQ808G::TransferFailed,
         true},
        {"block not sent", Read, [](FakeUsbTester &f) { f.failWriteAt = 3; }, TMYQ808G::TransferFailed, true},
        {"block not answered", Read, [](FakeUsbTester &f) { f.failReadAt = 5; }, TMYQ808G::TransferFailed, true},
        {"block short", Read, [](FakeUsbTester &f) { f.shortReadAt = 7, f.shortReadBytes = 15; },
         TMYQ808G::TransferFailed, true},
        // The last block supplies 3 bytes of 547: a short answer with them is enough, one without is not.
        {"last block short enough", Read, [](FakeUsbTester &f) { f.shortReadAt = 35, f.shortReadBytes = 3; },
         TMYQ808G::Done, true},
        {"last block too short", Read, [](FakeUsbTester &f) { f.shortReadAt = 35, f.shortReadBytes = 2; },
         TMYQ808G::TransferFailed, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        fake->memory = memoryOf(547);
        c.setup(*fake);
        // "检测站" is three two-byte GBK characters, 6 bytes, so it fits within the 12-byte unit
        // limit.
        const int code = c.op == Read ? tester.ReadRecords(QString())
                         : c.op == Unit ? tester.SetCheckUnit(QStringLiteral("检测站"))
                                        : tester.SetClock();
        EXPECT_EQ(code, c.code);
        expectClosed(c.claimed);
        if (code == TMYQ808G::TransferFailed) {
            // Nothing read in part is reported.
            EXPECT_EQ(dataEvents, 0);
            EXPECT_TRUE(records.isEmpty());
        }
    }
    // A length that no read could finish asks for no block.
    reset();
    fake->reportedLength = TMYQ808G::MaxDataLength + 1;
    EXPECT_EQ(tester.ReadRecords(QString()), TMYQ808G::TransferFailed);
    // commands() holds only the writes, so a single entry means only the length query went out.
    EXPECT_EQ(fake->commands().size(), 1);
}

TEST_F(TMYQ808GProtocolTest, LastRequestThatSuppliesNothingMayFail)
{
    fake->memory = memoryOf(1024);
    fake->failReadAt = 65;  // the answer to block request 64 of 1024 bytes
    EXPECT_EQ(tester.ReadRecords(QString()), TMYQ808G::Done);
    // 1024 bytes fill blocks 0 to 63 exactly. Block 64 starts at byte 1024 and supplies nothing,
    // so its failed answer is ignored; the 66 commands show it was still requested.
    EXPECT_EQ(fake->commands().size(), 66);
    EXPECT_EQ(received.size(), 1024);
    EXPECT_EQ(records.size(), 4);
    expectClosed();
}

TEST_F(TMYQ808GProtocolTest, LibusbWithoutTesterIsNotFound)
{
    // No 808G is attached where the tests run: every operation ends at once with -1.
    TTMYQ808G real;
    EXPECT_EQ(real.ReadRecords(QString()), TMYQ808G::NotFound);
    EXPECT_EQ(real.SetClock(), TMYQ808G::NotFound);
    LibusbTransport transport;
    // With no matching device, open fails and errorText holds a message.
    EXPECT_FALSE(transport.open(TMYQ808G::VendorId, TMYQ808G::ProductId));
    EXPECT_FALSE(transport.errorText().isEmpty());
    QByteArray bytes;
    // A read on a transport that never opened returns -1, and close is still called afterwards.
    EXPECT_EQ(transport.bulkRead(TMYQ808G::EndpointIn, bytes, 16, 50), -1);
    transport.close();
}
