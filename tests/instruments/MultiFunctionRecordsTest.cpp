// The stored-record downloads of the multi-function testers (QELDTEN, QELD24C) and of the GDYN-308S, against a
// host that only records: requests and their pauses, the events, record decoding and the download however the
// link cuts it.
#include "instruments/drivers/Bytes.h"
#include "instruments/drivers/Gdyn.h"
#include "instruments/drivers/Qeld.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/testers/TesterFrames.h"

#include <gtest/gtest.h>
#include <QSet>
#include <limits>

namespace {

using MfrResult = Qeld::Result;

// What the events of a download raised, in order.
class MfrEvents
{
public:
    // Installs a recorder on each download event the QELD and GDYN drivers raise through the host.
    // Each handler appends to its own list, so a test can read back what was raised and in which
    // order.
    explicit MfrEvents(FakeHost &host)
    {
        // Each stored QELD result arrives as four values and is kept as one Qeld::Result, so whole
        // expected lists can be compared with EXPECT_EQ.
        host.events_.OnReceiveQELD10CheckData = [this](const QString &project, const QString &time,
                                                       const QString &sampleNo, double value) {
            results << MfrResult{project, time, sampleNo, value};
        };
        host.events_.OnQELDTENLinkSuccess = [this](int count) { counts << count; };
        host.events_.OnQELDTENReceiveComplete = [this](int count) { completes << count; };
        // held is how many records the tester reported and read is how many record replies
        // arrived, as the 300-record case shows with {300, 254}.
        host.events_.OnQELDTENRecordsLeft = [this](int held, int read) { left << std::pair(held, read); };
        host.events_.OnGDYN3085LinkSuccess = [this] { ++links; };
        // The count passed with a GDYN load must equal the number of texts; a mismatch fails
        // whichever test raised the event.
        host.events_.OnReceiveGDYN3085LoadData = [this](const QStringList &texts, int count) {
            EXPECT_EQ(count, texts.size());
            loads << texts;
        };
    }
    QList<MfrResult> results;
    QList<int> counts;
    QList<int> completes;
    QList<std::pair<int, int>> left;
    int links = 0;
    QList<QStringList> loads;
};

// A fixed moment inside every range the tests ask for. MfrMomentText is how the drivers print it.
const QDateTime MfrMoment(QDate(2026, 12, 10), QTime(9, 7, 5));
const QString MfrMomentText = QStringLiteral("2026-12-10 09:07:05");
// The item text the drivers give pesticide results, used in the expected lists.
const QString Pesticide = QStringLiteral("农药残留");

// Big-endian float bytes, as the QELD24C and GDYN records carry them.
QByteArray floatValue(float value)
{
    return TesterFrames::beFloat(value);
}

}  // namespace

TEST(MultiFunctionRecords, Commands)
{
    EXPECT_EQ(Qeld::readCommand(TDriverType::QELDTEN), hexBytes("031211"));
    EXPECT_EQ(Qeld::readCommand(TDriverType::QELD24C), hexBytes("03a2404000000 2a3"));
    EXPECT_EQ(Qeld::completeCommand(), hexBytes("031417"));
    // The last byte of a request is the XOR of all the bytes before it. 451 is 0x01C3, so the
    // bytes are 03 a2 40 50 01 c3 02 followed by their XOR.
    EXPECT_EQ(Qeld::blockRequest(451, 2), hexBytes("03a2405001c302") + char(0x03 ^ 0xA2 ^ 0x40 ^ 0x50 ^ 0x01 ^ 0xC3 ^ 0x02));
    EXPECT_EQ(Gdyn::linkCommand(), hexBytes("aa0103fc"));
    EXPECT_EQ(Gdyn::downloadCommand(), hexBytes("aa020500f9"));
}

