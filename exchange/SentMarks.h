#pragma once
// Marking uploaded rows as sent. A server's acceptance covers exactly the rows its package or document carried,
// so marks go by key, never by re-running a selection (which would also flag rows added during the upload).
// The keys travel as one bound JSON array that SQLite unpacks with json_each, so there is no parameter limit.
#include "foundation/text/KeyArray.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// `UploadDate` := time, `IsSend` := 1 on the rows of `table` whose `keyColumn` is one of `keys`, in one
// statement on the calling thread's connection. Table and column come from our own code. Nothing to do for no
// keys. A failure is logged like every statement of the data module (or its text returned in `error`).
bool MarkKeysSent(const QString &table, const QString &keyColumn, const QStringList &keys, const QDateTime &time,
                  QString *error = nullptr);

namespace SentMarks {
// "<column> IN (SELECT value FROM json_each(?))": a condition on one bound array of keys.
inline QString KeyInArray(const QString &column) { return KeyArray::InArray(column); }
// The array's bound value: the keys as a JSON array of texts.
inline QString KeysArray(const QStringList &keys) { return KeyArray::Of(keys); }
}  // namespace SentMarks

// The second server's own marks (T_SecondServerSent): which documents of the two-server upload it has accepted,
// so that it does not receive one twice. They mark nothing as sent; only the first server's acceptance does.
namespace SecondServerMarks {

// One document of the second server: a row's key and, for a row sent one document per item, the item's key.
struct Document {
    QString rowKey;
    QString itemKey;
    bool operator==(const Document &) const = default;
};

// "NOT EXISTS (...)": the document whose keys the two expressions give is not yet marked for `table`.
QString NotTaken(const QString &table, const QString &rowKeyExpression, const QString &itemKeyExpression);
// Marks the documents of `table` as taken at `time`, in one commit on the calling thread's connection. Nothing to do
// for no documents; false with the SQLite text in `error` (nothing marked) when the commit fails.
bool Mark(const QString &table, const QList<Document> &documents, const QDateTime &time, QString *error);

}  // namespace SecondServerMarks
