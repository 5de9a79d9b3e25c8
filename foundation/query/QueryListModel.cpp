/*
 * Implements the paged query list: each query gets a successor ListPages, filled either at once on
 * the calling thread (run) or on a BackgroundTask worker (start), and land() swaps it in inside a
 * model reset. generation_ lets only the query asked for last land; one asked for while a worker
 * runs cancels it, waits in pending_ and is started from ended(). Fields are looked up by
 * lower-case name, with a small cache of names as asked, and calculated fields are indexed after
 * the select's fields. columns_ maps shown columns to field indexes, and the pages' listener calls
 * are merged into one queued reset or repaint.
 */
#include "foundation/query/QueryListModel.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "foundation/data/PublicDM.h"
#include "foundation/query/SelectRewrite.h"

#include <QThread>
#include <utility>

namespace {
// Lists of up to this many rows are searched whole for a row that moved.
constexpr int SearchedWhole = 20000;
}  // namespace

QueryListModel::QueryListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The pages ask database() each time, so they follow setConnection() or a reader taken later.
    pages_ = std::make_shared<ListPages>([this] { return database(); }, false, uniqueOrder_);
    listen();
}

QueryListModel::~QueryListModel()
{
    if (task_) {
        // The worker still reads on the list's reader: what the list holds, and the reader, go once it has ended.
        retired_.push_back(std::move(pages_));
        connect(task_.data(), &BackgroundTask::finished, [held = retired_, reader = reader_]() mutable {
            held.clear();
            if (dmPublic)
                dmPublic->CloseReader(reader);
        });
        task_->cancel();
        return;
    }
    pages_.reset();
    if (dmPublic && !reader_.isEmpty())
        dmPublic->CloseReader(reader_);
}

bool QueryListModel::ownReader() const
{
    // Only on the data module's thread and without a caller's connection does the list read on a
    // reader of its own.
    return !hasDb_ && dmPublic && QThread::currentThread() == dmPublic->thread();
}

void QueryListModel::setConnection(const QSqlDatabase &db)
{
    db_ = db;
    hasDb_ = true;
}

QSqlDatabase QueryListModel::database() const
{
    if (hasDb_)
        return db_;
    if (ownReader()) {
        // The reader's name is taken on first need and reused after that; database() is const,
        // hence reader_ is mutable.
        if (reader_.isEmpty())
            reader_ = dmPublic->ReaderName();
        return dmPublic->Reader(reader_);
    }
    return dmPublic ? dmPublic->Database() : QSqlDatabase::database(QStringLiteral("adoConn"), false);
}

void QueryListModel::listen()
{
    ListPages::Listener listener;
    listener.countChanged = [this](int) { tellLater(true); };
    listener.rowsChanged = [this] { tellLater(false); };
    listener.rowsRead = [this](int first, int last) { emit rowsRead(first, last); };
    pages_->setListener(std::move(listener));
}

void QueryListModel::tellLater(bool reset)
{
    // Example: a rowsChanged and then a countChanged in the same turn post a single call that
    // resets; a pending reset is never turned back into a repaint.
    resetPending_ = resetPending_ || reset;
    if (changePending_)
        return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changePending_ = false;
            // std::exchange reads and clears the flag in one step, so a request made by the
            // handlers below posts a new call.
            if (std::exchange(resetPending_, false)) {
                beginResetModel();
                endResetModel();
                emit recordCountChanged(recordCount());
            } else if (recordCount() > 0 && !columns_.isEmpty()) {
                emit dataChanged(index(0, 0), index(recordCount() - 1, int(columns_.size()) - 1));
            }
        },
        Qt::QueuedConnection);
}

// ---- querying

bool QueryListModel::open(const QString &select, const QVariantList &values, const QString &countStatement)
{
    sortField_.clear();
    sortOrder_ = Qt::AscendingOrder;
    // A fresh open has no sort: sortIndex -1 runs the select in its own order.
    return run({false, select, values, countStatement, -1, Qt::AscendingOrder, {}});
}

bool QueryListModel::reopen()
{
    Query query = asked_;
    // sort false makes it a full reopen with a new snapshot, while the sortIndex kept in asked_
    // still applies the last column order.
    query.sort = false;
    return run(std::move(query));
}

