/*
 * Handles the SPR-88 batch: commands, rates, result lines, and the stored rows of one run.
 * Spr88Rules turns settings and tester text into commands, rates and species keys. Spr88Batch
 * keeps the T_VRESULT keys of the current run and binds them into each select, count and delete.
 * Receive is called once per absorbance array. The first call stores each sample's reading and the
 * control's reading. The second call writes every rate inside one savepoint and resets the step.
 */
#include "pesticide/Spr88Batch.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/dictionaries/Dictionary.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "pesticide/CheckResultEntry.h"

#include <QSqlQuery>

namespace {
// The absorbance of channel `channel` (1-based text) in the tester's array.
std::optional<double> sprAbsorbance(const QVector<double> &data, const QString &channel)
{
    // Example: channel "3" with eight absorbances gives data[2]; "0", "9" or non-numeric text
    // gives nothing.
    const auto n = NumberText::toInteger(channel);
    if (!n || *n < 1 || *n > data.size())
        return std::nullopt;
    return data[int(*n - 1)];
}
}  // namespace

// ---- rules

std::optional<QString> Spr88Rules::BuildCommand(const QString &parameter, CommandKind kind)
{
    // Example: "1,1,0,012" gives the read command "I1110012," and the shake command "I1,9,00012,".
    const QStringList f = parameter.split(QLatin1Char(','));
    if (parameter.isEmpty() || f.size() < 4)
        return std::nullopt;
    if (kind == CommandKind::Read)
        return QStringLiteral("I1") + f[0] + f[1] + f[2] + f[3] + QLatin1Char(',');
    return QStringLiteral("I1,9,0") + f[2] + f[3] + QLatin1Char(',');
}

QString Spr88Rules::ReadParameter()
{
    return MyReg::ReadSystemString(QStringLiteral("SPRParameter"), QString());
}

int Spr88Rules::ReadReactionMinutes()
{
    // Example: "0", "1441" or "abc" all read as 3 minutes.
    const auto minutes = NumberText::toInteger(MyReg::ReadSystemString(QStringLiteral("REACTIONMIN"), QStringLiteral("3")));
    // A day at most keeps the interval inside a timer's range.
    return minutes && *minutes >= 1 && *minutes <= 1440 ? int(*minutes) : 3;
}

std::optional<double> Spr88Rules::Rate(double control1, double control2, double sample1, double sample2)
{
    // Example: control 1.0 then 0.5 gives dC 0.5; sample 0.9 then 0.6 gives dS 0.3; (0.5 - 0.3) /
    // 0.5 x 100 = 40.
    const double dC = control1 - control2;
    if (dC == 0)
        return std::nullopt;
    const double dS = sample1 - sample2;
    return NumberText::rounded((dC - dS) / dC * 100, 2);
}

std::optional<Spr88Rules::ResultLine> Spr88Rules::ParseLine(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(','));
    // Field k (1-based) is there only when a comma follows it.
    const auto field = [&parts](int k) { return k < parts.size() ? parts[k - 1] : QString(); };
    // Example: "3,Cabbage,x,45.2" splits into four parts, so field 4 is empty and the line gives
    // nothing; "3,Cabbage,x,45.2," keeps the rate 45.2.
    const auto rate = NumberText::toDouble(field(4));
    if (!rate)
        return std::nullopt;
    ResultLine r;
    r.channel = field(1).trimmed();
    r.species = field(2).trimmed();
    r.rate = *rate;
    r.unit = field(8).trimmed();
    return r;
}

QString Spr88Rules::SpeciesKey(const QString &name)
{
    // The species is matched by its exact name; a new species row is written only when no match
    // exists.
    const QString found =
        dmPublic->Scalar(QStringLiteral("select SpecialsID from T_SPECIALS where Specials = ?"), {name});
    if (!found.isEmpty())
        return found;
    const QString key = TDictionary(DictionaryKind::Specials).NewKey();
    if (dmPublic->ExecSQL(QStringLiteral("insert into T_SPECIALS (SpecialsID,LittleKindID,Specials,IsLock) "
                                         "values (?,'0001',?,0)"),
                          false, {key, name}))
        return key;
    return QStringLiteral("00001");
}

// ---- batch

QString Spr88Batch::keyList(QVariantList &values) const
{
    // An empty batch still binds one value, so "in (...)" never becomes an empty list.
    if (BatchIDs.isEmpty()) {
        values << -1;
        return QStringLiteral("?");
    }
    QStringList marks;
    for (int key : BatchIDs) {
        values << key;
        marks << QStringLiteral("?");
    }
    return marks.join(QLatin1Char(','));
}

QString Spr88Batch::ListSelect(QVariantList &values) const
{
    return QStringLiteral("select VRESULTID,Channel,SampleNo,SpecialsID,TIMEDO,RATE from T_VRESULT where VRESULTID in (")
        + keyList(values) + QStringLiteral(") order by Channel");
}

void Spr88Batch::Add(int key)
{
    // Keys left over from a finished or empty batch are dropped before the new key starts a batch.
    if (!BatchActive || BatchIDs.isEmpty())
        BatchIDs.clear();
    BatchIDs << key;
    BatchActive = true;
}

bool Spr88Batch::DeleteRow(int key)
{
    if (!BatchIDs.contains(key))
        return false;
    // The key leaves the list only after the delete succeeded, so a failed statement leaves the
    // batch as it was.
    if (!dmPublic->ExecSQL(QStringLiteral("delete from T_VRESULT where VRESULTID = ?"), true, {key}))
        return false;
    BatchIDs.removeAll(key);
    return true;
}

