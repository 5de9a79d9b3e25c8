#include "foundation/data/SchemaUpgrade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QVector>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Part of the stamp, so that a change of the comparison below checks stamped files once more.
constexpr char Revision[] = "schema-upgrade-1";

// A token of SQL text with its place in the statement; comments and blanks are dropped.
struct Token {
    // Word takes keywords, bare names, numbers and dotted names alike; Identifier is text in
    // double quotes, backticks or brackets; String is a single-quoted literal; Symbol is one
    // character from isSymbol.
    enum Kind { Word, Identifier, String, Symbol };
    Kind kind;
    // Offsets into the tokenized text, end exclusive, so a piece of the original can be cut out
    // verbatim.
    qsizetype begin;
    qsizetype end;
    QString text;

    // What the token means for a comparison: keywords and names without regard to case or quotes.
    QString key() const
    {
        // Literals keep their case; identifiers and words are lower-cased and identifiers
        // unquoted, so "Code", [code], `code` and CODE all give code.
        if (kind == String)
            return text;
        if (kind == Identifier)
            return unquoted().toLower();
        return text.toLower();
    }
    QString unquoted() const
    {
        if (kind != Identifier)
            return text;
        // Drops the first and last character; inside double quotes or backticks a doubled closing
        // quote stands for one, e.g. "a""b" gives a"b, while brackets have no escape.
        const QChar close = text.back();
        QString inner = text.mid(1, text.size() - 2);
        if (close != QLatin1Char(']'))
            inner.replace(QString(2, close), QString(close));
        return inner;
    }
    bool is(const char *symbol) const { return kind == Symbol && text == QLatin1String(symbol); }
};

bool isSymbol(QChar c)
{
    // Every symbol is one character, so <= becomes two tokens, alike on both sides of a
    // comparison; the dot is not a symbol.
    return QStringLiteral("(),;+-*/%<>=!|&~").contains(c);
}

// Splits the text into tokens in one pass; an unterminated quote or block comment runs to the end
// of the text instead of failing.
QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled closing quote is part of the text and the scan goes on; for
                    // brackets the first ] ends the token.
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = qMin(j + 1, n);
            out.append({c == QLatin1Char('\'') ? Token::String : Token::Identifier, i, end, sql.mid(i, end - i)});
            i = end;
        } else if (isSymbol(c)) {
            out.append({Token::Symbol, i, i + 1, QString(c)});
            ++i;
        } else {
            qsizetype j = i;
            // A word ends at a blank, a symbol or a quote opener, so varchar(20) gives varchar, (,
            // 20 and ).
            while (j < n && !sql[j].isSpace() && !isSymbol(sql[j]) && !QStringLiteral("'\"`[").contains(sql[j]))
                ++j;
            out.append({Token::Word, i, j, sql.mid(i, j - i)});
            i = j;
        }
    }
    return out;
}

// Joins the keys of tokens [from, to) with single blanks, e.g. CREATE  TABLE [Unit] -- x gives
// create table unit.
QString normalized(const QVector<Token> &tokens, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = tokens.size();
    QStringList keys;
    for (qsizetype i = from; i < to; ++i)
        keys << tokens[i].key();
    return keys.join(QLatin1Char(' '));
}

QString normalized(const QString &sql)
{
    return normalized(tokenize(sql));
}

// A CREATE TABLE statement taken apart into its column definitions and the rest (table constraints, options).
struct TableShape {
    bool parsed = false;
    QStringList columns;                // lower-case names in table order
    QHash<QString, QString> definition; // lower-case name -> the definition as written
    QHash<QString, QString> meaning;    // lower-case name -> the definition normalized
    QString constraints;                // table constraints and options, normalized
};

