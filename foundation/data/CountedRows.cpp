#include "foundation/data/CountedRows.h"

#include "platform/WorkProgress.h"

#include <sqlite3.h>

namespace CountedRows {

namespace {
constexpr char FunctionName[] = "counted_row";

void countRow(sqlite3_context *context, int, sqlite3_value **)
{
    WorkProgress::Advance();
    sqlite3_result_int(context, 1);
}
}  // namespace

bool Install(sqlite3 *db)
{
    // Not deterministic, so that SQLite calls it for each row instead of once.
    return db && sqlite3_create_function_v2(db, FunctionName, 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, &countRow,
                                            nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString Clause()
{
    return QLatin1String(FunctionName) + QStringLiteral("()");
}

}  // namespace CountedRows
