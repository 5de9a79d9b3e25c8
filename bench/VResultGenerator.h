#pragma once
// Fills T_VRESULT of a program folder's database with generated pesticide results, for measurements on a station
// that has worked for years. Every column of the table gets a value fitting its name and declared type, so the
// generator follows the schema as it is.
#include <QString>

namespace VResultGenerator {
// Appends `rows` rows (about one in ten unsent) to the database file; throws std::runtime_error on failure.
// Species, origins, checkers and companies cycle through the sets AddDictionaries writes, instrument types
// through the real provider codes; one result every 97 seconds from 2019-01-01.
void Fill(const QString &databaseFile, int rows);
// The dictionaries the results name: 20 little kinds, 300 species, 200 origins (a fifth abroad), 20 checkers.
void AddDictionaries(const QString &databaseFile);
inline constexpr int SpeciesCount = 300;
inline constexpr int PlaceCount = 200;
inline constexpr int CheckerCount = 20;
inline constexpr int CompanyCount = 300;
// Adds an unlocked user without a password (the password-free login and market mode pick it by code or id).
void AddUser(const QString &databaseFile, const QString &id, const QString &code, const QString &name);
}  // namespace VResultGenerator
