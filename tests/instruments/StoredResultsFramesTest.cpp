// The testers with stored results, against a host that only records: requests, record frames, values, dates and
// record numbers, and the frames that must be ignored.
#include "instruments/drivers/Bytes.h"
#include "instruments/drivers/Dy1000.h"
#include "instruments/drivers/Krvz517h.h"
#include "instruments/drivers/LiquidCrystal.h"
#include "instruments/drivers/Pr202.h"
#include "instruments/drivers/Rp410.h"
#include "instruments/drivers/Yxxpr8t.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/testers/TesterFrames.h"

#include <gtest/gtest.h>

namespace {
using StoredResult = std::tuple<double, QDateTime, int>;

// Each result a driver reports through onReceiveCheckResult is appended as (value, date, record
// number). The handler holds this, so the object must outlive the host's use of the event.
class StoredResults
{
public:
    explicit StoredResults(FakeHost &host)
    {
        // Setting the handler replaces any earlier one, so each test creates its StoredResults
        // before feeding the driver.
        host.events_.onReceiveCheckResult = [this](double value, const QDateTime &date, int number) {
            list << StoredResult(value, date, number);
        };
    }
    QList<StoredResult> list;
};

const QDateTime StoredMarch5(QDate(2011, 3, 5), QTime(9, 7));
}  // namespace

TEST(StoredResultsFrames, LiquidCrystalAndRp410PrintTheirResults)
{
    using namespace TesterFrames;
    FakeHost host(TDriverType::LiquidCrystal);
    StoredResults results(host);
    LiquidCrystalDriver lc;
    // The value is sent in tenths, so 567 gives 56.7. The date has no time of day, and -1 means
    // the frame carries no record number.
    lc.receiveBlock(host, bytesOf(liquidCrystal(567, 2009, 11, 30)));
    lc.receiveBlock(host, bytesOf(liquidCrystal(100, 2009, 2, 30)));  // no such day: today
    // A frame cut to 25 bytes adds no result.
    lc.receiveBlock(host, bytesOf(liquidCrystal(100, 2009, 2, 3).left(25)));
    EXPECT_EQ(results.list, (QList<StoredResult>{{56.7, QDateTime(QDate(2009, 11, 30), QTime(0, 0)), -1},
                                           {10.0, QDateTime(host.now().date(), QTime(0, 0)), -1}}));

    results.list.clear();
    Rp410Driver rp;
    // Each value in an RP410 frame becomes its own result, numbered from 1 within the frame and
    // dated now. 4 + 5 values give 9 results, and the cut frame adds none. Values are in tenths,
    // so 4567 is 456.7.
    rp.receiveBlock(host, bytesOf(rp410({123, 4567, 0, 1})));
    rp.receiveBlock(host, bytesOf(rp410({1, 2, 3, 4, 5})));
    rp.receiveBlock(host, bytesOf(rp410({1, 2, 3, 4, 5}).left(16)));
    ASSERT_EQ(results.list.size(), 9);
    EXPECT_EQ(results.list[1], StoredResult(456.7, host.now(), 2));
    EXPECT_EQ(results.list[8], StoredResult(0.5, host.now(), 5));
}

