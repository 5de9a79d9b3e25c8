/*
 * Fills Word templates for entrustment documents from the database: the task notice, the sample
 * registration sheet, the check report and the consignment form. Statements run through dmPublic;
 * their first row becomes a map from lower-cased column names to printed texts, with date columns
 * turned into display text, or all their rows become a data set. Each document sets variables on
 * an RtfTemplate, many through EmptyFieldMark, adds its data sets and passes the template to
 * GenerateWordDocument. A missing dmPublic or a failed statement yields empty rows, so documents
 * still print with blank or marked fields; the task notice and the consignment form print nothing
 * without their entrustment.
 */
#include "reports/ProxyDocuments.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "reports/PublicDM.h"
#include "reports/ReportLib.h"
#include "reports/WordDocument.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <iterator>
#include <optional>

namespace reportslib {

namespace {

// The columns of the entrustment and food-check tables that hold dates; they print as their date text.
bool proxyDocIsDate(const QString &column)
{
    // Names are compared in lower case, so "ProduceDate" and "PRODUCEDATE" both print as dates.
    static const QSet<QString> dates{
        QStringLiteral("producedate"),   QStringLiteral("getdate"),       QStringLiteral("paydate"),
        QStringLiteral("givetaskdate"),  QStringLiteral("finishtaskdate"), QStringLiteral("checkdate"),
        QStringLiteral("startcheckdate"), QStringLiteral("uploaddate"),   QStringLiteral("songjiandate"),
        QStringLiteral("weavedate"),     QStringLiteral("assessordate"),  QStringLiteral("ratifierdate")};
    return dates.contains(column.toLower());
}

QString proxyDocText(const QSqlRecord &record, int i)
{
    // A NULL value gives empty text; only the date columns listed above go through DisplayText.
    const QString text = record.value(i).toString();
    return proxyDocIsDate(record.fieldName(i)) ? DateText::DisplayText(text) : text;
}

// One row of a statement: column names (lower case) to their printed texts.
using ProxyDocRow = QHash<QString, QString>;

ProxyDocRow proxyDocRowOf(const QSqlRecord &record)
{
    // Keys are lower-cased column names, so every lookup below uses lower case; when two columns
    // share a name in any case, the later column's text is kept.
    ProxyDocRow row;
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i).toLower(), proxyDocText(record, i));
    return row;
}

// The first row of a statement; found tells whether there was one.
ProxyDocRow proxyDocFirstRow(const QString &sql, const QVariantList &params, bool *found = nullptr)
{
    QSqlQuery q;
    // found is false when dmPublic is missing, the statement fails or it has no row; the row is
    // then empty and every value() gives empty text, which is how missing records print blank or
    // marked.
    const bool has = dmPublic && dmPublic->OpenQuery(q, sql, true, params) && q.next();
    if (found)
        *found = has;
    return has ? proxyDocRowOf(q.record()) : ProxyDocRow();
}

// Every row of a statement as a data set of the template (the columns as fields).
RtfDataSet proxyDocDataSet(const QString &name, const QString &sql, const QVariantList &params)
{
    // A failed statement still yields a set with its name but no fields and no rows, so the
    // template sees an empty data set.
    RtfDataSet set;
    set.name = name;
    QSqlQuery q;
    if (!dmPublic || !dmPublic->OpenQuery(q, sql, true, params))
        return set;
    // Fields keep the columns' own names and case; each row holds its texts in that column order.
    const QSqlRecord columns = q.record();
    for (int i = 0; i < columns.count(); ++i)
        set.fields << columns.fieldName(i);
    while (q.next()) {
        const QSqlRecord record = q.record();
        QStringList row;
        for (int i = 0; i < record.count(); ++i)
            row << proxyDocText(record, i);
        set.rows << row;
    }
    return set;
}

QStringList proxyDocTexts(const QString &sql, const QString &field, const QString &emptyText,
                          const QVariantList &params)
{
    return dmPublic ? dmPublic->FieldTexts(sql, field, emptyText, params) : QStringList();
}

