/*
 * Builds the queries and actions behind the pesticide result history. Condition turns a Filter
 * into a QueryCondition on T_VRESULT and its joined tables, and Select, Count and RowsOf wrap that
 * condition into statements. Certificates come from a list row, or are streamed over a statement's
 * rows into a ResultCertificate::Batch, and both paths share certificateFacts. The file also
 * deletes results, supplies the statistics parameters and the Word document's numbers, and writes
 * a tab-separated GBK export.
 */
#include "pesticide/ResultHistory.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/data/ExcelExchange.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/query/QueryListModel.h"
#include "foundation/data/BackgroundTask.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "instruments/ProviderTypes.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/ResultCertificate.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <iterator>

namespace ResultHistory {

namespace {
// The date range of the filter is applied to this column.
const QString HistoryTimeColumn = QStringLiteral("T_VRESULT.TIMEDO");

QString settingText(const char *name, const char *def)
{
    return MyReg::ReadString(PesticideSettings::Section(), QLatin1String(name), false, QLatin1String(def));
}
}  // namespace

QStringList ProviderChoices()
{
    return {QStringLiteral("TAVONORVEX系列检测仪"), QuickCardName, QStringLiteral("其它速测仪"),
            QStringLiteral("RP410"), QStringLiteral("热电MK3"), QStringLiteral("全部")};
}

double ReadWindowThreshold()
{
    // A whole number such as "60" is used as it stands; any other text goes to the pesticide
    // settings' parser.
    const QString text = settingText("RateNow", "50");
    if (const std::optional<qint64> whole = NumberText::toInteger(text.trimmed()))
        return double(*whole);
    return PesticideSettings::ParsePassRateThreshold(text);
}

double ReadVerdictThreshold()
{
    // This threshold comes through PesticideSettings and is separate from the window's RateNow.
    return PesticideSettings::ReadPassRateThreshold();
}

QString VerdictText(double rate, double threshold)
{
    return PesticideSettings::IsPassed(rate, threshold) ? QStringLiteral("合格") : QStringLiteral("不合格");
}

QueryCondition Condition(const Filter &f, double threshold)
{
    QueryCondition c;
    c.fromDate(HistoryTimeColumn, f.begin);
    c.toDate(HistoryTimeColumn, f.end);
    // The little kind is picked from its dictionary, so it is compared whole (without regard to case).
    if (!f.littleKindID.trimmed().isEmpty())
        c.equals(QStringLiteral("sk.LittleKind"), f.littleKind.trimmed());
    // Whether species were chosen is judged on the text, but the match is made on the species ID.
    if (QueryCondition::IsChosen(f.specials))
        c.equals(QStringLiteral("T_VRESULT.SpecialsID"), f.specialsID.trimmed());
    c.equalsIfChosen(QStringLiteral("T_VRESULT.ICTNames"), f.companyType);
    c.containsIfChosen(QStringLiteral("T_VRESULT.COMPANY"), f.company);
    // Index 0 keeps passed results and 1 keeps failed ones, and any other index leaves the rate
    // open. At threshold 50, a rate of 49.99 falls under 0 and 50 falls under 1.
    if (f.rateIndex == 0)
        c.add(QStringLiteral("T_VRESULT.RATE < ?"), {threshold});
    else if (f.rateIndex == 1)
        c.add(QStringLiteral("T_VRESULT.RATE >= ?"), {threshold});
    c.equalsIfChosen(QStringLiteral("T_VRESULT.CHECKUNIT"), f.checkUnit);
    c.containsIfChosen(QStringLiteral("T_VRESULT.PRODUCER"), f.producer);
    c.containsIfChosen(QStringLiteral("p.ProducePlace"), f.region);
    c.equalsIfChosen(QStringLiteral("T_VRESULT.UserID"), f.userID);
    // Index 0 keeps sent results, 1 keeps unsent ones counting NULL as unsent, and any other index
    // adds no condition.
    if (f.sendIndex == 0)
        c.add(QStringLiteral("T_VRESULT.ISSEND = 1"));
    else if (f.sendIndex == 1)
        c.add(QStringLiteral("T_VRESULT.ISSEND = 0 or T_VRESULT.ISSEND is null"));
    // Index 0 selects place type 1 and index 1 selects type 2; any other index adds nothing.
    if (f.placeTypeIndex == 0)
        c.add(QStringLiteral("p.ProducePlaceType = 1"));
    else if (f.placeTypeIndex == 1)
        c.add(QStringLiteral("p.ProducePlaceType = 2"));
    // These codes run parallel to the first five ProviderChoices. The last choice, "全部", has index
    // 5, which lies outside the list, so no provider condition is added for it.
    static const QStringList codes{QStringLiteral("TAVONT"), QuickCardCode, QStringLiteral("OTHERS"),
                                   QStringLiteral("RP410"), QStringLiteral("MK3")};
    if (QueryCondition::IsChosen(f.providerText) && f.providerIndex >= 0 && f.providerIndex < codes.size()) {
        const QString code = codes[f.providerIndex];
        // Only TAVONT, the quick card code and RP410 are excluded, so MK3 results also match
        // "other".
        if (code == QLatin1String("OTHERS"))
            // Every other instrument; a result without a type is none of them.
            c.add(QStringLiteral("T_VRESULT.PROVIDERTYPE <> ? and T_VRESULT.PROVIDERTYPE <> ? and "
                                 "T_VRESULT.PROVIDERTYPE <> ?"),
                  {QStringLiteral("TAVONT"), QuickCardCode, QStringLiteral("RP410")});
        else
            c.equals(QStringLiteral("T_VRESULT.PROVIDERTYPE"), code);
    }
    return c;
}

QString Joins()
{
    // LEFT JOINs keep results that lack a place, species, user, kind or unit. The aliases p, s, u,
    // sk and uu are the ones namesJoinedColumn looks for.
    return QStringLiteral("T_VRESULT"
                          " LEFT JOIN T_PRODUCEPLACE AS p ON p.ProducePlaceID = T_VRESULT.ProducePlaceID"
                          " LEFT JOIN T_SPECIALS AS s ON s.SpecialsID = T_VRESULT.SpecialsID"
                          " LEFT JOIN T_USERINFO AS u ON u.UserID = T_VRESULT.UserID"
                          " LEFT JOIN T_LittleKind AS sk ON sk.LittleKindID = s.LittleKindID"
                          " LEFT JOIN T_UseUnit AS uu ON uu.UseUnitID = T_VRESULT.UseUnitID");
}

QString Select(const QueryCondition &condition)
{
    // Newest tests come first; channel and then ID give rows of the same time a fixed order.
    return QStringLiteral("SELECT T_VRESULT.*, s.Specials, sk.LittleKind AS specialskind, p.ProducePlace, "
                          "p.ProducePlaceType, u.UserName, uu.UseUnitName AS UseUnitName FROM ") +
           Joins() + condition.where() +
           QStringLiteral(" ORDER BY T_VRESULT.TIMEDO DESC, T_VRESULT.Channel, T_VRESULT.VRESULTID");
}

namespace {
// Whether a condition names a column of the joined tables.
bool namesJoinedColumn(const QueryCondition &condition)
{
    // The word boundary keeps "T_VRESULT." from matching, while "sk.LittleKind" or
    // "p.ProducePlace" does match.
    static const QRegularExpression joinedAlias(QStringLiteral("\\b(sk|s|p|u|uu)\\."));
    for (const QString &clause : condition.clauses())
        if (clause.contains(joinedAlias))
            return true;
    return false;
}
}  // namespace

QString Count(const QueryCondition &condition)
{
    // A condition on joined aliases cannot run against T_VRESULT alone, so no count statement is
    // returned.
    if (namesJoinedColumn(condition))
        return {};
    return QStringLiteral("SELECT count(*) FROM T_VRESULT") + condition.where();
}

QueryCondition RowsOf(const QueryCondition &condition)
{
    QueryCondition rows;
    // An empty condition stays empty and so selects every row.
    if (condition.isEmpty())
        return rows;
    // A condition on the table's own columns serves as it stands (the common case, and much cheaper than the
    // sub-select over the joins).
    if (!namesJoinedColumn(condition))
        return condition;
    // The joined condition moves into a sub-select over IDs, keeping its bound values, so the
    // result names only T_VRESULT's own columns.
    rows.add(QStringLiteral("VRESULTID IN (SELECT T_VRESULT.VRESULTID FROM ") + Joins() + condition.where() +
                 QLatin1Char(')'),
             condition.values());
    return rows;
}

QString ProviderDisplay(const QString &code)
{
    const QString name = ProviderTypes::DisplayName(code);
    // A code whose display name is empty or just repeats the code is shown as "TAVO".
    return name.isEmpty() || name == code ? QStringLiteral("TAVO") : name;
}

bool IsQuickCardName(const QString &display)
{
    return display == QuickCardName;
}

int EditKind(const QString &providerType)
{
    return ProviderTypes::KindForCode(providerType);
}

bool CanDeleteRow(const QString &providerType)
{
    // Trimming and upper-casing mean that " others" counts as OTHERS; only quick card and OTHERS
    // rows may be deleted.
    const QString code = providerType.trimmed().toUpper();
    return code == QuickCardCode || code == QLatin1String("OTHERS");
}

namespace {
bool deleteWith(const QString &sql, const QVariantList &values)
{
    // A failure is logged quietly and reported only by the false return.
    QSqlQuery q(dmPublic->adoConn());
    if (TdmPublic::ExecBound(q, sql, values))
        return true;
    Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("DeleteRecordError"));
    return false;
}
}  // namespace

