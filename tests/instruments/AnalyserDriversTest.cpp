// The analysers' drivers from byte vectors: the Optizen 2120 and 2120A commands, replies and their pending
// command, the SPR-88C absorbances and the SPR-88 result lines, and the ANC datagrams with their senders, against a
// host that only records.
#include "instruments/drivers/Anc.h"
#include "instruments/drivers/Optizen.h"
#include "instruments/drivers/Spr88.h"
#include "tests/instruments/FakeHost.h"

#include "foundation/text/Gbk.h"

#include <gtest/gtest.h>

namespace {

// Every analyser event as one line.
struct AnalyserEvents {
    // Each event becomes one line in the order it fires, so tests compare the whole list at once
    // and clear it between steps.
    QStringList lines;

    // The handlers capture this, so the recorder must stay alive for as long as the driver can
    // feed the host; each test declares it right after the host for that reason.
    explicit AnalyserEvents(FakeHost &host)
    {
        TDATACheckerEvents &e = host.events_;
        // The flag prints as 1 or 0, which is why the expected lists read "state 1" and "state 0".
        e.OnOptizen2120State = [this](bool linked) { lines << QStringLiteral("state %1").arg(linked); };
        e.OnReceiveOptizen2120Data = [this](const QString &item, const QString &channel, const QString &data,
                                            const QString &unit) {
            // Empty fields keep their separators, so a reading with no unit ends in a bare bar, as
            // in "data|硼砂|5|0.5|".
            lines << QStringList{"data", item, channel, data, unit}.join('|');
        };
        e.OnReceiveOptizen2120Unit = [this](const QString &unit) { lines << "unit " + unit; };
        e.OnReceiveSPR88CControl = [this] { lines << "control"; };
        // Each value goes through QString::number, so a padded value shows as "0" and 0.1 as
        // "0.1"; zeros() builds the matching tail.
        e.OnReceiveSPR88CData = [this](const QVector<double> &values) {
            QStringList texts;
            for (const double v : values)
                texts << QString::number(v);
            lines << "values " + texts.join(' ');
        };
        e.OnReceiveSPR88Data = [this](const QStringList &data, int count) {
            lines << QStringLiteral("lines %1 ").arg(count) + data.join('|');
        };
        e.OnReceiveANCCheckData = [this](const QString &project, const QString &time, const QString &no,
                                         const QString &value) {
            lines << QStringList{"anc", project, time, no, value}.join('|');
        };
    }
};

// Hands the whole block to the driver as a single receive, the way one read from the port would
// arrive.
void feed(Driver &driver, FakeHost &host, const QByteArray &block)
{
    driver.receiveBlock(host, bytesOf(block));
}

// Builds count zeros with single blanks between them and none at the end; for example, zeros(30)
// after "0.1 0.2 " makes the 32 values one SPR-88C reply expects.
QString zeros(int count)
{
    QStringList z;
    for (int i = 0; i < count; ++i)
        z << "0";
    return z.join(' ');
}

}  // namespace

// Hex digits count in either case and anything else gives -1. The 2120 tables name items 1 to 0xB
// and give nothing for 0xC. Unit 0xC has a name, while 0xF and -1 have none.
TEST(OptizenDriver, HexDigitsAndThe2120Tables)
{
    const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10},
                                           {'f', 15}, {'G', -1}, {'g', -1}, {' ', -1}, {'/', -1}};
    for (const auto &[c, v] : digits)
        EXPECT_EQ(Optizen::HexDigitValue(uint8_t(c)), v) << c;
    EXPECT_EQ(Optizen::ItemName2120(1), "农药残留");
    EXPECT_EQ(Optizen::ItemName2120(0xB), "双氧水");
    EXPECT_EQ(Optizen::ItemName2120(0xC), "");
    EXPECT_EQ(Optizen::UnitName2120(0xC), "Conc");
    EXPECT_EQ(Optizen::UnitName2120(0xF), "");
    EXPECT_EQ(Optizen::UnitName2120(-1), "");
}

