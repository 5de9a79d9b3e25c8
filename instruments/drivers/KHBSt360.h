#pragma once
// KHB ST-360 microplate reader (4800 baud).
//
// Measurement command, from the [KHBSTOption] settings the KHB ST-360 dialog keeps (filters as stored, already the
// list position + 1; times "hh:nn:ss" sent as their seconds with at least four digits):
//   Measurement 0: "P(1,<Filter1>)"                                   (6 bytes with one-digit filters)
//   Measurement 1: "P(2,<Filter1>,<Filter2>)"                         (8 bytes)
//   Measurement 2: "P(3,<Filter1>,<Interval>)"                        (11 bytes)
//   Measurement 3: "P(4,<Filter1>,<Interval>,<Delay>,<Whole>)"        (21 bytes)
//   any other measurement sends nothing.
//
// Every received block is the plate as text: the value of row r (0-7) and column c (0-11) is the five characters at
// byte 84 + 79r + 6c. A block shorter than 708 bytes (the end of H12) is ignored. The values leave column by
// column (index c * 8 + r). A cell that is not a number refuses the whole plate.
#include "instruments/drivers/Driver.h"

#include <QTime>
#include <QVector>
#include <optional>
#include <variant>

namespace KHBSt360 {
inline constexpr int PlateTextLength = 708;

struct Options {
    QString measurement = QStringLiteral("0");
    QString filter1 = QStringLiteral("0");
    QString filter2 = QStringLiteral("0");
    QString interval = QStringLiteral("00:00:10");
    QString delay = QStringLiteral("00:00:05");
    QString whole = QStringLiteral("00:00:20");
};
// The command; nothing for a measurement other than 0..3, or, with `error` set, for a time that cannot be read.
std::optional<QByteArray> measureCommand(const Options &options, QString *error = nullptr);
// "hh:nn:ss" (or "hh:nn"), one or two digits each; nothing when it is no time of day.
std::optional<QTime> parseTime(const QString &time);
// The time as its seconds with at least four digits; nothing when it is no time.
std::optional<QString> secondsText(const QString &time);

// The 96 values column by column, or the reason a cell was refused; nothing for a block too short.
std::optional<std::variant<QVector<double>, QString>> parsePlateText(std::span<const uint8_t> block);
}  // namespace KHBSt360

class KHBSt360Driver : public Driver
{
public:
    // A refused plate goes to the component's error path (log and OnInstrumentError); no event is raised.
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeKHBSt360Driver(TDriverType type);