QList<ProxyItem> proxyDocItems(const QString &checkProxyID)
{
    QList<ProxyItem> items;
    QSqlQuery q;
    // Items come in OrderNo order; the list is empty when dmPublic is missing or the statement
    // fails.
    if (!dmPublic
        || !dmPublic->OpenQuery(q, QStringLiteral("select CheckProject, CheckStandard from T_CheckProxyDetails "
                                                  "where CheckProxyID = ? order by OrderNo"),
                                true, {checkProxyID}))
        return items;
    while (q.next())
        items << ProxyItem{q.value(0).toString(), q.value(1).toString()};
    return items;
}

// The production date, or the batch number when no date is given.
QString proxyDocProduceDate(const ProxyDocRow &row)
{
    // A date of only spaces also falls back, e.g. producedate "  " with batchno "B7" prints "B7".
    const QString date = row.value(QStringLiteral("producedate"));
    return date.trimmed().isEmpty() ? row.value(QStringLiteral("batchno")) : date;
}

// Samples come ordered by SampleNo, then AutoID; the documents read one column at a time from this
// same statement, so the name, number and count lists follow one order.
const QString ProxyDocSamples =
    QStringLiteral("select SampleName, SampleNo, SampleNum from T_CheckProxySample where CheckProxyID = ? "
                   "order by SampleNo, AutoID");
const QString ProxyDocEntrustByID = QStringLiteral("select * from T_CheckProxy where CheckProxyID = ?");
// Several entrustments may share a number; the one with the lowest rowid is taken.
const QString ProxyDocEntrustByNo =
    QStringLiteral("select * from T_CheckProxy where CheckProxyNo = ? order by rowid limit 1");
const QString ProxyDocRecords = QStringLiteral("select * from T_FoodCheck where CheckProxyNo = ? order by BillNo, rowid");
// Ends in "where " so each caller appends its own condition and order.
const QString ProxyDocItemColumns = QStringLiteral(
    "select fi.*, cv.VerdictName from T_FoodCheckItem as fi left join T_CheckVerdict as cv on fi.VerdictID = "
    "cv.VerdictID where ");

QString proxyDocLetters()
{
    // The string's length, twelve, sets how many items one row of the consignment data set holds,
    // and each letter names a pair of fields.
    return QStringLiteral("ABCDEFGHIJKL");
}

}  // namespace

// ---- the task notice

CheckTranTask ReadCheckTranTask(const QString &checkProxyID, const QDate &today)
{
    // A missing entrustment or an unparsable date falls back to today for the start and ten days
    // after today for the end.
    const ProxyDocRow row = proxyDocFirstRow(
        QStringLiteral("select GiveTaskDate, FinishTaskDate, TaskMemo from T_CheckProxy where CheckProxyID = ?"),
        {checkProxyID});
    CheckTranTask task;
    const auto start = DateText::Parse(row.value(QStringLiteral("givetaskdate")));
    const auto over = DateText::Parse(row.value(QStringLiteral("finishtaskdate")));
    task.start = start ? start->date() : today;
    task.over = over ? over->date() : today.addDays(10);
    task.memo = row.value(QStringLiteral("taskmemo"));
    return task;
}

bool StoreCheckTranTask(const QString &checkProxyID, const CheckTranTask &task)
{
    // Returns false without dmPublic or when the update fails; both dates are stored through
    // FormatDate.
    return dmPublic
           && dmPublic->ExecSQL(QStringLiteral("update T_CheckProxy set GiveTaskDate = ?, FinishTaskDate = ?, "
                                               "TaskMemo = ? where CheckProxyID = ?"),
                                false,
                                {DateText::FormatDate(task.start), DateText::FormatDate(task.over), task.memo,
                                 checkProxyID});
}

RtfDataSet CheckTranItems(const QList<ProxyItem> &items)
{
    // Two items share a row: three items give [p1, s1, p2, s2] and [p3, s3, "", ""]; the blank
    // half of an odd last row stays empty rather than marked.
    RtfDataSet set;
    set.name = QStringLiteral("dstCheckTran");
    set.fields = QStringList{QStringLiteral("CheckProjectA"), QStringLiteral("CheckStandardA"),
                             QStringLiteral("CheckProjectB"), QStringLiteral("CheckStandardB")};
    for (int i = 0; i < items.size(); ++i) {
        const QString project = EmptyFieldMark(items[i].project), standard = EmptyFieldMark(items[i].standard);
        if (i % 2 == 0) {
            set.rows << QStringList{project, standard, QString(), QString()};
        } else {
            set.rows.last()[2] = project;
            set.rows.last()[3] = standard;
        }
    }
    return set;
}

