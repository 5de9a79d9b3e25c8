/*
 * Writes a .tav export: a new SQLite file with four fixed tables filled from the rows of a list.
 * Export() asks for the file name and runs Write() as a background task. Write() builds the file
 * beside the target, creates the tables from tavTables(), lets a Filler insert the rows in one
 * transaction, and renames the file into place. Each filler reads its list through ListStatement
 * and stores rows through TavRows. TavRows turns each value into its column's stored form with
 * tavValue(), or passes SQLite's own value across where tavStoredAsItIs() says it is already in
 * that form.
 */
#include "foodcheck/TavExport.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foundation/settings/AppError.h"
#include "foundation/data/DataSet.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/PublicUnit.h"
#include "platform/DurableFile.h"
#include "platform/Presenter.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/Savepoint.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

enum class TavType { Text, Integer, Real, DateTime };

struct TavColumn {
    QString name;
    TavType type;
    int width;  // characters of a text column; 0 for a memo
};

struct TavTable {
    QString name;
    std::vector<TavColumn> columns;
};

TavColumn tavText(const char *name, int width)
{
    return {QLatin1String(name), TavType::Text, width};
}

TavColumn tavOf(const char *name, TavType type)
{
    return {QLatin1String(name), type, 0};
}

// A column of EXPORTFOODCHECK or EXPORTFOODCHECKITEM: name, type and width as in the food-check tables.
TavColumn tavLikeFoodCheck(const QVector<FoodCheck::Column> &columns, const QString &name)
{
    for (const FoodCheck::Column &c : columns) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) != 0)
            continue;
        switch (c.kind) {
        case FoodCheck::Kind::Text: return {QLatin1String(c.name), TavType::Text, c.width};
        case FoodCheck::Kind::Memo: return {QLatin1String(c.name), TavType::Text, 0};
        case FoodCheck::Kind::Integer:
        case FoodCheck::Kind::AutoNumber: return {QLatin1String(c.name), TavType::Integer, 0};
        case FoodCheck::Kind::Float: return {QLatin1String(c.name), TavType::Real, 0};
        case FoodCheck::Kind::DateTime: return {QLatin1String(c.name), TavType::DateTime, 0};
        }
    }
    // A name that the food-check columns lack becomes a text column without a width; names are
    // matched without regard to case.
    return {name, TavType::Text, 0};
}

// The order of these names is the column order of EXPORTFOODCHECK, and it is also what
// FoodCheckColumns() hands out.
const QStringList &tavFoodCheckNames()
{
    static const QStringList names{
        QStringLiteral("FoodCheckID"),    QStringLiteral("FarmID"),        QStringLiteral("GreatKind"),
        QStringLiteral("LittleKind"),     QStringLiteral("SampleName"),    QStringLiteral("CheckUser"),
        QStringLiteral("CheckDate"),      QStringLiteral("SONGJIANDATE"),  QStringLiteral("UploadDate"),
        QStringLiteral("HabitatName"),    QStringLiteral("Producer"),      QStringLiteral("ProduceDate"),
        QStringLiteral("Company"),        QStringLiteral("CompanyProperty"), QStringLiteral("Remark"),
        QStringLiteral("IsSend"),         QStringLiteral("SONGJIANBASENUM"), QStringLiteral("BillNo"),
        QStringLiteral("Model"),          QStringLiteral("CheckClass"),    QStringLiteral("Lable"),
        QStringLiteral("SampleGrade"),    QStringLiteral("SampleState"),   QStringLiteral("SampleAdress"),
        QStringLiteral("SampleAmount"),   QStringLiteral("StartCheckDate"), QStringLiteral("Environment"),
        QStringLiteral("CheckProject"),   QStringLiteral("Pursuant"),      QStringLiteral("Instrument"),
        QStringLiteral("CheckVerdict"),   QStringLiteral("Ratifier"),      QStringLiteral("Assessor"),
        QStringLiteral("weave"),          QStringLiteral("CheckType")};
    return names;
}

