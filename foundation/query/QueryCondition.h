#pragma once
// The filter of a query window: a where text with "?" marks and the values for them, clauses kept in the order the
// caller adds them. Lists, packages, sent marks and reports receive the same text and values, so what the user sees
// is what is sent or printed. Column names and clause texts come from our own code; every value is bound.
//
// Dates count whole days: "from" takes the day itself (column >= that day) and "to" the whole last day
// (column < the next day), which holds for stored texts "yyyy-MM-dd hh:mm:ss" and "yyyy-MM-dd" alike.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QueryCondition
{
public:
    QueryCondition() = default;

    // The rule of the query windows' pickers and lists: a filter applies when its text is not blank and not "全部".
    static bool IsChosen(const QString &text);

    // A clause of our own code with one "?" per value; it is put in parentheses.
    QueryCondition &add(const QString &clause, const QVariantList &values = {});
    // column >= the day; nothing for a null date.
    QueryCondition &fromDate(const QString &column, const QDate &date);
    // column < the day after; nothing for a null date.
    QueryCondition &toDate(const QString &column, const QDate &date);
    QueryCondition &equals(const QString &column, const QVariant &value);
    // column LIKE '%text%': "%" and "_" typed by the user stay wildcards, quotes are plain characters.
    QueryCondition &contains(const QString &column, const QString &text);
    // The two above, only when IsChosen(text).
    QueryCondition &equalsIfChosen(const QString &column, const QString &text);
    QueryCondition &containsIfChosen(const QString &column, const QString &text);
    // Another condition's clauses and values after these.
    QueryCondition &append(const QueryCondition &other);

    bool isEmpty() const { return clauses_.isEmpty(); }
    const QStringList &clauses() const { return clauses_; }
    // The clauses joined by " and " (empty when there are none).
    QString text() const;
    // " where " + text(), or empty when there are no clauses.
    QString where() const;
    const QVariantList &values() const { return values_; }

private:
    QueryCondition &push(const QString &clause, const QVariantList &values);

    QStringList clauses_;
    QVariantList values_;
};
