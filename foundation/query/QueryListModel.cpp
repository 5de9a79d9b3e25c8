#include "foundation/query/QueryListModel.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/Mylog.h"

#include <QRegularExpression>
#include <QStringView>
#include <QThread>
#include <algorithm>
#include <deque>
#include <utility>

// A statement reading the list's rows from its start (or from its end, the order reversed), or a seek's statements
// read one after the other, and the position of the row it gives next.
struct QueryListModel::Cursor {
    std::unique_ptr<BulkStatement> statement;
    std::deque<std::unique_ptr<BulkStatement>> later;  // a seek's further statements, already started
    int next = 0;
    bool reverse = false;
    Kept *kept = nullptr;  // where the statement is kept once it has done (the select from its start)
    QString sql;

    ~Cursor() { reset(); }

    // The next row, from the next statement when one ends; false at the end or when reading fails.
    bool step()
    {
        while (statement) {
            if (statement->next())
                return true;
            if (statement->lastError().isValid() || later.empty())
                return false;
            statement = std::move(later.front());
            later.pop_front();
        }
        return false;
    }
    void reset()
    {
        if (kept && statement && statement->connection())
            QueryListModel::keep(*kept, sql, std::move(statement));
        statement.reset();
        later.clear();
    }
};

namespace {

// Stepping over a row costs little beside starting a statement again, whose first row may wait for a whole sort:
// a way that starts a statement counts as stepping over this many rows more.
constexpr int RestartCost = QueryListModel::FetchSize;
// Lists of up to this many rows are searched whole for a row that moved.
constexpr int SearchedWhole = 20000;

// The place of the select's final ORDER BY outside parentheses and quotes (-1 when it has none), and whether a
// LIMIT follows it.
struct FinalOrder {
    qsizetype at = -1;
    bool limited = false;
};

FinalOrder finalOrder(const QString &select)
{
    const QString lower = select.toLower();
    FinalOrder found;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c == QLatin1Char('o') && i > 0 && lower[i - 1].isSpace() &&
                 QStringView(lower).mid(i).startsWith(QLatin1String("order by")))
            found.at = i;
    }
    if (found.at >= 0)
        found.limited = QStringView(lower).mid(found.at).contains(QLatin1String("limit"));
    return found;
}

