#pragma once
// The entries keep a record and its items in memory as texts by column; these turn stored rows into such texts and
// back, and make a new item.
#include "foodcheck/EntryLists.h"
#include "foodcheck/FoodCheckItemModel.h"
#include "foodcheck/FoodCheckRecord.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QMap>
#include <QString>
#include <span>

namespace EntryValues {
using Values = QMap<QString, QString>;  // column (stored spelling) -> text; dates "yyyy-MM-dd hh:mm:ss"

// A stored row as texts (numbers in their general form, NULL as "").
Values Of(const FoodCheckRow &row);
// The record and its items as rows for the store; false with the message of the first value a column refuses.
bool Build(const Values &record, const QList<Values> &items, FoodCheckRecord &out, QString &message);
// A new item of the record: a new key, the first verdict of the verdict table, nothing detected.
Values NewItem(const QString &foodCheckId);
}  // namespace EntryValues

// What an entry keeps in memory: the record key, the record and its items, the current item and the choice lists.
class TEntryMemory : public FoodCheckItemSource, public EntryChoices
{
public:
    using Values = EntryValues::Values;
    // Refused: a check or a value stopped the save before anything was written; Failed: the database did not take
    // it.
    enum class SaveOutcome { Refused, Failed, Saved };

    bool IsEdit = false;
    QString RecordID;
    Values record;
    QList<Values> items;
    int currentItem = -1;

    QString text(const QString &column) const { return record.value(column); }
    void setText(const QString &column, const QString &value) { record.insert(column, value); }
    // The stored record RecordID with its items; false when it cannot be read (shown and logged, nothing loaded).
    bool ReadStoredRecord();
    // A new record: a new key, no values and no items; then the key, station and checker, and today as the
    // production and submission dates.
    void StartNewRecord(const QDate &today);
    // The lists that do not follow the kinds: great kinds, company types, verdicts and disposal results.
    void ReadChoiceLists();

    int itemCount() const override { return int(items.size()); }
    QString itemText(int row, const QString &column) const override;
    QList<QPair<int, QString>> itemVerdicts() const override { return verdicts; }
    // Every column but the two keys.
    bool itemEditable(const QString &column) const override;
    // The entry's item checks in order, the first failure shown.
    virtual bool PostItem(int row) = 0;
    // Appends a new item after the current one was posted; its row, or -1 when the post failed.
    int AppendItem();
    bool DeleteCurrentItem();
    // Appends the template's items (optionally after deleting every item), each in turn the current item.
    void AppendTemplateItems(const QString &modelId, bool keepItems);

    // The record and its items as they are now count as nothing entered; Changed() tells whether anything was
    // entered since.
    virtual void MarkUnchanged();
    virtual bool Changed() const;

protected:
    // A template item was appended as the current item (an entry that judges its items judges it here).
    virtual void templateItemAppended() {}

    // A text that must not be blank, the message shown when it is, and what the window is to focus then.
    struct Required {
        const char *column;
        const char *message;
        const char *focus = nullptr;
    };
    // The first of `required` whose text is blank in `values`, its message shown; nullptr when none is.
    static const Required *firstBlank(const Values &values, std::span<const Required> required);
    // The record and its items as rows for the store; false with the refusing value's message shown.
    bool buildRecord(FoodCheckRecord &out) const;

private:
    Values markedRecord_;
    QList<Values> markedItems_;
};
