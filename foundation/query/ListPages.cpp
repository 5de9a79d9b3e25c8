#include "foundation/query/ListPages.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/settings/Mylog.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <utility>

// A statement reading the list's rows from its start (or from its end, the order reversed), or a seek's statements
// read one after the other, and the position of the row it gives next.
struct ListPages::Cursor {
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
            ListPages::keep(*kept, sql, std::move(statement));
        statement.reset();
        later.clear();
    }
};

namespace {

// Stepping over a row costs little beside starting a statement again, whose first row may wait for a whole sort:
// a way that starts a statement counts as stepping over this many rows more.
constexpr int RestartCost = ListPages::FetchSize;

// Rows of a cursor far off are reached by stepping over rows (from an end, or from where the cursor is), or by
// a seek. A row stepped over costs some microseconds (its joins); counting along an index costs a hundredth of
// that for each row counted.
constexpr int IndexRowsPerStep = 64;
// Keys kept of rows read, at most.
constexpr int MaxAnchors = 8192;
// The rows before a place looked at for those that share its first term.
constexpr int SameKeyStretch = 64;

}  // namespace

ListPages::ListPages(std::function<QSqlDatabase()> connection, bool versioned, bool uniqueOrder)
    : connection_(std::move(connection))
    , versioned_(versioned)
    , uniqueOrder_(uniqueOrder)
{
}

ListPages::~ListPages()
{
    dropRows();
    for (Kept *kept : {&keptSelect_, &keptCount_, &keptVersion_})
        kept->statement.reset();
}

std::unique_ptr<ListPages> ListPages::successor()
{
    auto next = std::make_unique<ListPages>(connection_, versioned_, uniqueOrder_);
    next->version_ = version_;
    next->select_ = select_;
    next->ordered_ = ordered_;
    next->values_ = values_;
    next->countStatement_ = countStatement_;
    next->open_ = open_;
    next->count_ = count_;
    next->fields_ = fields_;
    // Kept statements are not reading: they serve whichever list runs their text next, and the order keyed for
    // seeks serves a list of the same select.
    next->keptSelect_ = std::move(keptSelect_);
    next->keptCount_ = std::move(keptCount_);
    next->keptVersion_ = std::move(keptVersion_);
    next->order_ = std::move(order_);  // with what it learnt of the select's plan
    return next;
}

const SelectRewrite::KeyedOrder &ListPages::order()
{
    // Built once for the statements a window runs again and again.
    if (!order_ || order_->unique != uniqueOrder_ || order_->ordered != ordered_ || order_->count != countStatement_)
        order_ = std::make_unique<SelectRewrite::KeyedOrder>(
            SelectRewrite::KeyedOrder::Of(ordered_, countStatement_, uniqueOrder_));
    return *order_;
}

