/*
 * Loads, edits, checks and saves one T_StatDaily report, held as column texts in `record`. Show()
 * fills the lists that do not depend on the great kind. OpenRecord() or NewRecord() then fills
 * `record`, and GreatKindChanged() keeps the units and little kinds in step with the great kind.
 * Save() runs PostMessage()'s checks and turns each text into a bound value with statDailyValue().
 * It then writes an insert or an update over the same column list, with the key bound first or
 * last to match the statement.
 */
#include "foodcheck/StatDailyEntry.h"

#include "foodcheck/EntryLists.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/text/NumberText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/data/PublicDM.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// The row's columns as the dialog keeps them (UploadDate is the upload's own).
const char *const StatDailyColumns[] = {"StatDailyID", "CheckUnitID", "GreatKind", "LittleKind", "SampleName",
                                        "VerdictID",   "Amount",      "UseUnitID", "CheckDate",  "Result",
                                        "CheckUser",   "Source",      "IsSend"};

// A column's text as it is bound: numbers as numbers, blank as NULL.
QVariant statDailyValue(const QString &column, const QString &text)
{
    // Blankness is judged on the trimmed text, but the other text columns are bound with their
    // surrounding spaces, since the untrimmed text is returned at the end.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    // An Amount that NumberText cannot read is bound as 0.
    if (column == QLatin1String("Amount"))
        return NumberText::toDoubleOr(t, 0);
    // QString::toInt() gives 0 for text that is not a whole number, so such text is bound as 0,
    // not as NULL.
    if (column == QLatin1String("VerdictID") || column == QLatin1String("UseUnitID") ||
        column == QLatin1String("IsSend"))
        return t.toInt();
    return text;
}

}  // namespace

void TStatDailyEntry::Show()
{
    disposeResults = EntryLists::DisposeResults();
    verdicts = EntryLists::CheckVerdicts();
    greatKinds = EntryLists::GreatKinds();
}

bool TStatDailyEntry::OpenRecord()
{
    QSqlQuery q;
    // The report is looked up by RecordID; when no row is found, `record` is left exactly as it
    // was, because it is cleared only after the read succeeds.
    if (!dmPublic->OpenQuery(q, QStringLiteral("select * from T_StatDaily where StatDailyID = ?"), true, {RecordID}) ||
        !q.next())
        return false;
    record.clear();
    for (const char *column : StatDailyColumns) {
        const QVariant v = q.value(QLatin1String(column));
        QString text = v.isNull() ? QString() : v.toString();
        // Amount is rewritten in the shortest 'g' form with up to 15 significant digits, so a
        // stored 3.0 reads as "3" whatever text the driver would give.
        if (column == QLatin1String("Amount") && !v.isNull())
            text = QString::number(v.toDouble(), 'g', 15);
        // Only the first ten characters are kept, which is the date part of a stored date-time.
        if (column == QLatin1String("CheckDate"))
            text = text.left(10);
        record.insert(QLatin1String(column), text);
    }
    // Units and little kinds depend on the loaded great kind, so they are refilled only after the
    // whole record is in place.
    FillUnits();
    FillLittleKinds();
    return true;
}

void TStatDailyEntry::NewRecord()
{
    // The new key also becomes RecordID, which Save() binds as StatDailyID when it inserts.
    RecordID = MyApp::NewGuidString();
    record.clear();
    record.insert(QStringLiteral("StatDailyID"), RecordID);
    record.insert(QStringLiteral("CheckUnitID"), MyReg::ReadSystemString(QStringLiteral("MyRegID"), QString()));
    record.insert(QStringLiteral("CheckUser"), MyApp::UserName());
    record.insert(QStringLiteral("CheckDate"), DateText::FormatDate(Clock::now().date()));
    record.insert(QStringLiteral("IsSend"), QStringLiteral("0"));
}

void TStatDailyEntry::GreatKindChanged(const QString &greatKind)
{
    // The kind is stored first, because FillUnits() and FillLittleKinds() read it from `record`.
    setText(QStringLiteral("GreatKind"), greatKind);
    FillUnits();
    FillLittleKinds();
    // The list no longer shows a unit of another kind: it must not be saved unseen.
    const QString unit = text(QStringLiteral("UseUnitID")).trimmed();
    // Units are compared by their id as text, e.g. id 12 matches "12"; a blank unit is never
    // cleared.
    const bool listed = std::any_of(units.cbegin(), units.cend(),
                                    [&unit](const QPair<QString, int> &u) { return QString::number(u.second) == unit; });
    if (!unit.isEmpty() && !listed)
        setText(QStringLiteral("UseUnitID"), QString());
}

