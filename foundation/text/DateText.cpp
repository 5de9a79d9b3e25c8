#include "foundation/text/DateText.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace DateText {

namespace {
const QDate DayZero(1899, 12, 30);

// The stored form of a date-time, position by position: 'd' a digit, any other character itself.
constexpr char StoredPattern[] = "dddd-dd-dd dd:dd:dd";

char16_t unitOf(QChar c)
{
    return c.unicode();
}

char16_t unitOf(char c)
{
    return uchar(c);
}

template <typename Text>
bool hasStoredShape(const Text &text)
{
    if (text.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const char16_t c = unitOf(text[i]);
        if (StoredPattern[i] == 'd' ? !(c >= u'0' && c <= u'9') : c != char16_t(StoredPattern[i]))
            return false;
    }
    return true;
}

// The stored forms "yyyy-MM-dd hh:mm:ss" and "yyyy-MM-dd" exactly, read by position: most texts that come here are
// in one of them, and the general patterns cost several times as much. The date and time as the patterns would read
// them; nothing when the text is in another form or names no valid date and time.
template <typename Text>
std::optional<std::pair<QDate, QTime>> storedParts(const Text &text)
{
    const char *pattern = StoredPattern;
    if (text.size() != 19 && text.size() != 10)
        return std::nullopt;
    int n[6] = {};
    int field = 0;
    for (int i = 0; i < int(text.size()); ++i) {
        const char16_t c = unitOf(text[i]);
        if (pattern[i] != 'd') {
            if (c != char16_t(pattern[i]))
                return std::nullopt;
            ++field;
        } else if (c >= u'0' && c <= u'9') {
            n[field] = n[field] * 10 + (c - u'0');
        } else {
            return std::nullopt;
        }
    }
    const QDate date(n[0], n[1], n[2]);
    const QTime time(n[3], n[4], n[5], 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::make_pair(date, time);
}

// Whether the local clock shows this time of this day: it skips the times of a change to summer time. The time zone
// is asked once a day (the day whose midnights have the same offset has no change), as each question of it costs a
// look at the zone file; the machine's zone is taken as fixed while the program runs.
bool localTimeExists(const QDate &date, const QTime &time)
{
    thread_local QHash<qint64, bool> wholeDays;
    auto it = wholeDays.constFind(date.toJulianDay());
    if (it == wholeDays.constEnd()) {
        if (wholeDays.size() >= 4096)
            wholeDays.clear();
        const QDateTime start(date, QTime(0, 0));
        const QDateTime end(date.addDays(1), QTime(0, 0));
        it = wholeDays.insert(date.toJulianDay(),
                              start.isValid() && end.isValid() && start.offsetFromUtc() == end.offsetFromUtc());
    }
    return *it || QDateTime(date, time).isValid();
}
}  // namespace

QString Format(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString FormatDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString FormatDisplay(const QDateTime &moment)
{
    return moment.time() == QTime(0, 0) ? FormatDate(moment.date()) : Format(moment);
}

QString DisplayText(const QString &stored)
{
    const auto moment = Parse(stored);
    return moment ? FormatDisplay(*moment) : stored;
}

template <typename Text>
std::optional<std::pair<QDate, QTime>> readStored(const Text &text)
{
    const auto parts = storedParts(text);
    if (!parts || !localTimeExists(parts->first, parts->second))
        return std::nullopt;
    return parts;
}

std::optional<std::pair<QDate, QTime>> ReadStored(const QString &text)
{
    return readStored(text);
}

std::optional<std::pair<QDate, QTime>> ReadStored(QByteArrayView utf8)
{
    return readStored(utf8);
}

bool IsStoredDateTime(QStringView text)
{
    return hasStoredShape(text);
}

bool IsStoredDateTime(QByteArrayView utf8)
{
    return hasStoredShape(utf8);
}

std::optional<QDateTime> Parse(const QString &text)
{
    if (const auto parts = storedParts(text))
        return QDateTime(parts->first, parts->second);
    static const QRegularExpression separated(QStringLiteral(
        "^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d{1,3})\\d*)?)?)?$"));
    static const QRegularExpression compact(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:[ T]?(\\d{2})(\\d{2})(\\d{2})?)?$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (!m.captured(4).isEmpty()) {
        QString ms = m.capturedLength() > 0 && m.lastCapturedIndex() >= 7 ? m.captured(7) : QString();
        while (!ms.isEmpty() && ms.size() < 3)
            ms += QLatin1Char('0');
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

std::optional<QDate> ParseDay(const QString &text)
{
    if (const auto parts = storedParts(text))
        return parts->first;
    const auto moment = Parse(text);
    return moment ? std::optional<QDate>(moment->date()) : std::nullopt;
}

QString NormalizeDateTime(const QString &text)
{
    // A moment the local clock shows prints as the digits it was read from.
    if (ReadStored(text))
        return text.size() == 10 ? text + QStringLiteral(" 00:00:00") : text;
    const auto d = Parse(text);
    return d ? Format(*d) : QString();
}

QString NormalizeDate(const QString &text)
{
    const auto d = Parse(text);
    return d ? FormatDate(d->date()) : QString();
}

double ToDayCount(const QDateTime &moment)
{
    return double(DayZero.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime FromDayCount(double days)
{
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(DayZero.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

}  // namespace DateText