// The terms of an ORDER BY, split at the commas outside parentheses and quotes.
QStringList orderTerms(const QString &terms)
{
    QStringList out;
    int depth = 0;
    bool quoted = false;
    qsizetype from = 0;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        const QChar c = terms[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        else if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            out << terms.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    out << terms.mid(from).trimmed();
    return out;
}

// A term of an ORDER BY: its expression, its direction and where it puts NULLs when it says so.
struct WrittenTerm {
    QString expr;
    bool desc = false;
    int nulls = 0;  // 1 first, -1 last, 0 as the direction puts them (SQLite's NULLs are the smallest values)
};

WrittenTerm writtenTerm(QString term)
{
    static const QRegularExpression direction(QStringLiteral("^(.*?)\\s+(asc|desc)$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nulls(QStringLiteral("^(.*?)\\s+nulls\\s+(first|last)$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    WrittenTerm t;
    if (const QRegularExpressionMatch m = nulls.match(term); m.hasMatch()) {
        term = m.captured(1);
        t.nulls = m.captured(2).compare(QLatin1String("first"), Qt::CaseInsensitive) == 0 ? 1 : -1;
    }
    if (const QRegularExpressionMatch m = direction.match(term); m.hasMatch()) {
        term = m.captured(1);
        t.desc = m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    }
    t.expr = term.trimmed();
    return t;
}

}  // namespace

// What a seek of the list builds on (named, since the list's own Order holds its terms).
namespace QueryListSeek {

// A term of the select's order as the list seeks in it: the column that names it in a select around the keyed one,
// descending or not, where its NULLs go, and the column of the statement's row that holds its value (a result
// column the term names by number, or one the keyed select adds).
struct OrderTerm {
    QString ref;
    bool desc = false;
    bool nullsFirst = true;
    int resultColumn = -1;
    int added = -1;
};

// The same term read the other way round.
OrderTerm reversedTerm(OrderTerm t)
{
    t.desc = !t.desc;
    t.nullsFirst = !t.nullsFirst;
    return t;
}

using Segments = QVector<std::pair<QString, QVariantList>>;

// The rows after `key` (on the first key.size() terms; with those equal to it on all of them when `inclusive`) in
// the order of `terms`, as conditions whose rows follow one another in that order. The first term bounds each
// condition from one side, so that an index of it is read from the key on; NULLs go where the order puts them.
Segments rowsAfter(const QVector<OrderTerm> &terms, const QVector<QVariant> &key, bool inclusive)
{
    QString rest = inclusive ? QStringLiteral("1") : QStringLiteral("0");
    QVariantList restValues;
    for (qsizetype i = key.size() - 1; i >= 1; --i) {
        const OrderTerm &t = terms[i];
        const QVariant &v = key[i];
        if (v.isNull()) {
            const QString after = t.nullsFirst ? t.ref + QStringLiteral(" IS NOT NULL") : QStringLiteral("0");
            rest = QStringLiteral("(%1 OR (%2 IS NULL AND %3))").arg(after, t.ref, rest);
            continue;
        }
        QString after = t.ref + (t.desc ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
        if (!t.nullsFirst)
            after = QStringLiteral("(%1 OR %2 IS NULL)").arg(after, t.ref);
        rest = QStringLiteral("(%1 OR (%2 = ? AND %3))").arg(after, t.ref, rest);
        restValues = QVariantList{v, v} + restValues;
    }
    const OrderTerm &t = terms[0];
    const QVariant &v = key[0];
    Segments out;
    if (v.isNull()) {
        if (rest != QLatin1String("0"))
            out.append({t.ref + QStringLiteral(" IS NULL") +
                            (rest == QLatin1String("1") ? QString() : QStringLiteral(" AND ") + rest),
                        restValues});
        if (t.nullsFirst)
            out.append({t.ref + QStringLiteral(" IS NOT NULL"), {}});
        return out;
    }
    const QString strict = t.ref + (t.desc ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
    const QString from = t.ref + (t.desc ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?"));
    if (rest == QLatin1String("0"))
        out.append({strict, {v}});
    else if (rest == QLatin1String("1"))
        out.append({from, {v}});
    else
        out.append({QStringLiteral("%1 AND (%2 OR (%3 = ? AND %4))").arg(from, strict, t.ref, rest),
                    QVariantList{v, v, v} + restValues});
    if (!t.nullsFirst)
        out.append({t.ref + QStringLiteral(" IS NULL"), {}});
    return out;
}

}  // namespace QueryListSeek

namespace {


// The place of a keyword of `lower` (a statement in lower case) as a whole word at its top level, outside
// parentheses and quotes, from `from` on; -1 when there is none.
qsizetype topLevelWord(const QString &lower, QLatin1StringView word, qsizetype from = 0)
{
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && i >= from && QStringView(lower).mid(i).startsWith(word) &&
                   (i == 0 || !wordChar(lower[i - 1])) &&
                   (i + word.size() >= lower.size() || !wordChar(lower[i + word.size()]))) {
            return i;
        }
    }
    return -1;
}

// The column a select around the keyed one names a result column by: its name, quoted.
QString quotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// A term's direction and where its NULLs go, as an ORDER BY says them (SQLite puts NULLs first ascending).
QString termOrder(const QString &ref, bool desc, bool nullsFirst)
{
    QString out = ref + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (nullsFirst == desc)
        out += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    return out;
}

// Rows of a cursor far off are reached by stepping over rows (from an end, or from where the cursor is), or by
// a seek. A row stepped over costs some microseconds (its joins); counting along an index costs a hundredth of
// that for each row counted.
constexpr int IndexRowsPerStep = 64;
// Keys kept of rows read, at most.
constexpr int MaxAnchors = 8192;
// The rows before a place looked at for those that share its first term.
constexpr int SameKeyStretch = 64;

}  // namespace

// The select's order as the list seeks in it.
struct QueryListModel::Order {
    using OrderTerm = QueryListSeek::OrderTerm;
    QString ordered, count;  // what it was built from
    bool unique = false;
    QString keyed;  // the list's statement: the select, with the terms that are no result column as last columns
    QString inner;  // the keyed select without its order, sought in
    QString lookup;  // what the first term is counted along: the list's count statement with the terms as columns
                     // (without the select's joins), else the inner select
    QVector<OrderTerm> terms;
    int added = 0;       // columns the keyed select adds
    bool valid = false;  // every term has a column: rows give their keys
    int plan = -1;       // -1 not asked yet; 0 the select sorts every row; 1 it reads its first term's index in order
};

QueryListModel::QueryListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    static int readers = 0;
    reader_ = QStringLiteral("list-%1").arg(++readers);
}

QueryListModel::~QueryListModel()
{
    dropRows();
    for (Kept *kept : {&keptSelect_, &keptCount_, &keptVersion_})
        kept->statement.reset();
    if (dmPublic)
        dmPublic->CloseReader(reader_);
}

bool QueryListModel::ownReader() const
{
    return !hasDb_ && dmPublic && QThread::currentThread() == dmPublic->thread();
}

QSqlDatabase QueryListModel::database() const
{
    if (hasDb_)
        return db_;
    if (ownReader())
        return dmPublic->Reader(reader_);
    return dmPublic ? dmPublic->Database() : QSqlDatabase::database(QStringLiteral("adoConn"), false);
}

QString QueryListModel::CountedPart(const QString &select)
{
    // The last ORDER BY outside parentheses, unless a LIMIT follows it (then the order decides the rows).
    const FinalOrder order = finalOrder(select);
    if (order.at < 0 || order.limited)
        return select;
    return select.left(order.at);
}

QString QueryListModel::OrderedBy(const QString &select, int column, Qt::SortOrder order)
{
    // By the result column's number: a column of any table of the select, or a calculated one, without its name.
    const QString term = QString::number(column + 1) + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    const FinalOrder final = finalOrder(select);
    if (final.limited)
        return QStringLiteral("SELECT * FROM (") + select + QStringLiteral(") ORDER BY ") + term;
    if (final.at < 0)
        return select + QStringLiteral(" ORDER BY ") + term;
    return select.left(final.at) + QStringLiteral("ORDER BY ") + term + QStringLiteral(", ") +
           select.mid(final.at + 8).trimmed();
}

QString QueryListModel::Reversed(const QString &select)
{
    const FinalOrder final = finalOrder(select);
    if (final.at < 0 || final.limited)
        return {};
    QStringList reversed;
    for (const QString &term : orderTerms(select.mid(final.at + 8))) {
        const WrittenTerm t = writtenTerm(term);
        reversed << t.expr + (t.desc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) +
                        (t.nulls > 0 ? QStringLiteral(" NULLS LAST")
                                     : t.nulls < 0 ? QStringLiteral(" NULLS FIRST") : QString());
    }
    return select.left(final.at) + QStringLiteral("ORDER BY ") + reversed.join(QStringLiteral(", "));
}

// ---- reading

const QueryListModel::Order &QueryListModel::order()
{
    // Built once for the statements a window runs again and again.
    if (order_ && order_->unique == uniqueOrder_ && order_->ordered == ordered_ && order_->count == countStatement_)
        return *order_;
    order_ = std::make_unique<Order>();
    Order &o = *order_;
    o.ordered = ordered_;
    o.count = countStatement_;
    o.unique = uniqueOrder_;
    o.keyed = ordered_;
    if (!uniqueOrder_)
        return o;
    const FinalOrder final = finalOrder(ordered_);
    const QString lower = ordered_.toLower();
    const qsizetype select = topLevelWord(lower, QLatin1String("select"));
    const qsizetype from = topLevelWord(lower, QLatin1String("from"));
    if (final.at < 0 || final.limited || select != 0 || from < 0)
        return o;
    // Only a plain select takes columns beside its own: a DISTINCT, a grouped or a compound one would give other
    // rows with them.
    for (const char *word : {"distinct", "group", "union", "intersect", "except", "window"})
        if (topLevelWord(lower, QLatin1String(word)) >= 0)
            return o;
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString columns = lower.mid(select, from - select);
    QStringList added;
    for (const QString &written : orderTerms(ordered_.mid(final.at + 8))) {
        const WrittenTerm w = writtenTerm(written);
        const QString &term = w.expr;
        QueryListSeek::OrderTerm t;
        t.desc = w.desc;
        t.nullsFirst = w.nulls != 0 ? w.nulls > 0 : !t.desc;
        if (number.match(term).hasMatch()) {
            t.resultColumn = term.toInt() - 1;
        } else {
            // A name that is also a result column's alias means that column in an ORDER BY but a table's column
            // among the columns: such an order is not sought.
            if (name.match(term).hasMatch() &&
                QRegularExpression(QStringLiteral("\\bas\\s+") + QRegularExpression::escape(term.toLower()) +
                                   QStringLiteral("\\b"))
                    .match(columns)
                    .hasMatch())
                return o;
            t.added = int(added.size());
            t.ref = QStringLiteral("qlist_key%1").arg(t.added);
            added << term + QStringLiteral(" AS ") + t.ref;
        }
        o.terms << t;
    }
    o.added = int(added.size());
    if (!added.isEmpty())
        o.keyed = QStringView(ordered_).left(from).trimmed().toString() + QStringLiteral(", ") + added.join(QStringLiteral(", ")) +
                  QLatin1Char(' ') + ordered_.mid(from);
    o.inner = CountedPart(o.keyed);
    o.lookup = o.inner;
    // A count statement of the form "select count(*) from ..." reads the same rows without the joins that only add
    // columns: the keys are counted along it, with the terms as its columns.
    const QString count = countStatement_.trimmed();
    const QString countLower = count.toLower();
    const qsizetype countFrom = topLevelWord(countLower, QLatin1String("from"));
    static const QRegularExpression counted(QStringLiteral("^select\\s+count\\(\\*\\)\\s+from\\b"));
    bool lean = counted.match(countLower).hasMatch() && countFrom > 0 && added.size() == o.terms.size();
    for (const char *word : {"distinct", "group", "union", "intersect", "except", "window", "order", "limit"})
        lean = lean && topLevelWord(countLower, QLatin1String(word)) < 0;
    if (lean)
        o.lookup = QStringLiteral("SELECT ") + added.join(QStringLiteral(", ")) + QLatin1Char(' ') + count.mid(countFrom);
    o.valid = true;
    return o;
}

bool QueryListModel::seekable()
{
    order();
    Order &o = *order_;
    if (!o.valid || o.plan == 0 || fields_.isEmpty())
        return false;
    if (o.plan > 0)
        return true;
    o.plan = 0;
    // The result columns the order names by number are named by their names around the keyed select.
    for (QueryListSeek::OrderTerm &t : o.terms) {
        if (t.resultColumn < 0)
            continue;
        const auto same = [&](const QString &f) { return f.compare(fields_.value(t.resultColumn), Qt::CaseInsensitive) == 0; };
        if (t.resultColumn >= fields_.size() || std::count_if(fields_.begin(), fields_.end(), same) != 1) {
            o.valid = false;
            return false;
        }
        t.ref = quotedName(fields_[t.resultColumn]);
    }
    // Seeking pays only where the select reads its first term's index in order; one that sorts every row starts
    // with as much work wherever it starts.
    BulkStatement plan(database(), QStringLiteral("EXPLAIN QUERY PLAN ") + o.keyed);
    if (!plan.exec(values_))
        return false;
    const int detail = plan.columnIndex(QStringLiteral("detail"));
    bool sorts = false;
    while (plan.next())
        sorts = sorts || plan.value(detail).toString().contains(QLatin1String("USE TEMP B-TREE FOR ORDER BY"));
    o.plan = sorts ? 0 : 1;
    return !sorts;
}

void QueryListModel::keepAnchor(int row, const BulkStatement &s)
{
    const int at = row % FetchSize;
    if (!order_ || !order_->valid || (at != 0 && at != FetchSize - 1 && row != count_ - 1))
        return;
    Key key;
    key.reserve(order_->terms.size());
    for (const QueryListSeek::OrderTerm &t : std::as_const(order_->terms))
        key << s.value(t.resultColumn >= 0 ? t.resultColumn : int(fields_.size()) + t.added);
    if (anchors_.size() >= MaxAnchors)
        anchors_.clear();
    anchors_.insert(row, key);
}

bool QueryListModel::start(Cursor &cursor, bool reverse)
{
    const QString &keyed = order().keyed;
    const QString sql = reverse ? Reversed(keyed) : keyed;
    // The rows are read through SQLite directly: through QSqlQuery every value cost as much again.
    cursor.reset();
    cursor.kept = reverse ? nullptr : &keptSelect_;
    cursor.sql = sql;
    cursor.statement = reverse ? std::make_unique<BulkStatement>(database(), sql) : prepared(keptSelect_, sql);
    cursor.reverse = reverse;
    cursor.next = reverse ? count_ - 1 : 0;
    if (cursor.statement->exec(values_))
        return true;
    lastError_ = cursor.statement->lastError();
    Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
    cursor.reset();
    return false;
}

bool QueryListModel::startSeek(Cursor &cursor, bool reverse, const QVector<std::pair<QString, QVariantList>> &segments,
                               int next)
{
    cursor.reset();
    cursor.reverse = reverse;
    cursor.next = next;
    QStringList terms;
    for (const QueryListSeek::OrderTerm &t : std::as_const(order_->terms))
        terms << termOrder(t.ref, t.desc != reverse, t.nullsFirst != reverse);
    const QString head = QStringLiteral("SELECT * FROM (") + order_->inner + QStringLiteral(") WHERE ");
    const QString tail = QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    // Every statement starts at once: all read the same snapshot of the file.
    for (const auto &[where, values] : segments) {
        auto s = std::make_unique<BulkStatement>(database(), head + where + tail);
        if (!s->exec(values_ + values)) {
            lastError_ = s->lastError();
            Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
            cursor.reset();
            return false;
        }
        if (!cursor.statement)
            cursor.statement = std::move(s);
        else
            cursor.later.push_back(std::move(s));
    }
    return true;
}

bool QueryListModel::lookUp(const QString &sql, const QVariantList &values, QVariant *value)
{
    BulkStatement s(database(), sql);
    if (s.exec(values) && s.next()) {
        *value = s.value(0);
        return true;
    }
    lastError_ = s.lastError().isValid() ? s.lastError() : QSqlError(QStringLiteral("no row"), sql);
    Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
    return false;
}

bool QueryListModel::seekAfterAnchor(int anchor, bool reverse)
{
    QVector<QueryListSeek::OrderTerm> terms = order_->terms;
    if (reverse)
        std::transform(terms.begin(), terms.end(), terms.begin(), QueryListSeek::reversedTerm);
    auto cursor = std::make_unique<Cursor>();
    if (!startSeek(*cursor, reverse, QueryListSeek::rowsAfter(terms, anchors_.value(anchor), false),
                   reverse ? anchor - 1 : anchor + 1))
        return false;
    (reverse ? backward_ : forward_) = std::move(cursor);
    return true;
}

bool QueryListModel::seekToRow(int row, bool reverse)
{
    // The first term's value at the row's place, counted along its index (read the other way round for a row
    // nearer the end), and the rows before that value: the cursor starts at the first row holding it.
    QVector<QueryListSeek::OrderTerm> terms = order_->terms;
    if (reverse)
        std::transform(terms.begin(), terms.end(), terms.begin(), QueryListSeek::reversedTerm);
    const QueryListSeek::OrderTerm &first = terms[0];
    const QString around = QStringLiteral(" FROM (") + order_->lookup + QStringLiteral(") ");
    QVariant value;
    if (!lookUp(QStringLiteral("SELECT ") + first.ref + around + QStringLiteral("ORDER BY ") +
                    termOrder(first.ref, first.desc, first.nullsFirst) + QStringLiteral(" LIMIT 1 OFFSET ?"),
                values_ + QVariantList{reverse ? count_ - 1 - row : row}, &value)) {
        if (order_->lookup == order_->inner)
            return false;
        // The count statement does not name what the order names: the select itself is counted along.
        order_->lookup = order_->inner;
        return seekToRow(row, reverse);
    }
    // The rows holding it just before the place, counted along the index as far (a few rows share a first term),
    // tell where they start; a value held by the whole stretch has the rows before it counted.
    const int place = reverse ? count_ - 1 - row : row;
    const int stretch = qMin(place + 1, SameKeyStretch);
    QVariant same;
    if (!lookUp(QStringLiteral("SELECT count(*) FROM (SELECT ") + first.ref + QStringLiteral(" AS k") + around +
                    QStringLiteral("ORDER BY ") + termOrder(first.ref, first.desc, first.nullsFirst) +
                    QStringLiteral(" LIMIT ? OFFSET ?) WHERE k IS ?"),
                values_ + QVariantList{stretch, place - stretch + 1, value}, &same))
        return false;
    qint64 before = place - same.toLongLong() + 1;
    if (same.toInt() == stretch && stretch <= place) {
        before = 0;
        for (const auto &[where, values] :
             QueryListSeek::rowsAfter({QueryListSeek::reversedTerm(first)}, {value}, false)) {
            QVariant rows;
            if (!lookUp(QStringLiteral("SELECT count(*)") + around + QStringLiteral("WHERE ") + where,
                        values_ + values, &rows))
                return false;
            before += rows.toLongLong();
        }
    }
    auto cursor = std::make_unique<Cursor>();
    if (!startSeek(*cursor, reverse, QueryListSeek::rowsAfter(terms, {value}, true), int(reverse ? count_ - 1 - before : before)))
        return false;
    (reverse ? backward_ : forward_) = std::move(cursor);
    return true;
}

std::unique_ptr<BulkStatement> QueryListModel::prepared(Kept &kept, const QString &sql)
{
    const QSqlDatabase db = database();
    if (kept.statement && kept.sql == sql && kept.statement->connection() &&
        kept.statement->connection() == BulkStatement::Handle(db))
        return std::move(kept.statement);
    kept.statement.reset();
    return std::make_unique<BulkStatement>(db, sql);
}

void QueryListModel::keep(Kept &kept, const QString &sql, std::unique_ptr<BulkStatement> statement)
{
    statement->finish();  // holds no snapshot while it waits
    kept.sql = sql;
    kept.statement = std::move(statement);
}

bool QueryListModel::countRows(int *count)
{
    const QString sql = !countStatement_.isEmpty()
                            ? countStatement_
                            : QStringLiteral("select count(*) from (") + CountedPart(select_) + QLatin1Char(')');
    std::unique_ptr<BulkStatement> s = prepared(keptCount_, sql);
    if (!s->exec(values_) || !s->next()) {
        lastError_ = s->lastError();
        return false;
    }
    *count = int(s->integer(0));
    keep(keptCount_, sql, std::move(s));
    return true;
}

bool QueryListModel::anyReading() const
{
    const auto reading = [](const std::unique_ptr<Cursor> &c) {
        if (!c)
            return false;
        if (c->statement && c->statement->isReading())
            return true;
        return std::any_of(c->later.begin(), c->later.end(), [](const auto &s) { return s->isReading(); });
    };
    return reading(forward_) || reading(backward_);
}

qint64 QueryListModel::dataVersion()
{
    const QString sql = QStringLiteral("PRAGMA data_version");
    std::unique_ptr<BulkStatement> s = prepared(keptVersion_, sql);
    if (!s->exec({}) || !s->next())
        return -1;
    const qint64 version = s->integer(0);
    keep(keptVersion_, sql, std::move(s));
    return version;
}

bool QueryListModel::pinned(std::unique_ptr<BulkStatement> &pin)
{
    pin = std::make_unique<BulkStatement>(database(), QStringLiteral("select 1 from sqlite_master"));
    if (!pin->exec({})) {
        lastError_ = pin->lastError();
        Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
        return false;
    }
    return dataChecked();
}

// A statement started while another of the list's is reading shares its snapshot of the file, and so its rows and
// count. One started after the others ended may find other rows: on the list's own reader the file's data_version
// tells (it changes with every commit of another connection), elsewhere the count; the list then drops what it holds
// and takes the new number of rows (the grid is told once the current call has returned).
bool QueryListModel::dataChecked()
{
    const bool versioned = ownReader();
    if (versioned) {
        const qint64 now = dataVersion();
        if (now >= 0 && now == version_)
            return true;
        version_ = now;
    }
    int now = 0;
    if (!countRows(&now))
        return false;
    ++stamp_;
    if (now != count_) {
        pages_.clear();
        anchors_.clear();
        countChanged(now);
    } else if (versioned) {
        pages_.clear();
        anchors_.clear();
        tellLater(false);
    }
    return true;
}

void QueryListModel::countChanged(int count)
{
    count_ = count;
    tellLater(true);
}

void QueryListModel::tellLater(bool reset)
{
    resetPending_ = resetPending_ || reset;
    if (changePending_)
        return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changePending_ = false;
            if (std::exchange(resetPending_, false)) {
                beginResetModel();
                endResetModel();
                emit recordCountChanged(count_);
            } else if (count_ > 0 && !columns_.isEmpty()) {
                emit dataChanged(index(0, 0), index(count_ - 1, int(columns_.size()) - 1));
            }
        },
        Qt::QueuedConnection);
}

