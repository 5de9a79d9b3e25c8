#pragma once
// The plate grid's view, shared by the enzyme-immunoassay window and the layout editor: the cells model shown with
// its own header row and column, no selection colour over the cells' colours, and the mouse release of a cell
// reported with its button. The twelve plate columns share the width the row letters leave, so that a cell's
// lines show whole; the concentration column is shown only in the concentration mode.
#include <QTableView>

class MBYPlateCells;

class PlateGridView : public QTableView
{
    Q_OBJECT
public:
    PlateGridView(MBYPlateCells *cells, const QString &objectName, QWidget *parent = nullptr);
    // The widths of the grid's columns in pixels (the print scales them).
    QVector<int> columnPixels() const;

signals:
    // A mouse button released over a grid cell.
    void cellReleased(int gridRow, int gridColumn, Qt::MouseButton button);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showConcentrationColumn();
};
