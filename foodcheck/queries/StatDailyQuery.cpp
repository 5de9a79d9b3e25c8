/*
 * Builds the daily reports' query over T_StatDaily. Condition puts the date, picker and sent
 * filters on the table's own columns. ListSelect adds the unit and verdict names through left
 * joins. The caption table gives the grid's columns and headers, Delete removes one report by key,
 * and Upload describes how the reports are sent.
 */
#include "foodcheck/queries/StatDailyQuery.h"

#include "foodcheck/queries/FoodCheckFilters.h"
#include "foundation/data/PublicDM.h"

namespace StatDailyQuery {

QueryCondition Condition(const Filter &f)
{
    QueryCondition c;
    // No family filter applies here; dates and pickers are added directly because these rows are
    // not T_FoodCheck records.
    FoodCheckFilters::Dates(c, f.begin, f.end);
    FoodCheckFilters::Picked(c, QStringLiteral("GreatKind"), f.greatKind);
    FoodCheckFilters::Picked(c, QStringLiteral("LittleKind"), f.littleKind);
    FoodCheckFilters::Picked(c, QStringLiteral("SampleName"), f.sampleName);
    FoodCheckFilters::Picked(c, QStringLiteral("CheckUser"), f.checker);
    FoodCheckFilters::SentFlag(c, f.isSend);
    return c;
}

QString ListSelect(const QueryCondition &condition)
{
    // The condition names T_StatDaily's own columns: the upload and the sent mark apply it to that table alone.
    return QStringLiteral("select st.*, T_UseUnit.UseUnitName as UseUnit, T_CheckVerdict.VerdictName from "
                          "(T_StatDaily st left join T_UseUnit on st.UseUnitID = T_UseUnit.UseUnitID) "
                          "left join T_CheckVerdict on st.VerdictID = T_CheckVerdict.VerdictID") +
           condition.where();
}

namespace {

struct DailyColumnCaption {
    const char *field;
    const char *caption;
};

// The table's order is the grid's order; UseUnit and VerdictName come from the joins' aliases, not
// from T_StatDaily.
const DailyColumnCaption DailyCaptions[] = {
    {"GreatKind", "食品大类"}, {"LittleKind", "食品小类"},  {"SampleName", "样品名称"}, {"VerdictName", "检测结果"},
    {"Amount", "基数"},        {"UseUnit", "单位"},         {"CheckDate", "检测日期"},  {"Result", "处理结果"},
    {"UploadDate", "上传日期"}, {"CheckUser", "填报人"},    {"Source", "来源"},
};

}  // namespace

QStringList ShownFields()
{
    QStringList fields;
    // Every entry is shown; no mode drops any column.
    for (const DailyColumnCaption &c : DailyCaptions)
        fields << QLatin1String(c.field);
    return fields;
}

QString Caption(const QString &field)
{
    for (const DailyColumnCaption &c : DailyCaptions)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.caption);
    // A field outside the table keeps its own name as its caption.
    return field;
}

bool Delete(const QString &statDailyID)
{
    // One statement: whole or absent; a failure is logged by the data module.
    return dmPublic->ExecSQL(QStringLiteral("delete from T_StatDaily where StatDailyID = ?"), false, {statDailyID});
}

const UploadKind &Upload()
{
    static const UploadKind kind = [] {
        UploadKind k;
        k.table = QStringLiteral("T_StatDaily");
        k.keyColumn = QStringLiteral("StatDailyID");
        k.callerName = QStringLiteral("frmQueryStatDaily");
        // Written out here because T_StatDaily has no family filter; a null IsSend counts as
        // unsent as well as 0.
        k.unsent.add(QStringLiteral("IsSend is null or IsSend = 0"));
        k.writer = WriteDailyReportPackage;
        k.doneText = QStringLiteral("上传完毕！");
        k.prompt = false;
        // Without the second server, Prepare writes one package and never checks for a second
        // station.
        k.secondServer = false;
        k.noRowsText = QStringLiteral("您还没有选定数据!");
        return k;
    }();
    return kind;
}

}  // namespace StatDailyQuery
