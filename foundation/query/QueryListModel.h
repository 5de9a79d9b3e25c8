#pragma once
// The read-only list of a query window: the rows of one select (values bound) as a table model. The number of
// rows comes from a count of the same select, so a window shows "共n条记录" and a grid of that many rows for a month
// or a decade of results, while the list holds only the pages of them its grid has reached (ListPages). Printing
// and exports read any row by value(row, field) or every row in order with forEachRow().
//
// On the main thread a list reads on a read-only connection of its own (TdmPublic::Reader): its statements stay
// reading while the grid rests, and on the data module's connection they would hold that connection on their
// snapshot of the file, so that a save after another program's commit failed.
//
// A window's list runs its queries beside the window (setBackground): open(), reopen() and sort() return at once,
// and a worker (BackgroundTask) runs the select, its count and the first rows on the list's reader, lent to it
// meanwhile; the grid keeps the rows it shows (reading no others) until the new ones land on the main thread with
// opened() or sorted(). A query asked for while one runs cancels it and runs once it has ended. Elsewhere they run
// at once, on the calling thread.
//
// Columns are the select's fields by name: captions and hidden fields are set by name, calculated fields are
// computed from the row, and a style hook gives colours, fonts, alignment (or a display text) per cell. sort() (a
// grid's header click) orders the rows by a column in SQL: by that column first, then by the select's own order.
#include "foundation/data/BackgroundTask.h"
#include "foundation/query/ListPages.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class BulkStatement;

class QueryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Calculator = std::function<QVariant(const QueryListModel &, int row)>;
    // Any role of a cell (field is the column's field name); an invalid QVariant leaves the default.
    using StyleHook = std::function<QVariant(const QueryListModel &, int row, const QString &field, int role)>;
    // Roles of a whole row, the same for each of its cells (the colours of a sent or a failed record).
    using RowStyleHook = std::function<QVariant(const QueryListModel &, int row, int role)>;

    // Rows of a page, and the pages held at most.
    static constexpr int FetchSize = ListPages::FetchSize;
    static constexpr int MaxPages = ListPages::MaxPages;
    // Rows read when the list opens unless setOpeningRows() says otherwise: more than a window's grid shows at once.
    static constexpr int OpeningRows = 64;

    explicit QueryListModel(QObject *parent = nullptr);
    ~QueryListModel() override;

    // Rows read when the list opens (the rest of their page as the grid reaches it); a list of one page then ends
    // its statement, so that it does not stay reading.
    void setOpeningRows(int rows) { openingRows_ = qBound(1, rows, FetchSize); }

    // A connection the caller owns; by default the list's own reader (on the main thread) or the data module's
    // connection of the calling thread. Whoever closes a connection of its own releases the lists' statements first
    // (BulkStatement::ReleaseAll), as the data module does.
    void setConnection(const QSqlDatabase &db);
    QSqlDatabase database() const;

    // The select's ORDER BY ends with a key that tells every row apart (a select of many rows should), so that its
    // rows keep one order read from either end: the list then reads far rows near the end from the end, and seeks
    // far pages by their keys.
    void setUniqueOrder(bool unique) { uniqueOrder_ = unique; }

    // The list's queries run beside the window, on a worker, and land on the main thread (a window's list, on its
    // own reader).
    void setBackground(bool background) { background_ = background; }
    // A query runs on the worker: the list shows the rows it held before and reads no others.
    bool isBusy() const { return !task_.isNull(); }
    // Runs `fn` once the query last asked for has landed, after those given before (at once when none runs); a
    // query asked for later drops them.
    void then(std::function<void()> fn);

    // Runs the select (text of our own code, values bound) and its count. False when either fails: the list is
    // then empty, the failure logged under "ExecSQLQueryError" and lastError() says why; beside the window, true
    // once the query has started, and what it gave is known when opened() comes. A caller that can count the
    // same rows more cheaply than the select itself (without joins that never change the number of rows) passes
    // that count statement, which takes the same values. A new select comes in its own order (sort() undone).
    bool open(const QString &select, const QVariantList &values = {}, const QString &countStatement = {});
    // The same select, values, count and sort again.
    bool reopen();
    void close();
    bool isOpen() const { return pages_->isOpen(); }
    // The select as the list runs it (sorted when sort() said so) and its values: those of the rows it shows.
    const QString &statement() const { return pages_->ordered(); }
    const QVariantList &values() const { return pages_->values(); }
    QSqlError lastError() const { return pages_->lastError(); }

    // The rows of the select, counted when it was opened (with the rows read on the same snapshot of the file).
    int recordCount() const { return pages_->count(); }
    bool isEmpty() const { return recordCount() == 0; }
    // Every row can be read by value(); these are kept for callers that read a whole list in a loop.
    int fetchedCount() const { return recordCount(); }
    void fetchAll() {}
    // Rows held now (at most MaxPages * FetchSize).
    int heldCount() const { return pages_->heldCount(); }
    // Every row in list order, each read on a statement of its own (`live`, read the select's fields by their
    // index) without keeping it, so that the select is read once and no row becomes a QVariant a value. `visit` may
    // throw. False, with lastError(), when reading fails (and while a query runs).
    bool forEachRow(const std::function<void(int row, const BulkStatement *live)> &visit);

    // The row whose field holds the value, looked for around `near` (the row it was at before a reopen) and in the
    // whole list only when it is short; -1 when not found.
    int findRow(const QString &field, const QVariant &value, int near = 0);

    // Fields: those of the select in its order, then the calculated ones.
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;  // case-insensitive; -1 when unknown
    bool isCalculated(int field) const { return field >= pages_->fields().size(); }
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // A field's value in a row (read when the list does not hold it); invalid beyond the last row.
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
    // A calculated field sorts by a field of the select (the verdict by the rate); without one it does not sort.
    void setSortField(const QString &calculated, const QString &field);
    void setDisplayText(const QString &field, std::function<QString(const QVariant &)> fn);
    void setStyleHook(StyleHook hook) { style_ = std::move(hook); }
    // Asked once for a row and each of the roles while the grid draws the row's cells (before the style hook).
    void setRowStyleHook(RowStyleHook hook, const QList<int> &roles);
    // What the styles depend on changed (a colour was chosen): the rows are styled anew when next drawn.
    void restyle() { ++stamp_; }

    // The field shown in a column and the column of a field (-1 when not shown).
    QString fieldOfColumn(int column) const;
    int columnOfField(const QString &field) const;

    // The column the rows are sorted by (-1: the select's own order) and how: as last asked for.
    int sortColumn() const;
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Orders the rows by a shown column (-1: the select's own order); the count stays.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // After every open (also a failed one, with an empty list) and reopen.
    void opened();
    // After sort() changed the order.
    void sorted();
    void recordCountChanged(int count);
    // Rows read into the list (a page, or the opening rows), for a grid that fits its columns to what it shows.
    void rowsRead(int first, int last);
    // A query started beside the window (busy), or the last one asked for has landed.
    void busyChanged(bool busy);

private:
    // A query asked for: a select opened (or reopened) in an order, or the rows the list holds sorted anew.
    struct Query {
        bool sort = false;
        QString select;
        QVariantList values;
        QString count;
        int sortIndex = -1;  // the field of the select sorted by
        Qt::SortOrder order = Qt::AscendingOrder;
        std::function<void()> then;
    };
    bool run(Query query);
    // Starts the query on a worker.
    void start(Query query);
    // The worker ended: what it read lands unless a later query was asked for, which then starts.
    void ended(BackgroundTask::Outcome outcome, const std::shared_ptr<ListPages> &read, const Query &query,
               quint64 generation);
    // What a query read becomes the list.
    void land(std::shared_ptr<ListPages> read, const Query &query);
    // The pages a query reads: those of the list, their statements and what they hold, the list's own reading
    // ended first for a new select.
    std::shared_ptr<ListPages> next(bool reorder);
    // The list reads on its own reader: on the main thread, without a connection of the caller's.
    bool ownReader() const;
    const QStringList &fields() const { return pages_->fields(); }
    // The grid is told once the current call has returned: reset (another number of rows) or repainted.
    void tellLater(bool reset);
    void listen();
    void updateColumns();
    void fieldsRead(const QStringList &before);
    int sortFieldIndex(int column) const;
    QVariant fieldValue(int row, int fieldIdx) const;

    QSqlDatabase db_;
    bool hasDb_ = false;
    mutable QString reader_;  // the name of the list's own reader, once it has one
    bool uniqueOrder_ = false;
    bool background_ = false;
    int openingRows_ = OpeningRows;
    Query asked_;  // the last select asked for, in its order
    QString sortField_;  // empty: the select's own order
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::shared_ptr<ListPages> pages_;
    QPointer<BackgroundTask> task_;
    bool runningSort_ = false;
    std::optional<Query> pending_;      // asked for while a query runs
    std::function<void()> runningThen_;  // of the query running, until a later one is asked for
    quint64 generation_ = 0;             // of the query asked for last: an earlier one does not land
    // Pages the list gave up while a worker still reads on their connection: they go once it has ended.
    QVector<std::shared_ptr<ListPages>> retired_;
    bool changePending_ = false;
    bool resetPending_ = false;

    QHash<QString, int> fieldIndex_;            // by the lower-case name
    mutable QHash<QString, int> askedIndex_;    // by the name as asked
    QStringList names_;   // the select's fields, then the calculated fields
    QList<QPair<QString, Calculator>> calculated_;
    QHash<QString, QString> sortFields_;  // calculated field -> field of the select (lower case)
    QVector<int> columns_;  // field index of each shown column
    QHash<QString, QString> captions_;
    QSet<QString> hidden_;
    QStringList visible_;
    QHash<QString, std::function<QString(const QVariant &)>> displays_;
    QVector<std::function<QString(const QVariant &)>> columnDisplays_;  // of each shown column
    StyleHook style_;
    RowStyleHook rowStyle_;
    QList<int> rowStyleRoles_;
    // The row styles of the row drawn last, while the rows held stay as they are (`stamp_` counts the restyles and
    // the lists taken, the pages' own stamp what they hold).
    quint64 stamp_ = 0;
    mutable quint64 styledStamp_ = 0;
    mutable quint64 styledPagesStamp_ = 0;
    mutable int styledRow_ = -1;
    mutable QVector<QVariant> rowStyles_;
    mutable QVector<bool> rowStyled_;
};
