#pragma once
// The food-check records that instruments hand over finished, stored without an entry form: one T_FoodCheck row
// with one T_FoodCheckItem row for each Optizen photometer reading, QELD-10 stored record and ANC datagram. The
// record and its item are written together through FoodCheckStore or not at all; a refusal is logged under the
// instrument's category and nothing is stored.
//
// Every record: a new key, VerdictID 1, FarmID the first server's station ID, CheckUser the user's name,
// CheckType 1, CheckMethod "仪器检测", BillNo "J" + the two-digit year + a four-digit serial. The item's standard,
// standard value and (for QELD and ANC) unit come from the project dictionary; which columns the item gets
// depends on that lookup (a row found: standard, standard value and remark; none: the remark; the lookup failed:
// neither). Check times from instruments pass through DateText: a time that is no date stores nothing.
//
// After storing, the other-methods query shows the new rows: the selections below are what it is reopened on.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace InstrumentRecords {

// The key of the stored record; nothing when it was refused (the reason in `error`, and in the log).
std::optional<QString> StoreOptizenReading(const QString &checkProject, const QString &channel,
                                           const QString &checkData, const QString &unit, QString *error = nullptr);
std::optional<QString> StoreQELDRecord(const QString &checkProject, const QString &checkTime, const QString &sampleNo,
                                       double checkValue, QString *error = nullptr);
std::optional<QString> StoreANCRecord(const QString &checkProject, const QString &checkTime, const QString &sampleNo,
                                      const QString &checkValue, QString *error = nullptr);

// The next bill number of instrument records: "J" + yy + a four-digit serial.
QString NextBillNo(const QDate &today);

// A statement for the other-methods query with its bound values.
struct Selection {
    QString select;
    QVariantList values;
};
// Today's channel samples (the Optizen readings).
Selection OptizenRefresh(const QDate &today);
// The last three days with each item's project (the QELD-10 records).
Selection QELDRefresh(const QDate &today);
// The records of the given keys (the ANC results of one burst).
Selection ANCRefresh(const QStringList &keys);

}  // namespace InstrumentRecords
