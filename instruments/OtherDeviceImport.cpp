/*
 * Reads mapped columns of an export file row by row into T_VRESULT and adds unknown dictionary
 * entries along the way. ParseLabel, ReadFieldMap and AccessTable turn a device's menu label into
 * its code, field map and Access table. Importer resolves the map against the file's columns;
 * importRow then reads each row, fills defaults, resolves names to ids through per-import caches,
 * and either skips the row as existing or inserts it. Import writes rows in savepoint groups and
 * commits the open group even when an exception ends the run. On failure otherDeviceRun throws,
 * while otherDeviceExec logs and returns false.
 */
#include "instruments/OtherDeviceImport.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/Savepoint.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace OtherDevice {

namespace {

const QString EquipmentsFile = QStringLiteral("Equipments.ini");

// Each query uses a new QSqlQuery on the shared connection. A failed statement becomes an
// AppError, which Import passes on to its caller.
QSqlQuery otherDeviceRun(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(dmPublic->Database());
    if (!TdmPublic::ExecBound(q, sql, params))
        throw AppError(q.lastError().text());
    return q;
}

// The first column of the first row, or nullopt when there is none.
std::optional<QString> otherDeviceFirst(const QString &sql, const QVariantList &params)
{
    // A row whose first value is NULL, as max() gives on an empty table, still yields a string,
    // just an empty one, not nullopt.
    QSqlQuery q = otherDeviceRun(sql, params);
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Failure is logged under "LoadExcelError" and returned as false, so the caller can go on without
// the new entry.
bool otherDeviceExec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(dmPublic->Database());
    if (!TdmPublic::ExecBound(q, sql, params)) {
        Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("LoadExcelError"));
        return false;
    }
    return true;
}

// A key made of the time in `format` that no row of `table` has yet: the next free millisecond when two rows are
// added within one.
QString freeTimeKey(const QString &format, const QString &table, const QString &column)
{
    QDateTime moment = Clock::now();
    // Each step costs one query. If 12:00:00.123 is taken, 12:00:00.124 is tried next, for up to
    // 100000 ms past the start.
    for (int step = 0; step < 100000; ++step, moment = moment.addMSecs(1)) {
        const QString key = moment.toString(format);
        if (!otherDeviceFirst(QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + column +
                                  QStringLiteral(" = ?"),
                              {key}))
            return key;
    }
    throw AppError(QStringLiteral("no free key in ") + table);
}

QVariant textOrNull(const std::optional<QString> &text)
{
    // Both nullopt and empty text become a null value, so blank cells are stored as NULL.
    return text && !text->isEmpty() ? QVariant(*text) : QVariant();
}

}  // namespace

DeviceLabel ParseLabel(const QString &label)
{
    // The name ends at the first "(" and the code at the last ")". "Dev(A1)" and "Dev(A1" both
    // give "Dev" and "A1"; a label without "(" gives two empty texts.
    const qsizetype open = label.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    const qsizetype close = label.lastIndexOf(QLatin1Char(')'));
    return {label.left(open), close > open ? label.mid(open + 1, close - open - 1) : label.mid(open + 1)};
}