bool DeleteOldResults(bool quickCards)
{
    // The cut is sixty days before today's date, in the stored date format; older results are
    // removed.
    const QString cut = DateText::FormatDate(Clock::now().date().addDays(-60));
    // Quick cards and all other results are purged separately, each by its own call.
    if (quickCards)
        return deleteWith(QStringLiteral("delete from T_VRESULT where PROVIDERTYPE = ? and TIMEDO < ?"),
                          {QuickCardCode, cut});
    // Results without a type came from the instruments.
    return deleteWith(
        QStringLiteral("delete from T_VRESULT where (PROVIDERTYPE <> ? or PROVIDERTYPE IS NULL) and TIMEDO < ?"),
        {QuickCardCode, cut});
}

bool DeleteRow(qint64 vresultId)
{
    return deleteWith(QStringLiteral("delete from T_VRESULT where VRESULTID = ?"), {vresultId});
}

QString PrintDate(const QVariant &stored)
{
    // Unparseable or empty stored text gives an invalid day and therefore empty words.
    return ResultCertificate::DateWords(DateText::ParseDay(stored.toString()).value_or(QDate()));
}

namespace {
// The fields of a list row that a certificate reads, in the order of certificateFacts' lookups.
const QString CertificateFields[] = {
    QStringLiteral("CHECKUNIT"), QStringLiteral("Specials"),     QStringLiteral("ProducePlace"),
    QStringLiteral("COMPANY"),   QStringLiteral("UserName"),     QStringLiteral("SampleNo"),
    QStringLiteral("UseUnitName"), QStringLiteral("RATE"),       QStringLiteral("TIMEDO"),
    QStringLiteral("SONGJIANDATE"), QStringLiteral("SONGJIANBASENUM"), QStringLiteral("PROVIDERTYPE")};
// These enumerators index CertificateFields, so the two must keep the same order; a new field
// needs an entry in both.
enum CertificateField { CfCheckUnit, CfSpecials, CfPlace, CfCompany, CfChecker, CfSampleNo, CfUnit, CfRate,
                        CfDone, CfSongjian, CfBase, CfProvider };

// A row's certificate from its values (`value` gives the value of a field of CertificateFields by its place), so
// that the window's list and the worker's reading of its statement give the same certificate.
template <typename Value> ResultCertificate::Facts certificateFacts(const Value &value)
{
    const auto text = [&value](CertificateField f) { return TDataSet::ValueText(value(f)); };
    ResultCertificate::Facts f;
    f.checkUnit = text(CfCheckUnit);
    f.specials = text(CfSpecials);
    f.producePlace = text(CfPlace);
    f.company = text(CfCompany);
    f.checker = text(CfChecker);
    f.sampleNo = text(CfSampleNo);
    f.baseUnit = text(CfUnit);
    f.rate = value(CfRate).toDouble();
    f.timeDo = DateText::ParseDay(text(CfDone)).value_or(QDate());
    f.songjianDate = DateText::ParseDay(text(CfSongjian)).value_or(QDate());
    const QVariant base = value(CfBase);
    // A NULL amount leaves baseNum unset and prints empty, while a stored 0 still prints "0".
    if (!base.isNull())
        f.baseNum = base.toDouble();
    // Compared without regard to case, so a differently cased quick card code still prints the
    // single report.
    f.quickCard = text(CfProvider).compare(QuickCardCode, Qt::CaseInsensitive) == 0;
    return f;
}
}  // namespace

