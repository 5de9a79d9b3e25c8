#pragma once
// The serial transport. A reader thread owns the port and cuts the incoming byte stream into blocks: a block ends
// when the line has been silent for the block time (100 ms, the read interval of the testers' protocols). One block
// is one frame for the drivers, and because the cut happens on the reader thread, a main thread that is busy or
// asleep never merges two frames; finished blocks queue up and reach the owner on its own thread.
//
// Silence is measured on the link's clock: a steady clock, or one that a test sets and advances, so that where a
// block ends does not depend on how fast a loaded machine runs.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <atomic>
#include <functional>

class QThread;
class SerialWorker;

struct SerialSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    bool dtr = false;
    bool rts = false;
};

class SerialLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultBlockTimeMs = 100;

    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // "COM3" (any case) names /dev/ttyS2; a device path or any other name is used as it is.
    static QString systemPortName(const QString &name);

    void setBlockTime(int ms);
    int blockTime() const { return blockTimeMs_; }
    // Milliseconds of a steady count, read on the reader thread; taken at the next open. Null: the steady clock.
    using SilenceClock = std::function<qint64()>;
    void setSilenceClock(SilenceClock clock) { clock_ = std::move(clock); }
    // Bytes the reader has read from the line in all, and those of the block it is gathering (0 once the block is
    // cut and on its way to the owner): tell a test that what it wrote has arrived, or that the line is quiet.
    qint64 receivedBytes() const { return received_.load(); }
    int gatheredBytes() const { return gathered_.load(); }

    // Opens the port with 8 data bits, 1 stop bit, no flow control and the given speed, parity and lines.
    // Throws ELinkError with the reason when the port cannot be opened. An open port is closed first.
    void open(const QString &name, const SerialSettings &settings);
    void close();
    bool isOpen() const { return open_; }
    QString portName() const { return portName_; }
    // Queues the bytes for writing; nothing happens while the port is closed.
    void write(const QByteArray &bytes);

signals:
    void blockReceived(const QByteArray &block);
    // The port failed while open (unplugged, hung up); it has been closed.
    void failed(const QString &text);

private:
    friend class SerialWorker;
    void onWorkerBlock(const QByteArray &block, int generation);
    void onWorkerFailed(const QString &text, int generation);

    QThread *thread_;
    SerialWorker *worker_;
    int blockTimeMs_ = DefaultBlockTimeMs;
    SilenceClock clock_;
    std::atomic<qint64> received_{0};
    std::atomic<int> gathered_{0};
    int generation_ = 0;  // blocks of an earlier opening are dropped
    bool open_ = false;
    QString portName_;
};