FieldMap ReadFieldMap(const QString &deviceName)
{
    FieldMap map;
    if (deviceName.isEmpty())
        return map;
    for (const QString &line : MyReg::ReadIniSection(deviceName, EquipmentsFile)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Keys and values are trimmed. A repeated key is kept as a further entry, but mapped never
        // reaches it because it takes the first match.
        if (eq > 0)
            map << std::make_pair(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return map;
}

QString AccessTable(const QString &deviceName)
{
    return MyReg::ReadIniString(QStringLiteral("LoadAccess"), deviceName, EquipmentsFile, QString());
}

QString StoredTime(const QString &text)
{
    // Text that DateText::ReadStored accepts is kept as written, cut to its first ten characters
    // when its time is midnight. Other text goes through the general parser and is formatted anew.
    if (const auto stored = DateText::ReadStored(text))
        return stored->second == QTime(0, 0) ? text.left(10) : text;
    const auto moment = DateText::Parse(text);
    if (!moment || !moment->isValid())
        return {};
    return moment->time() == QTime(0, 0) ? DateText::FormatDate(moment->date()) : DateText::Format(*moment);
}

QString FinalText(const Counts &counts)
{
    return QStringLiteral("数据导入完毕，共有") + QString::number(counts.imported) + QStringLiteral("条数据被导入;") +
           QStringLiteral("\r\n") + QString::number(counts.handled - counts.imported) + QStringLiteral("条数据已经存在！");
}

Importer::Importer(FieldMap map, QString code) : map_(std::move(map)), code_(std::move(code)) {}

std::optional<QString> Importer::mapped(const TMemDataSet &file, int row, const char *target) const
{
    // Targets match regardless of case, and the first match wins. The text is trimmed, so a blank
    // cell gives an empty text, not nullopt.
    for (qsizetype i = 0; i < map_.size(); ++i)
        if (map_[i].first.compare(QLatin1String(target), Qt::CaseInsensitive) == 0)
            return file.value(row, sources_.value(i, -1)).trimmed();
    return std::nullopt;
}

QString Importer::speciesId(const QString &name)
{
    if (const auto it = species_.constFind(name); it != species_.constEnd())
        return *it;
    if (const auto id = otherDeviceFirst(QStringLiteral("select SpecialsID from T_SPECIALS where Specials = ?"), {name}))
        return species_[name] = *id;
    // New species go under the little kind "其它类", or under no kind when that one is missing.
    const QString little =
        otherDeviceFirst(QStringLiteral("select LittleKindID from T_LittleKind where LittleKind = ?"),
                         {QStringLiteral("其它类")})
            .value_or(QString());
    // New ids continue the five-digit range that starts with 1: a highest stored 10042 gives
    // 10043, and none gives 10000. The number doubles as the sort key.
    const QString highest = otherDeviceFirst(QStringLiteral("select max(cast(SpecialsID as integer)) from T_SPECIALS "
                                                            "where SpecialsID glob '1[0-9][0-9][0-9][0-9]'"),
                                             {})
                                .value_or(QString());
    const int number = highest.isEmpty() ? 10000 : highest.toInt() + 1;
    const QString id = QString::number(number);
    // A failed insert here throws, unlike the user and place additions, which only log.
    otherDeviceRun(QStringLiteral("insert into T_SPECIALS (SpecialsID, LittleKindID, Specials, IsLock, SpecialsSort) "
                                  "values (?, ?, ?, 0, ?)"),
                   {id, little.isEmpty() ? QVariant() : QVariant(little), name, number});
    return species_[name] = id;
}

QString Importer::userId(const QString &name)
{
    if (const auto it = users_.constFind(name); it != users_.constEnd())
        return *it;
    if (const auto id = otherDeviceFirst(QStringLiteral("select UserID from T_USERINFO where UserName = ?"), {name}))
        return users_[name] = *id;
    // No usable password: the name comes from a file, and an empty password would let anyone log in with it.
    const QString id = freeTimeKey(QStringLiteral("yyMMddhhmmsszzz"), QStringLiteral("T_USERINFO"),
                                   QStringLiteral("UserID"));
    // If the insert fails, the result is an empty id, which the row stores as NULL.
    if (!otherDeviceExec(QStringLiteral("insert into T_USERINFO (UserID, UserName, UserCode, Password, IsLock) "
                                        "values (?, ?, ?, ?, 0)"),
                         {id, name, name, PasswordHash::Unusable()}))
        return {};
    return users_[name] = id;
}

QString Importer::checkUnit(const QString &text)
{
    if (const auto it = units_.constFind(text); it != units_.constEnd())
        return *it;
    // The result is cached even when empty, so a text that no unit matches is looked up only once
    // per import.
    return units_[text] = findCheckUnit(text);
}

QString Importer::findCheckUnit(const QString &text)
{
    // The first choice is any unit whose name contains the text, compared in lower case. After
    // that comes the unit whose id is the station id, then the table's first unit, and otherwise
    // empty.
    if (const auto unit = otherDeviceFirst(
            QStringLiteral("select CheckUnit from T_CHECKUNIT where instr(lower(CheckUnit), lower(?)) > 0 limit 1"),
            {text}))
        return *unit;
    if (const auto unit = otherDeviceFirst(QStringLiteral("select CheckUnit from T_CHECKUNIT where CheckUnitID = ?"),
                                           {MyApp::StationID(0)}))
        return *unit;
    return otherDeviceFirst(QStringLiteral("select CheckUnit from T_CHECKUNIT limit 1"), {}).value_or(QString());
}

QString Importer::placeId(const QString &name)
{
    if (const auto it = places_.constFind(name); it != places_.constEnd())
        return *it;
    if (const auto id =
            otherDeviceFirst(QStringLiteral("select ProducePlaceID from T_PRODUCEPLACE where ProducePlace = ?"), {name}))
        return places_[name] = *id;
    // The new sort is the highest stored sort plus one, or 1 when the table is empty. The id is
    // "1" followed by the sort padded to three digits: sort 7 gives "1007" and sort 1234 gives
    // "11234".
    const int sort =
        NumberText::toIntOr(otherDeviceFirst(QStringLiteral("select max(PlaceSort) from T_PRODUCEPLACE"), {})
                                .value_or(QString()),
                            0) +
        1;
    const QString id = QStringLiteral("1") + QStringLiteral("%1").arg(sort, 3, 10, QLatin1Char('0'));
    if (!otherDeviceExec(QStringLiteral("insert into T_PRODUCEPLACE (ProducePlaceID, ProducePlace, ProducePlaceType, "
                                        "PlaceSort, IsLock) values (?, ?, 1, ?, 0)"),
                         {id, name, sort}))
        return {};
    return places_[name] = id;
}

void Importer::ensureCompany(const QString &name)
{
    if (companies_.contains(name))
        return;
    if (otherDeviceFirst(QStringLiteral("select 1 from T_INSPECTEDCOMPANY where CompanyName = ?"), {name})) {
        companies_.insert(name);
        return;
    }
    // Only the company's presence matters to the row, since no id is kept. Unlike users and
    // places, a failed insert here throws.
    const QString id = freeTimeKey(QStringLiteral("yyyyMMddhmmsszzz"), QStringLiteral("T_INSPECTEDCOMPANY"),
                                   QStringLiteral("INSPECTEDCOMPANYID"));
    otherDeviceRun(QStringLiteral("insert into T_INSPECTEDCOMPANY (INSPECTEDCOMPANYID, CompanyName) values (?, ?)"),
                   {id, name});
    companies_.insert(name);
}

QVariant Importer::producerAddress(const QString &producer)
{
    if (const auto it = addresses_.constFind(producer); it != addresses_.constEnd())
        return *it;
    // The result is cached and bound as it is, and it is empty when the producer has no row.
    return addresses_[producer] =
               otherDeviceFirst(QStringLiteral("select ADDRESS from T_Producer where PRODUCERNAMES = ?"), {producer})
                   .value_or(QString());
}

Counts Importer::Import(const TMemDataSet &file, const QList<int> &rows)
{
    // Resolving every column first means a missing one throws before any row is written.
    // Afterwards sources_[i] is the file column of map_[i], as mapped expects.
    sources_.clear();
    for (const auto &[target, source] : map_) {
        sources_ << file.fieldIndex(source);
        if (sources_.last() < 0)
            throw AppError(QStringLiteral("the file has no column \"%1\" (mapped to %2)").arg(source, target));
    }
    // Names are remembered within one import only: the dictionaries and settings may change between two.
    species_.clear();
    users_.clear();
    units_.clear();
    places_.clear();
    addresses_.clear();
    companies_.clear();
    // The two statements of every row, prepared once for the file.
    BulkStatement existing(dmPublic->Database(),
                           QStringLiteral("select SpecialsID from T_VRESULT where SampleNo = ? and ProviderType = ? "
                                          "and TimeDo = ? and SpecialsID = ? and Company = ? and Rate = ?"));
    BulkStatement insert(dmPublic->Database(),
                         QStringLiteral("insert into T_VRESULT (SpecialsID, SampleNo, ProducePlaceID, UserID, "
                                        "CheckUnit, Rate, TimeDo, Producer, ProduceAddress, ProduceDate, BarCode, "
                                        "Company, ICTNames, ProviderType, IsSend) "
                                        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Counts counts;
    // Rows are written in groups, each whole or absent (see RowsPerTransaction). A row that ends the import keeps
    // the rows before it: the open group is committed before the error goes on.
    std::optional<Savepoint> group;
    // Commits and closes the open group, if there is one. A failed commit throws with the
    // savepoint's error text.
    const auto commitGroup = [&] {
        if (group && !group->commit())
            throw AppError(group->errorText());
        group.reset();
    };
    try {
        for (qsizetype n = 0; n < rows.size(); ++n) {
            if (!group) {
                // A group opens at the first row after each commit. If it fails to open, it is
                // reset before the throw so that the catch does not commit it.
                group.emplace(dmPublic->Database(), QStringLiteral("otherdevice"), Savepoint::Start::Immediate);
                if (!group->isActive()) {
                    const QString error = group->errorText();
                    group.reset();
                    throw AppError(error);
                }
            }
            importRow(file, rows[n], existing, insert, counts);
            // With 500 rows per group, the first commit follows the 500th row. A file of 1201 rows
            // commits groups of 500, 500 and 201, the last one at the final commitGroup.
            if ((n + 1) % RowsPerTransaction == 0)
                commitGroup();
        }
        commitGroup();
    } catch (...) {
        // The open group's rows before the failing one are committed, and then the original
        // exception goes on.
        if (group)
            group->commit();
        throw;
    }
    return counts;
}

void Importer::importRow(const TMemDataSet &file, int row, BulkStatement &existing, BulkStatement &insert,
                         Counts &counts)
{
    // A blank mapped cell takes the default, just like an unmapped target.
    const auto orDefault = [&](const char *target, const QString &def) {
        const auto text = mapped(file, row, target);
        return text && !text->isEmpty() ? *text : def;
    };
    const QString species = speciesId(orDefault("SPECIALSID", QStringLiteral("其它")));
    const QString user = userId(orDefault("USERS", QStringLiteral("普通用户")));
    // An unmapped or blank check unit is looked up as empty text.
    const QString unit = checkUnit(mapped(file, row, "checkunit").value_or(QString()));

    QVariant rate;
    if (const auto text = mapped(file, row, "rate"); text && !text->isEmpty()) {
        const auto value = NumberText::toDouble(*text);
        if (!value)
            throw AppError::InvalidNumber(*text);
        rate = *value;
    }
    QString time;
    // A mapped cell must read as a time: if StoredTime gives empty, the row throws. Only an
    // unmapped target falls back to the clock.
    if (const auto text = mapped(file, row, "timedo")) {
        time = StoredTime(*text);
        if (time.isEmpty())
            throw AppError::InvalidDateTime(*text);
    } else {
        time = DateText::Format(Clock::now());
    }
    const auto producer = mapped(file, row, "producer");
    QVariant address;
    if (producer && !producer->isEmpty())
        address = producerAddress(*producer);
    QVariant produceDate;
    if (const auto text = mapped(file, row, "producedate"); text && !text->isEmpty()) {
        produceDate = StoredTime(*text);
        if (produceDate.toString().isEmpty())
            throw AppError::InvalidDate(*text);
    }
    const QString place = placeId(orDefault("frp_id", QStringLiteral("其它")));
    const auto company = mapped(file, row, "company");
    if (company && !company->isEmpty())
        ensureCompany(*company);
    const auto kind = mapped(file, row, "ictnames");
    // An unmapped target gives "散户", and a blank mapped cell gives NULL.
    const QVariant ictNames = kind ? textOrNull(kind) : QVariant(QStringLiteral("散户"));
    QVariant sent = 0;
    // A send flag that does not read as a whole number is stored as 0, as is an unmapped or blank
    // one.
    if (const auto text = mapped(file, row, "issend"); text && !text->isEmpty())
        sent = NumberText::toIntOr(*text, 0);
    const QVariant sampleNo = textOrNull(mapped(file, row, "SampleNo"));
    const QVariant companyValue = textOrNull(company);
    const QVariant speciesValue = species.isEmpty() ? QVariant() : QVariant(species);

    // The row is counted before the lookup, so handled includes rows found existing. FinalText
    // reports handled minus imported as existing.
    ++counts.handled;
    // Null never equals anything: a row without sample number, company or rate is never an existing one.
    if (!existing.exec({sampleNo, code_, time, speciesValue, companyValue, rate}))
        throw AppError(existing.lastError().text());
    const bool stored = existing.next();
    existing.finish();
    if (stored)
        return;
    // Values bind in the insert's column order, and empty ids become NULL.
    if (!insert.exec({speciesValue, sampleNo, place.isEmpty() ? QVariant() : QVariant(place),
                      user.isEmpty() ? QVariant() : QVariant(user), unit.isEmpty() ? QVariant() : QVariant(unit),
                      rate, time, textOrNull(producer), address, produceDate,
                      textOrNull(mapped(file, row, "barcode")), companyValue, ictNames, code_, sent}))
        throw AppError(insert.lastError().text());
    ++counts.imported;
}

}  // namespace OtherDevice
