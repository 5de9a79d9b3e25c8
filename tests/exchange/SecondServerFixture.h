/*
 * Sets up uploads to two servers in which one loopback server stands for both. SetUp fixes the
 * clock, points NetTransAddress1 at the server, writes a station id and password for each server,
 * and adds the dictionary rows that results join. Tests add results with addResult and then read
 * back three things: rows marked sent (sentIds), the records of the second server's own marks
 * (secondServerMarks), and the CheckData of each DrTCheckUpLoad call (documents). TearDown waits
 * until the upload threads have ended before the base TearDown runs.
 */
#pragma once
// Two-server uploads: one loopback server plays both servers (the file service of the first, the check-data
// service of the second), with the dictionaries that pesticide rows join and a way to wait until every upload
// thread has ended and reported.
#include "exchange/DataTransThread.h"
#include "exchange/UpData.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "tests/exchange/UploadFixture.h"
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>

class SecondServerTest : public UploadTest
{
protected:
    void SetUp() override
    {
        UploadTest::SetUp();
        // The clock is fixed so that the upload dates written during a test are known.
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        setSecondServer(*server);
        MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QStringLiteral("S-1"));
        MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegPwd"), false, QStringLiteral("pw1"));
        // The keys ending in 1 hold the second pair, as NetTransAddress1 holds the second address.
        MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID1"), false, QStringLiteral("S-2"));
        MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegPwd1"), false, QStringLiteral("pw2"));
        exec(QStringLiteral("INSERT INTO T_GreatKind (GreatKindID, GreatKind) VALUES ('01', '蔬菜类')"));
        exec(QStringLiteral("INSERT INTO T_LittleKind (LittleKindID, GreatKindID, LittleKind) VALUES ('0101', '01', '叶菜')"));
        exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES ('010101', '0101', '白菜')"));
        exec(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('U1', '张三', 'zs')"));
    }
    void TearDown() override
    {
        waitForUploads();
        UploadTest::TearDown();
    }

    static void setSecondServer(const LoopbackSoapServer &second)
    {
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress1"), false,
                           second.hostAndPort());
    }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(db().ExecSQL(sql, false, params)) << sql.toStdString();
    }
    // A pesticide result; its key.
    QString addResult(const QString &timedo, double rate, const QVariant &isSend = QVariant(),
                      const QString &company = QStringLiteral("农贸市场"))
    {
        exec(QStringLiteral("INSERT INTO T_VRESULT (SpecialsID, UserID, CHECKUNIT, RATE, TIMEDO, PRODUCER, BARCODE, "
                            "COMPANY, SampleNo, ISSEND) VALUES ('010101', 'U1', '检测站', ?, ?, '合作社', 'BC', ?, "
                            "'2405100001', ?)"),
             {rate, timedo, company, isSend});
        return db().Scalar(QStringLiteral("select max(VRESULTID) from T_VRESULT"));
    }
    QStringList sentIds(const QString &table = QStringLiteral("T_VRESULT"),
                        const QString &key = QStringLiteral("VRESULTID"))
    {
        // A row counts as sent only when IsSend is 1 and it has an UploadDate.
        return db().GetValueList(QStringLiteral("select ") + key + QStringLiteral(" as k from ") + table +
                                     QStringLiteral(" where IsSend=1 and UploadDate is not null order by ") + key,
                                 QStringLiteral("k"));
    }
    // The documents the second server's own marks hold for a table: row keys, "row/item" for an item.
    QStringList secondServerMarks(const QString &table = QStringLiteral("T_VRESULT"))
    {
        // An empty ItemKey yields the row key alone. The cast sorts row keys by number, so "9"
        // comes before "10", with text order breaking ties.
        return db().GetValueList(QStringLiteral("select RowKey || case ItemKey when '' then '' else '/' || ItemKey end "
                                                "as k from T_SecondServerSent where TableName=? and SentDate is not "
                                                "null order by cast(RowKey as integer), RowKey, ItemKey"),
                                 QStringLiteral("k"), {table});
    }
    QStringList documents() const
    {
        QStringList out;
        for (const auto &call : server->calls(QStringLiteral("DrTCheckUpLoad")))
            out << call.params.value(QStringLiteral("CheckData"));
        return out;
    }
    // Every upload thread has ended and its reports have been delivered.
    static void waitForUploads()
    {
        // Polls the instance counters of both thread classes until both are 0, for up to 30
        // seconds. processEvents then delivers the reports the threads queued.
        EXPECT_TRUE(SpinUntil([] { return DataTransThread::Instances == 0 && TUpData::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
    }
    // from is a record count taken earlier. Because the newest records come first, the first
    // size−from entries are the ones added since then: a count of 5 that has grown to 8 gives
    // entries 0 to 2.
    static QStringList logCategories(int from)
    {
        QStringList out;
        const auto records = Mylog::ReadLast(2000);
        for (int i = 0; i < records.size() - from; ++i)
            out << records[i].category;
        return out;
    }
};
