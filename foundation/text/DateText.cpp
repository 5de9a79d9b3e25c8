#include "foundation/text/DateText.h"

#include <QRegularExpression>
#include <cmath>

namespace DateText {

namespace {
const QDate DayZero(1899, 12, 30);
}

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

std::optional<QDateTime> Parse(const QString &text)
{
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

QString NormalizeDateTime(const QString &text)
{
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
