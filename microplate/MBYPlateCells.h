#pragma once
// The plate grid of the enzyme-immunoassay window and of the layout editor: 9 rows by 14 columns. Row 0 is the
// header row, column 0 holds the row letters, column 1 the concentrations of the concentration mode and columns 2
// to 13 the plate columns 1 to 12. Once the grid is reset for a scheme every plate cell carries a TGridCell: its
// type (what the well holds, which gives its colour), its label and the lines readings appended to it.
#include "microplate/MBYModel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

struct TGridCell {
    enum Type : quint8 {
        Sample = 0,          // well of an assigned sample, not yet judged
        Blank = 1,           // "空白"
        Positive = 2,        // positive control
        Negative = 3,        // negative control
        JudgedPositive = 4,  // sample judged positive
        JudgedNegative = 5,  // sample judged negative
        Concentration = 6,   // concentration cell of column 1
        Standard = 7,        // "标准" and its concentration
        JudgedDoubtful = 8,  // sample judged doubtful (verdict 0)
        Free = 9,            // free well
        NoVerdict = 10,      // sample without a verdict (no value, or a bound that straddles a threshold)
    };
    QString Label;
    quint8 Type = Free;
    quint8 Flag = 0;
    QStringList Lines;  // what readings appended, one line each after the label

    // The label followed by a carriage return and each appended line.
    QString Text() const;
    friend bool operator==(const TGridCell &, const TGridCell &) = default;
};

class MBYPlateCells : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int GridRows = 9;
    static constexpr int GridColumns = 14;
    static constexpr int ConcentrationColumn = 1;
    static int GridRow(int plateRow) { return plateRow + 1; }
    static int GridColumn(int plateColumn) { return plateColumn + 2; }
    // The plate well of a grid cell; nullopt for headers and the concentration column.
    static std::optional<MatrixCell> WellOf(int gridRow, int gridColumn);

    explicit MBYPlateCells(QObject *parent = nullptr);

    // No cell objects; the headers written (row letters, column numbers).
    void Clear();
    // The test window's grid for a scheme: every well free, then the concentration column, the blanks, the
    // controls and the standards; the scheme's colours.
    void ResetForScheme(const stSysSolution &solution);
    // The layout editor's drawing of a scheme: every well a sample well, the concentration column, the blanks and
    // the controls (no standards).
    void DrawLayout(const stSysSolution &solution);
    // Layout editor: a sample well becomes a concentration cell and back; false for any other cell.
    bool ToggleConcentration(const MatrixCell &well);

    const TGridCell *well(const MatrixCell &w) const;
    TGridCell *well(const MatrixCell &w);
    const TGridCell *cellAt(int gridRow, int gridColumn) const;
    // What the grid shows (and prints) in a cell: header text or the cell's text.
    QString text(int gridRow, int gridColumn) const;
    QColor colorOfType(int type) const;
    // Column 1 holds the concentrations of the concentration mode; without them it is not shown.
    bool HasConcentrationColumn() const { return concentrationHeader_; }

    // Free and concentration cells: grey in the test window, the button face in the layout editor.
    void setIdleColor(const QColor &color) { idle_ = color; }

    // The plate cells as a whole, for changes that are computed first and applied at once.
    using Snapshot = QVector<std::optional<TGridCell>>;
    static int SlotOfWell(const MatrixCell &w) { return slot(GridRow(w.Row), GridColumn(w.Column)); }
    Snapshot snapshot() const { return cells_; }
    void restore(const Snapshot &cells);
    // Tells the views that cells changed.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    static int slot(int gridRow, int gridColumn) { return gridRow * GridColumns + gridColumn; }
    void setColors(const stSysSolution &solution);
    void putConcentrations(const stSysSolution &solution);
    void putWells(const QString &wells, const QString &label, quint8 type);

    Snapshot cells_;
    bool concentrationHeader_ = false;
    QColor colors_[TGridCell::NoVerdict + 1];
    QColor idle_ = QColor(128, 128, 128);
};
