/*
 * Builds the Word report of a check record list. Variables gives the template's name=value lines
 * for the header. Write fills the template from the detail rows, and replaces four columns with
 * texts computed for each row by MBYRecordQuery's result and verdict rules.
 */
#include "microplate/MBYCheckReport.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/DataSet.h"
#include "foundation/query/ListWordDocument.h"
#include "microplate/MBYRecordQuery.h"

namespace MBYCheckReport {

namespace {

QVariant field(const BulkStatement &row, const char *name)
{
    return row.value(ListStatement::Column(row, QLatin1String(name)));
}

QString resultText(const BulkStatement &row)
{
    return MBYRecordQuery::ResultText(field(row, "ResultValue"), field(row, "NoValue"));
}

QString verdictText(const BulkStatement &row)
{
    return MBYRecordQuery::VerdictText(field(row, "VerdictID"), field(row, "ResultValue"), field(row, "NoValue"));
}

// The template prints ResultValue under "检测结果": a value with its unit, else what the list shows.
QString resultWithUnit(const BulkStatement &row)
{
    const QString value = TDataSet::ValueText(field(row, "ResultValue"));
    const QString unit = TDataSet::ValueText(field(row, "Unit"));
    const QString result = resultText(row);
    // For example, ResultValue 12.5 with unit ng/mL prints "12.5 ng/mL". When the list text
    // differs from the raw value, or either the value or the unit is empty, the list text stands
    // alone.
    return result == value && !value.isEmpty() && !unit.isEmpty() ? result + QLatin1Char(' ') + unit : result;
}

}  // namespace

QStringList Variables(const QString &checkDate, const QString &solutions, int judge, const QString &checkProject,
                      const QString &checkStandard, const QString &standardValue)
{
    // Only the first ten characters of the check date, its date part, are kept.
    return {QStringLiteral("checkdate=") + checkDate.left(10),
            QStringLiteral("solutions=") + solutions,
            QStringLiteral("ckjudge=") + MBYRecordQuery::JudgeText(judge),
            QStringLiteral("CheckProject=") + checkProject,
            QStringLiteral("CheckStandard=") + checkStandard,
            QStringLiteral("StandardValue=") + standardValue};
}

QString Write(const ListStatement &details, const QStringList &variables, TaskControl *control)
{
    // VerdictID and VerdictName both print the same verdict text, and ResultText is the result
    // without its unit.
    const QList<ListWordDocument::Calculated> words{
        {QStringLiteral("VerdictID"), &verdictText},
        {QStringLiteral("ResultValue"), &resultWithUnit},
        {QStringLiteral("ResultText"), &resultText},
        {QStringLiteral("VerdictName"), &verdictText},
    };
    return ListWordDocument::Write(details, TemplateName, QStringLiteral("qryCheckRecord"), variables, words, control);
}

}  // namespace MBYCheckReport
