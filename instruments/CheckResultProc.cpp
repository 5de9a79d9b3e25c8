/*
 * Reads and writes the check results of T_VRESULT and the automatic saves of T_AUTOSAVE_VRESULT
 * through dmPublic's connection, and hands out sample numbers. The record methods first put the
 * caller's record into record_ and build their statements from it. LoadDefaults fills record_
 * field by field, and both loaders copy record_ back into the caller's result. Each column binds
 * its text either as it stands or trimmed with NULL for nothing. Numbers are bound in general form
 * on insert and rounded to two decimals on update, and moments as DateText texts or NULL. Lookups
 * go through select and firstValue, which log failures quietly so that each method can return
 * early.
 */
#include "instruments/CheckResultProc.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// A text written as it is, quotes and blanks included; an empty text stays an empty text, not NULL.
QVariant asIs(const QString &text)
{
    // A null QString would bind as SQL NULL; it is replaced here so that the column receives an
    // empty text instead.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// A text trimmed, or NULL when nothing is left.
QVariant textOrNull(const QString &text)
{
    const QString t = text.trimmed();
    // For example "  ab " binds as "ab", and "   " binds as NULL.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// What the insert stores for a number: its general form (15 significant digits) read back.
QVariant general(double value)
{
    // Writing the number out and reading it back drops digits the text does not show, so 0.1 + 0.2
    // binds as 0.3; a text that does not parse leaves the value unchanged.
    return NumberText::toDouble(NumberText::general(value)).value_or(value);
}

// What the update stores for a number: two decimals.
QVariant twoDecimals(double value)
{
    // For example 3.14159 binds as 3.14.
    return NumberText::rounded(value, 2);
}

QVariant dateTimeOrNull(const QDateTime &moment)
{
    // An invalid moment, such as an empty date field, binds as NULL.
    return moment.isValid() ? QVariant(DateText::Format(moment)) : QVariant();
}

QVariant dateOrNull(const QDateTime &moment)
{
    // Only the day is stored; the time of day is dropped.
    return moment.isValid() ? QVariant(DateText::FormatDate(moment.date())) : QVariant();
}

QDateTime storedDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    // A text that DateText::Parse rejects also gives an invalid moment, just as NULL does.
    return DateText::Parse(value.toString()).value_or(QDateTime());
}

// Runs a select on the calling thread's connection; false (and logged under `category`) on failure.
bool select(QSqlQuery &q, const QString &sql, const QVariantList &params, const QString &category, QString *error)
{
    // A fresh query replaces whatever q held, so callers may pass a default-constructed one.
    q = QSqlQuery(dmPublic->Database());
    bool ok = q.prepare(sql);
    if (ok) {
        // Parameters are bound by position, in the order of the statement's ? marks.
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        ok = q.exec();
    }
    // The same text goes to the caller, when asked for, and to the quiet log.
    if (!ok) {
        const QString text = q.lastError().text();
        if (error)
            *error = text;
        Mylog::WriteQuietly(text, category);
    }
    return ok;
}

// The first column of the first row, or an empty text when there is no row; nullopt when the statement failed.
std::optional<QString> firstValue(const QString &sql, const QVariantList &params, const QString &category)
{
    QSqlQuery q;
    if (!select(q, sql, params, category, nullptr))
        return std::nullopt;
    // An empty text stands for no row as well as for a NULL or empty first column; callers cannot
    // tell these apart.
    return q.next() ? q.value(0).toString() : QString();
}

// The key of the dictionary row named by the remembered name, else of the table's first row.
std::optional<QString> keyByName(const QString &table, const QString &keyColumn, const QString &nameColumn,
                                 const QString &name)
{
    const auto byName = firstValue(QStringLiteral("select ") + keyColumn + QStringLiteral(" from ") + table +
                                       QStringLiteral(" where ") + nameColumn + QStringLiteral(" = ?"),
                                   {name}, QStringLiteral("ExecSQLError"));
    // Only an empty result falls back: a failed statement is returned as nullopt, and a found key
    // as it stands.
    if (!byName || !byName->isEmpty())
        return byName;
    // Without an order the fallback is whichever row the database yields first; an empty table
    // gives an empty key.
    return firstValue(QStringLiteral("select ") + keyColumn + QStringLiteral(" from ") + table +
                          QStringLiteral(" limit 1"),
                      {}, QStringLiteral("ExecSQLError"));
}

// The key and the name of the dictionary row named by the remembered name, else of the table's first row; nullopt
// when a statement failed.
std::optional<std::pair<QString, QString>> rememberedEntry(const QString &table, const QString &keyColumn,
                                                           const QString &nameColumn, const QString &remembered)
{
    const auto key = keyByName(table, keyColumn, nameColumn, remembered);
    if (!key)
        return std::nullopt;
    // The name is read back by key, so a fallback key comes with its own name rather than the
    // remembered one; an empty table yields an empty key and an empty name.
    const auto name = firstValue(QStringLiteral("select ") + nameColumn + QStringLiteral(" from ") + table +
                                     QStringLiteral(" where ") + keyColumn + QStringLiteral(" = ?"),
                                 {*key}, QStringLiteral("ExecSQLError"));
    if (!name)
        return std::nullopt;
    return std::pair{*key, *name};
}

}  // namespace

