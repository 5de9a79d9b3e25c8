#pragma once
// The instrument's end of a serial line, for tests: a pseudo-terminal pair whose slave path the program opens as
// its serial port while the test plays the tester on the master side, from a script of request/answer pairs or a
// responder function. The peer keeps its own descriptor of the slave open, so the program may close and reopen
// the port as often as it likes; vanish() takes the line away as an unplugged adapter would.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QSocketNotifier;

// Runs the event loop until the condition holds or the time is up; returns the condition.
bool spinUntil(const std::function<bool()> &condition, int timeoutMs = 3000);
// Runs the event loop for a while (for "nothing more arrives" checks).
void spinFor(int ms);

class PtyPeer : public QObject
{
public:
    explicit PtyPeer(QObject *parent = nullptr);
    ~PtyPeer() override;

    QString portName() const { return portName_; }
    bool isOpen() const { return master_ >= 0; }

    // Sends bytes to the program, in one write.
    void write(const QByteArray &bytes);
    // Bytes sent so far.
    qint64 written() const { return written_; }

    // Everything the program wrote, and the part of it no script entry or responder has consumed.
    const QByteArray &received() const { return received_; }
    QByteArray takeReceived();
    bool waitForReceived(qsizetype bytes, int timeoutMs = 3000);

    // When `request` arrives (anything in front of it is skipped), `reply` is written. Entries are used in order.
    void expect(const QByteArray &request, const QByteArray &reply);
    bool scriptDone() const { return script_.empty(); }
    // Forgets the bytes no script entry or responder has consumed (a conversation that is over).
    void discardPending() { pending_.clear(); }

    // Gets the unconsumed bytes after the script had its turn; returns how many of them it consumed. Called again
    // while it consumes something.
    using Responder = std::function<qsizetype(const QByteArray &pending)>;
    void setResponder(Responder responder) { responder_ = std::move(responder); }

    // The line goes away: the master is closed and the program's port fails.
    void vanish();

private:
    void readMaster();
    void process();

    int master_ = -1;
    int slave_ = -1;
    QString portName_;
    QSocketNotifier *notifier_ = nullptr;
    qint64 written_ = 0;
    QByteArray received_;
    QByteArray pending_;
    std::deque<std::pair<QByteArray, QByteArray>> script_;
    Responder responder_;
};
