#pragma once
// Testers of the other channel families and testers with a result memory on a PtyPeer, answering the commands of
// their protocols with the frames of TesterFrames (which share nothing with the drivers). A tester answers only what
// it is asked, except where a test makes it speak (announcements, the "ok" of a memory, a record printed by itself).
//
//   Yxxpr8tSim    the read "RT" 0D gets the eight current values; the load request "CC" 0E, the blank "RB" 0D and
//                 (when answerConnect) the connect "RSc" 00 0D get "R" 0D (the blank gets the dark values instead
//                 when they are set); a record command gets its stored record
//                 (or the empty record). The connect of a poll goes unanswered by default, as one block per poll
//                 keeps the poll going.
//   GdynSim       a poll AA 02 kind label sum0 gets a reading frame of that channel's next value.
//   Pr202Sim      PR202: the request gets the reply of its records (or nothing when silent). PR202C10: the start
//                 gets the 13-byte reply; request n (page * 256 + address) gets record n, or the FF record after
//                 the last.
//   Dy1000Sim     announce() sends the announcement of records first..end-1; a request of index i gets record i
//                 (at once, or when the test releases it).
//   Krvz517hSim   serial: a poll of channel c gets the value group of c; memory: sendOk() sends "ok", the answer
//                 to it gets the record count, a page request the page's records (8 a page; nothing past them).
//   FakeHidTester a KRVZ517H on a fake HID device: each poll report gets an input report of the channel's value.
//   QeldSim       QELDTEN: the read gets the count, request i record i, the clear command empties the memory.
//                 QELD24C: the read gets the count, the question for more after it a count of 0, a block request
//                 one block 03 A2 + its records + a check byte; a record can be set to arrive cut in two, its
//                 second part held until the test releases it.
//   GdynSim       also answers the link question with the link reply and the download with the record packets.
#include "instruments/DATACheckerTypes.h"
#include "instruments/links/HidDevice.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/testers/TesterFrames.h"

#include <QDateTime>
#include <QList>
#include <QVector>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

class Yxxpr8tSim
{
public:
    explicit Yxxpr8tSim(PtyPeer &peer);
    ~Yxxpr8tSim() { peer_.setResponder({}); }

    void setValues(const QVector<float> &eight) { values_ = eight; }
    void setAnswerConnect(bool answer) { answerConnect_ = answer; }
    // The blank answered with a frame of these intensities (the dark readings) instead of "R" 0D.
    void setBlankValues(const QVector<float> &eight) { blankValues_ = eight; }
    // Reads go unanswered while silent.
    void setSilent(bool silent) { silent_ = silent; }
    // Record k (1..1001) of the memory; records not set are empty.
    void setRecord(int k, const QDateTime &date, float value) { records_[k] = {date, value}; }

    int reads() const { return reads_; }
    int connects() const { return connects_; }
    int blanks() const { return blanks_; }
    // The record numbers asked for, in order.
    const QList<int> &recordsAsked() const { return asked_; }

private:
    qsizetype respond(const QByteArray &pending);

    PtyPeer &peer_;
    QVector<float> values_ = QVector<float>(8, 0.0f);
    bool answerConnect_ = false;
    QVector<float> blankValues_;
    bool silent_ = false;
    std::map<int, std::pair<QDateTime, float>> records_;
    int reads_ = 0;
    int connects_ = 0;
    int blanks_ = 0;
    QList<int> asked_;
};

class GdynSim
{
public:
    GdynSim(PtyPeer &peer, TDriverType type);
    ~GdynSim() { peer_.setResponder({}); }

    // The values a channel's polls get in turn (the last one repeats).
    void setValues(int channel, QList<float> values) { values_[channel] = std::move(values); }
    // The channel label each poll named, in order.
    const QList<int> &polled() const { return polled_; }
    // The stored records the download sends (20 bytes each), as packets of 2048 bytes and a final packet.
    void setRecords(const QByteArray &records) { records_ = records; }
    int links() const { return links_; }
    int downloads() const { return downloads_; }

private:
    qsizetype respond(const QByteArray &pending);

    PtyPeer &peer_;
    TDriverType type_;
    QByteArray records_;
    int links_ = 0;
    int downloads_ = 0;
    std::map<int, QList<float>> values_;
    std::map<int, int> next_;
    QList<int> polled_;
};

class Pr202Sim
{
public:
    Pr202Sim(PtyPeer &peer, TDriverType type);
    ~Pr202Sim() { peer_.setResponder({}); }

    void setSilent(bool silent) { silent_ = silent; }
    // PR202: the records its reply carries.
    void setRecords(QList<QByteArray> records) { records_ = std::move(records); }
    // PR202C10: the records the requests 0, 1, 2 ... get; the request after the last gets the FF record.
    void setC10Records(QList<QByteArray> records) { records_ = std::move(records); }

