#pragma once
// The market reports: the yearly statistics of purchase certificates and tickets per goods class or name (with a
// chart), the fee statistics per day of a month or per month of a year (previewed or written as a workbook), the
// certificate and ticket list, and the stall access card of one seller. They read the market's own tables, which
// another program fills.
#include "platform/ReportDocument.h"

#include <QRectF>

namespace reportslib {

namespace ReportName {
inline const QString MarketCT = QStringLiteral("frrptMarketCT");
inline const QString Fee = QStringLiteral("frrptFee");
inline const QString Ticket = QStringLiteral("frrptTicket");
inline const QString CardTicket = QStringLiteral("frRpCardTicket");
}  // namespace ReportName

// The placeholders of the fee report's column header, data row and sum row (mm, within the printable width; y
// within the band). The fee-type columns share the width of LineW and take their places from the others.
namespace FeeLayout {
inline const QRectF MemoH1{0, 0, 30, 16};   // header cell "收费日期"
inline const QRectF LineH{30, 0, 200, 8};   // one header line over the fee-type columns
inline const QRectF LineW{30, 16, 200, 0};  // the width of all fee-type columns
inline const QRectF MemoD1{0, 0, 30, 8};    // data cell of the date
inline const QRectF MemoE1{0, 0, 30, 8};    // sum cell "合计"
}  // namespace FeeLayout

// The market's name: the check unit of the first Market row; empty when there is none.
QString MarketName();

// mode 0: per goods class; mode 1: per goods name of greatKind; another mode: the empty table.
void ShowRpMarketCT(int mode, const QString &greatKind, const QString &year);
// mode 1: per day of the month period "yyyy-M"; mode 2: per month of the year period "yyyy". toExcel writes the
// workbook "收费统计" instead of the preview.
void ShowRpMarketFee(int mode, const QString &period, bool toExcel);
// condition: a SQL condition of the caller over CardAndTicket as ct, T_UseUnit as u and Client as c.
void ShowRpMarketTicket(const QString &condition);
void ShowRpCardTicket(const QString &sellerName);

}  // namespace reportslib
