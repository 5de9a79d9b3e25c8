/*
 * Builds the other-methods query's SQL, grid rules and Word export. Condition turns the Filter
 * into a QueryCondition. ListSelect applies it to T_FoodCheck joined with its items, and
 * WorkbookSelect applies it to T_FoodCheck alone. ShownFields, Caption and VerdictText switch
 * columns and wording by clenbuterol mode. SaveWord runs WriteWord on the window's worker.
 * WriteWord counts the list's rows through WordVariables, then fills the template; the finished
 * document is opened or the failure reported.
 */
#include "foodcheck/queries/OthersCheckQuery.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foodcheck/queries/FoodCheckFilters.h"
#include "foundation/text/DateText.h"
#include "foundation/query/ListWordDocument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/SavedDocument.h"
#include "foundation/settings/AppError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>


namespace OthersCheckQuery {

QueryCondition Condition(const Filter &f)
{
    QueryCondition c;
    FoodCheckFilters::Records(c, FoodCheck::OtherMethods, f);
    // IsSend and VerdictID are qualified with T_FoodCheck because ListSelect joins T_FoodCheckItem
    // onto the same where clause.
    FoodCheckFilters::SentFlag(c, f.isSend, QStringLiteral("T_FoodCheck.IsSend"));
    FoodCheckFilters::Typed(c, QStringLiteral("SampleAdress"), f.sampleAddress);
    FoodCheckFilters::Verdict(c, f.verdict, QStringLiteral("T_FoodCheck.VerdictID"));
    FoodCheckFilters::Typed(c, QStringLiteral("BillNo"), f.sampleNo);
    // The ear tag, certificate and method filters are added only in clenbuterol mode, so values
    // left in those fields are ignored otherwise.
    if (f.clenbuterol) {
        // IsCheckMeat = 1 narrows the records to the clenbuterol ones.
        c.equals(QStringLiteral("IsCheckMeat"), 1);
        FoodCheckFilters::Typed(c, QStringLiteral("EarCode"), f.earCode);
        FoodCheckFilters::Typed(c, QStringLiteral("CheckCardNo"), f.checkCardNo);
        // The method is one of the list's entries, matched as it stands.
        const QString method = f.checkMethod.trimmed();
        if (QueryCondition::IsChosen(method))
            c.add(QStringLiteral("CheckMethod like ?"), {method});
    }
    return c;
}

QString ListSelect(const QueryCondition &condition)
{
    // The left join gives one row per item and a record without items once, with null item
    // columns. iif turns VerdictID 1 into "合格" and any other value, null too, into "不合格". The
    // item's project is aliased CheckProjecti so it does not clash with the CheckProject column
    // that T_FoodCheck.* already brings.
    return QStringLiteral("select T_FoodCheck.*, T_FoodCheckItem.ResultValue, "
                          "iif(T_FoodCheck.VerdictID = 1, '合格', '不合格') as Verdict, "
                          "T_FoodCheckItem.CheckProject as CheckProjecti from T_FoodCheck left join T_FoodCheckItem "
                          "on T_FoodCheck.FoodCheckID = T_FoodCheckItem.FoodCheckID") +
           condition.where() +
           QStringLiteral(" order by T_FoodCheck.CheckDate DESC, T_FoodCheckItem.OrderNo, T_FoodCheck.FoodCheckID");
}

QString WorkbookSelect(const QueryCondition &condition)
{
    // Without the join the qualified names of the condition still resolve, since T_FoodCheck is
    // the only table.
    return QStringLiteral("select * from T_FoodCheck") + condition.where() + QStringLiteral(" order by BillNo ASC");
}

namespace {

struct OthersColumnCaption {
    const char *field;
    const char *caption;
};

// The table's order is the grid's order. With 13 entries, normal mode shows 11 (no EarCode,
// CheckCardNo) and clenbuterol mode 12 (no Company).
const OthersColumnCaption OthersCaptions[] = {
    {"GreatKind", "样品大类"},    {"LittleKind", "样品小类"},   {"BillNo", "样品编号"},
    {"EarCode", "耳标号码"},      {"CheckCardNo", "检疫证号码"}, {"SampleName", "样品名称"},
    {"CheckUser", "检测人"},      {"CheckDate", "检测时间"},     {"CheckProjecti", "检测项目"},
    {"HabitatName", "产地"},      {"Company", "被检企业"},       {"VerdictID", "检测结论"},
    {"DealWithResult", "处理结果"},
};

}  // namespace

QStringList ShownFields(bool clenbuterol)
{
    QStringList fields;
    for (const OthersColumnCaption &c : OthersCaptions) {
        const QString field = QLatin1String(c.field);
        const bool meatOnly = field == QLatin1String("EarCode") || field == QLatin1String("CheckCardNo");
        if (meatOnly && !clenbuterol)
            continue;
        if (field == QLatin1String("Company") && clenbuterol)
            continue;
        fields << field;
    }
    return fields;
}

QString Caption(const QString &field)
{
    // Captions do not depend on the mode; a field outside the table, such as ResultValue, keeps
    // its own name.
    for (const OthersColumnCaption &c : OthersCaptions)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.caption);
    return field;
}

