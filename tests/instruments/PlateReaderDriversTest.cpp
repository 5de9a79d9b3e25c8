// The microplate readers' drivers from byte vectors: every command's bytes, every frame format with its edge
// cases, and the SF-510's side of the conversation, against a host that only records.
#include "instruments/drivers/DNM9602.h"
#include "instruments/drivers/HZTM96H.h"
#include "instruments/drivers/KHBSt360.h"
#include "instruments/drivers/MK3.h"
#include "instruments/drivers/NORVEXM96.h"
#include "instruments/drivers/SF510.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/PlateReaderSim.h"

#include "foundation/text/Gbk.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using Sim = PlateReaderSim;

// Everything the readers' events carry, as one line each.
struct Events {
    // One entry per event, in the order the drivers raised them: plate events log only their name,
    // the others log their name with their text.
    QStringList lines;
    QVector<double> values;
    // values and count hold the last plate event only; count stays -1 when no plate event was
    // raised, which the cases check for.
    int count = -1;

    explicit Events(FakeHost &host)
    {
        // Every handler captures this, so an Events must stay where it was built; Rig keeps it as
        // a member beside the host whose events it fills.
        TDATACheckerEvents &e = host.events_;
        // Each plate event gets its own handler from this factory, and each handler overwrites
        // values and count, so a second plate would replace the first.
        const auto plate = [this](const char *name) {
            return [this, name](const QVector<double> &v, int n) {
                values = v;
                count = n;
                lines << QString::fromLatin1(name);
            };
        };
        e.OnReceiveMK3Data = plate("MK3Data");
        e.OnReceiveDNM9602Data = plate("DNM9602Data");
        e.OnReceiveKHBST360Data = plate("KHBST360Data");
        e.OnReceiveHZTM96HData = plate("HZTM96HData");
        e.OnReceiveSF510CheckData = plate("SF510CheckData");
        e.OnReceiveNORVEXM96DataEvent = plate("NORVEXM96Data");
        e.OnMK3CommandSuccess = [this] { lines << "MK3CommandSuccess"; };
        e.OnMK3CommandError = [this](const QString &t) { lines << "MK3CommandError " + t; };
        e.OnReceiveMK3DataError = [this](const QString &t) { lines << "MK3DataError " + t; };
        e.OnDNM9602CommandInvalid = [this] { lines << "DNM9602CommandInvalid"; };
        e.OnDNM9602Disconnect = [this] { lines << "DNM9602Disconnect"; };
        e.OnHZTM96HCommandError = [this](const QString &t) { lines << "HZTM96HCommandError " + t; };
        e.OnStartNORVEXM96Event = [this] { lines << "StartNORVEXM96"; };
        // The SF-510 record's fields are joined in the order the event passes them (name, time,
        // number, project, value, unit, standard, verdict), which is the order the expected lines
        // in TextRecords use.
        e.OnReceiveSF510Data = [this](const QString &name, const QString &time, const QString &no, const QString &project,
                                      const QString &value, const QString &unit, const QString &standard,
                                      const QString &verdict) {
            lines << QStringList{"SF510Data", name, time, no, project, value, unit, standard, verdict}.join('|');
        };
        // The NORVEX event passes its fields in another order (project, time, number, value, unit,
        // verdict, name), and the expected lines follow that order.
        e.OnTReceiveNORVEXM96ResultEvent = [this](const QString &project, const QString &time, const QString &no,
                                                  const QString &value, const QString &unit, const QString &verdict,
                                                  const QString &name) {
            lines << QStringList{"NORVEXM96Result", project, time, no, value, unit, verdict, name}.join('|');
        };
        // The watchdog event's value and its bool out-parameter are ignored; only the fact that it
        // was raised is logged.
        e.onReceiveNoneIn5Second = [this](double, bool &) { lines << "NoneIn5Second"; };
    }
};

// A block, the events it raises and the plate they carry.
struct BlockCase {
    const char *what;
    QByteArray block;
    QStringList lines;
    // An empty values list tells the loops to skip the plate comparison, as for cases that raise
    // no plate.
    QVector<double> values = {};
};

// A driver of one family on a recording host, with the events it raised.
template <typename D> struct Rig {
    // Members are built in declaration order, so host exists before events binds to its callbacks,
    // and the driver comes last.
    explicit Rig(TDriverType type)
        : host(type)
        , events(host)
    {
    }
    // The whole block reaches the driver in one receiveBlock call, so every length check applies
    // to the block exactly as given.
    void feed(const QByteArray &block) { driver.receiveBlock(host, bytesOf(block)); }

    FakeHost host;
    Events events;
    D driver;
};