TEST(StoredResultsFrames, Pr202RatesControlsAndRecordNumbers)
{
    using namespace TesterFrames;
    EXPECT_DOUBLE_EQ(Pr202::pr202Rate(200, 100, 250, 50), 56.8);
    // -100 means no rate. These inputs cover a zero a, a zero control, equal control values, a
    // below b, and a control that absorbs nothing.
    for (const auto &[a, b, ac, bc] : {std::tuple(0, 1, 2, 1), {2, 1, 0, 1}, {2, 1, 5, 5}, {1, 2, 5, 1},
                                       {2, 1, 1001, 1000}})  // the last: a control that absorbs nothing
        EXPECT_EQ(Pr202::pr202Rate(a, b, ac, bc), -100) << a << " " << b << " " << ac << " " << bc;
    EXPECT_EQ(Pr202::readRequest(), hexBytes("000014cd00351402"));

    FakeHost host(TDriverType::PR202);
    StoredResults results(host);
    Pr202Driver driver(TDriverType::PR202);
    // read sends one request and marks the driver reading. Deactivation is refused while the read
    // runs, and a second read sends nothing.
    driver.read(host);
    EXPECT_TRUE(driver.reading());
    EXPECT_EQ(driver.deactivationRefusal(), "Can't disactvite while PR202 CheckResult Is Reading!");
    driver.read(host);  // a read runs: nothing more
    EXPECT_EQ(host.sent, QList<QByteArray>{Pr202::readRequest()});

    // A block too short for a whole record leaves the read running.
    driver.receiveBlock(host, bytesOf(QByteArray(55, '\0')));  // no whole record: the read goes on
    EXPECT_TRUE(driver.reading());

    // Record 0: channel 1 counts, its control is record 0's channel 3; channel 2 fails c != d; channel 4 gives a
    // negative rate, read 0; channel 5 has no control after it in record 0, but record 1 has one.
    using S = Pr202Slot;
    const QByteArray r0 = pr202Record(StoredMarch5, {S{7, 200, 100, 1, 2}, S{8, 200, 100, 3, 3}, S{0, 250, 50, 0, 0},
                                                 S{9, 210, 40, 1, 2}, S{10, 200, 100, 5, 6}});
    const QByteArray r1 = pr202Record(StoredMarch5.addDays(1), {S{0, 250, 50, 0, 0}, S{11, 5, 5, 5, 6}});
    // The whole reply ends the read. Channel 8 is missing, record 1's channel 11 gives nothing,
    // and each channel 0 slot serves as a control, not a result.
    driver.receiveBlock(host, bytesOf(pr202Reply({r0, r1})));
    EXPECT_FALSE(driver.reading());
    EXPECT_EQ(results.list, (QList<StoredResult>{{56.8, StoredMarch5, 7}, {0, StoredMarch5, 9}, {56.8, StoredMarch5, 10}}));

    // More records than the 270 slots of a fixed table: all are decoded.
    results.list.clear();
    // Each record has one measured slot, so 60 records must give 60 results.
    QList<QByteArray> many(60, pr202Record(StoredMarch5, {S{3, 200, 100, 1, 2}, S{0, 250, 50, 0, 0}}));
    driver.read(host);
    driver.receiveBlock(host, bytesOf(pr202Reply(many)));
    EXPECT_EQ(results.list.size(), 60);

    // The watchdog ends a silent read once.
    int silences = 0;
    // The handler sets stop to false, yet the read below still ends. The silence callback fires
    // once per ended read.
    host.events_.onReceiveNoneIn5Second = [&](double, bool &stop) {
        ++silences;
        stop = false;
    };
    // Without a running read, silence reports nothing and fires nothing.
    EXPECT_FALSE(driver.silence(host, 6000));
    driver.read(host);
    EXPECT_TRUE(driver.silence(host, 6000));
    EXPECT_FALSE(driver.reading());
    EXPECT_EQ(silences, 1);
    // Once the read has ended, deactivation is no longer refused.
    EXPECT_TRUE(driver.deactivationRefusal().isEmpty());
}

