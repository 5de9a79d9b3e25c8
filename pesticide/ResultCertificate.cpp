/*
 * Turns a pesticide result into the variable names and values that the report library prints.
 * FromRecord copies a saved record into Facts, and valuesWith formats Facts as 14 texts in the
 * batch report's order. ForOne chooses the single report for a quick card, quoting each value and
 * reordering the last four, and the batch report for anything else. Batch adds one row per result,
 * sharing recurring texts through texts_ and day words through days_ until take() moves the
 * request out and clears both caches. Print hands the request to the matching report.
 */
#include "pesticide/ResultCertificate.h"

#include "foundation/settings/MyReg.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/text/NumberText.h"
#include "instruments/ResultRecord.h"
#include "pesticide/PesticideSettings.h"

namespace ResultCertificate {

namespace {

QString optionText(const char *name, const char *def)
{
    return MyReg::ReadString(PesticideSettings::Section(), QLatin1String(name), false, QLatin1String(def));
}

QString verdictText(double rate, double threshold)
{
    return PesticideSettings::IsPassed(rate, threshold) ? QStringLiteral("合格") : QStringLiteral("不合格");
}

}  // namespace

Facts FromRecord(const ResultRecord &record, const QString &checker, bool quickCard)
{
    Facts f;
    f.checkUnit = record.CheckUnit;
    f.specials = record.Specials;
    f.producePlace = record.ProducePlace;
    f.company = record.Company;
    f.checker = checker;
    f.sampleNo = record.SampleNo;
    f.baseUnit = record.UseUnitName;
    f.rate = record.Rate;
    f.timeDo = record.TimeDo.date();
    // Only the day part is kept; the certificate prints dates in words, without the time.
    f.songjianDate = record.SongJianDate.date();
    // The entry stores a blank amount as 0, and so it is printed.
    f.baseNum = record.SongJianBaseNum;
    f.quickCard = quickCard;
    return f;
}

const QStringList &BatchNames()
{
    static const QStringList names{
        QStringLiteral("Temperature"),      QStringLiteral("Humidity"),     QStringLiteral("CheckUnit"),
        QStringLiteral("specials"),         QStringLiteral("produceplace"), QStringLiteral("company"),
        QStringLiteral("rate"),             QStringLiteral("Vresult"),      QStringLiteral("username"),
        QStringLiteral("timedo"),           QStringLiteral("SongjianDate"), QStringLiteral("SongjianBasenum"),
        QStringLiteral("SongjianBaseUnit"), QStringLiteral("RecheckNo")};
    return names;
}

const QStringList &SingleNames()
{
    // The first ten names are the batch report's, Temperature through timedo. The amount, its
    // unit, the date and RecheckNo follow as the single report spells and orders them, and
    // ForOne's reordering of the values must follow the same order.
    static const QStringList names = BatchNames().mid(0, 10) + QStringList{QStringLiteral("Songjianbasenum"),
                                                                           QStringLiteral("SongjianbaseUnit"),
                                                                           QStringLiteral("SongjianDate"),
                                                                           QStringLiteral("RecheckNo")};
    return names;
}

QString DateWords(const QDate &day)
{
    // An invalid day gives the empty text; otherwise month 3, day 5 prints as "03 月 05 日" after
    // the year.
    return day.isValid() ? day.toString(QStringLiteral("yyyy 年 MM 月 dd 日")) : QString();
}

namespace {
// The values with the dates in words as `dayWords` gives them.
template <typename DayWords>
QStringList valuesWith(const Facts &f, double threshold, const QString &temperature, const QString &humidity,
                       bool rateDash, const DayWords &dayWords)
{
    // The positions must match BatchNames, with the sample number last under RecheckNo. A missing
    // amount prints empty while a stored 0 prints "0", and the rate is replaced by "——" only when
    // rateDash is set and the result is a quick card.
    return {temperature,
            humidity,
            f.checkUnit.trimmed(),
            f.specials.trimmed(),
            f.producePlace.trimmed(),
            f.company.trimmed(),
            rateDash && f.quickCard ? QStringLiteral("——") : NumberText::fixed(f.rate, 2),
            verdictText(f.rate, threshold),
            f.checker.trimmed(),
            dayWords(f.timeDo),
            dayWords(f.songjianDate),
            f.baseNum ? NumberText::general(*f.baseNum) : QString(),
            f.baseUnit.trimmed(),
            f.sampleNo.trimmed()};
}
}  // namespace

QStringList Values(const Facts &f, double threshold, const QString &temperature, const QString &humidity,
                   bool rateDash)
{
    // Passes DateWords itself, so nothing is cached; Batch supplies a caching lambda instead.
    return valuesWith(f, threshold, temperature, humidity, rateDash, DateWords);
}

Request ForOne(const Facts &facts, double threshold)
{
    // The options are read again on every call, unlike Batch, which reads them once in its
    // constructor.
    const QStringList v = Values(facts, threshold, optionText("Temperature", "25"), optionText("Humidity", "40"));
    Request r;
    r.quickCard = facts.quickCard;
    if (!r.quickCard) {
        r.names = BatchNames();
        r.values = {v};
        return r;
    }
    // The single report reads its values as expressions: each goes as a text literal, in that report's order.
    r.names = SingleNames();
    QStringList quoted;
    // Values 11, 12, 10 and 13 (amount, unit, date, sample number) are reordered to follow the
    // tail of SingleNames.
    for (const QString &value : v.mid(0, 10) + QStringList{v[11], v[12], v[10], v[13]})
        quoted << QLatin1Char('\'') + value + QLatin1Char('\'');
    r.values = {quoted};
    return r;
}

Batch::Batch(double threshold)
    : threshold_(threshold)
    , temperature_(optionText("Temperature", "25"))
    , humidity_(optionText("Humidity", "40"))
{
    request_.names = BatchNames();
}

void Batch::add(const Facts &facts)
{
    // A day's words are made once; a missing day (the same for all) gives the empty text.
    const auto dayWords = [this](const QDate &day) {
        // Keyed by Julian day, so every result on the same day shares one words string.
        auto held = days_.constFind(day.toJulianDay());
        if (held == days_.constEnd())
            held = days_.insert(day.toJulianDay(), DateWords(day));
        return *held;
    };
    QStringList values = valuesWith(facts, threshold_, temperature_, humidity_, true, dayWords);
    // Every text but the sample number (the last, a result's own) recurs across the batch.
    for (qsizetype i = 0; i + 1 < values.size(); ++i) {
        auto held = texts_.constFind(values[i]);
        if (held == texts_.constEnd())
            held = texts_.insert(values[i]);
        // Replacing the value with the stored copy lets equal texts share one implicitly shared
        // QString buffer.
        values[i] = *held;
    }
    // The row is moved in, so its texts are not copied again.
    request_.values << std::move(values);
}

Request Batch::take()
{
    // The caches only served deduplication and are emptied here; the request is moved, not copied,
    // to the caller.
    texts_.clear();
    days_.clear();
    return std::move(request_);
}

void Print(const Request &request)
{
    if (request.quickCard)
        TShowReport::ShowRpCheckResult(request.names, request.values.value(0));
    else
        TShowReport::BatchPrintCheckResult(request.names, request.values);
}

}  // namespace ResultCertificate
