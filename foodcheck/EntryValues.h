#pragma once
// The entries keep a record and its items in memory as texts by column; these turn stored rows into such texts and
// back, and make a new item.
#include "foodcheck/FoodCheckItemModel.h"
#include "foodcheck/FoodCheckRecord.h"

#include <QList>
#include <QPair>
#include <QMap>
#include <QString>

namespace EntryValues {
using Values = QMap<QString, QString>;  // column (stored spelling) -> text; dates "yyyy-MM-dd hh:mm:ss"

// A stored row as texts (numbers in their general form, NULL as "").
Values Of(const FoodCheckRow &row);
// The record and its items as rows for the store; false with the message of the first value a column refuses.
bool Build(const Values &record, const QList<Values> &items, FoodCheckRecord &out, QString &message);
// A new item of the record: a new key, the first verdict of the verdict table, nothing detected.
Values NewItem(const QString &foodCheckId);
}  // namespace EntryValues

// What an entry keeps in memory: the record key, the record and its items, the current item and the verdict
// choices.
class TEntryMemory : public FoodCheckItemSource
{
public:
    using Values = EntryValues::Values;

    QString RecordID;
    Values record;
    QList<Values> items;
    int currentItem = -1;
    QList<QPair<int, QString>> verdicts;  // the item verdicts: (VerdictID, VerdictName)

    QString text(const QString &column) const { return record.value(column); }
    void setText(const QString &column, const QString &value) { record.insert(column, value); }
    // The stored record RecordID with its items; false when it cannot be read (shown and logged, nothing loaded).
    bool ReadStoredRecord();

    int itemCount() const override { return int(items.size()); }
    QString itemText(int row, const QString &column) const override;
    QList<QPair<int, QString>> itemVerdicts() const override { return verdicts; }
    // The entry's item checks in order, the first failure shown.
    virtual bool PostItem(int row) = 0;
    // Appends a new item after the current one was posted; its row, or -1 when the post failed.
    int AppendItem();
    bool DeleteCurrentItem();
};