// Only the list inside the first parenthesis is split; a missing parenthesis or an unclosed list
// leaves the shape unparsed.
TableShape parseTable(const QString &sql)
{
    TableShape shape;
    const QVector<Token> tokens = tokenize(sql);
    qsizetype open = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].is("(")) {
            open = i;
            break;
        }
        const QString word = tokens[i].key();
        if (tokens[i].kind == Token::Word && (word == QLatin1String("as") || word == QLatin1String("virtual")))
            return shape;  // made from a query, or by a module: compared as a whole
    }
    if (open < 0)
        return shape;
    QVector<QPair<qsizetype, qsizetype>> pieces;
    qsizetype start = open + 1;
    qsizetype close = -1;
    int depth = 0;
    // Commas split the list only at depth 0, so decimal(10,2) stays inside one column's piece; the
    // first ) at depth 0 ends the list.
    for (qsizetype i = open + 1; i < tokens.size() && close < 0; ++i) {
        if (tokens[i].is("(")) {
            ++depth;
        } else if (tokens[i].is(")")) {
            if (depth == 0) {
                pieces.append({start, i});
                close = i;
            }
            --depth;
        } else if (tokens[i].is(",") && depth == 0) {
            pieces.append({start, i});
            start = i + 1;
        }
    }
    if (close < 0)
        return shape;
    QStringList constraints;
    for (const auto &[from, to] : pieces) {
        if (from >= to)
            continue;
        const Token &first = tokens[from];
        const QString word = first.key();
        // A piece opening with one of these words is a table constraint; any other piece is a
        // column named by its first token.
        if (first.kind == Token::Word &&
            (word == QLatin1String("constraint") || word == QLatin1String("primary") ||
             word == QLatin1String("unique") || word == QLatin1String("check") || word == QLatin1String("foreign"))) {
            constraints << normalized(tokens, from, to);
            continue;
        }
        const QString name = first.unquoted().toLower();
        shape.columns << name;
        // The definition is kept as written, from the name to its last token, because ADD COLUMN
        // uses it verbatim.
        shape.definition.insert(name, sql.mid(first.begin, tokens[to - 1].end - first.begin));
        shape.meaning.insert(name, normalized(tokens, from, to));
    }
    // Whatever follows the list, such as WITHOUT ROWID, joins the constraints, so differing table
    // options are a conflict too.
    constraints << normalized(tokens, close + 1);
    shape.constraints = constraints.join(QLatin1String(", "));
    shape.parsed = true;
    return shape;
}

QString quoted(const QString &identifier)
{
    QString inner = identifier;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString lastError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool exec(sqlite3 *db, const QString &sql, QString *error)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *error = lastError(db);
    return false;
}

struct Statement {
    sqlite3_stmt *stmt = nullptr;
    Statement(sqlite3 *db, const QString &sql) { sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
    }
};

struct SchemaObject {
    QString type;
    QString name;
    QString sql;
};

