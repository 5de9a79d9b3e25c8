/*
 * Stores, loads and deletes the control and standard curves of the pesticide channels in the
 * database of dmPublic, and keeps each channel's last loaded curve and its factor in the settings
 * file. A save reads the channel's live control rows of T_MIN2PLUS, picks a time-stamp key with
 * NewKey, then inserts a header row and a copy of the points inside a Savepoint, which finish
 * commits or lets roll back. LoadCurve runs the other way, copying a stored curve's points into
 * T_MIN2PLUS with YI and XIYI scaled by 1/rf. tablesOf maps the standard flag to the header table,
 * point table and key column that the queries are built from, so both kinds share the same
 * statements. Revise factors come from least-squares slopes summed over each standard's stored
 * points, taken relative to the blank standard's slope.
 */
#include "pesticide/ContrastLibrary.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "pesticide/CurvePoints.h"
#include "pesticide/InhibitionRate.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace ContrastLibrary {

namespace {

// The message shown for a failed save, by both SaveControl and SaveStandard.
const QString SaveFailed = QStringLiteral("保存失败，请重试！");

// The header and point tables of the two kinds of curve (identifiers of our own code).
struct Tables {
    // The key column links a point row to its header and has the same name in both tables, so one
    // statement text serves both.
    QString header, points, key;
};
// These are the table and column names that go into SQL text through arg(); ids and other values
// always go in as bound parameters.
Tables tablesOf(bool isStandard)
{
    if (isStandard)
        return {QStringLiteral("T_CONTRASTSTANDARD"), QStringLiteral("T_CSTANDARDDATA"),
                QStringLiteral("CONTRASTSTANDARDID")};
    return {QStringLiteral("T_CONTRASTNOSTD"), QStringLiteral("T_CONTRAST"), QStringLiteral("CONTRASTNOSTDID")};
}

QString controlIndicator(int channel)
{
    return CurvePoints::Indicator(CurvePoints::Kind::Control, channel);
}

// nullopt when there is no data module, the query fails or it returns no row; 0 is a real answer
// meaning the channel has no control rows, and SaveControl treats the two differently (failure
// versus nothing to save).
std::optional<int> countControlPoints(int channel)
{
    QSqlQuery q;
    if (!dmPublic
        || !dmPublic->OpenQuery(q, QStringLiteral("SELECT COUNT(*) FROM T_MIN2PLUS WHERE INDICATOR = ?"), true,
                                {controlIndicator(channel)})
        || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

// The first column of every row as text; nullopt on failure, so an empty list means the query ran
// and matched nothing.
std::optional<QStringList> keysOf(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q;
    if (!dmPublic || !dmPublic->OpenQuery(q, sql, true, params))
        return std::nullopt;
    QStringList keys;
    while (q.next())
        keys << q.value(0).toString();
    return keys;
}

// Ends a piece of work: commits when every step went well, logs a failed commit; the savepoint rolls back
// whatever was not committed.
bool finish(Savepoint &work, bool ok)
{
    // ok false means an earlier step already failed: no commit is tried and nothing more is logged
    // here.
    if (!ok)
        return false;
    if (work.commit())
        return true;
    Mylog::WriteQuietly(work.errorText(), QStringLiteral("TransCommitError"));
    return false;
}

// The channel's last curve and its factor, in one rewrite of the settings file.
void rememberCurve(int channel, const QString &entry, const QString &factor)
{
    // Both keys go out in one write, so a channel never keeps its new curve together with the
    // factor of its previous one.
    MyReg::WriteIniStrings(MyReg::SysSetupFile(), {{QStringLiteral("System"), LastCurveKey(channel), entry},
                                                  {QStringLiteral("System"), FactorKey(channel), factor}});
}

// The chain of && stops at the first failed DELETE, which can leave the header without points;
// every caller runs it inside a Savepoint so such a partial delete is rolled back.
bool deleteCurve(const Tables &t, const QString &id, bool showError)
{
    return dmPublic->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.points, t.key), showError, {id})
           && dmPublic->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.header, t.key), showError, {id});
}