// A 96-cell plate of zeros, the base for expected plates in which only a few cells are set.
QVector<double> zeros()
{
    return QVector<double>(96, 0.0);
}

// A 214-byte SF-510 plate frame with every reference and raw count as given, then the changes.
QByteArray sf510Plate(int reference, int raw, const std::map<int, int> &rawAt = {},
                      const std::map<int, int> &referenceAt = {})
{
    // One reference per row: in the SF-510 test, entry 2 is row C. Entries are changed by row
    // number.
    std::array<int, 8> references;
    references.fill(reference);
    for (const auto &[m, value] : referenceAt)
        references[size_t(m)] = value;
    // Raw counts are changed by their place k in the frame, not by plate index: k = 9 lands at B2,
    // index 13.
    QVector<int> raws(96, raw);
    for (const auto &[k, value] : rawAt)
        raws[k] = value;
    return Sim::sf510PlateFrame(references, raws);
}

}  // namespace

TEST(PlateReaderCommands, BytesOfEveryCommand)
{
    // The length 2 is needed because the literal begins with a NUL byte, so without a size the
    // array would be empty.
    const QByteArray end("\x00\x0A", 2);
    struct Case {
        const char *what;
        std::optional<QByteArray> bytes;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"MK-3 link", MK3::linkCommand(), "R" + end},
        {"MK-3 read", MK3::readCommand(), "P" + end},
        {"MK-3 stop", MK3::stopCommand(), "Q" + end},
        {"MK-3 speed 0", MK3::shakeSpeedCommand(0), "X1" + end},
        {"MK-3 speed 1", MK3::shakeSpeedCommand(1), "X2" + end},
        {"MK-3 speed 2", MK3::shakeSpeedCommand(2), "X3" + end},
        {"MK-3 speed 3", MK3::shakeSpeedCommand(3), std::nullopt},
        {"MK-3 speed -1", MK3::shakeSpeedCommand(-1), std::nullopt},
        {"MK-3 shake", MK3::shakeCommand("10"), "Z10" + end},
        {"DNM-9602 link", DNM9602::linkCommand(TDriverType::DNM9602), "zhuoi"},
        {"DNM-9602 release", DNM9602::releaseCommand(TDriverType::DNM9602), "zhu9i"},
        {"old DNM-9602 link", DNM9602::linkCommand(TDriverType::DNM9602OLD), "cala@"},
        {"old DNM-9602 release", DNM9602::releaseCommand(TDriverType::DNM9602OLD), "calb@"},
        {"HZTM96H link", HZTM96H::linkCommand(), hexBytes("070000000000FDC1B44CFF")},
        {"HZTM96H measure", HZTM96H::measureCommand(1, 0, 200, 6, 7), hexBytes("080100C80607FDC1B44CFF")},
        {"SF-510 shake mode 4", SF510::shakeCommand(4, 0), std::nullopt},
        {"SF-510 shake time 4", SF510::shakeCommand(0, 4), std::nullopt},
        {"SF-510 shake time -1", SF510::shakeCommand(0, -1), std::nullopt},
    };
    // Comparing optionals makes a rejected argument (speed 3 or -1, SF-510 mode 4, time 4 or -1)
    // count only when it gives nullopt, not an empty array.
    for (const Case &c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.what;
}

