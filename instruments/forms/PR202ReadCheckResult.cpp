#include "instruments/forms/PR202ReadCheckResult.h"

#include "foundation/Clock.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}
}  // namespace

std::optional<TfrmPR202ReadCheckResult::Answer> TfrmPR202ReadCheckResult::ShowPR202ReadCheckResultForm(QObject *owner)
{
    QPointer<TfrmPR202ReadCheckResult> dialog = new TfrmPR202ReadCheckResult(qobject_cast<QWidget *>(owner));
    const int result = dialog->exec();
    std::optional<Answer> answer;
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    rbSince = named(new QRadioButton(QStringLiteral("读取"), this), QStringLiteral("rbSince"));
    dtpSince = named(new QDateEdit(Clock::now().date(), this), QStringLiteral("dtpSince"));
    dtpSince->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpSince->setCalendarPopup(true);
    lblSince = named(new QLabel(QStringLiteral("以来的数据"), this), QStringLiteral("lblSince"));
    rbAll = named(new QRadioButton(QStringLiteral("读取全部数据"), this), QStringLiteral("rbAll"));
    rbSince->setChecked(true);
    auto *since = new QHBoxLayout;
    since->addWidget(rbSince);
    since->addWidget(dtpSince);
    since->addWidget(lblSince);
    since->addStretch();
    layout->addLayout(since);
    layout->addWidget(rbAll);

    btnOK = named(new QPushButton(QStringLiteral("读取"), this), QStringLiteral("btnOK"));
    btnCancel = named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("btnCancel"));
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
