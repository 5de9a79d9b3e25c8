#pragma once
// Food-check records: one T_FoodCheck row per tested sample and one T_FoodCheckItem row per check project measured
// on it. The column tables below are the one description of both tables (names exactly as stored, kinds, widths in
// characters, the labels the forms show); FoodCheckRow checks and normalises values by them, and FoodCheckStore
// writes a record and its items as one piece of work, every value bound.
#include "foundation/data/BulkStatement.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>
#include <bitset>
#include <memory>
#include <optional>
#include <vector>

namespace FoodCheck {

// Record families (CheckType) and verdicts (VerdictID).
constexpr int OtherMethods = 1;  // other rapid methods, clenbuterol, microplate and instrument imports
constexpr int GCType = 2;        // qualitative/quantitative
constexpr int VerdictPass = 1;   // "合格", "阴性"
constexpr int VerdictFail = 2;   // "不合格", "阳性"

enum class Kind { Text, Memo, Integer, Float, DateTime, AutoNumber };

struct Column {
    const char *name;
    Kind kind;
    int width;  // characters, for Text
    const char *label;
};

const QVector<Column> &RecordColumns();
const QVector<Column> &ItemColumns();
// The width of a text column of the table (0 for a column that is no text or not in it).
int TextWidth(const QVector<Column> &columns, const QString &name);

// The separator of the item projects written into a record's blank CheckProject.
inline QString ProjectSeparator() { return QStringLiteral("，"); }

// "0" and "未检出" are results of nothing detected.
bool IsNotDetected(const QString &resultValue);

// SONGJIANBASENUM holds an amount alone or the amount, "@" and a T_UseUnit key.
struct BaseAmount {
    QString amount;
    std::optional<int> unitId;  // none for a plain amount, or "@" followed by nothing or blanks
};
BaseAmount SplitBaseAmount(const QString &stored);
QString JoinBaseAmount(const QString &amount, std::optional<int> unitId);
// The amount and the name of its unit as the forms show them ("" when there is no unit or no such row).
struct BaseAmountShown {
    QString amount;
    QString unitName;
};
BaseAmountShown ShowBaseAmount(const QString &stored);

}  // namespace FoodCheck

// The values of one row of T_FoodCheck or T_FoodCheckItem, by column. Names are matched without regard to case
// and kept in their stored spelling. set() checks and normalises the value by the column's kind (dates to
// "yyyy-MM-dd hh:mm:ss", numbers from text with "." only, widths in characters) and says what is wrong instead of
// storing it; a null or blank value means NULL.
class FoodCheckRow
{
public:
    enum class Table { Record, Item };
    explicit FoodCheckRow(Table table = Table::Record);

    // Empty text when stored, else the message for the user (nothing is stored then), which names the column by
    // `label` when given (the caption a window shows it under), else by the table's label.
    QString set(const QString &column, const QVariant &value, const QString &label = {});
    QVariant value(const QString &column) const;
    QString text(const QString &column) const { return value(column).toString(); }
    bool has(const QString &column) const;
    void remove(const QString &column);
    // Stored spellings of the columns set, in table order.
    QStringList columns() const;
    Table table() const { return table_; }

    // The same by a column's place in the table's column list (RecordColumns() or ItemColumns()), for loops that
    // write thousands of rows.
    using ColumnSet = std::bitset<128>;
    const ColumnSet &columnSet() const { return set_; }
    const QVariant &valueAt(int column) const;

private:
    int find(const QString &column) const;  // index in the table's columns; -1 when it has none of that name
    Table table_;
    QVector<QVariant> values_;  // one per column of the table once a value is set
    ColumnSet set_;             // the columns set (a column set to NULL holds a null QVariant)
};

struct FoodCheckRecord {
    FoodCheckRow record{FoodCheckRow::Table::Record};
    QList<FoodCheckRow> items;
};

// Reads and writes records with their items on the calling thread's connection. Insert and Save write the record
// and all its items or nothing; Delete removes the items and the record or nothing.
class FoodCheckStore
{
public:
    // New records one after another within one operation (an import): Insert() for each, with the statements
    // prepared once for the operation instead of once a row. Lives only while the operation runs.
    class Inserter;

public:
    // A new record: a new braced GUID key when it has none, new item keys, every item carrying the record's key,
    // and a blank CheckProject filled with the item projects joined by "，". False with the reason in `error`.
    static bool Insert(FoodCheckRecord &record, QString *error = nullptr);
    // An existing record: its set columns are rewritten and its items replaced by the given ones (kept keys stay).
    static bool Save(FoodCheckRecord &record, QString *error = nullptr);
    static bool Delete(const QString &foodCheckId, QString *error = nullptr);
    // One more item of a stored record (a new braced GUID key when it has none); the item names its record.
    static bool InsertItem(FoodCheckRow &item, QString *error = nullptr);
    // The record with every column and its items in entry order; nullopt when there is none or the read failed.
    static std::optional<FoodCheckRecord> Load(const QString &foodCheckId, QString *error = nullptr);
};

// Works inside the caller's transaction. A record whose item cannot be written is taken out again by its key (a
// savepoint per record would copy every page the record touches aside first, which cost more than the rows). When
// that fails too, or the transaction is gone, the inserter is no longer intact and writes nothing more; the caller
// rolls its transaction back.
class FoodCheckStore::Inserter
{
public:
    Inserter();
    ~Inserter();
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;
    bool insert(FoodCheckRecord &record, QString *error = nullptr);
    // Every record refused so far left nothing behind.
    bool intact() const { return intact_; }

private:
    struct Statement;
    bool insertRow(const FoodCheckRow &row, QString *error);
    bool insertItems(const FoodCheckRecord &record, QString *error);
    bool remove(const QString &foodCheckId);

    // By table and the columns set: imports set the same columns in every row.
    std::vector<Statement> statements_;
    std::unique_ptr<BulkStatement> removeItems_, removeRecord_;
    bool intact_ = true;
};