void TCheckResultProc::LoadDefaults(ResultRecord &result)
{
    // Each remembered text comes from the "AutoFillResultText" settings.
    auto setting = [](const char *name) {
        return MyReg::ReadString(QStringLiteral("AutoFillResultText"), QLatin1String(name), false, QString());
    };
    // record_ is not reset here, so fields from an earlier load that are not set below keep their
    // values.
    record_.UserID = MyApp::UserID();

    const auto specials = rememberedEntry(QStringLiteral("T_SPECIALS"), QStringLiteral("SpecialsID"),
                                          QStringLiteral("Specials"), setting("Specials"));
    // On a failed lookup the caller's result is left untouched, while record_ may already hold
    // part of the defaults.
    if (!specials)
        return;
    record_.SpecialsID = specials->first;
    record_.Specials = specials->second;

    // The producing place is remembered under the setting "Habitat".
    const auto place = rememberedEntry(QStringLiteral("T_PRODUCEPLACE"), QStringLiteral("ProducePlaceID"),
                                       QStringLiteral("ProducePlace"), setting("Habitat"));
    if (!place)
        return;
    record_.ProducePlaceID = place->first;
    record_.ProducePlace = place->second;

    record_.Company = setting("InspectedCompany");
    record_.Producer = setting("Producer");
    record_.BarCode = setting("BarCode");
    record_.CheckUnit = setting("CheckUnit");
    // Every call draws a new GUID, so two default records never share one.
    record_.VResultGUID = MyApp::NewGuidString();
    // Reached only when both dictionary lookups succeeded.
    result = record_;
}