// The channel's control points appended to a curve's point table under its key.
bool copyControlPoints(const Tables &t, const QString &key, int channel)
{
    // XI2 and XIYI are copied as stored rather than recomputed, and the key bound first is
    // repeated on every copied row by the SELECT.
    return dmPublic->ExecSQL(QStringLiteral("INSERT INTO %1 (%2, VINDEX, XI, YI, XI2, XIYI) "
                                            "SELECT ?, VINDEX, XI, YI, XI2, XIYI FROM T_MIN2PLUS "
                                            "WHERE INDICATOR = ? ORDER BY VINDEX")
                                 .arg(t.points, t.key),
                             false, {key, controlIndicator(channel)});
}

}  // namespace

QString LastCurveKey(int channel)
{
    // Channel 3 gives "C3LastLoadContrast".
    return QStringLiteral("C%1LastLoadContrast").arg(channel);
}

QString FactorKey(int channel)
{
    // Channel 3 gives "C3RF".
    return QStringLiteral("C%1RF").arg(channel);
}

bool AutoLoadOn()
{
    // Default "Y": a settings file without the key has auto-load on, and any value other than
    // exactly "Y" turns it off.
    return MyReg::ReadString(QStringLiteral("systemOptions"), QStringLiteral("AutoLoadContrast"), false,
                             QStringLiteral("Y"))
           == QLatin1String("Y");
}

void SetAutoLoad(bool on)
{
    MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("AutoLoadContrast"), false,
                       on ? QStringLiteral("Y") : QStringLiteral("N"));
}

bool CanEditStandards()
{
    // Default "N": standards stay read-only unless the setting is exactly "Y".
    return MyReg::ReadSystemString(QStringLiteral("CanEditSTDContrast"), QStringLiteral("N")) == QLatin1String("Y");
}

double EffectiveFactor(double rf)
{
    // NaN fails rf > 0 and infinity fails isfinite, so 0, -2, NaN and inf all give 1 while 0.5
    // stays 0.5.
    return rf > 0 && std::isfinite(rf) ? rf : 1;
}

double ParseFactor(const QString &text)
{
    const auto rf = NumberText::toDouble(text);
    // Text that does not parse gives 1 directly; "0" parses and EffectiveFactor then turns it into
    // 1.
    return rf ? EffectiveFactor(*rf) : 1;
}

std::optional<CurveRef> AutoLoadChoice(int channel)
{
    if (!AutoLoadOn())
        return std::nullopt;
    // The entry is a kind letter followed by the key, so fewer than two characters cannot hold
    // both.
    const QString entry = MyReg::ReadSystemString(LastCurveKey(channel), QString());
    if (entry.size() < 2)
        return std::nullopt;
    CurveRef ref;
    // The letter is lowercased, so "s" and "S" both mark a standard; any other letter counts as a
    // stored control.
    ref.isStandard = entry.at(0).toLower() == QLatin1Char('s');
    ref.id = entry.mid(1);
    // A missing factor setting defaults to "1.0".
    ref.rf = ParseFactor(MyReg::ReadSystemString(FactorKey(channel), QStringLiteral("1.0")));
    const Tables t = tablesOf(ref.isStandard);
    QSqlQuery q;
    // missing is set only when the count query succeeds and finds zero points; a failed query or
    // no data module leaves it false and the reference is returned as found.
    ref.missing = dmPublic
                  && dmPublic->OpenQuery(q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t.points, t.key),
                                         true, {ref.id})
                  && q.next() && q.value(0).toInt() == 0;
    if (ref.missing)
        Mylog::WriteQuietly(QStringLiteral("channel %1: the last curve %2 (%3) is not in the library")
                                .arg(channel)
                                .arg(ref.id, LastCurveKey(channel)),
                            QStringLiteral("AutoLoadContrast"));
    // Returned even when missing, so the caller can tell a vanished curve apart from auto-load
    // being off.
    return ref;
}

