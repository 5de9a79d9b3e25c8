/*
 * Builds the SQL and display rules of the qualitative/quantitative query over T_FoodCheck.
 * Condition turns the panel's Filter into a QueryCondition. ListSelect and WorkbookSelect each
 * append that condition's where clause to the same select and add their own order. ShownFields,
 * Caption and VerdictText shape the grid. Upload builds, once, the UploadKind that the shared
 * upload steps read.
 */
#include "foodcheck/queries/GCCheckQuery.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foodcheck/queries/FoodCheckFilters.h"

namespace GCCheckQuery {

QueryCondition Condition(const Filter &f)
{
    QueryCondition c;
    // Records applies the GCType family and the shared RecordFilter part (dates and pickers)
    // before the filters that only this query has.
    FoodCheckFilters::Records(c, FoodCheck::GCType, f);
    FoodCheckFilters::SentFlag(c, f.isSend);
    FoodCheckFilters::Typed(c, QStringLiteral("CheckProject"), f.checkProject);
    FoodCheckFilters::Typed(c, QStringLiteral("CheckProxyNo"), f.proxyNo);
    // The panel's sample number is matched against the BillNo column.
    FoodCheckFilters::Typed(c, QStringLiteral("BillNo"), f.sampleNo);
    FoodCheckFilters::Verdict(c, f.checkResult);
    FoodCheckFilters::Typed(c, QStringLiteral("CompanyProperty"), f.companyType);
    FoodCheckFilters::Detected(c, f.isCheckOut);
    FoodCheckFilters::Typed(c, QStringLiteral("Farmer"), f.farmer);
    return c;
}

QString ListSelect(const QueryCondition &condition)
{
    // Records of one moment by their key, as the index of the family's dates holds them: every record has its
    // place, read from either end.
    return QStringLiteral("select * from T_FoodCheck") + condition.where() +
           QStringLiteral(" order by CheckDate DESC, FoodCheckID DESC");
}

QString WorkbookSelect(const QueryCondition &condition)
{
    return QStringLiteral("select * from T_FoodCheck") + condition.where() + QStringLiteral(" order by BillNo ASC");
}

QStringList ShownFields()
{
    // The list order is the grid's column order; VerdictID is shown through VerdictText rather
    // than as stored.
    return {QStringLiteral("BillNo"),     QStringLiteral("GreatKind"),    QStringLiteral("LittleKind"),
            QStringLiteral("SampleName"), QStringLiteral("Model"),        QStringLiteral("SampleState"),
            QStringLiteral("Farmer"),     QStringLiteral("SampleAdress"), QStringLiteral("CheckClass"),
            QStringLiteral("CheckDate"),  QStringLiteral("CheckUser"),    QStringLiteral("Company"),
            QStringLiteral("SampleAmount"), QStringLiteral("VerdictID"),  QStringLiteral("Instrument"),
            QStringLiteral("CheckVerdict"), QStringLiteral("RecheckNo")};
}

QString Caption(const QString &field)
{
    // These three captions are checked before RecordColumns, so they win over any label the record
    // gives the same field; the comparison ignores case, so "verdictid" matches too.
    if (field.compare(QLatin1String("GreatKind"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("样品大类");
    if (field.compare(QLatin1String("LittleKind"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("样品小类");
    if (field.compare(QLatin1String("VerdictID"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("检测结果");
    // The others by the record's own labels ("户/档主" for the farmer).
    for (const FoodCheck::Column &c : FoodCheck::RecordColumns())
        if (field.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.label);
    // A field with no caption of its own is shown under its own name.
    return field;
}

QString VerdictText(const QVariant &verdictId)
{
    // toString lets an integer 1 and the text "1" both give "合格"; a null variant gives an empty
    // text, returned empty, and 3 comes back as "3".
    const QString text = verdictId.toString();
    if (text == QLatin1String("1"))
        return QStringLiteral("合格");
    if (text == QLatin1String("2"))
        return QStringLiteral("不合格");
    return text;
}

const UploadKind &Upload()
{
    // A function-local static is built once on the first call; every later call returns the same
    // object.
    static const UploadKind kind = [] {
        UploadKind k;
        k.table = QStringLiteral("T_FoodCheck");
        k.keyColumn = QStringLiteral("FoodCheckID");
        k.callerName = QStringLiteral("FrmQueryGCCheck");
        // This condition is the selection of upload mode 0.
        k.unsent = FoodCheckFilters::Unsent(FoodCheck::GCType);
        k.writer = WriteGCPackage;
        return k;
    }();
    return kind;
}

}  // namespace GCCheckQuery