// This order is both the item table's column order and the select list that FoodCheck() reads
// items with, so select field i fills export column i.
const QStringList &tavItemNames()
{
    static const QStringList names{
        QStringLiteral("FoodCheckItemID"), QStringLiteral("FoodCheckID"),   QStringLiteral("CheckProject"),
        QStringLiteral("VerdictID"),       QStringLiteral("CheckStandard"), QStringLiteral("StandardValue"),
        QStringLiteral("ResultValue"),     QStringLiteral("Unit"),          QStringLiteral("Remark"),
        QStringLiteral("IsSend")};
    return names;
}

const std::vector<TavTable> &tavTables()
{
    // Built once, on first use; C++ makes the initialisation of a function-local static
    // thread-safe.
    static const std::vector<TavTable> tables = [] {
        std::vector<TavTable> t;
        t.push_back({QStringLiteral("ExportVresult"),
                     {tavOf("VRESULTID", TavType::Integer), tavText("FARMID", 30), tavText("HABITATNAME", 20),
                      tavText("VEGETABLETYPENAME", 20), tavText("SPECIALSNAME", 20), tavText("USERS", 20),
                      tavOf("RATE", TavType::Real), tavOf("TIMEDO", TavType::DateTime),
                      tavOf("UPLOADDATE", TavType::DateTime), tavText("PRODUCER", 50), tavText("PRODUCEADDRESS", 50),
                      tavOf("PRODUCEDATE", TavType::DateTime), tavText("BARCODE", 30), tavText("COMPANY", 80),
                      tavText("PROVIDERTYPE", 16), tavText("HARDWARENO", 40), tavOf("SONGJIANBASENUM", TavType::Real),
                      tavOf("SONGJIANDATE", TavType::DateTime), tavOf("SONGJIANBASEUNITID", TavType::Integer),
                      tavText("ICTNames", 20), tavText("REMARK", 0)}});
        // The two food-check tables take their types and widths from FoodCheck's column lists,
        // looked up by name.
        TavTable records{QStringLiteral("EXPORTFOODCHECK"), {}};
        for (const QString &name : tavFoodCheckNames())
            records.columns.push_back(tavLikeFoodCheck(FoodCheck::RecordColumns(), name));
        t.push_back(records);
        TavTable items{QStringLiteral("EXPORTFOODCHECKITEM"), {}};
        for (const QString &name : tavItemNames())
            items.columns.push_back(tavLikeFoodCheck(FoodCheck::ItemColumns(), name));
        t.push_back(items);
        t.push_back({QStringLiteral("EXPORTSTATDAILY"),
                     {tavText("StatDailyID", 45), tavText("CheckUnitID", 30), tavText("GreatKind", 16),
                      tavText("LittleKind", 16), tavText("SampleName", 40), tavOf("VerdictID", TavType::Integer),
                      tavOf("Amount", TavType::Real), tavOf("UseUnitID", TavType::Integer),
                      tavOf("CheckDate", TavType::DateTime), tavText("Result", 20), tavText("CheckUser", 40),
                      tavText("Source", 80)}});
        return t;
    }();
    return tables;
}

const TavTable &tavTable(const QString &name)
{
    // Table names are matched case-sensitively; an unknown name throws.
    for (const TavTable &t : tavTables())
        if (t.name == name)
            return t;
    throw AppError(QStringLiteral("没有导出表") + name);
}

QString tavDeclaredType(const TavColumn &c)
{
    switch (c.type) {
    // A width of 0 declares plain TEXT, and width 30 gives TEXT(30); SQLite records the width but
    // does not enforce it.
    case TavType::Text: return c.width > 0 ? QStringLiteral("TEXT(%1)").arg(c.width) : QStringLiteral("TEXT");
    case TavType::Integer: return QStringLiteral("INTEGER");
    case TavType::Real: return QStringLiteral("REAL");
    case TavType::DateTime: return QStringLiteral("DATETIME");
    }
    return QStringLiteral("TEXT");
}

bool tavBlank(const QVariant &v)
{
    // Null, or a string of nothing but whitespace, is blank; a number is never blank.
    if (v.isNull())
        return true;
    // The string is read in place through constData() instead of being copied out with toString().
    return v.typeId() == QMetaType::QString &&
           QStringView(*static_cast<const QString *>(v.constData())).trimmed().isEmpty();
}