TEST(StoredResultsFrames, Pr202TenChannelReadToItsEnd)
{
    using namespace TesterFrames;
    EXPECT_EQ(Pr202::c10Start(), hexBytes("0350000000 0053"));
    EXPECT_EQ(Pr202::c10Request(1, 5), hexBytes("03510501000056"));
    EXPECT_EQ(Pr202::c10Request(2, 255), hexBytes("0351ff020000af"));
    // c10Rate is (control − sample) / control × 100, rounded to two places: (3 − 1) / 3 × 100 =
    // 66.666… gives 66.67. A zero control, or a sample above the control, gives -100.
    for (const auto &[ac, s, rate] : {std::tuple(200, 100, 50.0), {200, 0, 100.0}, {3, 1, 66.67}, {0, 0, -100.0},
                                      {100, 101, -100.0}})
        EXPECT_DOUBLE_EQ(Pr202::c10Rate(ac, s), rate) << ac << " " << s;

    FakeHost host(TDriverType::PR202C10);
    StoredResults results(host);
    Pr202Driver driver(TDriverType::PR202C10);
    // Read only sends the start command. The driver counts as reading once the tester's reply
    // arrives, and 13 zero bytes are not that reply.
    driver.read(host);
    EXPECT_FALSE(driver.reading());  // the read starts with the tester's reply
    EXPECT_EQ(host.sent, QList<QByteArray>{Pr202::c10Start()});
    driver.receiveBlock(host, bytesOf(QByteArray(13, '\0')));  // no "P" reply
    EXPECT_FALSE(driver.reading());

    // The start reply sends request (0,0), and each record that comes back sends the next one.
    // Here the 250 slot lies above the control of 200, so its rate is negative and it is not
    // reported. The channel 0 slot gives nothing either.
    driver.receiveBlock(host, bytesOf(pr202C10StartReply()));
    EXPECT_TRUE(driver.reading());
    EXPECT_EQ(host.sent.last(), Pr202::c10Request(0, 0));
    driver.receiveBlock(host, bytesOf(pr202C10Record(StoredMarch5, 200, {{2, 100}, {0, 10}, {3, 0}, {4, 250}})));
    EXPECT_EQ(host.sent.last(), Pr202::c10Request(0, 1));
    EXPECT_EQ(results.list, (QList<StoredResult>{{50.0, StoredMarch5, 201}, {100.0, StoredMarch5, 303}}));
    // A control value of 0 or 255 makes every slot of the record give nothing.
    for (const int control : {0, 255}) {  // no control: nothing counts
        driver.receiveBlock(host, bytesOf(pr202C10Record(StoredMarch5, control, {{2, 0}})));
        EXPECT_EQ(results.list.size(), 2);
    }
    // The end record stops the read and sets the request index back to 0. A record arriving
    // afterwards is neither answered nor taken.
    driver.receiveBlock(host, bytesOf(pr202C10EndRecord()));
    EXPECT_FALSE(driver.reading());
    EXPECT_EQ(driver.requestIndex(), 0);
    const auto sent = host.sent.size();
    driver.receiveBlock(host, bytesOf(pr202C10Record(StoredMarch5, 200, {{2, 100}})));
    EXPECT_EQ(host.sent.size(), sent);  // no read: nothing asked, nothing taken
    EXPECT_EQ(results.list.size(), 2);

    // A full memory: 768 requests, and the reply to the last one is still read.
    host.sent.clear();
    results.list.clear();
    driver.receiveBlock(host, bytesOf(pr202C10StartReply()));
    for (int i = 0; i < 768; ++i)
        driver.receiveBlock(host, bytesOf(pr202C10Record(StoredMarch5, 200, {{1, 100}})));
    EXPECT_EQ(host.sent.size(), 768);
    EXPECT_EQ(host.sent.last(), Pr202::c10Request(2, 255));
    EXPECT_EQ(results.list.size(), 768);
    EXPECT_FALSE(driver.reading());
}

