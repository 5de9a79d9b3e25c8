#pragma once
// "酶标板布局设置": the plate of the model's loaded scheme (blanks, controls and the concentration column; no
// standards) for the scheme editor. With the type "浓度" chosen a click on a sample well makes it a concentration
// cell and back. The list text it returns is not used by the editor.
#include "microplate/MBYPlateCells.h"

#include <QDialog>
#include <functional>

class PlateGridView;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmMBYLayout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMBYLayout(const QString &listText, QWidget *parent = nullptr);

    // Modal; returns the text of the list field.
    static QString ShowMBYLayout(QWidget *owner, const QString &listText);
    static std::function<void(TfrmMBYLayout &)> beforeExec;

    MBYPlateCells &cells() { return cells_; }
    // "清除": the list field emptied and the model's scheme drawn again.
    void btnClearClick();
    void CellMouseUp(int gridRow, int gridColumn);

    PlateGridView *strGridLayout = nullptr;
    QComboBox *cbxType = nullptr;
    QLineEdit *edtCellList = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClear = nullptr;

private:
    void drawScheme();

    MBYPlateCells cells_;
};