ResultCertificate::Facts CertificateFacts(const QueryListModel &list, int row)
{
    // Each field is looked up by name in the list's row.
    return certificateFacts([&list, row](CertificateField f) { return list.value(row, CertificateFields[f]); });
}

PrintRequest PrintRow(const QueryListModel &list, int row, double threshold)
{
    return ResultCertificate::ForOne(CertificateFacts(list, row), threshold);
}

PrintRequest PrintAll(const ListStatement &list, double threshold, TaskControl *control)
{
    ResultCertificate::Batch batch(threshold);
    batch.reserve(list.rows);
    // Column positions are resolved from the first row only and reused for the rest of the
    // statement.
    int columns[std::size(CertificateFields)] = {};
    bool found = false;
    // Under a task the task's own database is used; otherwise the shared one.
    list.forEach(control ? control->database() : dmPublic->Database(), control, [&](const BulkStatement &row) {
        if (!found) {
            for (std::size_t f = 0; f < std::size(CertificateFields); ++f)
                columns[f] = ListStatement::Column(row, CertificateFields[f]);
            found = true;
        }
        batch.add(certificateFacts([&row, &columns](CertificateField f) { return row.value(columns[f]); }));
    });
    return batch.take();
}

QStringList StatParameters(const QDate &begin, const QDate &end, const QString &specials, const QString &checkUnit,
                           const QString &company, const QString &rate, const QString &checker)
{
    // The begin covers its whole first day and the end its whole last day; an invalid date gives
    // empty text.
    return {begin.isValid() ? begin.toString(QStringLiteral("yyyy-MM-dd 00:00:00")) : QString(),
            end.isValid() ? end.toString(QStringLiteral("yyyy-MM-dd 23:59:59")) : QString(),
            specials, checkUnit, company, rate, checker};
}

