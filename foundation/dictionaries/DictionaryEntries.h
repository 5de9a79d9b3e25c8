#pragma once
// Names typed into an entry form that their dictionaries do not hold yet (an inspected company, a producer, a check
// unit) are added to them, so that the next entry can pick them. The statements run on the calling thread's
// connection, inside the caller's transaction when one is open; every name is bound.
#include <QString>

struct MissingDictionaryNames {
    QString company;    // T_INSPECTEDCOMPANY.CompanyName
    QString producer;   // T_PRODUCER.PRODUCERNAMES
    QString checkUnit;  // T_CHECKUNIT.CheckUnit
    QString companyType;   // CompanyType of a company added (none when empty)
};

// Blank names are skipped, the others trimmed; a new row gets the time "yyyyMMddhhmmsszzz" as its key and IsLock 0.
// False at the first statement that fails (logged), with the database's text in `error`.
bool AddMissingDictionaryEntries(const MissingDictionaryNames &names, QString *error = nullptr);