TEST(OptizenDriver, The2120LinksMeasuresAndTakesReadingsOnlyWhenTheCountsAgree)
{
    FakeHost host(TDriverType::Optizen2120);
    AnalyserEvents events(host);
    OptizenDriver driver(TDriverType::Optizen2120);

    // The first link sends "SLX" and starts the wait. The second link and the measure issued
    // during that wait send nothing, so only "SLX" goes out.
    driver.link(host);
    EXPECT_TRUE(driver.pending());
    driver.link(host);  // waits for the reply: nothing more goes out
    driver.measure(host, "1", "1;2;3");
    EXPECT_EQ(host.sent, QList<QByteArray>{"SLX"});
    // The echoed "SLX" ends the wait and marks the link up, which produces "state 1".
    feed(driver, host, "SLX");
    EXPECT_TRUE(driver.linked());
    EXPECT_FALSE(driver.pending());

    // The command is built as "S" + item + channel list + "X", so item "1" with channels "1;2;3"
    // gives "S11;2;3X".
    driver.measure(host, "1", "1;2;3");
    driver.measure(host, "2", "4");  // a second measurement while the first waits sends nothing
    EXPECT_EQ(host.sent.last(), "S11;2;3X");
    EXPECT_EQ(host.sent.size(), 2);

    // A reply is laid out as "S", the item digit, the unit digit and then values each closed by
    // ';'. Only two values arrive for three channels, so the reply is dropped and the wait stays.
    feed(driver, host, "S1245.1;46.0;X");  // two values for three channels: nothing, still waiting
    // The three values go to channels 1, 2 and 3 in their order, each tagged with the name of item
    // digit 1 and unit digit 2.
    feed(driver, host, "S1245.1;46.0;47.2;X");
    EXPECT_FALSE(driver.pending());
    EXPECT_EQ(events.lines, (QStringList{"state 1", "data|农药残留|1|45.1|mg/kg", "data|农药残留|2|46.0|mg/kg",
                                         "data|农药残留|3|47.2|mg/kg"}));

    events.lines.clear();
    driver.measure(host, "A", "5");
    // Every block here is expected to be dropped: too short, no values, a non-hex item digit, a
    // wrong or lower-case first byte, and a blank after the closing X.
    const QByteArray ignored[] = {"S1X", "S12X", "SG2;1.0;X", "T121.0;X", "S121.0;X ", "s121.0;X"};
    for (const QByteArray &block : ignored)
        feed(driver, host, block);
    EXPECT_TRUE(events.lines.isEmpty());
    EXPECT_TRUE(driver.pending());
    // The item name comes from the reply's digit, where 'a' is 10, and the channel comes from the
    // pending measure's list.
    feed(driver, host, "SaF0.5;X");  // lower-case item digit; the unit digit F has no unit
    // "SFX" reports the link as lost and adds "state 0".
    feed(driver, host, "SFX");
    EXPECT_EQ(events.lines, (QStringList{"data|硼砂|5|0.5|", "state 0"}));
    EXPECT_FALSE(driver.linked());
}

TEST(OptizenDriver, The2120ALinkSetsNoWaitAndItsUnitComesWithTheBrackets)
{
    FakeHost host(TDriverType::Optizen2120A);
    AnalyserEvents events(host);
    OptizenDriver driver(TDriverType::Optizen2120A);

    // A 2120A link starts no wait, so the second link also goes out.
    driver.link(host);
    EXPECT_FALSE(driver.pending());
    driver.link(host);
    EXPECT_EQ(host.sent, (QList<QByteArray>{"<L>", "<L>"}));
    // "<NG>" reports the link down and "<OK>" reports it up.
    feed(driver, host, "<NG>");
    feed(driver, host, "<OK>");
    // Asking for the unit sets its own wait, separate from the command wait, and sends one
    // command; the later size check of 4 counts it.
    driver.queryUnit(host, "4001");
    EXPECT_TRUE(driver.unitPending());
    EXPECT_FALSE(driver.pending());
    feed(driver, host, "<OK>");  // a link answer is taken as such, even while the unit is asked for
    // The unit is kept with its brackets, and the data events carry it that way.
    feed(driver, host, "<mg/kg>");
    EXPECT_FALSE(driver.unitPending());
    EXPECT_EQ(driver.unit(), "<mg/kg>");

    // Built as "<M" + item + ";" + channels + ">".
    driver.measure(host, "4001", "12");
    EXPECT_EQ(host.sent.last(), "<M4001;12>");
    // Because a measurement is pending, the unit query is not sent and the count stays at four.
    driver.queryUnit(host, "2003");  // waiting for the measurement: not sent
    EXPECT_EQ(host.sent.size(), 4);
    // Channels "12" call for eight values, four per channel, so a reply with seven is dropped.
    feed(driver, host, "<1;2;3;4;5;6;7>");  // seven of eight values: nothing
    EXPECT_TRUE(driver.pending());
    feed(driver, host, "<1;2;3;4;5;6;7;8>");
    EXPECT_FALSE(driver.pending());
    EXPECT_EQ(events.lines, (QStringList{"state 0", "state 1", "state 1", "unit <mg/kg>",
                                         "data|4001|1|1;2;3;4|<mg/kg>", "data|4001|2|5;6;7;8|<mg/kg>"}));

    events.lines.clear();
    driver.measure(host, "2003", "135");
    feed(driver, host, "0.1;0.2;0.3");  // no brackets: ignored
    // For item 2003, each channel digit takes one value in order, giving channels 1, 3 and 5 the
    // values 0.1, 0.2 and 0.3.
    feed(driver, host, "<0.1;0.2;0.3;0.4>");  // one value per channel digit, the rest unused
    EXPECT_EQ(events.lines, (QStringList{"data|2003|1|0.1|<mg/kg>", "data|2003|3|0.2|<mg/kg>",
                                         "data|2003|5|0.3|<mg/kg>"}));
}

