#pragma once
// The login dialog: a pinyin pick list of the unlocked users and a password; three wrong tries cancel.
#include "foundation/shell/Login.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TqdmPYComboBox;

class TFrmLogin1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLogin1(QWidget *parent = nullptr);

    TqdmPYComboBox *cmbUserName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *Image1 = nullptr;

    const TLogin &login() const { return login_; }

private:
    void btnLoginClick();

    TLogin login_;
};

// Establishes the current user: without a dialog when the settings allow it, else through the login dialog.
// mrOk when a user is logged in, mrCancel otherwise (the caller then ends the program). Callable at any time.
int LoginUser();