// The objects a schema or a station defines, in the order they were made. SQLite's own tables are left out.
bool readObjects(sqlite3 *db, QVector<SchemaObject> *objects, QString *error)
{
    // SQL IS NOT NULL leaves out automatic indexes; the escaped underscore makes only names
    // starting with sqlite_ count as internal.
    Statement q(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    if (!q.stmt) {
        *error = lastError(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW)
        objects->append({q.text(0), q.text(1), q.text(2)});
    if (rc != SQLITE_DONE) {
        *error = lastError(db);
        return false;
    }
    return true;
}

// An in-memory database made from the schema texts: what an up-to-date file looks like.
struct Target {
    sqlite3 *db = nullptr;
    Target() = default;
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;
    ~Target() { sqlite3_close(db); }

    bool build(const QList<SchemaUpgrade::Part> &schema, QString *error)
    {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
            *error = lastError(db);
            return false;
        }
        for (const SchemaUpgrade::Part &part : schema) {
            // Parts run in list order, so a part can build on objects made by the ones before it.
            if (sqlite3_exec(db, part.sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                *error = part.name + QStringLiteral(": ") + lastError(db);
                return false;
            }
        }
        return true;
    }
};

void compareTable(const SchemaObject &want, const SchemaObject &have, SchemaUpgrade::Plan *plan)
{
    const TableShape target = parseTable(want.sql);
    const TableShape station = parseTable(have.sql);
    // When either text cannot be taken apart, the normalized whole statements must match.
    if (!target.parsed || !station.parsed) {
        if (normalized(want.sql) != normalized(have.sql))
            plan->conflicts << want.name + QStringLiteral(": defined otherwise than in the schema");
        return;
    }
    if (target.constraints != station.constraints)
        plan->conflicts << want.name + QStringLiteral(": table constraints '") + station.constraints +
                               QStringLiteral("' in the database, '") + target.constraints +
                               QStringLiteral("' in the schema");
    // firstNew is the first schema column the station lacks; a column the station has that comes
    // after it is out of place.
    QString firstNew;
    bool misplaced = false;
    qsizetype lastPlace = -1;
    for (const QString &column : target.columns) {
        const qsizetype place = station.columns.indexOf(column);
        if (place < 0) {
            if (firstNew.isEmpty())
                firstNew = column;
            // A missing column is added with its definition from the schema text; existing columns
            // are never changed.
            plan->statements << QStringLiteral("ALTER TABLE ") + quoted(want.name) + QStringLiteral(" ADD COLUMN ") +
                                    target.definition.value(column);
            continue;
        }
        const QString where = want.name + QLatin1Char('.') + column;
        // An added column lands at the end of its table; one placed before older columns would leave an upgraded
        // file in another column order than a new one.
        if (!firstNew.isEmpty() && !misplaced) {
            // Reported once per table: schema a, n, b against station a, b adds n and names b
            // only.
            plan->conflicts << where + QStringLiteral(": comes after the new column ") + firstNew +
                                   QStringLiteral(" (new columns go at the end of their table)");
            misplaced = true;
        }
        // Schema a, b against station b, a: a sits at place 1, then b at place 0 is reported.
        if (place < lastPlace)
            plan->conflicts << where + QStringLiteral(": in another column order than in the schema");
        lastPlace = place;
        // Differences inside a column definition, such as another type or default, are reported,
        // not altered.
        if (station.meaning.value(column) != target.meaning.value(column))
            plan->conflicts << where + QStringLiteral(": '") + station.meaning.value(column) +
                                   QStringLiteral("' in the database, '") + target.meaning.value(column) +
                                   QStringLiteral("' in the schema");
    }
    // Station columns the schema lacks stay in the file and are only reported.
    for (const QString &column : station.columns) {
        if (!target.columns.contains(column))
            plan->conflicts << want.name + QLatin1Char('.') + column + QStringLiteral(": not in the schema");
    }
}

// Reads both object lists and adds to plan the statements that create what the station lacks, and
// a conflict for each object or column that differs otherwise.
bool comparePlan(sqlite3 *db, sqlite3 *target, SchemaUpgrade::Plan *plan, QString *error)
{
    QVector<SchemaObject> wanted;
    QVector<SchemaObject> present;
    if (!readObjects(target, &wanted, error) || !readObjects(db, &present, error))
        return false;
    QHash<QString, SchemaObject> station;
    for (const SchemaObject &o : present)
        station.insert(o.name.toLower(), o);
    // Tables and their columns first, then what is built on them.
    for (const char *type : {"table", "view", "index", "trigger"}) {
        for (const SchemaObject &want : wanted) {
            if (want.type != QLatin1String(type))
                continue;
            const auto have = station.constFind(want.name.toLower());
            // An object the station lacks is created from the schema's own text.
            if (have == station.constEnd())
                plan->statements << want.sql;
            else if (have->type != want.type)
                plan->conflicts << want.name + QStringLiteral(": a ") + have->type +
                                       QStringLiteral(" in the database, a ") + want.type +
                                       QStringLiteral(" in the schema");
            else if (want.type == QLatin1String("table"))
                compareTable(want, *have, plan);
            else if (normalized(want.sql) != normalized(have->sql))
                plan->conflicts << want.name + QStringLiteral(": defined otherwise than in the schema");
        }
    }
    // Objects found only in the station are reported and never dropped.
    QSet<QString> known;
    for (const SchemaObject &o : wanted)
        known.insert(o.name.toLower());
    for (const SchemaObject &o : present) {
        if (!known.contains(o.name.toLower()))
            plan->conflicts << o.name + QStringLiteral(": a ") + o.type + QStringLiteral(" not in the schema");
    }
    return true;
}

// Inserts the rows the schema itself writes (versions, verdicts, units...) where the station lacks them. A row
// counts as present when a row with the same primary key exists, or, in a table without one, an equal row.
bool insertSeedRows(sqlite3 *db, sqlite3 *target, QString *error)
{
    QVector<SchemaObject> wanted;
    QVector<SchemaObject> present;
    if (!readObjects(target, &wanted, error) || !readObjects(db, &present, error))
        return false;
    QSet<QString> stationTables;
    for (const SchemaObject &o : present) {
        if (o.type == QLatin1String("table"))
            stationTables.insert(o.name.toLower());
    }
    // Only tables in both databases take seed rows; a table the plan just created is already in
    // the station by now.
    for (const SchemaObject &table : wanted) {
        if (table.type != QLatin1String("table") || !stationTables.contains(table.name.toLower()))
            continue;
        Statement rows(target, QStringLiteral("SELECT * FROM ") + quoted(table.name));
        if (!rows.stmt) {
            *error = lastError(target);
            return false;
        }
        // A table the schema leaves empty is skipped; otherwise rows now stands on its first row.
        if (sqlite3_step(rows.stmt) != SQLITE_ROW)
            continue;
        QStringList columns;
        QStringList keys;
        QStringList values;
        {
            // Columns come from the in-memory copy, in declaration order, with numbered
            // placeholders ?1, ?2 and so on.
            Statement info(target, QStringLiteral("SELECT name, pk FROM pragma_table_info(?1) ORDER BY cid"));
            sqlite3_bind_text(info.stmt, 1, table.name.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            QVector<QPair<int, QString>> primary;
            while (sqlite3_step(info.stmt) == SQLITE_ROW) {
                columns << quoted(info.text(0));
                values << QStringLiteral("?%1").arg(columns.size());
                // pk gives a column's place in the primary key; IS instead of = makes NULL match
                // NULL.
                if (sqlite3_column_int(info.stmt, 1) > 0)
                    primary.append({sqlite3_column_int(info.stmt, 1), columns.last() + QStringLiteral(" IS ") +
                                                                          values.last()});
            }
            std::sort(primary.begin(), primary.end());
            for (const auto &k : primary)
                keys << k.second;
            if (keys.isEmpty()) {
                for (int i = 0; i < columns.size(); ++i)
                    keys << columns[i] + QStringLiteral(" IS ") + values[i];
            }
        }
        // Each placeholder binds one column of SELECT *; when the counts differ the table is
        // skipped.
        if (columns.size() != sqlite3_column_count(rows.stmt))
            continue;
        // For Unit(code primary key, name) this gives INSERT OR IGNORE INTO "Unit" ("code","name")
        // SELECT ?1,?2 WHERE NOT EXISTS (SELECT 1 FROM "Unit" WHERE "code" IS ?1); OR IGNORE also
        // passes over a row that breaks another unique constraint.
        const QString sql = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) SELECT %3 WHERE NOT EXISTS "
                                           "(SELECT 1 FROM %1 WHERE %4)")
                                .arg(quoted(table.name), columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
                                     keys.join(QLatin1String(" AND ")));
        Statement insert(db, sql);
        if (!insert.stmt) {
            *error = table.name + QStringLiteral(": ") + lastError(db);
            return false;
        }
        // A do-loop because the first row was already stepped above; the statement is reset and
        // bound again with each source row's values.
        do {
            sqlite3_reset(insert.stmt);
            for (int i = 0; i < columns.size(); ++i)
                sqlite3_bind_value(insert.stmt, i + 1, sqlite3_column_value(rows.stmt, i));
            // Any insert error fails the seeding, and Upgrade then rolls the whole transaction
            // back.
            if (sqlite3_step(insert.stmt) != SQLITE_DONE) {
                *error = table.name + QStringLiteral(": ") + lastError(db);
                return false;
            }
        } while (sqlite3_step(rows.stmt) == SQLITE_ROW);
    }
    return true;
}

bool readStamp(sqlite3 *db, int *stamp, QString *error)
{
    // The stamp lives in user_version, which is 0 in a file never stamped.
    Statement q(db, QStringLiteral("PRAGMA user_version"));
    if (!q.stmt || sqlite3_step(q.stmt) != SQLITE_ROW) {
        *error = lastError(db);
        return false;
    }
    *stamp = sqlite3_column_int(q.stmt, 0);
    return true;
}

}  // namespace

