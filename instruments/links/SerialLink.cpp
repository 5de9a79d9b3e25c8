/*
 * Runs a serial port on its own QThread and cuts its byte stream into blocks at silences on the
 * line. SerialLink lives on the owner's thread and hands open, close and write to a SerialWorker
 * on the reader thread. open and close are blocking calls, so the port's state is settled when
 * they return. The worker gathers bytes, restarts a single-shot timer on each arrival, and posts a
 * block back once the link's clock shows blockTimeMs_ of quiet. Each opening gets a generation
 * number, and SerialLink drops posts whose number is not current.
 */
#include "instruments/links/SerialLink.h"

#include "instruments/links/LinkError.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

// Lives on the reader thread: owns the port and the silence timer that closes a block.
class SerialWorker : public QObject
{
public:
    explicit SerialWorker(SerialLink *link)
        : link_(link)
    {
        steady_.start();
    }

    QString open(const QString &name, const SerialSettings &settings, int generation, int blockTimeMs,
                 SerialLink::SilenceClock clock)
    {
        closePort();
        generation_ = generation;
        blockTimeMs_ = blockTimeMs;
        // A null clock falls back to steady_, which has run since the worker was made. Only
        // differences between readings are used.
        clock_ = clock ? std::move(clock) : SerialLink::SilenceClock([this] { return steady_.elapsed(); });
        // Parented to the worker, so the port lives on the reader thread and its signals reach the
        // lambdas there.
        port_ = new QSerialPort(this);
        lostReported_ = false;
        port_->setPortName(name);
        if (!port_->open(QIODevice::ReadWrite))
            return failOpen(name);
        // The chain stops at the first setter that fails, and the port's error string becomes the
        // reason in failOpen.
        const bool lineSet = port_->setBaudRate(settings.baudRate) && port_->setDataBits(QSerialPort::Data8)
                             && port_->setParity(settings.parity) && port_->setStopBits(QSerialPort::OneStop)
                             && port_->setFlowControl(QSerialPort::NoFlowControl);
        if (!lineSet)
            return failOpen(name);
        // Modem lines are a wish: a pseudo-terminal or a three-wire adapter has none, and the testers do not use
        // them as a handshake.
        port_->setDataTerminalReady(settings.dtr);
        port_->setRequestToSend(settings.rts);
        // Drops whatever the driver held from before this opening, so the first block holds only
        // new bytes.
        port_->clear();
        port_->clearError();
        silence_ = new QTimer(this);
        silence_->setSingleShot(true);
        // A precise timer keeps the silence wait close to the block time; a coarse timer may fire
        // up to 5% off.
        silence_->setTimerType(Qt::PreciseTimer);
        QObject::connect(silence_, &QTimer::timeout, this, [this] { onSilence(); });
        QObject::connect(port_, &QSerialPort::readyRead, this, [this] { readAvailable(); });
        QObject::connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            // A line that hangs up (an unplugged adapter, a closed pseudo-terminal) shows as read errors that
            // would repeat for ever: the port counts as lost.
            if (error == QSerialPort::ResourceError || error == QSerialPort::PermissionError
                || error == QSerialPort::ReadError || error == QSerialPort::WriteError)
                lost();
        });
        return {};
    }

    void closePort()
    {
        // Bytes not yet cut into a block are thrown away, and gathered_ goes to 0 so that a test
        // does not wait on them.
        pending_.clear();
        link_->gathered_ = 0;
        if (silence_) {
            silence_->stop();
            delete silence_;
            silence_ = nullptr;
        }
        if (port_) {
            // Disconnected first, so nothing the port emits while closing reaches readAvailable or
            // lost.
            port_->disconnect(this);
            port_->close();
            delete port_;
            port_ = nullptr;
        }
    }

    void write(const QByteArray &bytes)
    {
        // A write that was queued before lost() closed the port finds no port here and is dropped.
        if (port_ && port_->isOpen())
            port_->write(bytes);
    }