// Each SF-510 frame is 214 bytes: the head, zeros, one sum byte, then zeros. The sum is the byte
// total of the head: for read, 3D + 0D + 01 + 09 + 01 = 0x55. For shake mode 1 time 2, the sum is
// 0x5E and sits at 213.
TEST(PlateReaderCommands, SF510FramesCarryTheirSumWhereTheCommandPutsIt)
{
    struct Case {
        const char *what;
        QByteArray frame;
        QByteArray head;
        int sumAt;
        uint8_t sum;
    } cases[] = {
        {"read", SF510::readCommand(), hexBytes("3D0D010901"), 212, 0x55},
        {"stop", SF510::stopCommand(), hexBytes("3D0D010900"), 212, 0x54},
        {"shake mode 1 time 2", *SF510::shakeCommand(1, 2), hexBytes("3D0D01020110"), 213, 0x5E},
        {"shake mode 3 time 3", *SF510::shakeCommand(3, 3), hexBytes("3D0D01020315"), 213, 0x3D + 0x0D + 0x01 + 0x02 + 0x03 + 0x15},
        {"answer to 02 09", SF510::statusAnswer(), hexBytes("3D0D010301"), 212, 0x4F},
        {"answer to 02 03", SF510::modeAnswer(1), hexBytes("3D0D010501"), 213, 0x51},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.frame.size(), 214);
        EXPECT_TRUE(c.frame.startsWith(c.head));
        EXPECT_EQ(uint8_t(c.frame[c.sumAt]), c.sum);
        // Zeros everywhere else.
        EXPECT_EQ(c.frame.mid(c.head.size(), c.sumAt - c.head.size()).count('\0'), c.sumAt - c.head.size());
        EXPECT_EQ(c.frame.mid(c.sumAt + 1).count('\0'), 213 - c.sumAt);
    }
    // Byte 5 carries the shake time: 0, 1 and 3 give 00, 05 and 15 here, and time 2 gives 10 in
    // the case above.
    EXPECT_EQ(uint8_t(SF510::shakeCommand(0, 0)->at(5)), 0x00);
    EXPECT_EQ(uint8_t(SF510::shakeCommand(0, 1)->at(5)), 0x05);
    EXPECT_EQ(uint8_t(SF510::shakeCommand(0, 3)->at(5)), 0x15);
}

// The measurement 0 to 3 picks P(1,…) to P(4,…) and the settings that follow. Times are sent as
// four-digit seconds: 00:00:10 gives 0010, and 00:01:00 gives 0060. An unknown measurement gives
// nullopt and leaves the error empty.
TEST(PlateReaderCommands, KHBMeasurementFromItsSettings)
{
    KHBSt360::Options o;
    o.filter1 = "3";
    o.filter2 = "5";
    o.interval = "00:00:10";
    o.delay = "00:00:05";
    o.whole = "00:01:00";
    struct Case {
        const char *measurement;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"0", QByteArray("P(1,3)")},
        {"1", QByteArray("P(2,3,5)")},
        {"2", QByteArray("P(3,3,0010)")},
        {"3", QByteArray("P(4,3,0010,0005,0060)")},
        {"4", std::nullopt},
        {"x", std::nullopt},
    };
    for (const Case &c : cases) {
        o.measurement = c.measurement;
        QString error;
        EXPECT_EQ(KHBSt360::measureCommand(o, &error), c.expected) << c.measurement;
        EXPECT_TRUE(error.isEmpty());
    }
    // Default options give P(1,0).
    EXPECT_EQ(KHBSt360::measureCommand(KHBSt360::Options{}), QByteArray("P(1,0)"));  // the stored defaults

    // A time that cannot be read sends nothing and says why; an unused one does not matter.
    o.measurement = "3";
    // Measurement 3 uses the delay, so an unreadable delay stops the command and fills the error.
    // Measurement 2 uses only the interval, so the same bad delay goes unnoticed.
    o.delay = "5 Sekunden";
    QString error;
    EXPECT_EQ(KHBSt360::measureCommand(o, &error), std::nullopt);
    EXPECT_EQ(error, "[KHBSTOption] Delay is no time: 5 Sekunden");
    o.measurement = "2";
    EXPECT_EQ(KHBSt360::measureCommand(o), QByteArray("P(3,3,0010)"));
    // 23 × 3600 + 59 × 60 + 59 = 86399.
    EXPECT_EQ(KHBSt360::secondsText("23:59:59"), "86399");
}

