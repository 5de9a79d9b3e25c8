#pragma once
// The read-only list of a query window: the rows of one select (values bound) as a table model. The number of rows
// comes from a count of the same select, so a window can show "共n条记录" for a month of a million results while the
// grid reads rows only as it scrolls to them. Printing and exports read the whole list with fetchAll() or
// value(row, field), which fetch what is missing.
//
// Columns are the select's fields by name: captions and hidden fields are set by name, calculated fields are
// computed from the row, and a style hook gives colours, fonts, alignment (or a display text) per cell.
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>

class BulkStatement;

class QueryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Calculator = std::function<QVariant(const QueryListModel &, int row)>;
    // Any role of a cell (field is the column's field name); an invalid QVariant leaves the default.
    using StyleHook = std::function<QVariant(const QueryListModel &, int row, const QString &field, int role)>;

    static constexpr int FetchSize = 256;

    explicit QueryListModel(QObject *parent = nullptr);
    ~QueryListModel() override;

    // Rows read when the list opens (FetchSize unless set): a window whose grid shows fewer reads only its first
    // screen, and the grid reads on as it scrolls. Code that needs every row reads them with fetchAll().
    void setOpeningRows(int rows) { openingRows_ = qMax(1, rows); }

    // A connection of its own; by default the data module's connection of the calling thread. Whoever closes a
    // connection of its own releases the lists' statements first (BulkStatement::ReleaseAll), as the data module does.
    void setConnection(const QSqlDatabase &db) { db_ = db; hasDb_ = true; }
    QSqlDatabase database() const;

    // The part of a select that its count needs: without a final ORDER BY (sorting every row only to count them
    // costs more than the count), unless a LIMIT follows it.
    static QString CountedPart(const QString &select);

    // Runs the select (text of our own code, values bound) and its count. False when either fails: the list is
    // then empty, the failure logged under "ExecSQLQueryError" and lastError() says why. A caller that can count the
    // same rows more cheaply than the select itself (without joins that never change the number of rows) passes
    // that count statement, which takes the same values.
    bool open(const QString &select, const QVariantList &values = {}, const QString &countStatement = {});
    // The same select, values and count again.
    bool reopen();
    void close();
    bool isOpen() const { return open_; }
    const QString &statement() const { return select_; }
    const QVariantList &values() const { return values_; }
    QSqlError lastError() const { return lastError_; }

    // The rows of the select (the count taken when it was opened, corrected once every row has been read).
    int recordCount() const { return count_; }
    bool isEmpty() const { return rows_.isEmpty(); }
    // Rows read so far; rowCount() of the model.
    int fetchedCount() const { return int(rows_.size()); }
    void fetchAll();
    // Every row in list order, for an export that copies thousands of them: the rows read so far as the list holds
    // them (`live` null: read them by valueAt()), then the rest with the list's statement on each (`live`: read the
    // select's fields by their index) without keeping them, so that the select is read once and no row becomes a
    // QVariant a value; the list reads them again, from its select, when the grid scrolls to them. `visit` may
    // throw; it must not read the list itself beyond the rows held. False, with lastError(), when reading fails.
    bool forEachRow(const std::function<void(int row, const BulkStatement *live)> &visit);

    // Fields: those of the select in its order, then the calculated ones.
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;  // case-insensitive; -1 when unknown
    bool isCalculated(int field) const { return field >= fields_.size(); }
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // A field's value in a row (reading up to that row when needed); invalid beyond the last row.
    QVariant value(int row, const QString &field) const;
    // The same by the field's index (fieldIndex()), for loops over many rows.
    QVariant valueAt(int row, int field) const { return fieldValue(row, field); }
    // As the grid shows it without a display function: empty for null, numbers in their general form.
    QString text(int row, const QString &field) const;

    void setCaption(const QString &field, const QString &caption);
    QString caption(const QString &field) const;
    void setHidden(const QString &field, bool hidden = true);
    // Shows only these fields, in this order (unknown names are left out); an empty list shows every field.
    void setVisibleFields(const QStringList &fields);
    void addCalculatedField(const QString &name, Calculator calculator);
    void setDisplayText(const QString &field, std::function<QString(const QVariant &)> fn);
    void setStyleHook(StyleHook hook) { style_ = std::move(hook); }

    // The field shown in a column and the column of a field (-1 when not shown).
    QString fieldOfColumn(int column) const;
    int columnOfField(const QString &field) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    // After every open (also a failed one, with an empty list) and reopen.
    void opened();
    void recordCountChanged(int count);

private:
    bool execSelect(QString *error);
    // Runs the select again and steps over the rows before `skip`; false at the end or when it fails.
    bool resumeAfter(int skip);
    // Reads up to `wanted` more rows; a statement that fails and cannot be resumed ends the list there.
    void readMore(int wanted);
    void finishReading();
    void updateColumns();
    QVariant fieldValue(int row, int fieldIdx) const;

    QSqlDatabase db_;
    bool hasDb_ = false;
    QString select_;
    QVariantList values_;
    QString countStatement_;
    QSqlError lastError_;
    std::unique_ptr<BulkStatement> query_;  // the select while rows remain to be read
    bool open_ = false;
    int openingRows_ = FetchSize;
    bool atEnd_ = true;
    bool resetting_ = false;
    int count_ = 0;

    QStringList fields_;  // of the select
    QStringList names_;   // fields_, then the calculated fields
    QHash<QString, int> fieldIndex_;
    QVector<QVector<QVariant>> rows_;
    QList<QPair<QString, Calculator>> calculated_;
    QVector<int> columns_;  // field index of each shown column
    QHash<QString, QString> captions_;
    QSet<QString> hidden_;
    QStringList visible_;
    QHash<QString, std::function<QString(const QVariant &)>> displays_;
    StyleHook style_;
};
