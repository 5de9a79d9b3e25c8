#pragma once
// The rows of a list's select (values bound) in pages, read on one connection as they are asked for. The number of
// rows comes from a count of the same select, while the list holds only a window of them: pages of FetchSize rows,
// at most MaxPages at a time (the least recently used page goes first). A page is read by the select's statement
// running on from where the last page ended; one far off is reached by stepping over the rows before it without
// reading them, from the start or, when the select's order tells every row apart (unique order), from the end with
// the order reversed, so that the last row is there at once. With such an order on an index, a far page is sought
// instead: from a row read before (the keys of each page's first and last row are kept), with a condition on the
// order's terms that starts the select right after it (or right before it, reversed), or from the key found at the
// page's place by counting along the index of the order's first term, from an end or from a row read before (a
// scroll bar dragged over a decade's rows) (SelectRewrite).
//
// Its statements stay reading while a grid rests between pages, so on a list's own reader a statement started
// while none of the list's is reading checks that the file has not changed since the rows were counted (PRAGMA
// data_version, which only the same connection can compare), and counts again only when it has; elsewhere it counts
// again. Pages are read on one thread at a time: the window's, or a worker that opens the list beside the window
// (QueryListModel) on the same connection, which the window does not touch meanwhile.
#include "foundation/query/SelectRewrite.h"

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>

class BulkStatement;

class ListPages
{
public:
    // Rows of a page, and the pages held at most.
    static constexpr int FetchSize = 256;
    static constexpr int MaxPages = 16;
    using Row = QVector<QVariant>;

    // What the holder of the pages hears while it reads them (none on a worker): the rows are another number now
    // (taken at once), the rows held were read again (on another snapshot), a page's rows were read.
    struct Listener {
        std::function<void(int count)> countChanged;
        std::function<void()> rowsChanged;
        std::function<void(int first, int last)> rowsRead;
    };

    // `connection` gives the connection to read on whenever a statement starts; `versioned` tells that it is the
    // list's own reader, whose data_version stays comparable.
    ListPages(std::function<QSqlDatabase()> connection, bool versioned, bool uniqueOrder);
    ~ListPages();
    ListPages(const ListPages &) = delete;
    ListPages &operator=(const ListPages &) = delete;

    // The next list of the same holder (for another select, or the same in another order): the connection, the order
    // flag and the prepared statements pass to it, with the select, values, count and fields of this one.
    std::unique_ptr<ListPages> successor();

    void setListener(Listener listener) { listener_ = std::move(listener); }
    void setConnection(std::function<QSqlDatabase()> connection, bool versioned)
    {
        connection_ = std::move(connection);
        versioned_ = versioned;
    }
    void setUniqueOrder(bool unique) { uniqueOrder_ = unique; }
    // A list that may not start statements (its connection is lent to a worker) keeps the rows it holds and reads no
    // others.
    void setReading(bool reading) { reading_ = reading; }

    // Runs `ordered` (the select, sorted or not) and its count, and reads its first `openingRows` rows: the select
    // first and its count while it reads, on one snapshot, so that the count is that of the rows read. A list of one
    // page then ends its statement. False with lastError() (logged under "ExecSQLQueryError") when either fails.
    bool open(const QString &select, const QString &ordered, const QVariantList &values, const QString &countStatement,
              int openingRows);
    // The same select and values in another order (`ordered`), with the count taken before: its statement starts
    // while `snapshotHeld` says that a statement of the list before still reads its snapshot; otherwise the file is
    // held still and the count checked first. When the ordered statement fails, the select's own order; false
    // when that fails too.
    bool reorder(const QString &ordered, bool snapshotHeld, int openingRows);
    // Empty and not open (its fields stay).
    void close();
    // Ends every reading statement (the rows held stay), so that the next statement reads a new snapshot.
    void stopReading();
    bool anyReading() const;

