#pragma once
// The read-only list of a query window: the rows of one select (values bound) as a table model. The number of rows
// comes from a count of the same select, so a window shows "共n条记录" and a grid of that many rows for a month or a
// decade of results, while the list holds only a window of them: pages of FetchSize rows read as the grid reaches
// them, at most MaxPages at a time (the least recently used page goes first). A page is read by the select's
// statement running on from where the last page ended; one far off is reached by stepping over the rows before it
// without reading them, from the start or, when the select's order tells every row apart (setUniqueOrder), from
// the end with the order reversed, so that the last row is there at once. With such an order on an index, a far
// page is sought instead: from a row read before (the keys of each page's first and last row are kept), with a
// condition on the order's terms that starts the select right after it (or right before it, reversed), or from
// the key found at the page's place by counting along the index of the order's first term. Printing and exports
// read any row by value(row, field) or every row in order with forEachRow().
//
// On the main thread a list reads on a read-only connection of its own (TdmPublic::Reader): its statements stay
// reading while the grid rests, and on the data module's connection they would hold that connection on their
// snapshot of the file, so that a save after another program's commit failed. A statement started while none of
// the list's is reading checks that the file has not changed since the list counted its rows (PRAGMA
// data_version), and counts again only when it has.
//
// Columns are the select's fields by name: captions and hidden fields are set by name, calculated fields are
// computed from the row, and a style hook gives colours, fonts, alignment (or a display text) per cell. sort() (a
// grid's header click) orders the rows by a column in SQL: by that column first, then by the select's own order.
#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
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
    // Roles of a whole row, the same for each of its cells (the colours of a sent or a failed record).
    using RowStyleHook = std::function<QVariant(const QueryListModel &, int row, int role)>;

    // Rows of a page, and the pages held at most.
    static constexpr int FetchSize = 256;
    static constexpr int MaxPages = 16;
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
    void setConnection(const QSqlDatabase &db) { db_ = db; hasDb_ = true; }
    QSqlDatabase database() const;

    // The select's ORDER BY ends with a key that tells every row apart (a select of many rows should), so that its
    // rows keep one order read from either end: the list then reads far rows near the end from the end, and seeks
    // far pages by their keys.
    void setUniqueOrder(bool unique) { uniqueOrder_ = unique; }

    // The part of a select that its count needs: without a final ORDER BY (sorting every row only to count them
    // costs more than the count), unless a LIMIT follows it.
    static QString CountedPart(const QString &select);
    // The select ordered by its result column `column` (from 0) first, then by its own order.
    static QString OrderedBy(const QString &select, int column, Qt::SortOrder order);
    // The select with its final order reversed; empty when it has none or a LIMIT follows it.
    static QString Reversed(const QString &select);

    // Runs the select (text of our own code, values bound) and its count. False when either fails: the list is
    // then empty, the failure logged under "ExecSQLQueryError" and lastError() says why. A caller that can count the
    // same rows more cheaply than the select itself (without joins that never change the number of rows) passes
    // that count statement, which takes the same values. A new select comes in its own order (sort() undone).
    bool open(const QString &select, const QVariantList &values = {}, const QString &countStatement = {});
    // The same select, values, count and sort again.
    bool reopen();
    void close();
    bool isOpen() const { return open_; }
    // The select as the list runs it (sorted when sort() said so) and its values.
    const QString &statement() const { return ordered_; }
    const QVariantList &values() const { return values_; }
    QSqlError lastError() const { return lastError_; }

    // The rows of the select, counted when it was opened (with the rows read on the same snapshot of the file).
    int recordCount() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // Every row can be read by value(); these are kept for callers that read a whole list in a loop.
    int fetchedCount() const { return count_; }
    void fetchAll() {}
    // Rows held now (at most MaxPages * FetchSize).
    int heldCount() const;
    // Every row in list order, each read on a statement of its own (`live`, read the select's fields by their
    // index) without keeping it, so that the select is read once and no row becomes a QVariant a value. `visit` may
    // throw. False, with lastError(), when reading fails.
    bool forEachRow(const std::function<void(int row, const BulkStatement *live)> &visit);

    // The row whose field holds the value, looked for around `near` (the row it was at before a reopen) and in the
    // whole list only when it is short; -1 when not found.
    int findRow(const QString &field, const QVariant &value, int near = 0);

    // Fields: those of the select in its order, then the calculated ones.
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;  // case-insensitive; -1 when unknown
    bool isCalculated(int field) const { return field >= fields_.size(); }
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

    // The column the rows are sorted by (-1: the select's own order) and how.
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

