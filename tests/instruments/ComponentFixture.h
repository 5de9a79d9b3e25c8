#pragma once
// The instrument component on one end of a pseudo-terminal, with the clock frozen: the component's sleeps only
// move the clock, and the watchdog is driven by advancing the clock and calling its tick.
#include "foundation/settings/Clock.h"
#include "instruments/DATAChecker.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/PtyPeer.h"

class ComponentTest : public ProgramFolderTest
{
protected:
    static constexpr int BlockMs = 25;

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        checker.setBlockTime(BlockMs);
        checker.OnInstrumentError = [this](const QString &text) { errors << text; };
    }
    void TearDown() override
    {
        checker.onReceiveNoneIn5Second = {};
        ProgramFolderTest::TearDown();
    }

    void activate(TDriverType type)
    {
        checker.setDriverType(type);
        checker.setCommport(peer.portName());
        checker.setActive(true);
    }
    // Runs the watchdog after `ms` of silence.
    void silenceFor(qint64 ms)
    {
        Clock::advance(ms);
        checker.WatchdogTimer();
    }

    PtyPeer peer;
    TgzDATAChecker checker;
    QStringList errors;
};

// Expects `statement` to throw ECheckdateError with exactly `text`.
#define EXPECT_CHECK_ERROR(statement, text)                                                                        \
    do {                                                                                                           \
        try {                                                                                                      \
            statement;                                                                                             \
            ADD_FAILURE() << "no ECheckdateError from " #statement;                                                \
        } catch (const ECheckdateError &e) {                                                                       \
            EXPECT_EQ(e.message(), QString(text));                                                                 \
        }                                                                                                          \
    } while (false)