void GenerateCheckTran(const QString &checkProxyID)
{
    // Nothing is generated when no entrustment has that id.
    bool found = false;
    const ProxyDocRow proxy = proxyDocFirstRow(ProxyDocEntrustByID, {checkProxyID}, &found);
    if (!found)
        return;
    RtfTemplate filler;
    // Each template name is lower-cased to find its column in the row.
    for (const char *name : {"GiveTaskDate", "FinishTaskDate", "SampleState", "TaskMemo"})
        filler.setVariable(QLatin1String(name), EmptyFieldMark(proxy.value(QString::fromLatin1(name).toLower())));
    const QVariantList key{checkProxyID};
    // The name, number and count lists come from three runs of the same sample statement, each
    // reading one column; the counts pass "-" as the empty text.
    filler.setVariable(QStringLiteral("SampleNameList"),
                       JoinValues(proxyDocTexts(ProxyDocSamples, QStringLiteral("SampleName"), {}, key), 5,
                                  QStringLiteral(",")));
    filler.setVariable(QStringLiteral("SampleNoList"),
                       JoinValues(proxyDocTexts(ProxyDocSamples, QStringLiteral("SampleNo"), {}, key), 5,
                                  QStringLiteral(",")));
    filler.setVariable(QStringLiteral("SampleNumList"),
                       JoinValues(proxyDocTexts(ProxyDocSamples, QStringLiteral("SampleNum"), QStringLiteral("-"), key),
                                  0, QStringLiteral(",")));
    filler.addDataSet(CheckTranItems(proxyDocItems(checkProxyID)));
    GenerateWordDocument(QStringLiteral("CheckTran"), QStringLiteral("CheckConsign"), filler);
}

// ---- the sample registration sheet

RtfDataSet SampleRegRecords(const QList<RegisteredSample> &samples, int perRow)
{
    // Nine fields per sample, named stem plus slot number, e.g. perRow 2 gives cno1 to k1 and then
    // cno2 to k2, 18 fields in all.
    static const char *const stems[] = {"cno", "getdate", "state", "sunit", "man", "sno", "sname", "num", "k"};
    RtfDataSet set;
    set.name = QStringLiteral("dstSampleReg");
    // Below 1 the set has no field and no row.
    if (perRow < 1)
        return set;
    for (int slot = 1; slot <= perRow; ++slot)
        for (const char *stem : stems)
            set.fields << QLatin1String(stem) + QString::number(slot);
    const int width = int(std::size(stems));
    // Sample k lands in row k / perRow at columns slot x 9 to slot x 9 + 8, e.g. with perRow 3
    // sample 4 fills row 1, columns 9 to 17; a new blank row starts at every slot 0.
    for (int k = 0; k < samples.size(); ++k) {
        const int slot = k % perRow;
        if (slot == 0)
            set.rows << QStringList(set.fields.size(), QString());
        const RegisteredSample &s = samples[k];
        // Values follow the order of stems; a kept sample prints "√", any other prints empty text.
        const QStringList values{s.proxyNo, s.getDate,    s.state,  s.company,
                                 s.getter,  s.sampleNo,   s.sampleName, s.amount,
                                 s.kept ? QStringLiteral("√") : QString()};
        for (int f = 0; f < width; ++f)
            set.rows.last()[slot * width + f] = values[f];
    }
    return set;
}

