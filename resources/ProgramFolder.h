#pragma once
#include <QString>

// Lays out a program folder: the working folders, the default settings files and templates, and a database made
// from the schema of every subsystem with the rows a new installation needs. Existing files are left alone.
namespace ProgramFolder {
// Throws std::runtime_error with the reason when the folder or the database cannot be made.
void Layout(const QString &folder);
// Makes a new database file from the embedded schema (the file must not exist).
void CreateDatabase(const QString &file);
}  // namespace ProgramFolder
