// The frame parsers of the pesticide testers, from byte vectors.
#include "instruments/drivers/FourChannels.h"
#include "instruments/drivers/FourChannelsSeries.h"
#include "instruments/drivers/Inner.h"
#include "instruments/drivers/Outer.h"
#include "instruments/links/AdCard.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/testers/TesterFrames.h"

#include <gtest/gtest.h>

namespace {

// The frame starts with 'R', 'D', the length code at byte 2 and channel - 1 at byte 4. Each sample
// follows big-endian, with one extra filler byte per sample when width is 3.
QByteArray outerFrame(int lengthCode, int channel, const std::vector<int> &samples, int width)
{
    QByteArray frame(8, '\0');
    frame[0] = 'R';
    frame[1] = 'D';
    frame[2] = char(lengthCode);
    frame[4] = char(channel - 1);
    for (int value : samples) {
        frame += char(value >> 8);
        frame += char(value & 0xFF);
        if (width == 3)
            frame += char(0x77);
    }
    return frame;
}

// A data frame of a four- or eight-channel tester where channel i carries value(row, i).
QByteArray testerFrame(uint8_t address, int rows, int rowSize, int channels, const std::function<int(int, int)> &value)
{
    // Six header bytes come first, then rows of rowSize bytes. Channel i's big-endian value sits
    // at offset 2 * (i - 1) in each row, and bytes past the last channel stay zero.
    QByteArray frame(6 + rows * rowSize, '\0');
    frame[0] = '[';
    frame[1] = 'S';
    frame[2] = char(address);
    for (int row = 0; row < rows; ++row)
        for (int i = 1; i <= channels; ++i) {
            const int v = value(row, i);
            frame[6 + row * rowSize + 2 * (i - 1)] = char(v >> 8);
            frame[6 + row * rowSize + 2 * (i - 1) + 1] = char(v & 0xFF);
        }
    return frame;
}

}  // namespace

