#pragma once
// The rows a statement reads before it hands back any (a grouped count over years of results reads them all first)
// counted as steps of the calling thread's work (WorkProgress::Advance): Clause(), added as the last term of the
// statement's condition, counts each row of the statement's outer loop that passes the terms before it (SQLite
// tests a term that names no table there): the rows of a table read alone, or on the left of left joins. Every
// connection to a station database knows the clause (StationDatabase::Durable installs it).
#include <QString>

struct sqlite3;

namespace CountedRows {

// Makes the clause known to a connection.
bool Install(sqlite3 *db);
// A term that holds for every row and counts it.
QString Clause();

}  // namespace CountedRows