TEST(MultiFunctionRecords, QeldTenAsksForEachRecordOnceAndThenCompletes)
{
    using namespace TesterFrames;
    FakeHost host(TDriverType::QELDTEN);
    MfrEvents events(host);
    QeldDriver driver(TDriverType::QELDTEN);
    ASSERT_TRUE(driver.readRecords(host, "1900-01-01", "2026-12-15"));
    EXPECT_EQ(host.sent, QList<QByteArray>{hexBytes("031211")});

    host.sent.clear();
    // A count of 3 makes the driver ask for indices 0, 1 and 2. Each check byte is 0x03 ^ 0x10 ^
    // index, which gives 0x13, 0x12 and 0x11.
    driver.receiveBlock(host, bytesOf(qeldCount(0x12, 3)));
    EXPECT_EQ(events.counts, QList<int>{3});
    EXPECT_EQ(host.sent, (QList<QByteArray>{hexBytes("0310000013"), hexBytes("0310000112"), hexBytes("0310000211")}));
    ASSERT_EQ(host.trains.size(), 1);
    EXPECT_EQ(host.trains[0].last(), PacedStep::pause(500));  // the complete event waits for the last pause
    // Three requests, each followed by a 500 ms pause, make 1500 ms in one paced train.
    EXPECT_EQ(host.paused, 1500);
    // The fake host runs the end of the train at once, so the complete event has already fired
    // with 0.
    EXPECT_EQ(events.completes, QList<int>{0});

    // An empty memory: the count alone.
    host.sent.clear();
    driver.receiveBlock(host, bytesOf(qeldCount(0x12, 0)));
    EXPECT_EQ(events.counts, (QList<int>{3, 0}));
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(events.completes, QList<int>{0});

    // More records than one index byte can name: 0..255 once each and no complete event (nobody is offered to
    // clear a memory that was not read whole); at the end the caller learns how many the tester holds and how many
    // record replies came in.
    host.holdTrainEnds = true;
    host.sent.clear();
    // 300 does not fit in one index byte. The driver asks only for 0..255, and the last request
    // has check byte 0x13 ^ 0xFF.
    driver.receiveBlock(host, bytesOf(qeldCount(0x12, 300)));
    ASSERT_EQ(host.sent.size(), 256);
    EXPECT_EQ(host.sent.first(), hexBytes("0310000013"));
    EXPECT_EQ(host.sent.last(), hexBytes("031000ff") + char(0x13 ^ 0xFF));
    // All 256 requests are distinct, which proves that no index is asked for twice.
    EXPECT_EQ(QSet<QByteArray>(host.sent.begin(), host.sent.end()).size(), 256);
    for (int i = 0; i < 254; ++i)  // two replies never come
        driver.receiveBlock(host, bytesOf(qeldTenRecord(1, MfrMoment, {{7, qeldIntegerValue(i)}})));
    EXPECT_TRUE(events.left.isEmpty());  // not before the last pause
    ASSERT_EQ(host.heldEnds.size(), 1);
    // Running the held end of the train is what raises the records-left event.
    host.heldEnds.takeFirst()();
    EXPECT_EQ(events.left, (QList<std::pair<int, int>>{{300, 254}}));
    EXPECT_EQ(events.completes, QList<int>{0});
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST(MultiFunctionRecords, QeldTenRecordEntries)
{
    using namespace TesterFrames;
    using E = QeldEntry;
    const QDateTime from(QDate(2026, 12, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 12, 15), QTime(0, 0));
    struct Case {
        const char *what;
        QByteArray block;
        QList<MfrResult> expected;
    };
    // Each case runs on a fresh driver that reads 2026-12-01 to 2026-12-15, with one record block
    // per case. For pesticide, 500 gives 50.0 and 123 gives 12.3. Other items divide by 100: 12345
    // gives 123.45, -250 gives -2.5, and 1 gives 0.01 for item 33. An unknown item keeps an empty
    // project text.
    const QList<Case> cases = {
        {"pesticide: (b4 * 256 + b5) / 10, FF skipped, samples 0 and 65280 skipped",
         qeldTenRecord(0, MfrMoment,
                         {E{7, qeldPesticideValue(500)}, E{8, hexBytes("ff000000")}, E{0, qeldPesticideValue(1)},
                          E{65280, qeldPesticideValue(1)}, E{65281, qeldPesticideValue(123)}}),
         {{Pesticide, MfrMomentText, "7", 50.0}, {Pesticide, MfrMomentText, "65281", 12.3}}},
        {"other items: signed BE32 / 100",
         qeldTenRecord(1, MfrMoment, {E{3, qeldIntegerValue(12345)}, E{4, qeldIntegerValue(-250)}}),
         {{"甲醛", MfrMomentText, "3", 123.45}, {"甲醛", MfrMomentText, "4", -2.5}}},
        {"table A: 33 mercury",
         qeldTenRecord(33, MfrMoment, {E{1, qeldIntegerValue(1)}}),
         {{"重金属汞", MfrMomentText, "1", 0.01}}},
        {"unknown item code", qeldTenRecord(8, MfrMoment, {E{1, qeldIntegerValue(100)}}),
         {{"", MfrMomentText, "1", 1.0}}},
        {"the range's ends belong to it", qeldTenRecord(0, from, {E{1, qeldPesticideValue(10)}}),
         {{Pesticide, "2026-12-01 00:00:00", "1", 1.0}}},
        {"after the range", qeldTenRecord(0, to.addSecs(1), {E{1, qeldPesticideValue(10)}}), {}},
        {"before the range", qeldTenRecord(0, from.addSecs(-1), {E{1, qeldPesticideValue(10)}}), {}},
        {"entries the block does not hold are not read",
         qeldTenRecord(0, MfrMoment, {E{5, qeldPesticideValue(10)}, E{6, qeldPesticideValue(20)}}).left(20),
         {{Pesticide, MfrMomentText, "5", 1.0}}},
    };
    for (const Case &c : cases) {
        FakeHost host(TDriverType::QELDTEN);
        MfrEvents events(host);
        QeldDriver driver(TDriverType::QELDTEN);
        // The end date bounds the range at its midnight, so a record one second after 2026-12-15
        // 00:00:00 falls outside. A record at the start's midnight falls inside.
        driver.readRecords(host, "2026-12-01", "2026-12-15");
        driver.receiveBlock(host, bytesOf(c.block));
        EXPECT_EQ(events.results, c.expected) << c.what;
        EXPECT_TRUE(host.errors.isEmpty()) << c.what;
    }

    // A record without a date is logged and dropped; short replies are no records.
    FakeHost host(TDriverType::QELDTEN);
    MfrEvents events(host);
    QeldDriver driver(TDriverType::QELDTEN);
    driver.readRecords(host, "1900-01-01", "2100-01-01");
    QByteArray noDate = qeldTenRecord(0, MfrMoment, {E{5, qeldPesticideValue(10)}});
    // An impossible date makes the driver log one error and drop the record instead of reading its
    // entry.
    noDate[6] = 13;  // month 13
    driver.receiveBlock(host, bytesOf(noDate));
    // Fourteen bytes are too few for an entry, and the driver ignores them without an error, so
    // the log holds only the undated record.
    driver.receiveBlock(host, bytesOf(qeldTenRecord(0, MfrMoment, {}).left(14)));
    EXPECT_TRUE(events.results.isEmpty());
    EXPECT_EQ(host.errors.size(), 1);
    // A start that is not a date makes the read refuse to begin.
    EXPECT_FALSE(driver.readRecords(host, "no date", "2100-01-01"));
}

TEST(MultiFunctionRecords, Qeld24cCountsAskForBlocksOf200)
{
    using namespace TesterFrames;
    FakeHost host(TDriverType::QELD24C);
    MfrEvents events(host);
    QeldDriver driver(TDriverType::QELD24C);
    ASSERT_TRUE(driver.readRecords(host, "1900-01-01", "2026-12-15"));
    EXPECT_EQ(host.sent, QList<QByteArray>{hexBytes("03a24040000002a3")});

    host.sent.clear();
    // The count reply for 450 records is answered by a single blockRequest(451, 2), not yet by
    // block requests.
    driver.receiveBlock(host, bytesOf(qeldCount(0xA2, 450)));
    EXPECT_EQ(events.counts, QList<int>{450});
    EXPECT_EQ(driver.recordTotal(), 450);
    EXPECT_EQ(host.sent, QList<QByteArray>{Qeld::blockRequest(451, 2)});

    host.sent.clear();
    host.paused = 0;
    // The reply to that request is what starts the block requests, and the 0 it carries is not
    // reported as a record count.
    driver.receiveBlock(host, bytesOf(qeldCount(0xA2, 0)));
    EXPECT_EQ(events.counts, (QList<int>{450, 450}));  // never 0 while records are coming
    // The 450 records are asked for in blocks of 200: start 0x0000 with count 0xC8 (200), start
    // 0x00C8 (200) with count 200, and start 0x0190 (400) with count 0x32 (50).
    EXPECT_EQ(host.sent, (QList<QByteArray>{Qeld::withXor(hexBytes("03a24050 0000c8")),
                                            Qeld::withXor(hexBytes("03a24050 00c8c8")),
                                            Qeld::withXor(hexBytes("03a24050 019032"))}));
    // The three block requests add 1000 ms of pauses in total.
    EXPECT_EQ(host.paused, 1000);
    EXPECT_TRUE(events.completes.isEmpty());  // the QELD24C never raises it

    // A new read starts from a total of 0; an empty memory asks for nothing.
    driver.readRecords(host, "1900-01-01", "2026-12-15");
    host.sent.clear();
    driver.receiveBlock(host, bytesOf(qeldCount(0xA2, 0)));
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(driver.recordTotal(), 0);
    EXPECT_EQ(events.counts.last(), 0);  // an empty memory is still reported as one
}

TEST(MultiFunctionRecords, Qeld24cRecordsAcrossBlocks)
{
    using namespace TesterFrames;
    using E = QeldEntry;
    // Every QELD24C record block starts with these two bytes.
    const QByteArray head("\x03\xA2", 2);
    const QByteArray pesticide = qeld24CRecord(4, 0, MfrMoment, {E{11, qeldPesticideValue(500)}});
    // The float 0.12345 comes out as 0.123 in leadResult.
    const QByteArray lead = qeld24CRecord(6, 80, MfrMoment, {E{12, floatValue(0.12345f)}});
    // This record is one minute after MfrMoment and so prints as 09:08:05. Its limit of 4000 is
    // still read, while 4001 in the second case skips that entry.
    const QByteArray nitrite = qeld24CRecord(3, 9, MfrMoment.addSecs(60), {E{13, floatValue(2.5f), 4000}});
    const MfrResult pesticideResult{Pesticide, MfrMomentText, "11", 50.0};
    const MfrResult leadResult{"重金属铅", MfrMomentText, "12", 0.123};
    const MfrResult nitriteResult{"亚硝酸盐", "2026-12-10 09:08:05", "13", 2.5};

    struct Case {
        const char *what;
        QList<QByteArray> blocks;
        QList<MfrResult> expected;
        int errors;
    };
    // A record cut after 20 bytes: `rest` its other bytes.
    const QByteArray twoEntries =
        qeld24CRecord(0, 0, MfrMoment, {E{21, qeldPesticideValue(10)}, E{22, qeldPesticideValue(20)}});
    // The first 20 bytes of a two-entry record hold no whole record. The driver keeps them pending
    // until a later block brings the rest.
    const QByteArray first = twoEntries.left(20);
    const QByteArray rest = twoEntries.mid(20);
    const QList<MfrResult> twoResults = {{Pesticide, MfrMomentText, "21", 1.0}, {Pesticide, MfrMomentText, "22", 2.0}};
    QByteArray nanRecord = qeld24CRecord(1, 1, MfrMoment, {E{30, floatValue(1.0f)},
                                                           E{31, floatValue(std::numeric_limits<float>::quiet_NaN())}});
    QByteArray infRecord = qeld24CRecord(1, 1, MfrMoment, {E{30, floatValue(std::numeric_limits<float>::infinity())}});
    QByteArray shortRecord = QByteArray("\xAA\x00\x0B", 3) + QByteArray(8, '\x01');  // L = 11: no entry
    QByteArray noDate = qeld24CRecord(0, 0, MfrMoment, {E{40, qeldPesticideValue(10)}});
    // A day of 0 makes this the undated record of the last case. Together with the short, NaN and
    // infinite records it makes four errors, while the valid records in the same blocks still
    // load.
    noDate[8] = 0;  // day 0
    // In the pesticide case, 0x00FF0000 is skipped because its second byte is FF, while 0xFF000000
    // reads as (255 * 256 + 0) / 10 = 6528. The split cases finish the pending record from the
    // bytes after the next block's head. One block is 2 + r + 2 = r + 4 bytes ending in 00 5a. The
    // other is 2 + r + 1 bytes, followed by the next record's AA at offset r + 3.
    const QList<Case> cases = {
        {"two records in one block, table B before table A", {head + pesticide + lead + "\x5a"},
         {pesticideResult, leadResult}, 0},
        {"a code not in table B takes table A; a limit above 4000 skips the entry",
         {head + nitrite + qeld24CRecord(3, 9, MfrMoment, {E{14, floatValue(1.0f), 4001}})}, {nitriteResult}, 0},
        {"pesticide: byte 5 FF, samples 0 and 65280 skipped",
         {head + qeld24CRecord(0, 0, MfrMoment, {E{1, hexBytes("00ff0000")}, E{0, qeldPesticideValue(5)},
                                                   E{65280, qeldPesticideValue(5)}, E{2, hexBytes("ff000000")}})},
         {{Pesticide, MfrMomentText, "2", 6528.0}}, 0},
        {"split, completed by a block of r + 4 bytes", {head + pesticide + first, head + rest + QByteArray("\x00\x5a", 2)},
         QList<MfrResult>{pesticideResult} + twoResults, 0},
        {"split, completed by a block with AA at r + 3", {head + first, head + rest + "\x5a" + lead},
         twoResults + QList<MfrResult>{leadResult}, 0},
        {"split, the next block does not complete it: dropped", {head + first, head + lead}, {leadResult}, 1},
        {"junk before a record is passed byte by byte", {head + "\x01\x02" + lead}, {leadResult}, 0},
        {"L below 12, a NaN, an infinity or no date drop that record alone",
         {head + shortRecord + lead, head + nanRecord + infRecord + noDate + pesticide}, {leadResult, pesticideResult}, 4},
    };
    for (const Case &c : cases) {
        FakeHost host(TDriverType::QELD24C);
        MfrEvents events(host);
        QeldDriver driver(TDriverType::QELD24C);
        driver.readRecords(host, "2026-12-01", "2026-12-15");
        for (const QByteArray &block : c.blocks)
            driver.receiveBlock(host, bytesOf(block));
        EXPECT_EQ(events.results, c.expected) << c.what;
        EXPECT_EQ(host.errors.size(), c.errors) << c.what << ": " << host.errors.join(" | ").toStdString();
        // After every case, nothing is left waiting for a following block.
        EXPECT_EQ(driver.pendingRemaining(), 0) << c.what;
    }

    // With exactly two bytes of a record missing, a five-byte block is not a count reply.
    FakeHost host(TDriverType::QELD24C);
    MfrEvents events(host);
    QeldDriver driver(TDriverType::QELD24C);
    driver.readRecords(host, "2026-12-01", "2026-12-15");
    // The head plus all but the last two bytes of the record leaves exactly two bytes pending.
    driver.receiveBlock(host, bytesOf(head + twoEntries.left(twoEntries.size() - 2)));
    EXPECT_EQ(driver.pendingRemaining(), 2);
    // The next block is taken to finish the pending record rather than read as a count. So no
    // count is raised and the total stays 0.
    driver.receiveBlock(host, bytesOf(qeldCount(0xA2, 7)));
    EXPECT_TRUE(events.counts.isEmpty());
    EXPECT_EQ(driver.recordTotal(), 0);
}

TEST(MultiFunctionRecords, GdynRecordTexts)
{
    using namespace TesterFrames;
    const QByteArray record = gdynRecord(12, 0.356f, QDateTime(QDate(2011, 3, 5), QTime(9, 7)));
    // A text holds the sample, the value to at most three decimals without trailing zeros, and an
    // unpadded date and time with seconds 0.
    EXPECT_EQ(Gdyn::recordText(bytesOf(record)), "12,0.356,2011-3-5 9:7:0");
    // 1.23456 rounds to 1.235.
    EXPECT_EQ(Gdyn::recordText(bytesOf(gdynRecord(200, 1.23456f, QDateTime(QDate(2005, 12, 31), QTime(23, 59))))),
              "200,1.235,2005-12-31 23:59:0");
    // Forty records and a short tail: one text per whole record.
    QByteArray data;
    for (int i = 0; i < 40; ++i)
        data += gdynRecord(i, float(i), MfrMoment);
    // Each record is 20 bytes, so 40 records plus a 19-byte tail give 40 texts.
    const QStringList texts = Gdyn::recordTexts(data + QByteArray(19, '\x01'));
    ASSERT_EQ(texts.size(), 40);
    EXPECT_EQ(texts[39], "39,39,2026-12-10 9:7:0");
}

TEST(MultiFunctionRecords, GdynDownloadHoweverTheLinkCutsIt)
{
    // 515 records: five 2048-byte packets (512 records) and a final packet of three records and the ending. More
    // than the 10240 bytes and 256 texts of the tester's own program: all are passed on.
    QByteArray records;
    QStringList expected;
    // i % 256 keeps sample numbers below 256. The values 0.5 * (i % 7) run from 0 to 3 in halves,
    // and QString::number prints them the way the driver does.
    for (int i = 0; i < 515; ++i) {
        const QDateTime when = MfrMoment.addSecs(60 * i);
        records += TesterFrames::gdynRecord(i % 256, 0.5f * float(i % 7), when);
        expected << QStringLiteral("%1,%2,%3-%4-%5 %6:%7:0")
                        .arg(i % 256)
                        .arg(QString::number(0.5 * (i % 7)))
                        .arg(when.date().year())
                        .arg(when.date().month())
                        .arg(when.date().day())
                        .arg(when.time().hour())
                        .arg(when.time().minute());
    }
    const QList<QByteArray> packets = TesterFrames::gdynPackets(records);
    // 512 records of 20 bytes fill exactly five 2048-byte packets (10240 bytes), so records cross
    // packet ends. The sixth packet holds 3 records and a 4-byte ending, 64 bytes in all.
    ASSERT_EQ(packets.size(), 6);
    ASSERT_EQ(packets[0].size(), 2048);
    ASSERT_EQ(packets[5].size(), 3 * 20 + 4);

    QList<QByteArray> joinedInPairs;
    // Six packets give three blocks of two.
    for (int i = 0; i < packets.size(); i += 2)
        joinedInPairs << packets[i] + packets[i + 1];
    const QList<std::pair<const char *, QList<QByteArray>>> cuts = {
        {"one block per packet", packets},
        {"packets joined in pairs", joinedInPairs},
        {"the whole download in one block", {packets.join()}},
    };
    for (const auto &[what, blocks] : cuts) {
        FakeHost host(TDriverType::GDYN308S);
        MfrEvents events(host);
        GdynDriver driver(TDriverType::GDYN308S);
        // Before readRecords the driver has no download open, so a packet is ignored and raises no
        // load.
        driver.receiveBlock(host, bytesOf(packets[0]));  // no download asked for: nothing
        driver.readRecords(host);
        EXPECT_EQ(host.sent, QList<QByteArray>{Gdyn::downloadCommand()});
        for (const QByteArray &block : blocks)
            driver.receiveBlock(host, bytesOf(block));
        // However the packets are cut into blocks, exactly one load with all 515 texts is raised,
        // and the download ends.
        ASSERT_EQ(events.loads.size(), 1) << what;
        EXPECT_EQ(events.loads[0], expected) << what;
        EXPECT_FALSE(driver.downloading()) << what;
        EXPECT_TRUE(host.errors.isEmpty()) << what;
    }
}

TEST(MultiFunctionRecords, GdynLinkReplyAndFinalPackets)
{
    using namespace TesterFrames;
    FakeHost host(TDriverType::GDYNJN08);
    MfrEvents events(host);
    GdynDriver driver(TDriverType::GDYNJN08);
    driver.receiveBlock(host, bytesOf(gdynLinkReply()));
    EXPECT_EQ(events.links, 1);
    // The link reply raises the link event for the GDYNJN08 but not for the GDYN106SD.
    GdynDriver sd(TDriverType::GDYN106SD);  // keeps no records
    sd.receiveBlock(host, bytesOf(gdynLinkReply()));
    EXPECT_EQ(events.links, 1);

    const QByteArray two = gdynRecord(1, 1.0f, MfrMoment) + gdynRecord(2, 2.0f, MfrMoment);
    // A final packet without its ending is taken whole; the tail shorter than a record is dropped.
    driver.readRecords(host);
    // This block is two whole records plus a 3-byte tail. As a final packet it gives the first
    // load, and the tail is dropped without an error.
    driver.receiveBlock(host, bytesOf(two + "\x01\x02\x03"));
    // A piece that is neither a packet nor a final one is logged and left out; the download goes on.
    driver.readRecords(host);
    // Thirty bytes of 0x05 match no packet form the driver knows. They cause one error, and the
    // download stays open.
    driver.receiveBlock(host, bytesOf(QByteArray(30, '\x05')));
    EXPECT_TRUE(driver.downloading());
    // This final packet completes the still-open download with the same two texts.
    driver.receiveBlock(host, bytesOf(gdynPackets(two)[0]));
    ASSERT_EQ(events.loads.size(), 2);
    EXPECT_EQ(events.loads[0], QStringList({"1,1,2026-12-10 9:7:0", "2,2,2026-12-10 9:7:0"}));
    EXPECT_EQ(events.loads[1], events.loads[0]);
    // Only the 30-byte piece was logged.
    EXPECT_EQ(host.errors.size(), 1);
    // A value that is no number keeps its text; the record list refuses it.
    driver.readRecords(host);
    const QByteArray nan = gdynRecord(3, std::numeric_limits<float>::quiet_NaN(), MfrMoment);
    // A NaN value prints as "NAN" in its text.
    driver.receiveBlock(host, bytesOf(gdynPackets(nan)[0]));
    EXPECT_EQ(events.loads.last(), QStringList{"3,NAN,2026-12-10 9:7:0"});
}
