#pragma once
// The microplate record query's statements and its upload: the stored tests (T_CheckRecord) of a period, scheme
// and validity, the food-check records of one test with their items, a stored test as it was saved, the words of
// a record's result, and the send steps of the records as a "v1MBYCheck" package. Every value is bound.
#include "foundation/query/QueryCondition.h"
#include "microplate/MBYModel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace MBYRecordQuery {

struct Filter {
    QDate begin, end;   // whole days; a null date does not limit
    QString caseName;   // a part of the scheme name (trimmed; empty: every test with a scheme)
    int judge = 0;      // CKJudge: 0 valid, 1 invalid, 2 doubtful
};
QueryCondition MasterCondition(const Filter &filter);
// The tests of T_CheckRecord (key, scheme, date, validity) with the condition, newest first.
QString MasterSelect(const QueryCondition &condition);
// The food-check records of one test with every item (and the disease names of its check kinds, the unit of the
// result and why a sample has no value); one value, the test's key.
QString DetailSelect();

// CKValues as the test stored them: exactly 96 numbers separated by ","; nothing otherwise.
std::optional<QVector<double>> StoredValues(const QString &ckValues);
// "有效", "无效", "可疑" for CKJudge 0, 1, 2; empty for anything else.
QString JudgeText(int judge);

// The words of a record's result as the list and the print show them, from its VerdictID, ResultValue and
// NoValue (null for a test saved without it): the verdict's name only where the sample has a value ("未判定" where
// it has one and no verdict, as a bound whose range straddles a threshold), and the result (a bound as "<0.5"), or
// why there is none.
QString VerdictText(const QVariant &verdictID, const QVariant &resultValue, const QVariant &noValue);
QString ResultText(const QVariant &resultValue, const QVariant &noValue);

// A saved test as it was stored: its plate, the information shown with it and each sample at its wells with its
// result and verdict.
struct StoredSample {
    QString SampleNo;
    QString Wells;      // "A3,A4"
    QString Result;     // ResultValue as stored
    QString Unit;
    std::optional<int> Verdict;  // none where VerdictID is null
    NoValue Missing = NoValue::None;
};
struct StoredTest {
    QString Solutions;
    QDateTime CheckDate;  // when the test was saved; invalid where the stored text is no date
    QVector<double> Values;  // the 96 ODs, column by column
    QString Information;
    QVector<StoredSample> Samples;  // those stored with their wells
};
// nullopt when the test is not found or its CKValues are not 96 numbers.
std::optional<StoredTest> LoadStoredTest(const QString &checkRecordID);

// The records a send carries: those of the listed tests, or every unsent sample of a stored plate test (CheckType
// 2 with a test's key; not the qualitative/quantitative records, which share CheckType 2, nor any other method's).
QueryCondition TestsSelection(const QStringList &checkRecordIds);
QueryCondition UnsentSelection();

// A package written for sending: its file and the records it carries.
struct Package {
    QString file;
    QStringList packedKeys;
    bool stopped = false;  // the user stopped the writing: nothing to send
};
// Writes the package of the selected records with the first server's station ID and password into a new file of
// datatrans/; the records themselves are not touched. Raises AppError (or another std::exception) when it fails.
Package WritePackage(const QueryCondition &selection);
// Sends the package to the first server (time-out 120 s, export type 1); the handlers run on the main thread.
void StartUpload(const Package &package, std::function<void(int done, int total)> progress,
                 std::function<void(int code)> finished);
// After the server accepted the package: UploadDate renewed and IsSend 1 on the records it carried.
bool MarkSent(const QStringList &packedKeys, const QDateTime &now);

}  // namespace MBYRecordQuery