bool QueryListModel::readForward(Page &page, int from, int to)
{
    Cursor &c = *forward_;
    // Steps over the rows before `from` without reading them.
    bool resumed = false;
    while (c.next <= to) {
        if (!c.step()) {
            if (c.statement && c.statement->lastError().isValid() && !resumed) {
                // The statement was ended under us (a rollback on the connection aborts pending reads, maintenance
                // closes the connection): run it again and step over the rows up to where it was.
                resumed = true;
                const int at = c.next;
                if (!start(c, false))
                    return false;
                while (c.next < at && c.step())
                    ++c.next;
                if (c.next == at)
                    continue;
            }
            if (c.statement && c.statement->lastError().isValid()) {
                lastError_ = c.statement->lastError();
                Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
            } else if (c.statement) {
                countChanged(c.next);  // the select ended before the rows counted
            }
            c.reset();
            return false;
        }
        if (c.next >= from) {
            QVector<QVariant> row;
            const int fieldCount = int(fields_.size());
            row.reserve(fieldCount);
            for (int i = 0; i < fieldCount; ++i)
                row.append(c.statement->value(i));
            page.rows.append(std::move(row));
            keepAnchor(c.next, *c.statement);
        }
        ++c.next;
    }
    if (c.next >= count_)
        c.reset();  // frees the statement, so it holds no read lock on the file
    return true;
}

