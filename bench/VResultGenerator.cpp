/*
 * Fills a SQLite database file with generated rows for benchmarks: results in T_VRESULT, plus
 * users and dictionary rows. Fill reads the columns T_VRESULT actually has, builds one insert that
 * names all of them, and for each row lets a callback fill a Result. Each column is then bound
 * from that Result's field or, failing that, from a rule based on the column's name and declared
 * type. The two-argument Fill supplies a callback whose S, P and U ids match the ids
 * AddDictionaries creates. Every SQLite failure is turned into a std::runtime_error by check.
 */
#include "bench/VResultGenerator.h"

#include <QDateTime>
#include <QString>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <functional>

namespace {

struct Column {
    std::string name;
    std::string type;
    bool primaryKey = false;
};

// SQLITE_DONE and SQLITE_ROW are accepted along with SQLITE_OK, so the result of a step can be
// passed straight in. Any other code throws with SQLite's current message for that connection.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The columns whose texts a Result gives.
const std::pair<const char *, std::string VResultGenerator::Result::*> ResultTexts[] = {
    {"SPECIALSID", &VResultGenerator::Result::specialsId}, {"PRODUCEPLACEID", &VResultGenerator::Result::placeId},
    {"USERID", &VResultGenerator::Result::userId},         {"PROVIDERTYPE", &VResultGenerator::Result::provider},
    {"COMPANY", &VResultGenerator::Result::company},       {"CHANNEL", &VResultGenerator::Result::channel},
    {"CHECKUNIT", &VResultGenerator::Result::checkUnit},   {"ICTNAMES", &VResultGenerator::Result::companyType},
    {"VRESULTGUID", &VResultGenerator::Result::guid},      {"SAMPLENO", &VResultGenerator::Result::sampleNo},
    {"UPLOADDATE", &VResultGenerator::Result::uploadDate},
};

// The cast to unsigned char keeps UTF-8 bytes above 127 out of toupper's negative range. Only
// ASCII letters change.
std::string upper(std::string s)
{
    for (char &c : s)
        c = char(toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void VResultGenerator::Fill(const QString &databaseFile, int rows)
{
    static const char *const providerCodes[] = {"TAVONT", "QCARD", "RP410",  "PR202",   "OTHERS",
                                                "RUIXIN", "MK3",   "YXXPR8T", "GDYN",   "HZTM96H",
                                                "SF510",  "KRVZ517H", "XMLA", "DY1000", "TAVO"};
    // Row r is timed r × 97 seconds after this start. For example, r = 1000 gives 97,000 s, which
    // is 1 day 2:56:40, so 2019-01-02 10:56:40.
    const QDateTime start(QDate(2019, 1, 1), QTime(8, 0));
    Fill(databaseFile, rows, [&](int r, Result &v) {
        const QDateTime when = start.addSecs(qint64(r) * 97);
        v.timeDo = when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        // The suffix 1000 + r % 9000 always has four digits. For r = 1000 the sample number is
        // "1901" + "2000", giving "19012000".
        v.sampleNo = when.toString(QStringLiteral("yyMM")).toStdString() + std::to_string(1000 + r % 9000);
        v.specialsId = "S" + std::to_string(r % SpeciesCount);
        v.placeId = "P" + std::to_string(r % PlaceCount);
        v.userId = "U" + std::to_string(r % CheckerCount);
        v.provider = providerCodes[r % 15];
        v.company = QStringLiteral("被检单位%1").arg(r % CompanyCount).toStdString();
        // The rate runs from 0.0 to 99.9 in steps of 0.1. Every tenth row, those with r % 10 == 0,
        // is left unsent.
        v.rate = (r % 1000) / 10.0;
        v.sent = r % 10 != 0;
    });
}

void VResultGenerator::Fill(const QString &databaseFile, int rows, const std::function<void(int, Result &)> &make)
{
    sqlite3 *db = nullptr;
    // The Closer declared just below closes the handle on every later exit, including a throw from
    // check.
    check(sqlite3_open(databaseFile.toUtf8().constData(), &db), db, "open");
    struct Closer {
        sqlite3 *db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};

    // A folder made before the result table existed gets the columns the start-up reads.
    check(sqlite3_exec(db,
                       "CREATE TABLE IF NOT EXISTS T_VRESULT (VRESULTID TEXT PRIMARY KEY, SAMPLENO TEXT, CHANNEL TEXT,"
                       " RATE REAL, CHECKDATE TEXT, ISSEND INTEGER, UPLOADDATE TEXT)",
                       nullptr, nullptr, nullptr),
          db, "create");

    std::vector<Column> columns;
    sqlite3_stmt *info = nullptr;
    // In table_info, field 1 is the name, field 2 the declared type and field 5 the pk flag.
    check(sqlite3_prepare_v2(db, "PRAGMA table_info(T_VRESULT)", -1, &info, nullptr), db, "table_info");
    while (sqlite3_step(info) == SQLITE_ROW)
        columns.push_back({reinterpret_cast<const char *>(sqlite3_column_text(info, 1)),
                           upper(reinterpret_cast<const char *>(sqlite3_column_text(info, 2))),
                           sqlite3_column_int(info, 5) != 0});
    sqlite3_finalize(info);

    // With columns A, B and C this builds "INSERT INTO T_VRESULT (A,B,C) VALUES (?,?,?)". Values
    // are bound by position in table_info order.
    std::string sql = "INSERT INTO T_VRESULT (";
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? "," : "") + columns[i].name;
        marks += i ? ",?" : "?";
    }
    sql += ") VALUES (" + marks + ")";

    // All rows go into one transaction with syncing off. The final TRUNCATE checkpoint copies the
    // WAL into the main file and empties it, so the file alone holds every row when it is closed.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db,
          "begin");
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), db, "prepare");
    Result v;
    for (int r = 0; r < rows; ++r) {
        // Resetting v before each call means any field the callback leaves unset is empty and
        // falls through to the type rules below.
        v = Result();
        make(r, v);
        // The key is unique per row. For example, r = 5 gives
        // "{10000005-BENC-H000-0000-000000000000}".
        const std::string key = "{" + std::to_string(10000000 + r) + "-BENC-H000-0000-000000000000}";
        // Rules apply in this order: a null UPLOADDATE when noUploadDate is set, then a non-empty
        // Result text, then ISSEND, then RATE, then integer types, then real types, then text
        // chosen by name.
        for (size_t i = 0; i < columns.size(); ++i) {
            const int p = int(i) + 1;
            const std::string name = upper(columns[i].name);
            const std::string &type = columns[i].type;
            const std::string *given = nullptr;
            for (const auto &[column, member] : ResultTexts)
                if (name == column)
                    given = &(v.*member);
            // This check comes before the Result texts, so noUploadDate wins even when uploadDate
            // is filled.
            if (name == "UPLOADDATE" && v.noUploadDate) {
                sqlite3_bind_null(insert, p);
                continue;
            }
            if (given && !given->empty()) {
                sqlite3_bind_text(insert, p, given->c_str(), int(given->size()), SQLITE_TRANSIENT);
                continue;
            }
            if (name == "ISSEND") {
                sqlite3_bind_int(insert, p, v.sent ? 1 : 0);
                continue;
            }
            if (name == "RATE") {
                sqlite3_bind_double(insert, p, v.rate);
                continue;
            }
            // An integer primary key gets r + 1, which is unique and starts at 1. Other integer or
            // boolean columns cycle through 1 to 8.
            if (type.find("INT") != std::string::npos || type.find("BOOL") != std::string::npos) {
                sqlite3_bind_int(insert, p, columns[i].primaryKey ? r + 1 : r % 8 + 1);
                continue;
            }
            // "NUM" also catches NUMERIC and similar declared types.
            if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
                type.find("DOUB") != std::string::npos || type.find("NUM") != std::string::npos) {
                sqlite3_bind_double(insert, p, (r % 1000) / 10.0);
                continue;
            }
            std::string text;
            // The text fallback uses the row key for a key column or any name containing ID. Names
            // with DATE or TIME get the row's time. Anything else gets the first four letters plus
            // r % 97, so PRODUCER at r = 100 becomes "PROD3".
            if (columns[i].primaryKey || name.find("ID") != std::string::npos)
                text = key;
            else if (name.find("DATE") != std::string::npos || name.find("TIME") != std::string::npos)
                text = v.timeDo;
            else
                text = name.substr(0, 4) + std::to_string(r % 97);
            sqlite3_bind_text(insert, p, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        }
        // A step that does not return SQLITE_DONE is passed as SQLITE_ERROR, so check always
        // throws with the connection's message.
        if (sqlite3_step(insert) != SQLITE_DONE)
            check(SQLITE_ERROR, db, "insert");
        // The reset lets the same statement run again. Every parameter is re-bound on the next
        // row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "commit");
}