void ShowSampleRegistTable(const QString &prefix, const QString &fromNo, const QString &toNo, int perRow)
{
    // An invalid perRow is only logged, and no document is generated.
    if (perRow < 1) {
        Mylog::WriteQuietly(QStringLiteral("样品登记表每行样品数无效：%1").arg(perRow), QStringLiteral("ReportError"));
        return;
    }
    QList<RegisteredSample> samples;
    QSqlQuery q;
    // The bounds are bound as the texts prefix + fromNo and prefix + toNo, and SampleNo is
    // compared with them by the database; matching rows come in AutoID order.
    if (dmPublic
        && dmPublic->OpenQuery(
            q,
            QStringLiteral("select a.CheckProxyNo, a.ProxyCompany, a.SampleState, a.GetDate, a.IsKeepSample, "
                           "a.Getter, b.SampleNo, b.SampleName, b.SampleNum from T_CheckProxy a, T_CheckProxySample b "
                           "where a.CheckProxyID = b.CheckProxyID and b.SampleNo >= ? and b.SampleNo <= ? "
                           "order by b.AutoID"),
            true, {prefix + fromNo, prefix + toNo})) {
        while (q.next()) {
            // An unparsable GetDate prints as empty text.
            const auto got = DateText::Parse(q.value(QStringLiteral("GetDate")).toString());
            samples << RegisteredSample{q.value(QStringLiteral("CheckProxyNo")).toString(),
                                        got ? DateText::FormatDate(got->date()) : QString(),
                                        q.value(QStringLiteral("SampleState")).toString(),
                                        q.value(QStringLiteral("ProxyCompany")).toString(),
                                        q.value(QStringLiteral("Getter")).toString(),
                                        q.value(QStringLiteral("SampleNo")).toString(),
                                        q.value(QStringLiteral("SampleName")).toString(),
                                        q.value(QStringLiteral("SampleNum")).toString(),
                                        q.value(QStringLiteral("IsKeepSample")).toInt() != 0};
        }
    }
    // With no sample, or a failed statement, the sheet is still generated with its fields and no
    // rows.
    RtfTemplate filler;
    filler.addDataSet(SampleRegRecords(samples, perRow));
    GenerateWordDocument(QStringLiteral("SampleRegist"), QStringLiteral("SampleRegist"), filler);
}

// ---- the check report