bool QueryListModel::readBackward(Page &page, int from, int to)
{
    Cursor &c = *backward_;
    QVector<QVector<QVariant>> rows;
    rows.reserve(to - from + 1);
    const int fieldCount = int(fields_.size());
    while (c.next >= from) {
        if (!c.step()) {
            if (c.statement && c.statement->lastError().isValid()) {
                lastError_ = c.statement->lastError();
                Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
            }
            c.reset();
            return false;
        }
        if (c.next <= to) {
            QVector<QVariant> row;
            row.reserve(fieldCount);
            for (int i = 0; i < fieldCount; ++i)
                row.append(c.statement->value(i));
            rows.append(std::move(row));
            keepAnchor(c.next, *c.statement);
        }
        --c.next;
    }
    if (c.next < 0)
        c.reset();
    std::reverse(rows.begin(), rows.end());
    page.rows = std::move(rows);
    return true;
}

bool QueryListModel::readPage(int number)
{
    ++stamp_;
    if (!forward_)
        forward_ = std::make_unique<Cursor>();
    if (!backward_)
        backward_ = std::make_unique<Cursor>();
    // The cheapest way there, by the rows stepped over: the forward statement on from where it is (also onto the
    // rows missing from a page read in part), from the start again, the reversed one from where it is or from the
    // end, or a seek: after the nearest row read before the page, before the nearest one after it, or at the page's
    // place found along the index.
    enum Way { OnForward, FromStart, OnBackward, FromEnd, AfterAnchor, BeforeAnchor, AtRow, AtRowFromEnd };
    Way way = FromStart;
    int first = 0, last = 0, anchor = -1;
    std::unique_ptr<BulkStatement> pin;
    for (bool checked = false;; checked = true) {
        first = number * FetchSize;
        last = qMin(first + FetchSize, count_) - 1;
        if (first > last)
            return false;
        const auto held = pages_.constFind(number);
        const int from = first + (held == pages_.constEnd() ? 0 : int(held->rows.size()));
        qint64 best = qint64(from) + RestartCost;
        way = FromStart;
        if (forward_->statement && forward_->next <= from && from - forward_->next < best) {
            best = from - forward_->next;
            way = OnForward;
        }
        const bool reversible = uniqueOrder_ && !Reversed(ordered_).isEmpty();
        if (reversible && backward_->statement && backward_->next >= last && backward_->next - last < best) {
            best = backward_->next - last;
            way = OnBackward;
        }
        if (reversible && qint64(count_) - 1 - last + RestartCost < best) {
            best = qint64(count_) - 1 - last + RestartCost;
            way = FromEnd;
        }
        if (reversible && best > RestartCost && seekable()) {
            if (auto after = std::as_const(anchors_).lowerBound(from); after != anchors_.constBegin() &&
                                                         RestartCost + from - std::prev(after).key() - 1 < best) {
                anchor = std::prev(after).key();
                best = RestartCost + from - anchor - 1;
                way = AfterAnchor;
            }
            if (auto beyond = std::as_const(anchors_).upperBound(last);
                beyond != anchors_.constEnd() && RestartCost + beyond.key() - 1 - last < best) {
                anchor = beyond.key();
                best = RestartCost + anchor - 1 - last;
                way = BeforeAnchor;
            }
            const int fromEnd = count_ - 1 - last;
            if (2 * RestartCost + qMin(from, fromEnd) / IndexRowsPerStep < best)
                way = from <= fromEnd ? AtRow : AtRowFromEnd;
        }
        // A read that starts a statement while none of the list's reads first holds the file still and checks
        // that it holds the rows the list counted; the way is then chosen again.
        if (way == OnForward || way == OnBackward || checked || anyReading())
            break;
        if (!pinned(pin))
            return false;
    }

    bool ok = true;
    const auto restart = [this, &ok](std::unique_ptr<Cursor> &cursor, bool reverse) {
        // The new statement starts before the old one ends, so that it reads the same snapshot.
        auto fresh = std::make_unique<Cursor>();
        ok = start(*fresh, reverse);
        cursor = std::move(fresh);
    };
    switch (way) {
    case FromStart: restart(forward_, false); break;
    case FromEnd: restart(backward_, true); break;
    case AfterAnchor: ok = seekAfterAnchor(anchor, false); break;
    case BeforeAnchor: ok = seekAfterAnchor(anchor, true); break;
    case AtRow: ok = seekToRow(first, false); break;
    case AtRowFromEnd: ok = seekToRow(last, true); break;
    default: break;
    }
    if (!ok)
        return false;
    Page &page = pages_[number];
    page.used = ++tick_;
    const bool forward = way == OnForward || way == FromStart || way == AfterAnchor || way == AtRow;
    if (forward) {
        if (forward_->next > first + int(page.rows.size()))
            page.rows.clear();  // read again from the page's first row
        ok = readForward(page, first + int(page.rows.size()), last);
    } else {
        ok = readBackward(page, first, last);
    }
    if (page.rows.isEmpty())
        pages_.remove(number);
    else
        emit rowsRead(first, first + int(page.rows.size()) - 1);
    keepPagesWithin();
    return ok;
}

