/*
 * Builds the login dialog with a title label, a user combo filled from TLogin's user list, a
 * masked password field and login and cancel buttons, then centres it on the screen's available
 * area. Pressing login hands the selection and password to TLogin::Submit, whose outcome accepts,
 * rejects or keeps the dialog open. LoginUser skips the dialog entirely when TLogin can log in
 * without it.
 */
#include "foundation/shell/forms/Login1.h"

#include "foundation/widgets/CaptionWidth.h"
#include "foundation/widgets/PYComboBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TFrmLogin1::TFrmLogin1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLogin1"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumHeight(80);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setText(QStringLiteral("<b>%1</b>").arg(QApplication::applicationDisplayName()));

    auto *lblUser = new QLabel(QStringLiteral("用户名"), this);
    auto *lblPassword = new QLabel(QStringLiteral("密  码"), this);
    cmbUserName = new TqdmPYComboBox(this);
    cmbUserName->setObjectName(QStringLiteral("cmbUserName"));
    cmbUserName->setPYIndex(true);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    lblUser->setBuddy(cmbUserName);
    lblPassword->setBuddy(edtPassword);

    btnLogin = new QPushButton(QStringLiteral("登录(&O)"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(cmbUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    for (const TLogin::User &u : login_.Users())
        cmbUserName->AddItemValues(u.name, {u.code, u.id});
    // The last user is preselected by an exact comparison of codes; else the first user.
    cmbUserName->setCurrentIndex(-1);
    // Clearing the selection first lets the test below see whether SelectByValue found a match;
    // with no users the combo stays at -1.
    cmbUserName->SelectByValue(TLogin::LastUserCode());
    if (cmbUserName->currentIndex() < 0 && cmbUserName->count() > 0)
        cmbUserName->setCurrentIndex(0);
    // Focus starts in the password, since a user is preselected whenever any exist.
    edtPassword->setFocus();

    connect(btnLogin, &QPushButton::clicked, this, &TFrmLogin1::btnLoginClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Wide enough for the window manager to show the caption with the program's title.
    setMinimumWidth(CaptionWidth::Of(windowTitle()));
    // Sized after the minimum width is set, so the centring below uses the final size.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmLogin1::btnLoginClick()
{
    // chosen tells Submit whether the name came from the list; the typed text goes along as well.
    const bool chosen = cmbUserName->currentIndex() >= 0;
    switch (login_.Submit(chosen, cmbUserName->GetItemValue(0), cmbUserName->currentText(), edtPassword->text())) {
    case TLogin::Outcome::LoggedIn:
        accept();
        break;
    case TLogin::Outcome::Cancelled:
        reject();
        break;
    // Stay keeps the dialog open for another try.
    case TLogin::Outcome::Stay:
        break;
    }
}

int LoginUser()
{
    // When TLogin can log in on its own, no dialog is built or shown.
    if (TLogin::LoginWithoutDialog())
        return mrOk;
    TFrmLogin1 dialog;
    // Maps the dialog result to mrOk or mrCancel; closing the window counts as cancel.
    return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}
