#pragma once
// The database schemas that earlier builds laid out (tests/support/schemas), kept unchanged so that the upgrade is
// tested against what stations hold.
#include "foundation/data/SchemaUpgrade.h"

#include <QString>
#include <QStringList>

namespace EarlierSchemas {
// The file names, oldest first.
QStringList Names();
// One schema as the single part the upgrade and CreateDatabase-like helpers take.
QList<SchemaUpgrade::Part> Schema(const QString &name);
// Makes the database file `file` (which must not exist) from an earlier schema, as that build laid it out (WAL,
// unstamped), then runs `stationSql`: what the station wrote since. Throws std::runtime_error on failure.
void MakeDatabase(const QString &file, const QString &name, const QByteArray &stationSql = {});
}  // namespace EarlierSchemas
