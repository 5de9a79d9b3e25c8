#pragma once
// The list of the recheck picker: earlier results of a period, the failed ones (rate above [CheckPesticideOptions]
// RateNow), the passed ones or all, each with its sample number, species, rate, test time, company and key.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace CheckDataSel {
enum class VerdictFilter { Failed = 0, Passed = 1, All = 2 };

struct Row {
    QString sampleNo, specials, rate, timeDo, company, guid;
};

QStringList VerdictItems();   // "不合格", "合格", "全部"
QStringList ColumnCaptions(); // "样品编号", "样品", "抑制率", "检测时间", "被检单位"
// The rows of the period from..to (whole days); a failing query gives an empty list without a message.
QList<Row> Query(const QDate &from, const QDate &to, VerdictFilter filter);
}  // namespace CheckDataSel
