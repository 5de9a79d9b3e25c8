/*
 * Adds a typed company, producer or check-unit name to its dictionary table when no row there has
 * that name yet. Each of the three dictionaries is handled in turn: a count query looks for the
 * trimmed name, and only a count of 0 leads to an insert. Companies also get their type column.
 * Work stops at the first statement that fails, and rows already added for earlier dictionaries
 * are not undone here.
 */
#include "foundation/dictionaries/DictionaryEntries.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"

#include <QSqlError>
#include <QSqlQuery>

bool AddMissingDictionaryEntries(const MissingDictionaryNames &names, QString *error)
{
    // Holds the table, key column and name column as Latin-1 literals, with the value to look for.
    struct Dict {
        const char *table, *key, *name;
        QString value;
        QString companyType;   // a type column only the companies have
    };
    const Dict dicts[] = {
        {"T_INSPECTEDCOMPANY", "INSPECTEDCOMPANYID", "CompanyName", names.company.trimmed(), names.companyType},
        {"T_PRODUCER", "PRODUCERID", "PRODUCERNAMES", names.producer.trimmed(), {}},
        {"T_CHECKUNIT", "CheckUnitID", "CheckUnit", names.checkUnit.trimmed(), {}}};
    for (const Dict &d : dicts) {
        if (d.value.isEmpty())
            continue;
        const QString table = QLatin1String(d.table), name = QLatin1String(d.name);
        QSqlQuery q(dmPublic->Database());
        // Only the value is bound; the table and column come from the fixed list above. For the
        // producer the text is "select count(*) from T_PRODUCER where PRODUCERNAMES = ?".
        bool ok = q.prepare(QStringLiteral("select count(*) from %2 where %1 = ?").arg(name, table));
        if (ok) {
            q.addBindValue(d.value);
            // A count query that runs but yields no row also counts as a failure.
            ok = q.exec() && q.next();
        }
        if (ok && q.value(0).toInt() > 0)
            continue;
        if (ok) {
            // The key is the clock's time down to the millisecond, 17 digits.
            const QString key = Clock::now().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
            const bool typed = !d.companyType.isEmpty();
            // With a company type the statement reads "insert into T_INSPECTEDCOMPANY
            // (INSPECTEDCOMPANYID, CompanyName, IsLock, CompanyType) values (?, ?, 0, ?)". Without
            // one, both extra parts are empty. The bind order below must match these placeholders.
            ok = q.prepare(QStringLiteral("insert into %1 (%2, %3, IsLock%4) values (?, ?, 0%5)")
                               .arg(table, QLatin1String(d.key), name,
                                    typed ? QStringLiteral(", CompanyType") : QString(),
                                    typed ? QStringLiteral(", ?") : QString()));
            if (ok) {
                q.addBindValue(key);
                q.addBindValue(d.value);
                if (typed)
                    q.addBindValue(d.companyType);
                ok = q.exec();
            }
        }
        if (!ok) {
            // lastError covers a failed prepare as well as a failed exec.
            const QString text = q.lastError().text();
            Mylog::WriteQuietly(text, QStringLiteral("ExcelSQLQueryError"));
            if (error)
                *error = text;
            return false;
        }
    }
    return true;
}
