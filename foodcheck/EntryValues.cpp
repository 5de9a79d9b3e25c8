/*
 * Holds an entry's record and its items in memory as column-to-text maps and moves them between
 * that form and the store's FoodCheckRow values. Of() turns a stored row into texts, Build() turns
 * the texts back into rows and stops at the first value a column refuses, and NewItem() fills a
 * fresh item. TEntryMemory holds the record key, the maps, the current item and the last refusal;
 * it loads or starts a record and appends or deletes items. MarkUnchanged() keeps a copy of both
 * maps, and Changed() compares against that copy.
 */
#include "foodcheck/EntryValues.h"

#include "foodcheck/EntryLists.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"

namespace EntryValues {

namespace {

// A null value gives "", so NULL and an empty text read alike in memory; doubles go through
// NumberText::general, and every other type goes through QVariant::toString.
QString textOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return NumberText::general(value.toDouble());
    return value.toString();
}

// Columns are set in QMap key order, which is sorted by column name, so the refusal reported is
// the first refused column in that order, not in the window's order.
bool rowOf(const Values &values, FoodCheckRow &row, Refusal &refusal, const LabelOf &labelOf)
{
    const bool item = row.table() == FoodCheckRow::Table::Item;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // labelOf is called only when it is set; otherwise row.set gets an empty caption. An empty
        // message means the value was taken.
        refusal.message = row.set(it.key(), it.value(), labelOf ? labelOf(it.key(), item) : QString());
        if (!refusal.message.isEmpty()) {
            refusal.column = it.key();
            return false;
        }
    }
    return true;
}

}  // namespace

// Every column of the row gets an entry, including NULL ones as "", so Values built here always
// hold the row's full column set.
Values Of(const FoodCheckRow &row)
{
    Values values;
    for (const QString &column : row.columns())
        values.insert(column, textOf(row.value(column)));
    return values;
}

// out and refusal are reset first, so after a failure out holds the rows built so far and
// refusal.item stays -1 when the record itself refused.
bool Build(const Values &record, const QList<Values> &items, FoodCheckRecord &out, Refusal &refusal,
           const LabelOf &labelOf)
{
    out = FoodCheckRecord();
    refusal = {};
    if (!rowOf(record, out.record, refusal, labelOf))
        return false;
    for (int i = 0; i < items.size(); ++i) {
        FoodCheckRow item(FoodCheckRow::Table::Item);
        if (!rowOf(items[i], item, refusal, labelOf)) {
            // refusal.item is the 0-based position in items; for example, a refusal in the third
            // item gives 2.
            refusal.item = i;
            return false;
        }
        out.items << item;
    }
    return true;
}

Values NewItem(const QString &foodCheckId)
{
    Values item;
    item.insert(QStringLiteral("FoodCheckID"), foodCheckId);
    item.insert(QStringLiteral("FoodCheckItemID"), MyApp::NewGuidString());
    item.insert(QStringLiteral("VerdictID"), EntryLists::FirstVerdictID());
    item.insert(QStringLiteral("ResultValue"), QStringLiteral("未检出"));
    return item;
}

}  // namespace EntryValues

// On failure record and items are left as they were, and the failure is both logged and shown
// before false is returned.
bool TEntryMemory::ReadStoredRecord()
{
    QString error;
    const auto loaded = FoodCheckStore::Load(RecordID, &error);
    if (!loaded) {
        Mylog::WriteQuietly(error + QLatin1Char(' ') + RecordID, QStringLiteral("FillDatasetError"));
        MyApp::ShowWarning(QStringLiteral("要修改的检测记录已不存在或无法读取，不能修改！"));
        return false;
    }
    record = EntryValues::Of(loaded->record);
    items.clear();
    for (const FoodCheckRow &item : loaded->items)
        items << EntryValues::Of(item);
    return true;
}

