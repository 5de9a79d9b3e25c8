#pragma once
// The import of the Optizen 2120's Mecasys sheets as food-check records. Mecasys.ini in the program folder maps the
// sheet's columns onto the record (section "main") and its item (section "items"): each line "target=source" with
// sources joined by "+"; the texts of the sources are joined by single blanks. A line with an empty source or a
// column the sheet or the table does not have ends the map there; the values set so far stay.
//
// A row whose sample ("样品名称"), date and time ("日期" + " " + "时间") and item ("检测项目") equal a stored
// record's is a duplicate; any other row becomes a record with one item, written together or not at all. A row the
// table refuses (a value that does not fit its column) is logged and not counted as imported.
#include "foundation/data/ExcelExchange.h"
#include "foodcheck/FoodCheckRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace Mecasys {

using Map = QList<std::pair<QString, QStringList>>;  // target column, source columns
Map ReadMap(const QString &section);
// Sets the mapped columns of `row` from record `record` of the sheet; the message of a refused value, else empty.
QString ApplyMap(const Map &map, const TMemDataSet &sheet, int record, FoodCheckRow &row);

struct Counts {
    int rows = 0;
    int duplicates = 0;
    int refused = 0;
};
Counts Import(const TMemDataSet &sheet, const QList<int> &rows);
// "共有n条数据,成功导入m条,有d条数据重复导入！", and the refused rows when there are any.
QString FinalText(const Counts &counts);

}  // namespace Mecasys