TEST(StoredResultsFrames, Yxxpr8tRecordRange)
{
    using namespace TesterFrames;
    // recordCommand returns no command outside 1 to 1001. The record numbers it leads to come from
    // recordNumber, as 902 for record 9 shows.
    EXPECT_EQ(Yxxpr8t::recordCommand(1), hexBytes("5245018000100d"));
    EXPECT_EQ(Yxxpr8t::recordCommand(9), hexBytes("5245018800100d"));
    EXPECT_EQ(Yxxpr8t::recordCommand(10), hexBytes("5245020000100d"));
    EXPECT_EQ(Yxxpr8t::recordCommand(26), hexBytes("5245030000100d"));
    EXPECT_EQ(Yxxpr8t::recordCommand(1001), hexBytes("52453ff000100d"));
    EXPECT_FALSE(Yxxpr8t::recordCommand(0));
    EXPECT_FALSE(Yxxpr8t::recordCommand(1002));
    EXPECT_EQ(Yxxpr8t::recordNumber(9), 902);
    EXPECT_EQ(Yxxpr8t::recordNumber(16), 1601);

    FakeHost host(TDriverType::YXXPR8T);
    StoredResults results(host);
    Yxxpr8tDriver driver;
    // Only the first record of the range is requested at once. Each reply, good or not, asks for
    // the next, until record 10.
    driver.readRecords(host, 8, 10);
    EXPECT_EQ(host.sent, QList<QByteArray>{*Yxxpr8t::recordCommand(8)});
    // The float 12.3456 is reported as 12.346. An empty record and a record with month 13 are both
    // reported as -1 with emptyRecordDate, and only the month-13 record is logged as an error.
    driver.receiveBlock(host, bytesOf(yxxpr8tRecord(StoredMarch5, 12.3456f)));
    driver.receiveBlock(host, bytesOf(yxxpr8tEmptyRecord()));
    QByteArray noDate = yxxpr8tRecord(StoredMarch5, 1);
    noDate[2] = 0x13;  // month 13
    driver.receiveBlock(host, bytesOf(noDate));
    // A reply after the range's end is neither reported nor answered with another request.
    driver.receiveBlock(host, bytesOf(yxxpr8tRecord(StoredMarch5, 1)));  // past the range: not taken
    EXPECT_EQ(host.sent, (QList<QByteArray>{*Yxxpr8t::recordCommand(8), *Yxxpr8t::recordCommand(9),
                                            *Yxxpr8t::recordCommand(10)}));
    const QDateTime zero = Yxxpr8t::emptyRecordDate();
    EXPECT_EQ(results.list, (QList<StoredResult>{{12.346, StoredMarch5, 801}, {-1, zero, 902}, {-1, zero, 1003}}));
    EXPECT_EQ(host.errors.size(), 1);  // the record that did not read is logged

    // Outside 1..1001: nothing is sent, an empty record is reported on the next turn of the event loop.
    host.sent.clear();
    results.list.clear();
    // A start outside 1 to 1001 sends nothing at once. On the next turn an empty record numbered 1
    // is reported and record 1 is requested.
    driver.readRecords(host, 0, 1);
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(results.list.isEmpty());
    host.runDeferred();
    EXPECT_EQ(results.list, (QList<StoredResult>{{-1, zero, 1}}));
    EXPECT_EQ(host.sent, QList<QByteArray>{*Yxxpr8t::recordCommand(1)});

    // A new read drops what an older one deferred.
    results.list.clear();
    // The second readRecords drops the first one's deferred report, so nothing arrives when the
    // deferred work runs.
    driver.readRecords(host, 1002, 1003);
    driver.readRecords(host, 5, 5);
    host.runDeferred();
    EXPECT_TRUE(results.list.isEmpty());
}

