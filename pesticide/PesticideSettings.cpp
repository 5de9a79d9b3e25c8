/*
 * Reads and writes the pesticide test's settings through MyReg: options in Section(), reagents in
 * Reagent.ini and the per-channel adjust values as system strings. Parsing is kept apart from
 * reading so the fallback rules apply to plain text. Readers that must yield a number either fall
 * back to a default, as analysis time and threshold do, or throw AppError through toNumber, as the
 * reagent factor and adjust values do. WriteOptions stores the dialog's texts trimmed but does not
 * check them, so the readers' rules are what decide their meaning later.
 */
#include "pesticide/PesticideSettings.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"

#include <algorithm>

namespace PesticideSettings {

namespace {
QString readOption(const QString &name, const QString &def)
{
    return MyReg::ReadString(Section(), name, false, def);
}

bool writeOption(const QString &name, const QString &value)
{
    return MyReg::WriteString(Section(), name, false, value);
}

double toNumber(const QString &text)
{
    // Unlike the option readers, text that is not a number raises an error here instead of falling
    // back to a default.
    if (const auto v = NumberText::toDouble(text))
        return *v;
    throw AppError::InvalidNumber(text);
}
}  // namespace

std::optional<int> ParseAnalysisMinutes(const QString &text)
{
    const auto minutes = NumberText::toInteger(text);
    // Examples: "0" and "abc" give nullopt, "5" gives 5, and "100000" is cut to 35791, since
    // 35791·60000 still fits in an int.
    if (!minutes || *minutes < MinAnalysisMinutes)
        return std::nullopt;
    return int(std::min<qint64>(*minutes, LongestAnalysisMinutes));
}

int ReadAnalysisMinutes()
{
    // A missing key reads as "3". A stored value that cannot be parsed also falls back to
    // DefaultAnalysisMinutes.
    return ParseAnalysisMinutes(readOption(AnalysisTimeKey(), QStringLiteral("3"))).value_or(DefaultAnalysisMinutes);
}

qint64 ReadAnalysisTimeMs()
{
    // Widened to qint64 before multiplying. Example: 3 minutes gives 180000.
    return qint64(ReadAnalysisMinutes()) * 60000;
}

bool WriteAnalysisMinutes(const QString &text)
{
    // The text is not checked here, and a stored value that is not a valid time later reads back
    // as 3.
    return writeOption(AnalysisTimeKey(), text.trimmed());
}

double ParsePassRateThreshold(const QString &text)
{
    const auto v = NumberText::toDouble(text);
    // Examples: "120" and "-1" give 50, while "0" and "100" are kept as they are.
    if (!v || *v < 0 || *v > 100)
        return 50;
    return *v;
}

double ReadPassRateThreshold()
{
    return ParsePassRateThreshold(readOption(QStringLiteral("RateNow"), QStringLiteral("50")));
}

QVector<Reagent> ParseReagentList(const QString &list)
{
    // The built-in reagent always sits at vector position 0 with factor "1", so list items start
    // at position 1.
    QVector<Reagent> reagents{{QString(), QStringLiteral("TAVO试剂"), QStringLiteral("1")}};
    const QStringList items = list.split(QLatin1Char(';'));
    // index counts split items, empty ones included. So "A=2;;B=3" gives A index "0" at position 1
    // and B index "2" at position 2.
    for (int i = 0; i < items.size(); ++i) {
        const QString item = items[i].trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        Reagent r;
        r.index = QString::number(i);
        // An item with no "=" keeps the whole text as its name, and its factor is empty.
        r.name = eq < 0 ? item : item.left(eq).trimmed();
        r.factor = eq < 0 ? QString() : item.mid(eq + 1).trimmed();
        reagents << r;
    }
    return reagents;
}

QVector<Reagent> ReadReagents()
{
    return ParseReagentList(
        MyReg::ReadIniString(ReagentSection(), QStringLiteral("ReagentList"), ReagentFile(), QString()));
}

double ReadReagentFactor()
{
    return toNumber(MyReg::ReadIniString(ReagentSection(), QStringLiteral("ReagentA"), ReagentFile(),
                                         QStringLiteral("1")));
}

Options ReadOptions()
{
    Options o;
    o.temperature = readOption(QStringLiteral("Temperature"), o.temperature);
    o.humidity = readOption(QStringLiteral("Humidity"), o.humidity);
    o.analysisMinutes = readOption(AnalysisTimeKey(), o.analysisMinutes);
    o.baseNumUnit = MyReg::ReadSystemString(QStringLiteral("BaseNumUnit"), o.baseNumUnit);
    // The stored index is not range-checked here; unparseable text gives 0. WriteOptions checks it
    // against the list.
    o.reagentIndex = NumberText::toIntOr(
        MyReg::ReadIniString(ReagentSection(), QStringLiteral("ReagentIndex"), ReagentFile(), QStringLiteral("0")), 0);
    const int rateIndex = NumberText::toIntOr(readOption(QStringLiteral("RateIndex"), QStringLiteral("0")), 0);
    // Any value outside 0..2 falls back to the national standard.
    o.rateIndex = rateIndex >= 0 && rateIndex <= 2 ? rateIndex : 0;
    // The default is empty, not "50", so a missing RateNow can be told apart from a stored one.
    o.rateNow = readOption(QStringLiteral("RateNow"), QString());
    return o;
}

void WriteOptions(const Options &options, const QVector<Reagent> &reagents)
{
    writeOption(QStringLiteral("Temperature"), options.temperature.trimmed());
    writeOption(QStringLiteral("Humidity"), options.humidity.trimmed());
    writeOption(AnalysisTimeKey(), options.analysisMinutes.trimmed());
    MyReg::WriteSystemString(QStringLiteral("BaseNumUnit"), options.baseNumUnit);
    writeOption(QStringLiteral("RateIndex"), QString::number(options.rateIndex));
    // For the national standard, "50" is stored whatever the dialog held.
    writeOption(QStringLiteral("RateNow"),
                options.rateIndex == 0 ? QStringLiteral("50") : options.rateNow.trimmed());
    // An index outside the reagent vector falls back to the built-in reagent at position 0.
    const int index = options.reagentIndex >= 0 && options.reagentIndex < reagents.size() ? options.reagentIndex : 0;
    MyReg::WriteIniString(ReagentSection(), QStringLiteral("ReagentIndex"), ReagentFile(), QString::number(index));
    // The index is a vector position, so it includes the built-in entry at 0. The factor is
    // written as the list gave it.
    const QString factor = index == 0 || reagents.isEmpty() ? QStringLiteral("1") : reagents[index].factor;
    MyReg::WriteIniString(ReagentSection(), QStringLiteral("ReagentA"), ReagentFile(), factor);
}

AdjustValues LoadAdjustValues(int channel)
{
    AdjustValues v;
    // A missing key reads as "0" or "100". A stored value that is not a number throws.
    v.value0 = toNumber(MyReg::ReadSystemString(AdjustKey(channel, false), QStringLiteral("0")));
    v.value100 = toNumber(MyReg::ReadSystemString(AdjustKey(channel, true), QStringLiteral("100")));
    return v;
}

void SaveAdjustValues(int channel, const QString &which, double value0, double raw)
{
    // "0" and "100" each replace only their own value. Any other text writes both, with value0 as
    // the 0 value.
    if (which == QLatin1String("0")) {
        MyReg::WriteSystemString(AdjustKey(channel, false), NumberText::general(raw));
    } else if (which == QLatin1String("100")) {
        MyReg::WriteSystemString(AdjustKey(channel, true), NumberText::general(raw));
    } else {
        MyReg::WriteSystemString(AdjustKey(channel, false), NumberText::general(value0));
        MyReg::WriteSystemString(AdjustKey(channel, true), NumberText::general(raw));
    }
}

void ResetAdjustValues(int channel)
{
    MyReg::WriteSystemString(AdjustKey(channel, false), QStringLiteral("0"));
    MyReg::WriteSystemString(AdjustKey(channel, true), QStringLiteral("100"));
}

}  // namespace PesticideSettings
