#pragma once
// The Word documents of entrustments and laboratory checks: the task notice of an entrustment (CheckTran.rtf,
// after the task dialog has stored its dates and memo), the sample registration sheet of a range of sample numbers
// (SampleRegist.rtf), the check report of one food-check record or of all records of an entrustment
// (GCCheckReport.rtf) and the consignment form of an entrustment (Consign.rtf). Every key and value is bound.
#include "platform/RtfTemplate.h"

#include <QDate>
#include <QList>
#include <QString>

namespace reportslib {

// The task dates and memo of an entrustment as the task dialog shows and stores them.
struct CheckTranTask {
    QDate start;   // GiveTaskDate, or today when none is stored
    QDate over;    // FinishTaskDate, or today + 10 days
    QString memo;  // TaskMemo as stored
};
// The memo column's width in characters.
inline constexpr int TaskMemoWidth = 200;

CheckTranTask ReadCheckTranTask(const QString &checkProxyID, const QDate &today);
// Stores the dates as "yyyy-MM-dd" and the memo as given; false when the statement fails (logged under
// "ExcelSQLQueryError", no message).
bool StoreCheckTranTask(const QString &checkProxyID, const CheckTranTask &task);
// The task notice of the entrustment into TMP/CheckConsign<stamp>.doc; nothing without the entrustment.
void GenerateCheckTran(const QString &checkProxyID);

struct ProxyItem {
    QString project;
    QString standard;
};
// dstCheckTran: the odd items in CheckProjectA/CheckStandardA of a new record, the even ones in B of the same
// record; no items, no record. Values pass the empty-field mark; an unfilled B stays empty.
RtfDataSet CheckTranItems(const QList<ProxyItem> &items);
// dstConsignItem: twelve items per record in CheckProjectA/CheckStandardA to L; one record even without items.
// Values pass the empty-field mark; unfilled slots stay empty.
RtfDataSet ConsignItems(const QList<ProxyItem> &items);

struct RegisteredSample {
    QString proxyNo, getDate, state, company, getter, sampleNo, sampleName, amount;
    bool kept = false;
};
// dstSampleReg: perRow slots of nine fields per record ("cno1", "getdate1" ... "k<perRow>"), sample k in slot
// (k mod perRow) + 1; "√" marks a kept sample. No record for perRow below 1.
RtfDataSet SampleRegRecords(const QList<RegisteredSample> &samples, int perRow);

// The sheet of the samples numbered prefix + fromNo to prefix + toNo (compared as text), in the order they were
// entered; a perRow below 1 makes nothing and is logged.
void ShowSampleRegistTable(const QString &prefix, const QString &fromNo, const QString &toNo, int perRow);
// byProxy false: id is a FoodCheckID; true: id is an entrustment number (CheckProxyNo) and the report covers its
// records. reportNo prints unchanged.
void ShowRpGCCheckReport(const QString &id, const QString &reportNo, bool byProxy);
// The consignment form of the entrustment with the laboratory of checkUnitID; nothing without the entrustment.
void ShowCheckConsign(const QString &checkProxyID, const QString &checkUnitID);

}  // namespace reportslib