void QueryListModel::then(std::function<void()> fn)
{
    if (!fn)
        return;
    // Callbacks chain onto the waiting query if there is one, else onto the running one; with
    // neither, fn runs now.
    std::function<void()> *after = pending_ ? &pending_->then : task_ ? &runningThen_ : nullptr;
    if (!after)
        fn();
    else if (*after)
        *after = [first = std::move(*after), fn = std::move(fn)] {
            first();
            fn();
        };
    else
        *after = std::move(fn);
}

std::shared_ptr<ListPages> QueryListModel::next(bool reorder)
{
    // A new select reads a new snapshot of the file; a new order the one its count was taken on.
    if (!reorder)
        pages_->stopReading();
    std::shared_ptr<ListPages> pages = pages_->successor();
    pages->setUniqueOrder(uniqueOrder_);
    return pages;
}

bool QueryListModel::run(Query query)
{
    asked_ = query;
    // asked_ keeps the query without its callback, so copies made by reopen() and sort() do not
    // run it again.
    asked_.then = nullptr;
    ++generation_;
    if (background_ && ownReader()) {
        if (task_) {
            // The query running is of no use any more: it ends at its next step, and this one runs then.
            task_->cancel();
            // The cancelled query's callbacks are dropped; the new query's own callback travels in
            // pending_.
            runningThen_ = nullptr;
            pending_ = std::move(query);
            return true;
        }
        start(std::move(query));
        emit busyChanged(true);
        return true;
    }
    // A sort reorders an open list; held tells the pages a statement of theirs is still reading.
    const bool reorder = query.sort && pages_->isOpen();
    const bool held = reorder && pages_->anyReading();
    const std::shared_ptr<ListPages> read = next(reorder);
    const QString ordered = query.sortIndex < 0 ? query.select
                                                : SelectRewrite::OrderedBy(query.select, query.sortIndex, query.order);
    const bool ok = reorder ? read->reorder(ordered, held, openingRows_)
                            : read->open(query.select, ordered, query.values, query.count, openingRows_);
    // The rows land before the callback runs, so the callback sees the new list.
    land(read, query);
    if (query.then)
        query.then();
    return ok;
}

void QueryListModel::start(Query query)
{
    const bool reorder = query.sort && pages_->isOpen();
    const bool held = reorder && pages_->anyReading();
    const std::shared_ptr<ListPages> read = next(reorder);
    // The worker reads on the list's reader, which the list does not touch meanwhile: the count, the statement that
    // reads on and the file's version are those of one connection.
    const QSqlDatabase db = database();
    // The worker's pages use the captured connection directly and do not call back into the model.
    read->setConnection([db] { return db; }, true);
    // The shown pages stop reading, so the grid keeps only the rows it holds while the worker uses
    // the reader.
    pages_->setReading(false);
    runningSort_ = query.sort;
    runningThen_ = std::exchange(query.then, nullptr);
    const QString ordered = query.sortIndex < 0 ? query.select
                                                : SelectRewrite::OrderedBy(query.select, query.sortIndex, query.order);
    const int opening = openingRows_;
    // Captured so that ended() can tell whether a later query was asked for meanwhile.
    const quint64 generation = generation_;
    // Lent here and given back in the finished handler below, whatever the outcome.
    TdmPublic::LendReader();
    task_ = BackgroundTask::Start(
        this,
        [read, db, query, ordered, reorder, held, opening](TaskControl &control) {
            control.watch(db);
            control.keepHeap();
            control.progress(0, 0);  // no measure: the count is known at the end
            control.check();
            if (reorder)
                read->reorder(ordered, held, opening);
            else
                read->open(query.select, ordered, query.values, query.count, opening);
            control.check();  // an interrupted statement is a cancel, not a failure
        },
        [this, read, query, generation](BackgroundTask::Outcome outcome, const QString &) {
            ended(outcome, read, query, generation);
        });
    connect(task_.data(), &BackgroundTask::finished, task_.data(), [] { TdmPublic::GiveBackReader(); });
}

