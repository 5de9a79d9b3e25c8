/*
 * Builds the modal standards dialog and fills it from LoadDNM9602Options. It shows the standard
 * count, a fixed B0 field, one concentration box for each entry of edtB, the dilution factor and a
 * channel count that is only displayed. OK collects the boxes and writes them with
 * WriteDNM9602Options, and accepts only when the write succeeds. Cancel rejects without writing.
 * ShowDNM9602OOptions builds a dialog on the stack, lets beforeExec reach it before the modal
 * loop, and returns whether it was accepted.
 */
#include "microplate/forms/DNM9602OOptions.h"

#include "microplate/DNM9602Plate.h"

#include "foundation/settings/MyApp.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Empty unless a caller sets it. When set, the show routine calls it with the finished dialog just
// before exec, so fields can be filled or buttons pressed from outside.
std::function<void(TFrmDNM9602OOptions &)> TFrmDNM9602OOptions::beforeExec;

TFrmDNM9602OOptions::TFrmDNM9602OOptions(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmDNM9602OOptions"));
    setWindowTitle(QStringLiteral("酶联免疫法检测设置"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    v->addLayout(form);

    seBNum = new QSpinBox(this);
    seBNum->setObjectName(QStringLiteral("seBNum"));
    // A saved count outside 3 to 8 is clamped by the spin box when the stored options are set
    // further down.
    seBNum->setRange(3, 8);
    form->addRow(QStringLiteral("标准品数量："), seBNum);
    edtB0 = new QLineEdit(QStringLiteral("0.000"), this);
    edtB0->setObjectName(QStringLiteral("edtB0"));
    // B0 is fixed at 0.000 and read-only, and nothing below writes it.
    edtB0->setReadOnly(true);
    form->addRow(QStringLiteral("B0浓度(µg/L)："), edtB0);
    // Object names and captions count from 1, so box i appears as edtB(i+1) and B(i+1), matching
    // the names in the header.
    for (int i = 0; i < int(edtB.size()); ++i) {
        auto *edit = new QDoubleSpinBox(this);
        edit->setObjectName(QStringLiteral("edtB%1").arg(i + 1));
        edit->setDecimals(3);
        edit->setRange(0, 1000);
        edtB[i] = edit;
        form->addRow(QStringLiteral("B%1浓度(µg/L)：").arg(i + 1), edit);
    }
    seF = new QSpinBox(this);
    seF->setObjectName(QStringLiteral("seF"));
    seF->setRange(1, 1000);
    form->addRow(QStringLiteral("稀释倍数："), seF);
    // Shown as the reader's panel has it; the plate layout is fixed, so nothing reads it.
    seChannels = new QSpinBox(this);
    seChannels->setObjectName(QStringLiteral("seChannels"));
    seChannels->setRange(1, 6);
    seChannels->setValue(2);
    form->addRow(QStringLiteral("样品占通道数："), seChannels);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TFrmDNM9602OOptions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Loaded after all ranges are set, so stored values outside a box's range come back clamped. F
    // is truncated to an int for the spin box.
    const DNM9602Options options = LoadDNM9602Options();
    seBNum->setValue(options.BNum);
    for (int i = 0; i < int(edtB.size()); ++i)
        edtB[i]->setValue(options.B[i]);
    seF->setValue(int(options.F));
}

void TFrmDNM9602OOptions::btnOKClick()
{
    std::array<double, DNM9602Options::Standards> b{};
    for (int i = 0; i < int(edtB.size()); ++i)
        b[i] = edtB[i]->value();
    // The count and dilution are written as text and the concentrations as numbers. A failed write
    // warns and returns without accept, so the dialog stays open with the typed values.
    if (!WriteDNM9602Options(QString::number(seBNum->value()), b, QString::number(seF->value()))) {
        MyApp::ShowWarning(QStringLiteral("检测参数保存失败！"));
        return;
    }
    accept();
}

bool TFrmDNM9602OOptions::ShowDNM9602OOptions(QWidget *owner)
{
    // Lives only for this call; the result is read from exec before the dialog is destroyed.
    TFrmDNM9602OOptions dialog(owner);
    if (beforeExec)
        beforeExec(dialog);
    return dialog.exec() == QDialog::Accepted;
}
