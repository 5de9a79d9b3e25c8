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

#include <gtest/gtest.h>

TEST(MalformedFrames, CutShiftedAndDoubledFramesAreIgnoredWithoutACrash)
{
    const QDateTime when(QDate(2012, 3, 4), QTime(5, 6));
    using S = Pr202::Slot;
    const QList<std::pair<TDriverType, QByteArray>> frames = {
        {TDriverType::YXXPR8T, Yxxpr8t::valuesFrame({1, 2, 3, 4, 5, 6, 7, 8})},
        {TDriverType::YXXPR8T, Yxxpr8t::recordFrame(when, 5)},
        {TDriverType::XMLA, Xmla::frame(QVector<float>(16, 1))},
        {TDriverType::GDYN106SD, Gdyn::readingFrame(Gdyn::layoutOf(TDriverType::GDYN106SD), {{1, 1}})},
        {TDriverType::GDYN308S, Gdyn::readingFrame(Gdyn::layoutOf(TDriverType::GDYN308S), {{1, 1}})},
        {TDriverType::KRVZ517H, Krvz517h::serialGroup(1, 1)},
        {TDriverType::KRVZ517H, Krvz517h::record("12%", when)},
        {TDriverType::SAFTDAXT16KJ2, SafeDa::frame({"1", "2"})},
        {TDriverType::NORVEXPS, NorvexPs::valueGroup(0, 0, 1)},
        {TDriverType::NORVEXPS, NorvexPs::groupFrame(0, QVector<float>(8, 1))},
        {TDriverType::QELDSJ, Qeld::liveFrame(Qeld::layoutOf(TDriverType::QELDSJ), QVector<uint16_t>(24, 7))},
        {TDriverType::QELD24C, Qeld::liveFrame(Qeld::layoutOf(TDriverType::QELD24C), QVector<uint16_t>(24, 7))},
        {TDriverType::LiquidCrystal, LiquidCrystal::frame(12, 2012, 3, 4)},
        {TDriverType::RP410, Rp410::frame({1, 2, 3, 4, 5})},
        {TDriverType::PR202, Pr202::reply({Pr202::record(when, {S{1, 200, 100, 1, 2}, S{0, 250, 50, 0, 0}})})},
        {TDriverType::PR202C10, Pr202::c10Record(when, 200, {{1, 100}})},
        {TDriverType::DY1000, QByteArray(1, '\x02') + Dy1000::record(when, {{1, 10}})},
        {TDriverType::DY1000, Dy1000::announcement(0, 2)},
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
            driver->receiveBlock(host, bytesOf(Pr202::c10StartReply()));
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