QString VerdictText(const QVariant &verdictId, bool clenbuterol)
{
    // Trimming makes " 2 " count as failed, giving "阳性" in clenbuterol mode; 1, empty or any other
    // value passes.
    const bool failed = verdictId.toString().trimmed() == QLatin1String("2");
    if (clenbuterol)
        return failed ? QStringLiteral("阳性") : QStringLiteral("阴性");
    return failed ? QStringLiteral("不合格") : QStringLiteral("合格");
}

const UploadKind &Upload()
{
    static const UploadKind kind = [] {
        UploadKind k;
        k.table = QStringLiteral("T_FoodCheck");
        k.keyColumn = QStringLiteral("FoodCheckID");
        k.callerName = QStringLiteral("FrmQueryCheckOthers");
        k.unsent = FoodCheckFilters::Unsent(FoodCheck::OtherMethods);
        k.writer = WriteOthersPackage;
        return k;
    }();
    return kind;
}

QStringList WordVariables(const ListStatement &list, const QDate &begin, const QDate &end)
{
    // Wrapping list.select as a derived table reuses the list's own joins and bound values, so the
    // counts follow exactly what the list shows.
    int total = 0, passed = 0;
    if (!list.isEmpty()) {
        QSqlQuery q(dmPublic->Database());
        // Both the numeric 1 and the text '1' count as passed; coalesce keeps the sum at 0 when
        // the list has no rows. A failing query throws AppError with the driver's message.
        if (!TdmPublic::ExecBound(q,
                                  QStringLiteral("select count(*), coalesce(sum(case when VerdictID = 1 or "
                                                 "trim(VerdictID) = '1' then 1 else 0 end), 0) from (") +
                                      list.select + QLatin1Char(')'),
                                  list.values))
            throw AppError(q.lastError().text());
        // An empty list skips the query and leaves both counts 0.
        if (q.next()) {
            total = q.value(0).toInt();
            passed = q.value(1).toInt();
        }
    }
    QString checkUnit;
    // Without the data module the check unit stays empty.
    if (dmPublic)
        checkUnit = dmPublic->Scalar(QStringLiteral("select CheckUnit from T_CHECKUNIT where CheckUnitID = ?"),
                                     {MyApp::StationID(0)});
    // For example, 7 passed of 8 rows gives "87.50", and 0 rows give "100" instead of a division
    // by zero.
    const QString rate = total > 0 ? QString::asprintf("%.2f", passed * 100.0 / total) : QStringLiteral("100");
    return {QStringLiteral("startd=") + DateText::FormatDate(begin),
            QStringLiteral("endd=") + DateText::FormatDate(end),
            QStringLiteral("oknum=") + QString::number(passed),
            QStringLiteral("badnum=") + QString::number(total - passed),
            QStringLiteral("totalnum=") + QString::number(total),
            QStringLiteral("checkunit=") + checkUnit,
            QStringLiteral("okrate=") + rate};
}

QString WriteWord(const ListStatement &list, const QDate &begin, const QDate &end, TaskControl *control)
{
    if (control)
        control->database();  // a cancel interrupts the counts as well
    const QStringList variables = WordVariables(list, begin, end);
    return ListWordDocument::Write(list, WordTemplate, QStringLiteral("ADOQuery1"), variables, {}, control);
}

bool SaveWord(const TaskRunner &run, const ListStatement &list, const QDate &begin, const QDate &end)
{
    // A statement with no rows is refused here as well, so the worker is never started for an
    // empty grid.
    if (list.isEmpty() || list.rows <= 0) {
        MyApp::ShowWarning(QStringLiteral("您还没有选定数据!"));
        return false;
    }
    // The shared pointer lets the worker lambda write the path and the finishing lambda read it;
    // each holds a copy, keeping the string alive until both are gone. list, begin and end are
    // captured by value because the task outlives this call.
    auto document = std::make_shared<QString>();
    return run(
        QStringLiteral("正在转存Word文件……"),
        [list, begin, end, document](TaskControl &control) { *document = WriteWord(list, begin, end, &control); },
        [document](BackgroundTask::Outcome outcome, const QString &error) {
            // Any outcome other than Done or Failed opens and reports nothing.
            if (outcome == BackgroundTask::Outcome::Done)
                SavedDocument::Open(*document);  // a station without a program for documents keeps it all the same
            else if (outcome == BackgroundTask::Outcome::Failed)
                ListWordDocument::ReportFailure(error);
        });
}

}  // namespace OthersCheckQuery