QString MissingCurveText()
{
    return QStringLiteral("上次使用的对照已不在对照库中，请重新做对照分析或装入对照。");
}

QString NewKey(const QString &table, const QString &keyColumn)
{
    // The key is the clock time to the millisecond; each clash moves it one millisecond on and
    // checks again, so ...215 taken gives ...216, for at most 10000 tries.
    QDateTime moment = Clock::now();
    QString key = moment.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    // Without a data module nothing can be checked, so the clock's key is returned as it is.
    if (!dmPublic)
        return key;
    for (int tries = 0; tries < 10000; ++tries) {
        const QString taken =
            dmPublic->Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
        if (taken.toInt() == 0)
            break;
        moment = moment.addMSecs(1);
        key = moment.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    }
    return key;
}

QString Remark(const QString &dateOrName, int channel, const QString &userName)
{
    // The user part is added only when a user name is known.
    if (userName.isEmpty())
        return dateOrName + QStringLiteral(":第%1检测仪。").arg(channel);
    return dateOrName + QStringLiteral(":第%1检测仪，由%2保存。").arg(channel).arg(userName);
}

int MaxNameLength(int channel, const QString &userName)
{
    // The Remark of an empty name is the fixed part; what RemarkLength leaves after it is room for
    // the name, clamped to 0.
    return std::max<int>(0, RemarkLength - int(Remark(QString(), channel, userName).size()));
}

QStringList StoredNames()
{
    // A failed query gives the same empty list as no names.
    return keysOf(QStringLiteral("SELECT DISTINCT STOREC FROM T_CONTRASTNOSTD "
                                 "WHERE STOREC IS NOT NULL AND STOREC <> '' ORDER BY STOREC"))
        .value_or(QStringList());
}

SaveOutcome SaveControl(const SaveRequest &request, QString *keyOut)
{
    if (!dmPublic)
        return SaveOutcome::Failed;
    const int channel = request.channel;
    const QString userName = MyApp::UserName();
    // The name is cut to the room MaxNameLength leaves, so its REMARK fits RemarkLength.
    const QString name = request.name.left(MaxNameLength(channel, userName));
    const QString dateText = DateText::FormatDate(request.date);
    const QString storeColumn = request.byDate ? QStringLiteral("STOREDATE") : QStringLiteral("STOREC");
    // By date the curve is filed under the formatted date, by name under the shortened name; both
    // the lookup and the insert use this value.
    const QString storedUnder = request.byDate ? dateText : name;

    // The channel's curves already filed under the same date or name; they are deleted in the same
    // Savepoint that inserts the new one.
    const auto replaced = keysOf(
        QStringLiteral("SELECT CONTRASTNOSTDID FROM T_CONTRASTNOSTD WHERE INDICATOR = ? AND %1 = ?").arg(storeColumn),
        {controlIndicator(channel), storedUnder});
    const auto points = countControlPoints(channel);
    // Read failures are shown even for silent saves.
    if (!replaced || !points) {
        MyApp::ShowError(SaveFailed);
        return SaveOutcome::Failed;
    }
    // With no control rows nothing is written, and silent saves show no message.
    if (*points == 0) {
        if (!request.silent)
            MyApp::ShowInfo(QStringLiteral("当前通道没有对照可以保存！"));
        return SaveOutcome::NothingToSave;
    }
    // Silent saves overwrite without asking.
    if (!replaced->isEmpty() && !request.silent
        && !MyApp::Confirm(QStringLiteral("本通道该日期或名称的对照已经存在，要覆盖么？")))
        return SaveOutcome::Cancelled;

    const Tables t = tablesOf(false);
    // The key is chosen before the Savepoint opens, so its free-key check runs outside the
    // transaction.
    const QString key = NewKey(t.header, t.key);
    QStringList columns = {QStringLiteral("CONTRASTNOSTDID")};
    QVariantList values = {key};
    // USERID is inserted only when a user is logged in; otherwise the column is not named at all.
    if (!userName.isEmpty()) {
        columns << QStringLiteral("USERID");
        values << MyApp::UserID();
    }
    columns << QStringLiteral("CHECKTIME") << QStringLiteral("INDICATOR") << storeColumn << QStringLiteral("REMARK");
    // CHECKTIME is today's date; request.date only matters for by-date saves, through storedUnder.
    values << DateText::FormatDate(Clock::now().date()) << controlIndicator(channel) << storedUnder
           << Remark(storedUnder, channel, userName);
    // One placeholder per column, so the statement matches whichever optional columns were added.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");

    bool saved;
    {
        // The curves it replaces go only together with the new one coming in.
        Savepoint work(dmPublic->Database(), QStringLiteral("contrastsave"));
        // A Savepoint that did not open is logged here; ok false then skips every statement and
        // finish returns false.
        bool ok = work.isActive();
        if (!ok)
            Mylog::WriteQuietly(work.errorText(), QStringLiteral("TransCommitError"));
        // After the first failed delete no further statement runs.
        for (const QString &old : *replaced)
            ok = ok && deleteCurve(t, old, false);
        ok = ok
             && dmPublic->ExecSQL(QStringLiteral("INSERT INTO T_CONTRASTNOSTD (%1) VALUES (%2)")
                                      .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                  false, values)
             && copyControlPoints(t, key, channel);
        // finish commits on success; leaving the block destroys work, which rolls back anything
        // not committed.
        saved = finish(work, ok);
    }
    if (!saved) {
        MyApp::ShowError(SaveFailed);
        return SaveOutcome::Failed;
    }
    // After the commit, which is on the disk when it returns: the setting never names a curve a power cut took.
    rememberCurve(channel, QStringLiteral("N") + key, QStringLiteral("1"));
    if (keyOut)
        *keyOut = key;
    if (!request.silent)
        MyApp::ShowInfo(QStringLiteral("对照已经正确保存！"));
    return SaveOutcome::Saved;
}

