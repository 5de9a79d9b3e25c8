/*
 * Drives the Optizen 2120 and 2120A photometers: it builds their GBK command strings, parses reply
 * blocks and passes finished values to the host's event handlers. The namespace functions are
 * stateless encoders and parsers. OptizenDriver keeps what links a command to its reply: the model
 * flag, the link and pending flags, and the item and channel list of the last measurement. For the
 * 2120A it also keeps the unit-query flag and the last unit. receiveBlock dispatches by model. A
 * link reply, a unit reply or a fully assigned measurement clears the pending flag, so a new
 * command waits for that reply or for clearPending.
 */
#include "instruments/drivers/Optizen.h"

#include "foundation/text/Gbk.h"
#include "foundation/text/StrDeal.h"

#include <array>

namespace Optizen {

namespace {

// Indexed by the 2120's item digit. Slots 0 and 12 are empty, and hex digits 13-15 fall outside
// the table, so each of these gives an empty item name.
const std::array<const char *, 13> OptizenItemNames = {"",       "农药残留", "亚硝酸盐",   "二氧化硫",     "甲醛",
                                                       "吊白块", "奶粉蛋白质", "液体奶蛋白质", "重金属", "硝酸盐",
                                                       "硼砂",   "双氧水",   ""};
// Indexed by the unit digit. All 13 slots are filled, so only digits 13-15 (and -1) give no unit.
const std::array<const char *, 13> OptizenUnitNames = {"%",     "%",    "mg/kg", "g/kg", "g/100g", "mg/L", "g/L",
                                                       "ug/kg", "ug/L", "ppm",   "ppt",  "Abs",    "Conc"};

QString optizenText(std::span<const uint8_t> bytes)
{
    return Gbk::decode(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}

// The length is compared first, so std::equal never reads past the end of expected. "SLX"
// therefore matches only a block of exactly 3 bytes.
bool optizenBlockIs(std::span<const uint8_t> block, const char *text)
{
    const QByteArray expected(text);
    return block.size() == size_t(expected.size()) &&
           std::equal(block.begin(), block.end(), reinterpret_cast<const uint8_t *>(expected.constData()));
}

// assign2120A gives four values per channel to these two items.
bool isDyeItem(const QString &item)
{
    return item == QLatin1String("4001") || item == QLatin1String("4002");
}

}  // namespace

int HexDigitValue(uint8_t character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    return -1;
}

QString ItemName2120(int digit)
{
    // The bounds check lets -1 from HexDigitValue and digits past the table yield an empty string
    // instead of an out-of-range index.
    return digit >= 0 && size_t(digit) < OptizenItemNames.size() ? QString::fromUtf8(OptizenItemNames[size_t(digit)])
                                                                 : QString();
}

QString UnitName2120(int digit)
{
    return digit >= 0 && size_t(digit) < OptizenUnitNames.size() ? QString::fromUtf8(OptizenUnitNames[size_t(digit)])
                                                                 : QString();
}

QByteArray linkCommand2120()
{
    return QByteArrayLiteral("SLX");
}

// Item and channel text pass through unchanged; for example, item "3" with channels "2;5" gives
// "S32;5X".
QByteArray measureCommand2120(const QString &item, const QString &channels)
{
    return Gbk::encode(QStringLiteral("S") + item + channels + QStringLiteral("X"));
}

QByteArray linkCommand2120A()
{
    return QByteArrayLiteral("<L>");
}

QByteArray unitQuery2120A(const QString &item)
{
    return Gbk::encode(QStringLiteral("<U") + item + QStringLiteral(">"));
}

QByteArray measureCommand2120A(const QString &item, const QString &channels)
{
    // For example, item "4001" with channels "25" gives "<M4001;25>", where each character is one
    // channel.
    return Gbk::encode(QStringLiteral("<M") + item + QLatin1Char(';') + channels + QLatin1Char('>'));
}

std::optional<std::variant<LinkReply, Measurement2120>> parse2120(std::span<const uint8_t> block)
{
    if (block.empty() || block.front() != 'S' || block.back() != 'X')
        return std::nullopt;
    if (optizenBlockIs(block, "SLX"))
        return LinkReply{true};
    if (optizenBlockIs(block, "SFX"))
        return LinkReply{false};
    // Non-link blocks of 4 bytes or fewer are refused. This also keeps the length size() - 5 below
    // from wrapping around.
    if (block.size() <= 4)
        return std::nullopt;
    const int item = HexDigitValue(block[1]);
    if (item < 0)
        return std::nullopt;
    Measurement2120 m;
    m.item = ItemName2120(item);
    m.unit = UnitName2120(HexDigitValue(block[2]));
    // Trace for the 12-byte block "S421.5;2.0;X": subspan(3, 7) covers bytes 3 to 9, "1.5;2.0".
    // The byte before 'X' is dropped.
    m.values = StrDeal::Split(optizenText(block.subspan(3, block.size() - 5)), QStringLiteral(";"));
    return m;
}

bool is2120ABlock(std::span<const uint8_t> block)
{
    return !block.empty() && block.front() == '<' && block.back() == '>';
}

std::optional<LinkReply> parse2120ALink(std::span<const uint8_t> block)
{
    if (optizenBlockIs(block, "<OK>"))
        return LinkReply{true};
    if (optizenBlockIs(block, "<NG>"))
        return LinkReply{false};
    return std::nullopt;
}

QStringList values2120A(std::span<const uint8_t> block)
{
    // Strips the first and last bytes, which are the brackets. A block shorter than 2 bytes has no
    // inner text.
    if (block.size() < 2)
        return {};
    return StrDeal::Split(optizenText(block.subspan(1, block.size() - 2)), QStringLiteral(";"));
}

std::optional<QList<ChannelValue>> assign2120A(const QString &item, const QString &channels, const QStringList &values)
{
    // Each character of channels is one channel. For item "4001" and channels "25", at least 8
    // values are needed: '2' gets values 0-3 and '5' gets values 4-7, each group joined by ';'.
    // Any extra values are ignored.
    const qsizetype perChannel = isDyeItem(item) ? 4 : 1;
    if (values.size() < channels.size() * perChannel)
        return std::nullopt;
    QList<ChannelValue> assigned;
    for (qsizetype i = 0; i < channels.size(); ++i)
        assigned << ChannelValue{QString(channels[i]), values.mid(i * perChannel, perChannel).join(QLatin1Char(';'))};
    return assigned;
}

}  // namespace Optizen

// Every type other than Optizen2120A selects the 2120 protocol.
OptizenDriver::OptizenDriver(TDriverType type)
    : model2120A_(type == TDriverType::Optizen2120A)
{
}

// linked_ is cleared before sending, so linked() reads false until a reply arrives. On the 2120A,
// pending_ is left unset, so a measurement can go out before "<OK>" arrives.
void OptizenDriver::link(DriverHost &host)
{
    if (pending_)
        return;
    linked_ = false;
    if (model2120A_) {
        host.send(Optizen::linkCommand2120A());
        return;
    }
    pending_ = true;
    host.send(Optizen::linkCommand2120());
}

void OptizenDriver::measure(DriverHost &host, const QString &item, const QString &channels)
{
    if (pending_)
        return;
    // The stored item and channels are what the reply is matched against. The 2120 splits
    // channels_ at ';', while the 2120A takes each character as a channel.
    channels_ = channels;
    item_ = item;
    pending_ = true;
    host.send(model2120A_ ? Optizen::measureCommand2120A(item, channels) : Optizen::measureCommand2120(item, channels));
}

void OptizenDriver::queryUnit(DriverHost &host, const QString &item)
{
    if (pending_)
        return;
    // Only unitPending_ is set, so measurements are not blocked. The next non-link 2120A block is
    // then read as the unit.
    unitPending_ = true;
    host.send(Optizen::unitQuery2120A(item));
}

void OptizenDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    if (model2120A_)
        receive2120A(host, block);
    else
        receive2120(host, block);
}

