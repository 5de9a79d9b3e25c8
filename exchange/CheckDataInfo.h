#pragma once
// The check_data_info document the second service takes for one result row: one text, no declaration and no
// white space, the pieces in the service's fixed order. Element values are escaped (&, <, >); the fixed pieces
// stay exactly as the service expects them, including the blank in "</checker >".
#include <QSqlRecord>
#include <QString>

namespace CheckDataInfo {

enum class RowKind {
    Pesticide,  // a row of the result history's selection (T_VRESULT with species, little kind, place, user)
    FoodCheck,  // a row of the other-methods selection (one per item of a T_FoodCheck record)
};

// The document of `row`. Raises AppError when a column it needs is missing, the date cannot be read or a
// pesticide row has no rate. `passThreshold`: a rate below it passes ("合格"), at or above it fails ("不合格").
QString Build(RowKind kind, const QSqlRecord &row, const QString &stationID, double passThreshold);

// Element text: &, < and > escaped.
QString Escape(const QString &text);

}  // namespace CheckDataInfo
