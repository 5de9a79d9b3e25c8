#pragma once
// Fills T_VRESULT of a program folder's database with generated pesticide results, for measurements on a station
// that has worked for years. Every column of the table gets a value fitting its name and declared type, so the
// generator follows the schema as it is.
#include <QString>

namespace VResultGenerator {
// Appends `rows` rows (about one in ten unsent) to the database file; throws std::runtime_error on failure.
void Fill(const QString &databaseFile, int rows);
// Adds an unlocked user without a password (the password-free login and market mode pick it by code or id).
void AddUser(const QString &databaseFile, const QString &id, const QString &code, const QString &name);
}  // namespace VResultGenerator