std::optional<QVector<QPointF>> ReadPoints(const QString &id, bool isStandard, double rf)
{
    if (!dmPublic)
        return std::nullopt;
    const Tables t = tablesOf(isStandard);
    QSqlQuery q;
    // Scaling happens in SQL, YI times 1/EffectiveFactor(rf): rf 2 turns YI 0.8 into 0.4, and rf 0
    // counts as 1.
    if (!dmPublic->OpenQuery(q,
                             QStringLiteral("SELECT XI, ? * YI FROM %1 WHERE %2 = ? ORDER BY VINDEX").arg(t.points, t.key),
                             true, {1.0 / EffectiveFactor(rf), id}))
        return std::nullopt;
    QVector<QPointF> points;
    while (q.next())
        points << QPointF(q.value(0).toDouble(), q.value(1).toDouble());
    return points;
}

std::optional<LoadedCurve> LoadCurve(int channel, const QString &id, bool isStandard, double rf)
{
    const double factor = EffectiveFactor(rf);
    const auto points = ReadPoints(id, isStandard, factor);
    if (!points) {
        MyApp::ShowError(QStringLiteral("载入对照失败！"));
        return std::nullopt;
    }
    // A curve that exists but has no points returns nullopt without a message, unlike a read
    // failure.
    if (points->isEmpty())
        return std::nullopt;
    LoadedCurve loaded;
    loaded.points = *points;
    const Tables t = tablesOf(isStandard);
    // The same scale as ReadPoints, applied to YI and XIYI so the sums of T_MIN2PLUS match the
    // scaled points; XI and XI2 stay as stored.
    const double c = 1.0 / factor;
    {
        Savepoint work(dmPublic->Database(), QStringLiteral("contrastload"));
        // The channel's sample rows are removed along with its control rows, in the same Savepoint
        // as the copy.
        const bool ok =
            work.isActive()
            && dmPublic->ExecSQL(QStringLiteral("DELETE FROM T_MIN2PLUS WHERE INDICATOR = ? OR INDICATOR = ?"), false,
                                 {controlIndicator(channel), CurvePoints::Indicator(CurvePoints::Kind::Sample, channel)})
            && dmPublic->ExecSQL(QStringLiteral("INSERT INTO T_MIN2PLUS (VINDEX, INDICATOR, XI, YI, XI2, XIYI) "
                                                "SELECT VINDEX, ?, XI, ? * YI, XI2, ? * XIYI FROM %1 "
                                                "WHERE %2 = ? ORDER BY VINDEX")
                                     .arg(t.points, t.key),
                                 false, {controlIndicator(channel), c, c, id});
        // copied false means the rollback left T_MIN2PLUS as it was; the points read earlier are
        // still returned.
        loaded.copied = finish(work, ok);
    }
    // The last curve and its factor are written whether or not the copy was committed.
    rememberCurve(channel, (isStandard ? QStringLiteral("S") : QStringLiteral("N")) + id, NumberText::general(factor));
    return loaded;
}

