#pragma once
// Fills T_VRESULT of a program folder's database with generated pesticide results, for measurements on a station
// that has worked for years. Every column of the table gets a value fitting its name and declared type, so the
// generator follows the schema as it is.
#include <QString>

#include <functional>
#include <string>

namespace VResultGenerator {
// Appends `rows` rows (about one in ten unsent) to the database file; throws std::runtime_error on failure.
// Species, origins, checkers and companies cycle through the sets AddDictionaries writes, instrument types
// through the real provider codes; one result every 97 seconds from 2019-01-01.
void Fill(const QString &databaseFile, int rows);

// The values of one result that a station's history decides. A text left empty gives its column the value that
// fits its name and type, as for every column not named here; dates without a value of their own take timeDo.
struct Result {
    std::string timeDo;  // "yyyy-MM-dd hh:mm:ss"
    std::string sampleNo, guid, channel, specialsId, placeId, userId, checkUnit, company, companyType, provider;
    std::string uploadDate;
    bool noUploadDate = false;  // UPLOADDATE NULL: never stamped by an upload
    double rate = 0;
    bool sent = true;
};
// Appends `rows` results whose values `make` gives, row by row in insertion order.
void Fill(const QString &databaseFile, int rows, const std::function<void(int row, Result &)> &make);
// The dictionaries the results name: 20 little kinds, 300 species, 200 origins (a fifth abroad), 20 checkers.
void AddDictionaries(const QString &databaseFile);
inline constexpr int SpeciesCount = 300;
inline constexpr int PlaceCount = 200;
inline constexpr int CheckerCount = 20;
inline constexpr int CompanyCount = 300;
// Adds an unlocked user without a password (the password-free login and market mode pick it by code or id).
void AddUser(const QString &databaseFile, const QString &id, const QString &code, const QString &name);
}  // namespace VResultGenerator
