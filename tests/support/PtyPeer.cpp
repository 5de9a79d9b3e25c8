/*
 * Plays the far end of a serial line over a pseudo-terminal. The constructor opens the pair in raw
 * mode and watches the nonblocking master with a socket notifier. readMaster drains every readable
 * byte into received_ and pending_, and process then lets the script and then the responder
 * consume pending_, replying through write. spinUntil and spinFor keep the Qt event loop turning
 * while a test waits, which is what lets the notifier fire. After vanish closes the master, write
 * does nothing.
 */
#include "tests/support/PtyPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

bool spinUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // On timeout the condition is tested once more, so a change made by the last round of
        // events still counts.
        if (timer.elapsed() > timeoutMs)
            return condition();
        // Events are processed for at most 5 ms and a 1 ms sleep follows, so the notifier gets
        // served without the loop spinning the CPU.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

PtyPeer::PtyPeer(QObject *parent)
    : QObject(parent)
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // The slave's device path, which the program opens as its port.
    portName_ = QString::fromLocal8Bit(name);
    termios raw{};
    tcgetattr(slave_, &raw);
    // Raw mode on both ends, so the line discipline neither echoes, translates newlines nor holds
    // bytes by line: bytes pass unchanged both ways.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    tcgetattr(master_, &raw);
    cfmakeraw(&raw);
    tcsetattr(master_, TCSANOW, &raw);
    // Nonblocking, so readMaster can read until EAGAIN without blocking the event loop.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readMaster(); });
}

PtyPeer::~PtyPeer()
{
    vanish();
    if (slave_ >= 0)
        ::close(slave_);
}

void PtyPeer::vanish()
{
    if (notifier_) {
        notifier_->setEnabled(false);
        delete notifier_;
        notifier_ = nullptr;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

void PtyPeer::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    // Loops over partial writes; EAGAIN and EINTR are retried at once, while any other error
    // abandons the rest. Each accepted byte adds to written_.
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            written_ += n;
        }
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

QByteArray PtyPeer::takeReceived()
{
    // Hands over everything received so far and starts received_ afresh; pending_ is left as it
    // is.
    return std::exchange(received_, QByteArray());
}

bool PtyPeer::waitForReceived(qsizetype bytes, int timeoutMs)
{
    return spinUntil([&] { return received_.size() >= bytes; }, timeoutMs);
}

void PtyPeer::expect(const QByteArray &request, const QByteArray &reply)
{
    script_.emplace_back(request, reply);
    // Processing at once answers a request that is already waiting in pending_, without waiting
    // for more input.
    process();
}

void PtyPeer::readMaster()
{
    char buffer[4096];
    for (;;) {
        // Each chunk goes to received_, the full log, and to pending_, the part the script and
        // responder may still consume.
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            received_.append(buffer, n);
            pending_.append(buffer, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // EIO: no one holds the slave; cannot happen while we keep our descriptor, but never spin on it.
        if (notifier_)
            notifier_->setEnabled(false);
        break;
    }
    process();
}

void PtyPeer::process()
{
    bool progress = true;
    // Repeats while anything was consumed. Example: pending "xxABCyy" with front request "ABC"
    // gives at = 2, removes 5 bytes, leaves "yy" and writes the reply. A responder returning 0
    // ends the loop.
    while (progress) {
        progress = false;
        if (!script_.empty()) {
            const qsizetype at = pending_.indexOf(script_.front().first);
            if (at >= 0) {
                pending_.remove(0, at + script_.front().first.size());
                const QByteArray reply = script_.front().second;
                script_.pop_front();
                write(reply);
                progress = true;
                continue;
            }
        }
        if (responder_ && !pending_.isEmpty()) {
            const qsizetype consumed = responder_(pending_);
            if (consumed > 0) {
                pending_.remove(0, consumed);
                progress = true;
            }
        }
    }
}
