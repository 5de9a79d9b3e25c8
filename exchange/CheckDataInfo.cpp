/*
 * Builds the check_data_info text for one result row. pesticide or foodCheck first reads the row
 * into Values, with every field already escaped, and Build then places those fields between the
 * fixed pieces. column raises AppError for a missing column, date raises it for an unreadable
 * date, and pesticide raises it for a rate that is not a number. When any of these throws, no
 * partial document is returned.
 */
#include "exchange/CheckDataInfo.h"

#include "exchange/UploadPackage.h"
#include "foundation/settings/AppError.h"
#include "foundation/text/DateText.h"

#include <QVariant>

namespace {

QVariant column(const QSqlRecord &row, const char *name)
{
    const int i = row.indexOf(QLatin1String(name));
    // A missing column is an error rather than an invalid value, so a changed selection shows up
    // at once instead of leaving an element empty.
    if (i < 0)
        throw AppError(QStringLiteral("上传数据缺少字段 %1").arg(QLatin1String(name)));
    return row.value(i);
}

// A value as its plain text (numbers in the general form), escaped for an element.
QString text(const QSqlRecord &row, const char *name)
{
    return CheckDataInfo::Escape(UploadPackage::ValueText(column(row, name), false));
}

QString date(const QSqlRecord &row, const char *name)
{
    const QVariant value = column(row, name);
    // Null and unparseable dates are both refused. Only the day part of the moment is written.
    const auto moment = value.isNull() ? std::nullopt : DateText::Parse(value.toString());
    if (!moment)
        throw AppError(QStringLiteral("检测日期 '%1' 无法识别").arg(value.toString()));
    return moment->toString(QStringLiteral("yyyy-MM-dd"));
}

QString element(const QString &name, const QString &value)
{
    // element does not escape; its callers pass text that is already escaped.
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
}

struct Values {
    QString siteName, checker, date, smallType, name, traceCode, sampleNo, value, analysis, unit, producer;
};

Values pesticide(const QSqlRecord &row, double threshold)
{
    const QVariant rate = column(row, "RATE");
    bool isNumber = false;
    const double r = rate.toDouble(&isNumber);
    // Null is checked separately because a null value is not taken as a rate.
    if (rate.isNull() || !isNumber)
        throw AppError(QStringLiteral("抑制率 '%1' 不是数值").arg(rate.toString()));
    return {text(row, "CHECKUNIT"),  text(row, "UserName"),  date(row, "TIMEDO"),
            text(row, "specialskind"), text(row, "Specials"), text(row, "BARCODE"),
            text(row, "SampleNo"),   text(row, "RATE"),
            r < threshold ? QStringLiteral("合格") : QStringLiteral("不合格"),
            text(row, "COMPANY"),    text(row, "PRODUCER")};
}

Values foodCheck(const QSqlRecord &row)
{
    const QVariant verdict = column(row, "VerdictID");
    // CheckUser fills both the site name and the checker.
    return {text(row, "CheckUser"),  text(row, "CheckUser"),  date(row, "CheckDate"),
            text(row, "LittleKind"), text(row, "SampleName"), text(row, "BatchNo"),
            text(row, "billNo"),     text(row, "ResultValue"),
            !verdict.isNull() && verdict.toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0"),
            text(row, "Company"),    text(row, "Producer")};
}

}  // namespace

namespace CheckDataInfo {

QString Escape(const QString &text)
{
    QString out;
    // Each character maps to at least itself, so the input size is a lower bound for the reserve.
    // Quotes stay as they are, which element text allows.
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QString Build(RowKind kind, const QSqlRecord &row, const QString &stationID, double passThreshold)
{
    const Values v = kind == RowKind::Pesticide ? pesticide(row, passThreshold) : foodCheck(row);
    // stationID is escaped here because it does not come from the row. The checker is written by
    // hand rather than with element() to keep the blank in "</checker >".
    return QStringLiteral("<check_data_info>") + element(QStringLiteral("check_site_code"), Escape(stationID)) +
           element(QStringLiteral("check_site_name"), v.siteName) +
           QStringLiteral("<checker>") + v.checker + QStringLiteral("</checker >") +
           QStringLiteral("<instrument_producer>上海Veltro科技</instrument_producer>"
                          "<instrument_model>多功能检测仪器</instrument_model>"
                          "<instrument_no>VT10000121</instrument_no>") +
           QStringLiteral("<detail>") + element(QStringLiteral("check_date"), v.date) +
           element(QStringLiteral("agri_small_type"), v.smallType) + element(QStringLiteral("agri_name"), v.name) +
           element(QStringLiteral("trace_code"), v.traceCode) + QStringLiteral("<auth_variety>0</auth_variety>") +
           element(QStringLiteral("sample_no"), v.sampleNo) + element(QStringLiteral("check_value"), v.value) +
           QStringLiteral("<check_standard>1</check_standard>") + element(QStringLiteral("check_analysis"), v.analysis) +
           QStringLiteral("<monitor>1</monitor>") + element(QStringLiteral("check_unit"), v.unit) +
           element(QStringLiteral("producer"), v.producer) +
           QStringLiteral("<card_no>0</card_no><type_status>0</type_status></detail></check_data_info>");
}

}  // namespace CheckDataInfo
