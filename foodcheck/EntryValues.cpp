#include "foodcheck/EntryValues.h"

#include "foodcheck/EntryLists.h"

#include "foundation/MyApp.h"
#include "foundation/Mylog.h"
#include "foundation/NumberText.h"

namespace EntryValues {

namespace {

QString textOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return NumberText::general(value.toDouble());
    return value.toString();
}

bool rowOf(const Values &values, FoodCheckRow &row, QString &message)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        message = row.set(it.key(), it.value());
        if (!message.isEmpty())
            return false;
    }
    return true;
}

}  // namespace

Values Of(const FoodCheckRow &row)
{
    Values values;
    for (const QString &column : row.columns())
        values.insert(column, textOf(row.value(column)));
    return values;
}

bool Build(const Values &record, const QList<Values> &items, FoodCheckRecord &out, QString &message)
{
    out = FoodCheckRecord();
    if (!rowOf(record, out.record, message))
        return false;
    for (const Values &values : items) {
        FoodCheckRow item(FoodCheckRow::Table::Item);
        if (!rowOf(values, item, message))
            return false;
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

QString TEntryMemory::itemText(int row, const QString &column) const
{
    return row >= 0 && row < items.size() ? items[row].value(column) : QString();
}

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
    currentItem = qMin(currentItem, int(items.size()) - 1);
    return true;
}