TEST(Spr88Driver, AbsorbancesOfTheSpr88C)
{
    FakeHost host(TDriverType::SPR88C);
    AnalyserEvents events(host);
    Spr88Driver driver(TDriverType::SPR88C);
    struct Case {
        QByteArray block;
        QString values;
    };
    // Every block here must produce exactly one event of 32 values, with zeros filling the places
    // it did not supply.
    const Case cases[] = {
        {"0.1 0.2 0.3", "0.1 0.2 " + zeros(30)},          // the last text is not closed by a blank
        {"0.1 -1 x  0.2 ", "0.1 0.2 " + zeros(30)},       // -1, junk and empty texts are no values
        {"-1.00 7 ", "7 " + zeros(31)},
        {"", zeros(32)},
        {"R12345678X", zeros(32)},                         // ten bytes: no acknowledgement
    };
    for (const Case &c : cases) {
        events.lines.clear();
        feed(driver, host, c.block);
        EXPECT_EQ(events.lines, QStringList{"values " + c.values}) << c.block.constData();
    }
    // Forty numbers each followed by a blank; only the first 32 are kept, so the event ends in "
    // 31 32".
    QByteArray many;
    for (int i = 1; i <= 40; ++i)
        many += QByteArray::number(i) + ' ';
    events.lines.clear();
    feed(driver, host, many);
    EXPECT_TRUE(events.lines.first().endsWith(" 31 32")) << events.lines.first().toStdString();

    events.lines.clear();
    // Exactly these nine bytes count as the control acknowledgement, while the ten-byte block
    // above was read as values.
    feed(driver, host, "R12345678");
    EXPECT_EQ(events.lines, QStringList{"control"});
}

TEST(Spr88Driver, ResultLinesOfTheSpr88)
{
    FakeHost host(TDriverType::SPR88);
    AnalyserEvents events(host);
    Spr88Driver driver(TDriverType::SPR88);
    // Each line framed by "B" and one byte, and one byte and "T".
    const QByteArray block =
        "B\x01" + Gbk::encode("1,白菜,x,12.5") + "\x05TB\x02" + Gbk::encode("2,菠菜,x,55.0") + "\x06T";
    // Guards the framing: this block must be longer than 30 bytes, while the "short" block below
    // is expected to be refused.
    ASSERT_GT(block.size(), 30);
    // Both lines are reported in order, decoded from GBK, with a count of 2.
    feed(driver, host, block);
    feed(driver, host, "B\x01short\x05T");                       // too short, no end marker: ignored
    feed(driver, host, "xxTRANSFER FINISH");                     // the end marker alone: nothing closed
    // The line of 29 bytes is reported, but the bytes after the two NULs are not read as another
    // line.
    feed(driver, host, QByteArray("B\x01") + QByteArray(29, 'a') + "\x05T" + QByteArray("\0\0", 2) + "tail");
    EXPECT_EQ(events.lines, (QStringList{"lines 2 1,白菜,x,12.5|2,菠菜,x,55.0", "lines 0 ",
                                         "lines 1 " + QString(29, 'a')}));

    // One hundred framed lines after a lone "B" produce a single event holding only line0 to
    // line95.
    QByteArray full = "B";
    for (int i = 0; i < 100; ++i)
        full += "Bxline" + QByteArray::number(i) + "xT";
    events.lines.clear();
    feed(driver, host, full);
    ASSERT_EQ(events.lines.size(), 1);
    EXPECT_TRUE(events.lines.first().startsWith("lines 96 line0|line1|")) << events.lines.first().toStdString();
    EXPECT_TRUE(events.lines.first().endsWith("|line95"));
}