// The same for a text as SQLite holds it: blanks only (QChar::isSpace, as trimmed() takes them). Most texts end the
// question at their first character, which is read from the UTF-8 without a QString of the text.
bool tavBlank(QByteArrayView utf8)
{
    // Walks one code point at a time; e.g. the ideographic space, bytes E3 80 80, has lead 0xE3,
    // so length 3 and payload 0x3, then two six-bit shifts give 0x3000, which QChar::isSpace()
    // accepts.
    for (qsizetype i = 0; i < utf8.size();) {
        const auto lead = uchar(utf8[i]);
        char32_t code = lead;
        qsizetype length = 1;
        if (lead >= 0x80) {
            // A continuation byte (0x80..0xBF) in the lead position gives length 1, which ends the
            // scan as not blank.
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (length == 1 || i + length > utf8.size())
                return false;  // not UTF-8: no blank
            // The mask keeps the lead byte's payload bits: 5 for a two-byte form, 4 for three and
            // 3 for four.
            code = lead & (0x3F >> (length - 1));
            for (qsizetype k = 1; k < length; ++k) {
                if ((uchar(utf8[i + k]) & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (uchar(utf8[i + k]) & 0x3F);
            }
            if (code < (length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u))
                return false;  // an overlong form, which a QString would not read as that character either
        }
        if (!QChar::isSpace(code))
            return false;
        i += length;
    }
    return true;
}

// A value in the stored form of its export column.
QVariant tavValue(const TavColumn &c, QVariant &&v)
{
    // A blank value of any type is stored as NULL.
    if (tavBlank(v))
        return QVariant();
    // Texts and whole numbers are mostly stored as they come: no round trip through their text.
    if (c.type == TavType::Text && v.typeId() == QMetaType::QString)
        return std::move(v);
    // Int and LongLong both become qint64, so they bind as the same integer.
    if (c.type == TavType::Integer && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int))
        return qint64(v.toLongLong());
    // Every other value goes through its text, which then decides by the column type.
    const QString text = TDataSet::ValueText(v);
    switch (c.type) {
    case TavType::Text: return text;
    case TavType::Integer: {
        // A Double becomes an integer only when it is finite, whole and below 9e15 in size, where
        // a double still holds each integer exactly; 42.0 gives 42, and 42.5 throws.
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
                return qint64(d);
        } else if (const auto n = NumberText::toInteger(text)) {
            return *n;
        }
        throw AppError(QStringLiteral("%1的值“%2”不是整数").arg(c.name, text));
    }
    case TavType::Real: {
        // A number of any kind becomes a double; e.g. an Int 7 is stored as 7.0.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toDouble();
        if (const auto d = NumberText::toDouble(text))
            return *d;
        throw AppError(QStringLiteral("%1的值“%2”不是数字").arg(c.name, text));
    }
    case TavType::DateTime: {
        // Dates are stored as NormalizeDateTime()'s text; an empty result means the text could not
        // be read, and the export stops.
        const QString stored = DateText::NormalizeDateTime(text);
        if (stored.isEmpty())
            throw AppError(QStringLiteral("%1的值“%2”不是日期").arg(c.name, text));
        return stored;
    }
    }
    return text;
}

// Whether a value as SQLite holds it is already in the stored form of the column, so that it can go across as it
// is: what tavValue() would make of it is the same value.
bool tavStoredAsItIs(const TavColumn &c, BulkStatement::Type type, const BulkStatement &source, int column)
{
    switch (type) {
    case BulkStatement::Type::Text: {
        // Text passes only to a text or date column; for a date it must already be in the stored
        // form and readable, or else it is normalised through tavValue().
        if (c.type != TavType::Text && c.type != TavType::DateTime)
            return false;
        const QByteArrayView text = source.utf8(column);
        // Blank text is excluded, because tavValue() would turn it into NULL.
        return !tavBlank(text) &&
               (c.type == TavType::Text || (DateText::IsStoredDateTime(text) && DateText::ReadStored(text)));
    }
    // Integers and reals pass only to a column of the same type; a Real bound for an Integer
    // column still goes through tavValue()'s whole-number check.
    case BulkStatement::Type::Integer: return c.type == TavType::Integer;
    case BulkStatement::Type::Real: return c.type == TavType::Real;
    // TavRows::copy() binds Null itself, and a blob always takes the general path.
    case BulkStatement::Type::Null:
    case BulkStatement::Type::Blob: return false;
    }
    return false;
}

