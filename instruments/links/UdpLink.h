#pragma once
// The UDP transport of the networked instruments: a socket bound to the configured port on every interface;
// each datagram is delivered whole on the owner's thread.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QUdpSocket;

class UdpLink : public QObject
{
    Q_OBJECT
public:
    explicit UdpLink(QObject *parent = nullptr);
    ~UdpLink() override;

    // Binds the port (0: any free port). Throws ELinkError when it cannot be bound.
    void open(quint16 port);
    void close();
    bool isOpen() const;
    quint16 localPort() const;
    // Sends a datagram to a peer; false when closed or the send failed.
    bool send(const QByteArray &datagram, const QHostAddress &peer, quint16 port);

signals:
    void datagramReceived(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort);

private:
    void readPending();

    QUdpSocket *socket_ = nullptr;
};
