/*
 * Keeps the rows of one table's select in memory as a table model and writes edits back by rowid.
 * open runs "select rowid as __rowid, <list> from <table> <tail>" and keeps the hidden rowid in
 * rowIds_, apart from the other columns in rows_. fieldIndex_ maps lower-cased names to those
 * columns, and calculated fields are numbered after the stored ones. Edits go straight into rows_:
 * edit saves the row in original_, each field that is set adds its index to modified_, post turns
 * those indexes into a bound insert or update and rereads the row, and cancel restores original_
 * or drops an inserted row. Moving to another row, appending, or setting data in another row posts
 * first, so at most one edit is pending at a time.
 */
#include "foundation/data/DataSet.h"

#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Alias given to rowid in open's select. It is always column 0 of the result and never enters
// fields_, so it cannot be reached as a field.
const QString RowIdColumn = QStringLiteral("__rowid");

QString valueText(const QVariant &v)
{
    return TDataSet::ValueText(v);
}

// A null matches only another null. Otherwise both sides go through ValueText, so an int 5 equals
// the text "5" and "ABC" equals "abc".
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return valueText(a).compare(valueText(b), Qt::CaseInsensitive) == 0;
}
}  // namespace

// An invalid value and a null both give an empty string, so callers that must tell null from empty
// text check isNull first, as sameValue does.
QString TDataSet::ValueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::general(v.toDouble());
    default:
        return v.toString();
    }
}

TDataSet::TDataSet(QObject *parent)
    : QAbstractTableModel(parent)
{
}

TDataSet::~TDataSet() = default;

// A connection given through setConnection wins. Otherwise the data module's database is used, and
// without a data module the "adoConn" connection is looked up without being opened.
QSqlDatabase TDataSet::database() const
{
    if (hasDb_)
        return db_;
    return dmPublic ? dmPublic->Database() : QSqlDatabase::database(QStringLiteral("adoConn"), false);
}

// Doubles embedded quotes, so a field named a"b becomes "a""b". post quotes column names this way,
// but table_ is inserted as it stands.
QString TDataSet::quoted(const QString &identifier) const
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Everything is cleared inside one model reset even when the statement fails, so views never keep
// rows of the previous select. On failure the data set ends Inactive, lastError_ is set and the
// statement is logged.
bool TDataSet::open(const QString &tail, const QVariantList &params)
{
    // Stored before the statement runs, so refresh repeats this request even after it failed.
    tail_ = tail;
    params_ = params;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("select rowid as %1, %2 from %3 %4").arg(RowIdColumn, selectList_, table_, tail);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &p : params)
            q.addBindValue(p);
        ok = q.exec();
    }
    beginResetModel();
    rows_.clear();
    rowIds_.clear();
    fields_.clear();
    fieldIndex_.clear();
    original_.clear();
    modified_.clear();
    current_ = -1;
    if (!ok) {
        lastError_ = q.lastError();
        Mylog::WriteQuietly(lastError_.text() + QStringLiteral(" [") + sql + QLatin1Char(']'),
                            QStringLiteral("DataSetError"));
        state_ = State::Inactive;
        endResetModel();
        emit stateChanged(state_);
        return false;
    }
    lastError_ = QSqlError();
    const QSqlRecord rec = q.record();
    // Starts at 1 because column 0 is the rowid alias, so record field i becomes stored field i-1.
    // With "rowid, a, b", field a gets index 0. A later column with the same lower-cased name
    // overwrites the earlier entry in fieldIndex_.
    for (int i = 1; i < rec.count(); ++i) {
        fields_ << rec.fieldName(i);
        fieldIndex_.insert(rec.fieldName(i).toLower(), i - 1);
    }
    while (q.next()) {
        rowIds_ << q.value(0).toLongLong();
        QVector<QVariant> row(fields_.size());
        for (int i = 0; i < fields_.size(); ++i)
            row[i] = q.value(i + 1);
        rows_ << row;
    }
    // An empty result leaves no current row; otherwise the first row is current.
    current_ = rows_.isEmpty() ? -1 : 0;
    state_ = State::Browse;
    endResetModel();
    emit stateChanged(state_);
    emit opened();
    emit currentRowChanged(current_);
    return true;
}

