/*
 * Writes, clears, sums and bounds the live curve rows of the channels in T_MIN2PLUS, one series
 * per indicator text from Indicator. Store saves each point with its products x² and x·y, so Sums
 * gets all five least-squares sums from one aggregate query over a time window, and SlopeFromTable
 * hands them to InhibitionRate. TimeRange gives the first and last time of a series.
 */
#include "pesticide/CurvePoints.h"

#include "foundation/settings/Mylog.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/StationDatabase.h"

#include <QSqlRecord>

namespace CurvePoints {

QString Indicator(Kind kind, int channel)
{
    // Control gives "C" and Sample "S", so the sample series of channel 2 is "S2".
    return Indicator(kind == Kind::Control ? QStringLiteral("C") : QStringLiteral("S"), channel);
}

bool Store(Kind kind, int channel, int index, double x, double y)
{
    if (!dmPublic)
        return false;
    // A reading of a running analysis is not worth a wait for the disk: a power cut ends the analysis anyway, and
    // the control stored when it ends (a durable commit) takes the points before it to the disk.
    const StationDatabase::RelaxedCommits relaxed(BulkStatement::Handle(dmPublic->Database()));
    // The products are stored with the point: x 2 and y 0.5 give XI2 4 and XIYI 1.
    return dmPublic->ExecSQL(
        QStringLiteral("INSERT INTO T_MIN2PLUS (VINDEX, INDICATOR, XI, YI, XI2, XIYI) VALUES (?, ?, ?, ?, ?, ?)"), false,
        {index, Indicator(kind, channel), x, y, x * x, x * y});
}

bool Clear(Kind kind, int channel)
{
    if (!dmPublic)
        return false;
    // Removes every row of the series, whatever its index.
    return dmPublic->ExecSQL(QStringLiteral("DELETE FROM T_MIN2PLUS WHERE INDICATOR = ?"), false,
                             {Indicator(kind, channel)});
}

std::optional<InhibitionRate::SlopeSums> Sums(const QString &indicator, double xFrom, double xTo)
{
    if (!dmPublic)
        return std::nullopt;
    QSqlQuery q(dmPublic->Database());
    // The bound values come xTo first, in the order of XI <= ? AND XI >= ?.
    if (!dmPublic->OpenQuery(q,
                             QStringLiteral("SELECT COUNT(*) AS ALLCOUNT, SUM(XI) AS SUMXI, SUM(YI) AS SUMYI, "
                                            "SUM(XI2) AS SUMXI2, SUM(XIYI) AS SUMXIYI FROM T_MIN2PLUS "
                                            "WHERE INDICATOR = ? AND XI <= ? AND XI >= ?"),
                             true, {indicator, xTo, xFrom})
        || !q.next())
        return std::nullopt;
    InhibitionRate::SlopeSums s;
    s.n = q.value(0).toLongLong();
    s.sumX = q.value(1).toDouble();
    s.sumY = q.value(2).toDouble();
    s.sumX2 = q.value(3).toDouble();
    s.sumXY = q.value(4).toDouble();
    return s;
}

double SlopeFromTable(const QString &indicator, double xFrom, double xTo)
{
    const auto sums = Sums(indicator, xFrom, xTo);
    if (!sums) {
        Mylog::WriteQuietly(QStringLiteral("The curve points of %1 cannot be read").arg(indicator),
                            QStringLiteral("CheckCalcKError"));
        return 0;
    }
    // A missing slope also comes back as 0 from SlopeOrZero, so 0 does not tell a read failure
    // from a flat or too short series.
    return InhibitionRate::SlopeOrZero(*sums);
}

std::optional<std::pair<double, double>> TimeRange(const QString &indicator)
{
    if (!dmPublic)
        return std::nullopt;
    QSqlQuery q(dmPublic->Database());
    // MIN over no rows is NULL, which is how an empty series is told apart.
    if (!dmPublic->OpenQuery(q, QStringLiteral("SELECT MIN(XI) AS MinXI, MAX(XI) AS MaxXI FROM T_MIN2PLUS "
                                               "WHERE INDICATOR = ?"),
                             true, {indicator})
        || !q.next() || q.value(0).isNull())
        return std::nullopt;
    return std::pair<double, double>{q.value(0).toDouble(), q.value(1).toDouble()};
}

}  // namespace CurvePoints