TEST(StoredResultsFrames, Dy1000AnnouncementRequestsAndRecords)
{
    using namespace TesterFrames;
    EXPECT_EQ(Dy1000::recordRequest(0x0102), hexBytes("03ff4500020100000000ba00"));
    FakeHost host(TDriverType::DY1000);
    StoredResults results(host);
    Dy1000Driver driver;
    // An announcement of 3 and 5 gives one paced train that requests records 3 and 4, each after a
    // pause of 100. An end of 0 starts no train.
    driver.receiveBlock(host, bytesOf(dy1000Announcement(3, 5)));
    ASSERT_EQ(host.trains.size(), 1);
    EXPECT_EQ(host.trains[0], (PacedTrain{PacedStep::pause(100), PacedStep::send(Dy1000::recordRequest(3)),
                                          PacedStep::pause(100), PacedStep::send(Dy1000::recordRequest(4))}));
    driver.receiveBlock(host, bytesOf(dy1000Announcement(3, 0)));  // end 0: nothing
    EXPECT_EQ(host.trains.size(), 1);

    const QDateTime when(QDate(2012, 7, 9), QTime(13, 45, 58));
    // packedTime reads back what dy1000Time packed, to the second and also for a 1999 date.
    EXPECT_EQ(Dy1000::packedTime(dy1000Time(when)), when);
    EXPECT_EQ(Dy1000::packedTime(dy1000Time(QDateTime(QDate(1999, 1, 2), QTime(0, 0)))),
              QDateTime(QDate(1999, 1, 2), QTime(0, 0)));
    QByteArray frame = QByteArray(1, '\x02') + dy1000Record(when, {{11, 123}, {0, 50}, {4, 700}});
    frame += dy1000Record(when.addDays(1), {{1, 10}});
    QByteArray foreign = dy1000Record(when, {{2, 999}});
    foreign[8] = 0x41;  // no 40 at byte 8: it and the rest are ignored
    // Values come in tenths, so 123 gives 12.3. A record without 0x40 at byte 8 stops the reading,
    // so the valid record after it is never reported.
    driver.receiveBlock(host, bytesOf(frame + foreign + dy1000Record(when, {{2, 999}})));
    EXPECT_EQ(results.list, (QList<StoredResult>{{12.3, when, 0}, {5.0, when, 1}, {70.0, when, 5},
                                           {1.0, when.addDays(1), 2}}));
    results.list.clear();
    QByteArray noTime = QByteArray(1, '\x02') + dy1000Record(when, {{1, 10}});
    noTime[1 + 18] = 0;  // month 0
    noTime[1 + 17] = 0;
    // A record whose month is 0 is skipped alone: the record after it in the same block still
    // gives 2.0.
    driver.receiveBlock(host, bytesOf(noTime + dy1000Record(when, {{3, 20}})));
    EXPECT_EQ(results.list, (QList<StoredResult>{{2.0, when, 4}}));
}

TEST(StoredResultsFrames, Krvz517hMemoryPages)
{
    using namespace TesterFrames;
    FakeHost host(TDriverType::KRVZ517H);
    StoredResults results(host);
    Krvz517hDriver driver;
    // "ok" starts the exchange with one request. The reply's record count sets the page count, and
    // 10 records make 2 pages.
    driver.receiveBlock(host, bytesOf("ok"));
    EXPECT_EQ(host.sent, QList<QByteArray>{hexBytes("04010000000000000000")});
    driver.receiveBlock(host, bytesOf(hexBytes("0a")));  // 10 records: 2 pages
    EXPECT_EQ(driver.pageCount(), 2);
    EXPECT_EQ(host.sent.last(), hexBytes("040200"));

    const QDateTime when(QDate(2013, 4, 5), QTime(6, 7, 8));
    QByteArray zeroRate = krvz517hRecord("", when);
    QByteArray zeroYear = krvz517hRecord("40", QDateTime(QDate(2014, 4, 5), QTime(6, 7, 8)));
    zeroYear[52] = 0;  // read as "2": "2014"
    QByteArray noDate = krvz517hRecord("12", when);
    noDate[57] = 'x';
    // The rate is read from the text's leading number, so "56.8%abc" gives 56.8 and empty text
    // gives 0. "n/a" and a record with a bad date character give nothing. Every result carries -1
    // as its number.
    driver.receiveBlock(host, bytesOf(krvz517hRecord("56.8%abc", when) + zeroRate + zeroYear + noDate
                                      + krvz517hRecord("n/a", when)));
    EXPECT_EQ(results.list, (QList<StoredResult>{{56.8, when, -1}, {0, when, -1},
                                           {40, QDateTime(QDate(2014, 4, 5), QTime(6, 7, 8)), -1}}));
    // Each page of records requests the next page, until the page count is passed. The record that
    // arrives after that is still reported but asks for nothing more, which makes 5 results in
    // all.
    EXPECT_EQ(host.sent.last(), hexBytes("040201"));
    driver.receiveBlock(host, bytesOf(krvz517hRecord("1", when)));
    EXPECT_EQ(host.sent.last(), hexBytes("040202"));
    driver.receiveBlock(host, bytesOf(krvz517hRecord("2", when)));
    EXPECT_EQ(host.sent.last(), hexBytes("040202"));  // past the page count: nothing more
    EXPECT_EQ(results.list.size(), 5);
}
