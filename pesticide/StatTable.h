#pragma once
// A small computed table of the statistics windows: named fields with their labels and rows of values. The grids
// show it through StatTableModel; the prints, the Word documents and the workbooks read it as it stands.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

struct StatTable {
    QStringList fields;
    QStringList labels;  // one per field
    QList<QVariantList> rows;
    // Per row, the stored value a row stands for where the shown one differs (the group without a company).
    QVariantList keys;

    int fieldIndex(const QString &name) const;  // case-insensitive; -1 when unknown
    QVariant value(int row, const QString &field) const;
    // As the grids and documents show it: empty for null, numbers in their general form.
    QString text(int row, const QString &field) const;
    int rowCount() const { return int(rows.size()); }
    // The rows as texts, in field order (a data set of a Word template or a report).
    QList<QStringList> textRows() const;
};

class StatTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StatTableModel(QObject *parent = nullptr);

    void setTable(const StatTable &table);
    const StatTable &table() const { return table_; }
    // A column title other than the field's label (the detail's company title).
    void setLabel(int column, const QString &label);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    StatTable table_;
};
