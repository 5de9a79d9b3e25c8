#pragma once
// ANC multi-function tester: each result is one UDP datagram on the component's SocketPort, whatever driver type
// is set.
//
// Datagram: the two letters "FF", one byte that is not examined, then four fields each closed by "&": the sample
// number (GBK), the value (UTF-8), the check time (GBK) and the check project (UTF-8). Fields are cut at the "&"
// bytes alone: no GBK or UTF-8 character holds the byte 0x26, so a text of any length keeps its closing "&". A
// field that no "&" closes and everything after the fourth field are dropped; fields missing from a short
// datagram are empty. Datagrams that do not begin "FF" are ignored and counted as refused.
//
// Senders: only hosts on the networks of the machine's own interfaces (loopback included) are heard; anyone else
// could otherwise add records that are later uploaded as results. A refused sender is logged once.
#include "instruments/drivers/Driver.h"

#include <QList>
#include <QNetworkAddressEntry>
#include <QSet>
#include <functional>
#include <optional>

namespace Anc {
struct Result {
    QString checkProject;
    QString checkTime;
    QString sampleNo;
    QString checkValue;
};
std::optional<Result> parseDatagram(std::span<const uint8_t> datagram);

// Whether the sender lies within one of the networks (address and prefix) given.
bool senderOnNetworks(const QHostAddress &sender, const QList<QNetworkAddressEntry> &networks);
// The address entries of the machine's interfaces, as they are now.
QList<QNetworkAddressEntry> localNetworks();
}  // namespace Anc

class AncDriver : public Driver
{
public:
    void receiveDatagram(DriverHost &host, std::span<const uint8_t> datagram, const QHostAddress &sender,
                         quint16 port) override;

private:
    QSet<QString> refusedSenders_;
};

std::unique_ptr<Driver> makeAncDriver(TDriverType type);