bool ListPages::seekable()
{
    order();
    SelectRewrite::KeyedOrder &o = *order_;
    if (!o.valid || o.plan == 0 || fields_.isEmpty())
        return false;
    if (o.plan > 0)
        return true;
    o.plan = 0;
    // The result columns the order names by number are named by their names around the keyed select.
    for (SelectRewrite::OrderTerm &t : o.terms) {
        if (t.resultColumn < 0)
            continue;
        const auto same = [&](const QString &f) { return f.compare(fields_.value(t.resultColumn), Qt::CaseInsensitive) == 0; };
        if (t.resultColumn >= fields_.size() || std::count_if(fields_.begin(), fields_.end(), same) != 1) {
            o.valid = false;
            return false;
        }
        t.ref = SelectRewrite::QuotedName(fields_[t.resultColumn]);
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

void ListPages::keepAnchor(int row, const BulkStatement &s)
{
    const int at = row % FetchSize;
    if (!order_ || !order_->valid || (at != 0 && at != FetchSize - 1 && row != count_ - 1))
        return;
    Key key;
    key.reserve(order_->terms.size());
    for (const SelectRewrite::OrderTerm &t : std::as_const(order_->terms))
        key << s.value(t.resultColumn >= 0 ? t.resultColumn : int(fields_.size()) + t.added);
    if (anchors_.size() >= MaxAnchors)
        anchors_.clear();
    anchors_.insert(row, key);
}

bool ListPages::start(Cursor &cursor, bool reverse)
{
    const QString &keyed = order().keyed;
    const QString sql = reverse ? SelectRewrite::Reversed(keyed) : keyed;
    // The rows are read through SQLite directly: through QSqlQuery every value cost as much again.
    cursor.reset();
    cursor.kept = reverse ? nullptr : &keptSelect_;
    cursor.sql = sql;
    cursor.statement = reverse ? std::make_unique<BulkStatement>(database(), sql) : prepared(keptSelect_, sql);
    cursor.reverse = reverse;
    cursor.next = reverse ? count_ - 1 : 0;
    if (cursor.statement->exec(values_))
        return true;
    failed(cursor.statement->lastError());
    cursor.reset();
    return false;
}

bool ListPages::startSeek(Cursor &cursor, bool reverse, const SelectRewrite::Segments &segments,
                               int next)
{
    cursor.reset();
    cursor.reverse = reverse;
    cursor.next = next;
    QStringList terms;
    for (const SelectRewrite::OrderTerm &t : std::as_const(order_->terms))
        terms << SelectRewrite::TermOrder(t.ref, t.desc != reverse, t.nullsFirst != reverse);
    const QString head = QStringLiteral("SELECT * FROM (") + order_->inner + QStringLiteral(") WHERE ");
    const QString tail = QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    // Every statement starts at once: all read the same snapshot of the file.
    for (const auto &[where, values] : segments) {
        auto s = std::make_unique<BulkStatement>(database(), head + where + tail);
        if (!s->exec(values_ + values)) {
            failed(s->lastError());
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

bool ListPages::lookUp(const QString &sql, const QVariantList &values, QVariant *value, bool rowExpected)
{
    BulkStatement s(database(), sql);
    if (s.exec(values) && s.next()) {
        *value = s.value(0);
        return true;
    }
    if (s.lastError().isValid() || rowExpected)
        failed(s.lastError().isValid() ? s.lastError() : QSqlError(QStringLiteral("no row"), sql));
    return false;
}

bool ListPages::seekAfterAnchor(int anchor, bool reverse)
{
    QVector<SelectRewrite::OrderTerm> terms = order_->terms;
    if (reverse)
        std::transform(terms.begin(), terms.end(), terms.begin(), SelectRewrite::ReversedTerm);
    auto cursor = std::make_unique<Cursor>();
    if (!startSeek(*cursor, reverse, SelectRewrite::RowsAfter(terms, anchors_.value(anchor), false),
                   reverse ? anchor - 1 : anchor + 1))
        return false;
    (reverse ? backward_ : forward_) = std::move(cursor);
    return true;
}

bool ListPages::seekToRow(int row, bool reverse, int anchor)
{
    // The first term's value at the row's place, counted along its index (read the other way round for a row
    // nearer the end) from the start, or from the rows after those sharing the first term of a row read before
    // (`anchor`), and the rows before that value: the cursor starts at the first row holding it.
    QVector<SelectRewrite::OrderTerm> terms = order_->terms;
    if (reverse)
        std::transform(terms.begin(), terms.end(), terms.begin(), SelectRewrite::ReversedTerm);
    const SelectRewrite::OrderTerm &first = terms[0];
    const QString around = QStringLiteral(" FROM (") + order_->lookup + QStringLiteral(") ");
    const QString ordered = QStringLiteral("ORDER BY ") + SelectRewrite::TermOrder(first.ref, first.desc, first.nullsFirst);
    const int place = reverse ? count_ - 1 - row : row;
    // The rows counted along start after `skipped` rows: those up to the anchor and the rest sharing its first term.
    int skipped = 0;
    QString after;  // the condition on the first term of the rows counted along, with its value
    QVariantList bound;
    if (anchor >= 0) {
        const Key key = anchors_.value(anchor);
        const SelectRewrite::Segments rest = SelectRewrite::RowsAfter(terms, key, false);
        QVariant ties;
        if (key.value(0).isNull() || rest.isEmpty() ||
            !lookUp(QStringLiteral("SELECT count(*)") + around + QStringLiteral("WHERE ") + first.ref +
                        QStringLiteral(" = ? AND ") + rest[0].first,
                    values_ + QVariantList{key[0]} + rest[0].second, &ties))
            return seekToRow(row, reverse, -1);
        skipped = (reverse ? count_ - 1 - anchor : anchor) + 1 + ties.toInt();
        if (place < skipped)
            return seekAfterAnchor(anchor, reverse);  // the page lies among the rows sharing its first term
        after = SelectRewrite::IndexStart(first.ref + (first.desc ? QStringLiteral(" < ?") : QStringLiteral(" > ?")));
        bound = {key[0]};
    }
    const QString counted = after.isEmpty() ? QString() : QStringLiteral("WHERE ") + after + QLatin1Char(' ');
    QVariant value;
    if (!lookUp(QStringLiteral("SELECT ") + first.ref + around + counted + ordered + QStringLiteral(" LIMIT 1 OFFSET ?"),
                values_ + bound + QVariantList{place - skipped}, &value, anchor < 0)) {
        // Past the anchor the count leaves out the NULLs the order puts last: the place lies among them.
        if (anchor >= 0)
            return seekToRow(row, reverse, -1);
        if (order_->lookup == order_->inner)
            return false;
        // The count statement does not name what the order names: the select itself is counted along.
        order_->lookup = order_->inner;
        return seekToRow(row, reverse, -1);
    }
    // The rows holding it just before the place, counted along the index as far (a few rows share a first term),
    // tell where they start; a value held by the whole stretch has the rows before it counted.
    const int stretch = qMin(place - skipped + 1, SameKeyStretch);
    QVariant same;
    if (!lookUp(QStringLiteral("SELECT count(*) FROM (SELECT ") + first.ref + QStringLiteral(" AS k") + around +
                    counted + ordered + QStringLiteral(" LIMIT ? OFFSET ?) WHERE k IS ?"),
                values_ + bound + QVariantList{stretch, place - skipped - stretch + 1, value}, &same))
        return false;
    qint64 before = place - same.toLongLong() + 1;
    if (same.toInt() == stretch && stretch <= place - skipped) {
        before = skipped;
        for (const auto &[where, values] :
             SelectRewrite::RowsAfter({SelectRewrite::ReversedTerm(first)}, {value}, false)) {
            QVariant rows;
            if (!lookUp(QStringLiteral("SELECT count(*)") + around + QStringLiteral("WHERE ") + where +
                            (after.isEmpty() ? QString() : QStringLiteral(" AND ") + after),
                        values_ + values + bound, &rows))
                return false;
            before += rows.toLongLong();
        }
    }
    auto cursor = std::make_unique<Cursor>();
    if (!startSeek(*cursor, reverse, SelectRewrite::RowsAfter(terms, {value}, true),
                   int(reverse ? count_ - 1 - before : before)))
        return false;
    (reverse ? backward_ : forward_) = std::move(cursor);
    return true;
}

std::unique_ptr<BulkStatement> ListPages::prepared(Kept &kept, const QString &sql)
{
    const QSqlDatabase db = database();
    if (kept.statement && kept.sql == sql && kept.statement->connection() &&
        kept.statement->connection() == BulkStatement::Handle(db))
        return std::move(kept.statement);
    kept.statement.reset();
    return std::make_unique<BulkStatement>(db, sql);
}

void ListPages::keep(Kept &kept, const QString &sql, std::unique_ptr<BulkStatement> statement)
{
    statement->finish();  // holds no snapshot while it waits
    kept.sql = sql;
    kept.statement = std::move(statement);
}

bool ListPages::countRows(int *count)
{
    const QString sql = !countStatement_.isEmpty() ? countStatement_
                                                   : QStringLiteral("select count(*) from (") +
                                                         SelectRewrite::CountedPart(select_) + QLatin1Char(')');
    std::unique_ptr<BulkStatement> s = prepared(keptCount_, sql);
    if (!s->exec(values_) || !s->next()) {
        lastError_ = s->lastError();
        return false;
    }
    *count = int(s->integer(0));
    keep(keptCount_, sql, std::move(s));
    return true;
}

bool ListPages::anyReading() const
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

qint64 ListPages::dataVersion()
{
    const QString sql = QStringLiteral("PRAGMA data_version");
    std::unique_ptr<BulkStatement> s = prepared(keptVersion_, sql);
    if (!s->exec({}) || !s->next())
        return -1;
    const qint64 version = s->integer(0);
    keep(keptVersion_, sql, std::move(s));
    return version;
}

bool ListPages::pinned(std::unique_ptr<BulkStatement> &pin)
{
    pin = std::make_unique<BulkStatement>(database(), QStringLiteral("select 1 from sqlite_master"));
    if (!pin->exec({})) {
        failed(pin->lastError());
        return false;
    }
    return dataChecked();
}

// A statement started while another of the list's is reading shares its snapshot of the file, and so its rows and
// count. One started after the others ended may find other rows: on the list's own reader the file's data_version
// tells (it changes with every commit of another connection), elsewhere the count; the list then drops what it holds
// and takes the new number of rows (the grid is told once the current call has returned).
bool ListPages::dataChecked()
{
    if (versioned_) {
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
    } else if (versioned_) {
        pages_.clear();
        anchors_.clear();
        if (listener_.rowsChanged)
            listener_.rowsChanged();
    }
    return true;
}

void ListPages::countChanged(int count)
{
    count_ = count;
    if (listener_.countChanged)
        listener_.countChanged(count);
}

bool ListPages::readForward(Page &page, int from, int to)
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
                failed(c.statement->lastError());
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

bool ListPages::readBackward(Page &page, int from, int to)
{
    Cursor &c = *backward_;
    QVector<QVector<QVariant>> rows;
    rows.reserve(to - from + 1);
    const int fieldCount = int(fields_.size());
    while (c.next >= from) {
        if (!c.step()) {
            if (c.statement && c.statement->lastError().isValid()) {
                failed(c.statement->lastError());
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

bool ListPages::readPage(int number)
{
    ++stamp_;
    if (!forward_)
        forward_ = std::make_unique<Cursor>();
    if (!backward_)
        backward_ = std::make_unique<Cursor>();
    // The cheapest way there, by the rows stepped over: the forward statement on from where it is (also onto the
    // rows missing from a page read in part), from the start again, the reversed one from where it is or from the
    // end, or a seek: after the nearest row read before the page, before the nearest one after it, or at the page's
    // place found along the index, counted from an end or from the nearest row read before or after the page (a
    // scroll bar dragged over a decade's rows).
    enum Way {
        OnForward,
        FromStart,
        OnBackward,
        FromEnd,
        AfterAnchor,
        BeforeAnchor,
        AtRow,
        AtRowFromEnd,
        AtRowAfterAnchor,
        AtRowBeforeAnchor
    };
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
        const bool reversible = uniqueOrder_ && !SelectRewrite::Reversed(ordered_).isEmpty();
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
            if (const qint64 cost = 2 * RestartCost + qMin(from, fromEnd) / IndexRowsPerStep; cost < best) {
                best = cost;
                way = from <= fromEnd ? AtRow : AtRowFromEnd;
            }
            // Counting from a row read before also counts the rows sharing its first term.
            if (auto after = std::as_const(anchors_).lowerBound(from); after != anchors_.constBegin()) {
                const int near = std::prev(after).key();
                if (const qint64 cost = 3 * RestartCost + (from - near) / IndexRowsPerStep; cost < best) {
                    best = cost;
                    anchor = near;
                    way = AtRowAfterAnchor;
                }
            }
            if (auto beyond = std::as_const(anchors_).upperBound(last); beyond != anchors_.constEnd()) {
                const int near = beyond.key();
                if (const qint64 cost = 3 * RestartCost + (near - last) / IndexRowsPerStep; cost < best) {
                    best = cost;
                    anchor = near;
                    way = AtRowBeforeAnchor;
                }
            }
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
    case AtRow: ok = seekToRow(first, false, -1); break;
    case AtRowFromEnd: ok = seekToRow(last, true, -1); break;
    case AtRowAfterAnchor: ok = seekToRow(first, false, anchor); break;
    case AtRowBeforeAnchor: ok = seekToRow(last, true, anchor); break;
    default: break;
    }
    if (!ok)
        return false;
    Page &page = pages_[number];
    page.used = ++tick_;
    const bool forward =
        way == OnForward || way == FromStart || way == AfterAnchor || way == AtRow || way == AtRowAfterAnchor;
    if (forward) {
        if (forward_->next > first + int(page.rows.size()))
            page.rows.clear();  // read again from the page's first row
        ok = readForward(page, first + int(page.rows.size()), last);
    } else {
        ok = readBackward(page, first, last);
    }
    if (page.rows.isEmpty())
        pages_.remove(number);
    else if (listener_.rowsRead)
        listener_.rowsRead(first, first + int(page.rows.size()) - 1);
    keepPagesWithin();
    return ok;
}

void ListPages::keepPagesWithin()
{
    while (pages_.size() > MaxPages) {
        auto oldest = pages_.begin();
        for (auto it = pages_.begin(); it != pages_.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        pages_.erase(oldest);
    }
}

const ListPages::Row *ListPages::row(int row)
{
    if (!open_ || row < 0 || row >= count_)
        return nullptr;
    const int number = row / FetchSize;
    const int at = row - number * FetchSize;
    // The cells of a screen come from one or two pages, asked one after another.
    if (lastPageStamp_ == stamp_ && lastPageNumber_ == number && at < lastPage_->rows.size()) {
        lastPage_->used = ++tick_;
        return &lastPage_->rows[at];
    }
    auto it = pages_.find(number);
    if (it == pages_.end() || at >= it->rows.size()) {
        if (!reading_)
            return nullptr;
        readPage(number);
        it = pages_.find(number);
        if (it == pages_.end() || at >= it->rows.size())
            return nullptr;
    }
    it->used = ++tick_;
    lastPageStamp_ = stamp_;
    lastPageNumber_ = number;
    lastPage_ = &*it;
    return &it->rows[at];
}

int ListPages::heldCount() const
{
    int held = 0;
    for (const Page &p : pages_)
        held += int(p.rows.size());
    return held;
}

void ListPages::dropRows()
{
    ++stamp_;
    pages_.clear();
    anchors_.clear();
    forward_.reset();
    backward_.reset();
}

void ListPages::failed(const QSqlError &error)
{
    lastError_ = error;
    // A statement ended on purpose (its query was cancelled) is no fault.
    if (error.nativeErrorCode() != QString::number(SQLITE_INTERRUPT))
        Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
}

void ListPages::close()
{
    dropRows();
    open_ = false;
    count_ = 0;
    openedRows_ = 0;
}

void ListPages::stopReading()
{
    forward_.reset();
    backward_.reset();
}

int ListPages::readOpeningRows(int openingRows)
{
    if (count_ == 0 || !forward_ || !forward_->statement)
        return 0;
    Page &page = pages_[0];
    page.used = ++tick_;
    readForward(page, 0, qMin(openingRows, count_) - 1);
    if (count_ <= FetchSize)
        forward_->reset();  // a list of one page ends its statement, as when it opens
    const int read = int(page.rows.size());
    if (read == 0)
        pages_.remove(0);
    return read;
}

bool ListPages::open(const QString &select, const QString &ordered, const QVariantList &values,
                     const QString &countStatement, int openingRows)
{
    dropRows();
    select_ = select;
    ordered_ = ordered;
    values_ = values;
    countStatement_ = countStatement;
    lastError_ = QSqlError();
    open_ = false;
    count_ = 0;
    openedRows_ = 0;
    fields_.clear();

    // The select first and its count while it reads: both see the same snapshot of the file, so the list never
    // shows another number of rows than its select gives. A select that ends within its opening rows has counted
    // them itself.
    forward_ = std::make_unique<Cursor>();
    bool ok = start(*forward_, false);
    int read = 0;
    if (ok) {
        if (versioned_)
            version_ = dataVersion();  // of the snapshot the select reads
        BulkStatement &s = *forward_->statement;
        fields_ = s.columnNames().mid(0, s.columnCount() - order_->added);
        Page &page = pages_[0];
        page.used = ++tick_;
        const int fieldCount = int(fields_.size());
        bool ended = false;
        while (int(page.rows.size()) < openingRows) {
            if (!s.next()) {
                ended = !s.lastError().isValid();
                if (!ended)
                    lastError_ = s.lastError();
                ok = ended;
                break;
            }
            Row row;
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
            failed(lastError_);
        if (read == 0)
            pages_.clear();
    }
    if (ok) {
        open_ = true;
        openedRows_ = read;
    } else {
        dropRows();
        count_ = 0;
    }
    return ok;
}

bool ListPages::reorder(const QString &ordered, bool snapshotHeld, int openingRows)
{
    dropRows();
    lastError_ = QSqlError();
    openedRows_ = 0;
    ordered_ = ordered;
    // The ordered statement starts while the list before still reads, so that it reads the snapshot the count was
    // taken on; with none reading, the file is held still and checked first.
    auto cursor = std::make_unique<Cursor>();
    std::unique_ptr<BulkStatement> pin;
    bool ok = (snapshotHeld || pinned(pin)) && start(*cursor, false);
    if (!ok && ordered_ != select_) {
        // The list stays in its own order.
        ordered_ = select_;
        ok = (snapshotHeld || pin || pinned(pin)) && start(*cursor, false);
    }
    forward_ = std::move(cursor);
    openedRows_ = ok ? readOpeningRows(openingRows) : 0;
    return ok;
}

bool ListPages::forEachRow(const std::function<void(int row, const BulkStatement *live)> &visit)
{
    if (!reading_)
        return false;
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
    failed(s->lastError());
    return false;
}