bool Spr88Batch::DeleteChannel(const QList<Spr88Row> &rows, const QString &channel)
{
    // Only the first row on the channel is deleted; its result is the answer.
    for (const Spr88Row &row : rows)
        if (row.channel == channel)
            return DeleteRow(row.key);
    return false;
}

bool Spr88Batch::DeleteAll()
{
    // An empty batch needs no statement and counts as deleted.
    if (BatchIDs.isEmpty())
        return true;
    QVariantList values;
    const QString list = keyList(values);
    if (!dmPublic->ExecSQL(QStringLiteral("delete from T_VRESULT where VRESULTID in (") + list + QLatin1Char(')'), true,
                           values))
        return false;
    BatchIDs.clear();
    return true;
}

void Spr88Batch::Reset()
{
    ControlChannel.clear();
    BatchIDs.clear();
    BatchActive = false;
}

bool Spr88Batch::ChannelUsed(const QString &channel) const
{
    QVariantList values;
    const QString list = keyList(values);
    // The channel is bound after the keys so the values follow the order of the placeholders.
    values << channel;
    return dmPublic->Scalar(QStringLiteral("select count(VRESULTID) as ct from T_VRESULT where VRESULTID in (") + list
                                + QStringLiteral(") and Channel = ?"),
                            values)
               .toInt()
        > 0;
}

std::optional<QStringList> Spr88Batch::Receive(const QList<Spr88Row> &rows, const QVector<double> &data)
{
    // A failed second reading leaves ReadingStep at 1, so the next array is taken as the second
    // reading again.
    return ReadingStep == 0 ? firstReading(rows, data) : secondReading(rows, data);
}

std::optional<QStringList> Spr88Batch::firstReading(const QList<Spr88Row> &rows, const QVector<double> &data)
{
    QStringList memo{QStringLiteral("第一次读取吸光度")};
    QVector<double> first;
    for (const Spr88Row &row : rows) {
        const auto a = sprAbsorbance(data, row.channel);
        if (!a)
            return std::nullopt;
        first << *a;
        memo << row.channel + QStringLiteral("通道DAT:") + NumberText::general(*a);
    }
    const auto control = sprAbsorbance(data, ControlChannel);
    if (!control)
        return std::nullopt;
    // State is written only after every sample channel and the control were found, so a failed
    // reading changes nothing.
    FirstAbsorbances = first;
    ControlAbsorbance = *control;
    memo << QStringLiteral("对照：") + NumberText::general(*control);
    ReadingStep = 1;
    return memo;
}

std::optional<QStringList> Spr88Batch::secondReading(const QList<Spr88Row> &rows, const QVector<double> &data)
{
    const auto control = sprAbsorbance(data, ControlChannel);
    // Row i is paired with FirstAbsorbances[i], so rows must come in the same order and number as
    // in the first reading.
    if (!control || FirstAbsorbances.size() != rows.size())
        return std::nullopt;
    QStringList memo{QStringLiteral("第二次读取吸光度")};
    // The rates are stored together or not at all.
    Savepoint work(dmPublic->Database(), QStringLiteral("spr88rates"));
    if (!work.isActive())
        return std::nullopt;
    for (int i = 0; i < rows.size(); ++i) {
        const auto a = sprAbsorbance(data, rows[i].channel);
        if (!a)
            return std::nullopt;
        // When the control's drop is 0, no rate comes back; the row keeps its old RATE, but its
        // memo line is still written.
        if (const auto rate = Spr88Rules::Rate(ControlAbsorbance, *control, FirstAbsorbances[i], *a))
            if (!dmPublic->ExecSQL(QStringLiteral("update T_VRESULT set RATE = ? where VRESULTID = ?"), false,
                                   {*rate, rows[i].key}))
                return std::nullopt;
        memo << rows[i].channel + QStringLiteral("通道DAT:") + NumberText::general(*a);
    }
    if (!work.commit())
        return std::nullopt;
    // After the commit, ControlAbsorbance holds the control's drop (first reading minus second)
    // instead of its first reading.
    ControlAbsorbance = ControlAbsorbance - *control;
    memo << QStringLiteral("对照：") + NumberText::general(*control);
    // The keys stay in BatchIDs, but the next Add starts a new batch because the batch is no
    // longer active.
    BatchActive = false;
    ReadingStep = 0;
    return memo;
}

std::optional<int> Spr88Batch::StoreResultLine(const QString &text)
{
    const auto line = Spr88Rules::ParseLine(text);
    if (!line) {
        Mylog::WriteQuietly(QStringLiteral("SPR-88 line without a rate: ") + text, QStringLiteral("SPR88Data"));
        return std::nullopt;
    }
    // A species name not yet known is added here, before the result row is inserted.
    const QString species = Spr88Rules::SpeciesKey(line->species);
    QSqlQuery q(dmPublic->Database());
    if (!TdmPublic::ExecBound(q,
                              QStringLiteral("insert into T_VRESULT (SampleNo,SpecialsID,CHECKUNIT,RATE,TIMEDO,"
                                             "PROVIDERTYPE,Channel) values (?,?,?,?,?,'SPR88',?)"),
                              {CheckResultRules::NextSampleNumber(4), species, line->unit, line->rate,
                               DateText::Format(Clock::now()), line->channel})) {
        Mylog::WriteQuietly(QStringLiteral("SPR-88 line not stored: ") + text, QStringLiteral("SPR88Data"));
        return std::nullopt;
    }
    const int key = q.lastInsertId().toInt();
    // Unlike Add, the new key is appended to whatever keys the batch already holds.
    BatchIDs << key;
    BatchActive = true;
    return key;
}
