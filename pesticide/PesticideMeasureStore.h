#pragma once
// The calibrations of T_PesticideMeasure: one row per pesticide, found by its name (compared without regard to
// case, as the column is NOCASE).
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

struct PesticideMeasureRow {
    int no = 0;              // PesticideMeasureNo; 0 for a row not stored yet
    QString name;            // PesticideName
    QVariant stdValue;       // StdValue (ppm); null when empty
    QVariant density;        // Density (ppm)
    QVariant rate;           // MeasureRate (%)
    QVariant temperature;    // MeasureTemperature (°C)
    QVariant humidity;       // MeasureHumidity (%)
    QDate time;              // MeasureTime
};

namespace PesticideMeasureStore {
enum class Lookup { Found, Missing, Failed };
// The row of that name (Found), none (Missing), or a failing statement (Failed, logged under "ExecSQLError").
Lookup Find(const QString &name, PesticideMeasureRow &row);
bool Insert(PesticideMeasureRow &row);
// Overwrites the numbers of the row of row.name (not its date).
bool UpdateByName(const PesticideMeasureRow &row);
}  // namespace PesticideMeasureStore