void TStatDailyEntry::FillUnits()
{
    // A great kind that is not in `greatKinds` gives an empty code, and every unit is then
    // offered.
    const QString code = EntryLists::GreatKindCode(greatKinds, text(QStringLiteral("GreatKind")));
    if (code.isEmpty()) {
        units = EntryLists::AllUseUnits();
        return;
    }
    const QString unitType =
        dmPublic->Scalar(QStringLiteral("select UseUnitTypeID from T_GreatKind where GreatKindID = ?"), {code});
    // A kind without a unit type offers no unit; the post then asks for one.
    units = unitType.isEmpty() ? QList<QPair<QString, int>>() : EntryLists::UseUnits(unitType);
}

void TStatDailyEntry::FillLittleKinds()
{
    littleKinds = EntryLists::LittleKinds(greatKinds, text(QStringLiteral("GreatKind")));
}

QString TStatDailyEntry::PostMessage(QString *column) const
{
    struct Check {
        const char *column;
        QString message;
    };
    // Every check is worked out before the loop, and the first one that fails in array order wins;
    // e.g. a blank Amount reports the blank message, even when the range check fails too.
    const auto blank = [this](const char *c) { return text(QLatin1String(c)).trimmed().isEmpty(); };
    // `amount` is empty when the text is not a number, and the range check counts that as a
    // failure.
    const auto amount = NumberText::toDouble(text(QStringLiteral("Amount")));
    // A unit of "0" counts as none, just like a blank one.
    const QString unit = text(QStringLiteral("UseUnitID")).trimmed();
    const std::pair<bool, Check> checks[] = {
        {blank("GreatKind"), {"GreatKind", QStringLiteral("请先填写食品大类！")}},
        {blank("SampleName"), {"SampleName", QStringLiteral("请先填写样品名称！")}},
        {blank("Amount"), {"Amount", QStringLiteral("请先填写抽检样品数量！")}},
        {!amount || *amount < 0 || *amount > MaxAmount, {"Amount", QStringLiteral("抽检样品数量应为0到999999之间的数字！")}},
        {blank("VerdictID"), {"VerdictID", QStringLiteral("请先填写检测结论！")}},
        {blank("Result"), {"Result", QStringLiteral("请先填写处理结果！")}},
        {unit.isEmpty() || unit == QLatin1String("0"),
         {"UseUnitID", QStringLiteral("请先填写数量单位数据！\r缺少数据请从服务器下载完整基础数据！")}},
    };
    for (const auto &[failed, check] : checks) {
        if (!failed)
            continue;
        if (column)
            *column = QLatin1String(check.column);
        return check.message;
    }
    return {};
}

TStatDailyEntry::SaveOutcome TStatDailyEntry::Save(const std::function<void()> &remember)
{
    // This is cleared first, so refusedColumn() names a column only after a refusal.
    refusedColumn_.clear();
    const QString message = PostMessage(&refusedColumn_);
    if (!message.isEmpty()) {
        MyApp::ShowInfo(message);
        return SaveOutcome::Refused;
    }
    QStringList columns, assignments, marks;
    QVariantList values;
    // StatDailyID is left out of the loop and bound on its own: last for the update's where
    // clause, and first for the insert, where it leads the column list.
    for (const char *c : StatDailyColumns) {
        const QString column = QLatin1String(c);
        if (column == QLatin1String("StatDailyID"))
            continue;
        columns << column;
        assignments << column + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
        values << statDailyValue(column, text(column));
    }
    bool ok;
    if (IsEdit) {
        values << RecordID;
        ok = dmPublic->ExecSQL(QStringLiteral("update T_StatDaily set ") + assignments.join(QStringLiteral(", ")) +
                                   QStringLiteral(" where StatDailyID = ?"),
                               true, values);
    } else {
        values.prepend(RecordID);
        ok = dmPublic->ExecSQL(QStringLiteral("insert into T_StatDaily (StatDailyID, ") +
                                   columns.join(QStringLiteral(", ")) + QStringLiteral(") values (?, ") +
                                   marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                               true, values);
    }
    // On failure neither `remember` nor the success message runs.
    if (!ok)
        return SaveOutcome::Failed;
    if (remember)
        remember();
    MyApp::ShowInfo(QStringLiteral("数据保存成功！"));
    return SaveOutcome::Saved;
}
