/*
 * Asks how much of a tester's stored data to read and hands back the choice after the modal dialog
 * closes. The constructor builds the two radio choices, a date box starting on today and the two
 * buttons, with OK accepting and cancel rejecting. ShowPR202ReadCheckResultForm runs the dialog,
 * reads the checked choice and the date, then frees it.
 */
#include "instruments/forms/PR202ReadCheckResult.h"

#include "foundation/settings/Clock.h"
#include "foundation/widgets/DateBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

std::optional<TfrmPR202ReadCheckResult::Answer> TfrmPR202ReadCheckResult::ShowPR202ReadCheckResultForm(QObject *owner)
{
    QPointer<TfrmPR202ReadCheckResult> dialog = new TfrmPR202ReadCheckResult(qobject_cast<QWidget *>(owner));
    const int result = dialog->exec();
    std::optional<Answer> answer;
    // If the dialog is destroyed during exec, the QPointer reads null and no answer is built. Both
    // values are read before the delete.
    if (dialog && result == QDialog::Accepted)
        answer = Answer{dialog->rbAll->isChecked(), dialog->dtpSince->date()};
    delete dialog.data();
    return answer;
}

TfrmPR202ReadCheckResult::TfrmPR202ReadCheckResult(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPR202ReadCheckResult"));
    setWindowTitle(QStringLiteral("读取食品安全检测仪数据"));
    auto *layout = new QVBoxLayout(this);
    // SetFixedSize locks the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    rbSince = new QRadioButton(QStringLiteral("读取"), this);
    dtpSince = new DateBox(Clock::now().date(), this);
    lblSince = new QLabel(QStringLiteral("以来的数据"), this);
    rbAll = new QRadioButton(QStringLiteral("读取全部数据"), this);
    // Both radio buttons share the dialog as parent, so Qt keeps exactly one checked. readAll is
    // false unless rbAll was chosen.
    rbSince->setChecked(true);
    auto *since = new QHBoxLayout;
    since->addWidget(rbSince);
    since->addWidget(dtpSince);
    since->addWidget(lblSince);
    since->addStretch();
    layout->addLayout(since);
    layout->addWidget(rbAll);

    btnOK = new QPushButton(QStringLiteral("读取"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    rbSince->setObjectName(QStringLiteral("rbSince"));
    dtpSince->setObjectName(QStringLiteral("dtpSince"));
    lblSince->setObjectName(QStringLiteral("lblSince"));
    rbAll->setObjectName(QStringLiteral("rbAll"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