    bool isOpen() const { return open_; }
    const QString &select() const { return select_; }
    const QString &ordered() const { return ordered_; }
    const QVariantList &values() const { return values_; }
    const QString &countStatement() const { return countStatement_; }
    QSqlError lastError() const { return lastError_; }
    int count() const { return count_; }
    const QStringList &fields() const { return fields_; }
    // Rows held now, and what the list holds changed (another page, rows dropped): counted up each time.
    int heldCount() const;
    quint64 stamp() const { return stamp_; }
    // Rows read when the list opened.
    int openedRows() const { return openedRows_; }

    // The row's values, reading its page when it is not held; null beyond the last row, when reading fails, or
    // when the list may not read.
    const Row *row(int row);
    // Every row in list order on a statement of its own, without keeping it. False, with lastError(), when reading
    // fails.
    bool forEachRow(const std::function<void(int row, const BulkStatement *live)> &visit);

private:
    struct Page {
        QVector<Row> rows;  // from the page's first row on
        quint64 used = 0;
    };
    struct Kept {
        QString sql;
        std::unique_ptr<BulkStatement> statement;
    };
    struct Cursor;
    using Key = QVector<QVariant>;

    QSqlDatabase database() const { return connection_(); }
    bool start(Cursor &cursor, bool reverse);
    // Starts the statements of a seek (run one after the other) on the cursor.
    bool startSeek(Cursor &cursor, bool reverse, const SelectRewrite::Segments &segments, int next);
    // Holds the connection on one snapshot while a read that starts statements looks around, when none of the
    // list's statements reads; then the rows must still be those the list counted (dataChecked).
    bool pinned(std::unique_ptr<BulkStatement> &pin);
    bool dataChecked();
    qint64 dataVersion();
    // The select's order keyed for seeks (built when first needed).
    const SelectRewrite::KeyedOrder &order();
    bool seekable();
    void keepAnchor(int row, const BulkStatement &s);
    bool seekAfterAnchor(int anchor, bool reverse);
    bool seekToRow(int row, bool reverse, int anchor);
    // The first column of the statement's first row; a statement without rows fails too, logged when `rowExpected`.
    bool lookUp(const QString &sql, const QVariantList &values, QVariant *value, bool rowExpected = true);
    void countChanged(int count);
    int readOpeningRows(int openingRows);
    bool countRows(int *count);
    bool readPage(int page);
    bool readForward(Page &page, int from, int to);
    bool readBackward(Page &page, int from, int to);
    void keepPagesWithin();
    void dropRows();
    void failed(const QSqlError &error);
    // Statements kept prepared for the next run of the same text: a window's query runs its select, its count and
    // the look at the file's version again and again.
    std::unique_ptr<BulkStatement> prepared(Kept &kept, const QString &sql);
    static void keep(Kept &kept, const QString &sql, std::unique_ptr<BulkStatement> statement);

    std::function<QSqlDatabase()> connection_;
    bool versioned_ = false;
    bool uniqueOrder_ = false;
    bool reading_ = true;
    Listener listener_;
    qint64 version_ = -1;  // the file's data_version when the rows were counted
    QString select_;   // as the caller gave it
    QString ordered_;  // as it runs: select_, or sorted
    QVariantList values_;
    QString countStatement_;
    QSqlError lastError_;
    bool open_ = false;
    int count_ = 0;
    int openedRows_ = 0;
    QStringList fields_;

    QHash<int, Page> pages_;  // by page number
    quint64 tick_ = 0;         // for the least recently used page
    quint64 stamp_ = 0;
    std::unique_ptr<Cursor> forward_, backward_;
    std::unique_ptr<SelectRewrite::KeyedOrder> order_;
    QMap<int, Key> anchors_;  // the keys of rows read, by row
    Kept keptSelect_, keptCount_, keptVersion_;
    // The page a screen's cells were read from last, while what the list holds stays as it is.
    quint64 lastPageStamp_ = 0;
    int lastPageNumber_ = -1;
    Page *lastPage_ = nullptr;
};
