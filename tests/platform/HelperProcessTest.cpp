// The launcher of the helper programs: limits set before the helper starts, and every way a helper can fail
// (crash, hang, too long an answer, missing program) told apart and ended.
#include "platform/HelperProcess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using HelperProcess::Outcome;

namespace {

// The script runs under /bin/sh -c, so the exit code, signal and output checked are those of that
// shell.
Outcome shell(const char *script, QByteArrayView input = {}, HelperProcess::Limits limits = {})
{
    return HelperProcess::Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script)}, input,
                              limits);
}

}  // namespace

TEST(HelperProcess, TheHelperRunsWithItsLimitsAndGetsItsInput)
{
    HelperProcess::Limits limits;
    limits.cpuSeconds = 7;
    limits.memoryBytes = qint64(300) << 20;
    const Outcome limited = shell("ulimit -t; ulimit -v; ulimit -c", {}, limits);
    ASSERT_TRUE(limited.succeeded()) << limited.reason.toStdString();
    // 300 << 20 bytes is 300 MiB, which ulimit -v reports in KiB as 307200; the core size of 0 was
    // never set in limits, so the launcher sets it on its own.
    EXPECT_EQ(limited.output, QByteArray("7\n307200\n0\n"));

    // More input than a pipe holds, written while the answer is read.
    QByteArray big(3 << 20, 'x');
    // Every 4099th byte gets a letter from its index, so output that is shifted, cut or reordered
    // no longer equals the input.
    for (int i = 0; i < big.size(); i += 4099)
        big[i] = char('a' + i % 26);
    const Outcome echoed = shell("cat", big);
    ASSERT_TRUE(echoed.succeeded()) << echoed.reason.toStdString();
    EXPECT_EQ(echoed.output, big);

    // A nonzero exit is still Finished, not a failure to run, and the output written before it is
    // kept.
    const Outcome refused = shell("echo no; exit 4");
    EXPECT_EQ(refused.status, Outcome::Finished);
    EXPECT_FALSE(refused.succeeded());
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_EQ(refused.output, QByteArray("no\n"));
}

TEST(HelperProcess, AFailingHelperIsEndedAndToldApart)
{
    HelperProcess::Limits quick;
    quick.timeMs = 300;
    HelperProcess::Limits small;
    // 1 << 16 is 64 KiB, far less than the endless echo loop writes.
    small.maxOutputBytes = 1 << 16;
    const struct {
        const char *what;
        const char *script;
        HelperProcess::Limits limits;
        Outcome::Status status;
    } cases[] = {
        {"crashes", "kill -SEGV $$", {}, Outcome::Crashed},
        {"hangs", "sleep 30", quick, Outcome::TimedOut},
        {"hangs after it closed its output", "exec >&-; sleep 30", quick, Outcome::TimedOut},
        {"talks without end", "while :; do echo talking; done", small, Outcome::OutputTooLarge},
    };
    for (const auto &c : cases) {
        const Outcome outcome = shell(c.script, {}, c.limits);
        EXPECT_EQ(outcome.status, c.status) << c.what << ": " << outcome.reason.toStdString();
        EXPECT_FALSE(outcome.succeeded()) << c.what;
        EXPECT_FALSE(outcome.reason.isEmpty()) << c.what;
    }

    QTemporaryDir dir;
    // The empty temporary folder holds no such program, so it cannot start, and the reason must
    // name the path.
    const Outcome missing = HelperProcess::Run(dir.filePath(QStringLiteral("quillfield-none")), {}, {}, {});
    EXPECT_EQ(missing.status, Outcome::NotStarted);
    EXPECT_TRUE(missing.reason.contains(QStringLiteral("quillfield-none")));
}
