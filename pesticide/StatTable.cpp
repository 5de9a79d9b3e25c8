/*
 * Reads a StatTable by field name and shows it in a Qt table model. Field lookup ignores case, and
 * an unknown field or a row out of range reads as a null value. Shown texts come from
 * DisplayTextOf. The model keeps its own copy of the table: setTable resets the views, and
 * setLabel changes one header in place.
 */
#include "pesticide/StatTable.h"

#include "foundation/data/ExcelExchange.h"

int StatTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant StatTable::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    // A row shorter than the field list reads as null through QVariantList::value, not as an
    // error.
    if (row < 0 || row >= rows.size() || f < 0)
        return {};
    return rows[row].value(f);
}

QString StatTable::text(int row, const QString &field) const
{
    return DisplayTextOf(value(row, field));
}

QList<QStringList> StatTable::textRows() const
{
    QList<QStringList> out;
    for (const QVariantList &row : rows) {
        QStringList texts;
        // Columns follow the field list, so every text row has one entry per field, even when a
        // row holds fewer values.
        for (int f = 0; f < fields.size(); ++f)
            texts << DisplayTextOf(row.value(f));
        out << texts;
    }
    return out;
}

StatTableModel::StatTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void StatTableModel::setTable(const StatTable &table)
{
    beginResetModel();
    table_ = table;
    endResetModel();
}

void StatTableModel::setLabel(int column, const QString &label)
{
    if (column < 0 || column >= table_.labels.size())
        return;
    table_.labels[column] = label;
    // Only the header of that one column is refreshed; the data cells are left as they are.
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int StatTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : table_.rowCount();
}

int StatTableModel::columnCount(const QModelIndex &parent) const
{
    // The column count comes from the fields; a section beyond the labels falls back to the base
    // class's header.
    return parent.isValid() ? 0 : int(table_.fields.size());
}

QVariant StatTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= table_.rowCount() || index.column() >= table_.fields.size())
        return {};
    if (role == Qt::DisplayRole)
        return table_.text(index.row(), table_.fields[index.column()]);
    // The edit role gives the stored value unformatted, while the display role gives the same text
    // as prints and documents.
    if (role == Qt::EditRole)
        return table_.rows[index.row()].value(index.column());
    return {};
}

QVariant StatTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < table_.labels.size())
        return table_.labels[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
