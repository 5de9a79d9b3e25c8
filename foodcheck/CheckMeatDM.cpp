/*
 * Implements the clenbuterol record rules and the check-kind store on one connection chosen at
 * construction. NewRecord and NewItem fill in defaults, BeforePostRecord and BeforePostItem run
 * before FoodCheckStore writes a record, and LoadRecord reads one record into Record together with
 * its unit names. ReplaceCheckKinds clears and refills CheckKind inside one savepoint, mapping
 * each downloaded name to its stored column. CheckKinds reads the table back as maps.
 */
#include "foodcheck/CheckMeatDM.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The words BeforePostItem writes into a blank ResultValue.
const QString Pass = QStringLiteral("阴性");
const QString Fail = QStringLiteral("阳性");
}  // namespace

TdmCheckMeat::TdmCheckMeat(const QSqlDatabase &connection)
    : db_(connection.isValid() ? connection : dmPublic->Database())
{
}

void TdmCheckMeat::NewRecord(FoodCheckRow &record) const
{
    QString billNo;
    // NextCode fills billNo with the next four-digit code of BillNo in T_FoodCheck under the
    // prefix J followed by the clock's two-digit year.
    dmPublic->NextCode(QStringLiteral("T_FoodCheck"), QStringLiteral("BillNo"), billNo, 4,
                       QLatin1Char('J') + Clock::now().toString(QStringLiteral("yy")));
    record.set(QStringLiteral("BillNo"), billNo);
    record.set(QStringLiteral("CheckProject"), CheckProject());
    record.set(QStringLiteral("IsSend"), 0);
    record.set(QStringLiteral("IsCheckMeat"), 1);
}

void TdmCheckMeat::NewItem(FoodCheckRow &item) const
{
    item.set(QStringLiteral("FoodCheckItemID"), MyApp::NewGuidString());
    item.set(QStringLiteral("CheckProject"), CheckProject());
    item.set(QStringLiteral("IsSend"), 0);
}

bool TdmCheckMeat::BeforePostRecord(FoodCheckRow &record, QString *blankColumn) const
{
    // IsCheckMeat is set before the checks, so even a refused record carries it.
    record.set(QStringLiteral("IsCheckMeat"), 1);
    static const char *const required[][2] = {{"GreatKind", "请先选择大类！"},
                                              {"LittleKind", "请先选择小类！"},
                                              {"SampleName", "请先填写样品名称！"},
                                              {"CheckDate", "请先填写检测日期！"}};
    // The checks run in table order and stop at the first blank value; a value of only spaces
    // counts as blank.
    for (const auto &r : required) {
        if (record.text(QLatin1String(r[0])).trimmed().isEmpty()) {
            MyApp::ShowInfo(QString::fromUtf8(r[1]));
            if (blankColumn)
                *blankColumn = QLatin1String(r[0]);
            return false;
        }
    }
    return true;
}

void TdmCheckMeat::BeforePostItem(FoodCheckRow &item, const FoodCheckRow &record) const
{
    const QVariant verdict = record.value(QStringLiteral("VerdictID"));
    item.set(QStringLiteral("VerdictID"), verdict);
    if (item.text(QStringLiteral("ResultValue")).trimmed().isEmpty())
        item.set(QStringLiteral("ResultValue"), verdict.toInt() == FoodCheck::VerdictPass ? Pass : Fail);
    // The item is tied here to the record being saved through its FoodCheckID.
    item.set(QStringLiteral("FoodCheckID"), record.value(QStringLiteral("FoodCheckID")));
}

bool TdmCheckMeat::LoadRecord(const QString &foodCheckID)
{
    QString error;
    const auto loaded = FoodCheckStore::Load(foodCheckID, &error);
    if (!loaded) {
        Mylog::WriteQuietly(error + QLatin1Char(' ') + foodCheckID, QStringLiteral("FillDatasetError"));
        return false;
    }
    // Record is replaced only after a successful load; the failure path above returns before any
    // member changes.
    Record = *loaded;
    const QString stored = Record.record.text(QStringLiteral("SONGJIANBASENUM"));
    const FoodCheck::BaseAmountShown shown = FoodCheck::ShowBaseAmount(stored);
    // BaseAmountUnitName is always replaced, but BaseAmount only when there is a stored text.
    if (!stored.isEmpty())
        BaseAmount = shown.amount;
    BaseAmountUnitName = shown.unitName;
    // Cleared first, so a record without a disposal unit does not keep the previous record's unit
    // name.
    DealWithUnitName.clear();
    if (const QString unit = Record.record.text(QStringLiteral("DealWithUnitID")); !unit.trimmed().isEmpty())
        DealWithUnitName = dmPublic->Scalar(QStringLiteral("select UseUnitName from T_UseUnit where UseUnitID = ?"),
                                            {unit.toInt()});
    return true;
}