TEST(MK3Frames, PlateTextRepliesAndErrors)
{
    // From the short and long cases below, the text must be exactly 592 bytes; any other length
    // raises nothing.
    const auto text = [](const QByteArray &t) { return t.leftJustified(MK3::PlateTextLength, ' '); };
    QVector<double> threeValues = zeros();
    threeValues[0] = 0.123;
    threeValues[1] = 0.456;
    threeValues[2] = 0.789;
    QVector<double> over96 = QVector<double>(96, 0.1);
    // 586 blanks and "1.2345" fill 592 bytes. Bytes 586 to 589 give 1.23, the '4' at 590 closes
    // the number and is lost, and the '5' at 591 starts a number that is dropped.
    QVector<double> cut = zeros();
    cut[0] = 1.23;
    // "0.1\r\n23" reads as 0.123 because CR and LF are dropped inside the number; 4.5 follows, so
    // two values.
    QVector<double> joined = zeros();
    joined[0] = 0.123;
    joined[1] = 4.5;
    struct Case {
        const char *what;
        QByteArray block;
        QStringList lines;
        QVector<double> values;
        int count;
    } cases[] = {
        {"blank and minus separate", text("0.123 0.456-0.789"), {"MK3Data"}, threeValues, 3},
        {"CR and LF are skipped, not separators", text("0.1\r\n23 4.5"), {"MK3Data"}, joined, 2},
        // Byte 590 closes the number whatever it holds and is not kept; byte 591 opens one that is dropped.
        {"byte 590 closes", QByteArray(586, ' ') + "1.2345", {"MK3Data"}, cut, 1},
        {"more than 96 keep the first 96", text(QByteArray("0.1 ").repeated(100)), {"MK3Data"}, over96, 96},
        {"the reader's plate", Sim::mk3PlateText(Sim::samplePlate()), {"MK3Data"}, Sim::samplePlate(), 96},
        {"not a number", text("0.123 abc 0.5"), {"MK3DataError 'abc' is not a valid floating point value"}, {}, -1},
        {"one byte short", text("0.5").left(591), {}, {}, -1},
        {"one byte long", text("0.5") + ' ', {}, {}, -1},
        {"acknowledgement", "OK\r\n", {"MK3CommandSuccess"}, {}, -1},
        {"three bytes of O", "OK\n", {}, {}, -1},
        {"garbled", "ER1\r\n", {"MK3CommandError 命令发送出现错误"}, {}, -1},
        {"invalid", "ER3\r\n", {"MK3CommandError 命令无效"}, {}, -1},
        {"another code", "ER2\r\n", {}, {}, -1},
    };
    // A fresh rig per case keeps one block's state from reaching the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig<MK3Driver> rig(TDriverType::MK3);
        rig.feed(c.block);
        EXPECT_EQ(rig.events.lines, c.lines);
        EXPECT_EQ(rig.events.count, c.count);
        // Plate values are compared only when a plate event was expected; the other cases already
        // check that count stayed -1.
        if (c.count >= 0)
            EXPECT_EQ(rig.events.values, c.values);
    }
}

TEST(DNM9602Frames, TriplesLengthsAndReplies)
{
    QVector<double> plate = Sim::samplePlate(0.521);
    QByteArray frame = Sim::dnm9602PlateFrame(zeros());
    // A cell is three bytes, the first at offset 6: 01 05 3C gives 1 + (5 × 128 + 60) / 1000 =
    // 1.7.
    frame.replace(6, 3, hexBytes("01053C"));  // 1 + (5 * 128 + 60) / 1000
    QVector<double> first = zeros();
    first[0] = 1.7;
    const BlockCase cases[] = {
        {"triple 01 05 3C", frame, {"DNM9602Data"}, first},
        {"the reader's plate", Sim::dnm9602PlateFrame(plate), {"DNM9602Data"}, plate},
        {"the old reader's plate", Sim::dnm9602PlateFrame(plate, "yesaok"), {"DNM9602Data"}, plate},
        {"data of 20 bytes", QByteArray("yesook").leftJustified(20, '\x01'), {}, {}},
        {"data of 295 bytes", frame + '\0', {}, {}},
        {"disconnect", "yes9ok", {"DNM9602Disconnect"}, {}},
        {"old disconnect", "yesbokxx", {"DNM9602Disconnect"}, {}},
        {"anything else", "nonono", {"DNM9602CommandInvalid"}, {}},
        {"five bytes", "yesoo", {}, {}},
    };
    // Only "yes9ok" (or "yesbok…" on the old reader) disconnects. A data block of the wrong length
    // raises nothing, and a block not starting "yes" is an invalid command.
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        Rig<DNM9602Driver> rig(TDriverType::DNM9602);
        rig.feed(c.block);
        EXPECT_EQ(rig.events.lines, c.lines);
        if (!c.values.isEmpty()) {
            EXPECT_EQ(rig.events.count, 96);
            // DOUBLE_EQ tolerates the rounding of the division in the triple's decoding.
            for (int i = 0; i < 96; ++i)
                EXPECT_DOUBLE_EQ(rig.events.values[i], c.values[i]) << i;
        }
    }
}

