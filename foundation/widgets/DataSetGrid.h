#pragma once
// Grids over a data set (the item lists of the dictionary and entry dialogs): the grid and the data set keep one
// current row, and the cell editors are text lines limited to the column's width in characters, with picker
// buttons ("…") in the columns that have them. A click on a button keeps what was typed, closes the editor and
// then reports the row, column and button; the drop-down keys (Alt+Down, F4) in the text press the first button.
#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

class QTableView;
class TDataSet;

// Shows the data set in the grid (rows selected whole, cells edited in place). Moving in the grid moves the data
// set, which saves a pending row first; when that save is refused the grid stays on the row.
void BindDataSetGrid(QTableView *grid, TDataSet *dataSet);
// Starts editing the field of the data set's current row.
void EditDataSetCell(QTableView *grid, TDataSet *dataSet, const QString &field);
// Hides these fields' columns each time the data set opens (a grid over a proxy gives the proxy's view).
void HideDataSetColumns(QTableView *grid, TDataSet *dataSet, const QStringList &fields);

// The cell editors of a grid whose model is a TDataSet; columns are named by their field.
class TButtonCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TButtonCellDelegate(QObject *parent = nullptr);

    void setButtons(const QString &field, int count) { buttons_[field.toLower()] = count; }
    void setMaxLength(const QString &field, int characters) { maxLength_[field.toLower()] = characters; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    // Delivered once the cell's editor has closed.
    void buttonClicked(int row, const QString &field, int button);
    // The user typed a new text into the field of the row, now in the data set.
    void typed(int row, const QString &field);

private:
    QHash<QString, int> buttons_;
    QHash<QString, int> maxLength_;
};