void TCheckResultProc::LoadResult(int vresultId, ResultRecord &result)
{
    // Left joins let a result load even when its dictionary rows are gone; the joined names then
    // read as empty.
    const QString sql = QStringLiteral(
        "select a.*, b.Specials, c.ProducePlace, d.UseUnitName from T_VRESULT a "
        "left join T_SPECIALS b on a.SpecialsID = b.SpecialsID "
        "left join T_PRODUCEPLACE c on a.ProducePlaceID = c.ProducePlaceID "
        "left join T_UseUnit d on a.UseUnitID = d.UseUnitID where a.VRESULTID = ?");
    QSqlQuery q;
    bool ok = select(q, sql, {vresultId}, QStringLiteral("ExecSQLError"), nullptr);
    // A query that succeeds but finds no row counts as a failure, just as a failed statement does.
    if (ok && !q.next()) {
        // A row deleted meanwhile: the caller must not edit a row that is not there.
        Mylog::WriteQuietly(QStringLiteral("no result row %1").arg(vresultId), QStringLiteral("ExecSQLError"));
        ok = false;
    }
    if (ok) {
        const QSqlRecord row = q.record();
        // A missing or NULL column reads as an empty text, 0 or an invalid moment.
        auto text = [&](const char *column) { return row.value(QLatin1String(column)).toString(); };
        auto number = [&](const char *column) { return row.value(QLatin1String(column)).toDouble(); };
        auto whole = [&](const char *column) { return row.value(QLatin1String(column)).toInt(); };
        auto date = [&](const char *column) { return storedDate(row.value(QLatin1String(column))); };
        // Reset first, so that no field of an earlier record survives into this one.
        record_ = ResultRecord();
        record_.VResultID = whole("VRESULTID");
        record_.SpecialsID = text("SpecialsID");
        record_.Specials = text("Specials");
        record_.ProducePlaceID = text("ProducePlaceID");
        record_.ProducePlace = text("ProducePlace");
        record_.UserID = text("UserID");
        record_.CheckUnit = text("CHECKUNIT");
        record_.Rate = number("RATE");
        record_.TimeDo = date("TIMEDO");
        record_.Producer = text("PRODUCER");
        record_.ProduceDate = date("PRODUCEDATE");
        record_.BarCode = text("BARCODE");
        record_.ICTNames = text("ICTNames");
        record_.Company = text("COMPANY");
        record_.ProviderType = text("PROVIDERTYPE");
        record_.Channel = text("Channel");
        record_.SongJianDate = date("SONGJIANDATE");
        record_.SongJianBaseNum = number("SONGJIANBASENUM");
        record_.UseUnitID = whole("UseUnitID");
        record_.UseUnitName = text("UseUnitName");
        record_.Descript = text("Descript");
        record_.RecheckNo = text("RecheckNo");
        record_.SampleNo = text("SampleNo");
        record_.VResultGUID = text("VResultGUID");
        record_.DealWithResult = text("DealWithResult");
        record_.DealWithAmount = number("DealWithAmount");
        record_.DealWithUnitID = whole("DealWithUnitID");
        record_.InspectedCompanyNo = text("InspectedCompanyNo");
        record_.InspectedAddr = text("InspectedAddr");
        record_.Farmer = text("Farmer");
        record_.CheckMode = text("CheckMode");
        // The deal-with unit's name needs its own lookup because the join above names UseUnitID's
        // unit. No row gives an empty name, but a failed statement fails the whole load.
        const auto unit = firstValue(QStringLiteral("select UseUnitName from T_UseUnit where UseUnitID = ?"),
                                     {record_.DealWithUnitID}, QStringLiteral("ExecSQLError"));
        ok = unit.has_value();
        if (ok)
            record_.DealWithUnitName = *unit;
    }
    // VResultID -1 tells the caller the load failed; the other fields may still hold what was
    // read.
    if (!ok)
        record_.VResultID = -1;
    // The result is assigned on failure too, so callers must check VResultID.
    result = record_;
}