void QueryListModel::ended(BackgroundTask::Outcome outcome, const std::shared_ptr<ListPages> &read,
                           const Query &query, quint64 generation)
{
    // Cleared first, so a query asked for by land()'s signal handlers starts a worker at once
    // instead of waiting in pending_.
    task_ = nullptr;
    retired_.clear();
    std::function<void()> then = std::exchange(runningThen_, nullptr);
    // A cancelled or superseded query's rows are dropped with its pages.
    if (outcome != BackgroundTask::Outcome::Cancelled && generation == generation_)
        land(read, query);  // its handlers may ask for another query
    if (!task_ && pending_)
        start(*std::exchange(pending_, std::nullopt));
    // While another worker runs, busy stays true and this query's callbacks are dropped, as then()
    // describes.
    if (task_)
        return;
    pages_->setReading(true);
    emit busyChanged(false);
    if (then)
        then();
}

void QueryListModel::land(std::shared_ptr<ListPages> read, const Query &query)
{
    // Kept to compare after the swap: fieldsRead() rebuilds lookups only when the fields changed,
    // and a sort signals the count only when it moved.
    const QStringList before = fields();
    const int countBefore = recordCount();
    beginResetModel();
    pages_ = std::move(read);
    // Back on the main thread the pages take their connection from database() again.
    pages_->setConnection([this] { return database(); }, ownReader());
    pages_->setReading(true);
    listen();
    ++stamp_;
    if (query.sort && query.sortIndex >= 0 && pages_->ordered() == pages_->select()) {
        // The ordered statement failed: the list stays in its own order.
        sortField_.clear();
        sortOrder_ = Qt::AscendingOrder;
        asked_.sortIndex = -1;
    }
    fieldsRead(before);
    endResetModel();
    if (query.sort) {
        emit sorted();
        if (recordCount() != countBefore)
            emit recordCountChanged(recordCount());
    } else {
        emit opened();
        emit recordCountChanged(recordCount());
    }
    // Reports the opening rows already read, for grids that fit their columns.
    if (const int read = pages_->openedRows(); read > 0)
        emit rowsRead(0, read - 1);
}

void QueryListModel::close()
{
    // A worker still running now finds a stale generation and its rows do not land.
    ++generation_;
    pending_.reset();
    runningThen_ = nullptr;
    beginResetModel();
    if (task_) {
        // The worker may still read beside what the list holds: that goes once it has ended.
        task_->cancel();
        // The old pages go to retired_ because the worker may still read on them; the successor
        // starts empty and not reading.
        retired_.push_back(std::exchange(pages_, pages_->successor()));
        pages_->setReading(false);
        listen();
    }
    pages_->close();
    ++stamp_;
    endResetModel();
    emit recordCountChanged(0);
}

int QueryListModel::sortFieldIndex(int column) const
{
    const QString field = fieldOfColumn(column);
    const int index = fieldIndex(field);
    // A calculated column sorts by the field set with setSortField(); without one the lookup gives
    // -1 and sort() ignores the click.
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
    // Nothing to sort while closed, unless a query is on its way.
    if (!isOpen() && !task_)
        return;
    const int index = column < 0 ? -1 : sortFieldIndex(column);
    if (column >= 0 && (index < 0 || index >= fields().size()))
        return;  // a calculated column without a field to sort by
    const QString field = column < 0 ? QString() : fieldOfColumn(column);
    // Example: the same column in the same order, or -1 while already unsorted, changes nothing
    // and runs no query.
    if (field.compare(sortField_, Qt::CaseInsensitive) == 0 && (field.isEmpty() || order == sortOrder_))
        return;
    sortField_ = field;
    sortOrder_ = order;
    Query query = asked_;
    query.sortIndex = index;
    query.order = order;
    // The rows the list holds are sorted anew while only sorts run; after a new select, that select is run in the
    // new order.
    query.sort = !(task_ && !runningSort_) && !(pending_ && !pending_->sort);
    run(std::move(query));
}

// ---- walking and finding

bool QueryListModel::forEachRow(const std::function<void(int row, const BulkStatement *live)> &visit)
{
    // Refused while a worker owns the reader.
    return !isBusy() && pages_->forEachRow(visit);
}

