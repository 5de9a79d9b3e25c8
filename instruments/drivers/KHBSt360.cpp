/*
 * Builds the KHB ST-360 measurement command from stored option text and reads the reader's plate
 * text. measureCommand checks the measurement number and then appends only the fields that
 * measurement needs, turning each time into seconds through secondsText and parseTime. The driver
 * passes each block to parsePlateText and raises the data event or reports the refusal.
 */
#include "instruments/drivers/KHBSt360.h"

#include "foundation/text/NumberText.h"
#include "instruments/drivers/Plate.h"

#include <QTime>

namespace KHBSt360 {

std::optional<QTime> parseTime(const QString &time)
{
    const QString t = time.trimmed();
    // "h:m:s" takes one or two digits per field, so "8:5:3" and "08:05:03" both read; "h:m" covers
    // times without seconds.
    QTime parsed = QTime::fromString(t, QStringLiteral("h:m:s"));
    if (!parsed.isValid())
        parsed = QTime::fromString(t, QStringLiteral("h:m"));
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QString> secondsText(const QString &time)
{
    const auto parsed = parseTime(time);
    if (!parsed)
        return std::nullopt;
    // Seconds since midnight, padded to four digits: "00:00:10" gives "0010", "01:00:00" gives
    // "3600", and 36000 or more keeps all five digits.
    return QStringLiteral("%1").arg(parsed->msecsSinceStartOfDay() / 1000, 4, 10, QLatin1Char('0'));
}

std::optional<QByteArray> measureCommand(const Options &options, QString *error)
{
    const auto measurement = NumberText::toInteger(options.measurement);
    if (!measurement || *measurement < 0 || *measurement > 3)
        return std::nullopt;
    // Measurements 0..3 go out as 1..4, and the first filter always follows.
    QStringList fields{QString::number(*measurement + 1), options.filter1};
    // Appends a time's seconds, or fills the error text when one was asked for and makes the
    // caller give up.
    const auto time = [&](const QString &name, const QString &text) -> bool {
        const auto seconds = secondsText(text);
        if (!seconds) {
            if (error)
                *error = QStringLiteral("[KHBSTOption] %1 is no time: %2").arg(name, text);
            return false;
        }
        fields << *seconds;
        return true;
    };
    switch (*measurement) {
    case 1: fields << options.filter2; break;
    case 2:
        if (!time(QStringLiteral("Interval"), options.interval))
            return std::nullopt;
        break;
    case 3:
        if (!time(QStringLiteral("Interval"), options.interval) || !time(QStringLiteral("Delay"), options.delay)
            || !time(QStringLiteral("Whole"), options.whole))
            return std::nullopt;
        break;
    default: break;
    }
    // Measurement 2 with filter 3 and interval "00:00:10" gives "P(3,3,0010)".
    return QStringLiteral("P(%1)").arg(fields.join(QLatin1Char(','))).toLatin1();
}

std::optional<std::variant<QVector<double>, QString>> parsePlateText(std::span<const uint8_t> block)
{
    if (block.size() < PlateTextLength)
        return std::nullopt;
    QVector<double> values(Plate::Wells);
    for (int r = 0; r < Plate::Rows; ++r)
        for (int c = 0; c < Plate::Columns; ++c) {
            // H12 (r 7, c 11) starts at 84 + 553 + 66 = 703 and ends at 707, which is why 708
            // bytes are needed.
            const size_t at = 84 + 79 * size_t(r) + 6 * size_t(c);
            const QString text = QString::fromLatin1(reinterpret_cast<const char *>(block.data() + at), 5);
            const auto value = NumberText::toDouble(text);
            if (!value)
                return QStringLiteral("KHB ST-360 plate: '%1' in row %2, column %3 is not a number")
                    .arg(text)
                    .arg(r + 1)
                    .arg(c + 1);
            // Column by column: row 1, column 2 (r 0, c 1) lands at index 8.
            values[c * Plate::Rows + r] = *value;
        }
    return values;
}

}  // namespace KHBSt360

void KHBSt360Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const auto plate = KHBSt360::parsePlateText(block);
    // A block too short is dropped with neither an error nor an event.
    if (!plate)
        return;
    if (const auto *refused = std::get_if<QString>(&*plate)) {
        host.reportError(*refused);
        return;
    }
    if (host.events().OnReceiveKHBST360Data)
        host.events().OnReceiveKHBST360Data(std::get<QVector<double>>(*plate), Plate::Wells);
}

std::unique_ptr<Driver> makeKHBSt360Driver(TDriverType)
{
    return std::make_unique<KHBSt360Driver>();
}
