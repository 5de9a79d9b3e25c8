#pragma once
#include <QString>
#include <QStringList>

// Lays out a program folder: the working folders, the default settings files and templates, and a database made
// from the schema of every subsystem with the rows a new installation needs. Existing files are left alone. Every
// file and folder it makes is on the disk, whole, with its name, before it returns (DurableFile): a power cut
// during a layout leaves files that are whole or not there yet, and the next layout (each start runs one) adds the
// missing ones.
namespace ProgramFolder {
// Whether a new database gets the starter rows of the dictionaries (kinds, varieties, origins, company types,
// inspected companies, check units, check projects) that a station works with from its first day. Omitted only
// where the caller brings its own.
enum class StarterData { Include, Omit };
// Throws std::runtime_error with the reason when the folder or the database cannot be made. A database made by an
// earlier build is brought up to the embedded schema (without starter rows); the result lists the differences the
// upgrade left alone.
QStringList Layout(const QString &folder, StarterData starter = StarterData::Include);
// Makes a new database file from the embedded schema and the starter rows, whole or not at all (the file must not
// exist).
void CreateDatabase(const QString &file, StarterData starter = StarterData::Include);
// Brings an existing database file up to the embedded schema in one transaction (SchemaUpgrade); throws
// std::runtime_error with the SQLite text, the file unchanged, when that fails.
// New databases carry the mark of a station's (PRAGMA application_id), and the upgrade gives it to a station
// database of an earlier build; a file that is not a station database is never upgraded (the upgrade throws).
// Layout leaves a folder in use by a running program, such a file (an empty one included) and a read-only
// database as they are, with a note in its result: the program tells the operator at its start.
QStringList UpgradeDatabase(const QString &file);
}  // namespace ProgramFolder
