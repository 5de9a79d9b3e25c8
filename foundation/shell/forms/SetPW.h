#pragma once
// The password change dialog ("密码修改") of the current user. The dialog stays open on a wrong old password or a
// differing confirmation; on OK the trimmed new password is stored.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

class TfrmSetPassWord : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetPassWord(QWidget *owner = nullptr);
    ~TfrmSetPassWord() override;

    // Shows the dialog modally and stores the new password of MyApp::UserID() on OK: "密码修改成功！" and true, or
    // "密码修改失败！" and false. Cancel gives false.
    static bool ShowSetPassword(QWidget *owner = nullptr);
    static bool CheckOldPassword(const QString &userID, const QString &password);
    static bool SavePassword(const QString &userID, const QString &password);
    // Runs before the dialog of ShowSetPassword enters its modal loop (tests drive it through it).
    static std::function<void(TfrmSetPassWord &)> beforeExec;

    QLineEdit *letOlePW = nullptr, *letNewPW = nullptr, *letAffiremPW = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

private:
    void btnOKClick();
};

// The show routine (WindowKind::SetPassword).
bool ShowSetPassword(QWidget *owner = nullptr);
