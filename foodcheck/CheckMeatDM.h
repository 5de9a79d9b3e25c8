#pragma once
// The data module of the clenbuterol (lean-meat agent) records and of the downloaded check kinds. A clenbuterol
// record is a food-check record with IsCheckMeat 1 whose single item is the check project "瘦肉精"; the module gives
// a new record and item their defaults, checks them before they are stored, and loads one record with the names of
// its base-amount and disposal units. The check-kind download replaces the CheckKind table through it.
//
// Each user makes an instance of its own: the clenbuterol entry on the main thread, the download on its worker
// thread with that thread's connection, so the two never share a connection or a half-done replacement.
#include "foodcheck/FoodCheckRecord.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

class TdmCheckMeat
{
public:
    // Works on the given connection, or on the data module's connection of the creating thread.
    explicit TdmCheckMeat(const QSqlDatabase &connection = QSqlDatabase());
    QSqlDatabase connection() const { return db_; }

    // ---- clenbuterol records (the records and their items are read and written through FoodCheckStore)

    static QString CheckProject() { return QStringLiteral("瘦肉精"); }
    // A new record: BillNo "J" + yy + the next four-digit serial (shared with the other-method records),
    // CheckProject "瘦肉精", IsSend 0, IsCheckMeat 1.
    void NewRecord(FoodCheckRow &record) const;
    // A new item: a new key, CheckProject "瘦肉精", IsSend 0.
    void NewItem(FoodCheckRow &item) const;
    // Before a record is stored: IsCheckMeat 1, then the required values in order, the first one missing shown
    // (MyApp::ShowInfo); false refuses the store.
    // False with the message shown when a required value is blank; `blankColumn`, when given, gets its column.
    bool BeforePostRecord(FoodCheckRow &record, QString *blankColumn = nullptr) const;
    // Before an item is stored: the record's verdict and key; a blank result becomes "阴性" for a pass, "阳性" else.
    void BeforePostItem(FoodCheckRow &item, const FoodCheckRow &record) const;

    // Loads a record with its items (by key, "=") and the three unit texts below; false (logged) when it cannot be
    // read, the module's data then unchanged.
    bool LoadRecord(const QString &foodCheckID);
    FoodCheckRecord Record;
    // From SONGJIANBASENUM "amount@unit key": the amount (unchanged when the stored text is empty) and the unit's
    // name (only for exactly two parts and a unit key that names a unit); the name of DealWithUnitID's unit.
    QString BaseAmount;
    QString BaseAmountUnitName;
    QString DealWithUnitName;

    // ---- check kinds

    // The columns of CheckKind in table order.
    static QStringList CheckKindColumns();
    // One downloaded kind: (column, text) pairs in document order; an empty text leaves the column empty.
    using CheckKindValues = QList<QPair<QString, QString>>;
    // Replaces every check kind by the given ones in one transaction on the module's connection: an empty OkName
    // becomes "合格", an empty FailName "不合格"; progress(done, total) after each kind. False, with the table as it
    // was and the reason in `error`, when a value names no column, is no whole number for a number column, or the
    // table refuses it.
    bool ReplaceCheckKinds(const QList<CheckKindValues> &kinds, const std::function<void(int, int)> &progress = {},
                           QString *error = nullptr);
    // The check kinds as stored, one map per row (column -> value).
    QList<QVariantMap> CheckKinds(QString *error = nullptr) const;

private:
    QSqlDatabase db_;
};