namespace SchemaUpgrade {

// Reads each file under the :/schema resource folder, sorted by name, as one part named after its
// file.
QList<Part> EmbeddedSchema()
{
    QList<Part> parts;
    const QDir dir(QStringLiteral(":/schema"));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            parts.append({name, f.readAll()});
    }
    return parts;
}

// SHA-1 over Revision, then each part's name framed by zero bytes and its text. The first four
// digest bytes, read big-endian with the top bit cleared, give a positive int: a digest opening 9a
// 12 34 56 gives 0x1A123456. 0 is raised to 1, so an unstamped file never looks current.
int Stamp(const QList<Part> &schema)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(Revision));
    for (const Part &part : schema) {
        hash.addData(QByteArray(1, '\0') + part.name.toUtf8() + QByteArray(1, '\0'));
        hash.addData(part.sql);
    }
    const QByteArray digest = hash.result();
    const quint32 value = (quint32(quint8(digest[0])) << 24 | quint32(quint8(digest[1])) << 16 |
                           quint32(quint8(digest[2])) << 8 | quint32(quint8(digest[3]))) &
                          0x7fffffffu;
    return value == 0 ? 1 : int(value);
}

bool Compare(sqlite3 *db, const QList<Part> &schema, Plan *plan, QString *error)
{
    Target target;
    return target.build(schema, error) && comparePlan(db, target.db, plan, error);
}

