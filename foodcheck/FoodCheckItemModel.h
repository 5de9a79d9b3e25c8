#pragma once
// The item grid of the food-check entries: one row per item of the entry's memory, one column per item column the
// grid shows, texts as kept except the verdict, shown by its name. Edits go through the entry's own rules.
#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What an entry offers its item grid.
class FoodCheckItemSource
{
public:
    virtual ~FoodCheckItemSource() = default;
    virtual int itemCount() const = 0;
    virtual QString itemText(int row, const QString &column) const = 0;
    // A user's change of one value.
    virtual void SetItemText(int row, const QString &column, const QString &value) = 0;
    virtual bool itemEditable(const QString &column) const = 0;
    // The verdict choices: (VerdictID, VerdictName).
    virtual QList<QPair<int, QString>> itemVerdicts() const = 0;
};

class TFoodCheckItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TFoodCheckItemModel(FoodCheckItemSource &entry, QObject *parent = nullptr);
    // The grid's columns (stored spellings; the two keys first), and one's position.
    static QStringList Columns();
    static int column(const QString &name) { return int(Columns().indexOf(name)); }
    int columnOf(const QString &name) const { return int(columns_.indexOf(name)); }
    QString columnName(int column) const { return columns_.value(column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Structural changes made through the entry.
    void reload();

signals:
    // A change of an item that may have moved the record's verdict.
    void recordChanged();

private:
    FoodCheckItemSource &entry_;
    const QStringList columns_;
    const QStringList captions_;
};
