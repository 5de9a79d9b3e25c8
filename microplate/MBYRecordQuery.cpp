#include "microplate/MBYRecordQuery.h"

#include "exchange/DataTransThread.h"
#include "exchange/SentMarks.h"
#include "exchange/UploadPackage.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "microplate/MBYVerdict.h"

#include <QSqlQuery>

namespace MBYRecordQuery {

QueryCondition MasterCondition(const Filter &filter)
{
    QueryCondition c;
    c.fromDate(QStringLiteral("CheckDate"), filter.begin);
    c.toDate(QStringLiteral("CheckDate"), filter.end);
    // Every test with a scheme when no part of a name is given: "like '%%'" says the same, but a pattern bound to
    // LIKE makes SQLite prepare the statement anew each time it runs.
    if (const QString part = filter.caseName.trimmed(); part.isEmpty())
        c.add(QStringLiteral("Solutions is not null"));
    else
        c.contains(QStringLiteral("Solutions"), part);
    c.equals(QStringLiteral("CKJudge"), filter.judge);
    return c;
}

QString MasterSelect(const QueryCondition &condition)
{
    // The columns the list shows and the key of its current test: a test's values (96 readings) and its curve are
    // read only when it is shown again, not for every test listed.
    return QStringLiteral("select CheckRecordID, Solutions, CheckDate, CKJudge from T_CheckRecord") + condition.where()
           + QStringLiteral(" order by CheckDate desc");
}

QString DetailSelect()
{
    // The records of the test (by their test's key), then their items (by the record's key): two indexed reads.
    // An item without its record could never meet the condition on the record's test, so an inner join lists the
    // same rows as a right join would, without reading every item of the station to find them.
    return QStringLiteral(
        "select fc.FoodCheckID, fc.CheckRecordID, fc.FarmID, fc.BillNo, fci.FoodCheckItemID, fci.VerdictID, "
        "fci.CheckProject, fci.CheckStandard, fci.StandardValue, fci.ResultValue, fci.Reagent, fci.RgtPoduce, "
        "fci.RgtBatch, fci.StandardA, fci.Dilute, fci.SampleA, fci.FZ, fci.FK, "
        "a.CheckKindName || '-' || b.CheckKindName as DiseaseName, fci.Unit, s.Wells, s.NoValue "
        "from ((T_FoodCheck fc join T_FoodCheckItem fci on fc.FoodCheckID = fci.FoodCheckID) "
        "left join CheckKind as a on fci.CheckKindNo = a.CheckKindNo) "
        "left join CheckKind as b on fci.DiseaseID = b.CheckKindNo "
        "left join T_CheckRecordSample as s on s.FoodCheckID = fc.FoodCheckID "
        "where fc.CheckRecordID = ? order by fci.OrderNo");
}

std::optional<QVector<double>> StoredValues(const QString &ckValues)
{
    const QStringList parts = ckValues.split(QLatin1Char(','));
    if (parts.size() != 96)
        return std::nullopt;
    QVector<double> values;
    values.reserve(96);
    for (const QString &part : parts) {
        const auto v = NumberText::toDouble(part);
        if (!v)
            return std::nullopt;
        values << *v;
    }
    return values;
}

QString JudgeText(int judge)
{
    switch (judge) {
    case 0: return QStringLiteral("有效");
    case 1: return QStringLiteral("无效");
    case 2: return QStringLiteral("可疑");
    default: return {};
    }
}

QString VerdictText(const QVariant &verdictID, const QVariant &resultValue, const QVariant &noValue)
{
    if (MBYVerdict::NoValueOf(noValue.toInt()) != NoValue::None || resultValue.toString().isEmpty())
        return {};
    return verdictID.isNull() ? MBYVerdict::NoVerdictName() : MBYVerdict::Name(verdictID.toInt());
}

QString ResultText(const QVariant &resultValue, const QVariant &noValue)
{
    const NoValue why = MBYVerdict::NoValueOf(noValue.toInt());
    return why != NoValue::None ? MBYVerdict::NoValueText(why) : resultValue.toString();
}

std::optional<StoredTest> LoadStoredTest(const QString &checkRecordID)
{
    QSqlQuery q(dmPublic->Database());
    if (!TdmPublic::ExecBound(q, QStringLiteral("select Solutions, CKValues, CalInfo, CheckDate from T_CheckRecord "
                                                "where CheckRecordID = ?"),
                              {checkRecordID})
        || !q.next())
        return std::nullopt;
    StoredTest test;
    test.Solutions = q.value(0).toString();
    test.CheckDate = DateText::Parse(q.value(3).toString()).value_or(QDateTime());
    const auto values = StoredValues(q.value(1).toString());
    if (!values)
        return std::nullopt;
    test.Values = *values;
    test.Information = q.value(2).toString();
    if (!TdmPublic::ExecBound(q, QStringLiteral("select fc.BillNo, s.Wells, fci.ResultValue, fci.VerdictID, s.NoValue, "
                                                "fci.Unit "
                                                "from T_CheckRecordSample s "
                                                "join T_FoodCheck fc on fc.FoodCheckID = s.FoodCheckID "
                                                "left join T_FoodCheckItem fci on fci.FoodCheckID = s.FoodCheckID "
                                                "where s.CheckRecordID = ? order by fci.OrderNo"),
                              {checkRecordID}))
        return std::nullopt;
    while (q.next())
        test.Samples.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(5).toString(),
                             q.value(3).isNull() ? std::nullopt : std::optional<int>(q.value(3).toInt()),
                             MBYVerdict::NoValueOf(q.value(4).toInt())});
    return test;
}

QueryCondition TestsSelection(const QStringList &checkRecordIds)
{
    // '0001' is always in the list, beside the tests' keys.
    QueryCondition c;
    c.add(SentMarks::KeyInArray(QStringLiteral("CheckRecordID")),
          {SentMarks::KeysArray(QStringList(checkRecordIds) << QStringLiteral("0001"))});
    return c;
}

QueryCondition UnsentSelection()
{
    // The samples of the stored plate tests, as the enzyme-immunoassay window stores them: CheckType 2 (which the
    // qualitative/quantitative records share) with the key of a test.
    QueryCondition c;
    c.add(QStringLiteral("CheckType = 2"));
    c.add(QStringLiteral("CheckRecordID in (select CheckRecordID from T_CheckRecord)"));
    c.add(QStringLiteral("IsSend is null or IsSend = 0"));
    return c;
}

Package WritePackage(const QueryCondition &selection)
{
    Package package;
    package.file = UploadPackage::NewPackagePath();
    const PackageResult written = WriteMBYPackage(MyApp::StationID(0), MyApp::StationPassword(0), package.file,
                                                  selection.where(), selection.values());
    package.packedKeys = written.packedKeys;
    package.stopped = written.result == 0;
    return package;
}

void StartUpload(const Package &package, std::function<void(int, int)> progress, std::function<void(int)> finished)
{
    auto *upload = new DataTransThread;  // deletes itself when its run has ended
    upload->SetServer(1);
    upload->SetTimeout(120);
    upload->SetExportType(1);
    upload->SetFileName(package.file);
    upload->SetOnProgress(std::move(progress));
    upload->SetOnResult(std::move(finished));
    upload->start();
}

bool MarkSent(const QStringList &packedKeys, const QDateTime &now)
{
    return MarkKeysSent(QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"), packedKeys, now);
}

}  // namespace MBYRecordQuery
