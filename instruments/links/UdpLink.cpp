/*
 * Binds a QUdpSocket on every IPv4 interface and emits each datagram with its sender on the
 * socket's thread. open() throws ELinkError with the bind error, and close() lets the socket go.
 */
#include "instruments/links/UdpLink.h"

#include "instruments/links/LinkError.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

UdpLink::UdpLink(QObject *parent)
    : QObject(parent)
{
}

UdpLink::~UdpLink()
{
    close();
}

void UdpLink::open(quint16 port)
{
    close();
    auto *socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::AnyIPv4, port)) {
        const QString reason = socket->errorString();
        delete socket;
        throw ELinkError(QStringLiteral("UDP %1: %2").arg(port).arg(reason));
    }
    socket_ = socket;
    connect(socket_, &QUdpSocket::readyRead, this, &UdpLink::readPending);
}

void UdpLink::close()
{
    if (!socket_)
        return;
    socket_->disconnect(this);
    socket_->close();
    // readPending checks socket_ on every turn, so a close from a datagramReceived handler ends
    // its loop; the socket object goes later.
    socket_->deleteLater();
    socket_ = nullptr;
}

bool UdpLink::isOpen() const
{
    return socket_ != nullptr;
}

quint16 UdpLink::localPort() const
{
    return socket_ ? socket_->localPort() : 0;
}

bool UdpLink::send(const QByteArray &datagram, const QHostAddress &peer, quint16 port)
{
    // A send counts only when the whole datagram was written.
    return socket_ && socket_->writeDatagram(datagram, peer, port) == datagram.size();
}

void UdpLink::readPending()
{
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        if (datagram.isValid())
            emit datagramReceived(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}
