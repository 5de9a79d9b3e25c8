/*
 * Builds the modal layout dialog: a plate grid drawn from cells_, a type box, a list field and the
 * OK and Clear buttons. On construction and on Clear the grid is redrawn from the model's loaded
 * scheme. Clicks on the grid change cells only while the first type is chosen. ShowMBYLayout runs
 * the dialog, calling the optional beforeExec hook first, and hands back whatever the list field
 * holds.
 */
#include "microplate/forms/MBYLayout.h"

#include "foundation/text/WinColor.h"
#include "microplate/forms/PlateGridView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Empty unless a caller sets it; when set, ShowMBYLayout passes it the built dialog just before
// exec, so the caller can reach its widgets and cells.
std::function<void(TfrmMBYLayout &)> TfrmMBYLayout::beforeExec;

TfrmMBYLayout::TfrmMBYLayout(const QString &listText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMBYLayout"));
    setWindowTitle(QStringLiteral("酶标板布局设置"));
    // Free and concentration cells in the button face.
    cells_.setIdleColor(WinColor::ToColor(int(0x8000000Fu)));
    auto *layout = new QVBoxLayout(this);
    strGridLayout = new PlateGridView(&cells_, QStringLiteral("strGridLayout"), this);
    layout->addWidget(strGridLayout, 1);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("类型"), this));
    cbxType = new QComboBox(this);
    cbxType->setObjectName(QStringLiteral("cbxType"));
    cbxType->addItems({QStringLiteral("浓度"), QStringLiteral("阴性对照"), QStringLiteral("阳性对照"),
                       QStringLiteral("空白对照"), QStringLiteral("标准品")});
    line->addWidget(cbxType);
    edtCellList = new QLineEdit(listText, this);
    edtCellList->setObjectName(QStringLiteral("edtCellList"));
    line->addWidget(edtCellList, 1);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClear = new QPushButton(QStringLiteral("清除"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    // Clear is kept from acting as an auto-default button, so Enter in the dialog does not empty
    // the list and redraw the scheme.
    btnClear->setAutoDefault(false);
    line->addWidget(btnOK);
    line->addWidget(btnClear);
    layout->addLayout(line);
    resize(960, 480);

    // OK only accepts; ShowMBYLayout discards the exec result.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClear, &QPushButton::clicked, this, &TfrmMBYLayout::btnClearClick);
    // The mouse button is dropped, so a release of any button toggles the well.
    connect(strGridLayout, &PlateGridView::cellReleased, this,
            [this](int row, int column, Qt::MouseButton) { CellMouseUp(row, column); });
    drawScheme();
}

void TfrmMBYLayout::drawScheme()
{
    cells_.DrawLayout(MBYMod::Instance().Solution);
}

void TfrmMBYLayout::btnClearClick()
{
    edtCellList->clear();
    drawScheme();
}

void TfrmMBYLayout::CellMouseUp(int gridRow, int gridColumn)
{
    // Index 0 is "浓度"; with any other type chosen a click changes nothing.
    if (cbxType->currentIndex() != 0)
        return;
    // Grid positions that map to no well give an empty result and are ignored.
    if (const auto well = MBYPlateCells::WellOf(gridRow, gridColumn))
        cells_.ToggleConcentration(*well);
}

QString TfrmMBYLayout::ShowMBYLayout(QWidget *owner, const QString &listText)
{
    TfrmMBYLayout dialog(listText, owner);
    if (beforeExec)
        beforeExec(dialog);
    // The return value of exec is not checked, so the list text comes back after a cancel as well
    // as after OK.
    dialog.exec();
    return dialog.edtCellList->text();
}