bool Upgrade(sqlite3 *db, const QList<Part> &schema, QString *error, QStringList *conflicts)
{
    if (schema.isEmpty())
        return true;
    const int stamp = Stamp(schema);
    int current = 0;
    if (!readStamp(db, &current, error))
        return false;
    // A file stamped with this schema is not compared again, so conflicts is left untouched.
    if (current == stamp)
        return true;

    Target target;
    if (!target.build(schema, error))
        return false;
    // Compared inside the write transaction, so the plan fits the file it changes.
    if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    Plan plan;
    // A failed comparison skips the statements but still reaches the ROLLBACK below.
    bool ok = comparePlan(db, target.db, &plan, error);
    for (const QString &statement : std::as_const(plan.statements)) {
        if (!ok)
            break;
        // The error gains the failing statement's first line, e.g. duplicate column name: x (ALTER
        // TABLE "T" ADD COLUMN x TEXT).
        if (!exec(db, statement, error)) {
            *error += QStringLiteral(" (") + statement.section(QLatin1Char('\n'), 0, 0).trimmed() +
                      QLatin1Char(')');
            ok = false;
        }
    }
    // Seed rows, the new stamp and the COMMIT each run only when everything before them succeeded.
    ok = ok && insertSeedRows(db, target.db, error) &&
         exec(db, QStringLiteral("PRAGMA user_version = %1").arg(stamp), error) &&
         exec(db, QStringLiteral("COMMIT"), error);
    if (!ok) {
        // Undoes every statement of the plan and the seed rows; its own result is not checked.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // Conflicts do not stop the upgrade; they go back to the caller only when it succeeded.
    if (conflicts)
        *conflicts = plan.conflicts;
    return true;
}

}  // namespace SchemaUpgrade