TEST(KHBSt360Frames, ColumnByColumnFromFixedPlaces)
{
    const QVector<double> plate = Sim::samplePlate();
    const QByteArray text = Sim::khbPlateText(plate);
    {
        Rig<KHBSt360Driver> rig(TDriverType::KHBSt360);
        rig.feed(text);
        ASSERT_EQ(rig.events.lines, QStringList{"KHBST360Data"});
        // The driver hands the plate over column by column, so values[1] is B1, which sits at
        // index 12 of the row-by-row sample plate.
        EXPECT_EQ(rig.events.values, Sim::columnMajor(plate));
        EXPECT_EQ(rig.events.values[1], plate[12]);  // B1 follows A1
        EXPECT_EQ(rig.events.count, 96);
    }
    {
        // Just long enough: the last cell (H12) ends at byte 707.
        Rig<KHBSt360Driver> rig(TDriverType::KHBSt360);
        // Byte 707 is the last byte of H12, so 707 bytes raise nothing and 708 raise the plate.
        rig.feed(text.left(707));
        EXPECT_TRUE(rig.events.lines.isEmpty());
        rig.feed(text.left(708));
        EXPECT_EQ(rig.events.lines, QStringList{"KHBST360Data"});
    }
    {
        // A cell that is not a number: no event, the component's error path with the place.
        QByteArray bad = text;
        // Rows start at 84 and are 79 bytes apart, and cells are 6 bytes apart. So 84 + 79 × 2 + 6
        // × 4 is the cell at row 3, column 5, which is the place the error names.
        bad.replace(84 + 79 * 2 + 6 * 4, 5, "0,1a ");
        Rig<KHBSt360Driver> rig(TDriverType::KHBSt360);
        rig.feed(bad);
        EXPECT_TRUE(rig.events.lines.isEmpty());
        // A bad cell goes to the host's error list, not to an event.
        EXPECT_EQ(rig.host.errors, QStringList{"KHB ST-360 plate: '0,1a ' in row 3, column 5 is not a number"});
    }
}

TEST(HZTM96HFrames, FloatsColumnByColumnLeaveRowByRow)
{
    // Float k = 9 (the second float of the second column) lands at index 13 (B2).
    QByteArray frame(385, '\0');
    // The 385 bytes are the leading 0x12 and 96 four-byte floats. Float k = 9 is row 1 of column
    // 1, counting from 0, so it lands at 1 × 12 + 1 = 13.
    frame[0] = 0x12;
    frame.replace(1 + 4 * 9, 4, hexBytes("3F000000"));  // 0.5
    QVector<double> b2 = zeros();
    b2[13] = 0.5;

    const auto floatBytes = [](float value) {
        // The bytes are written most significant first, the order the frame's floats use, as
        // 3F000000 gives 0.5.
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        const char bytes[4] = {char(bits >> 24), char(bits >> 16), char(bits >> 8), char(bits)};
        return QByteArray(bytes, 4);
    };
    QByteArray special = frame;
    special.replace(1, 4, floatBytes(1.23456f));
    special.replace(5, 4, floatBytes(std::numeric_limits<float>::quiet_NaN()));
    special.replace(9, 4, floatBytes(-std::numeric_limits<float>::infinity()));
    QVector<double> rounded = b2;
    // 1.23456 is kept to three decimals, giving 1.235.
    rounded[0] = 1.235;  // A1; B1 and C1 (NaN, -inf) read 0

    const QVector<double> plate = Sim::samplePlate();
    QByteArray trailer = Sim::hztm96hPlateFrame(plate, true);
    QByteArray badTrailer = trailer;
    // A 386-byte frame is accepted whatever its first byte, but only with 0x1E as its last byte. A
    // 385-byte frame needs 0x12 first, and anything else is an invalid command.
    badTrailer[385] = 0x1F;
    QByteArray badHead = Sim::hztm96hPlateFrame(plate);
    badHead[0] = 0x13;

    const QString invalid = "HZTM96HCommandError 无效的命令！";
    const BlockCase cases[] = {
        {"float 9 at B2", frame, {"HZTM96HData"}, b2},
        {"rounding and non-finite floats", special, {"HZTM96HData"}, rounded},
        {"the reader's plate", Sim::hztm96hPlateFrame(plate), {"HZTM96HData"}, plate},
        {"386 bytes ending 1E, any first byte", trailer, {"HZTM96HData"}, plate},
        {"386 bytes ending otherwise", badTrailer, {invalid}, {}},
        {"385 bytes beginning otherwise", badHead, {invalid}, {}},
        {"a short block", hexBytes("070000"), {invalid}, {}},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        Rig<HZTM96HDriver> rig(TDriverType::HZTM96H);
        rig.feed(c.block);
        EXPECT_EQ(rig.events.lines, c.lines);
        if (!c.values.isEmpty())
            EXPECT_EQ(rig.events.values, c.values);
    }
}

