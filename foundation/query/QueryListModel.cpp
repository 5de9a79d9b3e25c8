#include "foundation/query/QueryListModel.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/Mylog.h"

#include <QRegularExpression>
#include <QStringView>
#include <algorithm>

// A statement reading the list's rows from its start (or from its end, the order reversed) and the position of the
// row it gives next.
struct QueryListModel::Cursor {
    std::unique_ptr<BulkStatement> statement;
    int next = 0;
    bool reverse = false;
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

}  // namespace

QueryListModel::QueryListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QueryListModel::~QueryListModel() = default;

QSqlDatabase QueryListModel::database() const
{
    if (hasDb_)
        return db_;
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
    static const QRegularExpression direction(QStringLiteral("^(.*?)\\s+(asc|desc)$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nulls(QStringLiteral("^(.*?)\\s+nulls\\s+(first|last)$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    QStringList reversed;
    for (QString term : orderTerms(select.mid(final.at + 8))) {
        QString tail;
        if (const QRegularExpressionMatch m = nulls.match(term); m.hasMatch()) {
            term = m.captured(1);
            tail = m.captured(2).compare(QLatin1String("first"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral(" NULLS LAST")
                       : QStringLiteral(" NULLS FIRST");
        }
        if (const QRegularExpressionMatch m = direction.match(term); m.hasMatch())
            term = m.captured(1) + (m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0
                                        ? QStringLiteral(" ASC")
                                        : QStringLiteral(" DESC"));
        else
            term += QStringLiteral(" DESC");
        reversed << term + tail;
    }
    return select.left(final.at) + QStringLiteral("ORDER BY ") + reversed.join(QStringLiteral(", "));
}

// ---- reading

bool QueryListModel::start(Cursor &cursor, bool reverse)
{
    const QString sql = reverse ? Reversed(ordered_) : ordered_;
    // The rows are read through SQLite directly: through QSqlQuery every value cost as much again.
    cursor.statement = std::make_unique<BulkStatement>(database(), sql);
    cursor.reverse = reverse;
    cursor.next = reverse ? count_ - 1 : 0;
    if (cursor.statement->exec(values_))
        return true;
    lastError_ = cursor.statement->lastError();
    Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
    cursor.statement.reset();
    return false;
}

bool QueryListModel::countRows(int *count)
{
    QSqlQuery q(database());
    const QString sql = !countStatement_.isEmpty()
                            ? countStatement_
                            : QStringLiteral("select count(*) from (") + CountedPart(select_) + QLatin1Char(')');
    if (!TdmPublic::ExecBound(q, sql, values_) || !q.next()) {
        lastError_ = q.lastError();
        return false;
    }
    *count = q.value(0).toInt();
    return true;
}

// A statement started while another of the list's is reading shares its snapshot of the file, and so its rows and
// count. One started after the others ended may find other rows: its count tells, and the list takes the new
// number of rows (the grid is told once the current call has returned).
bool QueryListModel::startChecked(Cursor &cursor, bool reverse)
{
    const bool shared = (forward_ && forward_->statement && &cursor != forward_.get()) ||
                        (backward_ && backward_->statement && &cursor != backward_.get());
    if (!start(cursor, reverse))
        return false;
    if (shared)
        return true;
    int now = 0;
    if (!countRows(&now) || now == count_)
        return true;
    pages_.clear();
    countChanged(now);
    if (reverse)
        cursor.next = count_ - 1;
    return true;
}

void QueryListModel::countChanged(int count)
{
    count_ = count;
    if (changePending_)
        return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changePending_ = false;
            beginResetModel();
            endResetModel();
            emit recordCountChanged(count_);
        },
        Qt::QueuedConnection);
}

bool QueryListModel::readForward(Page &page, int from, int to)
{
    Cursor &c = *forward_;
    // Steps over the rows before `from` without reading them.
    bool resumed = false;
    while (c.next <= to) {
        if (!c.statement->next()) {
            if (c.statement->lastError().isValid() && !resumed) {
                // The statement was ended under us (a rollback on the connection aborts pending reads, maintenance
                // closes the connection): run it again and step over the rows up to where it was.
                resumed = true;
                const int at = c.next;
                if (!start(c, false))
                    return false;
                while (c.next < at && c.statement->next())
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
            c.statement.reset();
            return false;
        }
        if (c.next >= from) {
            QVector<QVariant> row;
            const int fieldCount = int(fields_.size());
            row.reserve(fieldCount);
            for (int i = 0; i < fieldCount; ++i)
                row.append(c.statement->value(i));
            page.rows.append(std::move(row));
        }
        ++c.next;
    }
    if (c.next >= count_)
        c.statement.reset();  // frees the statement, so it holds no read lock on the file
    return true;
}

bool QueryListModel::readBackward(Page &page, int from, int to)
{
    Cursor &c = *backward_;
    QVector<QVector<QVariant>> rows;
    rows.reserve(to - from + 1);
    const int fieldCount = int(fields_.size());
    while (c.next >= from) {
        if (!c.statement->next()) {
            if (c.statement->lastError().isValid()) {
                lastError_ = c.statement->lastError();
                Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
            }
            c.statement.reset();
            return false;
        }
        if (c.next <= to) {
            QVector<QVariant> row;
            row.reserve(fieldCount);
            for (int i = 0; i < fieldCount; ++i)
                row.append(c.statement->value(i));
            rows.append(std::move(row));
        }
        --c.next;
    }
    if (c.next < 0)
        c.statement.reset();
    std::reverse(rows.begin(), rows.end());
    page.rows = std::move(rows);
    return true;
}

bool QueryListModel::readPage(int number)
{
    if (!forward_)
        forward_ = std::make_unique<Cursor>();
    if (!backward_)
        backward_ = std::make_unique<Cursor>();
    const auto bounds = [this, number] {
        const int first = number * FetchSize;
        return std::pair{first, qMin(first + FetchSize, count_) - 1};
    };
    auto [first, last] = bounds();
    if (first > last)
        return false;
    const auto held = [this, number] {
        const auto it = pages_.constFind(number);
        return it == pages_.constEnd() ? 0 : int(it->rows.size());
    };
    // The cheapest way there, by the rows stepped over: the forward statement on from where it is (also onto the
    // rows missing from a page read in part), from the start again, or the reversed one from where it is or from
    // the end.
    enum Way { OnForward, FromStart, OnBackward, FromEnd };
    const int have = held();
    qint64 best = qint64(first) + have + RestartCost;
    Way way = FromStart;
    if (forward_->statement && forward_->next <= first + have && first + have - forward_->next < best) {
        best = first + have - forward_->next;
        way = OnForward;
    }
    const bool reversible = uniqueOrder_ && !Reversed(ordered_).isEmpty();
    if (reversible && backward_->statement && backward_->next >= last && backward_->next - last < best) {
        best = backward_->next - last;
        way = OnBackward;
    }
    if (reversible && qint64(count_) - 1 - last + RestartCost < best)
        way = FromEnd;

    if (way == FromStart || way == FromEnd) {
        if (!startChecked(way == FromStart ? *forward_ : *backward_, way == FromEnd))
            return false;
        std::tie(first, last) = bounds();  // the list may have other rows now
        if (first > last)
            return false;
    }
    Page &page = pages_[number];
    page.used = ++tick_;
    const int before = int(page.rows.size());
    bool ok;
    if (way == OnForward || way == FromStart) {
        if (forward_->next > first + before)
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
    auto it = self->pages_.find(number);
    if (it == self->pages_.end() || at >= it->rows.size()) {
        self->readPage(number);
        it = self->pages_.find(number);
        if (it == self->pages_.end() || at >= it->rows.size())
            return nullptr;
    }
    it->used = ++self->tick_;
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
    pages_.clear();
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
    // A list of one page whole, as when it opens.
    readForward(page, 0, (count_ <= FetchSize ? count_ : qMin(openingRows_, count_)) - 1);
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
    fields_.clear();
    fieldIndex_.clear();
    askedIndex_.clear();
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
        fields_ = forward_->statement->columnNames();
        for (int i = 0; i < fields_.size(); ++i)
            fieldIndex_.insert(fields_[i].toLower(), i);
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
        }
        read = int(page.rows.size());
        forward_->next = read;
        if (ended) {
            count_ = read;
            forward_->statement.reset();  // holds no read lock on the file
        } else if (ok) {
            ok = countRows(&count_);
            // A list of one page is read whole, so that its statement ends: a statement left reading holds its
            // snapshot of the file, and the connection would neither see what other connections write nor write
            // after them.
            if (ok && count_ <= FetchSize) {
                readForward(page, read, count_ - 1);
                read = int(page.rows.size());
            }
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
    pages_.clear();
    backward_.reset();
    ordered_ = index < 0 ? select_ : OrderedBy(select_, index, order);
    sortField_ = field;
    sortIndex_ = index;
    sortOrder_ = order;
    // The sorted statement starts before the one reading now ends, so that it reads the snapshot the count was
    // taken on; with none reading, its count is taken again.
    auto cursor = std::make_unique<Cursor>();
    bool ok = forward_ && forward_->statement ? start(*cursor, false) : startChecked(*cursor, false);
    if (!ok) {
        // The list stays in its own order.
        ordered_ = previous == ordered_ ? select_ : previous;
        sortField_.clear();
        sortIndex_ = -1;
        sortOrder_ = Qt::AscendingOrder;
        ok = startChecked(*cursor, false);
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
    if (style_) {
        const QVariant styled = style_(*this, index.row(), field, role);
        if (styled.isValid())
            return styled;
    }
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = fieldValue(index.row(), fieldIdx);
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
