#include "foundation/query/QueryListModel.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"

#include <QSqlRecord>
#include <QStringView>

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

bool QueryListModel::execSelect(QString *error)
{
    // The rows are read through SQLite directly: through QSqlQuery every value cost as much again.
    query_ = std::make_unique<BulkStatement>(database(), select_);
    const bool ok = query_->exec(values_);
    if (!ok) {
        lastError_ = query_->lastError();
        *error = lastError_.text();
        query_.reset();
    }
    return ok;
}

QString QueryListModel::CountedPart(const QString &select)
{
    // The last ORDER BY outside parentheses, unless a LIMIT follows it (then the order decides the rows).
    const QString lower = select.toLower();
    qsizetype at = -1;
    int depth = 0;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c == QLatin1Char('o') && i > 0 && lower[i - 1].isSpace() &&
                 QStringView(lower).mid(i).startsWith(QLatin1String("order by")))
            at = i;
    }
    if (at < 0 || QStringView(lower).mid(at).contains(QLatin1String("limit")))
        return select;
    return select.left(at);
}

bool QueryListModel::open(const QString &select, const QVariantList &values, const QString &countStatement)
{
    beginResetModel();
    query_.reset();
    rows_.clear();
    fields_.clear();
    fieldIndex_.clear();
    select_ = select;
    values_ = values;
    countStatement_ = countStatement;
    lastError_ = QSqlError();
    open_ = false;
    atEnd_ = true;
    count_ = 0;

    QString error;
    // The count first: a list never shows more rows than the count that goes with it unless rows were added
    // between the two statements (then the count is corrected once every row is read).
    QSqlQuery count(database());
    const QString countSql = !countStatement.isEmpty()
                                 ? countStatement
                                 : QStringLiteral("select count(*) from (") + CountedPart(select) + QLatin1Char(')');
    bool ok = TdmPublic::ExecBound(count, countSql, values) && count.next();
    if (!ok) {
        lastError_ = count.lastError();
        error = lastError_.text();
    } else {
        count_ = count.value(0).toInt();
        count.finish();
        ok = execSelect(&error);
    }
    if (ok) {
        fields_ = query_->columnNames();
        for (int i = 0; i < fields_.size(); ++i)
            fieldIndex_.insert(fields_[i].toLower(), i);
        open_ = true;
        atEnd_ = false;
        resetting_ = true;
        readMore(openingRows_);
        resetting_ = false;
    } else {
        count_ = 0;
        Mylog::WriteQuietly(error, QStringLiteral("ExecSQLQueryError"));
    }
    updateColumns();
    endResetModel();
    emit opened();
    emit recordCountChanged(count_);
    return ok;
}

bool QueryListModel::reopen()
{
    return open(select_, values_, countStatement_);
}

void QueryListModel::close()
{
    beginResetModel();
    query_.reset();
    rows_.clear();
    open_ = false;
    atEnd_ = true;
    count_ = 0;
    endResetModel();
    emit recordCountChanged(0);
}

bool QueryListModel::resumeAfter(int skip)
{
    QString error;
    if (!execSelect(&error)) {
        Mylog::WriteQuietly(error, QStringLiteral("ExecSQLQueryError"));
        return false;
    }
    for (int i = 0; i < skip; ++i)
        if (!query_->next())
            return false;
    return true;
}

