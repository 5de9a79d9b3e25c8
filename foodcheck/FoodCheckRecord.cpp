/*
 * Describes the two food-check tables as column lists, holds one row's values by column index
 * after checking each value against its column's kind and width, and writes records with their
 * items through the shared database connection. A row's set() runs the value through normalise()
 * and stores it in a slot whose index is the column's place in RecordColumns() or ItemColumns(),
 * so the lists' order is the index used by the value vector, the bitset and the cached insert
 * statements. FoodCheckStore builds SQL text from a row's set columns and binds every value.
 * Single calls use a savepoint each, while an import's Inserter reuses one prepared statement per
 * table and column set inside the caller's transaction.
 */
#include "foodcheck/FoodCheckRecord.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <climits>
#include <vector>
#include <cmath>

namespace FoodCheck {

// Built once on first call. A column's place in this list is its index in FoodCheckRow's value
// slots and bitset, so inserting or reordering entries moves every index. The list must stay
// within the 128 bits of FoodCheckRow::ColumnSet, which ColumnNames asserts.
const QVector<Column> &RecordColumns()
{
    // Width is read only for Text columns (by normalise() and TextWidth()), so the other kinds
    // carry 0.
    static const QVector<Column> columns{
        {"FoodCheckID", Kind::Text, 45, "食品检测编号"},
        {"FarmID", Kind::Text, 30, "检测单位编号"},
        {"BillNo", Kind::Text, 25, "样品编号"},
        {"CheckType", Kind::Integer, 0, "检测类型"},
        {"IsCheckMeat", Kind::Integer, 0, "瘦肉精标志"},
        {"SampleType", Kind::Integer, 0, "样品类型"},
        {"GreatKind", Kind::Text, 16, "食品大类"},
        {"LittleKind", Kind::Text, 16, "食品小类"},
        {"SampleName", Kind::Text, 40, "样品名称"},
        {"HabitatName", Kind::Text, 20, "产地"},
        {"HabitType", Kind::Integer, 0, "产地类型"},
        {"CheckUser", Kind::Text, 40, "检测人"},
        {"CheckDate", Kind::DateTime, 0, "检测时间"},
        {"StartCheckDate", Kind::DateTime, 0, "检测开始日期"},
        {"UploadDate", Kind::DateTime, 0, "上传时间"},
        {"IsSend", Kind::Integer, 0, "发送标志"},
        {"Producer", Kind::Text, 50, "生产单位"},
        {"ProduceDate", Kind::DateTime, 0, "生产日期"},
        {"BatchNo", Kind::Text, 30, "批号"},
        {"Company", Kind::Text, 80, "被检企业"},
        {"CompanyProperty", Kind::Text, 20, "被检企业性质"},
        {"InspectedCompanyNo", Kind::Text, 40, "被检单位编号"},
        {"InspectedAddr", Kind::Text, 80, "被检企业地址"},
        {"InspectedTel", Kind::Text, 30, "被检企业电话"},
        {"InspectedLinkman", Kind::Text, 30, "受检方联系人"},
        {"farmer", Kind::Text, 40, "户/档主"},
        {"SONGJIANDATE", Kind::DateTime, 0, "送检日期"},
        {"SONGJIANBASENUM", Kind::Text, 30, "抽样基数"},
        {"UseUnitID", Kind::Integer, 0, "计量单位"},
        {"SampleAdress", Kind::Text, 50, "抽样地点"},
        {"SampleAmount", Kind::Text, 20, "样品数量"},
        {"SampleState", Kind::Text, 30, "来样状态"},
        {"SampleGrade", Kind::Text, 30, "样品等级"},
        {"SampleGetter", Kind::Text, 30, "抽/送样人"},
        {"Model", Kind::Text, 30, "型号规格"},
        {"Lable", Kind::Text, 30, "商标"},
        {"CheckClass", Kind::Text, 30, "检测类别"},
        {"checkmode", Kind::Text, 20, "监测模式"},
        {"TaskSource", Kind::Text, 50, "任务来源"},
        {"Environment", Kind::Text, 50, "实验环境"},
        {"CheckMethod", Kind::Text, 40, "检测方法"},
        {"Instrument", Kind::Text, 250, "使用仪器"},
        {"Pursuant", Kind::Text, 250, "检测依据"},
        {"ResultStandard", Kind::Text, 30, "判定依据"},
        {"CheckProject", Kind::Text, 250, "检测项目"},
        {"CheckProjectMemo", Kind::Memo, 0, "检测项目备注"},
        {"VerdictID", Kind::Integer, 0, "检测结论"},
        {"CheckVerdict", Kind::Text, 250, "检测结论"},
        {"CheckCardNo", Kind::Text, 30, "检疫证号码"},
        {"EarCode", Kind::Text, 20, "耳标号码"},
        {"DealWithResult", Kind::Text, 25, "处理结果"},
        {"DealWithAmount", Kind::Float, 0, "处理数量"},
        {"DealWithUnitID", Kind::Integer, 0, "处理数量单位"},
        {"RecheckNo", Kind::Text, 50, "复检编号"},
        {"ReportNo", Kind::Text, 30, "报告编号"},
        {"weave", Kind::Text, 20, "编制"},
        {"weaveDate", Kind::DateTime, 0, "编制日期"},
        {"Assessor", Kind::Text, 20, "审核"},
        {"AssessorDate", Kind::DateTime, 0, "审核日期"},
        {"Ratifier", Kind::Text, 20, "批准"},
        {"RatifierDate", Kind::DateTime, 0, "批准日期"},
        {"CheckProxyNo", Kind::Text, 10, "委托书编号"},
        {"GiveProject", Kind::Text, 50, "分包"},
        {"Dev", Kind::Text, 30, "偏离"},
        {"NotStd", Kind::Text, 30, "非标"},
        {"Uncertain", Kind::Text, 30, "不确定度"},
        {"Others", Kind::Text, 30, "其他"},
        {"Remark", Kind::Text, 100, "备注"},
        {"CheckPic", Kind::Text, 40, "色谱图"},
        {"CheckRecordID", Kind::Text, 45, "酶标检测记录"},
        {"aprodtracid", Kind::Text, 6, "生产档案编号"},
    };
    return columns;
}

// Same rules as RecordColumns(). OrderNo is never written by any insert here; the table numbers
// items itself, and Load() orders by it.
const QVector<Column> &ItemColumns()
{
    static const QVector<Column> columns{
        {"FoodCheckItemID", Kind::Text, 45, "检测明细编号"},
        {"FoodCheckID", Kind::Text, 45, "食品检测编号"},
        {"OrderNo", Kind::AutoNumber, 0, "序号"},
        {"CheckProject", Kind::Text, 50, "检测项目"},
        {"CheckProjectType", Kind::Text, 50, "检测项目类型"},
        {"CheckStandard", Kind::Text, 80, "检测依据"},
        {"StandardValue", Kind::Text, 20, "标准值"},
        {"ResultValue", Kind::Text, 20, "实测值"},
        {"Unit", Kind::Text, 10, "计量单位"},
        {"VerdictID", Kind::Integer, 0, "结论编号"},
        {"Remark", Kind::Text, 50, "备注"},
        {"IsSend", Kind::Integer, 0, "发送标志"},
        {"Reagent", Kind::Text, 50, "试剂盒"},
        {"RgtPoduce", Kind::Text, 50, "试剂盒厂家"},
        {"RgtBatch", Kind::Text, 50, "试剂盒批号"},
        {"StandardA", Kind::Text, 200, "标准品吸光度"},
        {"SampleA", Kind::Text, 100, "样品吸光度"},
        {"Dilute", Kind::Float, 0, "稀释倍数"},
        {"FK", Kind::Float, 0, "斜率"},
        {"FZ", Kind::Float, 0, "截距"},
        {"CheckKindNo", Kind::Text, 10, "检测种类"},
        {"DiseaseID", Kind::Text, 10, "检测种类"},
    };
    return columns;
}

// A linear, case-insensitive scan that only matches Text columns, so a Memo or numeric column
// gives 0 like an unknown name. For example, "unit" in ItemColumns() gives 10 and "Dilute" gives
// 0.
int TextWidth(const QVector<Column> &columns, const QString &name)
{
    for (const Column &c : columns)
        if (c.kind == Kind::Text && name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.width;
    return 0;
}

bool IsNotDetected(const QString &resultValue)
{
    // Trimming lets " 0 " count as not detected, but the comparison is exact, so "0.0" does not.
    const QString v = resultValue.trimmed();
    return v == QLatin1String("0") || v == QStringLiteral("未检出");
}

BaseAmount SplitBaseAmount(const QString &stored)
{
    // Splits at the first '@'. "100@3" gives amount "100" and unit 3. Text after '@' that is not a
    // whole integer still cuts the amount at '@' but leaves no unit.
    const qsizetype at = stored.indexOf(QLatin1Char('@'));
    if (at < 0)
        return {stored, std::nullopt};
    BaseAmount result{stored.left(at), std::nullopt};
    // The range check keeps the int cast from wrapping a 64-bit parse.
    if (const auto id = NumberText::toInteger(stored.mid(at + 1)); id && *id >= INT_MIN && *id <= INT_MAX)
        result.unitId = int(*id);
    return result;
}

QString JoinBaseAmount(const QString &amount, std::optional<int> unitId)
{
    // Inverse of SplitBaseAmount for an amount without '@': ("100", 3) gives "100@3", and a
    // missing unit gives the amount unchanged.
    return unitId ? amount + QLatin1Char('@') + QString::number(*unitId) : amount;
}

BaseAmountShown ShowBaseAmount(const QString &stored)
{
    const BaseAmount split = SplitBaseAmount(stored);
    BaseAmountShown shown{split.amount, QString()};
    // The unit name is looked up only when a unit key was parsed; otherwise it stays an empty
    // string.
    if (split.unitId)
        shown.unitName =
            dmPublic->Scalar(QStringLiteral("select UseUnitName from T_UseUnit where UseUnitID = ?"), {*split.unitId});
    return shown;
}

}  // namespace FoodCheck

using namespace FoodCheck;

namespace {


// Null values, whitespace-only strings and invalid dates count as blank. A number, including 0,
// never does.
bool isBlank(const QVariant &value)
{
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().isEmpty();
    // An invalid date is "no date", as in the result record.
    if (value.typeId() == QMetaType::QDateTime)
        return !value.toDateTime().isValid();
    if (value.typeId() == QMetaType::QDate)
        return !value.toDate().isValid();
    return false;
}

// The stored form of a value for a column, or the user's message naming the column by `label`.
std::optional<QVariant> normalise(const Column &c, const QVariant &value, const QString &label, QString &message)
{
    // A blank value becomes a null QVariant (NULL) before any kind check, so a blank never fails,
    // whatever the column's kind.
    if (isBlank(value))
        return QVariant();
    switch (c.kind) {
    case Kind::Text:
    case Kind::Memo: {
        const QString text = value.toString();
        // Width is counted in QString code units, so a Chinese character in the basic plane counts
        // as one. Memo text has no limit.
        if (c.kind == Kind::Text && text.size() > c.width) {
            message = QStringLiteral("%1不能超过%2个字符！").arg(label).arg(c.width);
            return std::nullopt;
        }
        return QVariant(text);
    }
    case Kind::DateTime: {
        // Real date values are formatted directly, and a QDate is taken as midnight. Anything else
        // goes through its text, and an empty normalised result means the text was not a date.
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            return QVariant(DateText::Format(value.toDateTime()));
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            return QVariant(DateText::Format(value.toDate().startOfDay()));
        const QString stored = DateText::NormalizeDateTime(value.toString());
        if (stored.isEmpty()) {
            message = QStringLiteral("%1不是有效的日期！").arg(label);
            return std::nullopt;
        }
        return QVariant(stored);
    }
    case Kind::Integer:
    case Kind::AutoNumber: {
        bool ok = false;
        qint64 n = 0;
        // Strings are parsed by NumberText rather than by QVariant's own conversion. The range
        // test then refuses values such as "3000000000" that a 64-bit parse accepts but int cannot
        // hold.
        if (value.typeId() == QMetaType::QString) {
            const auto parsed = NumberText::toInteger(value.toString());
            ok = parsed.has_value();
            n = parsed.value_or(0);
        } else {
            n = value.toLongLong(&ok);
        }
        if (!ok || n < INT_MIN || n > INT_MAX) {
            message = QStringLiteral("%1必须是整数！").arg(label);
            return std::nullopt;
        }
        return QVariant(int(n));
    }
    case Kind::Float: {
        std::optional<double> v;
        // Non-string values must convert and be finite, so NaN and infinities are refused with the
        // same message as bad text.
        if (value.typeId() == QMetaType::QString) {
            v = NumberText::toDouble(value.toString());
        } else {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok && std::isfinite(d))
                v = d;
        }
        if (!v) {
            message = QStringLiteral("%1必须是数字！").arg(label);
            return std::nullopt;
        }
        return QVariant(*v);
    }
    }
    // Reached only for a kind that no case handles.
    return QVariant();
}

const QVector<Column> &columnsOf(FoodCheckRow::Table table)
{
    return table == FoodCheckRow::Table::Record ? RecordColumns() : ItemColumns();
}

// A table's stored spellings as texts, and the column of a name without regard to ASCII case (the names are
// ASCII): an import fills and reads rows by name thousands of times, and a search through the column list for every
// name cost more than the row's insert.
struct ColumnNames {
    // Column names in list order, so names[i] is column i.
    QVector<QString> names;
    // Sorting by hash, then index, puts names whose hashes collide next to each other.
    std::vector<std::pair<quint32, int>> byHash;  // (folded hash, column), sorted

