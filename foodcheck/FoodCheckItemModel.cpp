/*
 * Shows an entry's items as a flat Qt table with nine fixed columns. It reads item texts, verdict
 * names and editability from a FoodCheckItemSource and writes edits back to it. The model keeps no
 * item data of its own, so reload() only tells views to read again.
 */
#include "foodcheck/FoodCheckItemModel.h"

// captions_ must stay in the same order as Columns(); headerData takes a caption by section index.
TFoodCheckItemModel::TFoodCheckItemModel(FoodCheckItemSource &entry, QObject *parent)
    : QAbstractTableModel(parent)
    , entry_(entry)
    , columns_(Columns())
    , captions_({QStringLiteral("检测明细编号"), QStringLiteral("食品检测编号"), QStringLiteral("检测项目"),
                 QStringLiteral("检测依据"), QStringLiteral("标准值"), QStringLiteral("实测值"),
                 QStringLiteral("计量单位"), QStringLiteral("检测结论"), QStringLiteral("备注")})
{
}

QStringList TFoodCheckItemModel::Columns()
{
    return {QStringLiteral("FoodCheckItemID"), QStringLiteral("FoodCheckID"),   QStringLiteral("CheckProject"),
            QStringLiteral("CheckStandard"),   QStringLiteral("StandardValue"), QStringLiteral("ResultValue"),
            QStringLiteral("Unit"),            QStringLiteral("VerdictID"),     QStringLiteral("Remark")};
}

int TFoodCheckItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : entry_.itemCount();
}

int TFoodCheckItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TFoodCheckItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= entry_.itemCount())
        return {};
    const QString name = columns_.value(index.column());
    const QString value = entry_.itemText(index.row(), name);
    // Editors get the stored text itself, so a verdict is edited as its number.
    if (role == Qt::EditRole)
        return value;
    if (role != Qt::DisplayRole)
        return {};
    // Only for display, a VerdictID text is matched, trimmed, against each verdict number; when
    // none matches, the raw text is shown.
    if (name == QLatin1String("VerdictID"))
        for (const auto &verdict : entry_.itemVerdicts())
            if (QString::number(verdict.first) == value.trimmed())
                return verdict.second;
    return value;
}

QVariant TFoodCheckItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < captions_.size() ? QVariant(captions_[section]) : QVariant();
}

Qt::ItemFlags TFoodCheckItemModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags f = QAbstractTableModel::flags(index);
    return entry_.itemEditable(columns_.value(index.column())) ? f | Qt::ItemIsEditable : f;
}

bool TFoodCheckItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Going through flags() means the two key columns that itemEditable rejects can never be
    // written.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    entry_.SetItemText(index.row(), columns_.value(index.column()), value.toString());
    // The whole row is reported as changed, not only the edited cell.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    emit recordChanged();
    return true;
}

void TFoodCheckItemModel::reload()
{
    // The reset with nothing between makes views drop their rows and ask rowCount and data again
    // from the entry.
    beginResetModel();
    endResetModel();
}