// The current rowid is taken before reopening because open resets current_. An edit in progress is
// cancelled, not posted. If that rowid is gone, the old position is clamped: old row 7 in a new
// result of 5 rows becomes row 4.
bool TDataSet::refresh()
{
    const qint64 id = rowId(current_);
    const int oldRow = current_;
    if (isEditing())
        cancel();
    if (!open(tail_, params_))
        return false;
    const int row = rowOfId(id);
    if (row >= 0)
        setCurrentRow(row);
    else if (oldRow >= 0 && !rows_.isEmpty())
        setCurrentRow(qMin(oldRow, recordCount() - 1));
    return true;
}

void TDataSet::close()
{
    beginResetModel();
    rows_.clear();
    rowIds_.clear();
    fields_.clear();
    fieldIndex_.clear();
    original_.clear();
    modified_.clear();
    current_ = -1;
    state_ = State::Inactive;
    endResetModel();
    emit stateChanged(state_);
}

// An out-of-range row fails before any post is tried. Staying on the same row keeps a pending edit
// pending.
bool TDataSet::setCurrentRow(int row)
{
    if (row < 0 || row >= recordCount())
        return false;
    if (row == current_)
        return true;
    if (isEditing() && !post())
        return false;
    current_ = row;
    emit currentRowChanged(row);
    return true;
}

// Linear scan through value, so calculated fields can be searched as well as stored ones.
int TDataSet::locate(const QString &field, const QVariant &v) const
{
    for (int r = 0; r < recordCount(); ++r)
        if (sameValue(value(r, field), v))
            return r;
    return -1;
}

QStringList TDataSet::fieldNames() const
{
    QStringList names = fields_;
    for (const Calculated &c : calculated_)
        names << c.name;
    return names;
}