int QueryListModel::findRow(const QString &field, const QVariant &value, int near)
{
    const int index = fieldIndex(field);
    if (index < 0 || recordCount() == 0)
        return -1;
    const auto holds = [&](int row) {
        const QVariant v = fieldValue(row, index);
        // Equal QVariants match; otherwise their texts are compared, so an int 42 matches "42",
        // while a null value matches only an equal value.
        return v == value || (!v.isNull() && v.toString() == value.toString());
    };
    // The page holding `near` is searched first, then the pages before and after it; a page beyond
    // either end gives an empty range.
    const int page = qBound(0, near, recordCount() - 1) / FetchSize;
    for (const int p : {page, page - 1, page + 1}) {
        for (int row = qMax(0, p * FetchSize); row < qMin(recordCount(), (p + 1) * FetchSize); ++row)
            if (holds(row))
                return row;
    }
    // Past this size a full scan is not done and the row counts as not found.
    if (recordCount() > SearchedWhole)
        return -1;
    for (int row = 0; row < recordCount(); ++row)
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
    // Calculated fields come after the select's fields: the first of them has index
    // fields().size().
    for (int i = 0; index < 0 && i < calculated_.size(); ++i)
        if (calculated_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            index = int(fields().size()) + i;
    // Only names found are cached, and at most 256 of them.
    if (index >= 0 && askedIndex_.size() < 256)
        askedIndex_.insert(name, index);
    return index;
}

QVariant QueryListModel::fieldValue(int row, int fieldIdx) const
{
    if (row < 0 || fieldIdx < 0)
        return {};
    if (fieldIdx < fields().size()) {
        const QVector<QVariant> *values = pages_->row(row);
        return values ? values->value(fieldIdx) : QVariant();
    }
    // Calculators are not called for rows past the count.
    if (row >= recordCount())
        return {};
    const int c = fieldIdx - int(fields().size());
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
    // Captions are kept by lower-case name, so any spelling of the field finds them.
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
    // The cache of names as asked is cleared with each new calculated field.
    askedIndex_.clear();
    updateColumns();
    endResetModel();
}

void QueryListModel::setRowStyleHook(RowStyleHook hook, const QList<int> &roles)
{
    rowStyle_ = std::move(hook);
    rowStyleRoles_ = roles;
    // The cached styles start empty, with one slot per role; styledRow_ -1 makes the next row
    // drawn fill them.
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

void QueryListModel::fieldsRead(const QStringList &before)
{
    // A query run again gives the same columns: their lookups and the shown columns are kept for it.
    const QStringList &now = fields();
    // Same non-empty fields: lookups and columns stay as they are; an empty result still rebuilds
    // the columns so calculated fields show.
    if (now == before && !now.isEmpty())
        return;
    if (now != before) {
        fieldIndex_.clear();
        askedIndex_.clear();
        for (int i = 0; i < now.size(); ++i)
            fieldIndex_.insert(now[i].toLower(), i);
    }
    updateColumns();
}

void QueryListModel::updateColumns()
{
    names_ = fields();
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
    // -1 when the field is unknown or not shown, since neither index is in columns_.
    return int(columns_.indexOf(fieldIndex(field)));
}

// ---- the model

int QueryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

int QueryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= recordCount() || index.column() >= columns_.size())
        return {};
    const int fieldIdx = columns_[index.column()];
    const QString &field = names_[fieldIdx];
    if (rowStyle_) {
        if (const qsizetype r = rowStyleRoles_.indexOf(role); r >= 0) {
            // A new row, a restyle or new list, or a change in what the pages hold invalidates the
            // cached row styles.
            if (styledRow_ != index.row() || styledStamp_ != stamp_ || styledPagesStamp_ != pages_->stamp()) {
                styledRow_ = index.row();
                styledStamp_ = stamp_;
                styledPagesStamp_ = pages_->stamp();
                rowStyled_.fill(false);
            }
            if (!rowStyled_[r]) {
                rowStyles_[r] = rowStyle_(*this, index.row(), role);
                rowStyled_[r] = true;
            }
            // An invalid row style falls through to the cell style hook and then the default.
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
        const QVector<QVariant> *values = fieldIdx < fields().size() ? pages_->row(index.row()) : nullptr;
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
