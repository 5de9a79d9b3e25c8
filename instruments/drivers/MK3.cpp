/*
 * Builds the MK-3 reader's commands and reads its replies and plate text. Every command is its
 * text followed by 00 0A. The driver first tries a block as a 4- or 5-byte reply and only then as
 * a 592-byte plate, raising whichever success, error, data or data-error event is set.
 */
#include "instruments/drivers/MK3.h"

#include "foundation/settings/AppError.h"
#include "foundation/text/NumberText.h"
#include "instruments/drivers/Plate.h"

namespace MK3 {

namespace {
QByteArray command(const QByteArray &text)
{
    return text + QByteArray("\x00\x0A", 2);
}
}  // namespace

QByteArray linkCommand()
{
    return command("R");
}

QByteArray readCommand()
{
    return command("P");
}

QByteArray stopCommand()
{
    return command("Q");
}

std::optional<QByteArray> shakeSpeedCommand(int speed)
{
    if (speed < 0 || speed > 2)
        return std::nullopt;
    // Speeds 0, 1 and 2 go out as "X1", "X2" and "X3".
    return command("X" + QByteArray::number(speed + 1));
}

QByteArray shakeCommand(const QString &seconds)
{
    // The seconds text goes out as given; its length and digits are not checked.
    return command("Z" + seconds.toLatin1());
}

std::optional<std::variant<Plate, QString>> parsePlateText(std::span<const uint8_t> block)
{
    if (block.size() != PlateTextLength)
        return std::nullopt;
    Plate plate{QVector<double>(::Plate::Wells, 0.0), 0};
    QByteArray text;
    // Reading stops at the end of the block or once 96 numbers are kept, so nothing after the 96th
    // number is looked at.
    for (size_t i = 0; i < block.size() && plate.count < ::Plate::Wells; ++i) {
        const uint8_t byte = block[i];
        // A dash separates numbers rather than signing them: "0.456-0.789" gives 0.456 and 0.789.
        // Repeated separators add nothing, because an empty text is skipped.
        if (byte == ' ' || byte == '-' || i == 590) {
            if (!text.isEmpty()) {
                const QString number = QString::fromLatin1(text);
                const auto value = NumberText::toDouble(number);
                if (!value)
                    return AppError::InvalidNumber(number).message();
                plate.values[plate.count++] = *value;
                text.clear();
            }
            continue;
        }
        // CR and LF are skipped without closing a number, so digits split by a line break read as
        // one number.
        if (byte == '\r' || byte == '\n')
            continue;
        text += char(byte);
    }
    // Text still being collected when the block ends (from byte 591) is never converted.
    return plate;
}

std::optional<Reply> parseReply(std::span<const uint8_t> block)
{
    // Only byte 0 is checked for a 4-byte success, and only byte 2 for a 5-byte error. A 5-byte
    // block with another code then fails the plate's length check and is ignored.
    if (block.size() == 4 && block[0] == 'O')
        return Reply::Success;
    if (block.size() == 5 && block[2] == '1')
        return Reply::TransferError;
    if (block.size() == 5 && block[2] == '3')
        return Reply::InvalidCommand;
    return std::nullopt;
}

QString replyText(Reply reply)
{
    switch (reply) {
    case Reply::TransferError: return QStringLiteral("命令发送出现错误");
    case Reply::InvalidCommand: return QStringLiteral("命令无效");
    case Reply::Success: break;
    }
    // Success has no text and gives an empty string.
    return {};
}

}  // namespace MK3

void MK3Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const TDATACheckerEvents &events = host.events();
    if (const auto reply = MK3::parseReply(block)) {
        if (*reply == MK3::Reply::Success) {
            if (events.OnMK3CommandSuccess)
                events.OnMK3CommandSuccess();
        } else if (events.OnMK3CommandError) {
            events.OnMK3CommandError(MK3::replyText(*reply));
        }
        return;
    }
    const auto plate = MK3::parsePlateText(block);
    if (!plate)
        return;
    if (const auto *read = std::get_if<MK3::Plate>(&*plate)) {
        if (events.OnReceiveMK3Data)
            events.OnReceiveMK3Data(read->values, read->count);
    } else if (events.OnReceiveMK3DataError) {
        events.OnReceiveMK3DataError(std::get<QString>(*plate));
    }
}

std::unique_ptr<Driver> makeMK3Driver(TDriverType)
{
    return std::make_unique<MK3Driver>();
}