// record is cleared before the setText calls, so a new record holds exactly these five columns.
// FarmID comes from the system setting "MyRegID" and is empty when that is unset.
void TEntryMemory::StartNewRecord(const QDate &today)
{
    RecordID = MyApp::NewGuidString();
    record.clear();
    items.clear();
    currentItem = -1;
    setText(QStringLiteral("FoodCheckID"), RecordID);
    setText(QStringLiteral("FarmID"), MyReg::ReadSystemString(QStringLiteral("MyRegID"), QString()));
    setText(QStringLiteral("CheckUser"), MyApp::UserName());
    setText(QStringLiteral("ProduceDate"), DateText::FormatDate(today));
    setText(QStringLiteral("SONGJIANDATE"), DateText::FormatDate(today));
}

void TEntryMemory::ReadChoiceLists()
{
    greatKinds = EntryLists::GreatKinds();
    companyTypes = EntryLists::InspectedCompanyTypes();
    verdicts = EntryLists::CheckVerdicts();
    disposeResults = EntryLists::DisposeResults();
}

// Rows outside 0..items.size()-1 give an empty text rather than failing.
QString TEntryMemory::itemText(int row, const QString &column) const
{
    return row >= 0 && row < items.size() ? items[row].value(column) : QString();
}

bool TEntryMemory::itemEditable(const QString &column) const
{
    return column != QLatin1String("FoodCheckItemID") && column != QLatin1String("FoodCheckID");
}

// With no valid current item (-1), the new item is appended without a post. It takes RecordID as
// its FoodCheckID, so a record must be started or read first.
int TEntryMemory::AppendItem()
{
    if (currentItem >= 0 && currentItem < items.size() && !PostItem(currentItem))
        return -1;
    items << EntryValues::NewItem(RecordID);
    currentItem = int(items.size()) - 1;
    return currentItem;
}

bool TEntryMemory::DeleteCurrentItem()
{
    if (currentItem < 0 || currentItem >= items.size())
        return false;
    items.removeAt(currentItem);
    // The same position stays current when it still exists; otherwise the new last item does. For
    // example, with 3 items and current 2, deleting leaves 2 items and current 1; deleting the
    // only item gives -1.
    currentItem = qMin(currentItem, int(items.size()) - 1);
    return true;
}

void TEntryMemory::AppendTemplateItems(const QString &modelId, bool keepItems)
{
    if (!keepItems) {
        items.clear();
        currentItem = -1;
    }
    for (const Values &fields : EntryLists::TemplateItems(modelId)) {
        Values item = EntryValues::NewItem(RecordID);
        // QMap::insert(map) overwrites, so the template's values replace NewItem's defaults in the
        // same columns.
        item.insert(fields);
        items << item;
        // The hook runs once per template item, each time with that item as currentItem.
        currentItem = int(items.size()) - 1;
        templateItemAppended();
    }
}

void TEntryMemory::MarkUnchanged()
{
    // Both maps are copied, so later edits never reach the marks.
    markedRecord_ = record;
    markedItems_ = items;
}

bool TEntryMemory::Changed() const
{
    // The comparison is by value and by position, so reordered items count as a change.
    return record != markedRecord_ || items != markedItems_;
}

const TEntryMemory::Required *TEntryMemory::firstBlank(const Values &values, std::span<const Required> required,
                                                       int item)
{
    for (const Required &r : required) {
        // A text of only whitespace counts as blank.
        if (values.value(QLatin1String(r.column)).trimmed().isEmpty()) {
            refused_ = {QString::fromUtf8(r.message), QLatin1String(r.column), item};
            MyApp::ShowInfo(refused_.message);
            return &r;
        }
    }
    return nullptr;
}

void TEntryMemory::refuseItems(const QString &message)
{
    // An empty column with item 0 means the items as a whole were refused, not one of their
    // columns.
    refused_ = {message, QString(), 0};
    MyApp::ShowInfo(message);
}

bool TEntryMemory::buildRecord(FoodCheckRecord &out)
{
    // Build() resets refused_ before filling it, so a success leaves nothing refused.
    if (EntryValues::Build(record, items, out, refused_, labels))
        return true;
    MyApp::ShowWarning(refused_.message);
    return false;
}