void OptizenDriver::receive2120(DriverHost &host, std::span<const uint8_t> block)
{
    const auto reply = Optizen::parse2120(block);
    if (!reply) {
        host.refuseBlock(block);
        return;
    }
    const TDATACheckerEvents &events = host.events();
    if (const auto *state = std::get_if<Optizen::LinkReply>(&*reply)) {
        linked_ = state->linked;
        pending_ = false;
        if (events.OnOptizen2120State)
            events.OnOptizen2120State(state->linked);
        return;
    }
    const auto &m = std::get<Optizen::Measurement2120>(*reply);
    // With channels "2;5", a measurement carrying two values raises two events in that order. Any
    // other count returns here and leaves pending_ set.
    const QStringList channels = StrDeal::Split(channels_, QStringLiteral(";"));
    if (channels.size() != m.values.size())
        return;
    for (qsizetype i = 0; i < channels.size(); ++i)
        if (events.OnReceiveOptizen2120Data)
            events.OnReceiveOptizen2120Data(m.item, channels[i], m.values[i], m.unit);
    // Cleared even when no data handler is installed.
    pending_ = false;
}

void OptizenDriver::receive2120A(DriverHost &host, std::span<const uint8_t> block)
{
    if (!Optizen::is2120ABlock(block)) {
        host.refuseBlock(block);
        return;
    }
    const TDATACheckerEvents &events = host.events();
    // The link check runs before the unit flag, so an "<OK>" that arrives during a unit query
    // stays a link reply and the query keeps waiting.
    if (const auto state = Optizen::parse2120ALink(block)) {
        linked_ = state->linked;
        pending_ = false;
        if (events.OnOptizen2120State)
            events.OnOptizen2120State(state->linked);
        return;
    }
    if (unitPending_) {
        // The unit is the block's full text, brackets included.
        unit_ = Gbk::decode(QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())));
        unitPending_ = false;
        pending_ = false;
        if (events.OnReceiveOptizen2120Unit)
            events.OnReceiveOptizen2120Unit(unit_);
        return;
    }
    // Without a data handler the reply is dropped and pending_ stays set.
    if (!events.OnReceiveOptizen2120Data)
        return;
    const auto assigned = Optizen::assign2120A(item_, channels_, Optizen::values2120A(block));
    if (!assigned)
        return;
    for (const Optizen::ChannelValue &v : *assigned)
        events.OnReceiveOptizen2120Data(item_, v.channel, v.value, unit_);
    pending_ = false;
}

std::unique_ptr<Driver> makeOptizenDriver(TDriverType type)
{
    return std::make_unique<OptizenDriver>(type);
}
