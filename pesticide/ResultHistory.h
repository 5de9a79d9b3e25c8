#pragma once
// The pesticide result history: the list of saved results (T_VRESULT with the names of species, little kind,
// origin, checker and unit), its filters, the verdict and painting rules, the deletes, the values its prints,
// summaries and exports take. The window (pesticide/forms/Statistics) binds these.
//
// Two thresholds on purpose: the verdict column judges by RateNow as the rest of the program does (read once per
// opening of the list), while the filter, the painting, the prints and the exports use the window's threshold,
// read once when the window is made. A rate equal to a threshold fails.
#include "foundation/query/ListStatement.h"
#include "foundation/query/QueryCondition.h"
#include "pesticide/ResultCertificate.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QueryListModel;
class TaskControl;

namespace ResultHistory {

// The instrument choices of the filter, in their order; "速测卡" is the start screen's choice.
QStringList ProviderChoices();
inline constexpr int QuickCardChoice = 1;
// The stored type of a quick-card result and its display name.
inline const QString QuickCardCode = QStringLiteral("QCARD");
inline const QString QuickCardName = QStringLiteral("速测卡");

// The window's threshold: RateNow when it is a whole number, any other text by the rule of the test windows
// (a number from 0 to 100, else 50).
double ReadWindowThreshold();
// The verdict column's threshold (RateNow by the rule of the test windows).
double ReadVerdictThreshold();
QString VerdictText(double rate, double threshold);

// The query panel's values as the user left them.
struct Filter {
    QDate begin, end;          // null: that side open
    QString littleKind;        // the picked little kind's name (applies when littleKindID is set)
    QString littleKindID;
    QString specials, specialsID;
    QString companyType;
    QString company;
    int rateIndex = 2;         // 0 "合格", 1 "不合格", else all
    QString checkUnit;
    QString producer;
    QString region;
    QString userID;
    int sendIndex = 2;         // 0 "是", 1 "否", else all
    int placeTypeIndex = 2;    // 0 "国内", 1 "国外", else all
    QString providerText;      // the instrument choice's text and index
    int providerIndex = -1;
};
// The condition in the order of the panel; every value bound. Columns of the joined names use the aliases of
// Joins() (s species, sk little kind, p origin, u checker).
QueryCondition Condition(const Filter &filter, double threshold);
// T_VRESULT with the joined names; every result is kept whatever names it lacks.
QString Joins();
// The rows the list reads when it opens: more than the window's grid shows at once (it reads on as it scrolls).
inline constexpr int OpeningRows = 64;
// The list's select over a condition, newest first; results of one moment by channel, then by their key, so that
// every row has its place.
QString Select(const QueryCondition &condition);
// The statement that counts the list's rows (same values): on T_VRESULT alone when the condition names only its
// columns, as every join of the list is a left join on a unique key and never changes the number of rows; empty
// (the list counts its select) otherwise.
QString Count(const QueryCondition &condition);
// The rows of a list's condition as a condition on T_VRESULT alone (for uploads, summaries and statistics): the
// condition itself when it names only the table's columns, else a sub-select over the list's joins.
QueryCondition RowsOf(const QueryCondition &condition);

// The instrument column's text: the display name of the code, "TAVO" when the table has none.
QString ProviderDisplay(const QString &code);
bool IsQuickCardName(const QString &display);

// The provider kind the result entry gets for a row, so that the entry saves the row under its own type.
int EditKind(const QString &providerType);
// "删除当前数据" is offered on quick-card and other rapid-tester rows only.
bool CanDeleteRow(const QString &providerType);
// The deletes; false when the statement failed (logged under "DeleteRecordError").
bool DeleteOldResults(bool quickCards);
bool DeleteRow(qint64 vresultId);

// What the prints hand to the report library: the certificate of one row or of every listed row.
using PrintRequest = ResultCertificate::Request;
ResultCertificate::Facts CertificateFacts(const QueryListModel &list, int row);
// "打印": the current row.
PrintRequest PrintRow(const QueryListModel &list, int row, double threshold);
// "打印所有": every row of the list's statement in list order, read on the calling thread's connection (the
// worker's, with its progress and cancel). Throws AppError, or TaskCancelled.
PrintRequest PrintAll(const ListStatement &list, double threshold, TaskControl *control = nullptr);
// "yyyy 年 MM 月 dd 日" of a stored date-time; empty for none.
QString PrintDate(const QVariant &stored);

// The seven parameters the statistics window shows and prints: start "yyyy-MM-dd 00:00:00", end
// "yyyy-MM-dd 23:59:59", species, check unit, company, rate filter, checker.
QStringList StatParameters(const QDate &begin, const QDate &end, const QString &specials, const QString &checkUnit,
                           const QString &company, const QString &rate, const QString &checker);

// The Word document's numbers over the listed rows.
struct WordNumbers {
    int total = 0;
    int ok = 0;
    QString okRate;  // "%.2f"; "100" without rows
};
WordNumbers CountPassed(const QueryCondition &rows, double threshold);
// The variable lines of result.rtf.
QStringList WordVariables(double threshold, const QStringList &statParameters, const QString &company,
                          const QString &specials, const QString &checkUnit, const QString &checker,
                          const WordNumbers &numbers);

// The text export's bytes (GBK, CR LF): id, rate, "yyyyMMdd hh:mm", species, company, then two tabs; one line per
// row of the list, read on the calling thread's connection. Throws AppError, or TaskCancelled.
QByteArray TextExport(const ListStatement &list, TaskControl *control = nullptr);

}  // namespace ResultHistory
