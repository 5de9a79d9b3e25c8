#pragma once
#include <QString>
#include <QStringList>

// Lays out a program folder: the working folders, the default settings files and templates, and a database made
// from the schema of every subsystem with the rows a new installation needs. Existing files are left alone.
namespace ProgramFolder {
// Throws std::runtime_error with the reason when the folder or the database cannot be made. A database made by an
// earlier build is brought up to the embedded schema; the result lists the differences the upgrade left alone.
// A folder in use by a running program, a file in the database's place that is not a station database (an empty
// one included) and a read-only database are left as they are, with a note in the result: the program tells the
// operator at its start.
QStringList Layout(const QString &folder);
// Makes a new station database file from the embedded schema, marked as ours (the file must not exist).
void CreateDatabase(const QString &file);
// Brings an existing station database up to the embedded schema in one transaction (SchemaUpgrade) and marks it;
// throws std::runtime_error with the SQLite text, the file unchanged, when that fails or when the file is not a
// station database.
QStringList UpgradeDatabase(const QString &file);
}  // namespace ProgramFolder