QStringList TdmCheckMeat::CheckKindColumns()
{
    return {QStringLiteral("CheckKindNo"), QStringLiteral("CheckKindName"), QStringLiteral("OkName"),
            QStringLiteral("FailName"),    QStringLiteral("FatherID"),      QStringLiteral("Path"),
            QStringLiteral("Depth"),       QStringLiteral("Sort"),          QStringLiteral("IsLock")};
}

bool TdmCheckMeat::ReplaceCheckKinds(const QList<CheckKindValues> &kinds, const std::function<void(int, int)> &progress,
                                     QString *error)
{
    const QStringList columns = CheckKindColumns();
    // The values of these columns are stored as whole numbers; every other column is stored as
    // text.
    const QStringList numbers{QStringLiteral("Depth"), QStringLiteral("Sort"), QStringLiteral("IsLock")};
    auto fail = [&](const QString &text) {
        Mylog::WriteQuietly(text, QStringLiteral("TransExecuteError"));
        if (error)
            *error = text;
        return false;
    };
    // Every failure after this returns before commit, so the delete and the inserts are never
    // committed in part.
    Savepoint work(db_, QStringLiteral("checkkind"));
    if (!work.isActive())
        return fail(work.errorText());
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("delete from CheckKind")))
        return fail(q.lastError().text());
    int done = 0;
    for (const CheckKindValues &kind : kinds) {
        QMap<QString, QVariant> row;  // stored spelling -> value
        for (const auto &[name, text] : kind) {
            qsizetype at = -1;
            // Names match case-insensitively and are stored under the spelling of
            // CheckKindColumns: "checkkindname" becomes CheckKindName.
            for (qsizetype i = 0; i < columns.size() && at < 0; ++i)
                if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                    at = i;
            if (at < 0)
                return fail(QStringLiteral("检测种类没有字段%1！").arg(name));
            const QString &column = columns[at];
            QVariant value;
            // An empty text leaves value a null QVariant, so the column is inserted as NULL.
            if (!text.isEmpty()) {
                if (numbers.contains(column)) {
                    // A text that toInteger rejects ends the whole replacement, with the column
                    // and the text in the message.
                    const auto n = NumberText::toInteger(text);
                    if (!n)
                        return fail(QStringLiteral("检测种类的%1必须是整数：%2").arg(column, text));
                    value = *n;
                } else {
                    value = text;
                }
            }
            // A name repeated within one kind overwrites the earlier value.
            row.insert(column, value);
        }
        // A missing or empty OkName or FailName gets its default, so every inserted row has both.
        if (row.value(QStringLiteral("OkName")).toString().isEmpty())
            row.insert(QStringLiteral("OkName"), QStringLiteral("合格"));
        if (row.value(QStringLiteral("FailName")).toString().isEmpty())
            row.insert(QStringLiteral("FailName"), QStringLiteral("不合格"));
        // The column list and the marks come from the same map that the bind loop walks, so names,
        // marks and values line up in key order.
        QStringList names, marks;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
        }
        // Prepared once per kind, because each kind can name a different set of columns.
        if (!q.prepare(QStringLiteral("insert into CheckKind (%1) values (%2)")
                           .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            return fail(q.lastError().text());
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            q.addBindValue(it.value());
        if (!q.exec())
            return fail(q.lastError().text());
        // Example: for 40 kinds, progress gets (1, 40) after the first insert and (40, 40) after
        // the last one, before commit.
        if (progress)
            progress(++done, int(kinds.size()));
    }
    if (!work.commit())
        return fail(work.errorText());
    return true;
}

QList<QVariantMap> TdmCheckMeat::CheckKinds(QString *error) const
{
    QList<QVariantMap> out;
    QSqlQuery q(db_);
    // On failure the empty list is returned together with the error text.
    if (!q.exec(QStringLiteral("select * from CheckKind"))) {
        Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("ExecSQLQueryError"));
        if (error)
            *error = q.lastError().text();
        return out;
    }
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        // The keys are the field names as the driver reports them.
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), r.value(i));
        out << row;
    }
    return out;
}