void ShowRpGCCheckReport(const QString &id, const QString &reportNo, bool byProxy)
{
    // id is looked up as an entrustment number in both modes; without byProxy it is also the
    // FoodCheckID, with it the CheckProxyNo of the records.
    const QVariantList key{id};
    // The entrustment of that number in both modes; without one its fields print "───".
    const ProxyDocRow proxy = proxyDocFirstRow(ProxyDocEntrustByNo, key);
    RtfTemplate filler;
    // marked passes values through EmptyFieldMark; plain sets them unchanged.
    auto marked = [&](const char *name, const QString &value) {
        filler.setVariable(QLatin1String(name), EmptyFieldMark(value));
    };
    auto plain = [&](const char *name, const QString &value) { filler.setVariable(QLatin1String(name), value); };
    for (const char *name : {"Spec", "Mark", "ProxyCompany", "CheckProxyNo", "ProxyAddr", "ProxyTel", "ProxyLinkMan",
                             "ProxyZip"})
        marked(name, proxy.value(QString::fromLatin1(name).toLower()));
    // Give joins the project and advice fields with a space between.
    marked("Give", proxy.value(QStringLiteral("giveproject")) + QLatin1Char(' ') + proxy.value(QStringLiteral("giveadvice")));

    RtfDataSet records;
    ProxyDocRow record;
    // Without byProxy one food check gives the records, the record row and the sample lists; its
    // check unit name comes from T_CHECKUNIT by the record's farmid and stays empty when not
    // found.
    if (!byProxy) {
        records = proxyDocDataSet(QStringLiteral("qryRecord"),
                                  QStringLiteral("select * from T_FoodCheck where FoodCheckID = ? order by BillNo"), key);
        record = proxyDocFirstRow(QStringLiteral("select * from T_FoodCheck where FoodCheckID = ?"), key);
        QString unit;
        if (dmPublic)
            dmPublic->GetFieldValue(QStringLiteral("select CheckUnit from T_CHECKUNIT where CheckUnitID = ?"),
                                    QStringLiteral("CheckUnit"), unit, {record.value(QStringLiteral("farmid"))});
        marked("CheckUnit", unit);
        plain("SampleNameList", record.value(QStringLiteral("samplename")));
        plain("SampleNoList", record.value(QStringLiteral("billno")));
        plain("SampleNumList", record.value(QStringLiteral("sampleamount")));
        plain("CheckProject",
              proxyDocTexts(QStringLiteral("select CheckProject from T_FoodCheckItem where FoodCheckID = ? order by OrderNo"),
                            QStringLiteral("CheckProject"), {}, key)
                  .join(QLatin1Char(',')));
    } else {
        records = proxyDocDataSet(QStringLiteral("qryRecord"), ProxyDocRecords, key);
        // With byProxy the record row is the first food check of that number by BillNo and rowid,
        // the same as the first row of records.
        record = proxyDocFirstRow(ProxyDocRecords, key);
        marked("CheckUnit", proxy.value(QStringLiteral("checkunit")));
        marked("SampleNameList",
               JoinValues(proxyDocTexts(ProxyDocRecords, QStringLiteral("SampleName"), {}, key), 0, QStringLiteral(",")));
        marked("SampleNoList",
               JoinValues(proxyDocTexts(ProxyDocRecords, QStringLiteral("BillNo"), {}, key), 5, QStringLiteral(", ")));
        marked("SampleNumList", JoinValues(proxyDocTexts(ProxyDocRecords, QStringLiteral("SampleAmount"),
                                                         QStringLiteral("-"), key),
                                           0, QStringLiteral(",")));
        QStringList projects;
        // The project list comes from the detail items of the entrustment found by number, through
        // its checkproxyid; with no entrustment that id is empty and so is the list.
        for (const ProxyItem &item : proxyDocItems(proxy.value(QStringLiteral("checkproxyid"))))
            projects << item.project;
        plain("CheckProject", projects.join(QLatin1Char(',')));
    }
    // By entrustment the first of its records gives the standard and every other field.
    marked("ResultStandard", record.value(QStringLiteral("resultstandard")));
    for (const char *name : {"SampleState", "Company", "InspectedTel", "InspectedAddr", "InspectedLinkman",
                             "SampleAdress", "CheckClass", "SONGJIANBASENUM", "SONGJIANDATE", "Dev", "NotStd",
                             "Uncertain", "Others", "SampleGetter", "CheckProjectMemo", "Remark"})
        marked(name, record.value(QString::fromLatin1(name).toLower()));
    marked("ProduceDate", proxyDocProduceDate(record));
    plain("ReportNo", reportNo);
    // A verdict typed or imported as a quoted literal prints bare.
    QString verdict = record.value(QStringLiteral("checkverdict"));
    // Every single and double quote is removed, wherever it stands.
    verdict.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    // The placeholder text "<检测结论>" prints as a single space.
    plain("Verdict", verdict == QStringLiteral("<检测结论>") ? QStringLiteral(" ") : verdict);
    // These six print unmarked, empty when missing.
    for (const char *name : {"weave", "Assessor", "Ratifier", "weaveDate", "AssessorDate", "RatifierDate"})
        plain(name, record.value(QString::fromLatin1(name).toLower()));

    filler.addDataSet(records);
    // Item rows join each item to its verdict name; by entrustment they cover every food check of
    // that number, otherwise the one check.
    filler.addDataSet(byProxy
                          ? proxyDocDataSet(QStringLiteral("qryItems"),
                                            ProxyDocItemColumns
                                                + QStringLiteral("fi.FoodCheckID in (select FoodCheckID from "
                                                                 "T_FoodCheck where CheckProxyNo = ?) order by fi.OrderNo"),
                                            key)
                          : proxyDocDataSet(QStringLiteral("qryItems"),
                                            ProxyDocItemColumns + QStringLiteral("fi.FoodCheckID = ? order by fi.OrderNo"),
                                            key));
    GenerateWordDocument(QStringLiteral("GCCheckReport"), QStringLiteral("GCCheckReport"), filler);
}

// ---- the consignment form

RtfDataSet ConsignItems(const QList<ProxyItem> &items)
{
    // Twelve slots per row: fields CheckProjectA to CheckProjectL, then CheckStandardA to
    // CheckStandardL, 24 in all.
    const QString letters = proxyDocLetters();
    const int perRecord = int(letters.size());
    RtfDataSet set;
    set.name = QStringLiteral("dstConsignItem");
    for (QChar letter : letters)
        set.fields << QStringLiteral("CheckProject") + letter;
    for (QChar letter : letters)
        set.fields << QStringLiteral("CheckStandard") + letter;
    // One blank row is added up front so an empty item list still yields a row, which is why a new
    // row starts only at slot 0 past the first item.
    set.rows << QStringList(set.fields.size(), QString());
    for (int i = 0; i < items.size(); ++i) {
        // Item i lands in row i / 12 at columns slot and 12 + slot, e.g. item 13 fills row 1,
        // columns 1 and 13.
        const int slot = i % perRecord;
        if (slot == 0 && i > 0)
            set.rows << QStringList(set.fields.size(), QString());
        set.rows.last()[slot] = EmptyFieldMark(items[i].project);
        set.rows.last()[perRecord + slot] = EmptyFieldMark(items[i].standard);
    }
    return set;
}

