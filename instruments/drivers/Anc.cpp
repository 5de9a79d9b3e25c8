/*
 * Turns each UDP datagram whose sender is on one of the networks of the machine's active
 * interfaces into one check-data event. receiveDatagram first tests the sender against the
 * interfaces as they are at that moment. It then parses the datagram into four texts, decoding two
 * fields as GBK and two as UTF-8, and passes them to the event handler when one is set.
 */
#include "instruments/drivers/Anc.h"

#include "foundation/text/Gbk.h"

#include <QNetworkInterface>

namespace Anc {

namespace {
// A small bound on the refused senders remembered for the log, so that a flood of forged senders costs nothing.
constexpr qsizetype RememberedRefusals = 64;

QString ancUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}
}  // namespace

std::optional<Result> parseDatagram(std::span<const uint8_t> datagram)
{
    if (datagram.size() < 2 || datagram[0] != 'F' || datagram[1] != 'F')
        return std::nullopt;
    QList<QByteArray> fields;
    QByteArray field;
    // Byte 2 is skipped, and collection stops once four fields are closed; a trailing field
    // without "&" is never stored.
    for (size_t i = 3; i < datagram.size() && fields.size() < 4; ++i) {
        if (datagram[i] == '&') {
            fields << field;
            field.clear();
        } else {
            field += char(datagram[i]);
        }
    }
    // Missing fields become empty: a datagram of just "FF" gives four empty texts.
    fields.resize(4);
    return Result{ancUtf8(fields[3]), Gbk::decode(fields[2]), Gbk::decode(fields[0]), ancUtf8(fields[1])};
}

bool senderOnNetworks(const QHostAddress &sender, const QList<QNetworkAddressEntry> &networks)
{
    QHostAddress address = sender;
    bool isV4 = false;
    // An IPv4-mapped IPv6 address reads as IPv4 here, so it is compared with the interfaces' IPv4
    // networks.
    const quint32 v4 = sender.toIPv4Address(&isV4);
    if (isV4)
        address = QHostAddress(v4);  // an IPv4 sender seen through a dual-stack socket
    // Entries without an address or with a negative prefix length are skipped.
    for (const QNetworkAddressEntry &entry : networks)
        if (!entry.ip().isNull() && entry.prefixLength() >= 0 && address.isInSubnet(entry.ip(), entry.prefixLength()))
            return true;
    return false;
}

QList<QNetworkAddressEntry> localNetworks()
{
    QList<QNetworkAddressEntry> entries;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (i.flags().testFlag(QNetworkInterface::IsUp))
            entries << i.addressEntries();
    return entries;
}

}  // namespace Anc

void AncDriver::receiveDatagram(DriverHost &host, std::span<const uint8_t> datagram, const QHostAddress &sender,
                                quint16 port)
{
    // The network list is read again for each datagram, so an interface that comes up is heard at
    // once.
    if (!Anc::senderOnNetworks(sender, Anc::localNetworks())) {
        const QString who = sender.toString();
        // Each refused address is reported once; after 64 distinct ones, further new senders are
        // dropped without a report.
        if (!refusedSenders_.contains(who) && refusedSenders_.size() < Anc::RememberedRefusals) {
            refusedSenders_.insert(who);
            host.reportError(QStringLiteral("UDP datagram from %1:%2 ignored: the sender is on none of this "
                                            "computer's networks")
                                 .arg(who)
                                 .arg(port));
        }
        return;
    }
    const auto result = Anc::parseDatagram(datagram);
    if (!result) {
        host.refuseBlock(datagram);
        return;
    }
    // With no handler set, the parsed result is dropped.
    if (const auto &event = host.events().OnReceiveANCCheckData)
        event(result->checkProject, result->checkTime, result->sampleNo, result->checkValue);
}

std::unique_ptr<Driver> makeAncDriver(TDriverType)
{
    return std::make_unique<AncDriver>();
}
