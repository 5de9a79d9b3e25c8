/*
 * Builds the password change dialog in code and runs it. The OK handler checks the old password of
 * MyApp::UserID() and that the two new entries are equal before accepting. ShowSetPassword stores
 * the trimmed new password only after the dialog was accepted. Both the check and the store go
 * through PasswordChange, and the static beforeExec hook runs on the dialog just before its modal
 * loop.
 */
#include "foundation/shell/forms/SetPW.h"

#include "foundation/settings/MyApp.h"
#include "foundation/shell/PasswordChange.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Empty unless set, in which case ShowSetPassword skips it.
std::function<void(TfrmSetPassWord &)> TfrmSetPassWord::beforeExec;

namespace {
// Makes a masked line edit with a findable object name and adds it to the form as a row with its
// caption.
QLineEdit *passwordEdit(QWidget *parent, QFormLayout *layout, const char *name, const QString &caption)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    layout->addRow(caption, e);
    return e;
}

// Selecting the whole text lets the user retype the rejected entry at once.
void focusAndSelect(QLineEdit *edit)
{
    edit->setFocus();
    edit->selectAll();
}
}  // namespace

TfrmSetPassWord::TfrmSetPassWord(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSetPassWord"));
    setWindowTitle(QStringLiteral("密码修改"));
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    letOlePW = passwordEdit(this, f, "letOlePW", QStringLiteral("旧密码："));
    letNewPW = passwordEdit(this, f, "letNewPW", QStringLiteral("新密码："));
    letAffiremPW = passwordEdit(this, f, "letAffiremPW", QStringLiteral("确认密码："));
    v->addLayout(f);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, Enter in any field runs btnOKClick.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetPassWord::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSetPassWord::~TfrmSetPassWord() = default;

bool TfrmSetPassWord::CheckOldPassword(const QString &userID, const QString &password)
{
    return PasswordChange::CheckOldPassword(userID, password);
}

bool TfrmSetPassWord::SavePassword(const QString &userID, const QString &password)
{
    return PasswordChange::SavePassword(userID, password);
}

void TfrmSetPassWord::btnOKClick()
{
    // The old password is checked first; when it is wrong, the new entries are not compared.
    if (!CheckOldPassword(MyApp::UserID(), letOlePW->text())) {
        MyApp::ShowWarning(QStringLiteral("用户旧密码错误！"));
        focusAndSelect(letOlePW);
        return;
    }
    // The entries are compared untrimmed: "abc " and "abc" differ here, although ShowSetPassword
    // stores the trimmed value.
    if (letNewPW->text() != letAffiremPW->text()) {
        MyApp::ShowWarning(QStringLiteral("确认密码与新密码不符！"));
        focusAndSelect(letAffiremPW);
        return;
    }
    accept();
}

bool TfrmSetPassWord::ShowSetPassword(QWidget *owner)
{
    // The dialog lives on the stack and is freed when this returns, after its new password has
    // been read.
    TfrmSetPassWord dialog(owner);
    if (beforeExec)
        beforeExec(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The text is trimmed before storing, so a new password of " abc " is stored as "abc".
    if (!SavePassword(MyApp::UserID(), dialog.letNewPW->text().trimmed())) {
        MyApp::ShowInfo(QStringLiteral("密码修改失败！"));
        return false;
    }
    MyApp::ShowInfo(QStringLiteral("密码修改成功！"));
    return true;
}

bool ShowSetPassword(QWidget *owner)
{
    return TfrmSetPassWord::ShowSetPassword(owner);
}