bool TCheckResultProc::InsertResult(ResultRecord &result)
{
    record_ = result;
    const ResultRecord &r = record_;
    const QString sql = QStringLiteral(
        "INSERT INTO T_VRESULT(Channel, SpecialsID, ProducePlaceID, UserID, CHECKUNIT, RATE, TIMEDO, PRODUCER, "
        "PRODUCEDATE, BARCODE, COMPANY, ICTNames, PROVIDERTYPE, SONGJIANDATE, SONGJIANBASENUM, UseUnitID, Descript, "
        "RecheckNo, SampleNo, VResultGUID, DealWithResult, DealWithAmount, DealWithUnitID, InspectedCompanyNo, "
        "InspectedAddr, Farmer, CheckMode) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The order must match the column list. Channel, the two dictionary keys, UserID and
    // ProviderType are stored as they stand; other texts are trimmed or NULL.
    const QVariantList params{asIs(r.Channel),
                              asIs(r.SpecialsID),
                              asIs(r.ProducePlaceID),
                              asIs(r.UserID),
                              textOrNull(r.CheckUnit),
                              general(r.Rate),
                              dateTimeOrNull(r.TimeDo),
                              textOrNull(r.Producer),
                              dateTimeOrNull(r.ProduceDate),
                              textOrNull(r.BarCode),
                              textOrNull(r.Company),
                              textOrNull(r.ICTNames),
                              asIs(r.ProviderType),
                              dateOrNull(r.SongJianDate),
                              general(r.SongJianBaseNum),
                              r.UseUnitID,
                              textOrNull(r.Descript),
                              textOrNull(r.RecheckNo),
                              textOrNull(r.SampleNo),
                              textOrNull(r.VResultGUID),
                              textOrNull(r.DealWithResult),
                              general(r.DealWithAmount),
                              r.DealWithUnitID,
                              textOrNull(r.InspectedCompanyNo),
                              textOrNull(r.InspectedAddr),
                              textOrNull(r.Farmer),
                              textOrNull(r.CheckMode)};
    if (!dmPublic->ExecSQL(sql, true, params))
        return false;
    // The id of the row this connection just inserted (a worker inserting meanwhile cannot interfere).
    record_.VResultID = dmPublic->Scalar(QStringLiteral("select last_insert_rowid()")).toInt();
    // Only the new id is written back into the caller's record.
    result.VResultID = record_.VResultID;
    return true;
}

bool TCheckResultProc::UpdateResult(const ResultRecord &result)
{
    record_ = result;
    const ResultRecord &r = record_;
    const QString sql = QStringLiteral(
        "UPDATE T_VRESULT SET Channel=?, SpecialsID=?, ProducePlaceID=?, CHECKUNIT=?, RATE=?, TIMEDO=?, PRODUCER=?, "
        "PRODUCEDATE=?, BARCODE=?, COMPANY=?, ICTNames=?, SONGJIANDATE=?, SONGJIANBASENUM=?, UseUnitID=?, "
        "Descript=?, RecheckNo=?, SampleNo=?, UserID=?, VResultGUID=?, DealWithResult=?, DealWithAmount=?, "
        "DealWithUnitID=?, InspectedCompanyNo=?, InspectedAddr=?, Farmer=?, CheckMode=? WHERE VRESULTID=?");
    // Unlike the insert, numbers are rounded to two decimals, UserID is trimmed or NULL,
    // ProviderType is left unchanged, and VResultID comes last for the WHERE.
    const QVariantList params{asIs(r.Channel),
                              asIs(r.SpecialsID),
                              asIs(r.ProducePlaceID),
                              textOrNull(r.CheckUnit),
                              twoDecimals(r.Rate),
                              dateTimeOrNull(r.TimeDo),
                              textOrNull(r.Producer),
                              dateTimeOrNull(r.ProduceDate),
                              textOrNull(r.BarCode),
                              textOrNull(r.Company),
                              textOrNull(r.ICTNames),
                              dateOrNull(r.SongJianDate),
                              twoDecimals(r.SongJianBaseNum),
                              r.UseUnitID,
                              textOrNull(r.Descript),
                              textOrNull(r.RecheckNo),
                              textOrNull(r.SampleNo),
                              textOrNull(r.UserID),
                              textOrNull(r.VResultGUID),
                              textOrNull(r.DealWithResult),
                              twoDecimals(r.DealWithAmount),
                              r.DealWithUnitID,
                              textOrNull(r.InspectedCompanyNo),
                              textOrNull(r.InspectedAddr),
                              textOrNull(r.Farmer),
                              textOrNull(r.CheckMode),
                              r.VResultID};
    if (!dmPublic->ExecSQL(sql, true, params))
        return false;
    // changes() counts the rows this connection's last statement touched; "0" means no row had
    // this id.
    if (dmPublic->Scalar(QStringLiteral("select changes()")) != QLatin1String("0"))
        return true;
    // The row was deleted meanwhile (another window, an old-data purge): saying "saved" would lose the edit.
    Mylog::WriteQuietly(QStringLiteral("no result row %1").arg(r.VResultID), QStringLiteral("ExcelSQLQueryError"));
    // The user is warned as well as the log, and false is returned, so the edit is not taken as
    // saved.
    MyApp::ShowWarning(QStringLiteral("要修改的检测记录已不存在，修改没有保存！"));
    return false;
}

bool TCheckResultProc::AutoSaveResult(const ResultRecord &result, int indexNo)
{
    record_ = result;
    const ResultRecord &r = record_;
    // The number, the duplicate test and the insert are one piece of work: two savers cannot take one number.
    Savepoint work(dmPublic->Database(), QStringLiteral("autosave"));
    // The savepoint could not be opened; nothing has been written yet.
    if (!work.isActive()) {
        Mylog::WriteQuietly(work.errorText(), QStringLiteral("ExcelSQLQueryError"));
        return false;
    }
    // Rows of the same day count from the day's start up to, but not including, the next day's
    // start, and only for the same provider.
    const QDate day = r.TimeDo.date();
    const auto highest = firstValue(
        QStringLiteral("select max(IndexNo) from T_AUTOSAVE_VRESULT where TIMEDO >= ? and TIMEDO < ? "
                       "and PROVIDERTYPE = ?"),
        {DateText::FormatDate(day), DateText::FormatDate(day.addDays(1)), asIs(r.ProviderType)},
        QStringLiteral("ExecSQLQueryError"));
    if (!highest)
        return false;
    // An empty day makes max() NULL, which reads as an empty text, then 0, so numbering starts at
    // 1. PR202 keeps the caller's indexNo.
    if (r.ProviderType.str() != QLatin1String("PR202"))
        indexNo = NumberText::toIntOr(*highest, 0) + 1;

    // A duplicate is a row with the same channel, rate in general form, moment and provider.
    const auto same = firstValue(
        QStringLiteral("select count(*) as c from T_AUTOSAVE_VRESULT where Channel = ? and RATE = ? and TIMEDO = ? "
                       "and PROVIDERTYPE = ?"),
        {asIs(r.Channel), general(r.Rate), dateTimeOrNull(r.TimeDo), asIs(r.ProviderType)},
        QStringLiteral("ExecSQLQueryError"));
    if (!same)
        return false;
    // A duplicate counts as saved: true is returned without inserting and without committing.
    if (*same != QLatin1String("0"))
        return true;

    if (!dmPublic->ExecSQL(QStringLiteral("INSERT INTO T_AUTOSAVE_VRESULT(IndexNo, Channel, UserID, RATE, TIMEDO, "
                                          "PROVIDERTYPE) VALUES(?,?,?,?,?,?)"),
                           true,
                           {indexNo, asIs(r.Channel), asIs(r.UserID), general(r.Rate), dateTimeOrNull(r.TimeDo),
                            asIs(r.ProviderType)}))
        return false;
    // The save succeeds only if the commit does.
    return work.commit();
}

QString TCheckResultProc::NextSampleNo(int width, int extra)
{
    // Every sample number of a month begins with the same four-character prefix taken from the
    // clock.
    const QString prefix = Clock::now().toString(QStringLiteral("yyMM"));
    // Only numbers whose serial part is digits count: one odd number must not restart the serial at 1.
    const auto highest = firstValue(
        QStringLiteral("select max(substr(SampleNo, 1, ?)) from T_VRESULT where SampleNo like ? "
                       "and substr(SampleNo, 5, ?) not glob '*[^0-9]*'"),
        {width + 4, prefix + QString(width + extra, QLatin1Char('_')), width}, QStringLiteral("ExecSQLQueryError"));
    qint64 serial = 1;
    // A failed statement, no matching number, or a serial that does not parse all leave the serial
    // at 1.
    if (highest && !highest->isEmpty()) {
        if (const auto n = NumberText::toInteger(highest->mid(4, width)))
            serial = *n + 1;
    }
    // Padding sets only a minimum width: with width 3, serial 43 becomes "043" and serial 1000 is
    // written in full; any extra characters are never added.
    return prefix + QStringLiteral("%1").arg(serial, width, 10, QLatin1Char('0'));
}
