// MBYMod::SaveMBYTest: a plate test stored as one T_CheckRecord row with a food-check record, an item and its
// wells per sample.
#include "microplate/MBYModel.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "microplate/MBYCheckProject.h"
#include "microplate/MBYVerdict.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// Category under which every failure of the save is logged, so the refusals of one save can be
// found together.
const QString MBYTestStoreCategory = QStringLiteral("SaveMBYTest");

// Sets every value of a row; the first refusal's message, or empty.
QString setMBYTestValues(FoodCheckRow &row, const QList<QPair<const char *, QVariant>> &values)
{
    // Values are set in the list's order and the first refusal stops the rest, so no later column
    // is set after an earlier one failed; an empty list gives an empty message.
    for (const auto &[column, value] : values) {
        const QString message = row.set(QLatin1String(column), value);
        if (!message.isEmpty())
            return message;
    }
    return {};
}

}  // namespace

// Writes the header row first, then for each numbered sample a food-check record with one item and
// a T_CheckRecordSample row of its wells, all inside one savepoint: any failure returns false
// before the commit is reached.
bool MBYMod::SaveMBYTest(const QString &information) const
{
    // A test is its samples: a plate without a numbered one is no test.
    if (!HasAssignedSamples()) {
        Mylog::WriteQuietly(QStringLiteral("没有指定样品的试验不保存"), MBYTestStoreCategory);
        return false;
    }
    // One timestamp for the header and every record, so all rows of a test carry the same
    // CheckDate.
    const QDateTime now = Clock::now();
    const QString checkDate = DateText::Format(now);
    const QString recordID = MyApp::NewGuidString();

    // The ODs are stored in the order Plate::ToSequence gives, each with three decimals, joined by
    // ","; StoredValues reads them back and expects exactly 96 numbers.
    QStringList ods;
    for (double v : Plate::ToSequence(ODMatrix))
        ods << NumberText::fixed(v, 3);
    // Each standard becomes a concentration:OD pair; the joined list is repeated in every item's
    // StandardA.
    QStringList standards;
    for (const stStd &s : Standards)
        standards << NumberText::general(s.Concentration) + QLatin1Char(':') + NumberText::general(s.OD);
    const QString standardA = standards.join(QLatin1Char(','));
    // A line: FZ the slope, FK the intercept; no line, no values.
    const bool line = Coefficients.size() == 2;
    const QVariant fz = line ? QVariant(NumberText::generalRounded(Coefficients[1])) : QVariant();
    const QVariant fk = line ? QVariant(NumberText::generalRounded(Coefficients[0])) : QVariant();
    // Read once before the loop: every sample's item carries the same project type, name, standard
    // and standard value.
    const MBYCheckProject project = MBYCheckProject::Read(Solution.CheckProjectID);

    // Nothing has been written before this check, so returning false on an inactive savepoint
    // leaves the database as it was.
    Savepoint work(dmPublic->Database(), QStringLiteral("mbytest"));
    if (!work.isActive()) {
        Mylog::WriteQuietly(work.errorText(), MBYTestStoreCategory);
        return false;
    }
    QSqlQuery q(dmPublic->Database());
    // Header row: the test's key, scheme name, ODs, time, validity as CKJudge and the caller's
    // information as CalInfo.
    if (!TdmPublic::ExecBound(q, QStringLiteral("insert into T_CheckRecord (CheckRecordID,Solutions,CKValues,"
                                                "CheckDate,CKJudge,CalInfo) values (?,?,?,?,?,?)"),
                              {recordID, SolutionName, ods.join(QLatin1Char(',')), checkDate, int(TestValidity),
                               information})) {
        Mylog::WriteQuietly(q.lastError().text(), MBYTestStoreCategory);
        return false;
    }
    for (const auto &row : Samples) {
        for (const sample &s : row) {
            // Wells without a sample number are skipped and leave no record.
            if (s.SampleNo.isEmpty())
                continue;
            // A sample without a verdict is stored with none: 0 is the verdict "可疑".
            const QVariant verdict = s.HasVerdict() ? QVariant(s.Verdict) : QVariant();
            // A fresh key per sample links its record, its item and its wells row.
            const QString foodCheckID = MyApp::NewGuidString();
            FoodCheckRecord record;
            // FarmID takes the first station's ID, the names and kinds are fixed texts, and
            // CheckType 2 with the test's key is what the unsent selection of a plate test looks
            // for.
            QString failure = setMBYTestValues(
                record.record, {{"FoodCheckID", foodCheckID},
                                {"CheckRecordID", recordID},
                                {"BillNo", s.SampleNo},
                                {"FarmID", MyApp::StationID(0)},
                                {"CheckUser", MyApp::UserName()},
                                {"CheckDate", checkDate},
                                {"VerdictID", verdict},
                                {"SampleName", QStringLiteral("其它")},
                                {"Instrument", QStringLiteral("全自动酶标仪")},
                                {"GreatKind", QStringLiteral("其它")},
                                {"LittleKind", QStringLiteral("其它")},
                                {"CheckType", 2},
                                {"SampleType", 0}});
            // The item is filled only when the record took all its values, so the message of the
            // first failure is the one kept.
            FoodCheckRow item(FoodCheckRow::Table::Item);
            if (failure.isEmpty())
                failure = setMBYTestValues(
                    item, {{"CheckProjectType", project.type},
                           {"CheckProject", project.name},
                           {"CheckStandard", project.standard},
                           {"StandardValue", project.standardValue},
                           // No value of the scheme's model, no result: an OD is no concentration. A bound is
                           // stored as its text ("<0.5"), so that every reader tells it from a measured value.
                           {"ResultValue", s.Undecided() ? QString() : MBYVerdict::ResultText(s.Value, s.Bound)},
                           // Ratios and ODs have no unit: only a curve's concentrations take the project's.
                           {"Unit", Solution.ReadsCurve() ? project.unit : QString()},
                           {"SampleA", s.ODs},
                           {"StandardA", standardA},
                           {"VerdictID", verdict},
                           {"FZ", fz},
                           {"FK", fk},
                           {"Dilute", NumberText::generalRounded(Solution.DiluteF)},
                           {"Reagent", s.Reagent},
                           {"RgtPoduce", s.KitMaker},
                           {"RgtBatch", s.KitBatch}});
            // Appended either way; the record is inserted only when no value was refused.
            record.items.append(item);
            // Insert may fail without a message; a fixed text then names the failure, so the check
            // below still stops the save.
            if (failure.isEmpty() && !FoodCheckStore::Insert(record, &failure) && failure.isEmpty())
                failure = QStringLiteral("记录写入失败");
            // The wells row keeps the NoValue reason as its number, which NoValueOf reads back.
            if (failure.isEmpty()
                && !TdmPublic::ExecBound(q, QStringLiteral("insert into T_CheckRecordSample (FoodCheckID,CheckRecordID,"
                                                           "Wells,NoValue) values (?,?,?,?)"),
                                         {foodCheckID, recordID, s.Wells, int(s.Missing)}))
                failure = q.lastError().text();
            // The first failure is logged with the sample number and wells, and the save returns
            // false without committing.
            if (!failure.isEmpty()) {
                Mylog::WriteQuietly(QStringLiteral("样品%1（%2）：%3").arg(s.SampleNo, s.Wells, failure),
                                    MBYTestStoreCategory);
                return false;
            }
        }
    }
    // Only a successful commit makes the rows permanent; a failed commit is logged and reported as
    // false.
    if (!work.commit()) {
        Mylog::WriteQuietly(work.errorText(), MBYTestStoreCategory);
        return false;
    }
    return true;
}
