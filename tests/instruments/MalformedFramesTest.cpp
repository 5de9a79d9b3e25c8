// Every family of the other channel testers and the testers with stored results against blocks that are not its
// frames: each prefix of a frame, the frame behind a junk byte, two frames in one block. Nothing may crash, and a
// cut or shifted frame gives no reading and no result.
#include "instruments/drivers/Dy1000.h"
#include "instruments/drivers/Gdyn.h"
#include "instruments/drivers/Krvz517h.h"
#include "instruments/drivers/LiquidCrystal.h"
#include "instruments/drivers/NorvexPs.h"
#include "instruments/drivers/Pr202.h"
#include "instruments/drivers/Qeld.h"
#include "instruments/drivers/Rp410.h"
#include "instruments/drivers/SafeDa.h"
#include "instruments/drivers/Xmla.h"
#include "instruments/drivers/Yxxpr8t.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/testers/TesterFrames.h"

#include <gtest/gtest.h>

TEST(MalformedFrames, CutShiftedAndDoubledFramesAreIgnoredWithoutACrash)
{
    const QDateTime when(QDate(2012, 3, 4), QTime(5, 6));
    using S = TesterFrames::Pr202Slot;
    const QList<std::pair<TDriverType, QByteArray>> frames = {
        {TDriverType::YXXPR8T, TesterFrames::yxxpr8tValues({1, 2, 3, 4, 5, 6, 7, 8})},
        {TDriverType::YXXPR8T, TesterFrames::yxxpr8tRecord(when, 5)},
        {TDriverType::XMLA, TesterFrames::xmla(QVector<float>(16, 1))},
        {TDriverType::GDYN106SD, TesterFrames::gdynReading(TDriverType::GDYN106SD, {{1, 1}})},
        {TDriverType::GDYN308S, TesterFrames::gdynReading(TDriverType::GDYN308S, {{1, 1}})},
        {TDriverType::KRVZ517H, TesterFrames::krvz517hGroup(1, 1)},
        {TDriverType::KRVZ517H, TesterFrames::krvz517hRecord("12%", when)},
        {TDriverType::SAFTDAXT16KJ2, TesterFrames::safeDa({"1", "2"})},
        {TDriverType::NORVEXPS, TesterFrames::norvexPsValue(0, 0, 1)},
        {TDriverType::NORVEXPS, TesterFrames::norvexPsGroup(0, QVector<float>(8, 1))},
        {TDriverType::QELDSJ, TesterFrames::qeldLive(TDriverType::QELDSJ, QVector<uint16_t>(24, 7))},
        {TDriverType::QELD24C, TesterFrames::qeldLive(TDriverType::QELD24C, QVector<uint16_t>(24, 7))},
        {TDriverType::LiquidCrystal, TesterFrames::liquidCrystal(12, 2012, 3, 4)},
        {TDriverType::RP410, TesterFrames::rp410({1, 2, 3, 4, 5})},
        {TDriverType::PR202,
         TesterFrames::pr202Reply({TesterFrames::pr202Record(when, {S{1, 200, 100, 1, 2}, S{0, 250, 50, 0, 0}})})},
        {TDriverType::PR202C10, TesterFrames::pr202C10Record(when, 200, {{1, 100}})},
        {TDriverType::DY1000, TesterFrames::dy1000Reply({TesterFrames::dy1000Record(when, {{1, 10}})})},
        {TDriverType::DY1000, TesterFrames::dy1000Announcement(0, 2)},
    };
    for (const auto &[type, frame] : frames) {
        SCOPED_TRACE(driverTypeName(type).toStdString() + " " + frame.toHex().toStdString());
        FakeHost host(type);
        QList<double> results;
        host.events_.onReceiveCheckResult = [&](double value, const QDateTime &, int) { results << value; };
        auto driver = makeDriver(type);
        ASSERT_TRUE(driver);
        for (int channel = 1; channel <= 32; ++channel)
            host.setChannelOpen(channel, true);
        if (type == TDriverType::YXXPR8T)
            static_cast<Yxxpr8tDriver *>(driver.get())->readRecords(host, 1, 1001);
        if (type == TDriverType::PR202C10) {
            static_cast<Pr202Driver *>(driver.get())->read(host);
            driver->receiveBlock(host, bytesOf(TesterFrames::pr202C10StartReply()));
        }
        const auto cut = [&](const QByteArray &block) {
            driver->receiveBlock(host, bytesOf(block));
            EXPECT_TRUE(host.readings.isEmpty()) << block.toHex().toStdString();
            EXPECT_TRUE(results.isEmpty()) << block.toHex().toStdString();
            EXPECT_TRUE(host.trains.isEmpty() || type != TDriverType::DY1000);
        };
        // Frames that carry no length or head of their own cannot be told from their parts: a KRVZ517H count or
        // "ok", the SAFTDA text after its head, the RP-410's shorter frame, a PR-202 reply.
        for (qsizetype n = 0; n < frame.size(); ++n) {
            const bool whole = (type == TDriverType::KRVZ517H && (n == 1 || n == 2))
                               || (type == TDriverType::SAFTDAXT16KJ2 && n >= 9)
                               || (type == TDriverType::RP410 && n == 15);
            if (!whole)
                cut(frame.left(n));
        }
        if (type != TDriverType::PR202)
            cut(QByteArray(1, '\x55') + frame);
        // Doubled: some families take a whole number of groups; none may read past the block.
        driver->receiveBlock(host, bytesOf(frame + frame));
        driver->receiveBlock(host, bytesOf(frame + frame.left(frame.size() / 2)));
        host.runDeferred();
    }
}