TEST(SF510Frames, AbsorbancesAgainstTheReferences)
{
    // Each expected value is log10(reference / raw), with a zero taken as 1. So 1000 / 100 gives
    // 1, 1000 / 1 gives 3, 1000 / 10 gives 2, and row C's 1 / 100 gives −2.
    QVector<double> expected(96, 1.0);  // reference 1000, raw 100
    expected[0] = 3.0;                  // raw 0 is taken as 1
    expected[13] = 2.0;                 // k = 9 (B2): raw 10
    for (int column = 0; column < 12; ++column)
        expected[24 + column] = -2.0;   // row C: its reference 0 is taken as 1
    // The changes are raw 0 at k = 0 (A1), raw 10 at k = 9 (B2), and reference 0 for row index 2
    // (C).
    const QByteArray frame = sf510Plate(1000, 100, {{0, 0}, {9, 10}}, {{2, 0}});
    const BlockCase cases[] = {
        {"plate", frame, {"SF510CheckData"}},
        {"byte 2 = 03 is no plate", QByteArray(frame).replace(2, 1, "\x03"), {}},
        {"213 bytes", frame.left(213), {}},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        Rig<SF510Driver> rig(TDriverType::SF510);
        rig.feed(c.block);
        EXPECT_EQ(rig.events.lines, c.lines);
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(rig.events.values, expected);
            EXPECT_EQ(rig.events.count, 96);
        }
    }

    // The simulated reader's counts give back its plate, row by row.
    Rig<SF510Driver> rig(TDriverType::SF510);
    std::array<int, 8> references;
    references.fill(65520);
    // Full-scale references with the simulator's counts must give back the sample plate exactly,
    // row by row.
    rig.feed(Sim::sf510PlateFrame(references, Sim::sf510RawCounts(Sim::samplePlate())));
    EXPECT_EQ(rig.events.values, Sim::samplePlate());
}

TEST(SF510Protocol, RequestsAnsweredOnlyInCommandModeAndTheWatchdogEndsASilentRead)
{
    Rig<SF510Driver> rig(TDriverType::SF510);
    const QByteArray statusRequest = Sim::sf510Frame(0x02, 0x09);
    const QByteArray modeRequest = Sim::sf510Frame(0x02, 0x03);

    // Before a read the driver is not in command mode, so requests go unanswered.
    rig.feed(statusRequest);  // not in command mode: no answer
    EXPECT_TRUE(rig.host.sent.isEmpty());

    rig.driver.read(rig.host, 1);
    EXPECT_EQ(rig.host.sent.value(0), SF510::readCommand());
    // The host's touch counter records the read as activity, the same as a received block.
    EXPECT_EQ(rig.host.touches, 1);  // the read counts as a sign of life
    EXPECT_TRUE(rig.driver.commandMode());
    EXPECT_TRUE(rig.driver.reading());
    rig.feed(statusRequest);
    rig.feed(modeRequest);
    // The mode request is answered with modeAnswer(1), the same 1 the read was given.
    EXPECT_EQ(rig.host.sent.mid(1), (QList<QByteArray>{SF510::statusAnswer(), SF510::modeAnswer(1)}));
    // The two requests are not text, so they cleared the read flag.
    EXPECT_FALSE(rig.driver.reading());  // every block that is not text clears the read flag

    // A text block leaves the flag alone; the watchdog ends the read once, then leaves the silence to others.
    rig.driver.read(rig.host, 0);
    // A text block with no records keeps the read going.
    rig.feed(Sim::sf510Records({}));
    EXPECT_TRUE(rig.driver.reading());
    // The first silence ends the read, raises NoneIn5Second and returns true. The second finds no
    // read going, returns false and raises nothing more.
    EXPECT_TRUE(rig.driver.silence(rig.host, 5400));
    EXPECT_FALSE(rig.driver.reading());
    EXPECT_FALSE(rig.driver.silence(rig.host, 5800));
    EXPECT_EQ(rig.events.lines, QStringList{"NoneIn5Second"});

    // stop sends the stop frame and leaves command mode, so later requests go unanswered again.
    rig.driver.stop(rig.host);
    EXPECT_EQ(rig.host.sent.last(), SF510::stopCommand());
    EXPECT_FALSE(rig.driver.commandMode());
    rig.host.sent.clear();
    rig.feed(modeRequest);
    EXPECT_TRUE(rig.host.sent.isEmpty());
}