WordNumbers CountPassed(const QueryCondition &rows, double threshold)
{
    WordNumbers n;
    QSqlQuery q(dmPublic->Database());
    // The threshold is bound first because its placeholder comes before the WHERE clause's
    // placeholders in the statement.
    QVariantList values{threshold};
    values += rows.values();
    // coalesce turns the NULL sum of an empty set into 0; a failed query leaves both counts at 0.
    if (TdmPublic::ExecBound(q,
                             QStringLiteral("select count(*), coalesce(sum(case when RATE < ? then 1 else 0 end), 0) "
                                            "from T_VRESULT") + rows.where(),
                             values) &&
        q.next()) {
        n.total = q.value(0).toInt();
        n.ok = q.value(1).toInt();
    }
    // With no results the rate is "100"; with 3 passed of 4 it is "75.00".
    n.okRate = n.total > 0 ? QString::asprintf("%.2f", n.ok * 100.0 / n.total) : QStringLiteral("100");
    return n;
}

QStringList WordVariables(double threshold, const QStringList &p, const QString &company, const QString &specials,
                          const QString &checkUnit, const QString &checker, const WordNumbers &n)
{
    // p holds StatParameters' list, so values 0 and 1 are the begin and end texts; value() gives
    // empty text when they are missing. The bad count is derived as total minus ok.
    return {QStringLiteral("standardrate=") + NumberText::general(threshold),
            QStringLiteral("startd=") + p.value(0),
            QStringLiteral("endd=") + p.value(1),
            QStringLiteral("company=") + company.trimmed(),
            QStringLiteral("specials=") + specials.trimmed(),
            QStringLiteral("checkunit=") + checkUnit.trimmed(),
            QStringLiteral("users=") + checker.trimmed(),
            QStringLiteral("oknum=") + QString::number(n.ok),
            QStringLiteral("badnum=") + QString::number(n.total - n.ok),
            QStringLiteral("totalnum=") + QString::number(n.total),
            QStringLiteral("okrate=") + n.okRate};
}

QByteArray TextExport(const ListStatement &list, TaskControl *control)
{
    QByteArray out;
    const QChar tab(QLatin1Char('\t'));
    // A value of -1 means the columns are not resolved yet; they are resolved on the first row.
    int id = -1, rate = -1, done = -1, species = -1, company = -1;
    list.forEach(control ? control->database() : dmPublic->Database(), control, [&](const BulkStatement &row) {
        if (id < 0) {
            id = ListStatement::Column(row, QStringLiteral("VRESULTID"));
            rate = ListStatement::Column(row, QStringLiteral("RATE"));
            done = ListStatement::Column(row, QStringLiteral("TIMEDO"));
            species = ListStatement::Column(row, QStringLiteral("Specials"));
            company = ListStatement::Column(row, QStringLiteral("COMPANY"));
        }
        const auto text = [&row](int column) { return TDataSet::ValueText(row.value(column)); };
        const std::optional<QDateTime> when = DateText::Parse(text(done));
        // Each line holds ID, rate, test time as "yyyyMMdd hh:mm" (empty when it cannot be
        // parsed), species and company, then two tabs and CRLF.
        const QString line = text(id) + tab + text(rate) + tab +
                             (when ? when->toString(QStringLiteral("yyyyMMdd hh:mm")) : QString()) + tab +
                             text(species) + tab + text(company) + tab + tab + QStringLiteral("\r\n");
        // Each line is encoded to GBK as it is made, so no QString of the whole export is held.
        out += Gbk::encode(line);
    });
    return out;
}

}  // namespace ResultHistory