// Calculated fields are searched only after the stored ones and numbered from storedFieldCount.
// With 3 stored fields, the second calculated field is index 4.
int TDataSet::fieldIndex(const QString &name) const
{
    const auto it = fieldIndex_.constFind(name.toLower());
    if (it != fieldIndex_.constEnd())
        return *it;
    for (int i = 0; i < calculated_.size(); ++i)
        if (calculated_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(fields_.size()) + i;
    return -1;
}

QVariant TDataSet::value(int row, const QString &field) const
{
    if (row < 0 || row >= recordCount())
        return {};
    const int i = fieldIndex(field);
    if (i < 0)
        return {};
    // A calculated value is computed again on every read from the row number; nothing is cached.
    if (i >= fields_.size())
        return calculated_[i - fields_.size()].fn(*this, row);
    return rows_[row][i];
}

QString TDataSet::fieldText(const QString &field) const
{
    return text(current_, field);
}

QString TDataSet::text(int row, const QString &field) const
{
    return valueText(value(row, field));
}

bool TDataSet::setFieldValue(const QString &field, const QVariant &v)
{
    const int i = fieldIndex(field);
    // Calculated fields and a data set with no current row are refused.
    if (i < 0 || i >= fields_.size() || current_ < 0)
        return false;
    // The first change calls edit, which snapshots the row before this call overwrites it.
    if (!isEditing() && !edit())
        return false;
    QVariant stored = v;
    if (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();   // an emptied field is null, as a bound control leaves it
    rows_[current_][i] = stored;
    // A set, so setting one field twice records it once.
    modified_.insert(i);
    emitRowChanged(current_);
    return true;
}

bool TDataSet::isModified(const QString &field) const
{
    return modified_.contains(fieldIndex(field));
}

QString TDataSet::fieldLabel(const QString &field) const
{
    return labels_.value(field.toLower(), field);
}

// Wrapped in a model reset while open, because columnCount grows by one; a closed data set reports
// no columns anyway.
void TDataSet::addCalculatedField(const QString &name, std::function<QVariant(const TDataSet &, int)> fn)
{
    const bool wasOpen = isOpen();
    if (wasOpen)
        beginResetModel();
    calculated_ << Calculated{name, std::move(fn)};
    if (wasOpen)
        endResetModel();
}

// The new row has empty values and rowid -1 until post reads the real id back. original_ is
// cleared because cancelling an insert removes the row instead of restoring it.
bool TDataSet::append()
{
    if (!isOpen())
        return false;
    if (isEditing() && !post())
        return false;
    const int row = recordCount();
    beginInsertRows({}, row, row);
    rows_ << QVector<QVariant>(fields_.size());
    rowIds_ << -1;
    endInsertRows();
    current_ = row;
    original_.clear();
    modified_.clear();
    setState(State::Insert);
    emit currentRowChanged(row);
    if (afterInsert)
        afterInsert(*this);
    return true;
}

bool TDataSet::edit()
{
    if (isEditing())
        return true;
    if (!isOpen() || current_ < 0)
        return false;
    original_ = rows_[current_];
    modified_.clear();
    setState(State::Edit);
    return true;
}

bool TDataSet::post()
{
    if (!isEditing())
        return true;
    if (beforePost && !beforePost(*this))
        return false;
    QSqlQuery q(database());
    QStringList columns;
    QVariantList values;
    QList<int> changed = modified_.values();
    // Sorted so columns and bound values follow field order. With no changes, an insert uses
    // default values, while an update runs no statement but still returns to Browse.
    std::sort(changed.begin(), changed.end());
    for (int i : changed) {
        columns << quoted(fields_[i]);
        values << rows_[current_][i];
    }
    bool ok = true;
    qint64 id = rowIds_[current_];
    if (state_ == State::Insert) {
        const QString sql = columns.isEmpty()
                                ? QStringLiteral("insert into %1 default values").arg(table_)
                                : QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table_, columns.join(QLatin1Char(',')),
                                           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        ok = q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = ok && q.exec();
        // The id of the inserted row replaces the -1 placeholder once the post succeeds.
        if (ok)
            id = q.lastInsertId().toLongLong();
    } else if (!columns.isEmpty()) {
        QStringList assigns;
        for (const QString &c : columns)
            assigns << c + QStringLiteral("=?");
        ok = q.prepare(QStringLiteral("update %1 set %2 where rowid=?").arg(table_, assigns.join(QLatin1Char(','))));
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.addBindValue(id);
        ok = ok && q.exec();
        // An update that matched no rowid is turned into a statement error and goes through the
        // same handler as a failed statement.
        if (ok && q.numRowsAffected() == 0) {
            // The row was deleted by someone else meanwhile.
            lastError_ = QSqlError(QString(), QStringLiteral("无法为更新定位行。一些值可能已在最后一次读取后已更改。"),
                                   QSqlError::StatementError);
            if (handlePostError(lastError_) == PostErrorAction::CancelAndRefresh) {
                cancel();
                refresh();
            }
            return false;
        }
    }
    // When the statement is refused, the row stays in Edit or Insert with its values, unless the
    // handler asks for cancel and refresh.
    if (!ok) {
        lastError_ = q.lastError();
        if (handlePostError(lastError_) == PostErrorAction::CancelAndRefresh) {
            cancel();
            refresh();
        }
        return false;
    }
    lastError_ = QSqlError();
    rowIds_[current_] = id;
    QVector<QVariant> stored;
    // The row is read again by rowid so values filled in by the database replace the buffer. If
    // that read fails, the posted values stay.
    if (readRow(id, stored))
        rows_[current_] = stored;   // defaults and automatic keys as the database gave them
    original_.clear();
    modified_.clear();
    emitRowChanged(current_);
    setState(State::Browse);
    emit posted();
    if (afterPost)
        afterPost(*this);
    return true;
}

void TDataSet::cancel()
{
    if (!isEditing())
        return;
    // Cancelling an appended row removes it and moves to the row now at its place, or to the new
    // last row. Cancelling an insert at row 5 of 6 rows moves to row 4.
    if (state_ == State::Insert) {
        const int row = current_;
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        rowIds_.removeAt(row);
        endRemoveRows();
        current_ = rows_.isEmpty() ? -1 : qMin(row, recordCount() - 1);
        modified_.clear();
        setState(State::Browse);
        emit currentRowChanged(current_);
        return;
    }
    rows_[current_] = original_;
    original_.clear();
    modified_.clear();
    emitRowChanged(current_);
    setState(State::Browse);
}

// An unposted insert is only cancelled, with no statement. An edit is cancelled before deleting,
// so beforeDelete sees the stored values.
bool TDataSet::remove()
{
    if (!isOpen() || current_ < 0)
        return false;
    if (state_ == State::Insert) {
        cancel();
        return true;
    }
    if (isEditing())
        cancel();
    if (beforeDelete && !beforeDelete(*this))
        return false;
    // exec already logs the failure and sets lastError_ before onDeleteError is called.
    if (!exec(QStringLiteral("delete from %1 where rowid=?").arg(table_), {rowIds_[current_]})) {
        if (onDeleteError)
            onDeleteError(*this, lastError_);
        return false;
    }
    const int row = current_;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    rowIds_.removeAt(row);
    endRemoveRows();
    current_ = rows_.isEmpty() ? -1 : qMin(row, recordCount() - 1);
    emit currentRowChanged(current_);
    return true;
}

bool TDataSet::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(database());
    bool ok = q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    ok = ok && q.exec();
    if (!ok) {
        lastError_ = q.lastError();
        Mylog::WriteQuietly(lastError_.text() + QStringLiteral(" [") + sql + QLatin1Char(']'),
                            QStringLiteral("DataSetError"));
    }
    return ok;
}

bool TDataSet::isDuplicateKeyText(const QString &text)
{
    return text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("创建重复的值"));
}

