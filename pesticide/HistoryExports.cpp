#include "pesticide/HistoryExports.h"

#include "foundation/query/ListWordDocument.h"

#include "foundation/settings/Clock.h"
#include "foundation/data/ExcelExchange.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/query/QueryListModel.h"
#include "pesticide/ResultHistory.h"
#include "platform/DurableFile.h"
#include "platform/Presenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace HistoryExports {

namespace {

// A sheet of listed rows: (field, label) pairs read from the list by name.
StatTable listedSheet(QueryListModel &list, const QList<QPair<QString, QString>> &columns)
{
    StatTable t;
    for (const auto &c : columns) {
        t.fields << c.first;
        t.labels << c.second;
    }
    list.fetchAll();
    for (int row = 0; row < list.fetchedCount(); ++row) {
        QVariantList values;
        for (const auto &c : columns)
            values << list.value(row, c.first);
        t.rows << values;
    }
    if (!list.lastError().text().isEmpty())
        Mylog::WriteQuietly(list.lastError().text(), QStringLiteral("DBError"));
    return t;
}

QString historyTempFolder()
{
    const QString folder = MyApp::AppPath() + QStringLiteral("TMP/");
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

StatTable CheckDataSheet(QueryListModel &list)
{
    return listedSheet(list, {{QStringLiteral("VresultID"), QStringLiteral("农残检测结果编号")},
                              {QStringLiteral("SpecialsID"), QStringLiteral("果蔬品种编号")},
                              {QStringLiteral("UserID"), QStringLiteral("检测员")},
                              {QStringLiteral("CHECKUNIT"), QStringLiteral("检测单位")},
                              {QStringLiteral("RATE"), QStringLiteral("抑制率")},
                              {QStringLiteral("TIMEDO"), QStringLiteral("送检时间")},
                              {QStringLiteral("UPLOADDATE"), QStringLiteral("上传时间")},
                              {QStringLiteral("PRODUCER"), QStringLiteral("生产单位编号")},
                              {QStringLiteral("BARCODE"), QStringLiteral("条形码")},
                              {QStringLiteral("ProducePlaceID"), QStringLiteral("产地编号")},
                              {QStringLiteral("COMPANY"), QStringLiteral("被检单位")}});
}

StatTable CheckResultSheet(QueryListModel &list)
{
    return listedSheet(list, {{QStringLiteral("Specials"), QStringLiteral("品名")},
                              {QStringLiteral("RATE"), QStringLiteral("抑制率")},
                              {QStringLiteral("TIMEDO"), QStringLiteral("送检时间")},
                              {QStringLiteral("COMPANY"), QStringLiteral("被检单位")},
                              {QStringLiteral("BARCODE"), QStringLiteral("条形码")},
                              {QStringLiteral("PRODUCEDATE"), QStringLiteral("生产日期")},
                              {QStringLiteral("PRODUCER"), QStringLiteral("生产单位编号")},
                              {QStringLiteral("ProducePlace"), QStringLiteral("产地")},
                              {QStringLiteral("CHECKUNIT"), QStringLiteral("检测单位")},
                              {QStringLiteral("UserName"), QStringLiteral("检测员")},
                              {QStringLiteral("UPLOADDATE"), QStringLiteral("上传日期")}});
}

StatTable SummarySheet(const QueryCondition &remembered, double threshold)
{
    const QString company = QStringLiteral("coalesce(nullif(T_VRESULT.COMPANY, ''), '空')");
    StatTable t;
    t.fields << QStringLiteral("Specials");
    t.labels << QStringLiteral("品名");

    QStringList companies;
    QSqlQuery q(dmPublic->adoConn());
    if (TdmPublic::ExecBound(q, QStringLiteral("SELECT DISTINCT ") + company + QStringLiteral(" AS com FROM ") +
                                    ResultHistory::Joins() + remembered.where() +
                                    QStringLiteral(" ORDER BY com LIMIT %1").arg(SummaryCompanyLimit),
                             remembered.values()))
        while (q.next())
            companies << q.value(0).toString();
    QHash<QString, int> column;
    for (const QString &c : companies) {
        column.insert(c, int(t.fields.size()));
        for (const char *part : {"(合格)", "(不合格)", "(总数)", "(合格率%)"}) {
            t.fields << c + QString::fromUtf8(part);
            t.labels << c + QString::fromUtf8(part);
        }
    }

    QVariantList values{threshold, threshold};
    values += remembered.values();
    QSqlQuery counts(dmPublic->adoConn());
    if (!TdmPublic::ExecBound(
            counts,
            QStringLiteral("SELECT coalesce(s.Specials, T_VRESULT.SpecialsID, '') AS sp, ") + company +
                QStringLiteral(" AS com, sum(case when T_VRESULT.RATE < ? then 1 else 0 end), "
                               "sum(case when T_VRESULT.RATE >= ? then 1 else 0 end), count(*) FROM ") +
                ResultHistory::Joins() + remembered.where() + QStringLiteral(" GROUP BY sp, com ORDER BY sp"),
            values)) {
        Mylog::WriteQuietly(counts.lastError().text(), QStringLiteral("DBError"));
        return t;
    }
    QHash<QString, int> rowOf;
    while (counts.next()) {
        const QString species = counts.value(0).toString();
        const auto col = column.constFind(counts.value(1).toString());
        if (col == column.cend())
            continue;  // beyond the companies the sheet holds
        if (!rowOf.contains(species)) {
            rowOf.insert(species, int(t.rows.size()));
            QVariantList row{species};
            for (int c = 0; c < companies.size(); ++c)
                row << 0 << 0 << 0 << QStringLiteral("0");
            t.rows << row;
        }
        QVariantList &row = t.rows[rowOf.value(species)];
        const int passed = counts.value(2).toInt(), failed = counts.value(3).toInt(), all = counts.value(4).toInt();
        row[*col] = passed;
        row[*col + 1] = failed;
        row[*col + 2] = all;
        row[*col + 3] = all > 0 ? QString::asprintf("%.2f", passed * 100.0 / all) : QStringLiteral("0");
    }
    return t;
}

QString ExportWorkbook(QueryListModel &list, const QueryCondition &remembered, double threshold)
{
    StatTableModel data, results, summary;
    data.setTable(CheckDataSheet(list));
    results.setTable(CheckResultSheet(list));
    summary.setTable(SummarySheet(remembered, threshold));
    return ExportDataSetsToExcel(QList<QAbstractItemModel *>{&data, &results, &summary},
                                 {QStringLiteral("检测数据"), QStringLiteral("检测结果"), QStringLiteral("结果汇总")});
}

QString ExportWord(QueryListModel &list, const QStringList &variables)
{
    return ListWordDocument::Save(list, QStringLiteral("result.rtf"), QStringLiteral("Vresult"), variables);
}

QString ExportText(QueryListModel &list, const std::function<void(int, int)> &progress)
{
    if (!MyApp::AskYesNo(QStringLiteral("确定文本形式导出当前检测数据")))
        return {};
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QString temp = historyTempFolder() + QStringLiteral("resulttxt") + stamp + QStringLiteral(".txt");
    QString written;
    try {
        const QByteArray bytes = ResultHistory::TextExport(list);
        if (progress)
            progress(list.fetchedCount(), list.fetchedCount());
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the text file");
        file.close();
        MyApp::ShowInfo(QStringLiteral("导出完毕"));
        FileRequest request;
        request.filter = QStringLiteral("文本检测数据(*.txt)|*.txt");
        request.fileName = QStringLiteral("resulttxt") + stamp;
        request.defaultExt = QStringLiteral("txt");
        QString chosen = Presenter::current().saveFileName(request);
        if (!chosen.isEmpty()) {
            if (!chosen.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
                chosen += QStringLiteral(".txt");
            // Written whole under the chosen name, replacing a file already there.
            if (DurableFile::Write(chosen, bytes))
                written = chosen;
        }
    } catch (const std::exception &) {
        // The export ends silently.
    }
    QFile::remove(temp);
    return written;
}

}  // namespace HistoryExports