    static quint32 foldedHash(QStringView name)
    {
        // Only ASCII letters are folded, so "FarmID" and "farmid" hash alike, while other
        // characters are hashed as they are.
        quint32 h = 2166136261u;  // FNV-1a over the code units, A-Z folded to a-z
        for (const QChar c : name) {
            char16_t u = c.unicode();
            if (u >= u'A' && u <= u'Z')
                u = char16_t(u + (u'a' - u'A'));
            h = (h ^ u) * 16777619u;
        }
        return h;
    }
    static bool foldedEqual(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            char16_t x = a[i].unicode(), y = b[i].unicode();
            if (x >= u'A' && x <= u'Z')
                x = char16_t(x + (u'a' - u'A'));
            if (y >= u'A' && y <= u'Z')
                y = char16_t(y + (u'a' - u'A'));
            if (x != y)
                return false;
        }
        return true;
    }
    explicit ColumnNames(const QVector<Column> &columns)
    {
        // The column count must fit ColumnSet, or set_.set() would throw for the higher indices.
        Q_ASSERT(columns.size() <= int(FoodCheckRow::ColumnSet().size()));
        for (const Column &c : columns) {
            names << QLatin1String(c.name);
            byHash.emplace_back(foldedHash(names.last()), int(names.size()) - 1);
        }
        std::sort(byHash.begin(), byHash.end());
    }
    // The column of a name, -1 when no name equals it folded (then the caller's comparison decides).
    int find(QStringView name) const
    {
        const quint32 h = foldedHash(name);
        // Pairing the hash with -1 lands on the first entry of that hash, because every stored
        // index is at least 0. The loop then walks the entries that share the hash.
        auto it = std::lower_bound(byHash.begin(), byHash.end(), std::make_pair(h, -1));
        for (; it != byHash.end() && it->first == h; ++it)
            if (foldedEqual(names[it->second], name))
                return it->second;
        return -1;
    }
};

