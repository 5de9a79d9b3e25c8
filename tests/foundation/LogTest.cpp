/*
 * Checks the system log's fixed-size records, its rotation and how it reads back. Each record is
 * 302 bytes: a length byte and 30 bytes of category, a length byte and 250 bytes of GBK message,
 * then a length byte and the 19-character time, with longer text cut to fit.
 */
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/Mylog.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>
#include <thread>

class LogTest : public ProgramFolderTest
{
};

TEST_F(LogTest, RecordLayoutAndByteTruncation)
{
    Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10)));
    const QString longCategory(40, QLatin1Char('c'));
    const QString longMessage = QString(200, QChar(0x68C0));  // 400 GBK bytes
    Mylog::Write(longMessage, longCategory);
    const QByteArray log = readFile(QStringLiteral("SystemLogs.log"));
    // 1 + 30 + 1 + 250 + 1 + 19 = 302. The 40-character category and the 400 message bytes are
    // each cut to their field.
    ASSERT_EQ(log.size(), 302);
    EXPECT_EQ(uchar(log[0]), 30);
    EXPECT_EQ(log.mid(1, 30), QByteArray(30, 'c'));
    EXPECT_EQ(uchar(log[31]), 250);
    EXPECT_EQ(uchar(log[282]), 19);
    EXPECT_EQ(log.mid(283, 19), QByteArray("2026-03-05 08:09:10"));
    const auto last = Mylog::ReadLast(0);
    ASSERT_EQ(last.size(), 1);
    // The 250 bytes read back as 125 two-byte characters, and ReadLast(0) returns only the newest
    // record.
    EXPECT_EQ(last[0].message, QString(125, QChar(0x68C0)));
}

TEST_F(LogTest, RotatesAtThousandAndReadsNewestFirst)
{
    Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10, 123)));
    QByteArray full;
    for (int i = 0; i < 1000; ++i)
        full += Mylog::EncodeRecord(QStringLiteral("cat"), QString::number(i), QStringLiteral("2026-03-05 08:00:00"));
    writeFile(QStringLiteral("SystemLogs.log"), full);
    const auto all = Mylog::ReadLast(999);
    ASSERT_EQ(all.size(), 1000);
    EXPECT_EQ(all.front().message, QStringLiteral("999"));
    EXPECT_EQ(all.back().message, QStringLiteral("0"));

    Mylog::Write(QStringLiteral("next"), QStringLiteral("cat"));
    // The full file is renamed after the clock's time down to milliseconds, and the new record
    // starts a fresh SystemLogs.log.
    EXPECT_EQ(readFile(QStringLiteral("260305080910123logs.log")).size(), 1000 * 302);
    EXPECT_EQ(readFile(QStringLiteral("SystemLogs.log")).size(), 302);
}

TEST_F(LogTest, TruncatedTailAndConcurrentWriters)
{
    EXPECT_TRUE(Mylog::ReadLast(999).isEmpty());  // no log yet
    QByteArray torn = Mylog::EncodeRecord("a", "b", "2026-01-01 00:00:00") + QByteArray(100, 'x');
    writeFile(QStringLiteral("SystemLogs.log"), torn);
    // The 100 stray bytes after the one whole record are not read as a record.
    EXPECT_EQ(Mylog::ReadLast(999).size(), 1);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i)
                Mylog::WriteQuietly(QStringLiteral("m"), QStringLiteral("thread"));
        });
    for (auto &t : threads)
        t.join();
    const QByteArray log = readFile(QStringLiteral("SystemLogs.log"));
    // 201 whole records: the torn tail is gone, and no two threads' writes mix their bytes.
    EXPECT_EQ(log.size(), 201 * 302);
    for (const LogRecord &r : Mylog::ReadLast(999))
        EXPECT_TRUE(r.category == QLatin1String("thread") || r.category == QLatin1String("a"));
}