TEST(OuterFrames, PollAndLengthCodes)
{
    EXPECT_EQ(Outer::pollFrame(5, 12), QByteArray("SD\x02\x00\x04\x0c", 6));

    // 12 samples: 100, 100, then 10, 20, ... 100: the first two are skipped.
    std::vector<int> samples = {100, 100, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    // Skipping the first two samples leaves 10 to 100, whose mean is 55. Only codes 28 and 40
    // parse, with two- and three-byte samples. Channel 9 and truncated, mislabelled or empty
    // frames give no reading.
    struct Case {
        const char *what;
        QByteArray frame;
        std::optional<double> reading;
    } cases[] = {
        {"two-byte samples (code 28)", outerFrame(28, 3, samples, 2), 55.0},
        {"three-byte samples (code 40)", outerFrame(40, 3, samples, 3), 55.0},
        {"other code", outerFrame(29, 3, samples, 2), std::nullopt},
        {"cut short", outerFrame(28, 3, samples, 2).left(20), std::nullopt},
        {"not RD", QByteArray("XD") + outerFrame(28, 3, samples, 2).mid(2), std::nullopt},
        {"channel 9", outerFrame(28, 9, samples, 2), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto reading = Outer::parseDataFrame(bytesOf(c.frame), 12);
        EXPECT_EQ(reading.has_value(), c.reading.has_value()) << c.what;
        if (reading && c.reading) {
            EXPECT_EQ(reading->channel, 3) << c.what;
            EXPECT_DOUBLE_EQ(reading->value, *c.reading) << c.what;
        }
    }
}

TEST(FourChannelFrames, LengthAddressAndMeans)
{
    using FourChannels::layoutOf;
    const auto four = layoutOf(TDriverType::FourChannels);
    const auto eight = layoutOf(TDriverType::EightChannels);
    // The value alternates +row and -row around 1000 * i. The eight-channel mean is therefore 8000
    // + (0 - 1 + 2 - ... - 11) / 12 = 8000 - 0.5.
    auto value = [](int row, int i) { return 1000 * i + (row % 2 ? -row : row); };

    // Four channels in 8-byte rows make 6 + 12 * 8 = 102 bytes. Channel i carries 1000 * i + 0
    // through 11, which averages 1000 * i + 5.5.
    const QByteArray fourFrame = testerFrame(0x07, 12, 8, 4, [](int row, int i) { return 1000 * i + row; });
    ASSERT_EQ(fourFrame.size(), 102);
    const auto parsed = FourChannels::parseDataFrame(bytesOf(fourFrame), four, 12);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->address, 0x07);
    EXPECT_EQ(parsed->channels, 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_DOUBLE_EQ(parsed->means[i - 1], 1000 * i + 5.5);

    // Eight channels in 24-byte rows make 6 + 12 * 24 = 294 bytes. The bytes from 16 onward in
    // each row are filled with 0xFF and must not affect the means.
    QByteArray eightFrame = testerFrame(0x02, 12, 24, 8, value);
    ASSERT_EQ(eightFrame.size(), 294);
    for (int row = 0; row < 12; ++row)  // the unused tail of each row
        eightFrame.replace(6 + row * 24 + 16, 8, QByteArray(8, '\xff'));
    const auto parsedEight = FourChannels::parseDataFrame(bytesOf(eightFrame), eight, 12);
    ASSERT_TRUE(parsedEight);
    EXPECT_EQ(parsedEight->channels, 8);
    EXPECT_DOUBLE_EQ(parsedEight->means[7], (8000.0 * 12 + (0 - 1 + 2 - 3 + 4 - 5 + 6 - 7 + 8 - 9 + 10 - 11)) / 12);

    struct Refused {
        const char *what;
        QByteArray frame;
        FourChannels::Layout layout;
    } refused[] = {
        {"one byte short", fourFrame.left(101), four},
        {"one byte long", fourFrame + 'x', four},
        {"junk in front", "x" + fourFrame.left(101), four},
        {"four-channel frame to the eight-channel tester", fourFrame, eight},
        {"not [S", "[R" + fourFrame.mid(2), four},
    };
    // The length has to match the layout and the sample count exactly, so one byte off in either
    // direction, a shifted start, or a four-channel frame given the eight-channel layout all fail.
    for (const Refused &r : refused)
        EXPECT_FALSE(FourChannels::parseDataFrame(bytesOf(r.frame), r.layout, 12)) << r.what;
}

TEST(FourChannelFrames, AddressReplyAndPoll)
{
    EXPECT_EQ(FourChannels::addressRequest(), QByteArray("[RS]"));
    EXPECT_EQ(FourChannels::pollFrame(0x05, 12), QByteArray("[S\x05" "C\x0c]", 6));
    EXPECT_EQ(FourChannels::parseAddressReply(bytesOf(QByteArray("[RS\x09]", 5))), std::optional<uint8_t>(9));
    EXPECT_FALSE(FourChannels::parseAddressReply(bytesOf(QByteArray("[RS"))));
    // An address reply with anything before "[RS" is refused.
    EXPECT_FALSE(FourChannels::parseAddressReply(bytesOf(QByteArray("x[RS\x09]", 6))));
    // The number goes out one lower, so 3 is sent as 0x02.
    EXPECT_EQ(FourChannelsSeries::numberingCommand(0x04, 3), QByteArray("[S\x04N\x02]", 6));
    EXPECT_FALSE(FourChannelsSeries::parseNumberingAddressReply(bytesOf(QByteArray("[RS\x01", 4))));
    EXPECT_TRUE(FourChannelsSeries::parseNumberingAddressReply(bytesOf(QByteArray("[RS\x01]", 5))));
}

TEST(FourChannelFrames, FinishedResult)
{
    struct Case {
        const char *what;
        QByteArray frame;
        double result;
        std::optional<QDate> date;
    } cases[] = {
        {"50.0 on 2026-02-28", TesterFrames::fourChannelsFinished(0x01F4, 2026, 2, 28), 50.0, QDate(2026, 2, 28)},
        {"no 30 February", TesterFrames::fourChannelsFinished(0x01F4, 2026, 2, 30), 50.0, std::nullopt},
        {"month 13", TesterFrames::fourChannelsFinished(123, 2024, 13, 1), 12.3, std::nullopt},
        {"largest", TesterFrames::fourChannelsFinished(0xFFFF, 2000, 1, 1), 6553.5, QDate(2000, 1, 1)},
    };
    // 0x01F4 is 500 and reads as 50.0, so the raw value counts tenths. An impossible date still
    // yields the result, just with no date.
    for (const Case &c : cases) {
        const auto parsed = FourChannels::parseFinishedResult(bytesOf(c.frame));
        ASSERT_TRUE(parsed) << c.what;
        EXPECT_DOUBLE_EQ(parsed->result, c.result) << c.what;
        EXPECT_EQ(parsed->date, c.date) << c.what;
    }
    // Frames of 25 and of 27 zero bytes are both refused.
    EXPECT_FALSE(FourChannels::parseFinishedResult(bytesOf(QByteArray(25, '\0'))));
    EXPECT_FALSE(FourChannels::parseFinishedResult(bytesOf(QByteArray(27, '\0'))));
}

TEST(InnerCard, SampleValues)
{
    struct Case {
        uint8_t low, high;
        double value;
    } cases[] = {{0x00, 0x08, 0}, {0xFF, 0x0F, 2047}, {0x00, 0x00, -2048}, {0x34, 0xF9, 0x934 - 2048.0}};
    // The high byte's low nibble goes above the low byte, and 2048 is subtracted. For example,
    // 0xF9 and 0x34 give 0x934 - 2048, and 0x08 with 0x00 gives 0.
    for (const Case &c : cases)
        EXPECT_EQ(Inner::sampleValue(c.low, c.high), c.value) << int(c.low) << "/" << int(c.high);
}

TEST(InnerCard, ReadsThroughThePorts)
{
    FakeCard card;
    card.busyReads = 3;
    // Channel 2 holds the raw samples 0x800, 0xFFF and 0x000, read in turn as 0, 2047 and -2048.
    card.samples[2] = {0x800, 0xFFF, 0x000};
    EXPECT_EQ(TReadInnerCheakdata::ReadInnerChannel(card, 2), 0);
    EXPECT_EQ(TReadInnerCheakdata::ReadInnerChannel(card, 2), 2047);
    EXPECT_EQ(TReadInnerCheakdata::ReadInnerChannel(card, 2), -2048);
    EXPECT_EQ(card.selects, QList<uint8_t>({2, 2, 2}));  // selected before every sample

    // Channel 8 is refused with the channel-error exception, whose message names the channel.
    try {
        TReadInnerCheakdata::ReadInnerChannel(card, 8);
        FAIL() << "channel 8 accepted";
    } catch (const EReadInnerCheckdataChannelError &e) {
        EXPECT_EQ(e.message(), "Read Inner Checkdata Channel 8 Doesn't Accept!");
    }

    card.neverReady = true;  // a card that never finishes must not hang the program
    EXPECT_THROW(TReadInnerCheakdata::ReadInnerChannel(card, 0), EAdCardError);
}
