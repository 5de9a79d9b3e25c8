/*
 * Turns the query window's filter texts and dates into one QueryCondition over T_CheckProxy, and
 * supplies the choices of its filter lists. Condition adds one clause per filter that applies,
 * with every text bound as a parameter; Select puts the condition's where part after the fixed
 * select. The "其他" pay way is the three named ways negated, so PayWays and that clause both build
 * on the same three names.
 */
#include "foodcheck/CheckProxyQuery.h"

namespace CheckProxyQuery {

namespace {
const QStringList NamedPayWays = {QStringLiteral("自取"), QStringLiteral("代邮"), QStringLiteral("传真")};

// A chosen text compared as the list gives it (case-insensitively, as the stored texts expect).
void like(QueryCondition &c, const QString &column, const QString &text)
{
    if (QueryCondition::IsChosen(text))
        c.add(column + QStringLiteral(" like ?"), {text});
}
}  // namespace

QueryCondition Condition(const Filter &f)
{
    QueryCondition c;
    c.containsIfChosen(QStringLiteral("ProxyCompany"), f.proxyCompany);
    c.fromDate(QStringLiteral("GetDate"), f.getFrom);
    c.toDate(QStringLiteral("GetDate"), f.getTo);
    like(c, QStringLiteral("CheckType"), f.checkType);
    like(c, QStringLiteral("CheckStandard"), f.checkStandard);
    // "其他" is checked before the general case; otherwise "like" would look for a stored PayWay of
    // "其他".
    if (f.payWay.trimmed() == QStringLiteral("其他"))
        // A way that is not stored is in neither list.
        c.add(QStringLiteral("not PayWay in (?, ?, ?)"), {NamedPayWays[0], NamedPayWays[1], NamedPayWays[2]});
    else
        like(c, QStringLiteral("PayWay"), f.payWay);
    // Only an exact "是" or "否" (after trimming) filters on IsQuick as 1 or 0; "全部", blank or any
    // other text adds nothing.
    const QString quick = f.isQuick.trimmed();
    if (quick == QStringLiteral("是"))
        c.equals(QStringLiteral("IsQuick"), 1);
    else if (quick == QStringLiteral("否"))
        c.equals(QStringLiteral("IsQuick"), 0);
    c.fromDate(QStringLiteral("PayDate"), f.payFrom);
    c.toDate(QStringLiteral("PayDate"), f.payTo);
    return c;
}

QString Select(const QueryCondition &condition)
{
    return QStringLiteral("select * from T_CheckProxy") + condition.where();
}

QStringList CheckTypes()
{
    return {QStringLiteral("委托"), QStringLiteral("监督"), QStringLiteral("全部")};
}

QStringList CheckStandards()
{
    return {QStringLiteral("客户指定检测依据的标准或其他方法"), QStringLiteral("由本所选定合适标准"),
            QStringLiteral("同意用本所确定的非标准方法"), QStringLiteral("全部")};
}

QStringList PayWays()
{
    // The three named ways come first, so "其他" and "全部" always end the list.
    return NamedPayWays + QStringList{QStringLiteral("其他"), QStringLiteral("全部")};
}

QStringList QuickChoices()
{
    return {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("全部")};
}

}  // namespace CheckProxyQuery
