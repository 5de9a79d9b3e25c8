#pragma once
// The 808G tester on a fake USB link: plays the device from a memory image (a 417-byte header and 130-byte
// records) and records every call and every transfer with its endpoint and time-out. It answers the length query
// "DU" with the image's length (or the length a test sets) and a block request 08 "#" i with the 16 bytes of the
// image from i * 16 on (zero bytes beyond its end); other commands get no answer, so a read without a pending
// answer times out. Failures are set per call: no device, a refused configuration or interface, the n-th write or
// read failing, the n-th read short.
#include "instruments/links/UsbBulkTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class FakeUsbTester : public UsbBulkTransport
{
public:
    struct Transfer {
        bool out = true;  // a write (command) or a read (answer)
        int endpoint = 0;
        QByteArray bytes;
        int timeoutMs = 0;
    };

    // One record's fields as text (GBK in the image), each cut or padded to its width with `pad`.
    struct Record {
        QString machNo, sampleNo, sampleName, checkItem, result, judgeResult, checkDate, stallNo, weight, dealWay;
    };
    static QByteArray recordBytes(const Record &record, char pad = '\0');
    // A header of 417 bytes followed by the records.
    static QByteArray image(const QList<QByteArray> &records);

    QByteArray memory;
    std::optional<quint32> reportedLength;  // the memory's size unless set
    bool present = true;
    bool refuseConfiguration = false;
    bool refuseInterface = false;
    int failWriteAt = -1;  // counting writes from 0
    int failReadAt = -1;   // counting reads from 0
    int shortReadAt = -1;  // that read answers only shortReadBytes bytes
    int shortReadBytes = 0;

    QStringList calls;            // "open 0471:0222", "configuration 1", "claim 0", "release 0", "close"
    QList<Transfer> transfers;    // in order
    QList<Transfer> commands() const;
    bool isOpen() const { return open_; }
    bool isClaimed() const { return claimed_; }

    bool open(quint16 vendor, quint16 product) override;
    bool setConfiguration(int configuration) override;
    bool claimInterface(int interfaceNumber) override;
    int bulkWrite(int endpoint, const QByteArray &bytes, int timeoutMs) override;
    int bulkRead(int endpoint, QByteArray &bytes, int maxBytes, int timeoutMs) override;
    void releaseInterface(int interfaceNumber) override;
    void close() override;
    QString errorText() const override { return error_; }

private:
    bool open_ = false;
    bool claimed_ = false;
    int writes_ = 0;
    int reads_ = 0;
    std::optional<QByteArray> pending_;
    QString error_;
};
