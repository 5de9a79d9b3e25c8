#pragma once
// The filters of the entrustment query ("检验委托书查询") as a condition over T_CheckProxy. A filter applies only
// when its text, trimmed, is neither blank nor "全部"; a date end applies when it is set ("from" takes the day,
// "to" the whole day).
#include "foundation/query/QueryCondition.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace CheckProxyQuery {

struct Filter {
    QString proxyCompany;    // contained in ProxyCompany
    QDate getFrom, getTo;    // GetDate
    QString checkType;       // "委托", "监督"
    QString checkStandard;   // one of the three ways of choosing the standard
    QString payWay;          // "自取", "代邮", "传真", or "其他" for none of those three
    QString isQuick;         // "是", "否"
    QDate payFrom, payTo;    // PayDate
};

QueryCondition Condition(const Filter &filter);
// "select * from T_CheckProxy" with the condition.
QString Select(const QueryCondition &condition);

// The choices of the filter lists.
QStringList CheckTypes();
QStringList CheckStandards();
QStringList PayWays();
QStringList QuickChoices();

}  // namespace CheckProxyQuery
