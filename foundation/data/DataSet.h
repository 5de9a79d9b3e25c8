#pragma once
// A small data set over one table: the rows of a select as a table model, a current row, and an edit buffer that
// is written back by post (insert or update of the changed fields, values bound) or thrown away by cancel.
// Rows are identified by the table's rowid, so tables without a unique key (rows replaced by downloads) can be
// edited too. Entry and query forms use it the way the dictionary forms do: open, append or edit, set fields,
// post; the form decides what a failed post or delete tells the user through the handlers below.
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDataSet : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // What the data set does after a post error was handled.
    enum class PostErrorAction { KeepEditing, CancelAndRefresh };

    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    // The table rows come from and are written to (an identifier of our own code).
    void setTable(const QString &table) { table_ = table; }
    QString table() const { return table_; }
    // The columns of the select ("*" unless set), an identifier list of our own code.
    void setSelectList(const QString &columns) { selectList_ = columns; }
    // A connection of its own; by default the data module's connection of the calling thread.
    void setConnection(const QSqlDatabase &db) { db_ = db; hasDb_ = true; }
    QSqlDatabase database() const;

    // Opens "select rowid, <columns> from <table> " + tail with the values bound; tail holds the condition and the
    // order (text of our own code, values as '?'). False when the statement fails (the data set is then closed
    // and lastError() tells why).
    bool open(const QString &tail = {}, const QVariantList &params = {});
    // Opens again with the last tail and values, staying on the same row where it still exists.
    bool refresh();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    QString tail() const { return tail_; }
    QVariantList params() const { return params_; }
    QSqlError lastError() const { return lastError_; }

    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int currentRow() const { return current_; }
    // Moves to a row, posting a pending edit first; false when that post failed or the row does not exist.
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(0); }
    bool last() { return setCurrentRow(recordCount() - 1); }
    bool next() { return setCurrentRow(current_ + 1); }
    bool prior() { return setCurrentRow(current_ - 1); }
    // The first row whose field equals the value (texts compared case-insensitively); -1 when none.
    int locate(const QString &field, const QVariant &value) const;
    qint64 rowId(int row) const { return row >= 0 && row < rowIds_.size() ? rowIds_[row] : -1; }
    int rowOfId(qint64 id) const { return int(rowIds_.indexOf(id)); }

    // Fields: the stored columns of the select, then the calculated ones.
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;   // case-insensitive; -1 when unknown
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    int storedFieldCount() const { return int(fields_.size()); }
    bool isCalculated(int column) const { return column >= fields_.size(); }

    QVariant value(int row, const QString &field) const;
    QVariant fieldValue(const QString &field) const { return value(current_, field); }
    // The value as text: empty for null, numbers in their general form, dates as stored.
    QString fieldText(const QString &field) const;
    QString text(int row, const QString &field) const;
    // Sets a field of the current row, putting the row into editing first (as a bound control does).
    bool setFieldValue(const QString &field, const QVariant &value);
    bool isModified(const QString &field) const;

    void setFieldLabel(const QString &field, const QString &label) { labels_[field.toLower()] = label; }
    QString fieldLabel(const QString &field) const;
    // How a field is shown in grids (the stored value is unchanged).
    void setDisplayText(const QString &field, std::function<QString(const QVariant &)> fn)
    {
        displays_[field.toLower()] = std::move(fn);
    }
    // A calculated field: computed from the row for display and reading, never stored.
    void addCalculatedField(const QString &name, std::function<QVariant(const TDataSet &, int row)> fn);

    // Editing.
    bool append();   // posts a pending edit, adds a row at the end and calls afterInsert
    bool edit();     // puts the current row into editing; false on an empty data set
    bool post();     // writes the edit buffer; false when a check or the database refused it (still editing)
    void cancel();
    bool remove();   // deletes the current row; false when refused

    // Runs a statement with bound values on the data set's connection (the sort moves); false on failure, with
    // lastError() set.
    bool exec(const QString &sql, const QVariantList &params = {});

    // A value as grids and lists show it: empty for null, numbers in their general form, other values as text.
    static QString ValueText(const QVariant &value);

    // A unique-key refusal by the database (SQLite, or the message of the older engine).
    static bool isDuplicateKeyError(const QSqlError &error);
    static bool isDuplicateKeyText(const QString &text);

    // Hooks of the form that owns the data set.
    std::function<void(TDataSet &)> afterInsert;
    std::function<bool(TDataSet &)> beforePost;          // false abandons the post silently
    std::function<void(TDataSet &)> afterPost;
    std::function<PostErrorAction(TDataSet &, const QSqlError &)> onPostError;   // default: TdmPublic
    std::function<bool(TDataSet &)> beforeDelete;        // false abandons the delete silently
    std::function<void(TDataSet &, const QSqlError &)> onDeleteError;             // default: log only

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void opened();
    void stateChanged(TDataSet::State state);
    void currentRowChanged(int row);
    void posted();

private:
    struct Calculated {
        QString name;
        std::function<QVariant(const TDataSet &, int)> fn;
    };
    bool readRow(qint64 id, QVector<QVariant> &values);
    void setState(State state);
    void emitRowChanged(int row);
    PostErrorAction handlePostError(const QSqlError &error);
    QString quoted(const QString &identifier) const;

    QString table_;
    QString selectList_ = QStringLiteral("*");
    QSqlDatabase db_;
    bool hasDb_ = false;
    QString tail_;
    QVariantList params_;
    QSqlError lastError_;

    QStringList fields_;
    QHash<QString, int> fieldIndex_;
    QList<Calculated> calculated_;
    QVector<QVector<QVariant>> rows_;
    QVector<qint64> rowIds_;
    int current_ = -1;
    State state_ = State::Inactive;
    QVector<QVariant> original_;
    QSet<int> modified_;

    QHash<QString, QString> labels_;
    QHash<QString, std::function<QString(const QVariant &)>> displays_;
};