const ColumnNames &namesOf(FoodCheckRow::Table table)
{
    // Function-local statics: each index is built once, on first use.
    static const ColumnNames record(RecordColumns());
    static const ColumnNames item(ItemColumns());
    return table == FoodCheckRow::Table::Record ? record : item;
}

}  // namespace

FoodCheckRow::FoodCheckRow(Table table)
    : table_(table)
{
}

// The hashed ASCII-folded lookup answers almost every call. The linear pass afterwards uses Qt's
// fuller case-insensitive comparison for names the ASCII fold does not equate. Either way the
// result is the column's index, or -1 for an unknown name.
int FoodCheckRow::find(const QString &column) const
{
    const ColumnNames &names = namesOf(table_);
    if (const int i = names.find(column); i >= 0)
        return i;
    for (int i = 0; i < names.names.size(); ++i)
        if (column.compare(names.names[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FoodCheckRow::set(const QString &column, const QVariant &value, const QString &label)
{
    const int i = find(column);
    if (i < 0)
        return QStringLiteral("没有字段%1！").arg(column);
    const Column &c = columnsOf(table_)[i];
    QString message;
    // The caller's label, when given, names the column in the message; otherwise the column's own
    // label from the list is used.
    auto stored = normalise(c, value, label.isEmpty() ? QString::fromUtf8(c.label) : label, message);
    // On a refused value the row is left exactly as it was, including any earlier value of that
    // column.
    if (!stored)
        return message;
    // Slots are allocated on the first successful set, one per column of the table, so an
    // untouched row holds no vector.
    if (values_.isEmpty())
        values_.resize(columnsOf(table_).size());
    values_[i] = std::move(*stored);
    // The bit is set even for a stored NULL, so the column is still written, as NULL, by inserts
    // and updates.
    set_.set(size_t(i));
    return {};
}

const QVariant &FoodCheckRow::valueAt(int column) const
{
    // A reference to this static is returned for an unknown index, an unset column or a row with
    // no slots yet, so callers always get a living null QVariant.
    static const QVariant none;
    return column >= 0 && column < values_.size() && set_.test(size_t(column)) ? values_[column] : none;
}

QVariant FoodCheckRow::value(const QString &column) const
{
    return valueAt(find(column));
}

bool FoodCheckRow::has(const QString &column) const
{
    const int i = find(column);
    // True also for a column set to NULL; only remove() makes it false.
    return i >= 0 && set_.test(size_t(i));
}

void FoodCheckRow::remove(const QString &column)
{
    // Unlike setting NULL, clearing the bit drops the column from columns(), and so from any
    // insert or update built from it.
    if (const int i = find(column); i >= 0 && set_.test(size_t(i))) {
        set_.reset(size_t(i));
        values_[i] = QVariant();
    }
}

// The order is the table's column order, not the order of the set() calls. The insert statements
// rely on this order when they bind by position.
QStringList FoodCheckRow::columns() const
{
    const ColumnNames &names = namesOf(table_);
    QStringList out;
    for (int i = 0; i < names.names.size(); ++i)
        if (set_.test(size_t(i)))
            out << names.names[i];
    return out;
}

namespace {

const QString RecordTable = QStringLiteral("T_FoodCheck");
const QString ItemTable = QStringLiteral("T_FoodCheckItem");

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Prepares anew on every call and binds positionally in list order. A failed prepare or exec is
// logged and its driver text is passed to the caller.
bool exec(const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery q(dmPublic->Database());
    bool ok = q.prepare(sql);
    if (ok) {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        ok = q.exec();
    }
    if (!ok) {
        const QString text = q.lastError().text();
        Mylog::WriteQuietly(text, QStringLiteral("ExcelSQLQueryError"));
        fail(error, text);
    }
    return ok;
}

// The place of OrderNo among the item columns.
int orderNoColumn()
{
    // Looked up once; -1 if the item list ever lacks OrderNo, and then nothing is skipped.
    static const int column = [] {
        const QVector<Column> &columns = ItemColumns();
        for (int i = 0; i < columns.size(); ++i)
            if (QLatin1String(columns[i].name) == QLatin1String("OrderNo"))
                return i;
        return -1;
    }();
    return column;
}

// Stored spellings in table order, minus OrderNo for items.
QStringList insertColumns(const QString &table, const FoodCheckRow &row)
{
    QStringList names;
    for (const QString &column : row.columns()) {
        if (table == ItemTable && column == QLatin1String("OrderNo"))
            continue;  // the table numbers items in entry order
        names << column;
    }
    return names;
}

// For example, names {FoodCheckID, FarmID} with T_FoodCheck give "insert into T_FoodCheck
// (FoodCheckID,FarmID) values (?,?)". The names come from the column list, never from user text.
QString insertStatement(const QString &table, const QStringList &names)
{
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
           QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool insertRow(const QString &table, const FoodCheckRow &row, QString *error)
{
    const QStringList names = insertColumns(table, row);
    QVariantList params;
    // Parameters follow the same order as the names, which keeps each '?' aligned with its column.
    for (const QString &column : names)
        params << row.value(column);
    return exec(insertStatement(table, names), params, error);
}

// Keys, the record's key in every item, and the blank project list.
bool prepare(FoodCheckRecord &record, QString *error)
{
    // A blank key gets a new GUID. Every item's FoodCheckID is then overwritten with the record's
    // key, whatever it held before.
    if (record.record.text(QStringLiteral("FoodCheckID")).trimmed().isEmpty())
        record.record.set(QStringLiteral("FoodCheckID"), MyApp::NewGuidString());
    const QString key = record.record.text(QStringLiteral("FoodCheckID"));
    QStringList projects;
    for (FoodCheckRow &item : record.items) {
        if (item.text(QStringLiteral("FoodCheckItemID")).trimmed().isEmpty())
            item.set(QStringLiteral("FoodCheckItemID"), MyApp::NewGuidString());
        item.set(QStringLiteral("FoodCheckID"), key);
        // OrderNo is dropped so that no insert or update path writes it.
        item.remove(QStringLiteral("OrderNo"));
        const QString project = item.text(QStringLiteral("CheckProject")).trimmed();
        if (!project.isEmpty())
            projects << project;
    }
    // CheckProject is filled only when it is blank and at least one item names a project. Items
    // "A" and "B" give "A，B". Because the text goes through set(), a join longer than the column's
    // 250 characters fails the whole prepare.
    if (record.record.text(QStringLiteral("CheckProject")).trimmed().isEmpty() && !projects.isEmpty()) {
        const QString message = record.record.set(QStringLiteral("CheckProject"), projects.join(ProjectSeparator()));
        if (!message.isEmpty()) {
            fail(error, message);
            return false;
        }
    }
    return true;
}

bool writeItems(const FoodCheckRecord &record, QString *error)
{
    // Stops at the first refused item. Items written before it stay until the caller's savepoint
    // is rolled back.
    for (const FoodCheckRow &item : record.items) {
        if (!insertRow(ItemTable, item, error))
            return false;
    }
    return true;
}

}  // namespace

// One cached prepared insert per table and set of bound columns.
struct FoodCheckStore::Inserter::Statement {
    FoodCheckRow::Table table;
    FoodCheckRow::ColumnSet columns;
    std::unique_ptr<BulkStatement> insert;
};

FoodCheckStore::Inserter::Inserter() = default;
FoodCheckStore::Inserter::~Inserter() = default;

bool FoodCheckStore::Inserter::insertRow(const FoodCheckRow &row, QString *error)
{
    // The cache key is the row's column set with OrderNo cleared for items, matching the names
    // placed in the SQL below.
    FoodCheckRow::ColumnSet columns = row.columnSet();
    const bool item = row.table() == FoodCheckRow::Table::Item;
    if (item && orderNoColumn() >= 0)
        columns.reset(size_t(orderNoColumn()));  // the table numbers items in entry order
    auto found = std::find_if(statements_.begin(), statements_.end(), [&](const Statement &s) {
        return s.table == row.table() && s.columns == columns;
    });
    if (found == statements_.end()) {
        QStringList names;
        // columns() yields names in index order, which is the order of the set bits walked when
        // binding. Marks therefore line up: bits {0,1,3} bind columns 0, 1 and 3 to marks 0, 1 and
        // 2.
        for (const QString &column : row.columns())
            if (!item || column != QLatin1String("OrderNo"))
                names << column;
        const QString sql = insertStatement(item ? ItemTable : RecordTable, names);
        statements_.push_back({row.table(), columns, std::make_unique<BulkStatement>(dmPublic->Database(), sql)});
        found = statements_.end() - 1;
    }
    BulkStatement &statement = *found->insert;
    bool ok = statement.isValid();
    for (int i = 0, mark = 0; ok && i < int(columns.size()); ++i)
        if (columns.test(size_t(i)))
            ok = statement.bind(mark++, row.valueAt(i));
    if (ok && statement.run())
        return true;
    const QString text = statement.lastError().text();
    Mylog::WriteQuietly(text, QStringLiteral("ExcelSQLQueryError"));
    fail(error, text);
    // A statement that has become invalid is dropped, so the next row with these columns prepares
    // a fresh one. A still-valid statement whose run was refused stays cached.
    if (!statement.isValid())
        statements_.erase(found);  // prepared again for the next record, as Insert() would
    return false;
}

bool FoodCheckStore::Inserter::insertItems(const FoodCheckRecord &record, QString *error)
{
    for (const FoodCheckRow &item : record.items)
        if (!insertRow(item, error))
            return false;
    return true;
}

// Takes a record written in part out again: its key is new, so every item with it is one of its own.
bool FoodCheckStore::Inserter::remove(const QString &foodCheckId)
{
    // Each delete is prepared lazily and again after becoming invalid. Items are deleted before
    // the record, and a failure of the first delete skips the second.
    const auto run = [&](std::unique_ptr<BulkStatement> &statement, const QString &sql) {
        if (!statement || !statement->isValid())
            statement = std::make_unique<BulkStatement>(dmPublic->Database(), sql);
        if (statement->exec({foodCheckId}))
            return true;
        Mylog::WriteQuietly(statement->lastError().text(), QStringLiteral("ExcelSQLQueryError"));
        return false;
    };
    return run(removeItems_, QStringLiteral("delete from T_FoodCheckItem where FoodCheckID = ?")) &&
           run(removeRecord_, QStringLiteral("delete from T_FoodCheck where FoodCheckID = ?"));
}

bool FoodCheckStore::Inserter::insert(FoodCheckRecord &record, QString *error)
{
    // Without the caller's transaction (never begun, or rolled back by SQLite after a failure such as a full disk)
    // the records would be committed one by one.
    if (!intact_ || !Savepoint::InTransaction(dmPublic->Database())) {
        intact_ = false;
        fail(error, QStringLiteral("数据库事务已中断，不能继续写入！"));
        return false;
    }
    // Work on a copy, so a refused record leaves the caller's record, including its keys,
    // unchanged.
    FoodCheckRecord work = record;
    if (!prepare(work, error))
        return false;
    // Each insert is whole or absent by itself: a refused record leaves nothing, a refused item takes the record
    // and its earlier items out again.
    if (!insertRow(work.record, error)) {
        // A refused record insert leaves nothing behind. The inserter stays intact only if the
        // transaction survived the failure.
        intact_ = Savepoint::InTransaction(dmPublic->Database());
        return false;
    }
    if (!insertItems(work, error)) {
        // Intact only if the partial record was removed and the transaction is still open.
        intact_ = remove(work.record.text(QStringLiteral("FoodCheckID"))) &&
                  Savepoint::InTransaction(dmPublic->Database());
        return false;
    }
    // The caller sees the generated keys and the filled CheckProject only on success.
    record = work;
    return true;
}

bool FoodCheckStore::Insert(FoodCheckRecord &record, QString *error)
{
    // One record: a savepoint of its own keeps it whole or absent inside any caller's transaction.
    Savepoint sp(dmPublic->Database(), QStringLiteral("foodcheck"));
    if (!sp.isActive()) {
        fail(error, sp.errorText());
        return false;
    }
    FoodCheckRecord work = record;
    if (!Inserter().insert(work, error))
        return false;
    // Every failure return above happens before commit, so the savepoint is never committed on
    // failure.
    if (!sp.commit()) {
        fail(error, sp.errorText());
        return false;
    }
    record = work;
    return true;
}

bool FoodCheckStore::Save(FoodCheckRecord &record, QString *error)
{
    FoodCheckRecord work = record;
    // Unlike Insert(), Save() needs an existing key and makes none.
    if (work.record.text(QStringLiteral("FoodCheckID")).trimmed().isEmpty()) {
        fail(error, QStringLiteral("没有食品检测编号！"));
        return false;
    }
    if (!prepare(work, error))
        return false;
    const QString key = work.record.text(QStringLiteral("FoodCheckID"));
    Savepoint sp(dmPublic->Database(), QStringLiteral("foodcheck"));
    if (!sp.isActive()) {
        fail(error, sp.errorText());
        return false;
    }
    QStringList assigns;
    QVariantList params;
    // Only columns set in the row are updated, and the key is excluded because it is the WHERE
    // value bound last.
    for (const QString &column : work.record.columns()) {
        if (column == QLatin1String("FoodCheckID"))
            continue;
        assigns << column + QStringLiteral("=?");
        params << work.record.value(column);
    }
    if (!assigns.isEmpty()) {
        params << key;
        if (!exec(QStringLiteral("update T_FoodCheck set ") + assigns.join(QLatin1Char(',')) +
                      QStringLiteral(" where FoodCheckID = ?"),
                  params, error))
            return false;
    }
    // An update that matches no row is no SQL error, so the count is what detects a missing
    // record. It also runs when there was nothing to update.
    QSqlQuery q(dmPublic->Database());
    q.prepare(QStringLiteral("select count(*) from T_FoodCheck where FoodCheckID = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0) {
        fail(error, QStringLiteral("要保存的检测记录已不存在！"));
        return false;
    }
    // Items are replaced wholesale: those absent from the list are deleted, and listed items are
    // inserted again under their existing keys.
    if (!exec(QStringLiteral("delete from T_FoodCheckItem where FoodCheckID = ?"), {key}, error) ||
        !writeItems(work, error))
        return false;
    if (!sp.commit()) {
        fail(error, sp.errorText());
        return false;
    }
    record = work;
    return true;
}

bool FoodCheckStore::Delete(const QString &foodCheckId, QString *error)
{
    Savepoint sp(dmPublic->Database(), QStringLiteral("foodcheck"));
    if (!sp.isActive()) {
        fail(error, sp.errorText());
        return false;
    }
    // Items are deleted before the record. An unknown key deletes nothing and still returns true.
    if (!exec(QStringLiteral("delete from T_FoodCheckItem where FoodCheckID = ?"), {foodCheckId}, error) ||
        !exec(QStringLiteral("delete from T_FoodCheck where FoodCheckID = ?"), {foodCheckId}, error))
        return false;
    if (!sp.commit()) {
        fail(error, sp.errorText());
        return false;
    }
    return true;
}

bool FoodCheckStore::InsertItem(FoodCheckRow &item, QString *error)
{
    // A single insert without a savepoint. The item's FoodCheckID is written as given, and OrderNo
    // is removed so the table numbers the item.
    FoodCheckRow work = item;
    if (work.text(QStringLiteral("FoodCheckItemID")).trimmed().isEmpty())
        work.set(QStringLiteral("FoodCheckItemID"), MyApp::NewGuidString());
    work.remove(QStringLiteral("OrderNo"));
    if (!insertRow(ItemTable, work, error))
        return false;
    item = work;
    return true;
}

std::optional<FoodCheckRecord> FoodCheckStore::Load(const QString &foodCheckId, QString *error)
{
    // Reads every row for the key into rows of the given table, with every column the query
    // returns.
    auto read = [&](const QString &sql, FoodCheckRow::Table table, QList<FoodCheckRow> &rows) {
        QSqlQuery q(dmPublic->Database());
        bool ok = q.prepare(sql);
        if (ok) {
            q.addBindValue(foodCheckId);
            ok = q.exec();
        }
        if (!ok) {
            Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("ExecSQLQueryError"));
            fail(error, q.lastError().text());
            return false;
        }
        while (q.next()) {
            FoodCheckRow row(table);
            const QSqlRecord r = q.record();
            // Stored values are taken as they are: the table's checks already hold.
            for (int i = 0; i < r.count(); ++i)
                row.set(r.fieldName(i), r.value(i));
            rows << row;
        }
        return true;
    };
    QList<FoodCheckRow> records;
    if (!read(QStringLiteral("select * from T_FoodCheck where FoodCheckID = ?"), FoodCheckRow::Table::Record, records))
        return std::nullopt;
    // A successful query with no row is reported as a missing record, not as a failure to read.
    if (records.isEmpty()) {
        fail(error, QStringLiteral("检测记录不存在！"));
        return std::nullopt;
    }
    FoodCheckRecord result;
    result.record = records.first();
    // Items come back ordered by the table's own numbering, which is the order they were inserted
    // in.
    if (!read(QStringLiteral("select * from T_FoodCheckItem where FoodCheckID = ? order by OrderNo"),
              FoodCheckRow::Table::Item, result.items))
        return std::nullopt;
    return result;
}