double StandardSlope(const QString &standardId)
{
    QSqlQuery q;
    if (!dmPublic
        || !dmPublic->OpenQuery(q,
                                QStringLiteral("SELECT COUNT(*), SUM(XI), SUM(YI), SUM(XI2), SUM(XIYI) "
                                               "FROM T_CSTANDARDDATA WHERE CONTRASTSTANDARDID = ?"),
                                true, {standardId})
        || !q.next()) {
        // No data module, a failed query and a missing row all end here.
        Mylog::WriteQuietly(QStringLiteral("The points of standard %1 cannot be read").arg(standardId),
                            QStringLiteral("CalculateSlopeError"));
        return NoSlope;
    }
    InhibitionRate::SlopeSums sums;
    sums.n = q.value(0).toLongLong();
    // A standard without points gives NoSlope without a log entry.
    if (sums.n == 0)
        return NoSlope;
    sums.sumX = q.value(1).toDouble();
    sums.sumY = q.value(2).toDouble();
    sums.sumX2 = q.value(3).toDouble();
    sums.sumXY = q.value(4).toDouble();
    const auto slope = InhibitionRate::LeastSquaresSlope(sums);
    // An absent or non-finite slope is logged and counted as NoSlope.
    if (!slope || !std::isfinite(*slope)) {
        Mylog::WriteQuietly(QStringLiteral("Standard %1 has fewer than two distinct times").arg(standardId),
                            QStringLiteral("CalculateSlopeError"));
        return NoSlope;
    }
    // The sign is dropped, so curves of equal steepness give equal factors whichever way they run;
    // an exact zero becomes NoSlope, which keeps FactorText's division away from zero.
    return *slope == 0 ? NoSlope : std::abs(*slope);
}

QString FactorText(double blankSlope, double slope)
{
    // Blank slope 0.12 and sample slope 0.04 give "3.000".
    return NumberText::fixed(blankSlope / slope, 3);
}

bool RecomputeReviseFactors()
{
    if (!dmPublic)
        return false;
    // Only the first blank in key order sets the blank slope; the ORDER BY makes that choice the
    // same on every run.
    const auto blanks = keysOf(QStringLiteral("SELECT CONTRASTSTANDARDID FROM T_CONTRASTSTANDARD WHERE SAMPLETYPE = 1 "
                                              "ORDER BY CONTRASTSTANDARDID"));
    const auto samples = keysOf(QStringLiteral("SELECT CONTRASTSTANDARDID FROM T_CONTRASTSTANDARD WHERE SAMPLETYPE = 0"));
    if (!blanks || !samples)
        return false;
    // Without a blank, NoSlope stands in for Kb.
    const double blankSlope = blanks->isEmpty() ? NoSlope : StandardSlope(blanks->first());
    // Here the Savepoint lives until the function returns, after finish has run.
    Savepoint work(dmPublic->Database(), QStringLiteral("revisefactors"));
    bool ok = work.isActive()
              && dmPublic->ExecSQL(QStringLiteral("UPDATE T_CONTRASTSTANDARD SET REVISEFACTOR = 1 WHERE SAMPLETYPE = 1"),
                                   false);
    for (const QString &id : *samples) {
        if (!ok)
            break;
        // The factor is rounded to three decimals through FactorText and parsed back, so the
        // stored number equals the shown text; text that does not parse stores 0.
        const double factor = NumberText::toDouble(FactorText(blankSlope, StandardSlope(id))).value_or(0);
        ok = dmPublic->ExecSQL(
            QStringLiteral("UPDATE T_CONTRASTSTANDARD SET REVISEFACTOR = ? WHERE CONTRASTSTANDARDID = ?"), false,
            {factor, id});
    }
    return finish(work, ok);
}