void ShowCheckConsign(const QString &checkProxyID, const QString &checkUnitID)
{
    bool found = false;
    const QVariantList key{checkProxyID};
    const ProxyDocRow proxy = proxyDocFirstRow(ProxyDocEntrustByID, key, &found);
    if (!found)
        return;
    RtfTemplate filler;
    auto marked = [&](const QString &name, const QString &value) { filler.setVariable(name, EmptyFieldMark(value)); };
    // Each name is looked up in lower case and printed through EmptyFieldMark.
    for (const char *name :
         {"CheckProxyNo", "ProxyCompany", "ProxyTel", "ProxyAddr", "ProxyFax", "ProxyLinkman", "ProxyZip", "Company",
          "CompanyAddr", "Producer", "ProducerAddr", "SampleState", "SamplePackage", "Spec", "Mark", "Level",
          "SampleStore", "SampleDeal", "Getter", "GetDate", "CheckType", "CheckStandard", "GiveProject", "GiveAdvice",
          "Result", "ResultStandard", "PayWay", "ReportNum", "PayDate", "Descript"})
        marked(QLatin1String(name), proxy.value(QString::fromLatin1(name).toLower()));
    marked(QStringLiteral("VPd"), proxy.value(QStringLiteral("validperiod")));
    marked(QStringLiteral("ProduceDate"), proxyDocProduceDate(proxy));
    // An isquick that is empty or not a number reads as 0 and prints "否".
    filler.setVariable(QStringLiteral("IsQuick"), proxy.value(QStringLiteral("isquick")).toInt() != 0
                                                      ? QStringLiteral("是")
                                                      : QStringLiteral("否"));
    // The fee gets "￥" only when it is not blank, parses as a number and is not zero; "120" prints
    // "￥120", while "0", "abc" or blank go through EmptyFieldMark, and the untrimmed text is what
    // prints.
    const QString fee = proxy.value(QStringLiteral("checkfee"));
    const std::optional<double> feeValue = NumberText::toDouble(fee.trimmed());
    filler.setVariable(QStringLiteral("CheckFee"), !fee.trimmed().isEmpty() && feeValue && *feeValue != 0
                                                       ? QStringLiteral("￥") + fee
                                                       : EmptyFieldMark(fee));
    marked(QStringLiteral("SampleNameList"),
           JoinValues(proxyDocTexts(ProxyDocSamples, QStringLiteral("SampleName"), {}, key), 0, QStringLiteral(",")));
    marked(QStringLiteral("SampleNoList"),
           JoinValues(proxyDocTexts(ProxyDocSamples, QStringLiteral("SampleNo"), {}, key), 0, QStringLiteral(",")));
    marked(QStringLiteral("SampleNumList"),
           JoinValues(proxyDocTexts(ProxyDocSamples, QStringLiteral("SampleNum"), QStringLiteral("-"), key), 0,
                      QStringLiteral(",")));
    // A missing check unit leaves all six unit fields empty before marking.
    const ProxyDocRow unit =
        proxyDocFirstRow(QStringLiteral("select * from T_CHECKUNIT where CheckUnitID = ?"), {checkUnitID});
    for (const char *name : {"CheckUnit", "Address", "Zip", "Tel", "Fax", "EMail"})
        marked(QLatin1String(name), unit.value(QString::fromLatin1(name).toLower()));
    // Items come from T_CheckProxyDetails in OrderNo order.
    filler.addDataSet(ConsignItems(proxyDocItems(checkProxyID)));
    GenerateWordDocument(QStringLiteral("Consign"), QStringLiteral("CheckConsign"), filler);
}

}  // namespace reportslib
