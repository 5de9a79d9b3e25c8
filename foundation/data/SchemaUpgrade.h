#pragma once
// Brings a database made by an earlier build up to the schema of the running build. The schema is every
// subsystem's schema.sql (embedded by resources/ in subsystem order); the target is built from it in an in-memory
// database and compared with the station's file. Changes are additive only: missing tables, columns, indexes,
// triggers and views are created and missing seed rows inserted, all in one transaction; nothing is dropped,
// renamed or retyped. A difference that would need that is reported, left alone, and caught by a test of the
// build. An up-to-date database carries the schema's stamp in PRAGMA user_version, so its check is one read.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace SchemaUpgrade {

struct Part {
    QString name;  // for messages: "1-foundation.sql"
    QByteArray sql;
};

// The running build's schema. Empty when the program was linked without the embedded schema.
QList<Part> EmbeddedSchema();

// The value an up-to-date database holds in PRAGMA user_version (never 0, the value of an unstamped file).
int Stamp(const QList<Part> &schema);

struct Plan {
    QStringList statements;  // the additive steps, in the order they run
    QStringList conflicts;   // differences that only a drop, rename, retype or reorder would mend
};

// Compares the database with the schema; false with the reason when the schema or the database cannot be read.
bool Compare(sqlite3 *db, const QList<Part> &schema, Plan *plan, QString *error);

// Runs the plan, inserts the schema's seed rows the database lacks (matched by primary key, else by every
// column; a station's own rows are never touched) and stamps the file, in one transaction. Returns true when the
// database is up to date; false with the SQLite text in `error` and the database exactly as it was. `conflicts`
// receives what was left alone. A database that already carries the stamp is only read.
bool Upgrade(sqlite3 *db, const QList<Part> &schema, QString *error, QStringList *conflicts = nullptr);

}  // namespace SchemaUpgrade