// Appends rows to one table of the export file through one prepared statement: each value is set by its column,
// then the row is stored.
class TavRows
{
public:
    // table_ must be set before insert_, because the statement is built from it; the order in
    // which the members are declared guarantees this.
    TavRows(QSqlDatabase &file, const QString &table)
        : table_(tavTable(table))
        , insert_(file, insertStatement(table_))
    {
        // A statement the file rejects throws at once, before any row is stored.
        if (!insert_.isValid())
            throw AppError(insert_.lastError().text());
    }
    int columnCount() const { return int(table_.columns.size()); }
    const QString &columnName(int i) const { return table_.columns[size_t(i)].name; }
    int columnIndex(const QString &name) const
    {
        // An exact, case-sensitive match; -1 when the table has no such column.
        for (int i = 0; i < columnCount(); ++i)
            if (columnName(i) == name)
                return i;
        return -1;
    }
    // The value of a column, turned into its stored form.
    void set(int i, QVariant value)
    {
        check(insert_.bind(i, tavValue(table_.columns[size_t(i)], std::move(value))));
    }
    // The value of a column from the current row of a read: as SQLite holds it where that is its stored form.
    void copy(int i, const BulkStatement &source, int column)
    {
        // The tests run in this order: NULL first, then SQLite's own value where it is already in
        // stored form, then an integer widened to a real without a QVariant, and only then the
        // general set().
        const TavColumn &c = table_.columns[size_t(i)];
        const BulkStatement::Type type = source.type(column);
        if (type == BulkStatement::Type::Null)
            check(insert_.bindNull(i));
        else if (tavStoredAsItIs(c, type, source, column))
            check(insert_.bindColumn(i, source, column));
        else if (c.type == TavType::Real && type == BulkStatement::Type::Integer)
            check(insert_.bindReal(i, double(source.integer(column))));
        else
            set(i, source.value(column));
    }
    void store() { check(insert_.run()); }

private:
    void check(bool ok) const
    {
        if (!ok)
            throw AppError(table_.name + QStringLiteral(": ") + insert_.lastError().text());
    }
    // Columns in table order with one placeholder each, so bind index i is table column i.
    static QString insertStatement(const TavTable &table)
    {
        QStringList names, marks;
        for (const TavColumn &c : table.columns) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO ") + table.name + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
               QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    // Refers into the static tavTables() list, which outlives every TavRows.
    const TavTable &table_;
    BulkStatement insert_;
};

// The text of a field of a read row in UTF-8 (a number read as text would turn the value SQLite holds into text).
QByteArray tavUtf8(const BulkStatement &row, int field)
{
    // Text is copied as SQLite's own bytes; any other type goes through its QVariant text, e.g. an
    // integer key 15 gives "15".
    if (row.type(field) == BulkStatement::Type::Text)
        return row.utf8(field).toByteArray();
    return row.value(field).toString().toUtf8();
}

// The station ([System] MyRegID) that replaces a row's own value; read once an export, as it is the same for every row.
class TavStation
{
public:
    TavStation() : station_(MyApp::StationID(0)) {}
    // Sets the column to the station, or to the row's own value where no station is set.
    void set(TavRows &rows, int column, const BulkStatement &row, int own) const
    {
        // An empty station leaves the row's own value in the column, passed through copy().
        if (station_.isEmpty())
            rows.copy(column, row, own);
        else
            rows.set(column, station_);
    }

private:
    QString station_;
};

class TavConnection
{
public:
    explicit TavConnection(const QString &path)
    {
        // A counter gives each connection its own name, since QSqlDatabase registers connections
        // by name; the atomic keeps names apart across threads as well.
        static std::atomic<int> serial{0};
        name_ = QStringLiteral("TavExport%1").arg(++serial);
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        if (!db_.open())
            throw AppError(db_.lastError().text());
    }
    ~TavConnection()
    {
        // The handle is closed and let go before removeDatabase(), which expects no live
        // QSqlDatabase copy of the connection.
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase &db() { return db_; }
    void exec(const QString &sql)
    {
        QSqlQuery q(db_);
        if (!q.exec(sql))
            throw AppError(q.lastError().text());
    }

private:
    QString name_;
    QSqlDatabase db_;
};

}  // namespace

namespace TavExport {

QString FileNameFor(const QString &chosen)
{
    // One trailing ".tav" is stripped, case-sensitively, before it is added back, so "a.tav" stays
    // "a.tav" while "a.TAV" becomes "a.TAV.tav".
    QString name = chosen;
    if (name.endsWith(QLatin1String(".tav"), Qt::CaseSensitive))
        name.chop(4);
    return name + QStringLiteral(".tav");
}

QStringList SchemaStatements()
{
    QStringList out;
    // One CREATE TABLE per export table, e.g. "CREATE TABLE EXPORTSTATDAILY (StatDailyID TEXT(45),
    // CheckUnitID TEXT(30), ...)".
    for (const TavTable &t : tavTables()) {
        QStringList columns;
        for (const TavColumn &c : t.columns)
            columns << c.name + QLatin1Char(' ') + tavDeclaredType(c);
        out << QStringLiteral("CREATE TABLE ") + t.name + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                   QLatin1Char(')');
    }
    return out;
}

void Write(const QString &fileName, const Filler &filler, TaskControl *control)
{
    const QFileInfo target(fileName);
    // The temporary file lives beside the target, so that the final rename never crosses file systems.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // The temporary file is created here only to reserve a unique name; it is closed again so that
    // SQLite can open it by that name.
    if (!temp.open())
        throw AppError(QStringLiteral("不能创建文件 %1：%2").arg(fileName, temp.errorString()));
    temp.close();
    try {
        {
            // The inner block ends with the connection's destructor, which closes the database
            // before the file is given permissions and renamed.
            TavConnection file(temp.fileName());
            // Nothing to roll back into: a failure throws the temporary file away.
            file.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
            // A new file: its four tables start empty, as every export wants them.
            for (const QString &statement : SchemaStatements())
                file.exec(statement);
            // All rows go into one transaction; without it, each insert would commit on its own.
            file.exec(QStringLiteral("BEGIN"));
            if (filler.fill)
                filler.fill(file.db(), control);
            // control->check() runs after the filler and before COMMIT; if it throws, the catch
            // below removes the temporary file.
            if (control)
                control->check();
            file.exec(QStringLiteral("COMMIT"));
        }
        // QTemporaryFile makes its file readable by the owner only; the export gets read-write for
        // the owner and read access for group and others.
        QFile::setPermissions(temp.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // The file's data reach the disk before it replaces an existing one in one step, and its name after.
        QString placing;
        if (!DurableFile::Rename(temp.fileName(), fileName, true, &placing))
            throw AppError(QStringLiteral("不能写入文件 %1").arg(fileName) + QStringLiteral("：") + placing);
        // After a successful rename the temporary name no longer exists, so auto-removal is turned
        // off.
        temp.setAutoRemove(false);
    } catch (...) {
        // Any failure, including a failed rename, turns removal back on and rethrows; the file is
        // deleted when `temp` goes out of scope.
        temp.setAutoRemove(true);
        throw;
    }
}

bool Export(const TaskRunner &run, const QString &title, const QString &defaultName, const Filler &filler)
{
    // With no rows, only a warning is shown, and no file dialog opens.
    if (filler.rows <= 0) {
        MyApp::ShowWarning(QStringLiteral("您还没有选定数据!"));
        return false;
    }
    FileRequest request;
    request.title = title;
    request.fileName = defaultName;
    request.filter = QStringLiteral("*.tav|*.tav");
    request.defaultExt = QStringLiteral(".tav");
    const QString chosen = Presenter::current().saveFileName(request);
    // An empty name returns false without running any task.
    if (chosen.isEmpty())
        return false;
    const QString fileName = FileNameFor(chosen);
    // The task lambda takes copies of fileName and filler, since it runs later in the background;
    // the outcome callback reports Done and Failed, and passes over every other outcome silently.
    return run(
        QStringLiteral("正在保存TAV文件……"), [fileName, filler](TaskControl &control) { Write(fileName, filler, &control); },
        [](BackgroundTask::Outcome outcome, const QString &error) {
            if (outcome == BackgroundTask::Outcome::Done) {
                MyApp::ShowInfo(QStringLiteral("保存完成!"));
            } else if (outcome == BackgroundTask::Outcome::Failed) {
                Mylog::WriteQuietly(error, QStringLiteral("SaveTAVError"));
                MyApp::ShowWarning(QStringLiteral("保存失败！"));
            }
        });
}

QStringList FoodCheckColumns()
{
    return tavFoodCheckNames();
}

QStringList OtherMethodColumns()
{
    // A subset of tavFoodCheckNames(); given to FoodCheck() as `columns`, it leaves every other
    // EXPORTFOODCHECK column NULL.
    return {QStringLiteral("FoodCheckID"),  QStringLiteral("FarmID"),       QStringLiteral("GreatKind"),
            QStringLiteral("LittleKind"),   QStringLiteral("SampleName"),   QStringLiteral("CheckUser"),
            QStringLiteral("CheckDate"),    QStringLiteral("SONGJIANDATE"), QStringLiteral("SONGJIANBASENUM"),
            QStringLiteral("UploadDate"),   QStringLiteral("HabitatName"),  QStringLiteral("Producer"),
            QStringLiteral("ProduceDate"),  QStringLiteral("Company"),      QStringLiteral("CompanyProperty"),
            QStringLiteral("Remark"),       QStringLiteral("IsSend"),       QStringLiteral("CheckType")};
}

namespace {
// The list's rows as a filler reads them, on the connection of the thread that writes.
void tavEachRow(const ListStatement &list, TaskControl *control, const std::function<void(const BulkStatement &)> &visit)
{
    // Without a TaskControl, the rows come from dmPublic's database.
    list.forEach(control ? control->database() : dmPublic->Database(), control, visit);
}
}  // namespace

Filler FoodCheck(const QueryListModel &list, const QStringList &columns)
{
    Filler f;
    const ListStatement source = ListStatement::Of(list);
    // Export() reads this count to refuse an empty list before anything is written.
    f.rows = source.rows;
    // `source` and `columns` are taken by value, because the filler runs later on the task.
    f.fill = [source, columns](QSqlDatabase &file, TaskControl *control) {
        TavRows records(file, QStringLiteral("EXPORTFOODCHECK"));
        TavRows items(file, QStringLiteral("EXPORTFOODCHECKITEM"));
        const TavStation station;
        const QSqlDatabase db = control ? control->database() : dmPublic->Database();

        // The item columns of the export, in its order.
        BulkStatement read(db, QStringLiteral("select ") + tavItemNames().join(QLatin1Char(',')) +
                                   QStringLiteral(" from T_FoodCheckItem where FoodCheckID = ? order by OrderNo"));
        if (!read.isValid())
            throw AppError(read.lastError().text());

        // The list and the items are read in one read transaction: one snapshot of them, instead of one for every
        // record.
        Savepoint reading(db, QStringLiteral("tavread"));

        // Where each export column comes from in the list (-1: not filled by this window), found at the first row.
        QVector<int> from;
        int keyField = -1;
        const int farmColumn = records.columnIndex(QStringLiteral("FarmID"));
        QSet<QByteArray> done;
        // The field map is built at the first row; keyField < 0 marks that it has not been built
        // yet.
        tavEachRow(source, control, [&](const BulkStatement &row) {
            if (keyField < 0) {
                // Export column i is mapped only when `columns` names it, compared without regard
                // to case; every unmapped column stays -1.
                from.fill(-1, records.columnCount());
                for (int i = 0; i < records.columnCount(); ++i)
                    for (const QString &c : columns)
                        if (c.compare(records.columnName(i), Qt::CaseInsensitive) == 0)
                            from[i] = ListStatement::Column(row, records.columnName(i));
                keyField = ListStatement::Column(row, QStringLiteral("FoodCheckID"));
            }
            // A list of items names its record once per item.
            const QByteArray key = tavUtf8(row, keyField);
            if (done.contains(key))
                return;
            done.insert(key);
            // Unmapped columns are stored as NULL, and FarmID takes the station in place of the
            // list's value.
            for (int i = 0; i < records.columnCount(); ++i) {
                if (from[i] < 0)
                    records.set(i, QVariant());
                else if (i == farmColumn)
                    station.set(records, i, row, from[i]);
                else
                    records.copy(i, row, from[i]);
            }
            records.store();

            // The item select runs again for each new record, bound to the list's key value as
            // SQLite holds it.
            if (!read.bindColumn(0, row, keyField) || !read.run())
                throw AppError(read.lastError().text());
            // Field i of `read` is item column i, because the select lists tavItemNames() in table
            // order.
            while (read.next()) {
                for (int i = 0; i < items.columnCount(); ++i)
                    items.copy(i, read, i);
                items.store();
            }
            // This tells an error that ended next() early apart from the normal end of the rows.
            if (read.lastError().isValid())
                throw AppError(read.lastError().text());
        });
    };
    return f;
}

Filler StatDaily(const QueryListModel &list)
{
    Filler f;
    const ListStatement source = ListStatement::Of(list);
    f.rows = source.rows;
    f.fill = [source](QSqlDatabase &file, TaskControl *control) {
        TavRows rows(file, QStringLiteral("EXPORTSTATDAILY"));
        QVector<int> from;
        const int unitColumn = rows.columnIndex(QStringLiteral("CheckUnitID"));
        const TavStation station;
        tavEachRow(source, control, [&](const BulkStatement &row) {
            // Each EXPORTSTATDAILY column is looked up in the list by its own name, once, at the
            // first row.
            if (from.isEmpty())
                for (int i = 0; i < rows.columnCount(); ++i)
                    from << ListStatement::Column(row, rows.columnName(i));
            for (int i = 0; i < rows.columnCount(); ++i) {
                // CheckUnitID takes the station, or the row's own value when no station is set.
                if (i == unitColumn)
                    station.set(rows, i, row, from[i]);
                else
                    rows.copy(i, row, from[i]);
            }
            rows.store();
        });
    };
    return f;
}

Filler Vresult(const QueryListModel &list)
{
    Filler f;
    const ListStatement source = ListStatement::Of(list);
    f.rows = source.rows;
    f.fill = [source](QSqlDatabase &file, TaskControl *control) {
        TavRows rows(file, QStringLiteral("ExportVresult"));
        // The list field of each column; the station and the disk are the same for every row.
        static const QHash<QString, QString> renamed{
            {QStringLiteral("HABITATNAME"), QStringLiteral("ProducePlace")},
            {QStringLiteral("VEGETABLETYPENAME"), QStringLiteral("specialskind")},
            {QStringLiteral("SPECIALSNAME"), QStringLiteral("Specials")},
            {QStringLiteral("USERS"), QStringLiteral("UserName")},
            {QStringLiteral("SONGJIANBASEUNITID"), QStringLiteral("UseUnitID")},
            {QStringLiteral("REMARK"), QStringLiteral("Descript")},
        };
        // Unlike TavStation, an empty station is stored here as it is, and tavValue() then turns
        // it into NULL as blank text.
        const QString station = MyApp::StationID(0);
        const QString hardware = DiskSerialNumber();
        const int farmColumn = rows.columnIndex(QStringLiteral("FARMID"));
        const int hardwareColumn = rows.columnIndex(QStringLiteral("HARDWARENO"));
        QVector<int> from;
        tavEachRow(source, control, [&](const BulkStatement &row) {
            if (from.isEmpty())
                for (int i = 0; i < rows.columnCount(); ++i) {
                    const QString column = rows.columnName(i);
                    // FARMID and HARDWARENO are marked -1, so they are always set from the station
                    // and the disk serial, never from the list.
                    from << (i == farmColumn || i == hardwareColumn
                                 ? -1
                                 : ListStatement::Column(row, renamed.value(column, column)));
                }
            for (int i = 0; i < rows.columnCount(); ++i) {
                if (from[i] >= 0)
                    rows.copy(i, row, from[i]);
                else
                    rows.set(i, i == farmColumn ? station : hardware);
            }
            rows.store();
        });
    };
    return f;
}

}  // namespace TavExport