int ControlPointCount(int channel)
{
    // A failed count reads as 0 points.
    return countControlPoints(channel).value_or(0);
}

StandardOutcome SaveStandard(int channel, const StandardEntry &entry, QString *keyOut)
{
    if (!dmPublic)
        return StandardOutcome::Failed;
    const QString species = entry.species.trimmed();
    const QString enzyme = entry.enzyme.trimmed();
    if (species.isEmpty()) {
        MyApp::ShowError(QStringLiteral("请填写品种!"));
        return StandardOutcome::Invalid;
    }
    if (enzyme.isEmpty()) {
        MyApp::ShowError(QStringLiteral("请填写酶源!"));
        return StandardOutcome::Invalid;
    }
    if (!entry.date.isValid()) {
        MyApp::ShowError(QStringLiteral("请填写日期!"));
        return StandardOutcome::Invalid;
    }
    // A failed count is refused here as no points, not as a failure.
    if (ControlPointCount(channel) == 0) {
        MyApp::ShowError(QStringLiteral("通道 %1 没有可保存的标准对照数据!").arg(channel));
        return StandardOutcome::NoPoints;
    }
    const Tables t = tablesOf(true);
    const QString key = NewKey(t.header, t.key);
    bool saved;
    {
        Savepoint work(dmPublic->Database(), QStringLiteral("standardsave"));
        // SAMPLETYPE 0 files it as a sample standard and ISLOCK 0 leaves it unlocked; REVISEFACTOR
        // stays unset until RecomputeReviseFactors runs.
        const bool ok =
            work.isActive()
            && dmPublic->ExecSQL(
                QStringLiteral("INSERT INTO T_CONTRASTSTANDARD (CONTRASTSTANDARDID, Specials, Region, Season, MEIYUAN, "
                               "TEMPERATURE, ANTITHESESTIME, CHECKTIME, SAMPLETYPE, ISLOCK) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                false,
                {key, species, entry.region.trimmed(), entry.season.trimmed(), enzyme, entry.temperature,
                 entry.duration, DateText::FormatDate(entry.date)})
            && copyControlPoints(t, key, channel);
        // Logs only when the Savepoint never opened.
        if (!work.isActive() && !ok)
            Mylog::WriteQuietly(work.errorText(), QStringLiteral("TransCommitError"));
        saved = finish(work, ok);
    }
    if (!saved) {
        MyApp::ShowError(SaveFailed);
        return StandardOutcome::Failed;
    }
    if (keyOut)
        *keyOut = key;
    MyApp::ShowInfo(QStringLiteral("标准对照样保存完成!"));
    return StandardOutcome::Saved;
}

namespace {
bool deleteWhole(bool isStandard, const QString &id)
{
    if (!dmPublic)
        return false;
    // showError is true here, so the data module reports a failed DELETE itself.
    Savepoint work(dmPublic->Database(), QStringLiteral("contrastdelete"));
    const bool ok = work.isActive() && deleteCurve(tablesOf(isStandard), id, true);
    if (finish(work, ok))
        return true;
    // A commit or Savepoint error, when there is one, is also shown to the user.
    if (!work.errorText().isEmpty())
        MyApp::ShowError(work.errorText());
    return false;
}
}  // namespace

bool DeleteControl(const QString &id)
{
    return deleteWhole(false, id);
}

bool DeleteStandard(const QString &id)
{
    return deleteWhole(true, id);
}

}  // namespace ContrastLibrary