TEST(SF510Frames, TextRecords)
{
    // The project's second GBK byte is 0x52, an "R": the records are decoded before they are split.
    ASSERT_EQ(Gbk::encode("萊").at(1), 'R');
    const QStringList first{"白菜", "a", "b", "2026-12-14 09:30", "0001", "萊克多巴胺", "c", "d", "μg/kg", "阴性",
                            "0.12", "0.5", "0.2"};
    QStringList second = first;
    second[0] = "菠菜";
    // Going by these cases, the standard is field 11 unless that field is below field 12 or is not
    // a number; then field 12 is used.
    second[11] = "0.1";  // 11 below 12: field 12
    QStringList third = first;
    third[11] = "无";  // not a number: field 12
    const QStringList junk{"垃圾", "1", "2"};
    // The three-field junk record and the empty one raise nothing; the three full records keep
    // their order.
    const QByteArray block = Sim::sf510Records({first, junk, second, {}, third});
    Rig<SF510Driver> rig(TDriverType::SF510);
    rig.feed(block);
    EXPECT_EQ(rig.events.lines, (QStringList{
                                "SF510Data|白菜|2026-12-14 09:30|0001|萊克多巴胺|0.12|μg/kg|0.5|阴性",
                                "SF510Data|菠菜|2026-12-14 09:30|0001|萊克多巴胺|0.12|μg/kg|0.2|阴性",
                                "SF510Data|白菜|2026-12-14 09:30|0001|萊克多巴胺|0.12|μg/kg|0.2|阴性",
                            }));

    // Only "TRANSFER FINISH" at the very end makes a text block.
    rig.events.lines.clear();
    // Bytes after the finish marker, or a marker with no records, raise no record events.
    rig.feed(block + "\r\n");
    EXPECT_TRUE(rig.events.lines.isEmpty());
    rig.feed("TRANSFER FINISH");
    EXPECT_TRUE(rig.events.lines.isEmpty());
}

TEST(NORVEXM96Frames, StartPlateAndRecords)
{
    using Record = PlateReaderSim::NorvexRecord;
    // Each record keeps its own unit; a blank verdict, as in the unjudged record, skips that
    // record.
    const QByteArray first = Sim::norvexRecord(
        {"0012", "有机磷和氨基甲酸酯类", "%", "+", "35.2", "8:05", "白菜"});
    const QByteArray second = Sim::norvexRecord({"0013", "甲醛", "mg/kg", "-", "0.8", "2026-12-14", "鱿鱼"});
    const QByteArray unjudged = Sim::norvexRecord(Record{"0014", "甲醛", "mg/kg", " ", "", "", "虾仁"});
    const QVector<double> plate = Sim::samplePlate(0.731);
    QByteArray badRecords = first + second;
    badRecords[0] = 'X';
    // Only the exact "start" starts the reader; the plate frame is 290 bytes, and one fewer raises
    // nothing.
    const BlockCase cases[] = {
        {"start", "start", {"StartNORVEXM96"}},
        {"start and more", "start!", {}},
        {"plate", Sim::norvexPlateFrame(plate), {"NORVEXM96Data"}},
        {"plate one byte short", Sim::norvexPlateFrame(plate).left(289), {}},
        // Each record its own unit; the time keeps its blanks; a record without a verdict is skipped.
        {"records",
         first + unjudged + second,
         {"NORVEXM96Result|有机磷和氨基甲酸酯类|8:05      |0012|35.2|%|+|白菜",
          "NORVEXM96Result|甲醛|2026-12-14|0013|0.8|mg/kg|-|鱿鱼"}},
        {"records not beginning P", badRecords, {}},
        {"a record cut short", first.left(82), {}},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        Rig<NORVEXM96Driver> rig(TDriverType::NORVEXM96);
        rig.feed(c.block);
        EXPECT_EQ(rig.events.lines, c.lines);
        // Only the plate case has values; the start and record cases raise no plate.
        if (c.lines == QStringList{"NORVEXM96Data"}) {
            for (int i = 0; i < 96; ++i)
                EXPECT_DOUBLE_EQ(rig.events.values[i], plate[i]) << i;
        }
    }
}