    int requests() const { return requests_; }
    // The PR202C10 requests as received.
    const QList<QByteArray> &c10Requests() const { return c10Requests_; }

private:
    qsizetype respond(const QByteArray &pending);

    PtyPeer &peer_;
    bool tenChannels_;
    bool silent_ = false;
    QList<QByteArray> records_;
    int requests_ = 0;
    QList<QByteArray> c10Requests_;
};

class Dy1000Sim
{
public:
    explicit Dy1000Sim(PtyPeer &peer);
    ~Dy1000Sim() { peer_.setResponder({}); }

    // Record i of the memory: its time and entries.
    void setRecord(int index, const QDateTime &time, QList<TesterFrames::Dy1000Entry> entries);
    void announce(int first, int end);
    const QList<int> &requested() const { return requested_; }
    // Holds the replies until released one by one: the requests go out 100 ms apart, and replies written at once
    // one after the other may reach the program as one block.
    void holdReplies() { held_ = true; }
    bool releaseReply();

private:
    qsizetype respond(const QByteArray &pending);

    PtyPeer &peer_;
    std::map<int, QByteArray> records_;
    QList<int> requested_;
    bool held_ = false;
    QList<QByteArray> waiting_;
};

class Krvz517hSim
{
public:
    explicit Krvz517hSim(PtyPeer &peer);
    ~Krvz517hSim() { peer_.setResponder({}); }

    // The x a channel's poll gets (the reading is 10^x).
    void setX(int channel, float x) { x_[channel] = x; }
    // The memory: rate texts ("56.8%") and dates.
    void setMemory(QList<std::pair<QByteArray, QDateTime>> records) { memory_ = std::move(records); }
    void sendOk();

    const QList<int> &polled() const { return polled_; }
    const QList<int> &pagesAsked() const { return pages_; }
    bool okAnswered() const { return okAnswered_; }

private:
    qsizetype respond(const QByteArray &pending);

    PtyPeer &peer_;
    std::map<int, float> x_;
    QList<std::pair<QByteArray, QDateTime>> memory_;
    QList<int> polled_;
    QList<int> pages_;
    bool okAnswered_ = false;
};

class QeldSim
{
public:
    QeldSim(PtyPeer &peer, TDriverType type);
    ~QeldSim() { peer_.setResponder({}); }

    // QELDTEN: whole record replies; QELD24C: records from their AA.
    void setRecords(QList<QByteArray> records) { records_ = std::move(records); }
    // QELD24C: the last record of its block arrives cut after `bytes` bytes; the rest waits for releaseHeld().
    void splitRecord(int index, int bytes)
    {
        splitIndex_ = index;
        splitAt_ = bytes;
    }
    bool releaseHeld();
    const QList<QByteArray> &requests() const { return requests_; }
    bool cleared() const { return cleared_; }

private:
    qsizetype respond(const QByteArray &pending);

    PtyPeer &peer_;
    TDriverType type_;
    QList<QByteArray> records_;
    int splitIndex_ = -1;
    int splitAt_ = 0;
    QByteArray held_;
    QList<QByteArray> requests_;
    bool cleared_ = false;
};

// A KRVZ517H on a HID device that numbers no reports (the link puts the report-id byte in front itself). What the
// program writes is answered from the device's own thread side: a poll report of channel c gets "c's text".
class FakeHidTester : public HidDevice
{
public:
    explicit FakeHidTester(int outputLength = 33);

    void setText(int channel, const QByteArray &fourCharacters);
    // Every report written, as written.
    QList<QByteArray> written() const;
    void unplug();

    int read(std::span<uint8_t> buffer, int timeoutMs) override;
    bool write(const QByteArray &report) override;
    int outputReportLength() const override { return outputLength_; }
    bool numbersReports() const override { return false; }

private:
    int outputLength_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<QByteArray> input_;
    std::map<int, QByteArray> texts_;
    QList<QByteArray> written_;
    bool gone_ = false;
};

// Finds the one fake tester for the wanted vendor and product.
class FakeHidBackend : public HidBackend
{
public:
    FakeHidBackend(std::shared_ptr<FakeHidTester> device, uint16_t vendor, uint16_t product)
        : device_(std::move(device))
        , vendor_(vendor)
        , product_(product)
    {
    }
    std::shared_ptr<HidDevice> open(uint16_t vendor, uint16_t product) override
    {
        return (vendor == vendor_ && product == product_) ? device_ : nullptr;
    }

private:
    std::shared_ptr<FakeHidTester> device_;
    uint16_t vendor_;
    uint16_t product_;
};