TEST(AncDriver, DatagramsAreCutAtTheAmpersandBytes)
{
    struct Case {
        QByteArray datagram;
        std::optional<QStringList> fields;  // project, time, sample no, value
    };
    const QByteArray project = QString("瘦肉精").toUtf8();  // nine bytes: an odd length
    // After "FF" and one more byte, the fields are read in order as sample no, value, time and
    // project, cut at each '&'. A missing or unclosed field is empty and extra fields are ignored.
    // A datagram that does not start with upper-case "FF" yields nothing.
    const Case cases[] = {
        {"FF\x01S001&12.5&2011-05-06 10:00:00&" + QString("甲醛").toUtf8() + "&",
         QStringList{"甲醛", "2011-05-06 10:00:00", "S001", "12.5"}},
        {"FFxS002&" + QString("阴性").toUtf8() + "&2011-05-06 10:01:00&" + project + "&trailing&more",
         QStringList{"瘦肉精", "2011-05-06 10:01:00", "S002", "阴性"}},
        {"FFx" + Gbk::encode("样3") + "&1&" + "2011-05-06 10:02:00&" + project,  // the project is not closed
         QStringList{"", "2011-05-06 10:02:00", "样3", "1"}},
        {"FFxS4&1", QStringList{"", "", "S4", ""}},
        {"FF", QStringList{"", "", "", ""}},
        {"ff\x01S001&1&2&3&", std::nullopt},
        {"F", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto result = Anc::parseDatagram(bytesOf(c.datagram));
        // The hex dump names the failing datagram, since its bytes may not print.
        ASSERT_EQ(result.has_value(), c.fields.has_value()) << c.datagram.toHex().constData();
        if (result)
            EXPECT_EQ((QStringList{result->checkProject, result->checkTime, result->sampleNo, result->checkValue}),
                      *c.fields);
    }
}

TEST(AncDriver, OnlySendersOnTheMachinesNetworksAreHeard)
{
    QNetworkAddressEntry lan;
    lan.setIp(QHostAddress("192.168.5.10"));
    lan.setPrefixLength(24);
    QNetworkAddressEntry loopback;
    loopback.setIp(QHostAddress("127.0.0.1"));
    loopback.setPrefixLength(8);
    const QList<QNetworkAddressEntry> networks{lan, loopback};
    EXPECT_TRUE(Anc::senderOnNetworks(QHostAddress("192.168.5.77"), networks));
    EXPECT_TRUE(Anc::senderOnNetworks(QHostAddress("127.0.0.1"), networks));
    // An IPv4 address written in IPv6-mapped form still matches the IPv4 network.
    EXPECT_TRUE(Anc::senderOnNetworks(QHostAddress("::ffff:192.168.5.3"), networks));
    EXPECT_FALSE(Anc::senderOnNetworks(QHostAddress("192.168.6.1"), networks));
    EXPECT_FALSE(Anc::senderOnNetworks(QHostAddress("203.0.113.5"), networks));
    // With no networks at all, every sender is refused.
    EXPECT_FALSE(Anc::senderOnNetworks(QHostAddress("203.0.113.5"), {}));

    FakeHost host(TDriverType::ANC);
    AnalyserEvents events(host);
    AncDriver driver;
    const QByteArray datagram = "FF\x01S001&12.5&2011-05-06 10:00:00&" + QString("甲醛").toUtf8() + "&";
    // The same refused address from two ports yields no event, and the error count checks that
    // only one error is logged.
    driver.receiveDatagram(host, bytesOf(datagram), QHostAddress("203.0.113.5"), 5000);
    driver.receiveDatagram(host, bytesOf(datagram), QHostAddress("203.0.113.5"), 5001);
    EXPECT_TRUE(events.lines.isEmpty());
    EXPECT_EQ(host.errors.size(), 1);  // a refused sender is logged once
    driver.receiveDatagram(host, bytesOf(datagram), QHostAddress::LocalHost, 5000);
    // A datagram without the "FF" start from an accepted sender adds no event.
    driver.receiveDatagram(host, bytesOf("XX\x01S1&1&2011-05-06 10:00:00&p&"), QHostAddress::LocalHost, 5000);
    EXPECT_EQ(events.lines, QStringList{"anc|甲醛|2011-05-06 10:00:00|S001|12.5"});
}
