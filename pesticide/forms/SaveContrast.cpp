/*
 * Asks how a channel's control curve is saved: by date or by name. ShowSaveContrast runs the
 * dialog modally and writes the choice, the name and the date into the caller's variables only
 * when the dialog is accepted; after a cancel they keep their values. The two radio buttons switch
 * which editor is enabled.
 */
#include "pesticide/forms/SaveContrast.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/widgets/DateBox.h"
#include "pesticide/ContrastLibrary.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

bool TFrmSaveContrast::ShowSaveContrast(int channel, bool &byDate, QString &name, QDate &date, QWidget *owner)
{
    TFrmSaveContrast form(channel, owner);
    // On cancel the reference arguments are left untouched, and false is returned.
    if (form.exec() != QDialog::Accepted)
        return false;
    byDate = form.ByDate();
    name = form.Name();
    date = form.Date();
    return true;
}

TFrmSaveContrast::TFrmSaveContrast(int channel, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSaveContrast"));
    setWindowTitle(QStringLiteral("保存对照"));

    rbByDate = new QRadioButton(QStringLiteral("按日期保存"), this);
    rbByDate->setObjectName(QStringLiteral("rbByDate"));
    rbByDate->setChecked(true);
    rbByName = new QRadioButton(QStringLiteral("按名称保存"), this);
    rbByName->setObjectName(QStringLiteral("rbByName"));

    dtpDate = new DateBox(Clock::now().date(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));

    cmbName = new QComboBox(this);
    cmbName->setObjectName(QStringLiteral("cmbName"));
    cmbName->setEditable(true);
    // A typed name is not added to the list. The length limit depends on the channel and the
    // current user.
    cmbName->setInsertPolicy(QComboBox::NoInsert);
    cmbName->lineEdit()->setMaxLength(ContrastLibrary::MaxNameLength(channel, MyApp::UserName()));
    cmbName->addItems(ContrastLibrary::StoredNames());
    // The first stored name is preselected when there is one; otherwise the box starts empty.
    if (cmbName->count() > 0)
        cmbName->setCurrentIndex(0);

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(rbByDate, 0, 0);
    grid->addWidget(dtpDate, 0, 1);
    grid->addWidget(rbByName, 1, 0);
    grid->addWidget(cmbName, 1, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The radio buttons share a parent and exclude each other, so rbByDate toggles on either
    // choice. Calling updateEnabled once here makes the starting state match.
    connect(rbByDate, &QRadioButton::toggled, this, &TFrmSaveContrast::updateEnabled);
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateEnabled();
}

void TFrmSaveContrast::updateEnabled()
{
    dtpDate->setEnabled(rbByDate->isChecked());
    cmbName->setEnabled(rbByName->isChecked());
}

bool TFrmSaveContrast::ByDate() const
{
    return rbByDate->isChecked();
}

QString TFrmSaveContrast::Name() const
{
    // Returns the text even when saving by date; the caller relies on ByDate to choose.
    return cmbName->currentText();
}

QDate TFrmSaveContrast::Date() const
{
    return dtpDate->date();
}
