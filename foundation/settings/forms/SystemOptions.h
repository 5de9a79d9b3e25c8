#pragma once
// The system options dialog ("系统选项"): the switches, the start screen and the upload servers of
// SystemOptionsSettings. Passwords are masked. OK refuses an empty server address and keeps the dialog open.
#include "foundation/settings/SystemOptionsSettings.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFrmSystemOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSystemOptions(QWidget *owner = nullptr);
    ~TFrmSystemOptions() override;

    // Shows the dialog modally (one at a time) and frees it; true when it closed with OK.
    static bool ShowSystemOptions();
    // Runs before the dialog of ShowSystemOptions enters its modal loop (tests drive it through it).
    static std::function<void(TFrmSystemOptions &)> beforeExec;

    // Settings into the controls, and the controls' values.
    void LoadSettings(const SystemOptionsSettings &settings);
    SystemOptionsSettings Values() const;
    void SetSecondServerShown(bool shown);
    // The groups no higher than the screen leaves beside a title bar and the buttons (they scroll beyond that).
    void FitToScreen();
    // The dialog, and room for a title bar above it, within the screen.
    void KeepOnScreen();
    int TitleBarRoom() const;

    QCheckBox *ckb_Noneedpass = nullptr, *ckb_Autoload = nullptr, *ckb_notifyNoUpload = nullptr,
              *ckbSaveAndClose = nullptr, *ckbFinishSave = nullptr, *ckbAutoFixCheckrate = nullptr,
              *ckbUseAudio = nullptr, *ckbSecondServer = nullptr;
    QLineEdit *edtAddress = nullptr, *edtUserID = nullptr, *edtPassword = nullptr;
    QLineEdit *edtSecondAddress = nullptr, *edtSecondUserID = nullptr, *edtSecondPassword = nullptr,
              *edtUser = nullptr, *edtUserPW = nullptr;
    QRadioButton *rbCommon = nullptr, *rbQuickCard = nullptr, *rbGCCheck = nullptr, *rbCheckOther = nullptr;
    QGroupBox *gbSecondServer = nullptr, *gbStartFace = nullptr;
    QPushButton *btn_OK = nullptr, *btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btn_OKClick();
    QWidget *groupsArea_ = nullptr;
    QButtonGroup *faces_ = nullptr;
};

// The show routine (WindowKind::SystemOptions).
bool ShowSystemOptions();
