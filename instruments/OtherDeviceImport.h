#pragma once
// The import of other pesticide testers' export files (workbooks, Access files) into T_VRESULT. Which column of
// the file feeds which field is configured per device in Equipments.ini: the section named by the device (the part
// of the menu label before "(") holds lines "target=source column"; [LoadAccess] names the Access table to read.
//
// The importer holds the policy: names the dictionaries do not know yet (species, users, production places,
// inspected companies) are added on the way; a row whose sample number, code, test time, species, company and rate
// all equal a stored row's is skipped as existing (a missing sample number or company never equals anything, so
// such rows import again); every value is bound. A row that cannot be written (a test time, production date or rate
// that does not read as one) ends the import by exception: the rows before it stay.
#include "foundation/data/ExcelExchange.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QVector>
#include <QString>
#include <utility>

class BulkStatement;

namespace OtherDevice {

struct DeviceLabel {
    QString name;  // before "("; empty when the label has none
    QString code;  // between "(" and the final ")": the provider type stored with every row
};
DeviceLabel ParseLabel(const QString &label);

// Target (as written) -> source column, in the order of the section.
using FieldMap = QList<std::pair<QString, QString>>;
FieldMap ReadFieldMap(const QString &deviceName);
// The Access table of a device ([LoadAccess] of Equipments.ini); empty when there is none.
QString AccessTable(const QString &deviceName);

// "yyyy-MM-dd hh:mm:ss", or "yyyy-MM-dd" at midnight; empty when the text is no date.
QString StoredTime(const QString &text);

struct Counts {
    int handled = 0;
    int imported = 0;
};
// "数据导入完毕，共有n条数据被导入;\r\nm条数据已经存在！"
QString FinalText(const Counts &counts);

// Rows written in one transaction. A crash loses at most the open group, and the same import again reports the
// stored groups' rows as existing; between groups other connections get their turn to write.
inline constexpr int RowsPerTransaction = 500;

class Importer
{
public:
    Importer(FieldMap map, QString code);
    // Imports the given rows of the file in order; throws AppError when a row cannot be written or a mapped column
    // is not in the file (then before any row is written).
    Counts Import(const TMemDataSet &file, const QList<int> &rows);

private:
    void importRow(const TMemDataSet &file, int row, BulkStatement &existing, BulkStatement &insert, Counts &counts);
    // The mapped text of a row; nullopt without a mapping.
    std::optional<QString> mapped(const TMemDataSet &file, int row, const char *target) const;
    QString speciesId(const QString &name);
    QString userId(const QString &name);
    QString checkUnit(const QString &text);
    QString findCheckUnit(const QString &text);
    QString placeId(const QString &name);
    void ensureCompany(const QString &name);
    QVariant producerAddress(const QString &producer);

    FieldMap map_;
    QString code_;
    QVector<int> sources_;  // the file's column of each mapping, found when an import starts
    // What this import has looked up or added already: a file names a few species, checkers, places and companies
    // many times. Only found or added keys are kept, so a failed addition is tried (and logged) again.
    QHash<QString, QString> species_, users_, units_, places_;
    QHash<QString, QVariant> addresses_;
    QSet<QString> companies_;
};

}  // namespace OtherDevice
