#pragma once
// A list's select as the list rewrites it: the part its count needs, the select ordered by one of its columns
// first, its order reversed (so that its far rows are read from its end), and keyed for a seek: the order's terms as
// columns of the select, and the conditions that start it right after a row's keys. The select is text of our own
// code; its values stay bound, and a seek's keys are bound beside them.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <qnamespace.h>
#include <utility>

namespace SelectRewrite {

// The part of a select that its count needs: without a final ORDER BY (sorting every row only to count them costs
// more than the count), unless a LIMIT follows it.
QString CountedPart(const QString &select);
// The select ordered by its result column `column` (from 0) first, then by its own order.
QString OrderedBy(const QString &select, int column, Qt::SortOrder order);
// The select with its final order reversed; empty when it has none or a LIMIT follows it.
QString Reversed(const QString &select);

// A term of the select's order as a seek reads it: the column that names it in a select around the keyed one,
// descending or not, where its NULLs go, and the column of the statement's row that holds its value (a result
// column the term names by number, or one the keyed select adds).
struct OrderTerm {
    QString ref;
    bool desc = false;
    bool nullsFirst = true;
    int resultColumn = -1;
    int added = -1;
};
// The same term read the other way round.
OrderTerm ReversedTerm(OrderTerm t);
// A term's direction and where its NULLs go, as an ORDER BY says them (SQLite puts NULLs first ascending).
QString TermOrder(const QString &ref, bool desc, bool nullsFirst);
// A bound on the order's first term that its index is read from: SQLite seeks a range by one bound on a column and
// checks the others row by row, and would take the select's own (its range of dates) and read from there; a row
// said to meet this bound rarely makes it seek by this one.
QString IndexStart(const QString &bound);
// The column a select around the keyed one names a result column by: its name, quoted.
QString QuotedName(QString name);

// Conditions on the rows of a select around the keyed one, each with the values it binds after the select's own.
using Segments = QVector<std::pair<QString, QVariantList>>;
// The rows after `key` (on the first key.size() terms; with those equal to it on all of them when `inclusive`) in
// the order of `terms`, as conditions whose rows follow one another in that order. The first term bounds each
// condition from one side, so that an index of it is read from the key on; NULLs go where the order puts them.
Segments RowsAfter(const QVector<OrderTerm> &terms, const QVector<QVariant> &key, bool inclusive);

// The select's order as a seek reads it, for a select whose ORDER BY ends with a key that tells every row apart.
struct KeyedOrder {
    QString ordered, count;  // what it was built from
    bool unique = false;
    QString keyed;   // the select, with the terms that are no result column as last columns
    QString inner;   // the keyed select without its order, sought in
    QString lookup;  // what the first term is counted along: the count statement with the terms as columns (without
                     // the select's joins), else the inner select
    QVector<OrderTerm> terms;
    int added = 0;       // columns the keyed select adds
    bool valid = false;  // every term has a column: rows give their keys
    int plan = -1;       // -1 not asked yet; 0 the select sorts every row; 1 it reads its first term's index in order

    // `ordered` keyed for seeks when `unique` says its order tells every row apart and the select is a plain one
    // (no DISTINCT, grouping or compound: columns beside its own would give other rows); else not valid, and keyed
    // is the select itself. `count` is the list's count statement, which may give the lookup.
    static KeyedOrder Of(const QString &ordered, const QString &count, bool unique);
};

}  // namespace SelectRewrite
