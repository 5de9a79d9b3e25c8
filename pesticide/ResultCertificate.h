#pragma once
// The certificate of one pesticide result: the values the report library prints for it. The result entry and the
// result history print through here, so that a result gives the same certificate wherever it is printed: its
// sample number after "NO:", the rate with two decimals, the base amount with its unit, the dates in words.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

struct ResultRecord;

namespace ResultCertificate {

// What a certificate says of a result, as stored (texts are printed trimmed).
struct Facts {
    QString checkUnit, specials, producePlace, company, checker, sampleNo, baseUnit;
    double rate = 0;
    // The days of the test and of the sample's handing in, as the certificate prints them (invalid: none).
    QDate timeDo;
    QDate songjianDate;
    std::optional<double> baseNum;  // none: a row stored without an amount
    bool quickCard = false;
    friend bool operator==(const Facts &, const Facts &) = default;
};
// A record as the entry saves it; the checker's name and the unit's name are not stored in the record.
Facts FromRecord(const ResultRecord &record, const QString &checker, bool quickCard);

// The batch report's variables in their order; "RecheckNo" carries the sample number, which the certificate prints
// after "NO:".
const QStringList &BatchNames();
// The single result report's variables (a quick card's certificate): the amount, its unit and the date in its own
// order.
const QStringList &SingleNames();

// The 14 values of one result in the batch report's order. rateDash prints a quick card's rate as "——" (the
// history's print of all rows).
QStringList Values(const Facts &facts, double threshold, const QString &temperature, const QString &humidity,
                   bool rateDash = false);

// What a print hands to the report library: a quick card goes to the single result report, every value a quoted
// text literal; any other result to the batch report, one row of plain values per result.
struct Request {
    bool quickCard = false;
    QStringList names;
    QList<QStringList> values;
    friend bool operator==(const Request &, const Request &) = default;
};
// The certificate of one result; Temperature and Humidity from the pesticide options.
Request ForOne(const Facts &facts, double threshold);
// The batch of several results in their order (never the single report), made a result at a time so that a long
// list is not held twice on the way; Temperature and Humidity read once. A text that recurs in the batch (a unit, a
// sample's name, a company, a day, a rate) is held once for all its results: a year's results name a few thousand
// of each.
class Batch
{
public:
    explicit Batch(double threshold);
    void reserve(qsizetype results) { request_.values.reserve(results); }
    void add(const Facts &facts);
    Request take();

private:
    double threshold_;
    QString temperature_, humidity_;
    Request request_;
    QSet<QString> texts_;
    QHash<qint64, QString> days_;  // by Julian day
};
// Hands a request to the report library.
void Print(const Request &request);

// "yyyy 年 MM 月 dd 日"; empty for none.
QString DateWords(const QDate &day);

}  // namespace ResultCertificate