void QueryListModel::keepPagesWithin()
{
    while (pages_.size() > MaxPages) {
        auto oldest = pages_.begin();
        for (auto it = pages_.begin(); it != pages_.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        pages_.erase(oldest);
    }
}

const QVector<QVariant> *QueryListModel::heldRow(int row) const
{
    if (!open_ || row < 0 || row >= count_)
        return nullptr;
    auto *self = const_cast<QueryListModel *>(this);
    const int number = row / FetchSize;
    const int at = row - number * FetchSize;
    // The cells of a screen come from one or two pages, asked one after another.
    if (lastPageStamp_ == stamp_ && lastPageNumber_ == number && at < lastPage_->rows.size()) {
        lastPage_->used = ++self->tick_;
        return &lastPage_->rows[at];
    }
    auto it = self->pages_.find(number);
    if (it == self->pages_.end() || at >= it->rows.size()) {
        self->readPage(number);
        it = self->pages_.find(number);
        if (it == self->pages_.end() || at >= it->rows.size())
            return nullptr;
    }
    it->used = ++self->tick_;
    lastPageStamp_ = stamp_;
    lastPageNumber_ = number;
    lastPage_ = &*it;
    return &it->rows[at];
}

int QueryListModel::heldCount() const
{
    int held = 0;
    for (const Page &p : pages_)
        held += int(p.rows.size());
    return held;
}

void QueryListModel::dropRows()
{
    ++stamp_;
    pages_.clear();
    anchors_.clear();
    forward_.reset();
    backward_.reset();
}

// ---- opening, sorting

bool QueryListModel::open(const QString &select, const QVariantList &values, const QString &countStatement)
{
    return openOrdered(select, values, countStatement, {}, -1, Qt::AscendingOrder);
}

bool QueryListModel::reopen()
{
    return openOrdered(select_, values_, countStatement_, sortField_, sortIndex_, sortOrder_);
}

int QueryListModel::readOpeningRows()
{
    if (count_ == 0 || !forward_ || !forward_->statement)
        return 0;
    Page &page = pages_[0];
    page.used = ++tick_;
    readForward(page, 0, qMin(openingRows_, count_) - 1);
    if (count_ <= FetchSize)
        forward_->reset();  // a list of one page ends its statement, as when it opens
    const int read = int(page.rows.size());
    if (read == 0)
        pages_.remove(0);
    return read;
}

bool QueryListModel::openOrdered(const QString &select, const QVariantList &values, const QString &countStatement,
                                 const QString &sortField, int sortIndex, Qt::SortOrder order)
{
    beginResetModel();
    dropRows();
    // A query run again gives the same columns: their lookups and the shown columns are kept for it.
    const QStringList before = std::exchange(fields_, {});
    QHash<QString, int> indexBefore = std::exchange(fieldIndex_, {});
    QHash<QString, int> askedBefore = std::exchange(askedIndex_, {});
    select_ = select;
    values_ = values;
    countStatement_ = countStatement;
    sortField_ = sortField;
    sortIndex_ = sortIndex;
    sortOrder_ = order;
    ordered_ = sortIndex < 0 ? select : OrderedBy(select, sortIndex, order);
    lastError_ = QSqlError();
    open_ = false;
    count_ = 0;

    // The select first and its count while it reads: both see the same snapshot of the file, so the list never
    // shows another number of rows than its select gives. A select that ends within its opening rows has counted
    // them itself.
    forward_ = std::make_unique<Cursor>();
    bool ok = start(*forward_, false);
    int read = 0;
    if (ok) {
        if (ownReader())
            version_ = dataVersion();  // of the snapshot the select reads
        fields_ = forward_->statement->columnNames().mid(0, forward_->statement->columnCount() - order_->added);
        if (fields_ == before) {
            fieldIndex_ = std::move(indexBefore);
            askedIndex_ = std::move(askedBefore);
        } else {
            for (int i = 0; i < fields_.size(); ++i)
                fieldIndex_.insert(fields_[i].toLower(), i);
        }
        Page &page = pages_[0];
        page.used = ++tick_;
        BulkStatement &s = *forward_->statement;
        const int fieldCount = int(fields_.size());
        bool ended = false;
        while (int(page.rows.size()) < openingRows_) {
            if (!s.next()) {
                ended = !s.lastError().isValid();
                if (!ended)
                    lastError_ = s.lastError();
                ok = ended;
                break;
            }
            QVector<QVariant> row;
            row.reserve(fieldCount);
            for (int i = 0; i < fieldCount; ++i)
                row.append(s.value(i));
            page.rows.append(std::move(row));
            keepAnchor(int(page.rows.size()) - 1, s);
        }
        read = int(page.rows.size());
        forward_->next = read;
        if (ended) {
            count_ = read;
            forward_->reset();  // holds no read lock on the file
        } else if (ok) {
            ok = countRows(&count_);
            // A list of one page ends its statement once its opening rows are read: a statement left reading holds
            // its snapshot of the file, and the connection would neither see what other connections write nor
            // write after them. Its further rows are read as the grid comes to them.
            if (ok && count_ <= FetchSize)
                forward_->reset();
        }
        if (!ok)
            Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
        if (read == 0)
            pages_.clear();
    }
    if (ok) {
        open_ = true;
    } else {
        dropRows();
        count_ = 0;
        read = 0;
    }
    if (fields_ != before || fields_.isEmpty())
        updateColumns();
    endResetModel();
    emit opened();
    emit recordCountChanged(count_);
    if (read > 0)
        emit rowsRead(0, read - 1);
    return ok;
}

void QueryListModel::close()
{
    beginResetModel();
    dropRows();
    open_ = false;
    count_ = 0;
    endResetModel();
    emit recordCountChanged(0);
}

int QueryListModel::sortFieldIndex(int column) const
{
    const QString field = fieldOfColumn(column);
    const int index = fieldIndex(field);
    if (index < 0 || !isCalculated(index))
        return index;
    return fieldIndex(sortFields_.value(field.toLower()));
}

int QueryListModel::sortColumn() const
{
    return sortField_.isEmpty() ? -1 : columnOfField(sortField_);
}

void QueryListModel::sort(int column, Qt::SortOrder order)
{
    if (!open_)
        return;
    const int index = column < 0 ? -1 : sortFieldIndex(column);
    if (column >= 0 && (index < 0 || index >= fields_.size()))
        return;  // a calculated column without a field to sort by
    const QString field = column < 0 ? QString() : fieldOfColumn(column);
    if (field.compare(sortField_, Qt::CaseInsensitive) == 0 && (field.isEmpty() || order == sortOrder_))
        return;
    const QString previous = ordered_;
    beginResetModel();
    ++stamp_;
    pages_.clear();
    anchors_.clear();
    backward_.reset();
    ordered_ = index < 0 ? select_ : OrderedBy(select_, index, order);
    sortField_ = field;
    sortIndex_ = index;
    sortOrder_ = order;
    // The sorted statement starts before the one reading now ends, so that it reads the snapshot the count was
    // taken on; with none reading, the file is held still and checked first.
    auto cursor = std::make_unique<Cursor>();
    std::unique_ptr<BulkStatement> pin;
    bool ok = (anyReading() || pinned(pin)) && start(*cursor, false);
    if (!ok) {
        // The list stays in its own order.
        ordered_ = previous == ordered_ ? select_ : previous;
        sortField_.clear();
        sortIndex_ = -1;
        sortOrder_ = Qt::AscendingOrder;
        ok = (anyReading() || pin || pinned(pin)) && start(*cursor, false);
    }
    forward_ = std::move(cursor);
    const int read = ok ? readOpeningRows() : 0;
    endResetModel();
    emit sorted();
    if (read > 0)
        emit rowsRead(0, read - 1);
}

// ---- walking and finding

bool QueryListModel::forEachRow(const std::function<void(int row, const BulkStatement *live)> &visit)
{
    const auto started = [this](std::unique_ptr<BulkStatement> &s) {
        s = std::make_unique<BulkStatement>(database(), ordered_);
        return s->exec(values_);
    };
    std::unique_ptr<BulkStatement> s;
    bool resumed = false;
    bool ok = started(s);
    int row = 0;
    while (ok) {
        if (s->next()) {
            visit(row++, s.get());
            continue;
        }
        if (!s->lastError().isValid())
            return true;
        // As the pages: a statement ended under us is run again once, over the rows visited.
        if (resumed)
            break;
        resumed = true;
        ok = started(s);
        for (int i = 0; ok && i < row; ++i)
            ok = s->next();
    }
    lastError_ = s->lastError();
    Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
    return false;
}

int QueryListModel::findRow(const QString &field, const QVariant &value, int near)
{
    const int index = fieldIndex(field);
    if (index < 0 || count_ == 0)
        return -1;
    const auto holds = [&](int row) {
        const QVariant v = fieldValue(row, index);
        return v == value || (!v.isNull() && v.toString() == value.toString());
    };
    const int page = qBound(0, near, count_ - 1) / FetchSize;
    for (const int p : {page, page - 1, page + 1}) {
        for (int row = qMax(0, p * FetchSize); row < qMin(count_, (p + 1) * FetchSize); ++row)
            if (holds(row))
                return row;
    }
    if (count_ > SearchedWhole)
        return -1;
    for (int row = 0; row < count_; ++row)
        if (holds(row))
            return row;
    return -1;
}

// ---- fields and columns

QStringList QueryListModel::fieldNames() const
{
    return names_;
}

int QueryListModel::fieldIndex(const QString &name) const
{
    // Styles and calculated fields ask for the same few names for every cell: those found are kept as asked.
    if (const auto asked = askedIndex_.constFind(name); asked != askedIndex_.constEnd())
        return *asked;
    int index = -1;
    if (const auto it = fieldIndex_.constFind(name.toLower()); it != fieldIndex_.constEnd())
        index = *it;
    for (int i = 0; index < 0 && i < calculated_.size(); ++i)
        if (calculated_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            index = int(fields_.size()) + i;
    if (index >= 0 && askedIndex_.size() < 256)
        askedIndex_.insert(name, index);
    return index;
}

QVariant QueryListModel::fieldValue(int row, int fieldIdx) const
{
    if (row < 0 || fieldIdx < 0)
        return {};
    if (fieldIdx < fields_.size()) {
        const QVector<QVariant> *values = heldRow(row);
        return values ? values->value(fieldIdx) : QVariant();
    }
    if (row >= count_)
        return {};
    const int c = fieldIdx - int(fields_.size());
    return c < calculated_.size() ? calculated_[c].second(*this, row) : QVariant();
}

QVariant QueryListModel::value(int row, const QString &field) const
{
    return fieldValue(row, fieldIndex(field));
}

QString QueryListModel::text(int row, const QString &field) const
{
    return TDataSet::ValueText(value(row, field));
}

void QueryListModel::setCaption(const QString &field, const QString &caption)
{
    captions_.insert(field.toLower(), caption);
    if (const int c = columnOfField(field); c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

QString QueryListModel::caption(const QString &field) const
{
    return captions_.value(field.toLower(), field);
}

void QueryListModel::setHidden(const QString &field, bool hidden)
{
    beginResetModel();
    if (hidden)
        hidden_.insert(field.toLower());
    else
        hidden_.remove(field.toLower());
    updateColumns();
    endResetModel();
}

void QueryListModel::setVisibleFields(const QStringList &fields)
{
    beginResetModel();
    visible_ = fields;
    updateColumns();
    endResetModel();
}

void QueryListModel::addCalculatedField(const QString &name, Calculator calculator)
{
    beginResetModel();
    calculated_.append({name, std::move(calculator)});
    askedIndex_.clear();
    updateColumns();
    endResetModel();
}

void QueryListModel::setRowStyleHook(RowStyleHook hook, const QList<int> &roles)
{
    rowStyle_ = std::move(hook);
    rowStyleRoles_ = roles;
    rowStyles_ = QVector<QVariant>(roles.size());
    rowStyled_ = QVector<bool>(roles.size(), false);
    styledRow_ = -1;
}

void QueryListModel::setSortField(const QString &calculated, const QString &field)
{
    sortFields_.insert(calculated.toLower(), field);
}

void QueryListModel::setDisplayText(const QString &field, std::function<QString(const QVariant &)> fn)
{
    displays_.insert(field.toLower(), std::move(fn));
    updateColumns();
}

void QueryListModel::updateColumns()
{
    names_ = fields_;
    for (const auto &c : calculated_)
        names_ << c.first;
    columns_.clear();
    if (!visible_.isEmpty()) {
        for (const QString &f : visible_)
            if (const int i = fieldIndex(f); i >= 0 && !hidden_.contains(f.toLower()))
                columns_ << i;
    } else {
        for (int i = 0; i < names_.size(); ++i)
            if (!hidden_.contains(names_[i].toLower()))
                columns_ << i;
    }
    // Each shown column's display function, found once instead of for every cell drawn.
    columnDisplays_.clear();
    for (const int field : std::as_const(columns_))
        columnDisplays_.append(displays_.value(names_[field].toLower()));
}

QString QueryListModel::fieldOfColumn(int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    return names_.value(columns_[column]);
}

int QueryListModel::columnOfField(const QString &field) const
{
    return int(columns_.indexOf(fieldIndex(field)));
}

// ---- the model

int QueryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count_;
}

int QueryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count_ || index.column() >= columns_.size())
        return {};
    const int fieldIdx = columns_[index.column()];
    const QString &field = names_[fieldIdx];
    if (rowStyle_) {
        if (const qsizetype r = rowStyleRoles_.indexOf(role); r >= 0) {
            if (styledRow_ != index.row() || styledStamp_ != stamp_) {
                styledRow_ = index.row();
                styledStamp_ = stamp_;
                rowStyled_.fill(false);
            }
            if (!rowStyled_[r]) {
                rowStyles_[r] = rowStyle_(*this, index.row(), role);
                rowStyled_[r] = true;
            }
            if (rowStyles_[r].isValid())
                return rowStyles_[r];
        }
    }
    if (style_) {
        const QVariant styled = style_(*this, index.row(), field, role);
        if (styled.isValid())
            return styled;
    }
    switch (role) {
    case Qt::DisplayRole: {
        // A held value is shown where it is held, not copied first.
        const QVector<QVariant> *values = fieldIdx < fields_.size() ? heldRow(index.row()) : nullptr;
        const QVariant calculated = values ? QVariant() : fieldValue(index.row(), fieldIdx);
        const QVariant &v = values && fieldIdx < values->size() ? (*values)[fieldIdx] : calculated;
        const auto &display = columnDisplays_[index.column()];
        return display ? display(v) : TDataSet::ValueText(v);
    }
    case Qt::EditRole:
        return fieldValue(index.row(), fieldIdx);
    default:
        return {};
    }
}

QVariant QueryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return caption(fieldOfColumn(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QueryListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