void VResultGenerator::AddUser(const QString &databaseFile, const QString &id, const QString &code,
                               const QString &name)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(databaseFile.toUtf8().constData(), &db), db, "open");
    struct Closer {
        sqlite3 *db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO T_USERINFO (UserID, UserCode, UserName, IsAdmin, IsLock) VALUES (?, ?, ?, '0', 0)",
                             -1, &insert, nullptr),
          db, "prepare user");
    // The byte arrays outlive the bind calls. SQLITE_TRANSIENT makes SQLite take its own copy
    // anyway.
    const QByteArray values[3] = {id.toUtf8(), code.toUtf8(), name.toUtf8()};
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_text(insert, i + 1, values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
    // The step's result is kept so that the statement is finalized before check can throw.
    const int rc = sqlite3_step(insert);
    sqlite3_finalize(insert);
    check(rc, db, "insert user");
}

// Adds the dictionary rows in one transaction. Species S0 to S(SpeciesCount−1), places P0 to
// P(PlaceCount−1) and users U0 to U(CheckerCount−1) cover every id the two-argument Fill
// generates.
void VResultGenerator::AddDictionaries(const QString &databaseFile)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(databaseFile.toUtf8().constData(), &db), db, "open");
    struct Closer {
        sqlite3 *db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    // The helper prepares the statement once and, for each i, binds the returned strings in order
    // as texts. It then steps and resets the statement before checking the step's result.
    auto rows = [db](const char *sql, int count, const std::function<std::vector<std::string>(int)> &values) {
        sqlite3_stmt *s = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, "prepare dictionary");
        for (int i = 0; i < count; ++i) {
            const std::vector<std::string> v = values(i);
            for (size_t c = 0; c < v.size(); ++c)
                sqlite3_bind_text(s, int(c) + 1, v[c].c_str(), int(v[c].size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(s);
            sqlite3_reset(s);
            check(rc, db, "insert dictionary");
        }
        sqlite3_finalize(s);
    };
    auto named = [](const char *prefix, int i) { return QStringLiteral("%1%2").arg(QString::fromUtf8(prefix)).arg(i).toStdString(); };
    rows("INSERT INTO T_LittleKind (LittleKindID, LittleKind) VALUES (?, ?)", 20,
         [&](int i) { return std::vector<std::string>{"K" + std::to_string(i), named("小类", i)}; });
    // Species i belongs to little kind K(i % 20), which is always one of the 20 inserted just
    // above.
    rows("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials) VALUES (?, ?, ?)", SpeciesCount, [&](int i) {
        return std::vector<std::string>{"S" + std::to_string(i), "K" + std::to_string(i % 20), named("品种", i)};
    });
    rows("INSERT INTO T_PRODUCEPLACE (ProducePlaceID, ProducePlace, ProducePlaceType) VALUES (?, ?, ?)", PlaceCount,
         [&](int i) {
             // Every fifth place gets type "2"; all others get "1".
             return std::vector<std::string>{"P" + std::to_string(i), named("产地", i), i % 5 == 0 ? "2" : "1"};
         });
    rows("INSERT INTO T_USERINFO (UserID, UserCode, UserName, IsLock) VALUES (?, ?, ?, 0)", CheckerCount, [&](int i) {
        return std::vector<std::string>{"U" + std::to_string(i), "u" + std::to_string(i), named("检测员", i)};
    });
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}
