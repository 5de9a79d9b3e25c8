#pragma once
// Optizen 2120 and Optizen 2120A multi-item photometers (9600 baud). They hand over finished values: the item, the
// channels, one value per channel and the unit.
//
// 2120 commands: link "SLX"; measurement "S" + item digit + channel list ("2;5") + "X".
// 2120 replies: only blocks that begin "S" and end "X" count. "SLX" linked, "SFX" not linked. Any other such block
// longer than 4 bytes is a measurement: byte 1 the item digit (a block whose item character is no hexadecimal
// digit is ignored), byte 2 the unit digit (a character that is no hexadecimal digit gives no unit, as the digits
// without a unit do), the values from byte 3 to the third-last byte (the byte before "X" is not a value),
// separated by ";". The values go to the channels of the measurement in order when both lists are equally long;
// otherwise nothing is raised and the command stays pending until the panel clears it.
//
// 2120A commands: link "<L>", unit query "<U" + item code + ">", measurement "<M" + item code + ";" + channel
// digits + ">". 2120A replies: only blocks "<...>" count. "<OK>" linked, "<NG>" not linked (before anything
// else); while a unit query waits, the whole block with its brackets is the unit; otherwise the text between the
// brackets, split at ";", holds one value per channel digit, or for the dye items "4001" and "4002" four values
// per channel, joined by ";". A reply with fewer values than the channels need raises nothing and leaves the
// command pending, as the 2120 does.
//
// State: the pending command serialises the traffic: while it is set, links, measurements and unit queries send
// nothing. The 2120 link sets it, the 2120A link does not; the 2120A unit query has a flag of its own that blocks
// nothing.
//
// Blocks that do not count (for the 2120 also a measurement whose item character is no hexadecimal digit) are
// counted as refused; a reply that counts but fits no pending measurement is not.
#include "instruments/drivers/Driver.h"

#include <QStringList>
#include <optional>
#include <variant>

namespace Optizen {

// "0"-"9" 0..9, "A"-"F" and "a"-"f" 10..15, anything else -1.
int HexDigitValue(uint8_t character);
// The 2120's item and unit of a digit value; an empty text where the table has none (and for -1).
QString ItemName2120(int digit);
QString UnitName2120(int digit);

QByteArray linkCommand2120();
QByteArray measureCommand2120(const QString &item, const QString &channels);
QByteArray linkCommand2120A();
QByteArray unitQuery2120A(const QString &item);
QByteArray measureCommand2120A(const QString &item, const QString &channels);

struct LinkReply {
    bool linked = false;
};
struct Measurement2120 {
    QString item;
    QString unit;
    QStringList values;
};
// Nothing for a block the 2120 parser ignores.
std::optional<std::variant<LinkReply, Measurement2120>> parse2120(std::span<const uint8_t> block);

// Whether the block is a 2120A reply "<...>", and its link answer when it is "<OK>" or "<NG>".
bool is2120ABlock(std::span<const uint8_t> block);
std::optional<LinkReply> parse2120ALink(std::span<const uint8_t> block);
// The text between the brackets, split at ";".
QStringList values2120A(std::span<const uint8_t> block);

struct ChannelValue {
    QString channel;
    QString value;
};
// The value of each channel character of a 2120A measurement; nothing when the reply holds too few values.
std::optional<QList<ChannelValue>> assign2120A(const QString &item, const QString &channels,
                                               const QStringList &values);

}  // namespace Optizen

class OptizenDriver : public Driver
{
public:
    explicit OptizenDriver(TDriverType type);

    // The commands with the state they change; each sends nothing while a command is pending.
    void link(DriverHost &host);
    void measure(DriverHost &host, const QString &item, const QString &channels);
    void queryUnit(DriverHost &host, const QString &item);  // the 2120A's

    bool pending() const { return pending_; }
    void clearPending() { pending_ = false; }
    bool linked() const { return linked_; }
    bool unitPending() const { return unitPending_; }
    QString unit() const { return unit_; }

    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

private:
    void receive2120(DriverHost &host, std::span<const uint8_t> block);
    void receive2120A(DriverHost &host, std::span<const uint8_t> block);

    bool model2120A_;
    bool linked_ = false;
    bool pending_ = false;
    bool unitPending_ = false;
    QString channels_;
    QString item_;
    QString unit_;
};

std::unique_ptr<Driver> makeOptizenDriver(TDriverType type);