private:
    QString failOpen(const QString &name)
    {
        // The reason is taken before the port is deleted; an empty reason falls back to a fixed
        // text.
        const QString reason = port_->errorString();
        delete port_;
        port_ = nullptr;
        return QStringLiteral("%1: %2").arg(name, reason.isEmpty() ? QStringLiteral("cannot be opened") : reason);
    }

    void readAvailable()
    {
        if (!port_)
            return;
        const QByteArray bytes = port_->readAll();
        if (bytes.isEmpty())
            return;
        pending_ += bytes;
        // Each arrival restamps the last byte time and restarts the timer, so a block ends only
        // after blockTimeMs_ without bytes.
        lastByteAt_ = clock_();
        // gathered_ is the whole pending block and received_ the running total; both are atomics
        // that tests read from the owner's thread.
        link_->gathered_ = int(pending_.size());
        link_->received_ += bytes.size();
        silence_->start(blockTimeMs_);
    }

    // The timer runs on real time; the block ends once the link's clock says the line has been silent long enough.
    void onSilence()
    {
        const qint64 silent = clock_() - lastByteAt_;
        if (silent < blockTimeMs_) {
            // Fires early on the link's clock are rescheduled for the rest of the wait. With 100
            // ms of block time and 40 ms silent, the timer restarts for 60 ms; a negative silence
            // waits the full time.
            silence_->start(int(blockTimeMs_ - qMax<qint64>(silent, 0)));
            return;
        }
        flushBlock();
    }

    void flushBlock()
    {
        if (pending_.isEmpty())
            return;
        // std::exchange leaves pending_ empty, so the next byte starts a new block. The block and
        // generation are copied into the posted call.
        const QByteArray block = std::exchange(pending_, QByteArray());
        const int generation = generation_;
        SerialLink *link = link_;
        QMetaObject::invokeMethod(link, [link, block, generation] { link->onWorkerBlock(block, generation); },
                                  Qt::QueuedConnection);
        // Once the block is on its way: whoever sees nothing gathered finds the block among the owner's events.
        link_->gathered_ = 0;
    }

    void lost()
    {
        if (!port_)
            return;
        // A burst of errors reports one failure; only the next open resets lostReported_.
        if (lostReported_)
            return;
        lostReported_ = true;
        const QString text = QStringLiteral("%1: %2").arg(port_->portName(), port_->errorString());
        // What arrived before the failure is still a block; the drivers drop it when it is not a whole frame.
        flushBlock();
        const int generation = generation_;
        SerialLink *link = link_;
        // closePort is queued rather than called, because lost() runs inside the port's own
        // errorOccurred emission. The earlier flushBlock and this failure post are queued in
        // order, so the owner gets the partial block before failed.
        QMetaObject::invokeMethod(
            this, [this] { closePort(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(link, [link, text, generation] { link->onWorkerFailed(text, generation); },
                                  Qt::QueuedConnection);
    }

    SerialLink *link_;
    QSerialPort *port_ = nullptr;
    QTimer *silence_ = nullptr;
    QByteArray pending_;
    QElapsedTimer steady_;
    SerialLink::SilenceClock clock_;
    qint64 lastByteAt_ = 0;
    bool lostReported_ = false;
    int generation_ = 0;
    int blockTimeMs_ = SerialLink::DefaultBlockTimeMs;
};

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
    , thread_(new QThread)
    , worker_(new SerialWorker(this))
{
    // The worker has no Qt parent; it is moved to the thread, and the destructor deletes it there.
    thread_->setObjectName(QStringLiteral("serial reader"));
    worker_->moveToThread(thread_);
    thread_->start();
}

SerialLink::~SerialLink()
{
    close();
    // The worker is deleted on its own thread, after close(), so its port and timer are destroyed
    // where they live. Only then is the thread stopped.
    QMetaObject::invokeMethod(worker_, [w = worker_] { delete w; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

QString SerialLink::systemPortName(const QString &name)
{
    // For example, "com3" gives number 3 and /dev/ttyS2; "COM0" fails the number >= 1 test and is
    // used as typed.
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = name.trimmed();
    const auto match = com.match(trimmed);
    if (match.hasMatch()) {
        bool ok = false;
        const int number = match.captured(1).toInt(&ok);
        if (ok && number >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    return trimmed;
}

void SerialLink::setBlockTime(int ms)
{
    // Values below 1 become 1; the worker takes the value at the next open.
    blockTimeMs_ = qMax(1, ms);
}

void SerialLink::open(const QString &name, const SerialSettings &settings)
{
    close();
    const QString device = systemPortName(name);
    if (device.isEmpty())
        throw ELinkError(QStringLiteral("no serial port is set"));
    // The number rises before the open, so blocks still queued from the last opening carry an
    // older number and are dropped.
    const int generation = ++generation_;
    QString error;
    const int blockTime = blockTimeMs_;
    // The locals are captured by reference, which holds because the blocking call returns only
    // after the lambda has run.
    QMetaObject::invokeMethod(
        worker_, [&] { error = worker_->open(device, settings, generation, blockTime, clock_); },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty())
        throw ELinkError(error);
    open_ = true;
    portName_ = device;
}

void SerialLink::close()
{
    // The generation moves on even when the port is closed, so a block or failure posted just
    // before is dropped.
    ++generation_;
    if (!open_)
        return;
    open_ = false;
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->closePort(); }, Qt::BlockingQueuedConnection);
}

void SerialLink::write(const QByteArray &bytes)
{
    if (!open_ || bytes.isEmpty())
        return;
    // Not waited for: the bytes are copied into the call and written on the reader thread.
    QMetaObject::invokeMethod(worker_, [w = worker_, bytes] { w->write(bytes); }, Qt::QueuedConnection);
}

void SerialLink::onWorkerBlock(const QByteArray &block, int generation)
{
    if (generation == generation_ && open_)
        emit blockReceived(block);
}

void SerialLink::onWorkerFailed(const QString &text, int generation)
{
    // A failure from an earlier opening, or one after close, is ignored. A current one marks the
    // port closed and moves the generation on, so blocks that follow are dropped.
    if (generation != generation_ || !open_)
        return;
    open_ = false;
    ++generation_;
    emit failed(text);
}