private:
    struct Page {
        QVector<QVector<QVariant>> rows;  // from the page's first row on
        quint64 used = 0;
    };
    struct Cursor;
    struct Order;
    using Key = QVector<QVariant>;
    bool start(Cursor &cursor, bool reverse);
    // Starts the statements of a seek (run one after the other) on the cursor.
    bool startSeek(Cursor &cursor, bool reverse, const QVector<std::pair<QString, QVariantList>> &segments, int next);
    bool anyReading() const;
    // Holds the connection on one snapshot while a read that starts statements looks around, when none of the
    // list's statements reads; then the rows must still be those the list counted (dataChecked).
    bool pinned(std::unique_ptr<BulkStatement> &pin);
    bool dataChecked();
    qint64 dataVersion();
    bool ownReader() const;
    // The select with its order's terms as columns, and how it can be sought (built when first needed).
    const Order &order();
    bool seekable();
    void keepAnchor(int row, const BulkStatement &s);
    bool seekAfterAnchor(int anchor, bool reverse);
    bool seekToRow(int row, bool reverse);
    bool lookUp(const QString &sql, const QVariantList &values, QVariant *value);
    // The list's rows are another number now: taken at once, told to the grid once the current call has returned.
    void countChanged(int count);
    // The grid is told once the current call has returned: reset (another number of rows) or repainted.
    void tellLater(bool reset);
    bool openOrdered(const QString &select, const QVariantList &values, const QString &countStatement,
                     const QString &sortField, int sortIndex, Qt::SortOrder order);
    int readOpeningRows();
    bool countRows(int *count);
    // The row's values, reading its page when it is not held; null beyond the last row or when reading fails.
    const QVector<QVariant> *heldRow(int row) const;
    bool readPage(int page);
    bool readForward(Page &page, int from, int to);
    bool readBackward(Page &page, int from, int to);
    void keepPagesWithin();
    void dropRows();
    void listChanged();
    void updateColumns();
    int sortFieldIndex(int column) const;
    QVariant fieldValue(int row, int fieldIdx) const;

    QSqlDatabase db_;
    bool hasDb_ = false;
    QString reader_;  // the name of the list's own reader
    qint64 version_ = -1;  // the file's data_version when the rows were counted
    QString select_;   // as the caller gave it
    QString ordered_;  // as it runs: select_, or sorted
    QVariantList values_;
    QString countStatement_;
    QSqlError lastError_;
    bool open_ = false;
    bool uniqueOrder_ = false;
    int openingRows_ = OpeningRows;
    int count_ = 0;
    QString sortField_;  // empty: the select's own order
    int sortIndex_ = -1;  // the field of the select sorted by
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;

    QHash<int, Page> pages_;  // by page number
    quint64 tick_ = 0;         // for the least recently used page
    std::unique_ptr<Cursor> forward_, backward_;
    bool changePending_ = false;
    bool resetPending_ = false;
    std::unique_ptr<Order> order_;
    QMap<int, Key> anchors_;  // the keys of rows read, by row
    // Statements kept prepared for the next run of the same text: a window's query runs its select, its count and
    // the look at the file's version again and again.
    struct Kept {
        QString sql;
        std::unique_ptr<BulkStatement> statement;
    };
    Kept keptSelect_, keptCount_, keptVersion_;
    std::unique_ptr<BulkStatement> prepared(Kept &kept, const QString &sql);
    static void keep(Kept &kept, const QString &sql, std::unique_ptr<BulkStatement> statement);

    QStringList fields_;  // of the select
    QStringList names_;   // fields_, then the calculated fields
    QHash<QString, int> fieldIndex_;            // by the lower-case name
    mutable QHash<QString, int> askedIndex_;    // by the name as asked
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
    // The row styles of the row drawn last, and the page it was read from, while the rows held stay as they are
    // (`stamp_` counts the changes of what the list holds).
    quint64 stamp_ = 0;
    mutable quint64 styledStamp_ = 0;
    mutable int styledRow_ = -1;
    mutable QVector<QVariant> rowStyles_;
    mutable QVector<bool> rowStyled_;
    mutable quint64 lastPageStamp_ = 0;
    mutable int lastPageNumber_ = -1;
    mutable Page *lastPage_ = nullptr;
};
