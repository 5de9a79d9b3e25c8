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
#include <functional>
#include <span>

namespace EntryValues {
using Values = QMap<QString, QString>;  // column (stored spelling) -> text; dates "yyyy-MM-dd hh:mm:ss"

// A stored row as texts (numbers in their general form, NULL as "").
Values Of(const FoodCheckRow &row);
// A value a column refused: the message, the column and the item (-1 for the record).
struct Refusal {
    QString message;
    QString column;
    int item = -1;
};
// The caption a window shows a column under (of the record, or of an item when `item` is set); empty for the
// table's own label.
using LabelOf = std::function<QString(const QString &column, bool item)>;
// The record and its items as rows for the store; false with the first value a column refuses, its message
// naming the column by `labelOf` where that gives a caption.
bool Build(const Values &record, const QList<Values> &items, FoodCheckRecord &out, Refusal &refusal,
           const LabelOf &labelOf = {});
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

    // What the last refused check or value named: a column of the record, or of the item refusedItem() (-1 for the
    // record); empty when nothing was refused, or with an item when the items as a whole were (none entered). The
    // window puts the keys there.
    QString refusedColumn() const { return refused_.column; }
    int refusedItem() const { return refused_.item; }
    // The captions the window shows the columns under, for the messages of refused values.
    EntryValues::LabelOf labels;

    // The record and its items as they are now count as nothing entered; Changed() tells whether anything was
    // entered since.
    virtual void MarkUnchanged();
    virtual bool Changed() const;

protected:
    // A template item was appended as the current item (an entry that judges its items judges it here).
    virtual void templateItemAppended() {}

    // A text that must not be blank and the message shown when it is.
    struct Required {
        const char *column;
        const char *message;
    };
    // The first of `required` whose text is blank in `values` (the record, or the item `item`), its message shown
    // and its column refused; nullptr when none is.
    const Required *firstBlank(const Values &values, std::span<const Required> required, int item = -1);
    // The record and its items as rows for the store; false with the refusing value's message shown and its column
    // refused.
    bool buildRecord(FoodCheckRecord &out);
    // A check is about to run: nothing is refused yet.
    void clearRefusal() { refused_ = {}; }
    // The save needs items and there are none: the message shown, the items refused.
    void refuseItems(const QString &message);

private:
    EntryValues::Refusal refused_;
    Values markedRecord_;
    QList<Values> markedItems_;
};