void QueryListModel::readMore(int wanted)
{
    if (atEnd_ || wanted <= 0)
        return;
    QVector<QVector<QVariant>> batch;
    batch.reserve(qMin(wanted, FetchSize * 16));
    const int fieldCount = int(fields_.size());
    bool resumed = false;
    if (!query_) {
        // An export read the rest of the rows without keeping them.
        resumed = true;
        if (!resumeAfter(int(rows_.size())))
            atEnd_ = true;
    }
    while (!atEnd_ && int(batch.size()) < wanted) {
        if (query_->next()) {
            QVector<QVariant> row;
            row.reserve(fieldCount);
            for (int i = 0; i < fieldCount; ++i)
                row.append(query_->value(i));
            batch.append(std::move(row));
            continue;
        }
        if (!query_->lastError().isValid() || resumed) {
            if (query_->lastError().isValid())
                Mylog::WriteQuietly(query_->lastError().text(), QStringLiteral("ExecSQLQueryError"));
            atEnd_ = true;
            break;
        }
        // The statement was ended under us (a rollback on the connection aborts pending reads, maintenance closes
        // the connection): run it again and step over the rows already read.
        resumed = true;
        if (!resumeAfter(int(rows_.size() + batch.size())))
            atEnd_ = true;
    }
    if (!batch.isEmpty()) {
        const int first = int(rows_.size());
        if (resetting_) {
            rows_ << batch;
        } else {
            beginInsertRows({}, first, first + int(batch.size()) - 1);
            rows_ << batch;
            endInsertRows();
        }
    }
    if (atEnd_)
        finishReading();
}

void QueryListModel::finishReading()
{
    query_.reset();  // frees the statement, so it holds no read lock on the file
    if (count_ != int(rows_.size())) {
        count_ = int(rows_.size());
        emit recordCountChanged(count_);
    }
}

void QueryListModel::fetchAll()
{
    while (!atEnd_)
        readMore(FetchSize * 16);
}

bool QueryListModel::forEachRow(const std::function<void(int row, const BulkStatement *live)> &visit)
{
    const int held = int(rows_.size());
    for (int row = 0; row < held; ++row)
        visit(row, nullptr);
    if (atEnd_)
        return true;
    // However the reading ends, the rows read past the held ones are read again by the grid.
    struct Release {
        std::unique_ptr<BulkStatement> &query;
        ~Release() { query.reset(); }
    } release{query_};
    int row = held;
    // As readMore(): a statement ended under us (or already given up) is run again once, over the rows visited.
    bool resumed = !query_;
    if (!query_ && !resumeAfter(row)) {
        if (query_ && query_->lastError().isValid())
            lastError_ = query_->lastError();
        return query_ && !query_->lastError().isValid();
    }
    while (true) {
        if (query_->next()) {
            visit(row++, query_.get());
            continue;
        }
        if (!query_->lastError().isValid())
            return true;
        if (!resumed) {
            resumed = true;
            if (resumeAfter(row))
                continue;
            if (!query_)
                return false;
            if (!query_->lastError().isValid())
                return true;
        }
        lastError_ = query_->lastError();
        Mylog::WriteQuietly(lastError_.text(), QStringLiteral("ExecSQLQueryError"));
        return false;
    }
}

QStringList QueryListModel::fieldNames() const
{
    return names_;
}

int QueryListModel::fieldIndex(const QString &name) const
{
    const auto it = fieldIndex_.constFind(name.toLower());
    if (it != fieldIndex_.constEnd())
        return *it;
    for (int i = 0; i < calculated_.size(); ++i)
        if (calculated_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return int(fields_.size()) + i;
    return -1;
}

QVariant QueryListModel::fieldValue(int row, int fieldIdx) const
{
    if (row < 0 || fieldIdx < 0)
        return {};
    if (row >= rows_.size()) {
        // Reading a row that the grid has not reached yet.
        auto *self = const_cast<QueryListModel *>(this);
        while (row >= self->rows_.size() && !self->atEnd_)
            self->readMore(qMax(FetchSize, row + 1 - int(self->rows_.size())));
        if (row >= rows_.size())
            return {};
    }
    if (fieldIdx < fields_.size())
        return rows_[row].value(fieldIdx);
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
    updateColumns();
    endResetModel();
}

void QueryListModel::setDisplayText(const QString &field, std::function<QString(const QVariant &)> fn)
{
    displays_.insert(field.toLower(), std::move(fn));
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
        return;
    }
    for (int i = 0; i < names_.size(); ++i)
        if (!hidden_.contains(names_[i].toLower()))
            columns_ << i;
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

int QueryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int QueryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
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
        const auto it = displays_.constFind(field.toLower());
        return it != displays_.constEnd() ? (*it)(v) : TDataSet::ValueText(v);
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

bool QueryListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !atEnd_;
}

void QueryListModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        readMore(FetchSize);
}