// The native error code is checked first. The message texts cover drivers or engines that report
// no such code.
bool TDataSet::isDuplicateKeyError(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("2067") || code == QLatin1String("1555") ||
           isDuplicateKeyText(error.databaseText()) || isDuplicateKeyText(error.text());
}

// A form's onPostError wins. Otherwise the data module classifies the text, and any kind other
// than Other means cancel and refresh. With no data module, the error is only logged and editing
// goes on.
TDataSet::PostErrorAction TDataSet::handlePostError(const QSqlError &error)
{
    if (onPostError)
        return onPostError(*this, error);
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (!dmPublic) {
        Mylog::WriteQuietly(text, QStringLiteral("PostError"));
        return PostErrorAction::KeepEditing;
    }
    return dmPublic->HandlePostError(text) == TdmPublic::PostErrorKind::Other ? PostErrorAction::KeepEditing
                                                                              : PostErrorAction::CancelAndRefresh;
}

// Columns are mapped by lower-cased name onto the order of fields_, so a field missing from this
// result stays null. This select has no rowid alias, unlike open.
bool TDataSet::readRow(qint64 id, QVector<QVariant> &values)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select %1 from %2 where rowid=?").arg(selectList_, table_)))
        return false;
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    values = QVector<QVariant>(fields_.size());
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const int f = fieldIndex_.value(rec.fieldName(i).toLower(), -1);
        if (f >= 0)
            values[f] = q.value(i);
    }
    return true;
}

// Emits only on a real change, so repeated setState calls with the same state stay silent.
void TDataSet::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

void TDataSet::emitRowChanged(int row)
{
    // Covers calculated columns too, since columnCount includes them.
    if (row < 0 || columnCount() == 0)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TDataSet::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

int TDataSet::columnCount(const QModelIndex &parent) const
{
    // A closed data set reports no columns even if calculated fields were added.
    return parent.isValid() || !isOpen() ? 0 : int(fields_.size() + calculated_.size());
}

QVariant TDataSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= recordCount() || index.column() >= columnCount())
        return {};
    // The column is turned into a name and read back through value, so stored and calculated
    // fields take the same path. A display formatter receives the raw value.
    const QString name = fieldNames().at(index.column());
    const QVariant v = value(index.row(), name);
    switch (role) {
    case Qt::DisplayRole: {
        const auto it = displays_.constFind(name.toLower());
        if (it != displays_.constEnd())
            return (*it)(v);
        return valueText(v);
    }
    case Qt::EditRole:
        return v;
    default:
        return {};
    }
}

bool TDataSet::setData(const QModelIndex &index, const QVariant &v, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= recordCount() || isCalculated(index.column()))
        return false;
    // Editing another row first moves to it, which posts the pending edit; if that post fails, the
    // new value is refused.
    if (index.row() != current_ && !setCurrentRow(index.row()))
        return false;
    return setFieldValue(fields_[index.column()], v);
}

QVariant TDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers are numbered from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const QStringList names = fieldNames();
    if (section < 0 || section >= names.size())
        return {};
    return fieldLabel(names[section]);
}

Qt::ItemFlags TDataSet::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only stored fields are editable; calculated columns are read-only.
    if (!isCalculated(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}
